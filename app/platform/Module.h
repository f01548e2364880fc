#pragma once

// Modules whose bitmap resources the program draws: its own (the built-in
// bitmaps bundled as Qt resources) or a resource module file such as a ".pcs"
// piece set, which is read as data and never run.

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "PeResources.h"

namespace platform {

class Module {
 public:
  // The program's own module.
  static std::shared_ptr<const Module> Program();

  // Reads the module file at `path`. Returns null, with the reason in
  // `error`, when the file cannot be read or is not a well-formed module.
  static std::shared_ptr<const Module> LoadFile(const QString &path, QString *error = nullptr);

  bool IsProgram() const { return !m_file.has_value(); }

  // Bitmap resource `id` as a QImage of format RGB32; a null image when the
  // module has no such bitmap or it cannot be decoded.
  QImage LoadBitmap(int id, QString *error = nullptr) const;

 private:
  std::optional<pe::ResourceModule> m_file;  // nothing for the program itself
};

// The decoded pixels as a QImage of format RGB32.
QImage ToQImage(const pe::DibImage &dib);

}  // namespace platform
