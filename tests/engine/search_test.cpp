// The search through the library's exports, as the program uses it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Fen.h"
#include "quillon.h"

namespace {

constexpr const char *Initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";

// Set-up positions: the opening book never answers in them.
void Load(const char *text) {
  pgn::Position position;
  std::string error;
  ASSERT_TRUE(pgn::readFenFields(text, position, error)) << error;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK) << text;
}

struct Search {
  int32_t value = 0;
  int16_t depth = 0;
  std::vector<MoveRecord> line;
  uint8_t status = 0;
};

Search SearchTo(int maxDepth) {
  SetMaxDepth(maxDepth);
  Search search;
  Think(INT32_MAX, &search.status);
  std::array<MoveRecord, 34> moves{};
  GetMainLine(&search.value, moves.data(), 33);
  for (const MoveRecord &move : moves) {
    if (move.piece == 0) break;
    search.line.push_back(move);
  }
  char text[16];
  GetCurrentMove(text, sizeof text, &search.depth);
  return search;
}

std::string Coordinates(const MoveRecord &move) {
  std::string text{static_cast<char>('a' + move.fromFile - 1), static_cast<char>('0' + move.fromRank),
                   static_cast<char>('a' + move.toFile - 1), static_cast<char>('0' + move.toRank)};
  if (move.special == 3) text += " qrbn"[move.piece - 1];
  return text;
}

struct Tactic {
  const char *name;
  const char *fen;
  int depth;
  const char *best;   // the first move, in coordinates
  int32_t value;      // exact value expected, or 0 for "just the move"
  int mateSteps = 0;  // a mate at this ply + 1: (32000 - value) div 128, whatever margin the search adds
};
void PrintTo(const Tactic &row, std::ostream *out) { *out << row.name; }

class Tactics : public testing::TestWithParam<Tactic> {};

// Positions a broken generator, a wrong pin test or a sign error would fail.
TEST_P(Tactics, FindsTheMove) {
  const Tactic &row = GetParam();
  Load(row.fen);
  const Search search = SearchTo(row.depth);
  ASSERT_FALSE(search.line.empty());
  if (*row.best) {
    EXPECT_EQ(Coordinates(search.line[0]), row.best);
  }
  if (row.value) {
    EXPECT_EQ(search.value, row.value);
  }
  if (row.mateSteps) {
    EXPECT_GT(search.value, 20000);
    EXPECT_EQ((32000 - search.value) / 128, row.mateSteps);
  }
}

