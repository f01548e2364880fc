// Move scoring inside the search: every move changes the node's score by
// table differences, computed before the move is made.
#pragma once

#include <cstdint>

namespace quillon {

int16_t PieceSquareValue(uint8_t piece, uint8_t colour, int square);
void ScoreMove();

}  // namespace quillon
