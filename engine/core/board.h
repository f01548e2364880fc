// The 0x88 board and the piece lists that mirror it.
#pragma once

#include <cstdint>

namespace quillon {

void PutPiece(uint8_t piece, uint8_t colour, int square);
void RemovePiece(int square);
void SwapCells(int a, int b);
void PromotePiece(uint8_t piece, int square);
void SetupInitialPosition();
void RebuildPieceLists();

}  // namespace quillon
