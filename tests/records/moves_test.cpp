// The rules without the engine (Moves.h): perft counts of the well-known
// positions, the same moves and SAN as the engine gives in positions reached
// by random games, and lines written with their move numbers.
#include "Moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "San.h"
#include "SetUp.h"
#include "support.h"

namespace {

// Parses a FEN the test itself supplies. A failure is recorded as a non-fatal failure naming the
// error and the FEN, and the position is returned anyway, so the test goes on and can report more.
pgn::Position Parsed(const char *fen) {
  pgn::Position position;
  std::string error;
  EXPECT_TRUE(pgn::parseFen(fen, position, error)) << error << ": " << fen;
  return position;
}

// Counts the leaf positions depth plies ahead using only the pure functions, never the engine. At
// depth 1 it returns the number of legal moves without playing them, so calls must start at depth
// 1 or more. From the initial position, depth 1 gives 20 and depth 4 gives 197281.
uint64_t Perft(const pgn::Position &position, int depth) {
  const std::vector<MoveRecord> moves = pgn::legalMovesOf(position);
  if (depth == 1) return moves.size();
  uint64_t nodes = 0;
  for (const MoveRecord &move : moves) nodes += Perft(pgn::positionAfter(position, move), depth - 1);
  return nodes;
}

// One perft case. The name becomes the test's suffix, so it must be unique and hold only letters,
// digits or underscores.
struct PerftRow {
  const char *name;
  const char *fen;
  int depth;
  uint64_t nodes;
};

class MovesPerft : public testing::TestWithParam<PerftRow> {};

TEST_P(MovesPerft, CountsTheKnownNodes) {
  const PerftRow &row = GetParam();
  EXPECT_EQ(Perft(Parsed(row.fen), row.depth), row.nodes);
}

// Castling through and out of check, en passant with its pins, promotions
// with capture: the positions every move generator is measured against.
const PerftRow PerftRows[] = {
    {"Initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"EnPassantPins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"Talkchess", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"Steven", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
};

// The row's own name is used instead of an index, so a failure names the position.
INSTANTIATE_TEST_SUITE_P(Positions, MovesPerft, testing::ValuesIn(PerftRows),
                         [](const testing::TestParamInfo<PerftRow> &row) { return std::string(row.param.name); });

// Orders records by their raw bytes. This is a total order that needs none of MoveRecord's fields,
// and it is used only so that two lists of the same moves line up index by index.
bool Before(const MoveRecord &a, const MoveRecord &b) { return std::memcmp(&a, &b, sizeof(MoveRecord)) < 0; }

std::vector<MoveRecord> Sorted(std::vector<MoveRecord> moves) {
  std::sort(moves.begin(), moves.end(), Before);
  return moves;
}

// Space-separated coordinates of each move. Comparing these first gives a readable failure when
// the two lists hold different moves.
std::string Listed(const std::vector<MoveRecord> &moves) {
  std::string text;
  for (const MoveRecord &move : moves) text += records_test::Coordinates(move) + ' ';
  return text;
}

// Random games from positions rich in castling, en passant and promotion:
// at every step the same records as the engine's legal moves, the same SAN
// (its check and mate signs from the engine's status), and the same check.
TEST(MovesAgainstTheEngine, GiveTheEnginesMovesAndSan) {
  // The last start has promotions waiting on both sides and an en passant capture open on d6.
  const char *starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/1P4P1/8/3pP3/8/8/1p4p1/4K3 w - d6 0 1",
  };
  // A fixed seed makes every run play the same 60 walks (5 starts × 12 games).
  std::mt19937 random(20261216);
  int positions = 0;
  for (const char *fen : starts) {
    for (int game = 0; game < 12; ++game) {
      pgn::Position position = Parsed(fen);
      // The engine and the position value start each game from the same FEN. Every ply below moves
      // both by the same move, which keeps them in the same position.
      ASSERT_TRUE(pgn::setUpPosition(position).accepted) << fen;
      for (int ply = 0; ply < 80; ++ply, ++positions) {
        const std::vector<MoveRecord> engine = pgn::legalMoves();
        // Both lists are sorted because nothing requires the two generators to list moves in the
        // same order.
        const std::vector<MoveRecord> ours = Sorted(pgn::legalMovesOf(position)), theirs = Sorted(engine);
        ASSERT_EQ(Listed(ours), Listed(theirs)) << pgn::writeFen(position);
        // Equal coordinates do not prove equal records; the byte comparison also catches any field
        // the coordinates leave out.
        for (size_t i = 0; i < theirs.size(); ++i)
          ASSERT_EQ(std::memcmp(&ours[i], &theirs[i], sizeof(MoveRecord)), 0)
              << records_test::Coordinates(theirs[i]) << " in " << pgn::writeFen(position);
        // No legal move means mate or stalemate, so the walk ends before a move is drawn.
        if (engine.empty()) break;
        // The move is drawn from the engine's unsorted list, so which move is played depends on
        // the engine's order as well as the seed.
        const MoveRecord move = engine[random() % engine.size()];
        ASSERT_EQ(SubmitMove(&move), QUILLON_OK);
        int32_t mateIn = 0;
        bool known = true;
        const uint8_t status = GetChessStatus(&mateIn);
        // checkMarkOfStatus clears known when the status alone cannot tell the mark; the SAN and
        // check comparisons below are then skipped for this ply.
        const pgn::CheckMark engineMark = pgn::checkMarkOfStatus(status, known);
        const std::string coordinates = records_test::Coordinates(move);
        // This is computed before the position advances, because sanLine numbers the move from the
        // position it starts in. A White move at move 12 reads "12. Nf3" and a Black one "12...
        // Nc6", the same prefix that number builds.
        const std::string san = pgn::sanLine(position, {coordinates});
        const std::string number =
            std::to_string(position.fullmoveNumber) + (position.side == QUILLON_WHITE ? ". " : "... ");
        // From here on, position is the one after the move, which inCheck and the FENs in the
        // failure messages use.
        position = pgn::positionAfter(position, move);
        if (known) {
          EXPECT_EQ(san, number + pgn::sanOf(move, engine, engineMark)) << pgn::writeFen(position);
          EXPECT_EQ(pgn::inCheck(position), engineMark != pgn::CheckMark::None) << pgn::writeFen(position);
        }
        // The engine's draw rules (fifty moves, repetition, material) end the walk too.
        if (status >= 6) break;
      }
    }
  }
  // A walk covers at most 5 × 12 × 80 = 4800 plies. The floor makes sure early ends by mate or
  // draw did not leave too few positions compared.
  EXPECT_GT(positions, 1000);
}

struct LineRow {
  const char *name;
  const char *fen;
  std::vector<std::string> coordinates;
  const char *san;
};

class MovesLine : public testing::TestWithParam<LineRow> {};

TEST_P(MovesLine, IsWrittenWithMoveNumbers) {
  const LineRow &row = GetParam();
  EXPECT_EQ(pgn::sanLine(Parsed(row.fen), row.coordinates), row.san);
}

// The last rows show that writing stops at the first move that is illegal (the second e2e4 is
// Black's) or unreadable, keeping the moves before it, and that no moves write nothing.
const LineRow LineRows[] = {
    {"WhiteFirst",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {"e2e4", "e7e5", "g1f3"},
     "1. e4 e5 2. Nf3"},
    {"BlackFirst",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 12",
     {"b8c6", "f1b5", "a7a6"},
     "12... Nc6 13. Bb5 a6"},
    {"CastlesAndChecks", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 20", {"e1g1", "e8c8", "a1a8"}, "20. O-O O-O-O 21. Ra8+"},
    {"MateSign", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 30", {"a1a8"}, "30. Ra8#"},
    {"EnPassantAndPromotion",
     "4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 40",
     {"e5d6", "e8f7", "b7b8q"},
     "40. exd6 Kf7 41. b8=Q"},
    {"KnightsDisambiguated", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 5", {"b1d2"}, "5. Nbd2"},
    {"StopsAtAnIllegalMove",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {"e2e4", "e2e4", "e7e5"},
     "1. e4"},
    {"StopsAtNoMove", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4", "zz", "e7e5"}, "1. e4"},
    {"Empty", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Lines, MovesLine, testing::ValuesIn(LineRows),
                         [](const testing::TestParamInfo<LineRow> &row) { return std::string(row.param.name); });

TEST(MovesLine, TakesNoMoreThanAskedAndNoEngineCall) {
  // The engine's game stands elsewhere and stays there.
  records_test::Play("d2d4 d7d5");
  const pgn::Board before = records_test::EngineBoard();
  const pgn::Position start = Parsed("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The third argument caps the moves written: four are given and three come out.
  EXPECT_EQ(pgn::sanLine(start, {"e2e4", "e7e5", "g1f3", "b8c6"}, 3), "1. e4 e5 2. Nf3");
  // The engine's board is unchanged, so sanLine works on position values alone.
  EXPECT_EQ(records_test::EngineBoard(), before);
  // legalMoveOf gives no move for an illegal move, for a promotion letter on a move that promotes
  // nothing, and for a token far too long to be a move.
  EXPECT_EQ(pgn::legalMoveOf(start, "e2e5"), std::nullopt);
  EXPECT_EQ(pgn::legalMoveOf(start, "e2e4q"), std::nullopt);
  EXPECT_EQ(pgn::legalMoveOf(start, std::string(100000, 'a')), std::nullopt);
  ASSERT_TRUE(pgn::legalMoveOf(start, "g1f3"));
  EXPECT_EQ(pgn::legalMoveOf(start, "g1f3")->piece, QUILLON_KNIGHT);
}

}  // namespace
