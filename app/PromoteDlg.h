#pragma once

// The promotion chooser: the four pieces a pawn on its last rank may become,
// in the colour of the side to move. A click on a piece ends the dialog at
// once with that piece's code as its result; "Cancel" ends it with 1, which is
// no piece a pawn becomes.

#include <QDialog>
#include <cstdint>

class QPushButton;

class TPromote : public QDialog {
  Q_OBJECT

 public:
  // `side` is the colour the pieces are drawn in: the side that promotes.
  explicit TPromote(uint8_t side, QWidget *owner = nullptr);

  // The result of the "Cancel" button (and of closing the dialog by Escape).
  static constexpr int NoPromotion = 1;

  // The colour the pieces are drawn in.
  uint8_t Side() const { return m_side; }

  // The box of piece code 2..5 (queen, rook, bishop, knight), or null.
  QWidget *PaintBox(int tag) const;

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  // Shared by the four boxes: a 3-D frame and the box's piece centred in it.
  void PaintBoxPaint(QWidget *box);
  // Shared mouse-down handler of the boxes: the box's piece is the result.
  void Getme(QWidget *box);

  QWidget *m_boxes[4] = {};
  QPushButton *Cancel = nullptr;
  uint8_t m_side = 0;
};
