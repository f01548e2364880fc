#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>

#include "WholeFile.h"

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcPaths, "kavrin.paths", QtWarningMsg)

QString ProgramSubfolder(QStandardPaths::StandardLocation location) {
  return QDir(QStandardPaths::writableLocation(location)).filePath(QString::fromLatin1(ProgramFolderName));
}

bool IsBareName(const QString &name) { return !name.isEmpty() && QFileInfo(name).fileName() == name; }

// A folder whose mode lets nobody write counts as read-only even for the
// superuser, who could write it anyway: it was made read-only on purpose.
bool IsWritableFolder(const QString &path) {
  const QFileInfo folder(path);
  return folder.isDir() && folder.isWritable() &&
         (folder.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// A program with the installation's data folder beside its bin/ is an installed
// one: its folder belongs to the system's package manager even where it can be
// written (by the superuser, or in a user's ~/.local), so nothing is left there.
bool IsInstalledProgramFolder(const QString &path) {
  return QFileInfo(QDir(path).filePath(QStringLiteral("../share/kavrin"))).isDir();
}

}  // namespace

QString SettingsFile(const QString &besideProgram) {
  const QFileInfo beside(besideProgram);
  if (IsWritableFolder(beside.absolutePath()) && !IsInstalledProgramFolder(beside.absolutePath())) {
    qCDebug(lcPaths) << "settings:" << besideProgram;
    return besideProgram;
  }
  const QString folder = ProgramSubfolder(QStandardPaths::GenericConfigLocation);
  // A folder that cannot be made leaves the write to fail, and saving reports it.
  if (!QDir().mkpath(folder)) qCDebug(lcPaths) << "cannot create" << folder;
  const QString path = QDir(folder).filePath(beside.fileName());
  qCDebug(lcPaths) << "settings:" << path;
  return path;
}

QString UserDataFolder() { return ProgramSubfolder(QStandardPaths::GenericDataLocation); }

QStringList DataFolders() {
  const QString program = QCoreApplication::applicationDirPath();
  QStringList candidates{program, UserDataFolder(), QDir(program).filePath(QStringLiteral("../share/kavrin"))};
  for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    candidates << QDir(data).filePath(QString::fromLatin1(ProgramFolderName));

  QStringList folders;
  QSet<QString> seen;
  for (const QString &candidate : candidates) {
    const QFileInfo info(candidate);
    if (!info.isDir()) continue;
    // The same folder reached twice (a link, or the installation also among the desktop's folders) counts once.
    const QString canonical = info.canonicalFilePath();
    if (seen.contains(canonical)) continue;
    seen.insert(canonical);
    folders << QDir::cleanPath(info.absoluteFilePath());
  }
  return folders;
}

QString FindDataFile(const QString &name) {
  if (!IsBareName(name)) return name;
  for (const QString &folder : DataFolders()) {
    const QFileInfo file(QDir(folder).filePath(name));
    if (file.isFile()) {
      qCDebug(lcPaths) << name << "found:" << file.filePath();
      return file.filePath();
    }
  }
  qCDebug(lcPaths) << name << "not found in" << DataFolders();
  return QString();
}

QStringList DataFileNames(const QStringList &nameFilters) {
  QStringList names;
  QSet<QString> seen;
  for (const QString &folder : DataFolders()) {
    const QStringList entries = QDir(folder).entryList(nameFilters, QDir::Files);
    for (const QString &entry : entries) {
      // A link to a pipe or a device is listed as a file; it is none to read.
      if (seen.contains(entry) || !files::IsRegularFile(QDir(folder).filePath(entry))) continue;
      seen.insert(entry);
      names << entry;
    }
  }
  names.sort(Qt::CaseInsensitive);
  qCDebug(lcPaths) << nameFilters << "in" << DataFolders() << ":" << names;
  return names;
}

}  // namespace platform
