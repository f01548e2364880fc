// Playing one move on the board and the piece lists, and taking it back.
// The search makes its moves through these directly; game moves add the
// side change and the record on top (history.h).
#pragma once

#include "state.h"

namespace quillon {

struct RookSquares {
  int rookTo;
  int rookFrom;
};

// The rook's part of a castling move, from the king's destination.
inline constexpr RookSquares RookCastlingSquares(int kingTo) {
  if (FileOf(kingTo) >= 4) return {kingTo - 1, kingTo + 1};
  return {kingTo + 1, kingTo - 2};
}

// The square of the pawn an en-passant capture takes: to's file, from's rank.
inline constexpr int EnPassantVictim(const MoveWord &move) { return (move.from & 0x70) | (move.to & 0x07); }

void MakeMove(const MoveWord &move);
// Needs SideToMove and Opponent as they were when the move was made: the
// captured piece gets the Opponent's colour back.
void UnmakeMove(const MoveWord &move);
// Would the move leave the mover's own king attacked? Sides, Ply and history stay as they are.
bool LeavesKingInCheck(const MoveWord &move);

}  // namespace quillon
