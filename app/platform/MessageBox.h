#pragma once

// Modal message boxes with a fixed text, caption, buttons and icon. Every box
// of the program goes through ShowMessageBox, so a test can install a handler
// that records the request and answers it instead of a person.

#include <QString>
#include <functional>

namespace platform {

// SaveDiscardCancel: "Save As...", "Discard" and "Cancel", for a game about to be lost.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
// The button that closed the box.
enum class MessageResult { Ok = 1, Cancel = 2, Yes = 6, No = 7, Save = 8, Discard = 9 };

struct MessageRequest {
  QString text;
  QString caption;
  MessageButtons buttons;
  MessageIcon icon;
};

using MessageBoxHandler = std::function<MessageResult(const MessageRequest &)>;

// Shows the box (or hands it to the installed handler) and waits for the answer.
MessageResult ShowMessageBox(const QString &text, const QString &caption, MessageButtons buttons = MessageButtons::Ok,
                             MessageIcon icon = MessageIcon::None);

// Installs `handler` in place of the real boxes; an empty handler restores them.
// Returns the handler installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
