#include <QApplication>
#include <QIcon>

#include "BoardMarks.h"
#include "Config.h"
#include "Kavrin.h"
#include "PieceSets.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "platform/Signals.h"

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  // The desktop pairs the windows with the launcher and its icon through these.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kavrin.Kavrin"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kavrin.png")));
  platform::CloseWindowsOnTermination();

  // Settings and pieces come first: the windows are built to their size and colours.
  LoadConfig();
  LoadBoardMarks();
  LoadPieceImages();
  platform::SetHelpFile(platform::DefaultHelpFile());

  int result = 0;
  {
    TKavrin window;
    window.show();
    window.OpenCommandLineFile(QApplication::arguments());
    if (!platform::TerminationRequested()) result = QApplication::exec();
  }
  FreePieceImages();
  return result;
}
