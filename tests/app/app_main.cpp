// The app tests run inside one QApplication, as the program does, off screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "Options.h"

int main(int argc, char **argv) {
  // Headless unless a display is asked for explicitly.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The desktop's settings and data folders are empty ones of this run, so no
  // installed or user's piece set or settings file takes part in a test.
  const QTemporaryDir desktop;
  if (!desktop.isValid()) return 1;
  for (const char *folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
    const QString path = desktop.filePath(QString::fromLatin1(folder));
    QDir().mkpath(path);
    qputenv(folder, QFile::encodeName(path));
  }
  QApplication application(argc, argv);
  // The dialog at a game's end waits for a person; the tests of it turn it on.
  Options().showGameEnd = false;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
