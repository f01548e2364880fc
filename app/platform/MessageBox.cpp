/*
 * Shows every modal message box of the program through one entry point that either hands the
 * request to an installed handler or builds a real QMessageBox. The real box maps the request's
 * icon and button set onto Qt's standard ones and maps the clicked button back to a MessageResult.
 * A handler set by SetMessageBoxHandler replaces the real boxes until it is swapped out again.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace platform {
namespace {

// Empty by default. An empty std::function tests false, so ShowMessageBox falls back to the real
// box.
MessageBoxHandler g_handler;

MessageResult ShowRealBox(const MessageRequest &request) {
  QMessageBox box(QApplication::activeWindow());
  box.setText(request.text);
  box.setWindowTitle(request.caption);
  switch (request.icon) {
    case MessageIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
  }
  QMessageBox::StandardButtons buttons;
  switch (request.buttons) {
    case MessageButtons::Ok:
      buttons = QMessageBox::Ok;
      break;
    case MessageButtons::OkCancel:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case MessageButtons::YesNo:
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    case MessageButtons::YesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
    case MessageButtons::SaveDiscardCancel:
      buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(buttons);
  // The Save button is relabelled so the user knows a file dialog follows. The '&' makes A its
  // keyboard mnemonic, and Save is the button Enter presses.
  if (request.buttons == MessageButtons::SaveDiscardCancel) {
    box.button(QMessageBox::Save)->setText(QStringLiteral("Save &As..."));
    box.setDefaultButton(QMessageBox::Save);
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return MessageResult::Yes;
    case QMessageBox::No:
      return MessageResult::No;
    case QMessageBox::Cancel:
      return MessageResult::Cancel;
    case QMessageBox::Ok:
      return MessageResult::Ok;
    case QMessageBox::Save:
      return MessageResult::Save;
    case QMessageBox::Discard:
      return MessageResult::Discard;
    // The box was dismissed without a button, so the least committing answer of its set is
    // returned: No for YesNo, Ok for Ok alone, and Cancel for OkCancel, YesNoCancel and
    // SaveDiscardCancel.
    default:  // closed by the window's close button
      return request.buttons == MessageButtons::YesNo ? MessageResult::No
             : request.buttons == MessageButtons::Ok  ? MessageResult::Ok
                                                      : MessageResult::Cancel;
  }
}

}  // namespace

MessageResult ShowMessageBox(const QString &text, const QString &caption, MessageButtons buttons, MessageIcon icon) {
  const MessageRequest request{text, caption, buttons, icon};
  // A test's handler answers in place of a person, and no window is shown.
  return g_handler ? g_handler(request) : ShowRealBox(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  // Returns the handler it replaces, so a caller can put that one back when it is done.
  return std::exchange(g_handler, std::move(handler));
}

}  // namespace platform
