#pragma once

// The move list: a grid of numbered rows, White's move and Black's, drawn by
// a delegate of its own. It shows what the game control lists and reports a
// click on a move; it knows nothing of the game itself.

#include <QStringList>
#include <QTableWidget>
#include <cstddef>

class MoveList : public QTableWidget {
  Q_OBJECT
 public:
  explicit MoveList(QWidget *parent = nullptr);

  // The half-moves listed.
  int count() const { return m_count; }
  // A move at the end of the list; `scroll` brings it into view.
  void addMove(const QString &text, bool scroll);
  void removeLastMove();
  // An empty list, numbered from 1.
  void clearMoves();
  // The list written anew with `texts`, the last one brought into view.
  void setMoves(const QStringList &texts);
  // The rows the grid shows whole: eight at its described height, more when
  // the window gives it more.
  int visibleRows() const;

 signals:
  // A click on a listed move: the position after that many half-moves.
  void moveClicked(size_t halfMoves);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void fitColumns();

  int m_count = 0;  // HalfMoveCount
};
