// kavrin-pcsbuild: makes a piece-set module (".pcs") for Kavrin from 18 images.
//
//   kavrin-pcsbuild [--force] OUTPUT.pcs FOLDER
//   kavrin-pcsbuild [--force] OUTPUT.pcs IMAGE1 ... IMAGE18
//
// An existing OUTPUT is replaced only with --force. Either way the file is
// written whole or not at all: on a full disk an old OUTPUT stays as it was.
//
// A folder must hold the files 12001 .. 12018 (.bmp or .png); single images are
// given in that order: White king, queen, rook, bishop, knight, pawn, the same
// for Black, then the masks of king .. pawn. Images are drawn with OR, masks
// with AND: an image must be black outside its piece, a mask black where the
// piece is and white elsewhere. Each bitmap is stored in the fewest bits that
// keep its colours exactly (1, 8 or 24 per pixel).

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <cstdio>

#include "PieceSetWriter.h"
#include "WholeFile.h"

namespace {

int Fail(const QString &message) {
  std::fprintf(stderr, "kavrin-pcsbuild: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  const bool force = !arguments.isEmpty() && arguments.first() == QLatin1String("--force");
  if (force) arguments.removeFirst();
  if (arguments.size() != 2 && arguments.size() != 19)
    return Fail(QStringLiteral("usage: kavrin-pcsbuild [--force] OUTPUT.pcs (FOLDER | 18 images)"));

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

  const QByteArray module = pieceset::ResourceModule(std::move(bitmaps));
  QString error;
  const files::NewFile written =
      force ? (files::WriteWhole(arguments[0], module, error) ? files::NewFile::Written : files::NewFile::Failed)
            : files::WriteNew(arguments[0], module, error);
  if (written == files::NewFile::NameInUse)
    return Fail(QStringLiteral("%1 already exists (--force replaces it)").arg(arguments[0]));
  if (written == files::NewFile::Failed) return Fail(QStringLiteral("cannot write %1: %2").arg(arguments[0], error));
  return 0;
}
