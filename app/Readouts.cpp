/*
 * Builds and refreshes the window's read-outs. The status bar shows positions seen, the current
 * root move, the value and the best line. The info panel shows player pictures with side-to-move
 * markers, both clocks, the given move list and the check or game-over text. The build methods
 * create the labels, and every show and update method dereferences them, so the build methods must
 * run first. update() is called repeatedly with a GameControl and pulls the engine seat's readout.
 * LastShownValue remembers the value last written, so the value label is rewritten only when the
 * value changes.
 */
#include "Readouts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cstdlib>

#include "EngineSeat.h"
#include "GameControl.h"
#include "Panels.h"
#include "PieceSets.h"

namespace {

// The player pictures: a person for a human side, a rook for the engine's.
QPixmap PersonPicture(int colour) {
  // A 40×40 transparent picture with a circle for the head and a closed curve for the body; colour
  // 0 is cream and any other colour is red.
  QPixmap picture(40, 40);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor fill = colour == 0 ? QColor(250, 240, 215) : QColor(200, 40, 30);
  painter.setPen(QPen(QColor(60, 40, 20), 1.5));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(13, 4, 14, 14));
  QPainterPath body;
  body.moveTo(5, 38);
  body.cubicTo(5, 24, 12, 20, 20, 20);
  body.cubicTo(28, 20, 35, 24, 35, 38);
  body.closeSubpath();
  painter.drawPath(body);
  return picture;
}

