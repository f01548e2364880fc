// The 0x88 board and the piece lists that mirror it.
#pragma once

#include <cstdint>

#include "state.h"

namespace quillon {

// The four edits every move is made of, here in the header so that making
// and taking back a move costs no calls.
inline void PutPiece(uint8_t piece, uint8_t colour, int square) {
  BoardCell &cell = Game.Cell(square);
  cell.piece = piece;
  cell.colour = colour;
  Game.PieceList[colour][cell.index] = {static_cast<uint8_t>(square), piece};
}

inline void RemovePiece(int square) {
  BoardCell &cell = Game.Cell(square);
  cell.piece = Empty;
  Game.PieceList[cell.colour][cell.index].piece = Empty;
}

// The list entry is found from the cell as it arrives, not read back from
// the board after the swap.
inline void SwapCells(int a, int b) {
  BoardCell &first = Game.Cell(a);
  BoardCell &second = Game.Cell(b);
  const BoardCell arriving = second;
  second = first;
  first = arriving;
  Game.PieceList[arriving.colour][arriving.index].square = static_cast<uint8_t>(a);
}

inline void PromotePiece(uint8_t piece, int square) {
  BoardCell &cell = Game.Cell(square);
  cell.piece = piece;
  Game.PieceList[cell.colour][cell.index].piece = piece;
  if (cell.index > LastIndex(Game.LastOfficer[cell.colour])) Game.LastOfficer[cell.colour] = cell.index;
}

void SetupInitialPosition();
void RebuildPieceLists();

}  // namespace quillon
