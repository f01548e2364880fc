#pragma once

// The evaluation graph under the move list: one point for each position of
// a reviewed game, White's side up, the values clamped at five pawns either
// way and mates at the edges. The selected position is marked; a click walks
// to the position nearest to it.

#include <QtCharts/QChartView>
#include <cstddef>
#include <optional>
#include <vector>

#include "Review.h"

class QLineSeries;
class QScatterSeries;
class QValueAxis;

class EvalGraph : public QChartView {
  Q_OBJECT
 public:
  explicit EvalGraph(QWidget *parent = nullptr);

  // One value for each position, the start first; an unknown value leaves a gap.
  void setValues(const std::vector<review::Value> &values);
  // The position after `halfMoves` half-moves is marked; beyond the values, none is.
  void setSelected(size_t halfMoves);

  // What is drawn, for the tests: the points (x the half-moves, y the pawns
  // as drawn) and the marked one.
  QList<QPointF> points() const;
  std::optional<QPointF> selectedPoint() const;
  // Where a point lies in the widget.
  QPoint pixelOf(const QPointF &point) const;

  // The largest value drawn, in pawns.
  static constexpr double Limit = 5.0;
  static double DrawnPawns(const review::Value &value);

 signals:
  void positionClicked(size_t halfMoves);

 protected:
  void mousePressEvent(QMouseEvent *event) override;

 private:
  QLineSeries *m_line = nullptr;
  QScatterSeries *m_selected = nullptr;
  QValueAxis *m_x = nullptr;
  QValueAxis *m_y = nullptr;
  std::vector<review::Value> m_values;
};
