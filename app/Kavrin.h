#pragma once

#include <QMainWindow>

// The main form of the program.
class TKavrin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TKavrin(QWidget *parent = nullptr);
};
