// Move scoring against a full recount: along random lines from a root, the
// score ScoreMove builds move by move must equal the material, table values
// and pawn structure of the position reached, apart from the terms move
// scoring adds on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "evaluation.h"
#include "history.h"
#include "material.h"
#include "movegen.h"
#include "moves.h"
#include "pawns.h"
#include "root.h"
#include "score.h"
#include "support.h"

namespace quillon {
namespace {

void AnalyseHere() {
  ++Game.Ply;
  AnalyseMaterial();
  AnalyseRoot();
  --Game.Ply;
}

std::vector<MoveWord> LegalMoves() {
  GenerateMoves();
  std::vector<MoveWord> moves;
  for (NextMove(); Game.CurrentMove.kind != KindNone; NextMove())
    if (!LeavesKingInCheck(Game.CurrentMove)) moves.push_back(Game.CurrentMove);
  return moves;
}

int16_t Low16(int32_t value) { return static_cast<int16_t>(value); }

// The static value of the board from the root side's view, with the root's tables.
// False when a file holds three pawns of a colour: the per-file masks count two.
bool Recount(int &score) {
  score = 0;
  int pawnsOnFile[2][8] = {};
  for (int square = 0; square < 120; ++square) {
    if (!OnBoard(square)) continue;
    const BoardCell &cell = Game.Cell(square);
    if (cell.piece == Empty) continue;
    const int value = Eval.PieceValues[cell.piece] + Low16(PieceSquare(cell.colour, cell.piece, square));
    score += cell.colour == Game.RootSide ? value : -value;
    if (cell.piece == Pawn) ++pawnsOnFile[cell.colour][FileOf(square)];
  }
  int penalty[2];
  for (int colour = 0; colour < 2; ++colour) {
    uint8_t files = 0, doubled = 0;
    for (int file = 0; file < 8; ++file) {
      if (pawnsOnFile[colour][file] > 2) return false;
      if (pawnsOnFile[colour][file] >= 1) files |= static_cast<uint8_t>(1 << file);
      if (pawnsOnFile[colour][file] == 2) doubled |= static_cast<uint8_t>(1 << file);
    }
    penalty[colour] = PawnStructurePenalty(files, doubled);
  }
  score += penalty[Game.RootSide] - penalty[Game.RootSide ^ 1];
  return true;
}

TEST(EvalConsistency, IncrementalScoreMatchesARecount) {
  const char *roots[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b",
      "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w",
      "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b",
      "4k3/1P6/8/3pP3/8/8/6p1/R3K2R w",
  };
  std::mt19937 random(2024);
  int checked = 0;
  for (const char *fen : roots) {
    for (int line = 0; line < 150; ++line) {
      test::LoadFen(fen);
      AnalyseHere();
      if (Eval.GameStage <= 4) continue;  // the endgame tally rules replace scores outright
      const int32_t mainLine = std::array<int32_t, 3>{0, 600, -600}[random() % 3];
      Readouts.MainLineValue = mainLine;
      int baseline;
      ASSERT_TRUE(Recount(baseline));
      EXPECT_EQ(baseline, Eval.RootScore) << fen;

      int rootView = Eval.RootScore;  // incremental, from the root side's view
      int purposeful = 0;             // the terms scoring adds on purpose, root side's view
      for (int p = 0; p < 12; ++p) {
        Game.Ply = p;
        const std::vector<MoveWord> moves = LegalMoves();
        if (moves.empty()) break;
        const MoveWord move = moves[random() % moves.size()];
        const uint8_t mover = Game.SideToMove;
        const int sign = mover == Game.RootSide ? 1 : -1;

        Game.History(p) = move;
        Game.CandidateMove = move;
        Eval.NodeScore = static_cast<int16_t>(sign * rootView);
        ScoreMove();
        ASSERT_EQ(Eval.MaterialDrawFlag, 0);
        rootView = sign * Eval.NodeScore;

        int terms = 0;
        if (move.captured != Empty) {
          terms -= p;
          if (std::abs(mainLine) >= 512 && move.captured != Pawn && (Game.Opponent == Game.RootSide) == (mainLine >= 0))
            terms -= 50;
        }
        if (move.kind == KindCastling) {
          terms += move.to > move.from ? 62 : 8;
          terms -= Low16(PieceSquare(mover, King, move.to)) - Low16(PieceSquare(mover, King, move.from));
        } else if (move.kind == KindEnPassant) {
          terms -= Low16(PieceSquare(mover, Pawn, move.to)) - Low16(PieceSquare(mover, Pawn, move.from));
        } else if (move.kind <= Pawn) {
          terms += Eval.PieceMoveBonus[mover][Game.Cell(move.from).index];
        }
        purposeful += sign * terms;

        MakeMove(move);
        std::swap(Game.SideToMove, Game.Opponent);
        int recount;
        if (!Recount(recount)) break;
        ASSERT_EQ(rootView - purposeful, recount) << fen << " line " << line << " ply " << p;
        ++checked;
      }
      Game.Ply = -1;
      Readouts.MainLineValue = 0;
    }
  }
  EXPECT_GT(checked, 3000);
}

// No position that legal play reaches pushes a table entry out of 16 bits,
// which is how move scoring reads them.
TEST(EvalConsistency, TableEntriesStayWithinSixteenBits) {
  std::mt19937 random(77);
  for (int game = 0; game < 40; ++game) {
    NewGame();
    for (int ply = 0; ply < 200; ++ply) {
      AnalyseHere();
      for (uint8_t colour = White; colour <= Black; ++colour)
        for (uint8_t piece = King; piece <= Pawn; ++piece)
          for (int square = 0; square < 120; ++square) {
            if (!OnBoard(square)) continue;
            const int32_t entry = PieceSquare(colour, piece, square);
            ASSERT_GE(entry, std::numeric_limits<int16_t>::min());
            ASSERT_LE(entry, std::numeric_limits<int16_t>::max());
          }
      ++Game.Ply;
      const std::vector<MoveWord> moves = LegalMoves();
      --Game.Ply;
      if (moves.empty()) break;
      const MoveWord move = moves[random() % moves.size()];
      Game.History(0) = move;
      GameMakeMove(move);
      ShiftHistory();
    }
  }
}

}  // namespace
}  // namespace quillon
