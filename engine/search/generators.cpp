// The search's move generators. None of them stores a move: each fills
// CandidateMove and calls TryMove at once, so a cut-off stops generation.
#include <cstdlib>

#include "history.h"
#include "movegen.h"
#include "moves.h"
#include "search.h"

namespace quillon {

namespace {

// Every generator writes its move into this one shared slot just before TryMove, which reads the
// move from there.
MoveWord &Candidate() { return Game.CandidateMove; }

// All four fields are overwritten on each call. A true result from TryMove means a cut-off, and
// every caller then returns true at once, so generation stops.
bool Try(int to, int from, uint8_t kind, uint8_t captured) {
  Candidate() = {static_cast<uint8_t>(to), static_cast<uint8_t>(from), kind, captured};
  return TryMove();
}

// Only these three walk rays. Knights, pawns and the king are each handled by their own code.
bool IsSliderPiece(uint8_t piece) { return piece == Queen || piece == Rook || piece == Bishop; }

// Can the piece on `from` reach `to` by the attack table and an empty ray?
bool Reaches(uint8_t piece, int from, int to) { return PieceAttacks(piece, Game.SideToMove, from, to); }

// The test is false for empty cells and for the opponent's pawns.
bool IsOwnPawn(int square) {
  const BoardCell &cell = Game.Cell(square);
  return cell.piece == Pawn && cell.colour == Game.SideToMove;
}

// This is used as the promotion test for the square a pawn arrives on. It needs no colour, since a
// pawn only ever moves toward the far edge.
bool OnEdgeRank(int square) { return square < 8 || square >= 112; }

// Directions of a slider in generation order: indexes 7..0, 3..0 or 7..4.
struct DirectionRange {
  // Both bounds are inclusive, and callers walk from high down to low.
  int high, low;
};
// Any piece that is neither a rook nor a bishop gets all eight indexes, so callers only pass
// sliders.
DirectionRange DirectionsOf(uint8_t piece) {
  if (piece == Rook) return {3, 0};
  if (piece == Bishop) return {7, 4};
  return {7, 0};
}

// The move counts as a double step when from and to differ by 32 or more, for example 20 to 52.
bool IsDoubleStep(const MoveWord &move) { return move.kind == Pawn && std::abs(move.to - move.from) >= 32; }

}  // namespace

// The caller must already have set to, from and captured in the candidate. The four kinds are
// tried from queen down to knight, and the first cut-off ends the loop.
bool TryPromotions() {
  for (const uint8_t kind : {KindPromoteQueen, KindPromoteRook, KindPromoteBishop, KindPromoteKnight}) {
    Candidate().kind = kind;
    const MoveWord move = Candidate();
    if (TryMove()) return true;
    Candidate() = move;  // deeper searches reuse the candidate
  }
  return false;
}

// The victim is read once, before any move is tried, and that same value is passed as captured to
// every capture of this square.
bool TryCapturesOn(int square) {
  const uint8_t side = Game.SideToMove;
  const uint8_t victim = Game.Cell(square).piece;

  // 1. Pawns first, the one on the lower file before the other.
  const int pawnFrom = square - Forward() - 1;
  for (const int from : {pawnFrom, pawnFrom + 2}) {
    if (!OnBoard(from) || !IsOwnPawn(from)) continue;
    // A pawn capture onto the edge rank is tried only as the four promotions, never as a plain
    // pawn move.
    if (OnEdgeRank(square)) {
      Candidate() = {static_cast<uint8_t>(square), static_cast<uint8_t>(from), Pawn, victim};
      if (TryPromotions()) return true;
    } else if (Try(square, from, Pawn, victim)) {
      return true;
    }
  }
  // 2. Then the pieces, least valuable first, the king last. Taken entries
  // and pawns in the officers' part of the list have no bit in any attack
  // mask, so the one test passes them by.
  for (int i = LastIndex(Game.LastOfficer[side]); i >= 0; --i) {
    const PieceEntry &entry = Game.PieceList[side][i];
    // The loop counts down to index 0, which holds the king, so a king capture is always tried
    // last.
    if (OfficerReaches(entry.piece, entry.square, square) && Try(square, entry.square, entry.piece, victim))
      return true;
  }
  return false;
}

// Only non-captures are made here. The list is walked from index 1 upward, the king at index 0
// comes last, and castling is left to TryCastling.
bool TryQuietMoves() {
  const uint8_t side = Game.SideToMove;
  for (int i = 1; i <= LastIndex(Game.LastPiece[side]); ++i) {
    const PieceEntry &entry = Game.PieceList[side][i];
    const int from = entry.square;
    const uint8_t piece = entry.piece;
    if (piece == Empty) continue;
    if (IsSliderPiece(piece)) {
      const DirectionRange range = DirectionsOf(piece);
      // Each ray stops at the first occupied cell or at the board's edge, so the occupied square
      // itself is never produced here.
      for (int d = range.high; d >= range.low; --d)
        for (int to = from + Directions[d]; OnBoard(to) && Game.Cell(to).piece == Empty; to += Directions[d])
          if (Try(to, from, piece, Empty)) return true;
    } else if (piece == Knight) {
      // A knight move is tried only when its target is on the board and empty.
      for (int k = 7; k >= 0; --k) {
        const int to = from + KnightOffsets[k];
        if (OnBoard(to) && Game.Cell(to).piece == Empty && Try(to, from, Knight, Empty)) return true;
      }
    } else if (piece == Pawn) {
      const int one = from + Forward();
      // A blocked pawn has no quiet move, so `continue` passes on to the next list entry.
      if (!OnBoard(one) || Game.Cell(one).piece != Empty) continue;
      // A push onto the edge rank is tried only as promotions, and `continue` rules out a double
      // step from that pawn.
      if (OnEdgeRank(one)) {
        Candidate() = {static_cast<uint8_t>(one), static_cast<uint8_t>(from), Pawn, Empty};
        if (TryPromotions()) return true;
        continue;
      }
      if (Try(one, from, Pawn, Empty)) return true;
      const int two = one + Forward();
      // The double step is reached only if the single push did not cut off. It needs the
      // start-rank test and an empty second square; the first square was already checked.
      if ((from < 24 || from >= 96) && OnBoard(two) && Game.Cell(two).piece == Empty && Try(two, from, Pawn, Empty))
        return true;
    }
  }
  // The king goes last, only to empty neighbouring squares.
  const int king = Game.PieceList[side][0].square;
  for (int d = 7; d >= 0; --d) {
    const int to = king + Directions[d];
    if (OnBoard(to) && Game.Cell(to).piece == Empty && Try(to, king, King, Empty)) return true;
  }
  return false;
}

// Index 1 is tried before index 0. The candidate is written only for a castling move that
// IsPseudoLegal accepts.
bool TryCastling() {
  const uint8_t side = Game.SideToMove;
  for (int which = 1; which >= 0; --which) {
    const MoveWord castle{CastlingSquares[side][which][0], CastlingSquares[side][which][1], KindCastling, Empty};
    if (!IsPseudoLegal(castle)) continue;
    Candidate() = castle;
    if (TryMove()) return true;
  }
  return false;
}

// Only non-captures that give direct check are made here. The officer loop stops at index 1, so
// the king never moves in it.
bool TryQuietChecks() {
  const uint8_t side = Game.SideToMove;
  const int enemyKing = Game.PieceList[Game.Opponent][0].square;

  // 1. Officers, from the end of the list down to the queen.
  for (int i = LastIndex(Game.LastOfficer[side]); i >= 1; --i) {
    const PieceEntry &entry = Game.PieceList[side][i];
    const int from = entry.square;
    const uint8_t piece = entry.piece;
    if (piece == Empty || piece == Pawn) continue;
    if (piece == Knight) {
      const int difference = from - enemyKing;
      // A knight is skipped when the difference to the king is beyond KnightPairSpan or the
      // KnightPair entry for it is zero.
      if (std::abs(difference) > KnightPairSpan || KnightPair(difference)[0] == 0) continue;
      for (int k = 7; k >= 0; --k) {
        const int to = from + KnightOffsets[k];
        if (!OnBoard(to) || Game.Cell(to).piece != Empty) continue;
        // The move is tried when the attack entry for the offset from the target to the king
        // carries the knight bit.
        if (Attack(to - enemyKing).mask & PieceBits[Knight])
          if (Try(to, from, Knight, Empty)) return true;
      }
      continue;
    }
    // A rook or bishop already on a line with the king checks from there or not at all.
    if (piece != Queen && (Attack(from - enemyKing).mask & PieceBits[piece])) continue;
    // Walking outward from the enemy king over empty squares lists the squares from which this
    // piece would give check. A queen uses all eight directions.
    const DirectionRange range = DirectionsOf(piece);
    for (int d = range.high; d >= range.low; --d) {
      for (int to = enemyKing + Directions[d]; OnBoard(to) && Game.Cell(to).piece == Empty; to += Directions[d]) {
        // From the checking square the piece must see its own square.
        if (Reaches(piece, to, from) && Try(to, from, piece, Empty)) return true;
      }
    }
  }
  // 2. Pawn pushes onto a square that attacks the king.
  const int pawnFrom = enemyKing - 2 * Forward() - 1;
  // These pawns stand two ranks behind the king, one file to either side. With Forward() of 16 and
  // the king on 100, they are on 67 and 69 and push to 83 and 85. Double steps and promotions are
  // not tried.
  for (const int from : {pawnFrom, pawnFrom + 2}) {
    if (!OnBoard(from) || Game.Cell(from + Forward()).piece != Empty || !IsOwnPawn(from)) continue;
    if (Try(from + Forward(), from, Pawn, Empty)) return true;
  }
  return false;
}

// Each evasion is counted as it is tried, so when generation ends without a cut-off, count tells
// whether the side had none, one, or several replies.
bool TryEvasions() {
  const int p = Game.Ply;
  NodeRecord &node = Search.NodeStack[p];
  const uint8_t side = Game.SideToMove;
  const uint8_t checker = Search.InCheckFrom[p];
  const int king = Game.PieceList[side][0].square;
  const MoveWord previous = Game.History(p - 1);
  int count = 0;

  // In double check only the king moves below are made.
  if (checker != DoubleCheck) {
    // 2. Take the checking piece.
    if (IsSquareAttacked(side, checker)) {
      ++count;
      if (TryCapturesOn(checker)) return true;
    }
    // 3. Take a checking pawn that has just made its double step.
    if (IsDoubleStep(previous)) {
      // The en passant target is the midpoint of the double step, so a step from 20 to 52 gives
      // 36.
      for (const int from : {previous.to - 1, previous.to + 1}) {
        if (!OnBoard(from) || !IsOwnPawn(from)) continue;
        ++count;
        if (Try((previous.to + previous.from) / 2, from, KindEnPassant, Empty)) return true;
      }
    }
    // 4-5. Block the line, unless a knight gives the check.
    const int step = Attack(checker - king).step;
    // A knight's check cannot be blocked, and neither can one with no step. An adjacent checker
    // leaves the walk empty.
    if (Game.Cell(checker).piece != Knight && step != 0) {
      // The walk counts down to index 1, so the king is never used as a blocker.
      for (int i = LastIndex(Game.LastPiece[side]); i >= 1; --i) {
        const PieceEntry &entry = Game.PieceList[side][i];
        const int from = entry.square;
        const uint8_t piece = entry.piece;
        if (piece == Empty) continue;
        if (IsSliderPiece(piece) || piece == Knight) {
          for (int x = king + step; x != checker; x += step) {
            if (!Reaches(piece, from, x)) continue;
            ++count;
            if (Try(x, from, piece, Empty)) return true;
          }
        } else if (piece == Pawn) {
          const int one = from + Forward();
          if (!OnBoard(one) || Game.Cell(one).piece != Empty) continue;
          // This lambda walks the same king-to-checker line again to test whether a pawn's target
          // square lies on it.
          const auto onLine = [&](int square) {
            for (int x = king + step; x != checker; x += step)
              if (x == square) return true;
            return false;
          };
          if (onLine(one)) {
            ++count;
            // A blocking push onto the edge rank is tried only as promotions.
            if (OnEdgeRank(one)) {
              Candidate() = {static_cast<uint8_t>(one), static_cast<uint8_t>(from), Pawn, Empty};
              if (TryPromotions()) return true;
            } else if (Try(one, from, Pawn, Empty)) {
              return true;
            }
          }
          // The double step is reached only when the first square was empty (the check above
          // `continue`s otherwise), and never from a push that lands on the edge rank.
          const int two = one + Forward();
          if ((from < 24 || from >= 96) && !OnEdgeRank(one) && OnBoard(two) && Game.Cell(two).piece == Empty &&
              onLine(two)) {
            ++count;
            if (Try(two, from, Pawn, Empty)) return true;
          }
        }
      }
    }
  }

  // 6. King moves, tested here so that a single legal reply can be recognised.
  bool safe[8] = {};
  // King moves are checked with LeavesKingInCheck and counted here, but tried only after the
  // forced-reply test. The checker's square is skipped.
  for (int d = 7; d >= 0; --d) {
    const int to = king + Directions[d];
    if (!OnBoard(to) || to == checker) continue;
    const BoardCell &cell = Game.Cell(to);
    if (cell.piece != Empty && cell.colour == side) continue;
    const MoveWord move{static_cast<uint8_t>(to), static_cast<uint8_t>(king), King, cell.piece};
    if (!LeavesKingInCheck(move)) {
      safe[d] = true;
      ++count;
    }
  }
  // 7. No evasion at all: the node keeps its mate score.
  if (count == 0) return false;
  // 8. A forced reply is searched a ply deeper.
  if (count == 1) {
    // Depth counts four per ply, so +4 is one extra ply, given from the second iteration on.
    if (Readouts.Iteration.load(std::memory_order_relaxed) >= 2) node.Depth = static_cast<int16_t>(node.Depth + 4);
    // Near the ply limit, and only while MaxPly is at most 21, the limit is raised by two.
    if (p + 2 >= Search.MaxPly && Search.MaxPly <= 21) Search.MaxPly = static_cast<int16_t>(Search.MaxPly + 2);
  }
  // 9. The king moves.
  for (int d = 7; d >= 0; --d) {
    // Only squares marked safe above are tried, and the move takes whatever stands there now.
    if (!safe[d]) continue;
    const int to = king + Directions[d];
    if (Try(to, king, King, Game.Cell(to).piece)) return true;
  }
  return false;
}

bool TryPromotionPush() {
  // The square comes from the entry for this ply. The pawn is checked again because it may have
  // moved or been taken since.
  const int square = Search.SeventhRankPawn[Game.Ply];
  if (square == NoSquare || !IsOwnPawn(square)) return false;
  const int to = square + Forward();
  if (Game.Cell(to).piece != Empty) return false;
  Candidate() = {static_cast<uint8_t>(to), static_cast<uint8_t>(square), Pawn, Empty};
  return TryPromotions();
}

// The start rows are 80 for White and 32 for Black, eight squares each. A pawn there is pushed
// only when the square ahead is empty.
bool TryPushesToSeventh() {
  const int first = Game.SideToMove == White ? 80 : 32;
  for (int from = first; from < first + 8; ++from) {
    if (!IsOwnPawn(from) || Game.Cell(from + Forward()).piece != Empty) continue;
    if (Try(from + Forward(), from, Pawn, Empty)) return true;
  }
  return false;
}

bool TryEnPassant() {
  // Only the move made just before this ply can allow an en passant capture.
  const MoveWord previous = Game.History(Game.Ply - 1);
  if (!IsDoubleStep(previous)) return false;
  for (const int from : {previous.to - 1, previous.to + 1}) {
    if (!OnBoard(from) || !IsOwnPawn(from)) continue;
    if (Try((previous.to + previous.from) / 2, from, KindEnPassant, Empty)) return true;
  }
  return false;
}

// The result is left in Search.CheckFrom. It holds the checking square, NotInCheck, or DoubleCheck
// when a direct and a discovered check come from different squares.
void GivesCheck() {
  const MoveWord move = Candidate();
  const int enemyKing = Game.PieceList[Game.Opponent][0].square;
  const int to = move.to;
  const int from = move.from;
  Search.CheckFrom = NotInCheck;

  // 1. Direct check.
  if (move.kind >= KindCastling) {
    // Kinds from KindCastling up are made and unmade, and the attacker of the king is then looked
    // up directly.
    MakeMove(move);
    Search.CheckFrom = AttackerOfSquare(enemyKing, Game.SideToMove);
    UnmakeMove(move);
  } else if (move.kind == Pawn) {
    // With Forward() of 16, a pawn arriving on 83 checks a king on 100, since 100 - 83 - 16 = 1.
    if (std::abs(enemyKing - to - Forward()) == 1) {
      Search.CheckFrom = static_cast<uint8_t>(to);
    } else {
      const int step = Attack(to - enemyKing).step;
      if (step == 16 || step == -16) return;  // a pawn on the king's file uncovers nothing either
    }
  } else {
    const AttackEntry &entry = Attack(to - enemyKing);
    // A direct check needs the piece's bit in the attack entry and a path from the king to the
    // target that is empty all the way.
    if ((entry.mask & PieceBits[move.kind]) && entry.step != 0) {
      int square = enemyKing + entry.step;
      while (square != to && Game.Cell(square).piece == Empty) square += entry.step;
      if (square == to) Search.CheckFrom = static_cast<uint8_t>(to);
    }
  }

  // 2. Discovered check by a piece behind the one that moves off the ray.
  const AttackEntry &ray = Attack(from - enemyKing);
  // Nothing is uncovered when the piece moves along its own ray to the king, or when its square is
  // on no ray to the king.
  if (Attack(to - enemyKing).step == ray.step || ray.step == 0) return;
  int square = enemyKing + ray.step;
  while (Game.Cell(square).piece == Empty) square += ray.step;  // the ray from the king reaches `from`
  // The first piece met from the king must be the moving one; otherwise something else still
  // blocks the line.
  if (square != from) return;
  square += ray.step;
  while (OnBoard(square) && Game.Cell(square).piece == Empty) square += ray.step;
  if (!OnBoard(square) || square == to) return;
  const BoardCell &cell = Game.Cell(square);
  // The piece behind it must be one of the mover's own sliders, and its bit must match the ray.
  if (cell.colour == Game.Opponent || !IsSliderPiece(cell.piece) || (ray.mask & PieceBits[cell.piece]) == 0) return;
  if (Search.CheckFrom == NotInCheck)
    Search.CheckFrom = static_cast<uint8_t>(square);
  else if (Search.CheckFrom != square)
    Search.CheckFrom = DoubleCheck;
}

// Pawns are tested first, then officers from the end of the list down to index 1, and the king
// last. NoSquare means no attacker was found.
uint8_t AttackerOfSquare(int square, uint8_t colour) {
  // For White and square 100, the pawn squares tested are 83 and 85.
  const int pawns[2] = {colour == White ? square - 17 : square + 15, colour == White ? square - 15 : square + 17};
  for (const int from : pawns) {
    if (!OnBoard(from)) continue;
    const BoardCell &cell = Game.Cell(from);
    if (cell.piece == Pawn && cell.colour == colour) return static_cast<uint8_t>(from);
  }
  for (int i = LastIndex(Game.LastOfficer[colour]); i >= 1; --i) {
    const PieceEntry &entry = Game.PieceList[colour][i];
    // Pawns and the king can sit in the officers' part of the list, but they are handled by the
    // other tests, so they are skipped here.
    if (entry.piece == Empty || entry.piece == Pawn || entry.piece == King) continue;
    if (Reaches(entry.piece, entry.square, square)) return entry.square;
  }
  const int king = Game.PieceList[colour][0].square;
  // The king needs no ray walk: one bit in the attack table settles whether it touches the square.
  if (Attack(square - king).mask & PieceBits[King]) return static_cast<uint8_t>(king);
  return NoSquare;
}

}  // namespace quillon
