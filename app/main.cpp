#include <QApplication>

#include "Kavrin.h"

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  TKavrin window;
  window.show();
  return QApplication::exec();
}
