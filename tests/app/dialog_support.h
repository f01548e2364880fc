#pragma once

// Driving modal dialogs from a test: the test arranges what a person would do
// once the dialog is up, then opens it the way the program does.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Runs `act` on the first visible dialog of class Dialog as soon as it is shown
// modally. If no such dialog appears within half a minute (a bound that only
// matters when the program never shows it) the test fails and nothing is left
// waiting; if `act` leaves the dialog open it is closed with 0.
template <class Dialog>
void WhenShown(std::function<void(Dialog &)> act, QDeadlineTimer deadline = QDeadlineTimer(30000)) {
  QTimer::singleShot(10, [act = std::move(act), deadline]() mutable {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      auto *dialog = qobject_cast<Dialog *>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      act(*dialog);
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        static_cast<QDialog *>(dialog)->done(0);
      }
      return;
    }
    if (!deadline.hasExpired())
      WhenShown<Dialog>(std::move(act), deadline);
    else
      ADD_FAILURE() << "no dialog was shown";
  });
}

// Notes every dialog of class Dialog shown while it lives, and closes it with
// 0: for a test that checks that none is shown, and must not be left waiting
// in one that is.
template <class Dialog>
class DialogWatch {
 public:
  DialogWatch() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible()) {
          ++m_shown;
          static_cast<QDialog *>(dialog)->done(0);
        }
    });
    m_timer.start(10);
  }
  int shown() const { return m_shown; }

 private:
  QTimer m_timer;
  int m_shown = 0;
};

// Lets every event posted so far be handled first (a queued call of the
// program, a dialog it opens from one): a call posted now runs after them.
inline void AfterPostedEvents(QObject &receiver) {
  const auto reached = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      &receiver, [reached] { *reached = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([reached] { return *reached; }, 30000)) << "the events posted were never handled";
}

// Names `path` in a file dialog as a person does: the file type picked in its
// list with the arrow keys, a click into the name field, everything there
// selected and the path typed over it, the completer's list closed, then
// Enter. The field must have the keyboard focus while the path is typed:
// without it the dialog writes the name of whatever file the typing matched in
// its own folder over the path. With `filter` empty the type is left as it is.
inline void ChooseFile(QFileDialog &dialog, const QString &path, const QString &filter = {}) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000)) << "the file dialog never became active";
  if (!filter.isEmpty()) {
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    const int wanted = types->findText(filter);
    ASSERT_GE(wanted, 0) << "no file type " << filter.toStdString();
    while (types->currentIndex() < wanted) QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > wanted) QTest::keyClick(types, Qt::Key_Up);
    ASSERT_EQ(dialog.selectedNameFilter(), filter);
  }
  auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); }, 30000)) << "the name field took no focus";
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(name, path);
  if (QCompleter *completer = name->completer(); completer && completer->popup()->isVisible())
    QTest::keyClick(completer->popup(), Qt::Key_Escape);
  ASSERT_EQ(name->text(), path) << "the name field shows something else";
  QTest::keyClick(name, Qt::Key_Return);
}

// A child of `parent` by its component name; fails the test when there is none.
template <class Widget>
Widget *Child(QWidget &parent, const char *name) {
  auto *child = parent.findChild<Widget *>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// A left click in the middle of a widget, as the mouse gives it.
inline void Click(QWidget *widget) {
  if (widget) QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Clicks the tab captioned `caption`.
inline void ClickTab(QTabWidget *tabs, const QString &caption) {
  if (!tabs) return;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption)
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
}

// Saves what `widget` shows as a PNG in the build's screenshot folder.
inline bool SaveScreenshot(QWidget &widget, const QString &name) {
  QDir folder(QStringLiteral(KAVRIN_SCREENSHOT_DIR));
  if (!folder.mkpath(QStringLiteral("."))) return false;
  return widget.grab().save(folder.filePath(name + QStringLiteral(".png")));
}
