/*
 * Turns the seat's search reports and the built-in engine's evaluation terms into text in a dock
 * panel and into a side bar. Values arrive in engine units, 240 to a pawn, with large magnitudes
 * for mates. MateMoves, PanelValueText and WhiteShare convert them, and PanelUnits brings review
 * values into the same units so they take the same text path. The owner calls update at its own
 * rhythm; update refreshes the Why box through showWhy, then the read-outs, the line labels and
 * the attached ValueBar, whose share is always from White's side. The checkbox and the spin box
 * only pass their changes on as the panel's signals.
 */
#include "AnalysisPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EngineSeat.h"
#include "GameControl.h"

namespace {

// Engine units per pawn: a value of 204 reads as 0.85 pawns.
constexpr int32_t PawnValue = 240;
// Values beyond this are mates; the bar is full at five pawns.
constexpr int32_t MateThreshold = 20000;
// 1200 units; any value at or beyond this fills the bar completely to one side.
constexpr int32_t BarLimit = 5 * PawnValue;
// A mate delivered at ply p is worth MateValue - 128 (p + 1); the built-in
// engine gives a mate at once the whole MateValue.
constexpr int32_t MateValue = 32000;
// The typographic minus sign, so that negative values read "−0.40" and not with a hyphen.
const QChar Minus(0x2212);

}  // namespace

int MateMoves(int32_t value) {
  // Widened to 64 bits before taking the absolute value, so INT32_MIN cannot overflow.
  const int64_t magnitude = std::llabs(int64_t{value});
  if (magnitude <= MateThreshold) return 0;
  // Magnitudes above MateValue are cut to it, giving distance 0. For example, 31872 (a mate
  // delivered at ply 0) gives distance 128.
  const int distance = static_cast<int>(MateValue - std::min<int64_t>(magnitude, MateValue));
  // The mating side's last move is the move that mates (odd plies), the
  // mated side's the one before it: rounded up for the one, down for the other.
  if (value > 0) return std::max(1, (distance + 255) / 256);
  // For the mated side: -31744 gives distance 256, so -1. Both branches give at least one move, so
  // a mate value never yields 0. On the mating side, distance 128 gives (128 + 255) / 256 = 1.
  return -std::max(1, distance / 256);
}

QString PanelValueText(int32_t value, bool otherSide) {
  const int mate = MateMoves(value);
  // A mate takes its sign from MateMoves and any other value from its own sign; otherSide then
  // turns that sign over.
  const int sign = (mate != 0 ? (mate > 0 ? 1 : -1) : (value > 0 ? 1 : value < 0 ? -1 : 0)) * (otherSide ? -1 : 1);
  // Mates show their move count without a sign of their own. Other values are shown as absolute
  // pawns to two decimals, and the sign is added below.
  QString text = mate != 0 ? QStringLiteral("M%1").arg(std::abs(mate))
                           : QString::number(std::fabs(static_cast<double>(value)) / PawnValue, 'f', 2);
  // A value that rounds to nothing has no side.
  if (text == QLatin1String("0.00")) return text;
  // Only non-mate values get a plus sign, so a winning mate reads "M3" and a lost one "−M2". A
  // value of 1 rounds to "0.00" and has returned unsigned above.
  if (sign > 0 && mate == 0) text.prepend(QLatin1Char('+'));
  if (sign < 0) text.prepend(Minus);
  return text;
}

double WhiteShare(int32_t whiteValue) {
  // Any mate value pins the bar fully to the mating side.
  if (MateMoves(whiteValue) != 0) return whiteValue > 0 ? 1.0 : 0.0;
  // Clamped to ±1200 and mapped linearly onto 0..1: for example, 600 gives 0.5 + 600 / 2400 =
  // 0.75.
  return 0.5 + std::clamp(whiteValue, -BarLimit, BarLimit) / (2.0 * BarLimit);
}

ValueBar::ValueBar(QWidget *parent) : QWidget(parent) {
  setObjectName("ValueBar");
  setFixedWidth(12);
  setToolTip("White's share of the value");
  // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ValueBar::setShare(double whiteShare) {
  whiteShare = std::clamp(whiteShare, 0.0, 1.0);
  // An unchanged share schedules no repaint. Clamping first means values outside 0..1 compare as
  // their clamped ends.
  if (whiteShare == m_share) return;
  m_share = whiteShare;
  QWidget::update();
}

