// The root analysis: the whole board, once per search, turned into
// piece-square tables that move scoring then reads.
#pragma once

#include <cstdint>

namespace quillon {

void AnalyseRoot();

// Working tables of the last AnalyseRoot, kept for inspection tools and tests.
uint8_t SquareControlOf(uint8_t colour, int square);

}  // namespace quillon
