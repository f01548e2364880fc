/*
 * Builds a fixed-size promotion dialog with four 80×80 boxes and a Cancel button. The boxes have
 * no paint or mouse code of their own. The dialog filters their events, paints each box through
 * PaintBoxPaint and ends through Getme with the box's "Tag" property. That tag is the piece code
 * (2 queen, 3 rook, 4 bishop, 5 knight) and also the piece passed to DrawPiece. Cancel and reject
 * both end with NoPromotion. F1 opens help topic 403 instead of passing the key on.
 */
#include "PromoteDlg.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "PieceSets.h"
#include "platform/Help.h"

namespace {

constexpr int HelpPromote = 403;

// Where one box sits, and its tag, which is both the piece it draws and the dialog's result when
// it is clicked.
struct BoxPlace {
  const char *name;
  int left, top, tag;
};

constexpr BoxPlace BoxPlaces[4] = {
    {"PaintBox1", 16, 9, 2},    // queen
    {"PaintBox2", 105, 9, 3},   // rook
    {"PaintBox3", 16, 96, 4},   // bishop
    {"PaintBox4", 105, 96, 5},  // knight
};

}  // namespace

TPromote::TPromote(uint8_t side, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("Promote");
  setWindowTitle("Choose promote...");
  setFixedSize(202, 222);
  QFont font = this->font();
  font.setPixelSize(14);
  setFont(font);

  // Used as DrawPiece's colour; DrawPiece draws nothing for values outside 0..1.
  m_side = side;

  for (int i = 0; i < 4; ++i) {
    const BoxPlace &place = BoxPlaces[i];
    auto *box = new QWidget(this);
    box->setObjectName(place.name);
    box->setProperty("Tag", place.tag);
    box->setGeometry(place.left, place.top, 80, 80);
    // The box fills every pixel itself, so Qt need not erase it before painting.
    box->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without this filter the boxes would neither paint their piece nor end the dialog.
    box->installEventFilter(this);
    m_boxes[i] = box;
  }

  Cancel = new QPushButton("Cancel", this);
  Cancel->setObjectName("Cancel");
  Cancel->setGeometry(41, 190, 121, 25);
  // This keeps Cancel from becoming the default button that Enter presses when it has focus.
  Cancel->setAutoDefault(false);
  connect(Cancel, &QPushButton::clicked, this, [this] { done(NoPromotion); });

  // Centred on the primary screen rather than on the owner; the dialog keeps its default place
  // when there is no screen.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QWidget *TPromote::PaintBox(int tag) const {
  for (QWidget *box : m_boxes)
    if (box->property("Tag").toInt() == tag) return box;
  return nullptr;
}

// Escape ends with 1 instead of QDialog::Rejected (0), so callers see a single "no choice" value.
void TPromote::reject() { done(NoPromotion); }

void TPromote::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1) {
    platform::ShowHelp(HelpPromote);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TPromote::eventFilter(QObject *watched, QEvent *event) {
  auto *box = qobject_cast<QWidget *>(watched);
  // Only direct children of the dialog are handled. Only the four boxes have this filter
  // installed.
  if (box && box->parent() == this) {
    if (event->type() == QEvent::Paint) {
      PaintBoxPaint(box);
      // Returning true stops the box's own handling of the event.
      return true;
    }
    // The dialog ends on the press itself, with no release needed; a double-click counts as a
    // press.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      Getme(box);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPromote::PaintBoxPaint(QWidget *box) {
  // Drawn off screen first: the AND and OR of the piece need a raster picture.
  const QRect rect = box->rect();
  // An RGB32 image is used because DrawPiece's AND and OR raster operations need a raster target,
  // not the widget.
  QImage picture(rect.size(), QImage::Format_RGB32);
  picture.fill(palette().color(QPalette::Button));
  {
    QPainter painter(&picture);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(Qt::black);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    // The box is square, so the height serves for both axes: an 80-pixel box and a 60-pixel piece
    // give an offset of 10.
    const int offset = (rect.height() - PieceImages[0].width()) / 2;
    DrawPiece(painter, QPoint(offset, offset), box->property("Tag").toInt(), m_side);
  }
  QPainter painter(box);
  painter.drawImage(QPoint(0, 0), picture);
}

// The result is the box's tag, 2..5.
void TPromote::Getme(QWidget *box) { done(box->property("Tag").toInt()); }