void ValueBar::setWhiteAtBottom(bool atBottom) {
  if (atBottom == m_whiteAtBottom) return;
  m_whiteAtBottom = atBottom;
  QWidget::update();
}

void ValueBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRect area = rect();
  painter.fillRect(area, QColor(40, 40, 40));
  // The white part's height is rounded to the nearest pixel: a height of 400 at share 0.75 gives
  // 300 pixels, taken from the bottom or the top.
  const int white = static_cast<int>(area.height() * m_share + 0.5);
  const QRect part =
      m_whiteAtBottom ? QRect(0, area.height() - white, area.width(), white) : QRect(0, 0, area.width(), white);
  painter.fillRect(part, Qt::white);
  // The level mark in the middle, and an edge against the window's grey.
  painter.setPen(QColor(200, 60, 40));
  painter.drawLine(0, area.height() / 2, area.width(), area.height() / 2);
  painter.setPen(QColor(110, 110, 110));
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}

AnalysisPanel::AnalysisPanel(QWidget *parent) : QDockWidget("Analysis", parent) {
  setObjectName("AnalysisPanel");
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  auto *body = new QWidget(this);
  body->setObjectName("AnalysisBody");
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(6, 4, 6, 4);

  m_value = new QLabel(body);
  m_value->setObjectName("PanelValue");
  QFont big = m_value->font();
  big.setBold(true);
  big.setPixelSize(20);
  m_value->setFont(big);
  layout->addWidget(m_value);

  auto *figures = new QFormLayout;
  figures->setContentsMargins(0, 0, 0, 0);
  // The lambda captures body and figures by reference, so it is only usable inside this
  // constructor.
  const auto figure = [&](const char *name, const QString &caption) {
    auto *label = new QLabel(body);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addRow(caption, label);
    return label;
  };
  m_depth = figure("PanelDepth", "Depth");
  m_nodes = figure("PanelNodes", "Nodes");
  m_speed = figure("PanelSpeed", "Nodes/s");
  layout->addLayout(figures);

  // One label per possible line; update clears the ones beyond what is shown.
  for (int i = 1; i <= engines::SearchInfo::MaxLines; ++i) {
    auto *line = new QLabel(body);
    line->setObjectName(QStringLiteral("PanelLine%1").arg(i));
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->setMinimumWidth(160);
    layout->addWidget(line);
    m_lineLabels << line;
  }
  m_why = new QGroupBox("Why", body);
  m_why->setObjectName("WhyBox");
  m_why->setToolTip("The built-in engine's own value of the position, from White's side");
  auto *whyGrid = new QGridLayout(m_why);
  whyGrid->setContentsMargins(6, 2, 6, 2);
  const auto whyLabel = [&](const QString &name, int row, int column) {
    auto *label = new QLabel(m_why);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    whyGrid->addWidget(label, row, column);
    return label;
  };
  whyGrid->addWidget(new QLabel("White", m_why), 0, 1, Qt::AlignRight);
  whyGrid->addWidget(new QLabel("Black", m_why), 0, 2, Qt::AlignRight);
  const char *const captions[] = {"Material", "Pawn structure", "Placement"};
  const char *const names[] = {"Material", "Pawns", "Placement"};
  // Pointers to the three member arrays, so that the loop fills m_whyMaterial[colour] and the
  // others; object names come out as, for example, "WhyPawnsBlack".
  QLabel **rows[] = {m_whyMaterial, m_whyPawns, m_whyPlacement};
  for (int row = 0; row < 3; ++row) {
    whyGrid->addWidget(new QLabel(captions[row], m_why), row + 1, 0);
    for (int colour = 0; colour < 2; ++colour)
      rows[row][colour] =
          whyLabel(QStringLiteral("Why%1%2").arg(QLatin1String(names[row]),
                                                 colour == 0 ? QStringLiteral("White") : QStringLiteral("Black")),
                   row + 1, colour + 1);
  }
  whyGrid->addWidget(new QLabel("Game stage", m_why), 4, 0);
  // The stage and the total have a single figure each, put in the third column.
  m_whyStage = whyLabel("WhyStage", 4, 2);
  whyGrid->addWidget(new QLabel("Total", m_why), 5, 0);
  m_whyTotal = whyLabel("WhyTotal", 5, 2);
  layout->addWidget(m_why);
  // The reviewed move that led to the position shown.
  m_review = new QLabel(body);
  m_review->setObjectName("LReviewMove");
  m_review->setWordWrap(true);
  m_review->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_review->setMinimumWidth(160);
  m_review->hide();
  layout->addWidget(m_review);
  layout->addStretch();

  m_sideToMove = new QCheckBox("Values for the side to move", body);
  m_sideToMove->setObjectName("SideToMoveBox");
  connect(m_sideToMove, &QCheckBox::toggled, this, &AnalysisPanel::sideToMoveToggled);
  layout->addWidget(m_sideToMove);
  auto *linesRow = new QHBoxLayout;
  auto *linesCaption = new QLabel("Lines", body);
  m_lines = new QSpinBox(body);
  m_lines->setObjectName("LinesEdit");
  m_lines->setRange(1, engines::SearchInfo::MaxLines);
  m_lines->setToolTip("Lines of an engine that offers MultiPV");
  // Stays disabled until update finds an engine that offers lines.
  m_lines->setEnabled(false);
  linesCaption->setBuddy(m_lines);
  connect(m_lines, &QSpinBox::valueChanged, this, &AnalysisPanel::linesChanged);
  linesRow->addWidget(linesCaption);
  linesRow->addWidget(m_lines);
  linesRow->addStretch();
  layout->addLayout(linesRow);
  setWidget(body);
}