QPixmap RookPicture(int colour) {
  // This reads SquareSize and PieceImages, so the piece images must be loaded before the info
  // panel is built. The piece is drawn at 2,2 because a square is 4 wider than its image. Piece 3
  // is the rook. Scaling to 40 lets it fit the label whatever the board size.
  QImage image(SquareSize, SquareSize, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter painter(&image);
  DrawPiece(painter, QPoint(2, 2), 3, colour);
  painter.end();
  return QPixmap::fromImage(image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QLabel *Picture(QWidget *parent, const char *name, const QPixmap &pixmap) {
  auto *label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(pixmap);
  // A 42-pixel label leaves a one-pixel margin around each 40-pixel picture.
  label->setFixedSize(42, 42);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

QString ValueText(int32_t value, int32_t nodes) {
  QString text;
  // Values are in 1/256 of a pawn. Beyond ±25000 the value is shown as a mate count: 31808 gives
  // (32064−31808)/256 = 1, "Mate_1", and −31552 gives "-Mate_2". Otherwise 384 gives "1.50".
  if (std::abs(value) > 25000) {
    const int n = (32064 - std::abs(value)) / 256;
    text = (value > 0 ? QStringLiteral("Mate_") : QStringLiteral("-Mate_")) + QString::number(n);
  } else {
    text = QString::number(value / 256.0, 'f', 2);
  }
  // A near-zero value shows "==" once any positions were searched and nothing before that; a book
  // readout (negative nodes) replaces every other text.
  if (std::abs(value) < 10) text = nodes != 0 ? QStringLiteral("==") : QString();
  if (nodes < 0) text = QStringLiteral("book");
  return text;
}

QString NodesText(int32_t nodes, bool searching) {
  if (nodes <= 0) return {};
  // While searching, the count is shown rounded down to thousands, so 12345 shows "12000";
  // otherwise the exact count is shown. Zero and book counts show nothing.
  return QString::number(searching ? nodes / 1000 * 1000 : nodes);
}

Readouts::Readouts(QObject *parent) : QObject(parent) {}

void Readouts::buildStatusBar(QFrame *panel) {
  auto *layout = new QHBoxLayout(panel);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(2);
  // LNodes and CurLabel share this fixed 150-pixel panel at equal stretch.
  auto *nodePanel = Panel(panel, "NodePanel", QFrame::Panel, QFrame::Sunken);
  nodePanel->setFixedWidth(150);
  auto *nodeLayout = new QHBoxLayout(nodePanel);
  nodeLayout->setContentsMargins(3, 0, 3, 0);
  LNodes = new QLabel(nodePanel);
  LNodes->setObjectName("LNodes");
  LNodes->setToolTip("positions seen");
  CurLabel = new QLabel(nodePanel);
  CurLabel->setObjectName("CurLabel");
  nodeLayout->addWidget(LNodes, 1);
  nodeLayout->addWidget(CurLabel, 1);
  layout->addWidget(nodePanel);

  auto *panel7 = Panel(panel, "Panel7", QFrame::Panel, QFrame::Sunken);
  panel7->setFixedWidth(70);
  auto *valueLayout = new QHBoxLayout(panel7);
  valueLayout->setContentsMargins(3, 0, 3, 0);
  LValue = new QLabel(panel7);
  LValue->setObjectName("LValue");
  LValue->setToolTip("evaluation ");
  QFont bold = LValue->font();
  bold.setBold(true);
  LValue->setFont(bold);
  LValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  valueLayout->addWidget(LValue);
  layout->addWidget(panel7);

  auto *spacer = new QLabel(panel);
  spacer->setObjectName("Label2");
  spacer->setFixedWidth(4);
  layout->addWidget(spacer);

  LHint = new QLabel(panel);
  LHint->setObjectName("LHint");
  LHint->setToolTip("best line");
  LHint->setFrameShape(QFrame::Panel);
  LHint->setFrameShadow(QFrame::Sunken);
  // The minimum width of 1 lets a long best line be cut off instead of widening the window; the
  // stretch of 1 gives it all the remaining room.
  LHint->setMinimumWidth(1);
  layout->addWidget(LHint, 1);
}

void Readouts::buildInfoPanel(QFrame *panel, QWidget *moveList) {
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *panel3 = Panel(panel, "Panel3");
  panel3->setFixedHeight(59);
  panel3->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right-click on the players panel is passed on in screen coordinates for the caller's menu.
  connect(panel3, &QWidget::customContextMenuRequested, this,
          [this, panel3](const QPoint &at) { emit playersMenuRequested(panel3->mapToGlobal(at)); });
  auto *players = new QHBoxLayout(panel3);
  players->setContentsMargins(6, 2, 6, 2);
  W_ind = new QLabel(">", panel3);
  W_ind->setObjectName("W_ind");
  WHand = Picture(panel3, "WHand", PersonPicture(0));
  Wrook = Picture(panel3, "Wrook", RookPicture(0));
  BHand = Picture(panel3, "BHand", PersonPicture(1));
  BRook = Picture(panel3, "BRook", RookPicture(1));
  B_ind = new QLabel(">", panel3);
  B_ind->setObjectName("B_ind");
  QFont marker = W_ind->font();
  marker.setPixelSize(20);
  marker.setBold(true);
  W_ind->setFont(marker);
  B_ind->setFont(marker);
  players->addWidget(W_ind);
  players->addWidget(WHand);
  players->addWidget(Wrook);
  players->addStretch();
  players->addWidget(B_ind);
  players->addWidget(BHand);
  players->addWidget(BRook);
  layout->addWidget(panel3);

  auto *panel4 = Panel(panel, "Panel4");
  panel4->setFixedHeight(24);
  auto *clocks = new QHBoxLayout(panel4);
  clocks->setContentsMargins(8, 0, 8, 0);
  QFont clockFont = panel->font();
  clockFont.setPixelSize(18);
  ClockLabels[0] = new QLabel("0:0", panel4);
  ClockLabels[0]->setObjectName("LWTime");
  ClockLabels[0]->setToolTip("White time");
  ClockLabels[1] = new QLabel("0:0", panel4);
  ClockLabels[1]->setObjectName("LBTime");
  ClockLabels[1]->setToolTip("Black time");
  for (QLabel *label : ClockLabels) label->setFont(clockFont);
  clocks->addWidget(ClockLabels[0]);
  clocks->addStretch();
  clocks->addWidget(ClockLabels[1]);
  layout->addWidget(panel4);

  // The move list is taken into this layout between the clocks and the check text; the final
  // stretch keeps these panels at the top.
  layout->addWidget(moveList);

  CheckL = new QLabel(panel);
  CheckL->setObjectName("CheckL");
  CheckL->setAlignment(Qt::AlignCenter);
  CheckL->setStyleSheet("color: blue");
  // Word wrap lets long check or result text grow downwards instead of widening the panel.
  CheckL->setWordWrap(true);
  layout->addWidget(CheckL);
  layout->addStretch();
}

void Readouts::showPlayers(uint8_t mode, const QString &white, const QString &black) {
  // Each side shows the person when human and the rook otherwise; in analysis and two-player modes
  // both sides are human. An empty name clears that side's tooltip.
  const bool whiteHuman = mode == ModeKavrinBlack || mode == ModeTwoPlayers || mode == ModeAnalysis;
  const bool blackHuman = mode == ModeKavrinWhite || mode == ModeTwoPlayers || mode == ModeAnalysis;
  WHand->setVisible(whiteHuman);
  Wrook->setVisible(!whiteHuman);
  BHand->setVisible(blackHuman);
  BRook->setVisible(!blackHuman);
  const QString whiteTip = white.isEmpty() ? QString() : QStringLiteral("White: ") + white;
  const QString blackTip = black.isEmpty() ? QString() : QStringLiteral("Black: ") + black;
  for (QLabel *picture : {WHand, Wrook}) picture->setToolTip(whiteTip);
  for (QLabel *picture : {BHand, BRook}) picture->setToolTip(blackTip);
}

void Readouts::showSideToMove(uint8_t side) {
  // Any other value of `side` hides both markers.
  W_ind->setVisible(side == QUILLON_WHITE);
  B_ind->setVisible(side == QUILLON_BLACK);
}

void Readouts::showStatus(const QString &checkText, const QString &overText, bool over) {
  // The best-line label is overwritten only when the game is over; otherwise it keeps the engine's
  // line.
  if (over) LHint->setText(overText);
  CheckL->setText(checkText);
}

void Readouts::resetClocks() {
  // After this reset the next value is written again, unless it happens to equal 12000.
  LastShownValue = 12000;
  for (QLabel *label : ClockLabels) label->setText("0:0");
}

void Readouts::reset() {
  clearSearch();
  for (QLabel *label : ClockLabels) label->setText("0:00");
}

void Readouts::clearSearch() {
  LNodes->clear();
  LHint->clear();
  LValue->clear();
  CurLabel->clear();
  LastShownValue = 12000;
}

void Readouts::showClocks(const GameControl &control) {
  for (int side = 0; side < 2; ++side) ClockLabels[side]->setText(control.clockText(side));
}

void Readouts::update(const GameControl &control) {
  // 1. The clock of the side to move.
  const uint8_t side = control.clockSide();
  // Only the clock of the side to move is refreshed here; showClocks refreshes both.
  ClockLabels[side]->setText(control.clockText(side));
  // 2-3. A finished game keeps its words.
  const TEngineSeat::Readout readout = control.seat()->ReadoutOf(200);
  // The readout is taken before this check but is not used once the game is over.
  if (control.gameOver()) return;
  // Words of another position are not shown again once cleared.
  if (!control.searchReadoutsShown()) return;
  // 4. The best line, as much of it as fits 200 characters.
  LHint->setText(readout.line);
  // 5. The root move being searched, with the depth: "5:Nf3".
  if (!readout.current.isEmpty()) CurLabel->setText(readout.current);
  // 6. The value, when it changed or comes from the book.
  if (readout.hasValue && (readout.value != LastShownValue || readout.nodes < 0)) {
    LastShownValue = readout.value;
    LValue->setText(ValueText(LastShownValue, readout.nodes));
  }
  // 7. The positions seen.
  LNodes->setText(NodesText(readout.nodes, control.search() != GameControl::Search::None));
}

void Readouts::hideStatusForSetup() {
  // A second call before restoring would save the already cleared, empty texts.
  m_savedHint = LHint->text();
  m_savedCheck = CheckL->text();
  LHint->clear();
  CheckL->clear();
}

void Readouts::restoreStatusAfterSetup() {
  LHint->setText(m_savedHint);
  CheckL->setText(m_savedCheck);
}
