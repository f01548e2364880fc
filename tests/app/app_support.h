#pragma once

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
