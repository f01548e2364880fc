// The game record shared by the game (negative indexes) and the search line.
#pragma once

namespace quillon {

struct RookSquares {
  int to;
  int from;
};
// Where the rook goes when the king castles to kingTo.
RookSquares RookCastlingSquares(int kingTo);

void ResetHistory();

}  // namespace quillon
