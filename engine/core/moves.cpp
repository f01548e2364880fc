#include "moves.h"

#include "movegen.h"

namespace quillon {

bool LeavesKingInCheck(const MoveWord &move) {
  const uint8_t side = Game.SideToMove;
  const int from = move.from;
  const int to = move.to;

  // 1. A plain move that matches the board is tested on the board as the move
  // would leave it. The king is where its list entry will say: on `to` when
  // the king itself moves.
  if (move.kind >= King && move.kind <= Pawn && OnBoard(from) && OnBoard(to)) {
    const BoardCell &mover = Game.Cell(from);
    const BoardCell &target = Game.Cell(to);
    const bool matches = mover.piece == move.kind && mover.colour == side && target.piece == move.captured &&
                         (move.captured == Empty || target.colour == Game.Opponent);
    if (matches) {
      const int king = mover.index == 0 ? to : Game.PieceList[side][0].square;
      return IsSquareAttackedAfter(Game.Opponent, king, from, to);
    }
  }

  // 2. Castling, en passant, promotions and anything odd are played out, and
  // the king tested where the move leaves it.
  MakeMove(move);
  const bool attacked = IsSquareAttacked(Game.Opponent, Game.PieceList[Game.SideToMove][0].square);
  UnmakeMove(move);
  return attacked;
}

}  // namespace quillon
