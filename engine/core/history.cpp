#include "history.h"

#include "state.h"

namespace quillon {

RookSquares RookCastlingSquares(int kingTo) {
  if (FileOf(kingTo) >= 4) return {kingTo - 1, kingTo + 1};
  return {kingTo + 1, kingTo - 2};
}

void ResetHistory() {
  Game.Ply = -1;
  Game.History(-1) = NoMove;
}

}  // namespace quillon
