#pragma once

// The 18 piece bitmaps: from the program's own resources (the built-in
// Staunton set) or from the ".pcs" module named in the settings. The size of
// the images sets the size of the board.

#include <QImage>
#include <QPoint>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/Module.h"

class QPainter;

// Resource identifiers: the image of piece p (1 king .. 6 pawn) in colour c
// (0 White, 1 Black) is FirstPieceBitmap + 6c + p − 1; its mask, shared by
// both colours, is FirstPieceBitmap + 12 + p − 1.
constexpr int FirstPieceBitmap = 12001;
constexpr int PieceBitmapCount = 18;

// Where the piece images come from; the program's own module at start.
extern std::shared_ptr<const platform::Module> PieceModule;
// Entries 0..17 for identifiers 12001..12018.
extern std::array<QImage, PieceBitmapCount> PieceImages;
// Width of a board square: the white king image's width + 4.
extern uint16_t SquareSize;

// Opens the module named by Config.PieceSetFile (a bare name is looked for in
// the program's folder) and makes it PieceModule. A file that cannot be read,
// is not a resource module or lacks any of the 18 bitmaps in a readable form
// is refused as a whole with a message (caption "Invalid piece file") that
// begins "Error" and says what was wrong and that the built-in pieces are used.
bool LoadPieceModule();

// The widest piece image the board takes from a set: what fits eight times
// into the primary screen's height beside the window's bars, at least 64 and at
// most 256 pixels. Wider sets are drawn scaled down to it.
int MaxPieceSize();

// Loads the 18 images from the chosen set, or the built-in set when no set is
// chosen or the chosen one is refused (the setting then forgets it).
void LoadPieceImages();

// Releases the images when the program ends.
void FreePieceImages();

// Draws piece `piece` (1..6) of colour `colour` (0, 1) with its top-left corner
// at `at`: the mask with AND, then the image with OR, so the piece covers any
// square colour. The painter must paint on a raster image or pixmap.
void DrawPiece(QPainter &painter, QPoint at, int piece, int colour);

// The 18 images of the chosen set at `pixels` × `pixels`: the set's own at its
// own size (and ratio 1); the built-in pieces drawn anew at any other size, so they stay
// sharp; a loaded set's scaled smoothly, its masks kept black or white and its
// images black outside them. A few sizes are kept for the next call; null
// images for sizes outside 1..512. They carry the device pixel ratio `ratio`.
const std::array<QImage, PieceBitmapCount> &PieceImagesAt(int pixels, qreal ratio = 1);

// DrawPiece for a piece `size` logical pixels wide on a picture of device
// pixel ratio `ratio`: the images are taken at the device pixels they cover.
void DrawPiece(QPainter &painter, QPoint at, int piece, int colour, int size, qreal ratio);
