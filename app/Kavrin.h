#pragma once

#include <QMainWindow>

class TBoardFrame;
class TPaBoard;

// The main form of the program.
class TKavrin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TKavrin(QWidget *parent = nullptr);

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  TBoardFrame *Frame = nullptr;
  TPaBoard *Board = nullptr;

  // Every close of the main window writes the settings back.
  void FormClose();
};
