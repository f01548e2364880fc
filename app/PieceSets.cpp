#include "PieceSets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Config.h"
#include "Fen.h"
#include "StauntonPieces.h"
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

// The images of the loaded set at other sizes, newest last, and whether the
// loaded set is the built-in one, which is drawn anew rather than scaled.
struct ScaledSet {
  int pixels = 0;
  qreal ratio = 1;
  std::array<QImage, PieceBitmapCount> images;
};
std::vector<ScaledSet> ScaledSets;
qint64 ScaledFrom = 0;  // PieceImages[0] the cached sets were made from
bool BuiltInSet = true;
constexpr size_t ScaledSetRoom = 3;

void ForgetScaledSets() {
  ScaledSets.clear();
  ScaledFrom = 0;
}

std::array<QImage, PieceBitmapCount> DrawBuiltIn(int pixels) {
  std::array<QImage, PieceBitmapCount> images;
  for (int piece = 1; piece <= 6; ++piece) {
    staunton::PieceBitmaps drawn = staunton::Render(piece, pixels);
    images[static_cast<size_t>(piece - 1)] = std::move(drawn.white);
    images[static_cast<size_t>(piece + 5)] = std::move(drawn.black);
    images[static_cast<size_t>(piece + 11)] = std::move(drawn.mask);
  }
  return images;
}

// The AND and OR drawing needs masks of pure black and white and images black
// wherever the mask is white; smoothing blurs both, so both are made so again.
std::array<QImage, PieceBitmapCount> ScaleLoaded(int pixels) {
  std::array<QImage, PieceBitmapCount> images;
  const auto scaled = [pixels](const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
  };
  for (int piece = 0; piece < 6; ++piece) {
    QImage mask = scaled(PieceImages[static_cast<size_t>(12 + piece)]);
    for (int y = 0; y < mask.height(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(mask.scanLine(y));
      for (int x = 0; x < mask.width(); ++x) line[x] = qGray(line[x]) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    for (int colour = 0; colour < 2; ++colour) {
      QImage image = scaled(PieceImages[static_cast<size_t>(6 * colour + piece)]);
      for (int y = 0; y < image.height() && y < mask.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *cover = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < image.width() && x < mask.width(); ++x)
          if (qRed(cover[x]) != 0) line[x] = qRgb(0, 0, 0);
      }
      images[static_cast<size_t>(6 * colour + piece)] = std::move(image);
    }
    images[static_cast<size_t>(12 + piece)] = std::move(mask);
  }
  return images;
}

}  // namespace

bool LoadPieceModule() {
  const QString name = ShortStringText(Config.PieceSetFile);
  const QString path = PieceSetPath(name);
  QString why;
  std::shared_ptr<const platform::Module> module = platform::Module::LoadFile(path, &why);
  // A set is used whole or not at all: every bitmap must be there and decode.
  for (int id = FirstPieceBitmap; module && id < FirstPieceBitmap + PieceBitmapCount; ++id) {
    QString bitmap;
    if (module->LoadBitmap(id, &bitmap).isNull()) {
      why = QStringLiteral("bitmap %1: %2").arg(id).arg(bitmap);
      module.reset();
    }
  }
  if (!module) {
    // The caption and the first word as they always were; then what was
    // wrong, and what is shown instead. The name may be any bytes of the
    // settings record, so only a short piece of it is quoted.
    if (why.isEmpty()) why = QStringLiteral("not found");
    platform::ShowMessageBox(QStringLiteral("Error: \"%1\" cannot be used as a piece set (%2). The built-in pieces "
                                            "are shown instead.")
                                 .arg(QString::fromStdString(pgn::excerpt(name.toStdString())),
                                      QString::fromStdString(pgn::excerpt(why.toStdString()))),
                             QStringLiteral("Invalid piece file"));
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
  ForgetScaledSets();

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
  BuiltInSet = PieceModule->IsProgram();

  // Step 4. The board follows the size of the pieces.
  SquareSize = static_cast<uint16_t>(PieceImages[0].width() + 4);
}

void FreePieceImages() {
  for (QImage &image : PieceImages) image = QImage();
  PieceModule = platform::Module::Program();
  ForgetScaledSets();
}

const std::array<QImage, PieceBitmapCount> &PieceImagesAt(int pixels, qreal ratio) {
  if (pixels == PieceImages[0].width() && ratio == PieceImages[0].devicePixelRatio()) return PieceImages;
  // Images put in place by other means than LoadPieceImages make the old sizes stale.
  if (ScaledFrom != PieceImages[0].cacheKey()) {
    ScaledSets.clear();
    ScaledFrom = PieceImages[0].cacheKey();
  }
  const auto found = std::find_if(ScaledSets.begin(), ScaledSets.end(), [pixels, ratio](const ScaledSet &set) {
    return set.pixels == pixels && set.ratio == ratio;
  });
  if (found != ScaledSets.end()) return found->images;
  if (ScaledSets.size() >= ScaledSetRoom) ScaledSets.erase(ScaledSets.begin());
  ScaledSet set{pixels, ratio, {}};
  if (pixels >= 1 && pixels <= staunton::MaxSize && !PieceImages[0].isNull())
    set.images = BuiltInSet ? DrawBuiltIn(pixels) : ScaleLoaded(pixels);
  for (QImage &image : set.images) image.setDevicePixelRatio(ratio);
  ScaledSets.push_back(std::move(set));
  return ScaledSets.back().images;
}

namespace {

void DrawMaskAndImage(QPainter &painter, QPoint at, const QImage &mask, const QImage &image) {
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter.drawImage(at, mask);
  painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  painter.drawImage(at, image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace

void DrawPiece(QPainter &painter, QPoint at, int piece, int colour) {
  if (piece < 1 || piece > 6 || colour < 0 || colour > 1) return;
  DrawMaskAndImage(painter, at, PieceImages[static_cast<size_t>(12 + piece - 1)],
                   PieceImages[static_cast<size_t>(6 * colour + piece - 1)]);
}

void DrawPiece(QPainter &painter, QPoint at, int piece, int colour, int size, qreal ratio) {
  if (piece < 1 || piece > 6 || colour < 0 || colour > 1) return;
  const int pixels = static_cast<int>(std::lround(size * ratio));
  const std::array<QImage, PieceBitmapCount> &images = PieceImagesAt(pixels, ratio);
  DrawMaskAndImage(painter, at, images[static_cast<size_t>(12 + piece - 1)],
                   images[static_cast<size_t>(6 * colour + piece - 1)]);
}
