// The app tests run inside one QApplication, as the program does, off screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "Config.h"
#include "Options.h"
#include "app_support.h"

int main(int argc, char **argv) {
  // Headless unless a display is asked for explicitly.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The desktop's settings, data and cache folders are empty ones of this
  // process, so no installed or user's piece set or settings file takes part
  // in a test, and so are its temporary files: CTest runs every test in a
  // process of its own, many side by side, and none may see another's files.
  const QTemporaryDir desktop;
  if (!desktop.isValid()) return 1;
  for (const char *folder :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    const QString path = desktop.filePath(QString::fromLatin1(folder));
    QDir().mkpath(path);
    qputenv(folder, QFile::encodeName(path));
  }
  QFile::setPermissions(desktop.filePath("XDG_RUNTIME_DIR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SetConfigPath(OwnConfigPath());
  QApplication application(argc, argv);
  // The dialog at a game's end waits for a person; the tests of it turn it on.
  Options().showGameEnd = false;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
