#pragma once

// The analysis panel: what the engine in the seat thinks, for a person to
// read: depth, value, positions seen and their rate, and the best line (up
// to three for a program offering MultiPV) in SAN with move numbers, the
// values from White's side unless the person asks for the side to move. A
// small bar beside the board shows the value as White's share. It shows
// what the seat reports, at the status bar's rhythm; it plays nothing.

#include <QDockWidget>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "Review.h"
#include "quillon_ext.h"

class GameControl;
class QGroupBox;
class QCheckBox;
class QLabel;
class QSpinBox;

// The panel's value of `value`, the engine's for the side to move (240 to a
// pawn, mates as the built-in engine gives them): pawns with two decimals and
// a sign ("+0.85", "−0.40", "0.00"), a mate as "M3" (the side mates in 3) or
// "−M2" (it is mated in 2). `otherSide`: the same value shown for the side
// not to move.
QString PanelValueText(int32_t value, bool otherSide = false);
// The moves to a mate of a mate value for the side it is given for:
// positive when that side mates, negative when it is mated; 0 for no mate.
int MateMoves(int32_t value);
// White's share of `whiteValue` (White's side) for the bar: 0.5 level, 1 and
// 0 at five pawns or a mate either way.
double WhiteShare(int32_t whiteValue);
// A reviewed value (White's side) in the panel's units, for PanelValueText.
int32_t PanelUnits(const review::Value &value);

// The bar beside the board: White's share in white, the rest dark, White's
// part at White's end of the board.
class ValueBar : public QWidget {
  Q_OBJECT
 public:
  explicit ValueBar(QWidget *parent = nullptr);
  void setShare(double whiteShare);
  void setWhiteAtBottom(bool atBottom);
  double share() const { return m_share; }
  bool whiteAtBottom() const { return m_whiteAtBottom; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  double m_share = 0.5;
  bool m_whiteAtBottom = true;
};

class AnalysisPanel : public QDockWidget {
  Q_OBJECT
 public:
  explicit AnalysisPanel(QWidget *parent = nullptr);

  // The bar the panel keeps up to date; the window places it.
  void attachBar(ValueBar *bar) { m_bar = bar; }
  // The settings as kept, shown without a signal.
  void setSideToMove(bool on);
  void setLines(int lines);
  bool sideToMove() const;
  int lines() const;
  // The read-outs of the seat's search, at the status bar's rhythm.
  void update(const GameControl &control);
  // Nothing shown: another position, no search yet.
  void clear();
  // "Why": the built-in engine's static value of the position shown, term by
  // term, from White's side (Black's shares with their sign turned), in
  // pawns; the total is their sum. Fetched when the engine is free, else
  // as kept from before its search.
  void showWhy(const GameControl &control);
  // The terms "Why" shows, or nothing.
  const std::optional<QuillonEvalTerms> &whyTerms() const { return m_whyTerms; }
  // The reviewed move that led to the position shown: the values before and
  // after it, from White's side, and the engine's better line; hidden without one.
  void showReview(const GameControl &control);

 signals:
  void sideToMoveToggled(bool on);
  void linesChanged(int lines);
  // The dock's own close button.
  void closedByPerson();

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  QLabel *m_value = nullptr;
  QLabel *m_depth = nullptr;
  QLabel *m_nodes = nullptr;
  QLabel *m_speed = nullptr;
  QList<QLabel *> m_lineLabels;
  QCheckBox *m_sideToMove = nullptr;
  QSpinBox *m_lines = nullptr;
  ValueBar *m_bar = nullptr;
  // "Why": [0] White's, [1] Black's material, pawn structure and placement.
  QGroupBox *m_why = nullptr;
  QLabel *m_whyMaterial[2] = {};
  QLabel *m_whyPawns[2] = {};
  QLabel *m_whyPlacement[2] = {};
  QLabel *m_whyStage = nullptr;
  QLabel *m_whyTotal = nullptr;
  std::optional<QuillonEvalTerms> m_whyTerms;
  QLabel *m_review = nullptr;
};
