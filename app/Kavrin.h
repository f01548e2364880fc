#pragma once

#include <QMainWindow>

// The main form of the program.
class TKavrin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TKavrin(QWidget *parent = nullptr);

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  // Every close of the main window writes the settings back.
  void FormClose();
};
