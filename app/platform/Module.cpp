/*
 * Turns bitmap resources into RGB32 QImages, taken either from the program's own bitmaps bundled
 * as Qt resources or from a module file parsed by pe::ResourceModule. Program hands out one shared
 * module with no parsed file. LoadFile reads a regular file whole, refuses it above the size cap,
 * and keeps the parse. LoadBitmap picks its source by whether a parsed file is held, then converts
 * the decoded pixels through ToQImage. Failures give a null result, with the reason written
 * through the optional error pointer.
 */
#include "Module.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "WholeFile.h"

namespace platform {
namespace {

// Far above any piece set (18 bitmaps of at most 1024 × 1024 pixels in 32 bits);
// larger files are refused before they are read.
constexpr qint64 MaxModuleBytes = 80 * 1024 * 1024;

}  // namespace

QImage ToQImage(const pe::DibImage &dib) {
  QImage image(dib.width, dib.height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  // Each row copies width × 4 bytes from row y of the row-ordered pixels; for width 32, row 5
  // starts at element 160 and fills 128 bytes.
  for (int y = 0; y < dib.height; ++y)
    std::memcpy(image.scanLine(y), dib.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(dib.width),
                static_cast<size_t>(dib.width) * 4);
  return image;
}

std::shared_ptr<const Module> Module::Program() {
  static const std::shared_ptr<const Module> program(new Module);
  return program;
}

std::shared_ptr<const Module> Module::LoadFile(const QString &path, QString *error) {
  // Only a plain file: a device or a pipe could block the program or never end.
  QByteArray bytes;
  QString unread;
  if (!files::ReadRegular(path, MaxModuleBytes + 1, bytes, unread)) {
    if (error) *error = unread;
    return nullptr;
  }
  if (bytes.size() > MaxModuleBytes) {
    if (error) *error = QStringLiteral("file too large");
    return nullptr;
  }
  std::string why;
  auto parsed = pe::ResourceModule::Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why);
  if (!parsed) {
    if (error) *error = QString::fromStdString(why);
    return nullptr;
  }
  std::shared_ptr<Module> module(new Module);
  module->m_file = std::move(parsed);
  return module;
}

QImage Module::LoadBitmap(int id, QString *error) const {
  std::string why;
  std::optional<pe::DibImage> dib;
  // Identifiers outside 0..0xFFFF are refused here, because the uint16_t cast below would
  // otherwise wrap them, turning 65538 into 2.
  if (id < 0 || id > 0xFFFF) {
    why = "bad resource identifier";
  } else if (m_file) {
    dib = m_file->LoadBitmap(static_cast<uint16_t>(id), &why);
  } else {
    QFile file(QStringLiteral(":/bitmaps/%1.bmp").arg(id));
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      dib = pe::DecodeBmpFile(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()),
                              &why);
    } else {
      why = "bitmap resource missing";
    }
  }
  if (!dib) {
    if (error) *error = QString::fromStdString(why);
    return QImage();
  }
  return ToQImage(*dib);
}

}  // namespace platform
