// Move-path enumeration through the engine's own generator, legality test,
// move making and history, so that castling and en passant come from the
// moves made on the way.
#pragma once

#include <cstdint>
#include <functional>

#include "state.h"

namespace quillon::perft {

// The search line has room for this many plies above the game position.
inline constexpr int MaxDepth = HistoryHigh + 1;

// The number of legal move paths of `depth` plies from the game position
// (1 for depth 0). Re-bases the history first, as a search does. `onRootMove`,
// when given, hears every legal root move with the leaves below it.
uint64_t Count(int depth, const std::function<void(const MoveWord &, uint64_t)> &onRootMove = {});

}  // namespace quillon::perft
