/*
 * Builds the setup panel: an underlined caption, five piece boxes and a colour button, each at a
 * fixed position in a frame 182 pixels wide. Clicks change nothing here. A box emits pieceClicked
 * with its tag, and the button emits colourClicked. The selection changes only when the window
 * calls showSelection. Each box reads the panel's selected piece and colour every time it paints,
 * so showSelection stores both and then repaints every child.
 */
#include "SetupPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "PieceSets.h"
#include "quillon.h"

namespace {

// A piece box: the piece of its tag in the setup colour, sunken while it is
// the piece a click on the board places.
class PieceBox : public QWidget {
 public:
  // The tag is kept both in the box and as a dynamic property, so it can also be read from the
  // widget through Qt's property system.
  PieceBox(SetupPanel *panel, const char *name, int tag) : QWidget(panel), m_panel(panel), m_tag(tag) {
    setObjectName(name);
    setProperty("tag", tag);
    setFixedSize(64, 64);
  }

 protected:
  // PaintBox1Paint
  void paintEvent(QPaintEvent *) override {
    // The box is drawn into an off-screen image and copied onto the widget in one step at the end.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    QPainter painter(&image);
    const bool selected = m_panel->selectedPiece() == m_tag;
    // The frame is pulled in by one pixel at the right and bottom, so those edges fall on the
    // widget's last pixel column and row instead of just outside it.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    // A dark top-left edge with a light bottom-right edge looks sunken. An unselected box swaps
    // the two and looks raised.
    painter.setPen(selected ? Qt::black : palette().color(QPalette::Light));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(selected ? palette().color(QPalette::Light) : Qt::black);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    // A piece SquareSize - 4 pixels wide is centred by this offset. The same value serves both
    // axes because the box is square.
    const int offset = (height() - (SquareSize - 4)) / 2;
    DrawPiece(painter, QPoint(offset, offset), m_tag, m_panel->selectedColour());
    painter.end();
    QPainter(this).drawImage(0, 0, image);
  }
  // The click only asks for this piece. The box looks selected only after the window answers with
  // showSelection.
  void mousePressEvent(QMouseEvent *) override { emit m_panel->pieceClicked(m_tag); }

 private:
  SetupPanel *m_panel;
  int m_tag;
};

}  // namespace

SetupPanel::SetupPanel(QWidget *parent) : QFrame(parent) {
  setObjectName("SetupPanel");
  setFrameShape(QFrame::NoFrame);
  setFixedWidth(182);
  auto *label = new QLabel("Setup", this);
  label->setObjectName("Label3");
  label->setGeometry(0, 0, 182, 29);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPixelSize(23);
  font.setUnderline(true);
  label->setFont(font);
  label->setStyleSheet("color: rgb(128, 0, 0)");
  const struct {
    const char *name;
    int tag, x, y;
  } boxes[] = {{"PaintBox1", QUILLON_QUEEN, 25, 41},
               {"PaintBox2", QUILLON_ROOK, 96, 41},
               {"PaintBox3", QUILLON_BISHOP, 25, 112},
               {"PaintBox4", QUILLON_KNIGHT, 96, 112},
               {"PaintBox5", QUILLON_PAWN, 25, 185}};
  for (const auto &box : boxes) (new PieceBox(this, box.name, box.tag))->move(box.x, box.y);
  Button1 = new QPushButton("black", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(96, 185, 64, 64);
  connect(Button1, &QPushButton::clicked, this, &SetupPanel::colourClicked);
  setMinimumHeight(260);
}

void SetupPanel::showSelection(int piece, uint8_t colour) {
  const bool colourChanged = colour != m_colour;
  m_piece = piece;
  m_colour = colour;
  // The caption names the colour the next click selects.
  if (colourChanged) Button1->setText(colour == QUILLON_BLACK ? "White" : "Black");
  update();
  // findChildren returns every child widget, the button included. The boxes must repaint here
  // because their sunken look and piece colour come from the state just stored.
  for (QWidget *box : findChildren<QWidget *>()) box->update();
}
