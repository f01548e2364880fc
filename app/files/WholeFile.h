#pragma once

#include <QByteArray>
#include <QString>

namespace files {

// Writes `bytes` to `path` whole or not at all: a temporary file beside it
// takes the old file's place only once every byte is on disk. On failure
// `error` holds the system's words ("No space left on device"), the old file
// is as it was and no temporary file is left. A link is followed: the file
// it points to is written (the temporary file beside that one) and the link
// stays. A pipe, a device or a folder there, or at the end of the link, is
// left alone ("Not a plain file").
bool WriteWhole(const QString &path, const QByteArray &bytes, QString &error);

enum class NewFile { Written, NameInUse, Failed };

// Writes `bytes` as a new file at `path`, the same way, but never in place of
// anything already there under that name, even one made a moment before the
// file is put in place: NameInUse then, and the other file is untouched.
NewFile WriteNew(const QString &path, const QByteArray &bytes, QString &error);

// Reads at most `limit` bytes of the file at `path` into `bytes`. Only a
// regular file is read, after links are followed; a pipe, a device or a
// folder is refused ("Not a plain file") without ever blocking in the open
// or the read. A file longer than `limit` gives its first `limit` bytes: ask
// for one more than the most wanted to tell a file that is too long.
bool ReadRegular(const QString &path, qint64 limit, QByteArray &bytes, QString &error);

// True for a regular file, after links are followed; nothing is opened.
bool IsRegularFile(const QString &path);

}  // namespace files
