#pragma once

// The time controls dialog: the kind of time control and its parameters. It
// edits a copy of the settings and hands the copy back only on OK.

#include <QDialog>
#include <cstdint>

#include "ChessTimer.h"
#include "Config.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QPushButton;

class TPagesDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPagesDlg(QWidget *parent = nullptr);

  // The dialog's working copy of the settings.
  const TConfig &Copy() const { return m_copy; }

  // Cancel, Escape and the window's close box all end with modal result 2.
  void reject() override;

 private:
  void FormCreate();
  void BClick(int tag);
  void OKBtnClick();

  TConfig m_copy;
  TClockOptions m_clocks;

  QTabWidget *m_pages = nullptr;
  QButtonGroup *m_kinds = nullptr;
  QRadioButton *BMoveTime = nullptr;
  QRadioButton *BGametime = nullptr;
  QRadioButton *BNoLimit = nullptr;
  QRadioButton *BPly = nullptr;
  QRadioButton *BControl = nullptr;
  QSpinBox *SpinEdit1 = nullptr;
  QSpinBox *SpinEdit2 = nullptr;
  QSpinBox *SpinEdit3 = nullptr;
  QSpinBox *SpinEdit4 = nullptr;
  QSpinBox *SpinEdit5 = nullptr;
  // The "Clocks" page: counting down, with an increment.
  QCheckBox *CountDownBox = nullptr;
  QSpinBox *IncrementEdit = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
};

// The "&Time limits..." command: shows the dialog modally and
// applies what it leaves in the settings. `deadline` is the main window's
// Deadline (0 no search, 2147483647 a search that plays no move when it ends
// by itself, else the tick count at which the engine's search is stopped).
// After OK during a search: "&No limit" lets the search run on without a
// deadline; any other kind ends a deadline-free search as "&Force move" does
// (the deadline becomes the current tick count, so the window's next idle pass
// stops it and plays the engine's move). Whatever the result, the engine's
// depth limit follows the kind, and `limitLabel` (the window's LLimit, if given)
// shows the new time control.
// Returns whether the dialog was confirmed.
bool RunTimeControlsDialog(QWidget *parent, int64_t &deadline, QLabel *limitLabel);
