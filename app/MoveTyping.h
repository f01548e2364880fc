#pragma once

// Moves typed on the board: with the board focused, a character that can begin
// a move starts a text ("Nf3", "exd5", "O-O", "e8=Q", "g1f3", "e7e8q") shown
// on a line under the board; Enter hands it on, Escape clears it, Backspace
// takes its last character back. Keys that cannot begin a move, and Backspace,
// Escape and Enter with nothing typed, keep their meaning in the window.

#include <QObject>
#include <QString>

class QEvent;
class QKeyEvent;
class QLabel;
class TPaBoard;

class MoveTyping : public QObject {
  Q_OBJECT
 public:
  // Listens to the keys `board` gets and writes on `line`.
  MoveTyping(TPaBoard *board, QLabel *line, QObject *parent = nullptr);

  const QString &text() const { return m_text; }
  // Nothing typed, and the line empty.
  void clear();
  // Why the text typed is no move to play; the text stays, to be mended.
  void showWhy(const QString &why);

  // No move is as long: whatever is typed beyond it is not taken.
  static constexpr int MaxLength = 10;

 signals:
  // Enter, with a text typed, while the board takes the person's move.
  void entered(const QString &text);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The board takes a move of the person's now, as the mouse's.
  bool mayType() const;
  // The key is typing's, not the window's.
  bool takes(const QKeyEvent &key) const;
  void press(const QKeyEvent &key);

  TPaBoard *m_board;
  QLabel *m_line;
  QString m_text;
};
