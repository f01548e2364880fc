#include "Kavrin.h"

#include <QCloseEvent>

#include "Config.h"
#include "quillon.h"

TKavrin::TKavrin(QWidget *parent) : QMainWindow(parent) {
  setObjectName("Kavrin");
  setWindowTitle("Kavrin");
  resize(688, 536);
  NewGame();
}

void TKavrin::closeEvent(QCloseEvent *event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TKavrin::FormClose() { SaveConfig(); }
