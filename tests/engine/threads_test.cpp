// The window thread's side of a search: it polls the read-outs and stops the
// search at random moments while the engine thread searches. Run under
// ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "fen.h"
#include "quillon.h"

namespace {

TEST(Threads, ReadoutsAndAbortsDuringSearches) {
  const char *positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
  };
  std::mt19937 random(12345);
  for (int round = 0; round < 6; ++round) {
    quillon::fen::Position position;
    ASSERT_TRUE(quillon::fen::Parse(positions[round % 3], position));
    ASSERT_EQ(SetBoard(position.side, position.board), QUILLON_OK);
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

}  // namespace
