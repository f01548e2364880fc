// Move scoring inside the search: every move changes the node's score by
// table differences, computed before the move is made.
#pragma once

#include <cstdint>

namespace quillon {

int16_t PieceSquareValue(uint8_t piece, uint8_t colour, int square);
void ScoreMove();
// Pulls the score of repeating or long drawn-out lines towards a draw; true
// when the score is final and the move is not searched.
bool RepetitionAdjust();

}  // namespace quillon
