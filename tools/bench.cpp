// bench: the search benchmark and signature.
//
//   bench [depth]     (default 5)
//
// Searches a fixed set of positions to the given depth through the engine's
// exports and prints the total node count (the signature: any unintended
// change to the search changes it) and the speed.
#include "bench.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : quillon::bench::DefaultDepth;
  if (depth < 1 || depth > 23) {
    std::fprintf(stderr, "bench: depth must be 1..23\n");
    return 2;
  }
  const auto result = quillon::bench::Run(depth, [](int index, const std::string &fen, int32_t nodes) {
    std::printf("%3d  %10d  %s\n", index, nodes, fen.c_str());
    std::fflush(stdout);
  });
  std::printf("\npositions %d, depth %d\n", result.positions, depth);
  std::printf("nodes %lld\n", static_cast<long long>(result.nodes));
  std::printf("time %.3f s\n", result.seconds);
  std::printf("nodes/s %.0f\n", result.seconds > 0 ? static_cast<double>(result.nodes) / result.seconds : 0.0);
  return 0;
}
