#pragma once

#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <ostream>
#include <vector>

#include "platform/MessageBox.h"

// This test process's own settings file, in its own temporary folder
// (app_main.cpp points the program there first); a test that chooses another
// gives this one back.
inline QString OwnConfigPath() { return QDir::temp().filePath(QStringLiteral("kavrin.cfg")); }

// Failures show a QString as its text, not as its bytes.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// Answers every message box with its first button and keeps what it was asked.
class MessageLog {
 public:
  MessageLog() {
    m_previous = platform::SetMessageBoxHandler([this](const platform::MessageRequest &request) {
      seen.push_back(request);
      return request.buttons == platform::MessageButtons::YesNo ||
                     request.buttons == platform::MessageButtons::YesNoCancel
                 ? platform::MessageResult::Yes
                 : platform::MessageResult::Ok;
    });
  }
  ~MessageLog() { platform::SetMessageBoxHandler(m_previous); }
  MessageLog(const MessageLog &) = delete;
  MessageLog &operator=(const MessageLog &) = delete;

  std::vector<platform::MessageRequest> seen;

 private:
  platform::MessageBoxHandler m_previous;
};

// Points an environment variable (one of the desktop's folders) elsewhere while it lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char *name, const QString &value) : m_name(name), m_old(qgetenv(name)) {
    qputenv(name, QFile::encodeName(value));
  }
  ~ScopedEnvironment() { qputenv(m_name, m_old); }
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

 private:
  const char *m_name;
  QByteArray m_old;
};

// A file system that takes only the first `bytes` bytes of a file, as a full
// disk does: the write fails part-way, with the old file still to be kept.
// The limit is the process's own: set it only around the write under test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  bool set() const { return m_set; }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
  bool m_set = false;
};
