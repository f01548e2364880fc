#include "Kavrin.h"

#include "quillon.h"

TKavrin::TKavrin(QWidget *parent) : QMainWindow(parent) {
  setObjectName("Kavrin");
  setWindowTitle("Kavrin");
  resize(688, 536);
  NewGame();
}
