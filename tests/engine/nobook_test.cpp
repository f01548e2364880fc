// The engine built without its opening book searches from the first move.
#include <gtest/gtest.h>

#include <utility>

#include "book.h"
#include "quillon.h"
#include "state.h"

namespace quillon {
namespace {

TEST(NoBook, SearchesFromTheFirstMove) {
  EXPECT_EQ(OpeningBook, nullptr);
  NewGame();
  SetMaxDepth(2);
  uint8_t status = 0;
  Think(INT32_MAX, &status);
  EXPECT_GT(GetNodes(), 0);
  EXPECT_EQ(Game.BookLimit, 200);
  MoveRecord line[34] = {};
  int32_t value = 0;
  GetMainLine(&value, line, 33);
  EXPECT_NE(line[0].piece, 0);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

TEST(SearchLimits, DepthOutsideOneToTwentyThreeMeansTwentyThree) {
  for (const auto &[asked, kept] : {std::pair{1, 1}, {23, 23}, {0, 23}, {24, 23}, {-5, 23}}) {
    SetMaxDepth(asked);
    EXPECT_EQ(Readouts.MaxDepth, kept) << asked;
  }
}

}  // namespace
}  // namespace quillon