INSTANTIATE_TEST_SUITE_P(Search, Tactics,
                         testing::Values(
                             // A root move that mates is worth 32000 and ends the search at once.
                             Tactic{"MateInOne", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w", 5, "a1a8", 32000},
                             // A mate delivered at ply 2: 32000 - 128 * 3.
                             Tactic{"MateInTwo", "k7/8/1K6/8/8/8/8/1R6 w", 6, "", 31616},
                             // Mates in three, checked by brute force: delivered at ply 4.
                             Tactic{"MateInThree", "6k1/8/8/6K1/8/8/8/R7 w", 7, "", 0, 5},
                             Tactic{"MateInThreeOnTheBFile", "k7/8/8/2K5/8/8/8/1R6 w", 7, "", 0, 5},
                             // Every reply allows a mate: the engine's best is being mated at ply 1.
                             Tactic{"MatedByTheReply", "k7/7p/1K6/8/8/8/8/6R1 b", 4, "", -31744},
                             Tactic{"KnightForkWinsTheRook", "4k3/8/8/8/3n4/8/8/R3K3 b", 4, "d4c2", 0},
                             Tactic{"QueensFirst", "8/1P6/8/8/8/8/6pk/K7 w", 4, "b7b8q", 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// Every move of the line the search reports can be played, one after the
// other: a wrong pin test or a generator that forgets a rule shows up here.
TEST(Search, MainLinesAreLegal) {
  const char *positions[] = {
      "4k3/8/8/8/1b6/1q6/3N4/4K3 w",  // the knight is pinned and the queen hangs
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
      "rnbqkb1r/pp1p1ppp/4pn2/2pP4/2P5/8/PP2PPPP/RNBQKBNR w",
      "3k4/3r4/8/8/8/3R4/8/3K4 b",
  };
  for (const char *fen : positions) {
    SCOPED_TRACE(fen);
    Load(fen);
    const Search search = SearchTo(5);
    ASSERT_FALSE(search.line.empty());
    for (const MoveRecord &move : search.line) ASSERT_EQ(SubmitMove(&move), QUILLON_OK) << Coordinates(move);
  }
}

TEST(Search, CheckmateOnTheBoardLeavesNoMove) {
  Load("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w");
  const Search search = SearchTo(4);
  EXPECT_TRUE(search.line.empty());
  EXPECT_EQ(search.value, -32000);
  EXPECT_EQ(ForceMove(), QUILLON_OK);
  EXPECT_EQ(GetSearchStatus(), 3);
  MoveRecord last{};
  GetLastMove(&last);
  EXPECT_EQ(last.piece, 0);  // nothing was played
}

TEST(Search, IterationLimits) {
  // A single legal move needs one iteration.
  Load("k7/8/1K6/8/8/8/8/7R b");
  EXPECT_EQ(SearchTo(8).depth, 1);
  ForceMove();
  MoveRecord last{};
  GetLastMove(&last);
  EXPECT_EQ(Coordinates(last), "a8b8");

  Load(Initial);
  EXPECT_EQ(SearchTo(1).depth, 1);
  Load(Initial);
  EXPECT_EQ(SearchTo(3).depth, 3);
}

TEST(Search, AbortWhileIdleIsForgottenByTheNextThink) {
  Load(Initial);
  EXPECT_EQ(AbortSearch(), QUILLON_OK);
  EXPECT_EQ(SearchTo(2).depth, 2);
}

TEST(Search, AbortDuringASearchPlaysAFullySearchedMove) {
  Load("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w");
  std::array<MoveRecord, 450> legal{};
  const MoveRecord any{};
  ASSERT_EQ(GetValidMoves(&any, legal.data(), 449), QUILLON_OK);

  SetMaxDepth(23);
  std::atomic<bool> finished = false;
  std::thread engine([&] {
    uint8_t status = 0;
    Think(INT32_MAX, &status);
    finished = true;
  });
  // Stopped once the search is well under way: a line of its own to play and
  // deeper iterations begun (depth 23 takes far longer than any machine gives it here).
  int16_t depth = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
       depth < 6 && !finished && std::chrono::steady_clock::now() < until;) {
    char text[16] = {};
    GetCurrentMove(text, sizeof text, &depth);
    std::this_thread::yield();
  }
  EXPECT_GE(depth, 6);
  EXPECT_FALSE(finished);
  const auto asked = std::chrono::steady_clock::now();
  while (AbortSearch() != QUILLON_OK) std::this_thread::yield();
  engine.join();
  // The stop is seen within the iteration: a bound far below what finishing
  // the search would take, and far above what a loaded machine adds.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));

  int32_t value = 0;
  std::array<MoveRecord, 34> line{};
  GetMainLine(&value, line.data(), 33);
  ASSERT_NE(line[0].piece, 0);
  ForceMove();
  MoveRecord played{};
  GetLastMove(&played);
  EXPECT_EQ(Coordinates(played), Coordinates(line[0]));
  bool wasLegal = false;
  for (const MoveRecord &move : legal) wasLegal |= move.piece && Coordinates(move) == Coordinates(played);
  EXPECT_TRUE(wasLegal);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
}

TEST(Search, ReadoutsAfterASearch) {
  Load(Initial);
  const Search search = SearchTo(4);
  EXPECT_EQ(search.depth, 4);
  EXPECT_GT(GetNodes(), 0);
  ASSERT_GE(search.line.size(), 2u);
  EXPECT_LT(std::abs(search.value), 240);  // the opening is roughly level
  char text[16];
  int16_t depth = 0;
  EXPECT_EQ(GetCurrentMove(text, sizeof text, &depth), QUILLON_OK);
  EXPECT_GT(std::string(text).size(), 1u);

  // The hint is the reply the search expected.
  ForceMove();
  MoveRecord hint{};
  GetHintMove(&hint);
  EXPECT_EQ(Coordinates(hint), Coordinates(search.line[1]));

  std::array<MoveRecord, 2> none{};
  none.fill(MoveRecord{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  int32_t value = 0;
  GetMainLine(&value, none.data(), 0);
  EXPECT_EQ(none[0].piece, 0);
  EXPECT_EQ(none[0].toFile, 0);
  EXPECT_EQ(none[1].piece, 1);  // nothing past the end mark
}

MoveRecord LastMove() {
  MoveRecord last{};
  GetLastMove(&last);
  return last;
}

using BoardBytes = std::array<uint8_t, QUILLON_BOARD_BYTES>;
BoardBytes ReadBoard() {
  BoardBytes board{};
  GetBoard(board.data());
  return board;
}

// ForceMove plays a line only for the position its search was made in. The
// found move is played whether the search ended by itself or was stopped;
// after anything that changes the position, and after the line was played
// once, ForceMove refuses with QUILLON_NO_MATCH and changes nothing.
struct AfterThink {
  const char *name;
  void (*between)();  // what happens between Think and ForceMove
  bool plays;
};
void PrintTo(const AfterThink &row, std::ostream *out) { *out << row.name; }

class ForceMoveAfter : public testing::TestWithParam<AfterThink> {};

TEST_P(ForceMoveAfter, PlaysOnlyALineOfThePositionOnTheBoard) {
  const AfterThink &row = GetParam();
  NewGame();
  const MoveRecord h3{0, 8, 2, 8, 3, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(SubmitMove(&h3), QUILLON_OK);  // out of the book
  SearchTo(3);
  row.between();
  const BoardBytes board = ReadBoard();
  const uint8_t side = GetPlayer();
  const MoveRecord last = LastMove();
  const uint8_t status = GetSearchStatus();

  const uint8_t result = ForceMove();
  if (row.plays) {
    EXPECT_EQ(result, QUILLON_OK);
    EXPECT_NE(ReadBoard(), board);
    EXPECT_NE(GetPlayer(), side);
    return;
  }
  EXPECT_EQ(result, QUILLON_NO_MATCH);
  EXPECT_EQ(ReadBoard(), board);
  EXPECT_EQ(GetPlayer(), side);
  EXPECT_EQ(Coordinates(LastMove()), Coordinates(last));
  EXPECT_EQ(GetSearchStatus(), status);  // a refusal is no "no move found"
  uint8_t thinkStatus = 1;
  Think(INT32_MAX, &thinkStatus);
  EXPECT_EQ(thinkStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Search, ForceMoveAfter,
    testing::Values(AfterThink{"Nothing", [] {}, true},
                    // The second ForceMove of the same line would replay the reply as a move of the other side.
                    AfterThink{"ForceMove", [] { ASSERT_EQ(ForceMove(), QUILLON_OK); }, false},
                    AfterThink{"SubmitMove",
                               [] {
                                 const MoveRecord g6{0, 7, 7, 7, 6, 0, 0, 0, 0, 0, 0, 0};
                                 ASSERT_EQ(SubmitMove(&g6), QUILLON_OK);
                               },
                               false},
                    AfterThink{"RetractMove", [] { RetractMove(); }, false},
                    AfterThink{"SetPlayer", [] { SetPlayer(QUILLON_WHITE); }, false},
                    AfterThink{"SetBoard", [] { Load("4k3/8/8/8/8/8/4P3/4K3 b"); }, false}),
    [](const auto &row) { return std::string(row.param.name); });

// A refused ForceMove leaves the game as it was, however often it is repeated.
TEST(Search, ForceMoveTwiceNeverCorruptsTheBoard) {
  NewGame();
  for (const char *text : {"e2e4", "d7d5"}) {
    MoveRecord move{};
    ASSERT_EQ(ParseMove(text, &move), QUILLON_OK);
    ASSERT_EQ(SubmitMove(&move), QUILLON_OK);
  }
  SetMaxDepth(2);
  uint8_t status = 0;
  Think(INT32_MAX, &status);
  ASSERT_EQ(ForceMove(), QUILLON_OK);  // White's move
  const BoardBytes board = ReadBoard();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ForceMove(), QUILLON_NO_MATCH);
  EXPECT_EQ(ReadBoard(), board);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
}

// GetCurrentMove names GameRecord[0]: during a search the root move being
// searched, afterwards the last move entered there, played by ForceMove or
// submitted.
TEST(Search, CurrentMoveFollowsTheMovesPlayed) {
  Load(Initial);
  SearchTo(3);
  ASSERT_EQ(ForceMove(), QUILLON_OK);
  const auto current = [](int16_t &depth) {
    char text[16] = "?";
    EXPECT_EQ(GetCurrentMove(text, sizeof text, &depth), QUILLON_OK);
    return std::string(text);
  };
  const auto name = [](const MoveRecord &move) {
    char text[16] = "?";
    MoveToStr(&move, text, sizeof text);
    return std::string(text);
  };
  int16_t depth = 0;
  EXPECT_EQ(current(depth), name(LastMove()));
  EXPECT_EQ(depth, 3);

  const MoveRecord e5{0, 5, 7, 5, 5, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(SubmitMove(&e5), QUILLON_OK);
  EXPECT_EQ(current(depth), name(LastMove()));
  EXPECT_EQ(depth, 3);
}

uint8_t ChessStatus() {
  int32_t mateIn = 0;
  return GetChessStatus(&mateIn);
}

// A hopelessly lost engine offers resignation after its move, unless the
// program has told it to play on.
TEST(Search, PlayOnKeepsALostEngineFromOfferingResignation) {
  for (const bool playOn : {false, true}) {
    SCOPED_TRACE(playOn ? "after PlayOn" : "without PlayOn");
    Load("r2qk2r/8/8/8/8/8/PPP5/4K3 w");
    if (playOn) {
      EXPECT_EQ(PlayOn(), QUILLON_OK);
    }
    const Search search = SearchTo(2);
    ASSERT_EQ(ForceMove(), QUILLON_OK);
    EXPECT_EQ(ChessStatus(), playOn ? 0 : 4) << search.value;  // about 18 pawns down
  }
}

// ThinkAhead, ComputerMove and SetHandle belong to the interface and change nothing.
TEST(Search, ExportsWithNothingToDo) {
  Load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w");
  const Search search = SearchTo(2);
  const BoardBytes board = ReadBoard();
  const int32_t nodes = GetNodes();
  SetHandle(0x1234);
  EXPECT_EQ(ThinkAhead(), QUILLON_OK);
  EXPECT_EQ(ComputerMove(), QUILLON_OK);
  EXPECT_EQ(ReadBoard(), board);
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
  EXPECT_EQ(GetNodes(), nodes);
  EXPECT_EQ(GetSearchStatus(), 0);
  int32_t value = 0;
  std::array<MoveRecord, 34> line{};
  GetMainLine(&value, line.data(), 33);
  EXPECT_EQ(value, search.value);
  EXPECT_EQ(Coordinates(line[0]), Coordinates(search.line[0]));
  // The line found is still the one ForceMove plays.
  ASSERT_EQ(ForceMove(), QUILLON_OK);
  EXPECT_EQ(Coordinates(LastMove()), Coordinates(search.line[0]));
}

}  // namespace
