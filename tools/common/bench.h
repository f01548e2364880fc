// The search benchmark: a fixed set of positions, each searched to a fixed
// depth through the engine's exports. Its total node count is the search's
// signature: the same build always gives the same number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillon::bench {

inline constexpr int DefaultDepth = 5;

struct Result {
  int64_t nodes = 0;  // sum over the positions of the final iteration's node count
  double seconds = 0;
  int positions = 0;
};

// Runs the bench; `report`, when given, hears each position as it finishes.
Result Run(int depth, const std::function<void(int index, const std::string &fen, int32_t nodes)> &report = {});

}  // namespace quillon::bench
