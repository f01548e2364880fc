/*
 * Builds a fixed-size dialog with a small painted board picture on top, two centred labels below
 * it and an OK button that closes the dialog by accepting it. The picture is painted once, while
 * the dialog is constructed, with the piece set in use at that moment.
 */
#include "About.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "PieceSets.h"

namespace {

// A king and a queen on a bit of board, drawn with the piece set in use.
QPixmap Picture() {
  const int square = SquareSize;
  // The board is three squares wide and two high, each SquareSize pixels, and the colour
  // alternates with the parity of rank + file; square (0,0) gets the light colour.
  QImage image(3 * square, 2 * square, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int rank = 0; rank < 2; ++rank)
    for (int file = 0; file < 3; ++file)
      painter.fillRect(file * square, rank * square, square, square,
                       (rank + file) % 2 ? QColor(128, 128, 0) : QColor(255, 255, 192));
  // Each piece sits 2 pixels inside its square: the first on the top-left square, the second on
  // file 2, rank 1, the bottom-right square.
  DrawPiece(painter, QPoint(2, 2), 1, 0);
  DrawPiece(painter, QPoint(2 * square + 2, square + 2), 2, 1);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(318, 438);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  auto *picture = new QLabel(this);
  picture->setObjectName("ProgramIcon");
  picture->setPixmap(Picture());
  picture->setAlignment(Qt::AlignCenter);
  // Stretch factor 1 gives any spare height of the fixed-size dialog to the picture, so the labels
  // and the button keep their natural height.
  layout->addWidget(picture, 1);
  auto *product = new QLabel("Kavrin  version : 1.00a ", this);
  product->setObjectName("ProductName");
  auto *engine = new QLabel("Engine version: 1.00", this);
  engine->setObjectName("Version");
  for (QLabel *label : {product, engine}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  auto *ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  // As the default button, OK is pressed by Enter; its click accepts the dialog.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}
