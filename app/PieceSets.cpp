#include "PieceSets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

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

int MaxPieceSize() {
  constexpr int Least = 64, Most = 256;
  constexpr int Bars = 200;  // menus, tool bar, clocks and the frame's border
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return Least;
  return std::clamp((screen->availableGeometry().height() - Bars) / 8 - 4, Least, Most);
}

void LoadPieceImages() {
  // Step 1. Back to the program's own bitmaps, releasing a set loaded before.
  PieceModule = platform::Module::Program();

  // Step 2. The chosen set, if any; a refused one is forgotten.
  if (Config.PieceSetFile.Length != 0 && !LoadPieceModule()) SetShortStringText(Config.PieceSetFile, QString());

  // Step 3. The 18 bitmaps, no wider than the screen can show: a set of
  // 1024-pixel bitmaps would otherwise make a window of 8000 pixels. Pixels
  // are taken, not blended, so that the masks stay black and white.
  const int widest = MaxPieceSize();
  for (int i = 0; i < PieceBitmapCount; ++i) {
    QImage image = PieceModule->LoadBitmap(FirstPieceBitmap + i);
    if (image.width() > widest)
      image = image.scaled(widest, std::max(1, static_cast<int>(int64_t{image.height()} * widest / image.width())),
                           Qt::IgnoreAspectRatio, Qt::FastTransformation);
    PieceImages[i] = std::move(image);
  }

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
