#include <QApplication>

#include "Config.h"
#include "Kavrin.h"
#include "PieceSets.h"
#include "platform/Help.h"

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  // Settings and pieces come first: the windows are built to their size and colours.
  LoadConfig();
  LoadPieceImages();
  platform::SetHelpFile(QStringLiteral("qrc:/help/kavrin.html"));

  int result = 0;
  {
    TKavrin window;
    window.show();
    window.OpenCommandLineFile(QApplication::arguments());
    result = QApplication::exec();
  }
  FreePieceImages();
  return result;
}
