#pragma once

// Game → Game information: the Seven Tag Roster of the game on the board to
// edit, and its other tags to read.

#include <QDialog>
#include <string>
#include <vector>

#include "Pgn.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

class TGameInfoDlg : public QDialog {
  Q_OBJECT

 public:
  // `tags` as the game's record writes them: the roster first, then the rest.
  explicit TGameInfoDlg(const std::vector<pgn::Tag> &tags, QWidget *parent = nullptr);
  // The roster as edited, in its order.
  std::vector<pgn::Tag> roster() const;

  // OK: a date that is no PGN date is refused, with why, and the dialog stays.
  void accept() override;

 private:
  // Event, Site, Date, Round, White, Black, and their values as given: a
  // field left alone gives its value back whole, even one longer than a
  // line edit holds.
  std::vector<QLineEdit *> m_edits;
  std::vector<std::string> m_given;
  QComboBox *m_result = nullptr;
  QTableWidget *m_others = nullptr;
};
