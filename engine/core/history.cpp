#include "history.h"

#include "state.h"

namespace quillon {

void ResetHistory() {
  Game.Ply = -1;
  Game.History(-1) = NoMove;
}

}  // namespace quillon
