#pragma once

// The read-outs: the info panel (who plays, whose turn it is, the clocks, the
// check line around the move list) and the status bar (positions seen, the
// root move searched, the value, the best line or the end of the game). They
// show what the game control reports and what the engine seat reads out.

#include <QObject>
#include <QString>
#include <cstdint>

class GameControl;
class QFrame;
class QLabel;
class QPoint;
class QWidget;

// The read-out texts of the status bar.
// The evaluation: "Mate_n", two decimals of a pawn, "==" for a level score,
// "book" for a book move (nodes negative).
QString ValueText(int32_t value, int32_t nodes);
// The node count: exact after a search, rounded down to thousands during one.
QString NodesText(int32_t nodes, bool searching);

class Readouts : public QObject {
  Q_OBJECT
 public:
  explicit Readouts(QObject *parent = nullptr);

  // The info panel, with `moveList` between the clocks and the check line.
  void buildInfoPanel(QFrame *panel, QWidget *moveList);
  void buildStatusBar(QFrame *panel);

  // The pictures of who plays each side in `mode`, their tool tips naming
  // the players when names are given.
  void showPlayers(uint8_t mode, const QString &white = {}, const QString &black = {});
  void showSideToMove(uint8_t side);
  // The check line, and the words of a finished game in the status bar.
  void showStatus(const QString &checkText, const QString &overText, bool over);
  // A new game: the clocks at zero, and the value shown anew.
  void resetClocks();
  // Everything empty (UpdateReadouts with reset).
  void reset();
  // The search's words only: those of another position.
  void clearSearch();
  // Both clocks as they stand.
  void showClocks(const GameControl &control);
  // The clock of the side to move and the search's read-outs (UpdateReadouts).
  void update(const GameControl &control);
  // The status bar's words, kept while a position is set up and given back
  // when setup mode is left unchanged.
  void hideStatusForSetup();
  void restoreStatusAfterSetup();

 signals:
  // The player pictures' pop-up menu, at this global position.
  void playersMenuRequested(const QPoint &at);

 private:
  QLabel *LNodes = nullptr;
  QLabel *CurLabel = nullptr;
  QLabel *LValue = nullptr;
  QLabel *LHint = nullptr;
  QLabel *CheckL = nullptr;
  QLabel *ClockLabels[2] = {};  // LWTime, LBTime
  QLabel *WHand = nullptr;
  QLabel *Wrook = nullptr;
  QLabel *BHand = nullptr;
  QLabel *BRook = nullptr;
  QLabel *W_ind = nullptr;
  QLabel *B_ind = nullptr;
  int32_t LastShownValue = 12000;
  QString m_savedHint, m_savedCheck;
};
