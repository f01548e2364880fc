/*
 * Plots one value per position of a reviewed game, with x the half-move index and y the value in
 * pawns, capped at Limit either way. setValues keeps the values and rebuilds the line from the
 * known ones, and clears the marker, so setSelected must follow it to mark a position. A left
 * click maps the pixel back to chart values and emits the nearest half-move index.
 */
#include "EvalGraph.h"

#include <QMouseEvent>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

EvalGraph::EvalGraph(QWidget *parent) : QChartView(parent) {
  setObjectName(QStringLiteral("EvalGraph"));
  auto *chart = new QChart;
  chart->legend()->hide();
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  m_line = new QLineSeries(chart);
  m_selected = new QScatterSeries(chart);
  m_selected->setMarkerSize(9);
  chart->addSeries(m_line);
  chart->addSeries(m_selected);
  m_x = new QValueAxis(chart);
  m_y = new QValueAxis(chart);
  m_x->setLabelFormat(QStringLiteral("%d"));
  m_x->setLabelsVisible(false);
  // Three ticks on the fixed range give labels at -5, 0 and +5.
  m_y->setRange(-Limit, Limit);
  m_y->setTickCount(3);
  m_y->setLabelFormat(QStringLiteral("%+.0f"));
  chart->addAxis(m_x, Qt::AlignBottom);
  chart->addAxis(m_y, Qt::AlignLeft);
  for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(m_line), static_cast<QAbstractSeries *>(m_selected)}) {
    series->attachAxis(m_x);
    series->attachAxis(m_y);
  }
  // The view came with a chart of its own, which it lets go of, undeleted, when given another.
  QChart *const empty = QChartView::chart();
  setChart(chart);
  delete empty;
  setRenderHint(QPainter::Antialiasing);
  setMinimumHeight(80);
  setToolTip(tr("The value after each move, White's side up; click to go to that position"));
  setValues({});
}

double EvalGraph::DrawnPawns(const review::Value &value) {
  // A mate for either side goes to the edge; otherwise centipawns over 100, clamped, so 730 is
  // drawn at 5 and -250 at -2.5.
  if (const int side = review::MatingSide(value); side != 0) return side > 0 ? Limit : -Limit;
  return std::clamp(value.centipawns / 100.0, -Limit, Limit);
}

void EvalGraph::setValues(const std::vector<review::Value> &values) {
  m_values = values;
  QList<QPointF> points;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i].known) points << QPointF(static_cast<double>(i), DrawnPawns(values[i]));
  m_line->replace(points);
  // The upper end is at least 1, so no values or one value still give a non-empty range.
  m_x->setRange(0, std::max<double>(1, static_cast<double>(values.size()) - 1));
  m_selected->clear();
}

void EvalGraph::setSelected(size_t halfMoves) {
  m_selected->clear();
  if (halfMoves < m_values.size() && m_values[halfMoves].known)
    m_selected->append(static_cast<double>(halfMoves), DrawnPawns(m_values[halfMoves]));
}

QList<QPointF> EvalGraph::points() const { return m_line->points(); }

std::optional<QPointF> EvalGraph::selectedPoint() const {
  if (m_selected->count() == 0) return std::nullopt;
  return m_selected->at(0);
}

QPoint EvalGraph::pixelOf(const QPointF &point) const { return mapFromScene(chart()->mapToPosition(point, m_line)); }

void EvalGraph::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && !m_values.empty()) {
    const QPointF value = chart()->mapToValue(mapToScene(event->position().toPoint()), m_line);
    const double last = static_cast<double>(m_values.size() - 1);
    // Clicks beyond either end clamp to the first or last position, and x 3.4 rounds to 3.
    emit positionClicked(static_cast<size_t>(std::lround(std::clamp(value.x(), 0.0, last))));
    event->accept();
    return;
  }
  // Other buttons, or a graph with no values, go to the view's own handling.
  QChartView::mousePressEvent(event);
}
