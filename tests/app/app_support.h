#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

#include "platform/MessageBox.h"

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
