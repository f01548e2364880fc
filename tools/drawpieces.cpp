// kavrin-drawpieces: draws Kavrin's Staunton pieces.
//
//   kavrin-drawpieces SIZE FOLDER [PREVIEW.png]
//   kavrin-drawpieces --icon SIZE ICON.png
//
// Writes the 18 bitmaps of a piece set, SIZE × SIZE pixels, as 12001.bmp ..
// 12018.bmp into FOLDER: cream White and red Black pieces on black with
// 256-colour palettes, and monochrome masks, black where the piece is. The
// optional preview shows the set on the board's default colours, drawn the
// way the board draws it (mask with AND, image with OR). The second form
// draws the program's icon, SIZE × SIZE pixels with transparency.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "PieceSetWriter.h"
#include "StauntonPieces.h"

namespace {

using staunton::PieceBitmaps;

bool WriteBmp(const QString &path, const QImage &image, int bits) {
  const QByteArray dib = pieceset::EncodeDib(image, {bits, false});
  QFile file(path);
  return !dib.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(pieceset::BmpFile(dib)) > 0;
}

// The set on light and dark squares of the default colours, drawn as the board draws it.
QImage Preview(const std::vector<PieceBitmaps> &set, int size) {
  const int square = size + 4;
  QImage board(6 * square, 4 * square, QImage::Format_RGB32);
  QPainter p(&board);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 6; ++column) {
      const QRect r(column * square, row * square, square, square);
      p.fillRect(r, (row + column) % 2 ? QColor(0x40, 0x80, 0x80) : QColor(0x00, 0x40, 0x80));
      const PieceBitmaps &piece = set[static_cast<size_t>(column)];
      p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      p.drawImage(r.topLeft() + QPoint(2, 2), piece.mask);
      p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      p.drawImage(r.topLeft() + QPoint(2, 2), row % 2 ? piece.black : piece.white);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  return board;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 4 && arguments[1] == QStringLiteral("--icon")) {
    bool iconSizeOk = false;
    const int iconSize = arguments[2].toInt(&iconSizeOk);
    if (!iconSizeOk || iconSize < 16 || iconSize > 256) {
      std::fprintf(stderr, "usage: kavrin-drawpieces --icon SIZE(16..256) ICON.png\n");
      return 1;
    }
    if (!staunton::Icon(iconSize).save(arguments[3], "PNG")) {
      std::fprintf(stderr, "kavrin-drawpieces: cannot write %s\n", qPrintable(arguments[3]));
      return 1;
    }
    return 0;
  }
  bool sizeOk = false;
  const int size = arguments.size() >= 3 ? arguments[1].toInt(&sizeOk) : 0;
  if (!sizeOk || size < 16 || size > 256 || arguments.size() > 4) {
    std::fprintf(stderr, "usage: kavrin-drawpieces SIZE(16..256) FOLDER [PREVIEW.png]\n");
    return 1;
  }
  const QDir folder(arguments[2]);
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "kavrin-drawpieces: cannot create %s\n", qPrintable(arguments[2]));
    return 1;
  }

  // King, queen, rook, bishop, knight, pawn: the order of the piece codes.
  std::vector<PieceBitmaps> set;
  for (int piece = 1; piece <= 6; ++piece) set.push_back(staunton::Render(piece, size));

  bool ok = true;
  for (int i = 0; i < 6; ++i) {
    const PieceBitmaps &b = set[static_cast<size_t>(i)];
    ok = ok && WriteBmp(folder.filePath(QStringLiteral("%1.bmp").arg(12001 + i)), b.white, 8);
    ok = ok && WriteBmp(folder.filePath(QStringLiteral("%1.bmp").arg(12007 + i)), b.black, 8);
    ok = ok && WriteBmp(folder.filePath(QStringLiteral("%1.bmp").arg(12013 + i)), b.mask, 1);
  }
  if (ok && arguments.size() == 4) ok = Preview(set, size).save(arguments[3]);
  if (!ok) {
    std::fprintf(stderr, "kavrin-drawpieces: cannot write the bitmaps\n");
    return 1;
  }
  return 0;
}
