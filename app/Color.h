#pragma once

// The look & feel dialog: the two square colours (with five presets), the
// piece set and a few options of feel. OK stores colours and options; picking
// a piece set stores only the set and closes at once with result 6.

#include <QDialog>
#include <QFrame>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QTabWidget;
class TBoardFrame;
class TPaBoard;

// A colour swatch: a bevelled panel filled with a colour value 0x00BBGGRR
// that reports a click on it.
class TColorPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TColorPanel(QWidget *parent = nullptr);

  uint32_t Color() const { return m_color; }
  void SetColor(uint32_t color);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  uint32_t m_color = 0;
  bool m_pressed = false;
};

class TChooseColorDlg : public QDialog {
  Q_OBJECT

 public:
  // The dialog's results besides OK (1) and Cancel (2): a piece set was chosen.
  static constexpr int PieceSetChosen = 6;

  explicit TChooseColorDlg(QWidget *parent = nullptr);

  // Cancel, Escape and the window's close box all end with modal result 2.
  void reject() override;

 private:
  void FormCreate();
  void TrackBar1Change();
  void Panel1Click();
  void Panel2Click();
  void ColBtnClick(int tag);
  void OKBtnClick();
  void FileListBox1DblClick(QListWidgetItem *item);
  void Button1Click();
  // The three bars show the parts of `color`.
  void SetTrackBars(uint32_t color);
  void FillFileList();

  TColorPanel *m_current = nullptr;  // the swatch the track bars edit

  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QCheckBox *CoordinateBox = nullptr;
  QTabWidget *TabbedNotebook1 = nullptr;
  TColorPanel *Panel1 = nullptr;
  TColorPanel *Panel2 = nullptr;
  QSlider *TrackBar1 = nullptr;
  QSlider *TrackBar2 = nullptr;
  QSlider *TrackBar3 = nullptr;
  QButtonGroup *m_presets = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Label2 = nullptr;
  QPushButton *Button1 = nullptr;
  QListWidget *FileListBox1 = nullptr;
  QGroupBox *RMBRadio = nullptr;
  QGroupBox *RadioSound = nullptr;
  QButtonGroup *m_sounds = nullptr;
  QCheckBox *CheckBox3 = nullptr;
  QCheckBox *LimDragBox = nullptr;
  QCheckBox *CheckBox1 = nullptr;
  QCheckBox *LastMoveBox = nullptr;
  QCheckBox *ShowCheckBox = nullptr;
  QCheckBox *LegalMovesBox = nullptr;
};

// The "&Look && feel.." command: shows the dialog modally and applies its
// result to the main window's board and frame (either may be null). After 6 (a
// piece set was chosen, or "&Default") the piece images are reloaded and the
// board is laid out anew for the new square size, centred in its frame; after
// 1 (OK) frame and board are repainted in the new colours and coordinates;
// after 2 nothing has changed. Returns the result.
int RunLookAndFeelDialog(QWidget *parent, TBoardFrame *frame, TPaBoard *board);