void AnalysisPanel::setSideToMove(bool on) {
  // Blocking signals keeps a restored setting from emitting toggled, and so sideToMoveToggled, as
  // if the person had changed it.
  const QSignalBlocker quiet(m_sideToMove);
  m_sideToMove->setChecked(on);
}

void AnalysisPanel::setLines(int lines) {
  const QSignalBlocker quiet(m_lines);
  m_lines->setValue(lines);
}

bool AnalysisPanel::sideToMove() const { return m_sideToMove->isChecked(); }

int AnalysisPanel::lines() const { return m_lines->value(); }

void AnalysisPanel::clear() {
  for (QLabel *label : {m_value, m_depth, m_nodes, m_speed}) label->clear();
  for (QLabel *label : m_lineLabels) label->clear();
  // The bar is attached later and may be absent; with no value it returns to the level mark.
  if (m_bar) m_bar->setShare(0.5);
}

void AnalysisPanel::update(const GameControl &control) {
  // A hidden panel keeps its old read-outs and Why terms until an update arrives while it is
  // shown.
  if (isHidden()) return;
  showWhy(control);
  const TEngineSeat &seat = *control.seat();
  const bool offersLines = seat.OffersLines();
  m_lines->setEnabled(offersLines);
  const TEngineSeat::Analysis analysis = seat.AnalysisOf();
  // A search of another position has nothing to say about this one.
  if (analysis.lines.isEmpty() || !control.searchReadoutsShown()) {
    clear();
    return;
  }
  // The engine's values are for the side to move where it searched.
  const bool forWhite = !m_sideToMove->isChecked();
  // Values are flipped only when White's side is wanted and the search was made for Black to move.
  const bool flip = forWhite && analysis.side != QUILLON_WHITE;
  // A negative node count is read as a book move: the line values and the bar's share are
  // suppressed.
  const bool book = analysis.nodes < 0;
  const TEngineSeat::AnalysisLine &best = analysis.lines.first();
  m_value->setText(book ? QStringLiteral("book") : best.hasValue ? PanelValueText(best.value, flip) : QString());
  m_value->setToolTip(forWhite ? "from White's side" : "for the side to move");
  m_depth->setText(analysis.depth > 0 ? QString::number(analysis.depth) : QString());
  m_nodes->setText(analysis.nodes > 0 ? QString::number(analysis.nodes) : QString());
  m_speed->setText(analysis.nps > 0 ? QString::number(analysis.nps) : QString());
  // An engine without MultiPV shows only its first line, whatever the spin box holds.
  const int shown = offersLines ? m_lines->value() : 1;
  for (int i = 0; i < m_lineLabels.size(); ++i) {
    if (i >= shown || i >= analysis.lines.size()) {
      m_lineLabels[i]->clear();
      continue;
    }
    const TEngineSeat::AnalysisLine &line = analysis.lines[i];
    const QString value = line.hasValue && !book ? PanelValueText(line.value, flip) + QStringLiteral("  ") : QString();
    m_lineLabels[i]->setText(value + line.san);
  }
  if (m_bar) {
    // The bar ignores the checkbox: the value is turned to White's side whenever Black was to
    // move.
    const int32_t whiteValue = analysis.side == QUILLON_WHITE ? best.value : -best.value;
    m_bar->setShare(best.hasValue && !book ? WhiteShare(whiteValue) : 0.5);
  }
}

