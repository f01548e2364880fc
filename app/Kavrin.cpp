#include "Kavrin.h"

#include <QCloseEvent>

#include "BoardFrame.h"
#include "Config.h"
#include "MyPanelBoard.h"
#include "quillon.h"

TKavrin::TKavrin(QWidget *parent) : QMainWindow(parent) {
  setObjectName("Kavrin");
  setWindowTitle("Kavrin");
  resize(688, 536);
  Frame = new TBoardFrame(this);
  Board = new TPaBoard(Frame);
  setCentralWidget(Frame);
  NewGame();
  Board->ReloadPosition();
}

void TKavrin::closeEvent(QCloseEvent *event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TKavrin::FormClose() { SaveConfig(); }
