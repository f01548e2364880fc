#pragma once

// Driving modal dialogs from a test: the test arranges what a person would do
// once the dialog is up, then opens it the way the program does.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs `act` on the first visible dialog of class Dialog as soon as it is shown
// modally. If no such dialog appears within a few seconds the test fails and
// nothing is left waiting; if `act` leaves the dialog open it is closed with 0.
template <class Dialog>
void WhenShown(std::function<void(Dialog &)> act, int triesLeft = 300) {
  QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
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
    if (triesLeft > 0)
      WhenShown<Dialog>(std::move(act), triesLeft - 1);
    else
      ADD_FAILURE() << "no dialog was shown";
  });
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
