// kavrin-pcsbuild: makes a piece-set module (".pcs") for Kavrin from 18 images.
//
//   kavrin-pcsbuild OUTPUT.pcs FOLDER
//   kavrin-pcsbuild OUTPUT.pcs IMAGE1 ... IMAGE18
//
// A folder must hold the files 12001 .. 12018 (.bmp or .png); single images are
// given in that order: White king, queen, rook, bishop, knight, pawn, the same
// for Black, then the masks of king .. pawn. Images are drawn with OR, masks
// with AND: an image must be black outside its piece, a mask black where the
// piece is and white elsewhere. Each bitmap is stored in the fewest bits that
// keep its colours exactly (1, 8 or 24 per pixel).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cstdio>

#include "PieceSetWriter.h"

namespace {

int Fail(const QString &message) {
  std::fprintf(stderr, "kavrin-pcsbuild: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() != 2 && arguments.size() != 19)
    return Fail(QStringLiteral("usage: kavrin-pcsbuild OUTPUT.pcs (FOLDER | 18 images)"));

  QStringList files = arguments.mid(1);
  if (files.size() == 1) {
    const QDir folder(files[0]);
    files.clear();
    for (int id = 12001; id <= 12018; ++id) {
      const QStringList found = folder.entryList({QStringLiteral("%1.bmp").arg(id), QStringLiteral("%1.png").arg(id)});
      if (found.isEmpty()) return Fail(QStringLiteral("%1 has no image %2").arg(folder.path()).arg(id));
      files.append(folder.filePath(found.first()));
    }
  }

  std::vector<QImage> images;
  for (const QString &file : files) {
    QImage image(file);
    if (image.isNull()) return Fail(QStringLiteral("cannot read image %1").arg(file));
    images.push_back(image);
  }
  const QString problem = pieceset::CheckPieceImages(images);
  if (!problem.isEmpty()) return Fail(problem);

  std::vector<std::pair<uint16_t, QByteArray>> bitmaps;
  for (size_t i = 0; i < images.size(); ++i) {
    const QByteArray dib = pieceset::EncodeDib(images[i]);
    if (dib.isEmpty()) return Fail(QStringLiteral("cannot encode image %1").arg(files[static_cast<qsizetype>(i)]));
    bitmaps.emplace_back(static_cast<uint16_t>(12001 + i), dib);
  }

  QFile out(arguments[0]);
  const QByteArray module = pieceset::ResourceModule(std::move(bitmaps));
  if (!out.open(QIODevice::WriteOnly) || out.write(module) != module.size() || !out.flush())
    return Fail(QStringLiteral("cannot write %1: %2").arg(arguments[0], out.errorString()));
  return 0;
}
