// The root of the search with scripted values below it (driver_probe.cpp):
// the aspiration re-search, the retry of a failing main move and the order
// of former best moves, each where it is known to happen.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "driver_probe.h"
#include "evaluation.h"
#include "search.h"
#include "support.h"

namespace quillon {
namespace {

// One descent below a root move: the root index of the move and the window
// the child is searched with.
struct Descent {
  int iteration, index;
  int32_t alpha, beta;
  friend bool operator==(const Descent &, const Descent &) = default;
};
void PrintTo(const Descent &d, std::ostream *out) {
  *out << "{" << d.iteration << ": " << d.index << " (" << d.alpha << ", " << d.beta << ")}";
}

// Searches the initial position (no book, 20 root moves) to `depth` with
// `value(iteration, index)` as the root's value of each root move.
std::vector<Descent> SearchWith(int depth, const std::function<int(int, int)> &value) {
  test::LoadFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  std::vector<Descent> descents;
  ProbeSearchNodeScript = [&] {
    const int iteration = Readouts.Iteration.load();
    int index = 0;
    for (int k = 1; k <= Search.RootMoveCount; ++k)
      if (Search.RootMoves[k] == Game.History(0)) index = k;
    const NodeRecord &child = Search.NodeStack[1];
    descents.push_back({iteration, index, child.Alpha, child.Beta});
    return -value(iteration, index);
  };
  Readouts.MaxDepth = static_cast<uint8_t>(depth);
  uint8_t status = 0;
  ProbeThink(INT32_MAX, &status);
  ProbeSearchNodeScript = nullptr;
  EXPECT_EQ(Eval.RootScore, 0);  // the values below are relative to it
  return descents;
}

std::vector<int> Order(const std::vector<Descent> &descents, int iteration) {
  std::vector<int> order;
  for (const Descent &d : descents)
    if (d.iteration == iteration) order.push_back(d.index);
  return order;
}

int MainIndex() {
  const MoveWord best = UnpackMove(Readouts.MainLine[0].load());
  for (int k = 1; k <= Search.RootMoveCount; ++k)
    if (Search.RootMoves[k] == best) return k;
  return 0;
}

// Every root move falls 100 below the root score: the iteration is searched
// again with the window opened downwards to RootScore - 80, and the first
// move that reaches that bound ends it.
TEST(Root, AspirationReSearch) {
  int seen = 0;
  const auto descents = SearchWith(1, [&](int, int index) {
    ++seen;
    if (seen > 20 && index == 2) return -70;
    return -100;
  });
  ASSERT_EQ(Order(descents, 1).size(), 23u);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(descents[k - 1], (Descent{1, k, -32512, 65}));
  // The second pass: a null window first (Best -32000 is above -32512), the
  // full one for the move that beat it, then move 2 reaches -80.
  EXPECT_EQ(descents[20], (Descent{1, 1, 32511, 32513}));
  EXPECT_EQ(descents[21], (Descent{1, 1, 80, 101}));
  EXPECT_EQ(descents[22], (Descent{1, 2, 99, 101}));
  EXPECT_EQ(MainIndex(), 2);
  EXPECT_EQ(Readouts.MainLineValue.load(), -70);
}

// The main move of iteration 1 falls low in iteration 2: it is searched again
// at once with the window from -32000 to the old lower bound, and the former
// best move comes next.
TEST(Root, MainMoveRetriedAfterFailingLow) {
  const auto descents = SearchWith(2, [](int iteration, int index) {
    if (iteration == 2 && index == 3) return -100;
    return index == 3 ? 50 : 0;
  });
  const std::vector<Descent> second(descents.end() - static_cast<long>(Order(descents, 2).size()), descents.end());
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0], (Descent{2, 3, -32512, 15}));  // the window from RootAlpha = 50 - 64
  EXPECT_EQ(second[1], (Descent{2, 3, 14, 32001}));
  EXPECT_EQ(second[2], (Descent{2, 1, 99, 101}));  // the former best, null window round the retried value
  EXPECT_EQ(MainIndex(), 1);                       // it reached the old bound and ended the iteration
}

// Root moves that were best before are searched right after the main move,
// the more recent one first.
TEST(Root, FormerBestMovesComeSecondAndThird) {
  const auto descents = SearchWith(3, [](int iteration, int index) {
    if (index == 5) return 100;
    if (index == 3) return 50;
    if (index == 2 && iteration >= 2) return 150;
    return 0;
  });
  // Iteration 1 in generation order: 1, then 3 and 5 each beat the best
  // (and are searched again with the full window).
  const std::vector<int> first = Order(descents, 1);
  EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 8), (std::vector<int>{1, 2, 3, 3, 4, 5, 5, 6}));
  // Iteration 2: the main move 5, the former best 3, then the rest; 2 becomes best.
  const std::vector<int> second = Order(descents, 2);
  EXPECT_EQ(std::vector<int>(second.begin(), second.begin() + 6), (std::vector<int>{5, 3, 1, 2, 2, 4}));
  // Iteration 3: the main move 2, then 5 and 3, then every other move once.
  const std::vector<int> third = Order(descents, 3);
  std::vector<int> expected{2, 5, 3, 1, 4};
  for (int k = 6; k <= 20; ++k) expected.push_back(k);
  EXPECT_EQ(third, expected);
  EXPECT_EQ(MainIndex(), 2);
}

}  // namespace
}  // namespace quillon
