// Doubled and isolated pawns, kept per file along the search path.
#pragma once

#include <cstdint>

namespace quillon {

extern uint8_t PawnPenaltyTables[2][256];  // 20 and 25 times the bits of the index

int BitCount(uint8_t mask);
void BuildPawnPenaltyTables();
int16_t PawnStructurePenalty(uint8_t files, uint8_t doubled);
int16_t PawnFileRemoved(uint8_t colour, int file);
int16_t PawnFileChanged(uint8_t colour, int arrivalFile, int departureFile);

}  // namespace quillon
