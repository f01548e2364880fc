#pragma once

// The setup panel: the piece boxes (queen, rook, bishop, knight, pawn) and the
// colour button. A click says which piece or colour the person wants; the
// window tells the panel what is selected, and the boxes draw it.

#include <QFrame>
#include <cstdint>

class QPushButton;

class SetupPanel : public QFrame {
  Q_OBJECT
 public:
  explicit SetupPanel(QWidget *parent = nullptr);

  // The piece a click on the board places and its colour, as the boxes show them.
  void showSelection(int piece, uint8_t colour);
  int selectedPiece() const { return m_piece; }
  uint8_t selectedColour() const { return m_colour; }

 signals:
  // PaintBoxClick: the box of this piece was clicked.
  void pieceClicked(int piece);
  // Button1Click: the colour button was clicked.
  void colourClicked();

 private:
  int m_piece = 0;
  uint8_t m_colour = 0;
  QPushButton *Button1 = nullptr;
};