void AnalysisPanel::showWhy(const GameControl &control) {
  // m_whyTerms is left as it was while the panel is hidden, so whyTerms() can be older than the
  // position.
  if (isHidden()) return;
  m_whyTerms = control.evalTerms();
  if (!m_whyTerms) {
    for (QLabel **row : {m_whyMaterial, m_whyPawns, m_whyPlacement})
      for (int colour = 0; colour < 2; ++colour) row[colour]->clear();
    m_whyStage->clear();
    m_whyTotal->clear();
    return;
  }
  const QuillonEvalTerms &terms = *m_whyTerms;
  // Black's shares count against White: shown with their sign turned, so
  // that the six figures add up to the total.
  const auto share = [](QLabel *label, int32_t value, int colour) {
    label->setText(PanelValueText(colour == QUILLON_WHITE ? value : -value));
  };
  // White's sums add and Black's subtract: White material 2400 against Black's 2160, with the
  // other terms zero, shows "+10.00", "−9.00" and a total of "+1.00".
  int32_t total = 0;
  for (int colour = 0; colour < 2; ++colour) {
    share(m_whyMaterial[colour], terms.material[colour], colour);
    share(m_whyPawns[colour], terms.pawnStructure[colour], colour);
    share(m_whyPlacement[colour], terms.placement[colour], colour);
    const int32_t sum = terms.material[colour] + terms.pawnStructure[colour] + terms.placement[colour];
    total += colour == QUILLON_WHITE ? sum : -sum;
  }
  // The engine's scale: 47 with every piece on (more only after a promotion), 0 in a bare endgame.
  m_whyStage->setText(QStringLiteral("%1/47").arg(terms.gameStage));
  m_whyTotal->setText(PanelValueText(total));
}

void AnalysisPanel::closeEvent(QCloseEvent *event) {
  // The signal comes after the base class has handled the close, so the panel is already closing
  // when listeners hear it.
  QDockWidget::closeEvent(event);
  emit closedByPerson();
}

int32_t PanelUnits(const review::Value &value) {
  // A mate in n moves is the mating side's at ply 2n - 1, the mated side's at ply 2n.
  if (value.mate > 0) return MateValue - 256 * value.mate;
  if (value.mate < 0) return -(MateValue - 128 * (1 - 2 * value.mate));
  // 100 centipawns become 240 units, one pawn; the result is rounded to the nearest unit.
  return static_cast<int32_t>(std::lround(value.centipawns * 2.4));
}

void AnalysisPanel::showReview(const GameControl &control) {
  const std::optional<GameControl::ReviewedMove> move = control.reviewedMove();
  if (!move) {
    m_review->clear();
    m_review->hide();
    return;
  }
  // A mate on the board is no mate in some moves: it reads as what it is.
  const auto valueText = [](const review::Value &value) {
    // An unknown value reads "?" rather than a number.
    if (!value.known) return QStringLiteral("?");
    if (value.checkmate != 0) return QStringLiteral("mate");
    return PanelValueText(PanelUnits(value));
  };
  // Both values go through PanelUnits and PanelValueText, so they match the panel's own read-outs.
  QString text = QStringLiteral("Review: %1 before, %2 after").arg(valueText(move->before), valueText(move->after));
  const QString glyph = review::Glyph(move->mark);
  if (!glyph.isEmpty()) text += QStringLiteral(" (%1)").arg(glyph);
  if (!move->betterLine.isEmpty()) text += QStringLiteral("\nBetter: %1").arg(move->betterLine);
  m_review->setText(text);
  m_review->show();
}
