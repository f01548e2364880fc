#pragma once

// The chooser of a file holding several games: one row a game with its White,
// Black, Result, Date and number of moves, the first one chosen. "OK", Enter
// or a double-click opens the chosen game; "Cancel" or Escape opens none.
// The rows come from the text's index as the list shows them, so a file of
// tens of thousands of games is listed at once; a game's note (a comment
// left open, say) is shown below the list while it is chosen.

#include <QAbstractTableModel>
#include <QDialog>
#include <QElapsedTimer>
#include <memory>

#include "Pgn.h"

class QLabel;
class QProgressDialog;
class QTableView;

// The games of a text as rows of five columns, read from its index on demand.
class TGameListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  TGameListModel(const pgn::GameText &text, QObject *owner = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const pgn::GameText &m_text;
};

class TGameChooser : public QDialog {
  Q_OBJECT

 public:
  // `text` must outlive the chooser.
  TGameChooser(const pgn::GameText &text, QWidget *owner = nullptr);

  // The list, for a test to read and click.
  QTableView *GameList() const { return m_list; }
  // The row chosen now, -1 when none.
  int ChosenGame() const;

 private:
  void ShowNote();

  const pgn::GameText &m_text;
  QTableView *m_list = nullptr;
  QLabel *m_note = nullptr;
};

// Shows the chooser modally; the index of the game chosen, or -1 when none was.
int ChooseGame(QWidget *owner, const pgn::GameText &text);

// A progress bar for reading a large text, as a pgn::Progress: it appears
// only once a reading of a text of some megabytes has taken a noticeable
// time, and goes when the reading is done.
class TReadingProgress {
 public:
  explicit TReadingProgress(QWidget *owner);
  ~TReadingProgress();
  void operator()(size_t done, size_t total);
  // The bar, once shown; for a test.
  QProgressDialog *Bar() const { return m_bar.get(); }

 private:
  QWidget *m_owner;
  QElapsedTimer m_clock;
  std::unique_ptr<QProgressDialog> m_bar;
};
