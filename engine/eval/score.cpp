#include "score.h"

#include <cstdlib>

#include "evaluation.h"
#include "history.h"
#include "movegen.h"
#include "moves.h"
#include "pawns.h"
#include "status.h"

namespace quillon {

namespace {

int16_t Low16(int32_t entry) { return static_cast<int16_t>(entry); }

// NodeScore is 16-bit and every step of its arithmetic wraps as such.
void AddToScore(int amount) { Eval.NodeScore = static_cast<int16_t>(Eval.NodeScore + amount); }

constexpr int TradeThreshold = 512;
constexpr int TradePenalty = 50;

}  // namespace

int16_t PieceSquareValue(uint8_t piece, uint8_t colour, int square) {
  return static_cast<int16_t>(Low16(PieceSquare(colour, piece, square)) + Eval.PieceValues[piece]);
}

void ScoreMove() {
  const MoveWord &move = Game.CandidateMove;
  const int p = Game.Ply;
  const uint8_t mover = Game.SideToMove;
  const uint8_t other = Game.Opponent;
  const int to = move.to;
  const int from = move.from;

  // 1. Carry the other side's tally and the pawn masks one ply on. The
  // mover's tally of the node stays as it is for the siblings of this move.
  Eval.MaterialDrawFlag = 0;
  Eval.MaterialTally[p + 2] = Eval.TallyAfterMove[p];
  Eval.TallyAfterMove[p + 1] = Eval.MaterialTally[p + 1];
  Eval.PawnFileMasks[p + 1][White] = Eval.PawnFileMasks[p][White];
  Eval.PawnFileMasks[p + 1][Black] = Eval.PawnFileMasks[p][Black];

  // 2. Special kinds.
  if (move.kind == KindCastling) {
    const RookSquares rook = RookCastlingSquares(to);
    AddToScore(PieceSquareValue(Rook, mover, rook.rookTo) - PieceSquareValue(Rook, mover, rook.rookFrom));
    AddToScore(to > from ? 62 : 8);
  } else if (move.kind == KindEnPassant) {
    AddToScore(PieceSquareValue(Pawn, other, to - PawnStep[mover]));
    AddToScore(PawnFileChanged(mover, FileOf(to), FileOf(from)));
    AddToScore(-PawnFileRemoved(other, FileOf(to)));
  } else if (move.kind >= KindPromoteQueen) {
    const uint8_t piece = static_cast<uint8_t>(move.kind - 6);
    AddToScore(PieceSquareValue(piece, mover, to) - PieceSquareValue(Pawn, mover, from) +
               PawnFileRemoved(mover, FileOf(from)));
    Eval.TallyAfterMove[p + 1] = static_cast<uint8_t>(Eval.MaterialTally[p + 1] - (16 - TallyWeights[piece]));
  }

  // 3. Captures.
  const uint8_t victim = move.captured;
  if (victim != Empty) {
    // The same capture is worth a point less per ply, so the nearest is preferred.
    AddToScore(-p);
    AddToScore(Low16(PieceSquare(other, victim, to)) + Eval.PieceValues[victim]);
    // The side ahead trades pieces, the side behind avoids trades.
    const int32_t line = Readouts.MainLineValue.load(std::memory_order_relaxed);
    if (std::abs(line) >= TradeThreshold && victim != Pawn && (other == Game.RootSide) == (line >= 0))
      AddToScore(-TradePenalty);
    if (Eval.GameStage <= 4) {
      Eval.MaterialTally[p + 2] = static_cast<uint8_t>(Eval.MaterialTally[p + 2] - TallyWeights[victim]);
      const int mine = Eval.TallyAfterMove[p + 1];
      const int theirs = Eval.MaterialTally[p + 2];
      // A lone minor piece cannot win; one side with a pawn or more cannot lose to it.
      if (theirs < 5 && mine >= 16 && Eval.NodeScore < 0) Eval.NodeScore = 10;
      if (theirs >= 16 && mine < 5 && Eval.NodeScore > 0) Eval.NodeScore = -10;
      if (theirs <= 4 && mine <= 4) {
        Eval.MaterialDrawFlag = 1;
        Eval.NodeScore = 0;
        return;
      }
    }
  }

  // 4. Pawn structure of ordinary captures.
  if (move.kind == Pawn && victim != Empty) AddToScore(PawnFileChanged(mover, FileOf(to), FileOf(from)));
  if (victim == Pawn) AddToScore(-PawnFileRemoved(other, FileOf(to)));

  // 5. Ordinary moves: the piece's table difference, and its move bonus.
  if (move.kind >= King && move.kind <= Pawn) {
    AddToScore(Low16(PieceSquare(mover, move.kind, to)) - Low16(PieceSquare(mover, move.kind, from)));
    AddToScore(Eval.PieceMoveBonus[mover][Game.Cell(from).index]);
  }
}

}  // namespace quillon

namespace quillon {

bool RepetitionAdjust() {
  const int p = Game.Ply;
  const int reversible = CountReversiblePlies();
  const int repetitions = CountRepetitions();

  // Deep in the tree a repetition is simply a draw.
  if (p >= 2) {
    if (repetitions < 2) return false;
    Eval.NodeScore = 0;
    return true;
  }
  // Near the root: a repetition the side ahead should avoid, and a long run
  // without progress, pull the score towards a draw.
  if (reversible < 5) return false;
  if (repetitions == 2) {
    if (Eval.NodeScore < 0) {
      Eval.NodeScore = 0;
      return true;
    }
    Eval.NodeScore = static_cast<int16_t>(2 * Eval.NodeScore / 3);
    return false;
  }
  if (repetitions == 3) {
    Eval.NodeScore = 0;
    return true;
  }
  const int weight = reversible >= 96 ? 3 : repetitions >= 2 ? 2 : reversible >= 20 ? 1 : 0;
  AddToScore(-static_cast<int16_t>(weight * (Game.FirstIterationValue / 3)));
  return false;
}

}  // namespace quillon
