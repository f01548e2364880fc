#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "evaluation.h"
#include "history.h"
#include "material.h"
#include "moves.h"
#include "pawns.h"
#include "quillon.h"
#include "quillon_ext.h"
#include "root.h"
#include "score.h"
#include "status.h"
#include "support.h"

namespace quillon {
namespace {

using test::LoadFen;
using test::SquareOf;

// The analysis a search would make of this position at its root.
void AnalyseFen(const char *fen) {
  LoadFen(fen);
  ++Game.Ply;
  AnalyseMaterial();
  AnalyseRoot();
  --Game.Ply;
}

int32_t Pst(uint8_t colour, uint8_t piece, const char *square) { return PieceSquare(colour, piece, SquareOf(square)); }

struct MaterialCase {
  const char *name;
  const char *fen;
  int total, difference, stage;
  uint8_t stronger, mating, insufficient;  // insufficient: 2 = left as it was
  int pawnValue;
};
void PrintTo(const MaterialCase &row, std::ostream *out) { *out << row.name; }

class MaterialSummary : public testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialSummary, MatchesTheRules) {
  const MaterialCase &row = GetParam();
  LoadFen(row.fen);
  Game.InsufficientMaterial = 2;  // a marker: tells "left alone" from "cleared"
  AnalyseMaterial();
  EXPECT_EQ(Eval.MaterialTotal, row.total);
  EXPECT_EQ(Eval.MaterialDifference, row.difference);
  EXPECT_EQ(Eval.GameStage, row.stage);
  EXPECT_EQ(Eval.StrongerSide, row.stronger);
  EXPECT_EQ(Eval.MatingMode, row.mating);
  EXPECT_EQ(Game.InsufficientMaterial, row.insufficient);
  EXPECT_EQ(Eval.PieceValues[Pawn], row.pawnValue);
}

INSTANTIATE_TEST_SUITE_P(
    Eval, MaterialSummary,
    testing::Values(
        MaterialCase{"Initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 20448, 0, 47, White, 0, 2, 240},
        MaterialCase{"RookAgainstBareKing", "8/8/8/3k4/8/8/8/4K2r w", 1328, -1328, 0, Black, 1, 2, 240},
        MaterialCase{"LonePawn", "8/8/8/3k4/8/8/4P3/4K3 w", 240, 240, 0, White, 0, 0, 1328},
        MaterialCase{"LonePawnAgainstKnight", "8/8/8/3k4/8/8/4P3/4K1n1 b", 1024, -544, 0, Black, 0, 0, 1328},
        MaterialCase{"KnightAgainstBishop", "8/8/8/3k4/8/3b4/8/4K1N1 w", 1600, -32, 0, Black, 0, 1, 240},
        MaterialCase{"BishopAndKnightMate", "8/8/8/3k4/8/8/8/2B1K1N1 w", 1600, 1600, 0, White, 1, 2, 240},
        MaterialCase{"QueenAgainstRook", "8/8/8/3k4/8/3r4/8/3QK3 w", 3776, 1120, 0, White, 0, 2, 240},
        MaterialCase{"TwoRooksAgainstPawns", "8/5ppp/8/3k4/8/8/8/R3K2R w", 3376, 1936, 0, White, 1, 2, 240}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Eval, MaterialFlagsOfTheInitialPosition) {
  LoadFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  AnalyseMaterial();
  EXPECT_EQ(Eval.MaterialTally[0], 157);
  EXPECT_EQ(Eval.MaterialTally[1], 157);
  for (uint8_t colour : {White, Black}) {
    EXPECT_EQ(Eval.HasQueen[colour], 1);
    EXPECT_EQ(Eval.HasLightBishop[colour], 1);
    EXPECT_EQ(Eval.HasDarkBishop[colour], 1);
  }
  // Bishop and knight: exactly one bishop colour (c1 is dark).
  LoadFen("8/8/8/3k4/8/8/8/2B1K1N1 w");
  AnalyseMaterial();
  EXPECT_EQ(Eval.HasDarkBishop[White], 1);
  EXPECT_EQ(Eval.HasLightBishop[White], 0);
}

TEST(Eval, PawnPenalties) {
  EXPECT_EQ(BitCount(0), 0);
  EXPECT_EQ(BitCount(255), 8);
  EXPECT_EQ(BitCount(0x81), 2);
  EXPECT_EQ(PawnPenaltyTables[0][255], 160);
  EXPECT_EQ(PawnPenaltyTables[1][255], 200);
  EXPECT_EQ(PawnStructurePenalty(0x07, 0x00), 0);     // a2 b2 c2
  EXPECT_EQ(PawnStructurePenalty(0x01, 0x01), -95);   // a2 a3
  EXPECT_EQ(PawnStructurePenalty(0x55, 0x00), -100);  // a2 c2 e2 g2
  EXPECT_EQ(PawnStructurePenalty(0x80, 0x00), -25);   // the shift stays within 8 bits
}

TEST(Eval, PawnFileUpdatesWorkOnTheNextPly) {
  Game.Ply = 0;
  // One of the doubled a-pawns goes: -95 becomes -25.
  Eval.PawnFileMasks[0][White] = {0x01, 0x01};
  Eval.PawnFileMasks[1][White] = Eval.PawnFileMasks[0][White];
  EXPECT_EQ(PawnFileRemoved(White, 0), 70);
  EXPECT_EQ(Eval.PawnFileMasks[1][White], (PawnMasks{0x01, 0x00}));
  EXPECT_EQ(Eval.PawnFileMasks[0][White], (PawnMasks{0x01, 0x01}));

  // b takes onto the c-file, which has a pawn already: c doubles, b empties.
  Eval.PawnFileMasks[0][Black] = {0x0E, 0x00};  // b c d
  Eval.PawnFileMasks[1][Black] = Eval.PawnFileMasks[0][Black];
  EXPECT_EQ(PawnFileChanged(Black, 2, 1), -20);  // c doubled; c and d still stand together
  EXPECT_EQ(Eval.PawnFileMasks[1][Black], (PawnMasks{0x0C, 0x04}));
  Game.Ply = -1;
}

TEST(Eval, RootAnalysisOfTheInitialPosition) {
  AnalyseFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  // The centre is worth 16 to both; the far half of it gains the opening's advance weight.
  for (const char *near : {"d4", "e4"}) {
    EXPECT_EQ(SquareControlOf(White, SquareOf(near)), 16) << near;
    EXPECT_EQ(SquareControlOf(Black, SquareOf(near)), 16 + 153 / 32) << near;
  }
  for (const char *far : {"d5", "e5"}) {
    EXPECT_EQ(SquareControlOf(White, SquareOf(far)), 16 + 153 / 32) << far;
    EXPECT_EQ(SquareControlOf(Black, SquareOf(far)), 16) << far;
  }
  EXPECT_EQ(SquareControlOf(White, SquareOf("e7")), 25);
  EXPECT_EQ(SquareControlOf(Black, SquareOf("e2")), 25);

  // The castling guard: king and king's rook of both colours, nothing else.
  const int rookSlot[2] = {Game.Cell(SquareOf("h1")).index, Game.Cell(SquareOf("h8")).index};
  for (uint8_t colour : {White, Black}) {
    for (int i = 0; i <= 16; ++i)
      EXPECT_EQ(Eval.PieceMoveBonus[colour][i], i == 0 || i == rookSlot[colour] ? -120 : 0) << int(colour) << " " << i;
  }

  EXPECT_EQ(Pst(White, Pawn, "e4"), Pst(White, Pawn, "e2") + 40);
  EXPECT_EQ(Pst(White, Pawn, "d3"), Pst(White, Pawn, "d2") + 10);
  EXPECT_EQ(Eval.RootScore, 0);  // a symmetrical position
  EXPECT_EQ(Eval.PawnFileMasks[0][White], (PawnMasks{0xFF, 0x00}));
}

TEST(Eval, CastledColourKeepsNoGuard) {
  AnalyseFen("r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w");
  for (uint8_t colour : {White, Black})
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(Eval.PieceMoveBonus[colour][i], 0);
}

TEST(Eval, MatingTablesDriveTheBareKing) {
  AnalyseFen("8/8/8/8/8/8/R7/K3k3 w");  // Black's king is bare
  ASSERT_EQ(Eval.MatingMode, 1);
  EXPECT_EQ(Pst(Black, King, "d4"), 128);
  EXPECT_EQ(Pst(Black, King, "a8"), 75);
  EXPECT_EQ(Pst(Black, King, "h1"), 75);
  for (uint8_t piece = Queen; piece <= Knight; ++piece) EXPECT_EQ(Pst(White, piece, "d4"), 0);
  // The stronger king gains 7 a step towards the other (e1), 7 less on the edge.
  EXPECT_EQ(Pst(White, King, "e3") - Pst(White, King, "e4"), 7);
  EXPECT_EQ(Pst(White, King, "d2"), 128 - 7 * 2);
  EXPECT_EQ(Pst(White, King, "e2"), 128 - 7);

  // Bishop and knight: the bare king belongs in the bishop's corners.
  AnalyseFen("8/8/8/3k4/8/8/8/3BK1N1 w");  // d1: a light-squared bishop
  ASSERT_EQ(Eval.MatingMode, 1);
  ASSERT_EQ(Eval.HasLightBishop[White], 1);
  int lowest = 1000, highest = -1000;
  for (int square = 0; square < 120; ++square) {
    if (!OnBoard(square)) continue;
    lowest = std::min(lowest, PieceSquare(Black, King, square));
    highest = std::max(highest, PieceSquare(Black, King, square));
  }
  EXPECT_EQ(Pst(Black, King, "a8"), lowest);
  EXPECT_EQ(Pst(Black, King, "h1"), lowest);
  EXPECT_EQ(Pst(Black, King, "d4"), highest);
  EXPECT_EQ(Pst(Black, King, "e5"), highest);
}

TEST(Eval, PawnForkSquares) {
  // A step to e6 would attack d7 and f7: with a knight on d7, f7 is a fork square.
  AnalyseFen("r1bqkb1r/pppn1ppp/5n2/4P3/8/8/PPP2PPP/RNBQKBNR w");
  ASSERT_GT(Eval.GameStage, 10);
  for (uint8_t piece = King; piece <= Knight; ++piece) EXPECT_EQ(Pst(Black, piece, "f7"), -120) << int(piece);
  EXPECT_NE(Pst(Black, Knight, "d7"), -120);
}

TEST(Eval, RayControlWalks) {
  // A rook behind a rook keeps its full reach along the file; behind a knight only half.
  AnalyseFen("r3k2r/8/8/8/8/8/8/R3K2R w");
  const int32_t open = Pst(White, Rook, "a1");
  AnalyseFen("r3k2r/8/8/8/8/8/R7/R3K2R w");
  const int32_t behindRook = Pst(White, Rook, "a1");
  AnalyseFen("r3k2r/8/8/8/8/8/N7/R3K2R w");
  const int32_t behindKnight = Pst(White, Rook, "a1");
  EXPECT_EQ(behindRook, open);
  EXPECT_LT(behindKnight, open);
}

// Scores a move from the position on the board as the search would at ply p.
int16_t Delta(const char *from, const char *to, uint8_t kind, int ply = 0, int16_t start = 0) {
  Game.Ply = ply;
  for (int p = 0; p <= ply; ++p) Eval.PawnFileMasks[p][White] = Eval.PawnFileMasks[0][White];
  for (int p = 0; p <= ply; ++p) Eval.PawnFileMasks[p][Black] = Eval.PawnFileMasks[0][Black];
  // The tallies as the path would carry them: the mover's in p + 1, the other's in p.
  Eval.MaterialTally[ply] = Eval.TallyAfterMove[ply] = Eval.MaterialTally[0];
  Eval.MaterialTally[ply + 1] = Eval.MaterialTally[1];
  Game.CandidateMove = {static_cast<uint8_t>(SquareOf(to)), static_cast<uint8_t>(SquareOf(from)), kind,
                        Game.Cell(SquareOf(to)).piece};
  Eval.NodeScore = start;
  ScoreMove();
  Game.Ply = -1;
  return static_cast<int16_t>(Eval.NodeScore - start);
}

TEST(Eval, ScoreMoveOfQuietAndSpecialMoves) {
  AnalyseFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  EXPECT_EQ(Delta("g1", "f3", Knight), Pst(White, Knight, "f3") - Pst(White, Knight, "g1"));

  AnalyseFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w");
  EXPECT_EQ(Delta("e1", "e2", King), Pst(White, King, "e2") - Pst(White, King, "e1") - 120);

  AnalyseFen("r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w");
  const auto rookValue = [](const char *square) { return PieceSquareValue(Rook, White, SquareOf(square)); };
  EXPECT_EQ(Delta("e1", "g1", KindCastling), rookValue("f1") - rookValue("h1") + 62);
  EXPECT_EQ(Delta("e1", "c1", KindCastling), rookValue("d1") - rookValue("a1") + 8);
}

TEST(Eval, CapturesLoseAPointPerPly) {
  AnalyseFen("4k3/8/8/3p4/4P3/8/8/4K3 w");
  const int16_t atRoot = Delta("e4", "d5", Pawn, 0);
  EXPECT_EQ(Delta("e4", "d5", Pawn, 3), atRoot - 3);
}

TEST(Eval, EndgameTallyRules) {
  // Knight against the last pawn: nobody can win any more.
  AnalyseFen("8/8/8/3k4/8/5p2/8/4K1N1 w");
  ASSERT_LE(Eval.GameStage, 4);
  Delta("g1", "f3", Knight, 0, 100);
  EXPECT_EQ(Eval.MaterialDrawFlag, 1);
  EXPECT_EQ(Eval.NodeScore, 0);

  // Bishop against two pawns: taking one cannot make the bishop's side win,
  // and the pawn side that takes the bishop cannot lose. The rule replaces the
  // score at the capture, so where the score started no longer matters.
  const auto finalScore = [](const char *from, const char *to, uint8_t kind, int16_t start) {
    Delta(from, to, kind, 0, start);
    EXPECT_EQ(Eval.MaterialDrawFlag, 0);
    return Eval.NodeScore;
  };
  AnalyseFen("8/8/8/3k4/8/5p2/4p3/3BK3 w");
  EXPECT_EQ(finalScore("d1", "e2", Bishop, 0), finalScore("d1", "e2", Bishop, 500));
  // By value: -10, then the rest of the move. Taking e2 leaves f3 isolated (+25 for White).
  EXPECT_EQ(finalScore("d1", "e2", Bishop, 500), -10 + 25 + Pst(White, Bishop, "e2") - Pst(White, Bishop, "d1"));
  AnalyseFen("8/8/8/3k4/8/4p3/3B1p2/7K b");
  EXPECT_EQ(finalScore("e3", "d2", Pawn, -2000), finalScore("e3", "d2", Pawn, -1000));
  // 10, then exd2 isolates both pawns (-50) and the pawn's own table difference.
  EXPECT_EQ(finalScore("e3", "d2", Pawn, -2000), 10 - 50 + Pst(Black, Pawn, "d2") - Pst(Black, Pawn, "e3"));
  // Without the rule the start carries through.
  AnalyseFen("8/8/8/3k4/8/5p2/4p3/3BK3 w");
  Eval.GameStage = 5;
  EXPECT_EQ(finalScore("d1", "e2", Bishop, 500) - finalScore("d1", "e2", Bishop, 0), 500);
}

// A promotion lowers the mover's tally for the plies below it only: the moves
// tried beside it, and the root over a whole search, keep the node's tally.
TEST(Eval, APromotionLeavesItsSiblingsTheirTally) {
  AnalyseFen("8/1P6/8/4p3/4K3/8/8/k6n w");
  ASSERT_LE(Eval.GameStage, 4);
  ASSERT_EQ(Eval.MaterialTally[1], 16);
  ASSERT_EQ(Eval.MaterialTally[0], 18);
  for (int i = 0; i < 3; ++i) Delta("b7", "b8", KindPromoteKnight);  // tried again, as re-searches do
  EXPECT_EQ(Eval.MaterialTally[1], 16);
  EXPECT_EQ(Eval.TallyAfterMove[1], 2);

  // The reply at ply 1 sees the knight's tally as the other side's.
  Game.Ply = 1;
  std::swap(Game.SideToMove, Game.Opponent);
  Game.CandidateMove = {static_cast<uint8_t>(SquareOf("g3")), static_cast<uint8_t>(SquareOf("h1")), Knight, Empty};
  ScoreMove();
  EXPECT_EQ(Eval.MaterialTally[3], 2);
  std::swap(Game.SideToMove, Game.Opponent);
  Game.Ply = -1;

  // A sibling capture still counts the pawn: a pawn against a lone knight
  // cannot lose, and it is no draw of two minor pieces.
  // The rule replaces the score at the capture, so where it started no longer matters.
  Delta("e4", "e5", King, 0, -2000);
  EXPECT_EQ(Eval.MaterialDrawFlag, 0);
  const int16_t fromFarBehind = Eval.NodeScore;
  Delta("e4", "e5", King, 0, -1000);
  EXPECT_EQ(Eval.NodeScore, fromFarBehind);
}

TEST(Eval, ASearchKeepsTheRootTallies) {
  LoadFen("8/1P6/8/8/8/5n2/6k1/K7 w");
  SetMaxDepth(6);
  uint8_t status = 0;
  Think(INT32_MAX, &status);
  EXPECT_EQ(Eval.MaterialTally[1], 16);
  EXPECT_EQ(Eval.MaterialTally[0], 2);
}

// The fixed opening knowledge, by value or by the entry it is copied from.
TEST(Eval, OpeningKnowledge) {
  AnalyseFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  ASSERT_GT(Eval.GameStage, 10);
  // Pieces that would be trapped behind the pawns: a whole pawn, or half of one.
  EXPECT_EQ(Pst(Black, Bishop, "a2"), -240);
  EXPECT_EQ(Pst(Black, Bishop, "h2"), -120);
  EXPECT_EQ(Pst(White, Bishop, "a7"), -240);
  EXPECT_EQ(Pst(White, Bishop, "h7"), -120);
  // The bishop's fianchetto square is worth the other side's knight on c3 or c7, and 30.
  EXPECT_EQ(Pst(Black, Bishop, "g7"), Pst(White, Knight, "c3") + 30);
  EXPECT_EQ(Pst(White, Bishop, "g3"), Pst(Black, Knight, "c7") + 30);
  // A knight on g5 (g4) takes the bishop's entry less 15, less 15 for the fork
  // square of the f-pawn, less 30 of its own.
  EXPECT_EQ(Pst(White, Knight, "g5"), Pst(White, Bishop, "g5") - 60);
  EXPECT_EQ(Pst(Black, Knight, "g4"), Pst(Black, Bishop, "g4") - 60);
  // With a3 played the trap behind b2 closes for the knight too.
  AnalyseFen("rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b");
  EXPECT_EQ(Pst(Black, Knight, "a2"), -240);
}

// Squares a pawn attacks cost the other side's pieces 30; in a pawn ending
// the squares in front of a pawn and beside it draw both kings and pieces.
TEST(Eval, PawnAttacksAndBlockades) {
  // The knight's entries do not depend on the pawns, so moving the d-pawn
  // away from d2 leaves exactly the pawn's attack on e3.
  AnalyseFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  const int32_t attackedTwice = Pst(Black, Knight, "e3");
  AnalyseFen("rnbqkbnr/pppppppp/8/8/8/P7/PPP1PPPP/RNBQKBNR w");
  EXPECT_EQ(Pst(Black, Knight, "e3") - attackedTwice, 30);

  // A lone queen against a lone pawn (the mating tables leave only these).
  AnalyseFen("7k/8/8/8/4p3/8/8/K1Q5 w");
  ASSERT_EQ(Eval.GameStage, 0);
  ASSERT_EQ(Eval.MatingMode, 1);
  EXPECT_EQ(Pst(White, Queen, "e3"), 30 + 60);
  EXPECT_EQ(Pst(White, Rook, "e3"), 30);
  EXPECT_EQ(Pst(White, Queen, "e4"), 30);
  EXPECT_EQ(Pst(White, Queen, "d3"), 0);
  EXPECT_EQ(Pst(Black, Knight, "e2"), 30);  // the pawn's own pieces behind its path
}

// Pawn tables in a pawn ending: file and rank weights, the connection with
// pawns beside and behind, and the bonus of a pawn no enemy pawn can stop.
TEST(Eval, PassedAndConnectedPawns) {
  AnalyseFen("8/7p/8/8/8/8/P7/K6k w");
  ASSERT_EQ(Eval.GameStage, 0);
  ASSERT_EQ(Eval.MatingMode, 0);
  EXPECT_EQ(Pst(White, Pawn, "e5"), 12 * 6 + 4 - 12 + 70);  // passed on the fifth rank
  EXPECT_EQ(Pst(White, Pawn, "g5"), 0 + 4 - 12);            // the h7 pawn guards the g-file
  EXPECT_EQ(Pst(White, Pawn, "b3"), 0 + 0 - 12 + 8);        // beside and ahead of a2
  EXPECT_EQ(Pst(White, Pawn, "a3"), 0 + 0 - 12);
  EXPECT_EQ(Pst(Black, Pawn, "b4"), 0 + 4 - 12);  // the a2 pawn guards the b-file
  EXPECT_EQ(Pst(Black, Pawn, "c4"), 4 * 6 + 4 - 12 + 70);
}

// Plays `game` as game moves, then enters `line` as the search would, one
// ply after the other from ply 0; the last move is entered but not made,
// as when RepetitionAdjust scores it.
void EnterSearchLine(const std::vector<std::string> &game, const std::vector<std::string> &line) {
  for (const std::string &move : game) test::Play(move);
  for (size_t i = 0; i < line.size(); ++i) {
    ++Game.Ply;
    const MoveWord move = RecordToMoveWord(test::Record(line[i]));
    Game.History(Game.Ply) = move;
    if (i + 1 == line.size()) break;
    MakeMove(move);
    std::swap(Game.SideToMove, Game.Opponent);
  }
}

std::vector<std::string> Moves(const std::string &text, int times = 1) {
  std::vector<std::string> moves;
  for (int i = 0; i < times; ++i) {
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = std::min(text.find(' ', start), text.size());
      moves.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  return moves;
}

struct RepetitionCase {
  const char *name;
  const char *fen;  // nullptr: a new game
  std::vector<std::string> game, line;
  int16_t score;
  int32_t firstIterationValue;
  int16_t expected;
  bool final;
};
void PrintTo(const RepetitionCase &row, std::ostream *out) { *out << row.name; }

class RepetitionAdjustment : public testing::TestWithParam<RepetitionCase> {};

TEST_P(RepetitionAdjustment, PullsTheScoreTowardsADraw) {
  const RepetitionCase &row = GetParam();
  if (row.fen)
    LoadFen(row.fen);
  else
    NewGame();
  EnterSearchLine(row.game, row.line);
  Eval.NodeScore = row.score;
  Game.FirstIterationValue = row.firstIterationValue;
  EXPECT_EQ(RepetitionAdjust(), row.final);
  EXPECT_EQ(Eval.NodeScore, row.expected);
  NewGame();
}

const std::string Shuffle = "g1f3 g8f6 f3g1 f6g8";

INSTANTIATE_TEST_SUITE_P(
    Eval, RepetitionAdjustment,
    testing::Values(
        // Near the root (the root move and the reply to it).
        RepetitionCase{
            "FourReversiblePliesAreLeftAlone", nullptr, Moves("g1f3 g8f6 f3g1"), {"f6g8"}, 300, 0, 300, false},
        RepetitionCase{
            "RepeatedOnceWinningLosesAThird", nullptr, Moves("b1c3 b8c6 g1f3 g8f6 f3g1"), {"f6g8"}, 301, 0, 200, false},
        RepetitionCase{
            "RepeatedOnceLosingIsADraw", nullptr, Moves("b1c3 b8c6 g1f3 g8f6 f3g1"), {"f6g8"}, -301, 0, 0, true},
        RepetitionCase{"TheReplyRepeats", nullptr, Moves("b1c3 b8c6 g1f3 g8f6"), Moves("f3g1 f6g8"), 300, 0, 200,
                       false},
        RepetitionCase{"ThirdTimeIsADraw", nullptr, Moves(Shuffle + " g1f3 g8f6 f3g1"), {"f6g8"}, 300, 0, 0, true},
        RepetitionCase{"FourthTimePaysTwoThirds",
                       nullptr,
                       Moves(Shuffle + " " + Shuffle + " g1f3 g8f6 f3g1"),
                       {"f6g8"},
                       0,
                       300,
                       -200,
                       false},
        RepetitionCase{"TwentyPliesPayAThird",
                       "7k/8/8/8/8/8/8/K7 w",
                       Moves("a1a2 h8h7 a2a3 h7h6 a3a4 h6h5 a4a5 h5h4 a5a6 h4h3 a6a7 h3h2 a7b7 h2g2 b7c7 g2f2 c7d7 "
                             "f2e2 d7e7 e2d2"),
                       {"e7f7"},
                       50,
                       301,
                       -50,
                       false},
        RepetitionCase{"NinetySixPliesPayTheWhole",
                       nullptr,
                       [] {
                         std::vector<std::string> game = Moves(Shuffle, 23);
                         for (const std::string &move : Moves("g1f3 g8f6 f3g1")) game.push_back(move);
                         return game;
                       }(),
                       {"f6g8"},
                       0,
                       300,
                       -300,
                       false},
        // Deeper in the tree any repetition is a draw.
        RepetitionCase{"DeepRepetitionIsADraw", nullptr, Moves("b1c3 b8c6 g1f3"), Moves("g8f6 f3g1 f6g8"), 500, 0, 0,
                       true},
        RepetitionCase{"DeepFirstTimeIsLeftAlone", nullptr, Moves("g1f3"), Moves("g8f6 f3g1 b8c6"), 500, 0, 500,
                       false}),
    [](const auto &row) { return std::string(row.param.name); });

// The reasons shown to a person are the engine's own: the tables and the root
// value a real search built for the position, the terms adding up to that
// value, and nothing of the engine changed by asking (a search reads the last
// stage for its repeat penalty, the status reads the material flag).
TEST(Reasons, AreThoseOfTheSearchAndLeaveTheEngineAlone) {
  const struct {
    const char *name;
    const char *fen;
  } rows[] = {
      // Out of the book, which would answer without a search.
      {"an opening", "rnbqkb1r/pppp1ppp/5n2/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w"},
      {"a middle game, Black to move", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b"},
      {"doubled and isolated pawns", "4k3/p1p2pp1/2p5/8/3P4/3P4/P4PPP/4K3 w"},
      {"a lone pawn counts as a rook", "8/8/4k3/8/3n4/4P3/8/4K1N1 b"},
      {"queens and rooks", "r3k2r/1q3ppp/8/8/8/8/PPP2Q2/R3K2R w"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    LoadFen(row.fen);
    SetMaxDepth(1);
    uint8_t status = 0;
    Think(INT32_MAX, &status);
    ASSERT_GT(GetNodes(), 0) << "a search, not a book move";
    Evaluation searched;
    std::memcpy(&searched, &Eval, sizeof Eval);
    std::vector<int32_t> tables(&Game.PieceSquareTable[0][0][0], &Game.PieceSquareTable[0][0][0] + 2 * 7 * CellCount);
    QuillonEvalTerms terms{};
    ASSERT_EQ(GetEvalTerms(&terms), QUILLON_OK);
    EXPECT_EQ(terms.value, searched.RootScore);
    EXPECT_EQ(terms.gameStage, searched.GameStage);
    const int32_t white = terms.material[White] + terms.placement[White] + terms.pawnStructure[White];
    const int32_t black = terms.material[Black] + terms.placement[Black] + terms.pawnStructure[Black];
    EXPECT_EQ(terms.value, GetPlayer() == QUILLON_WHITE ? white - black : black - white);
    EXPECT_LE(terms.pawnStructure[White], 0);
    EXPECT_LE(terms.pawnStructure[Black], 0);
    for (uint8_t colour = White; colour <= Black; ++colour) {
      for (uint8_t piece = King; piece <= Pawn; ++piece) {
        int32_t values[64];
        int32_t own = 0;
        ASSERT_EQ(GetSquareValues(colour, piece, values, &own), QUILLON_OK);
        EXPECT_EQ(own, searched.PieceValues[piece]);
        for (int square = 0; square < 64; ++square)
          ASSERT_EQ(values[square],
                    tables[(colour * 7 + piece) * CellCount + (square / 8) * 16 + square % 8 - FirstCell])
              << int{colour} << ' ' << int{piece} << ' ' << square;
      }
    }
    EXPECT_EQ(Game.Ply, -1);
    // Asked about another position, a pawnless one of another stage, the
    // engine keeps what its last search built.
    LoadFen("4k3/8/8/8/8/8/8/R3K3 w");
    const uint8_t before = Game.InsufficientMaterial;
    ASSERT_EQ(GetEvalTerms(&terms), QUILLON_OK);
    int32_t values[64];
    ASSERT_EQ(GetSquareValues(Black, Queen, values, nullptr), QUILLON_OK);
    EXPECT_EQ(std::memcmp(&searched, &Eval, sizeof Eval), 0);
    EXPECT_TRUE(std::equal(tables.begin(), tables.end(), &Game.PieceSquareTable[0][0][0]));
    EXPECT_EQ(Game.InsufficientMaterial, before);
    EXPECT_EQ(Game.Ply, -1);
  }
}

TEST(Reasons, RefuseWhatTheyCannotAnswer) {
  LoadFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  int32_t values[64];
  EXPECT_EQ(GetEvalTerms(nullptr), QUILLON_BAD_REQUEST);
  EXPECT_EQ(GetSquareValues(2, Knight, values, nullptr), QUILLON_BAD_REQUEST);
  EXPECT_EQ(GetSquareValues(White, 0, values, nullptr), QUILLON_BAD_REQUEST);
  EXPECT_EQ(GetSquareValues(White, 7, values, nullptr), QUILLON_BAD_REQUEST);
  EXPECT_EQ(GetSquareValues(White, Knight, nullptr, nullptr), QUILLON_BAD_REQUEST);
  EXPECT_EQ(GetSquareValues(White, Knight, values, nullptr), QUILLON_OK) << "the piece's value may be left out";
}

}  // namespace
}  // namespace quillon
