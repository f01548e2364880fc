#include "WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace files {

namespace {

QString ErrorOr(const QString &error, const char *otherwise) {
  return error.isEmpty() ? QString::fromLatin1(otherwise) : error;
}

// The file `path` stands for: its links followed to their end, where the
// file may not be made yet. Anything there but a regular file is refused, so
// that a link to a device or a pipe stays as it is.
bool WhereToWrite(const QString &path, QString &target, QString &error) {
  QString at = path;
  for (int hops = 0; hops < 40; ++hops) {
    const QByteArray name = QFile::encodeName(at);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
      if (errno != ENOENT) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
      }
      target = at;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (!S_ISREG(info.st_mode)) {
        error =
            S_ISDIR(info.st_mode) ? QString::fromLocal8Bit(std::strerror(EISDIR)) : QStringLiteral("Not a plain file");
        return false;
      }
      target = at;
      return true;
    }
    char link[4096];
    const ssize_t length = ::readlink(name.constData(), link, sizeof link);
    if (length < 0 || length >= static_cast<ssize_t>(sizeof link)) {
      error = QString::fromLocal8Bit(std::strerror(length < 0 ? errno : ENAMETOOLONG));
      return false;
    }
    const QString next = QFile::decodeName(QByteArray(link, length));
    at = QDir::isAbsolutePath(next) ? next : QFileInfo(at).absolutePath() + QLatin1Char('/') + next;
  }
  error = QString::fromLocal8Bit(std::strerror(ELOOP));
  return false;
}

}  // namespace

bool WriteWhole(const QString &path, const QByteArray &bytes, QString &error) {
  // Through a link, the file it points to is written (a settings file kept
  // elsewhere and linked stays a link), with the temporary file beside it.
  QString target;
  if (!WhereToWrite(path, target, error)) return false;
  // Unbuffered, so that a full disk fails the write itself: a buffered
  // QSaveFile takes the bytes, loses them when it flushes, and still commits
  // a short file over the old one. The size on disk is checked as well.
  QSaveFile file(target);
  bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  // A write that runs into the end of the disk takes part of the bytes; the
  // next one is told why.
  for (qsizetype done = 0; written && done < bytes.size();) {
    const qint64 wrote = file.write(bytes.constData() + done, bytes.size() - done);
    written = wrote > 0;
    done += std::max<qint64>(wrote, 0);
  }
  if (written && file.size() == bytes.size() && file.commit()) return true;
  error = ErrorOr(file.error() == QFileDevice::NoError ? QString() : file.errorString(), "the disk is full");
  file.cancelWriting();
  return false;
}

NewFile WriteNew(const QString &path, const QByteArray &bytes, QString &error) {
  // The temporary name ends in random letters, so no listing of "*.pgn" or the
  // like ever shows a half-written file.
  QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
  if (!temp.open()) {
    error = ErrorOr(temp.errorString(), "the file cannot be made");
    return NewFile::Failed;
  }
  // Written by the descriptor, so that a full disk is told in the system's words.
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(temp.handle(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = wrote < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the disk is full");
      return NewFile::Failed;
    }
    done += wrote;
  }
  if (::fsync(temp.handle()) != 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return NewFile::Failed;
  }
  temp.close();
  const QByteArray from = QFile::encodeName(temp.fileName()), to = QFile::encodeName(path);
  // Renamed only where the name is free; a file system that cannot rename so
  // takes a second link, which fails as well when the name is taken.
  int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
  if (result == 0) {
    temp.setAutoRemove(false);
    return NewFile::Written;
  }
  if (errno == EINVAL || errno == ENOSYS) result = ::link(from.constData(), to.constData());
  if (result == 0) return NewFile::Written;  // the temporary name goes with `temp`
  if (errno == EEXIST) return NewFile::NameInUse;
  error = QString::fromLocal8Bit(std::strerror(errno));
  return NewFile::Failed;
}

bool ReadRegular(const QString &path, qint64 limit, QByteArray &bytes, QString &error) {
  bytes.clear();
  const QByteArray name = QFile::encodeName(path);
  // Without blocking: opening a pipe for reading waits for a writer, for good.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? QString::fromLocal8Bit(std::strerror(EISDIR)) : QStringLiteral("Not a plain file");
    return false;
  }
  // The size is read, not trusted from stat: the file may change meanwhile.
  constexpr qint64 chunk = 1 << 16;
  while (bytes.size() < limit) {
    const qsizetype at = bytes.size();
    bytes.resize(at + static_cast<qsizetype>(std::min(chunk, limit - at)));
    const ssize_t got = ::read(fd, bytes.data() + at, static_cast<size_t>(bytes.size() - at));
    if (got < 0 && errno == EINTR) {
      bytes.resize(at);
      continue;
    }
    if (got < 0) {
      error = QString::fromLocal8Bit(std::strerror(errno));
      bytes.clear();
      return false;
    }
    bytes.resize(at + got);
    if (got == 0) break;
  }
  return true;
}

bool IsRegularFile(const QString &path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace files
