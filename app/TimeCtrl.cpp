/*
 * Provides the time controls dialog and the command that runs it. The constructor builds two tab
 * pages of fixed-geometry widgets and then loads them through FormCreate from a copy of Config and
 * from the saved clock options. A click on a kind button changes only that copy. OK reads every
 * field back, writes Config and saves the clock options if they changed. RunTimeControlsDialog
 * then adjusts the window's deadline, the engine's depth limit and the limit label to the kind now
 * in force.
 */
#include "TimeCtrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "ChessTimer.h"
#include "Options.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "quillon.h"

namespace {

// The help topic opened by the help key while the dialog is up.
constexpr int HelpTimeControls = 502;

// Each of these helpers parents the new widget to the page, which owns it from then on, and gives
// it a fixed size at the given position.
QRadioButton *KindButton(QWidget *page, const char *name, const QString &text, int x, int y) {
  auto *button = new QRadioButton(text, page);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(x, y, 124, 24);
  return button;
}

QSpinBox *SpinEdit(QWidget *page, const char *name, int minimum, int maximum, int x, int y) {
  auto *spin = new QSpinBox(page);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(minimum, maximum);
  spin->setGeometry(x, y, 66, 24);
  return spin;
}

QLabel *Caption(QWidget *page, const QString &text, int x, int y) {
  auto *label = new QLabel(text, page);
  label->setGeometry(x, y, 90, 24);
  return label;
}

// What the user left in a spin edit: anything that is not a number counts as
// the minimum, and no value leaves the range.
int SpinValue(const QSpinBox *spin) {
  bool ok = false;
  // cleanText drops any prefix or suffix before the number is read. For example, a field left as
  // "abc" gives its minimum, and 5000 typed into the 1-to-1000 move-time field gives 1000.
  const int value = spin->cleanText().trimmed().toInt(&ok);
  if (!ok) return spin->minimum();
  return std::clamp(value, spin->minimum(), spin->maximum());
}

}  // namespace

