#include "PieceSets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "Config.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

std::shared_ptr<const platform::Module> PieceModule = platform::Module::Program();
std::array<QImage, PieceBitmapCount> PieceImages;
uint16_t SquareSize = 0;

namespace {

// A bare name is looked for wherever the look & feel dialog lists sets; one found
// nowhere is tried beside the program, where its failure is reported.
QString PieceSetPath(const QString &name) {
  const QString found = platform::FindDataFile(name);
  return found.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(name) : found;
}

}  // namespace

bool LoadPieceModule() {
  const QString path = PieceSetPath(ShortStringText(Config.PieceSetFile));
  std::shared_ptr<const platform::Module> module = platform::Module::LoadFile(path);
  // A set is used whole or not at all: every bitmap must be there and decode.
  for (int id = FirstPieceBitmap; module && id < FirstPieceBitmap + PieceBitmapCount; ++id)
    if (module->LoadBitmap(id).isNull()) module.reset();
  if (!module) {
    platform::ShowMessageBox(QStringLiteral("Error"), QStringLiteral("Invalid piece file"));
    return false;
  }
  PieceModule = std::move(module);
  return true;
}

void LoadPieceImages() {
  // Step 1. Back to the program's own bitmaps, releasing a set loaded before.
  PieceModule = platform::Module::Program();

  // Step 2. The chosen set, if any; a refused one is forgotten.
  if (Config.PieceSetFile.Length != 0 && !LoadPieceModule()) SetShortStringText(Config.PieceSetFile, QString());

  // Step 3. The 18 bitmaps.
  for (int i = 0; i < PieceBitmapCount; ++i) PieceImages[i] = PieceModule->LoadBitmap(FirstPieceBitmap + i);

  // Step 4. The board follows the size of the pieces.
  SquareSize = static_cast<uint16_t>(PieceImages[0].width() + 4);
}

void FreePieceImages() {
  for (QImage &image : PieceImages) image = QImage();
  PieceModule = platform::Module::Program();
}

void DrawPiece(QPainter &painter, QPoint at, int piece, int colour) {
  if (piece < 1 || piece > 6 || colour < 0 || colour > 1) return;
  const QImage &image = PieceImages[static_cast<size_t>(6 * colour + piece - 1)];
  const QImage &mask = PieceImages[static_cast<size_t>(12 + piece - 1)];
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter.drawImage(at, mask);
  painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  painter.drawImage(at, image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
