/*
 * Keeps the board widget centred in the frame and sized to whole squares, and paints the bevels
 * and the optional coordinates around it. A resize runs AlignControls, which sets the board's
 * square size and places every direct child on the board area; the frame then emits Resized.
 * Painting works inward from the frame's edge: the outer bevel and border, then a second bevel
 * just outside the board, then the labels in the margin that is left.
 */
#include "BoardFrame.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "Config.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"

namespace {

// A frame `width` pixels wide just inside `rect`, `top` on the top and left
// edges and `bottom` on the others (the corners top-right and bottom-left
// included); `rect` shrinks to what lies inside it.
void Frame3D(QPainter &painter, QRect &rect, const QColor &top, const QColor &bottom, int width) {
  // Each pass draws one pixel-wide ring and shrinks rect by one pixel on each side, so `width`
  // passes make a band `width` pixels thick.
  for (int i = 0; i < width; ++i) {
    painter.setPen(top);
    painter.drawLine(rect.bottomLeft(), rect.topLeft());
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.setPen(bottom);
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomRight(), rect.bottomLeft());
    rect.adjust(1, 1, -1, -1);
  }
}

}  // namespace

TBoardFrame::TBoardFrame(QWidget *parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Frame"));
  setFrameShape(QFrame::NoFrame);
  QFont coordinates(QStringLiteral("System"));
  coordinates.setPixelSize(15);
  coordinates.setBold(true);
  setFont(coordinates);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
}

void TBoardFrame::SetBevels(TBevelCut outer, TBevelCut inner, int bevelWidth, int borderWidth) {
  m_bevelOuter = outer;
  m_bevelInner = inner;
  m_bevelWidth = bevelWidth;
  m_borderWidth = borderWidth;
  update();
}

int TBoardFrame::Square() const {
  const auto *board = findChild<const TPaBoard *>(QString(), Qt::FindDirectChildrenOnly);
  // The board is looked for among direct children only.
  return board ? board->Square() : SquareSize;
}

int TBoardFrame::FittingSquare() const {
  // Room is the shorter side minus both margins: a 600×500 frame gives 404 pixels, so 50 per
  // square unless SquareSize is larger.
  const int room = std::min(width(), height()) - 2 * BoardMargin;
  return std::max<int>(SquareSize, room / 8);
}

QSize TBoardFrame::sizeHint() const {
  const int side = 8 * SquareSize + 2 * BoardMargin;
  return {side, side};
}

QRect TBoardFrame::BoardArea() const {
  const int board = 8 * Square();
  // The board is centred; an odd leftover pixel goes to the right and bottom because of integer
  // division.
  return {(width() - board) / 2, (height() - board) / 2, board, board};
}

void TBoardFrame::AlignControls() {
  // The square size has to be set first, because BoardArea reads it back from the board through
  // Square().
  if (auto *board = findChild<TPaBoard *>(QString(), Qt::FindDirectChildrenOnly)) board->SetSquareSize(FittingSquare());
  for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) child->setGeometry(BoardArea());
  update();
}

void TBoardFrame::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  AlignControls();
  emit Resized();
}

void TBoardFrame::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QColor face = palette().color(QPalette::Window);
  const QColor highlight = palette().color(QPalette::Light);
  const QColor shadow = palette().color(QPalette::Dark);
  const auto bevel = [&](QRect &rect, bool raised) {
    Frame3D(painter, rect, raised ? highlight : shadow, raised ? shadow : highlight, m_bevelWidth);
  };

  // Step 1. The outer edge of the frame.
  QRect r = rect();
  painter.fillRect(r, face);
  if (m_bevelOuter != bvNone) bevel(r, m_bevelOuter == bvRaised);
  Frame3D(painter, r, face, face, m_borderWidth);

  // Step 2. The edge around the board, 3 pixels out from it.
  const int s = Square();
  // Measured from the rectangle left inside the outer bevel and border, so this bevel sits 3
  // pixels outside the board.
  const int marginX = (r.width() - 8 * s) / 2 - 3;
  const int marginY = (r.height() - 8 * s) / 2 - 3;
  r.adjust(marginX, marginY, -marginX, -marginY);
  // This bevel is raised unless the outer one is lowered.
  bevel(r, m_bevelOuter != bvLowered);
  Frame3D(painter, r, face, face, m_borderWidth);
  if (m_bevelInner != bvNone) bevel(r, m_bevelInner == bvRaised);

  // Step 3. The coordinates, only where the margins leave room for them: white,
  // then grey one pixel to the right and below, so they look engraved.
  if (!Config.ShowCoordinates) return;
  const QFontMetrics metrics(font());
  const int h = metrics.height();
  // Labels are drawn only when both margins are wider than the font's height, so they never
  // overlap a bevel.
  if (marginX <= h || marginY <= h) return;
  const int w = metrics.horizontalAdvance(QLatin1Char('8'));
  // Reversed, the ranks run from '1' at the top and the files from 'H' at the left.
  const bool reversed = Config.BoardReversed != 0;
  const int bottom = r.bottom() + 1;
  painter.setFont(font());
  painter.setBackground(face);
  for (int pass = 0; pass < 2; ++pass) {
    const int shift = pass;
    painter.setPen(pass == 0 ? QColor(Qt::white) : QColor(CoordinateShadow));
    painter.setBackgroundMode(pass == 0 ? Qt::OpaqueMode : Qt::TransparentMode);
    for (int j = 0; j < 8; ++j) {
      const QChar rank(reversed ? u'1' + j : u'8' - j);
      const QChar file(reversed ? u'H' - j : u'A' + j);
      const int rankX = r.left() - 2 * w + 1;
      const int rankY = r.top() + 2 + j * s + s / 2 - h / 2;
      const int fileX = r.left() + j * s + s / 2 - w / 2;
      const int fileY = bottom + 2;
      painter.drawText(QPoint(rankX + shift, rankY + shift + metrics.ascent()), QString(rank));
      painter.drawText(QPoint(fileX + shift, fileY + shift + metrics.ascent()), QString(file));
    }
  }
}
