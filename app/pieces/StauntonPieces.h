#pragma once

// Kavrin's Staunton pieces, drawn at any size: at build time for the built-in
// set and the large piece set, at run time for a board larger than its pieces.

#include <QImage>

namespace staunton {

// The largest piece drawn, in pixels.
constexpr int MaxSize = 512;

// One piece in both colours and its mask, size × size: cream White and red
// Black on black, the mask black where the piece is and white elsewhere.
struct PieceBitmaps {
  QImage white, black, mask;
};

// Piece `pieceCode` (1 king .. 6 pawn) at `size` (1..MaxSize); null images otherwise.
PieceBitmaps Render(int pieceCode, int size);

// The program's icon, size × size with transparency: the White knight on a
// rounded square of the board's dark colour.
QImage Icon(int size);

}  // namespace staunton
