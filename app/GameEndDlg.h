#pragma once

// The dialog at the end of a game: the result and why, and what next.

#include <QDialog>

class QCheckBox;
class QLabel;

class TGameEndDlg : public QDialog {
  Q_OBJECT

 public:
  enum Choice { CloseChosen = 0, NewGameChosen = 1, SaveAsChosen = 2 };
  explicit TGameEndDlg(const QString &why, QWidget *parent = nullptr);
  // "Don't show this again" was ticked.
  bool dontShowAgain() const;

 private:
  QLabel *m_why = nullptr;
  QCheckBox *m_dontShow = nullptr;
};
