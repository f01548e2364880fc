#pragma once

#include <QDialog>

// The about box: who made the program and which versions run.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget *parent = nullptr);
};
