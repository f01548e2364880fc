#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"

// This test process's own settings file, in its own temporary folder
// (app_main.cpp points the program there first); a test that chooses another
// gives this one back.
inline QString OwnConfigPath() { return QDir::temp().filePath(QStringLiteral("kavrin.cfg")); }

// A writer for a named pipe, should a thread of the program still be held on it
// after half a minute (a program that opens it for reading waits for a
// writer for good): the test then goes on, and says what happened.
class PipeWatch {
 public:
  explicit PipeWatch(QByteArray path) : m_path(std::move(path)), m_thread([this] { Watch(); }) {}
  ~PipeWatch() { Finish(); }
  PipeWatch(const PipeWatch &) = delete;
  PipeWatch &operator=(const PipeWatch &) = delete;
  // The program's thread is through; true when it was held on the pipe.
  bool Finish() {
    {
      const std::lock_guard lock(m_mutex);
      m_finished = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    return m_held;
  }

 private:
  void Watch() {
    std::unique_lock lock(m_mutex);
    if (m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_finished; })) return;
    m_held = true;
    // Opened and closed again: a reader waiting in its open goes on, and reads an end.
    while (!m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_finished; }))
      if (const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  }

  const QByteArray m_path;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_finished = false, m_held = false;
  std::thread m_thread;
};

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
