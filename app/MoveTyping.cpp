#include "MoveTyping.h"

#include <QKeyEvent>
#include <QLabel>

#include "MyPanelBoard.h"
#include "platform/System.h"

namespace {

// A move begins with a file (a pawn's move), a piece letter or castling's O
// (or 0); the rest may add squares, captures, promotions and signs.
constexpr QStringView Starts = u"abcdefghKQRBNO0";
constexpr QStringView Continues = u"abcdefgh12345678KQRBNOo0xX=+#-:qrn";

}  // namespace

MoveTyping::MoveTyping(TPaBoard *board, QLabel *line, QObject *parent) : QObject(parent), m_board(board), m_line(line) {
  board->installEventFilter(this);
}

void MoveTyping::clear() {
  m_text.clear();
  m_line->clear();
}

void MoveTyping::showWhy(const QString &why) { m_line->setText(why); }

bool MoveTyping::mayType() const {
  return m_board->Enabled() && !m_board->SetupMode() && m_board->DraggedPiece().piece == 0;
}

bool MoveTyping::takes(const QKeyEvent &key) const {
  if (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
  switch (key.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return !m_text.isEmpty();
    default:
      break;
  }
  const QString typed = key.text();
  if (typed.size() != 1) return false;
  if (m_text.isEmpty()) return mayType() && Starts.contains(typed[0]);
  return m_text.size() < MaxLength && Continues.contains(typed[0]);
}

void MoveTyping::press(const QKeyEvent &key) {
  switch (key.key()) {
    case Qt::Key_Escape:
      clear();
      return;
    case Qt::Key_Backspace:
      m_text.chop(1);
      m_line->setText(m_text);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // As the mouse finds no piece to lift while the engine is to move.
      if (mayType())
        emit entered(m_text);
      else
        platform::DefaultBeep();
      return;
    default:
      m_text += key.text();
      m_line->setText(m_text);
      return;
  }
}

bool MoveTyping::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_board || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
    return QObject::eventFilter(watched, event);
  const auto &key = static_cast<const QKeyEvent &>(*event);
  if (!takes(key)) return QObject::eventFilter(watched, event);
  // Taken before the window's shortcuts see it (Esc, Backspace), then typed.
  event->accept();
  if (event->type() == QEvent::KeyPress) press(key);
  return true;
}