TPagesDlg::TPagesDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PagesDlg"));
  setWindowTitle(QStringLiteral("Time controls..."));
  setFixedSize(358, 369);
  QFont dialogFont = font();
  // The listed family is tried first. The current family is the fallback where it is not
  // installed.
  dialogFont.setFamilies({QStringLiteral("MS Sans Serif"), dialogFont.family()});
  dialogFont.setPixelSize(14);
  setFont(dialogFont);
  // The dialog is centred on the primary screen's free area. Without a screen it stays where Qt
  // puts it.
  if (QScreen *screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  m_pages->setGeometry(8, 8, 342, 316);
  // The page has no parent yet; addTab reparents it into the tab widget.
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet1"));
  m_pages->addTab(page, QStringLiteral("Time Limits"));

  // One row per kind, top to bottom; the radio buttons' ids are their tags.
  constexpr int buttonX = 20, spinX = 150, unitX = 224;
  BMoveTime = KindButton(page, "BMoveTime", QStringLiteral("&Move time"), buttonX, 24);
  SpinEdit1 = SpinEdit(page, "SpinEdit1", 1, 1000, spinX, 24);
  Caption(page, QStringLiteral("seconds"), unitX, 24);
  BGametime = KindButton(page, "BGametime", QStringLiteral("&Game time"), buttonX, 64);
  SpinEdit2 = SpinEdit(page, "SpinEdit2", 1, 1000, spinX, 64);
  Caption(page, QStringLiteral("minutes"), unitX, 64);
  BNoLimit = KindButton(page, "BNoLimit", QStringLiteral("&No limit"), buttonX, 104);
  BPly = KindButton(page, "BPly", QStringLiteral("&Max depth"), buttonX, 144);
  // The depth is in plies, from 0 to 23.
  SpinEdit5 = SpinEdit(page, "SpinEdit5", 0, 23, spinX, 144);
  Caption(page, QStringLiteral("ply"), unitX, 144);

  auto *line = new QFrame(page);
  line->setObjectName(QStringLiteral("Bevel1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(12, 188, 314, 4);

  BControl = KindButton(page, "BControl", QStringLiteral("&Control after"), buttonX, 208);
  // Moves to the control (15 to 100) and its minutes (1 to 240) share the control kind's radio
  // button, one row below the other.
  SpinEdit3 = SpinEdit(page, "SpinEdit3", 15, 100, spinX, 208);
  Caption(page, QStringLiteral("moves in"), unitX, 208);
  SpinEdit4 = SpinEdit(page, "SpinEdit4", 1, 240, spinX, 244);
  Caption(page, QStringLiteral("minutes"), unitX, 244);

  // Beside the described page: clocks that count down, with an increment.
  auto *clocks = new QWidget;
  clocks->setObjectName(QStringLiteral("TabSheet2"));
  m_pages->addTab(clocks, QStringLiteral("Clocks"));
  CountDownBox = new QCheckBox(QStringLiteral("Clocks count &down"), clocks);
  CountDownBox->setObjectName(QStringLiteral("CountDownBox"));
  CountDownBox->setGeometry(buttonX, 24, 300, 24);
  auto *incrementLabel = new QLabel(QStringLiteral("&Increment per move"), clocks);
  incrementLabel->setGeometry(buttonX, 64, 130, 24);
  IncrementEdit = SpinEdit(clocks, "IncrementEdit", 0, MaxIncrementSeconds, spinX, 64);
  incrementLabel->setBuddy(IncrementEdit);
  Caption(clocks, QStringLiteral("seconds"), unitX, 64);
  auto *note = new QLabel(QStringLiteral("For game time and moves in minutes: each clock shows the time left, the "
                                         "increment is added after every move, and a side whose time runs out "
                                         "loses."),
                          clocks);
  note->setWordWrap(true);
  note->setGeometry(buttonX, 104, 300, 80);
  // This only follows later changes, because toggled fires only when the state changes. FormCreate
  // sets the field's first enabled state itself.
  connect(CountDownBox, &QCheckBox::toggled, IncrementEdit, &QWidget::setEnabled);

  // Each button's id is the kind constant it stands for, so idClicked hands BClick the kind
  // directly.
  m_kinds = new QButtonGroup(this);
  m_kinds->addButton(BGametime, GameTime);
  m_kinds->addButton(BMoveTime, MoveTime);
  m_kinds->addButton(BNoLimit, NoLimit);
  m_kinds->addButton(BPly, MaxDepth);
  m_kinds->addButton(BControl, MovesInMinutes);
  // idClicked comes only from a person's click, not from setChecked in FormCreate, so loading the
  // dialog changes nothing in the copy.
  connect(m_kinds, &QButtonGroup::idClicked, this, &TPagesDlg::BClick);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(182, 333, 80, 28);
  // As the default button, OK answers the Enter key.
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &TPagesDlg::OKBtnClick);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(270, 333, 80, 28);
  // Cancel goes through the reject override, so it ends with result 2 like Escape and the close
  // box.
  connect(CancelBtn, &QPushButton::clicked, this, &TPagesDlg::reject);

  auto *help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [] { platform::ShowHelp(HelpTimeControls); });

  // FormCreate runs last because it writes into every field created above.
  FormCreate();
}

