// How the game stands: the draw counts behind the fifty-move and repetition
// rules, which the evaluation also reads inside the search.
#pragma once

#include <cstdint>

#include "state.h"

namespace quillon {

// A king, queen, rook, bishop or knight move that captures nothing.
inline constexpr bool IsReversible(const MoveWord &move) {
  return move.kind >= King && move.kind <= Knight && move.captured == Empty;
}

// Consecutive reversible moves ending with GameRecord[Ply].
uint8_t CountReversiblePlies();
// How often the position after GameRecord[Ply] has occurred within the
// trailing run of reversible moves, itself included.
uint8_t CountRepetitions();

}  // namespace quillon
