// The window thread's side of a search: it polls the read-outs and stops the
// search at random moments while the engine thread searches. Run under
// ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <random>
#include <string>
#include <thread>

#include "Fen.h"
#include "quillon.h"
#include "quillon_ext.h"

namespace {

TEST(Threads, ReadoutsAndAbortsDuringSearches) {
  const char *positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
  };
  std::mt19937 random(12345);
  for (int round = 0; round < 6; ++round) {
    pgn::Position position;
    std::string fenError;
    ASSERT_TRUE(pgn::readFenFields(positions[round % 3], position, fenError)) << fenError;
    ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
    SetMaxDepth(23);

    std::atomic<bool> finished = false;
    std::thread engine([&] {
      uint8_t status = 0;
      Think(INT32_MAX, &status);
      finished = true;
    });
    const auto stopAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(20 + random() % 200);
    while (std::chrono::steady_clock::now() < stopAt) {
      int32_t value = 0;
      std::array<MoveRecord, 34> line{};
      GetMainLine(&value, line.data(), 33);
      char text[16];
      int16_t depth = 0;
      GetCurrentMove(text, sizeof text, &depth);
      EXPECT_GE(depth, 0);
      EXPECT_LE(depth, 23);
      if (line[0].piece) {
        char move[16];
        EXPECT_EQ(MoveToStr(&line[0], move, sizeof move), QUILLON_OK);
      }
      EXPECT_GE(GetNodes(), 0);
      EXPECT_LE(GetSearchStatus(), 1);
      SetMaxDepth(23);
      std::this_thread::yield();
    }
    while (AbortSearch() != QUILLON_OK) std::this_thread::yield();
    engine.join();
    EXPECT_TRUE(finished);
    ForceMove();
    MoveRecord played{};
    GetLastMove(&played);
    EXPECT_NE(played.piece, 0);
  }
}

// A search running on its own thread, as the program and quillon-uci run it.
class SearchThread {
 public:
  explicit SearchThread(int32_t limit = INT32_MAX)
      : m_thread([this, limit] {
          uint8_t status = 0;
          Think(limit, &status);
          m_finished = true;
        }) {}
  ~SearchThread() {
    // Never leave a test hanging on a search that did not stop.
    while (!m_finished) AbortSearch();
    m_thread.join();
  }
  bool finished() const { return m_finished; }
  // Waits until Think has returned, up to the time given.
  bool WaitFinished(std::chrono::milliseconds most) const {
    const auto until = std::chrono::steady_clock::now() + most;
    while (!m_finished && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    return m_finished;
  }

 private:
  std::atomic<bool> m_finished = false;
  std::thread m_thread;
};

void Load(const char *text) {
  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields(text, position, fenError)) << fenError;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
}

bool IsLegal(const MoveRecord &move) {
  std::array<MoveRecord, 450> legal{};
  const MoveRecord any{};
  if (GetValidMoves(&any, legal.data(), 449) != QUILLON_OK) return false;
  for (const MoveRecord &m : legal) {
    if (m.piece == 0) break;
    if (m.fromFile == move.fromFile && m.fromRank == move.fromRank && m.toFile == move.toFile &&
        m.toRank == move.toRank && m.piece == move.piece)
      return true;
  }
  return false;
}

// The extension's setters may be called only while no search runs; one
// called during a search is refused and leaves the search's position alone.
TEST(Threads, TheExtensionsSettersRefuseDuringASearch) {
  Load("r3k2r/pppq1ppp/2n2n2/3pp3/4P3/2NP1N2/PPPQ1PPP/R3K2R w");
  SetMaxDepth(23);
  {
    SearchThread search;
    while (GetSearchStatus() != 1 && !search.finished()) {
    }
    ASSERT_FALSE(search.finished());
    EXPECT_EQ(SetCastlingRights(0), QUILLON_SEARCH_RUNNING);
    EXPECT_EQ(SetEnPassantSquare(0, 0), QUILLON_SEARCH_RUNNING);
  }
  EXPECT_EQ(GetCastlingRights(), 15);
  EXPECT_EQ(SetCastlingRights(QUILLON_BLACK_SHORT), QUILLON_OK);
  EXPECT_EQ(GetCastlingRights(), QUILLON_BLACK_SHORT);
}

constexpr const char *Middlegame = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w";

// A stop asked for as soon as the search is seen to run lands while Think
// is still setting up (the re-base, the root analysis); it must end that
// search all the same, and AbortSearch must not say 0 before Think is back.
// Each stop also comes before any root move is finished, and the main line
// must still hold a legal move to play.
TEST(Threads, AStopAtAnyMomentEndsTheSearchOnce) {
  for (int round = 0; round < 40; ++round) {
    Load(Middlegame);
    SetMaxDepth(23);
    SearchThread search;
    while (GetSearchStatus() != 1 && !search.finished()) {
    }
    // The caller stops asking at the first 0, as a watcher thread would.
    while (AbortSearch() != QUILLON_OK) {
    }
    EXPECT_TRUE(search.finished() || GetSearchStatus() == 0) << "0 came before the search was back, round " << round;
    // A bound that only matters when the stop is lost: a loaded machine or a sanitizer may be slow to end it.
    ASSERT_TRUE(search.WaitFinished(std::chrono::seconds(60))) << "the stop was lost, round " << round;
    int32_t value = 0;
    std::array<MoveRecord, 34> line{};
    GetMainLine(&value, line.data(), 33);
    ASSERT_NE(line[0].piece, 0) << "no move to play, round " << round;
    EXPECT_TRUE(IsLegal(line[0])) << "round " << round;
    EXPECT_EQ(AbortSearch(), QUILLON_OK);
  }
}

// The processor time the calling thread has used: unlike the time of day, it
// does not grow while the machine is busy with others.
std::chrono::microseconds ThreadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) +
         std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

// The time limit of Think: the search ends itself there, with a move. It
// runs on the calling thread, which spends no more of the processor than the
// limit and a little; a loaded machine only adds waiting.
TEST(Threads, ThinkStopsItselfAtItsTimeLimit) {
  for (const int32_t limit : {1, 5, 40}) {
    Load(Middlegame);
    SetMaxDepth(23);
    const auto started = ThreadTime();
    uint8_t status = 0;
    Think(limit, &status);
    const auto took = ThreadTime() - started;
    EXPECT_LT(took, std::chrono::milliseconds(limit + 100)) << limit;
    int32_t value = 0;
    std::array<MoveRecord, 34> line{};
    GetMainLine(&value, line.data(), 33);
    ASSERT_NE(line[0].piece, 0) << limit;
    EXPECT_TRUE(IsLegal(line[0])) << limit;
  }
}

}  // namespace
