// Playing one move on the board and the piece lists, and taking it back.
// The search makes its moves through these directly; game moves add the
// side change and the record on top (history.h).
#pragma once

#include "board.h"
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

// Both are inline: the search makes and takes back a move at every node.
inline void MakeMove(const MoveWord &move) {
  const int to = move.to;
  const int from = move.from;

  // 1-2. The victim leaves its list; the cell it leaves on `from` keeps its
  // colour and list index for UnmakeMove.
  if (move.captured != Empty) RemovePiece(to);
  SwapCells(to, from);

  // 3. The second half of the special moves.
  switch (move.kind) {
    case KindCastling: {
      const RookSquares rook = RookCastlingSquares(to);
      SwapCells(rook.rookTo, rook.rookFrom);
      break;
    }
    case KindEnPassant:
      RemovePiece(EnPassantVictim(move));
      break;
    case KindPromoteQueen:
    case KindPromoteRook:
    case KindPromoteBishop:
    case KindPromoteKnight:
      PromotePiece(static_cast<uint8_t>(move.kind - 6), to);
      break;
    default:
      break;
  }
}

// Needs SideToMove and Opponent as they were when the move was made: the
// captured piece gets the Opponent's colour back.
inline void UnmakeMove(const MoveWord &move) {
  const int to = move.to;
  const int from = move.from;

  // 1-2. The cell that comes back to `to` still carries the victim's old list
  // index, so the piece returns to its own entry.
  SwapCells(from, to);
  if (move.captured != Empty) PutPiece(move.captured, Game.Opponent, to);

  // 3. What else the move moved.
  switch (move.kind) {
    case KindCastling: {
      const RookSquares rook = RookCastlingSquares(to);
      SwapCells(rook.rookFrom, rook.rookTo);
      break;
    }
    case KindEnPassant:
      PutPiece(Pawn, Game.Opponent, EnPassantVictim(move));
      break;
    case KindPromoteQueen:
    case KindPromoteRook:
    case KindPromoteBishop:
    case KindPromoteKnight:
      PromotePiece(Pawn, from);
      break;
    default:
      break;
  }
}

// Would the move leave the mover's own king attacked? Sides, Ply and history stay as they are.
bool LeavesKingInCheck(const MoveWord &move);

}  // namespace quillon
