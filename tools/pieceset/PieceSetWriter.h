#pragma once

// Writing piece sets: device-independent bitmaps, .bmp files and the resource
// module (".pcs") that carries the 18 piece bitmaps.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace pieceset {

// How a bitmap is stored: bits per pixel (1, 4, 8, 24 or 32; 0 picks the
// smallest of 1, 8 and 24 that holds every colour exactly) and row order.
struct DibFormat {
  int bitsPerPixel = 0;
  bool topDown = false;
};

// A packed DIB: a 40-byte information header, the colour table, the rows.
// Returns an empty array when the image doesn't fit the format (too many colours).
QByteArray EncodeDib(const QImage &image, DibFormat format = {});

// A .bmp file: the 14-byte file header followed by the DIB.
QByteArray BmpFile(const QByteArray &dib);

// A resource-only 64-bit Windows DLL holding `bitmaps` (identifier, DIB) as
// RT_BITMAP resources, language neutral. It has no code and no entry point.
QByteArray ResourceModule(std::vector<std::pair<uint16_t, QByteArray>> bitmaps);

// Checks 18 piece images (identifiers 12001..12018 in order) for what the
// drawing relies on: one size for all, images black wherever their mask is
// white. Returns an empty string when they are fine, else the problem.
QString CheckPieceImages(const std::vector<QImage> &images);

}  // namespace pieceset
