#include "moves.h"

#include "board.h"
#include "movegen.h"

namespace quillon {

void MakeMove(const MoveWord &move) {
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

void UnmakeMove(const MoveWord &move) {
  const int to = move.to;
  const int from = move.from;

  // 1-2. The cell that comes back to `to` still carries the victim's old list
  // index, so the piece returns to its own entry.
  SwapCells(from, to);
  if (move.captured != Empty) PutPiece(move.captured, Game.Opponent, to);

  // 3.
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

bool LeavesKingInCheck(const MoveWord &move) {
  MakeMove(move);
  // Read after the move, so that a king move is tested on its new square.
  const bool attacked = IsSquareAttacked(Game.Opponent, Game.PieceList[Game.SideToMove][0].square);
  UnmakeMove(move);
  return attacked;
}

}  // namespace quillon
