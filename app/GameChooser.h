#pragma once

// The chooser of a file holding several games: one row a game with its White,
// Black, Result, Date and number of moves, the first one chosen. "OK", Enter
// or a double-click opens the chosen game; "Cancel" or Escape opens none.

#include <QDialog>
#include <vector>

#include "Pgn.h"

class QTableWidget;

class TGameChooser : public QDialog {
  Q_OBJECT

 public:
  TGameChooser(const std::vector<pgn::PgnEntry> &games, QWidget *owner = nullptr);

  // The list, for a test to read and click.
  QTableWidget *GameList() const { return m_list; }
  // The row chosen now, -1 when none.
  int ChosenGame() const;

 private:
  QTableWidget *m_list = nullptr;
};

// Shows the chooser modally; the index of the game chosen, or -1 when none was.
int ChooseGame(QWidget *owner, const std::vector<pgn::PgnEntry> &games);