void TPagesDlg::FormCreate() {
  // The widgets edit only this copy. Config itself changes only in OKBtnClick.
  m_copy = Config;
  // Kind 2 (as long as the opponent took) and unknown kinds have no button.
  if (QAbstractButton *button = m_kinds->button(m_copy.TimeControlKind)) button->setChecked(true);
  // The spin edits bring values from a settings file into their ranges.
  SpinEdit1->setValue(std::clamp(m_copy.MoveSeconds, SpinEdit1->minimum(), SpinEdit1->maximum()));
  SpinEdit2->setValue(std::clamp(m_copy.GameMinutes, SpinEdit2->minimum(), SpinEdit2->maximum()));
  SpinEdit3->setValue(std::clamp(m_copy.ControlMoves, SpinEdit3->minimum(), SpinEdit3->maximum()));
  SpinEdit4->setValue(std::clamp(m_copy.ControlMinutes, SpinEdit4->minimum(), SpinEdit4->maximum()));
  // MaxDepthPlies is made an int first, because std::clamp needs all three arguments of the same
  // type.
  SpinEdit5->setValue(std::clamp(int{m_copy.MaxDepthPlies}, SpinEdit5->minimum(), SpinEdit5->maximum()));
  m_clocks = Options().clocks;
  CountDownBox->setChecked(m_clocks.countDown);
  // The increment is held in milliseconds and shown in whole seconds. For example, 2500 shows as
  // 2, and anything above MaxIncrementSeconds shows as that maximum.
  IncrementEdit->setValue(std::clamp(m_clocks.incrementMs / 1000, 0, MaxIncrementSeconds));
  // This is set directly because setChecked above emits nothing when the box already had that
  // state.
  IncrementEdit->setEnabled(m_clocks.countDown);
}

void TPagesDlg::BClick(int tag) { m_copy.TimeControlKind = static_cast<uint8_t>(tag); }

void TPagesDlg::OKBtnClick() {
  // The fields are read through SpinValue, so text left unfinished or out of range still gives a
  // value inside the field's range.
  m_copy.MoveSeconds = SpinValue(SpinEdit1);
  m_copy.GameMinutes = SpinValue(SpinEdit2);
  m_copy.ControlMoves = SpinValue(SpinEdit3);
  m_copy.ControlMinutes = SpinValue(SpinEdit4);
  m_copy.MaxDepthPlies = static_cast<uint16_t>(SpinValue(SpinEdit5));
  // The whole copy replaces Config, including the kind BClick stored and the kind left unchanged
  // when no button was clicked.
  Config = m_copy;
  // Whole seconds in the dialog; tenths a file holds stay until the person changes the number.
  const int seconds = SpinValue(IncrementEdit);
  m_clocks.countDown = CountDownBox->isChecked();
  // For example, with 2500 ms in the file the dialog shows 2. If left at 2, the 2500 stays; if
  // changed to 3, it becomes 3000.
  if (seconds != m_clocks.incrementMs / 1000) m_clocks.incrementMs = seconds * 1000;
  // The options file is written only when the clock options really differ from those in use.
  if (!(m_clocks == Options().clocks)) {
    // Kept at once, in our own file: the record is written at exit.
    Options().clocks = m_clocks;
    QString error;
    // A failed save only warns. The new clock options stay in memory and the dialog still closes
    // with result 1.
    if (!SaveOptions(error))
      platform::ShowMessageBox(
          QStringLiteral("The clock options could not be saved to %1: %2").arg(OptionsPath(), error),
          QStringLiteral("Kavrin"), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  }
  // Result 1 is the only result RunTimeControlsDialog treats as confirmed.
  done(1);
}

void TPagesDlg::reject() { done(2); }

bool RunTimeControlsDialog(QWidget *parent, int64_t &deadline, QLabel *limitLabel) {
  // 1. A fresh dialog each time, so it starts from the settings as they are now.
  int result = 0;
  {
    TPagesDlg dialog(parent);
    result = dialog.exec();
  }

  // 2. A search that runs (or is about to) takes the new kind into account.
  if (result == 1 && deadline != 0) {
    // A deadline of 0 means no search, and it is left alone. For example, after OK with "Move
    // time" during a deadline-free search, the deadline becomes the current tick count. A search
    // that already had a deadline keeps it.
    if (Config.TimeControlKind == NoLimit)
      deadline = NoDeadline;
    else if (deadline == NoDeadline)
      deadline = platform::TickCount();
  }

  // 3. Outside the depth-limited kind the engine searches as deep as it can.
  SetMaxDepth(Config.TimeControlKind == MaxDepth ? int32_t{Config.MaxDepthPlies} : -1);

  // 4. The label names the time control now in force.
  if (limitLabel) limitLabel->setText(TimeControlText(Config));
  return result == 1;
}
