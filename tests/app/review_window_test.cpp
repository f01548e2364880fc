// Game → Review game in the window: a short game with a hung queen reviewed
// by quillon-uci and by Debian's Stockfish, its marks in the move list, the
// graph walking through it and the panel telling the better move; and a
// review given up by Cancel, a move, a take-back or a new game.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <cstdlib>
#include <utility>

#include "EngineSeat.h"
#include "EvalGraph.h"
#include "GameControl.h"
#include "dialog_support.h"
#include "engines/EngineList.h"
#include "window_support.h"

using namespace window;

namespace {

// 4... Qg5?? hangs the queen to 5. Nxg5.
const std::initializer_list<const char *> HungQueen = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4",
                                                       "f8c5", "c2c3", "d8g5", "f3g5"};

QString Stockfish() {
  return QStandardPaths::findExecutable(QStringLiteral("stockfish"), engines::EngineSearchFolders());
}

}  // namespace

class ReviewWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetConfigPath(folder.filePath("kavrin.cfg"));
    window->Game()->setReviewProgram(QStringLiteral(KAVRIN_QUILLON_UCI));
  }
  // Game → Review game, answered with `seconds` a position.
  void StartReview(double seconds = 0.3) {
    // The seconds typed over the default, then OK.
    WhenShown<QInputDialog>([seconds](QInputDialog &dialog) {
      auto *field = dialog.findChild<QDoubleSpinBox *>();
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->text(), "0.3") << "the default";
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(field, QString::number(seconds, 'f', 1));
      Click(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    });
    Item("ReviewGame1")->trigger();
    Activate();  // after the dialog
  }
  // A review's positions are answered by a program of their own, started for
  // it: slow to come under a sanitizer on a loaded machine.
  static constexpr int ReviewBound = 120000;
  bool WaitForReview() {
    return WaitFor([&] { return !window->Game()->reviewRunning() && !window->Game()->review().empty(); }, ReviewBound);
  }
  EvalGraph *Graph() { return window->findChild<EvalGraph *>("EvalGraph1"); }
  // The marks the list shows, one a listed half-move ("" for none).
  QStringList ListedMarks() {
    QStringList marks;
    for (int i = 0; i < window->Game()->halfMoveCount(); ++i) {
      const QString text = Cell(i / 2, 1 + i % 2);
      const qsizetype end = text.size();
      qsizetype start = end;
      while (start > 0 && (text[start - 1] == '?' || text[start - 1] == '!')) --start;
      marks << text.mid(start);
    }
    return marks;
  }
  void ClickGraphPoint(int index) {
    const QList<QPointF> points = Graph()->points();
    ASSERT_LT(index, points.size());
    QTest::mouseClick(Graph()->viewport(), Qt::LeftButton, {}, Graph()->pixelOf(points[index]));
  }

  QTemporaryDir folder;
};

// The same review by either engine: Stockfish when it is the chosen engine.
class WholeGameReview : public ReviewWindowTest, public ::testing::WithParamInterface<const char *> {};

// Stockfish as the chosen engine where it is the row's.
#define CHOOSE_THE_ROWS_ENGINE()                                                                           \
  if (QLatin1String(GetParam()) == QLatin1String("stockfish")) {                                           \
    if (Stockfish().isEmpty()) GTEST_SKIP() << "stockfish is not installed (scripts/deps.sh installs it)"; \
    const engines::EngineEntry entry{"stockfish", engines::JoinCommand({Stockfish()}), {}, false};         \
    engines::EngineChoice choice;                                                                          \
    choice.added << entry;                                                                                 \
    choice.chosen = entry.name;                                                                            \
    choice.settings = engines::EngineSettings{false, 0, 1, 16};                                            \
    window->Game()->seat()->SetChoice(choice, entry);                                                      \
    ASSERT_TRUE(window->Game()->seat()->External());                                                       \
  }

TEST_P(WholeGameReview, MarksTheBlunderAndWalksByTheGraph) {
  CHOOSE_THE_ROWS_ENGINE();
  Drag(HungQueen);
  if (HasFatalFailure()) return;
  StartReview();
  ASSERT_TRUE(window->Game()->reviewRunning());
  EXPECT_TRUE(Shown("ReviewRunning")) << "the progress bar while it runs";
  EXPECT_FALSE(Graph()->isVisible());
  ASSERT_TRUE(WaitForReview());
  EXPECT_EQ(messages.seen.size(), 0u);
  EXPECT_FALSE(Shown("ReviewRunning"));

  const QStringList none = {"", "", "", "", "", "", "", "", ""};
  QStringList expected = none;
  expected[7] = "??";
  EXPECT_EQ(ListedMarks(), expected);
  // Either notation carries the marks: after Black's 4th move.
  const QString described = Cell(3, 2);
  EXPECT_TRUE(described.endsWith("??")) << described.toStdString();
  Item("StandardNotation1")->trigger();
  EXPECT_EQ(Cell(3, 2), "Qg5??");
  EXPECT_EQ(ListedMarks(), expected);
  Item("StandardNotation1")->trigger();
  EXPECT_EQ(Cell(3, 2), described);

  ASSERT_TRUE(Graph()->isVisible());
  ASSERT_EQ(Graph()->points().size(), 10);
  ASSERT_TRUE(Graph()->selectedPoint().has_value());
  EXPECT_EQ(Graph()->selectedPoint()->x(), 9);
  EXPECT_TRUE(Shown("LReviewSummary"));
  EXPECT_TRUE(Text("LReviewSummary").contains("Black: 0 inaccuracies, 0 mistakes, 1 blunder"))
      << Text("LReviewSummary").toStdString();
  EXPECT_TRUE(Text("LReviewSummary").contains("White: 0 inaccuracies, 0 mistakes, 0 blunders"));

  // Back to the position after 2... Nc6 by the graph: the board, the list and the mark follow.
  ClickGraphPoint(4);
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  EXPECT_EQ(EngineFen(), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w");
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_EQ(Moves()->currentRow(), 1);
  EXPECT_EQ(Moves()->currentColumn(), 2);
  EXPECT_EQ(Graph()->selectedPoint()->x(), 4);
  EXPECT_TRUE(window->Game()->looking());

  // Forward into the moves waiting for Redo, to the blunder: the panel tells it.
  ClickGraphPoint(8);
  ASSERT_EQ(window->Game()->halfMoveCount(), 8);
  EXPECT_EQ(Graph()->selectedPoint()->x(), 8);
  EXPECT_EQ(ListedMarks(), expected.mid(0, 8));
  const QString panel = window->findChild<QLabel *>("LReviewMove")->text();
  const QRegularExpression told(
      QStringLiteral("^Review: (0\\.00|[+\\x{2212}]\\d+\\.\\d\\d) before, \\+\\d+\\.\\d\\d after "
                     "\\(\\?\\?\\)\\nBetter: 4\\.\\.\\. \\S"));
  EXPECT_TRUE(told.match(panel).hasMatch()) << panel.toStdString();
  EXPECT_FALSE(panel.contains("Better: 4... Qg5")) << panel.toStdString();
  if (QLatin1String(GetParam()) == QLatin1String("quillon-uci")) {
    if (!Item("AnalysisPanel1")->isChecked()) Item("AnalysisPanel1")->trigger();
    ASSERT_TRUE(WaitFor([&] { return window->findChild<QLabel *>("LReviewMove")->isVisible(); }));
    EXPECT_TRUE(SaveScreenshot(*window, "review"));
  }
  // Walking keeps the review; a move after the line's end drops it.
  Key(Qt::Key_End);
  ASSERT_EQ(window->Game()->halfMoveCount(), 9);
  EXPECT_EQ(ListedMarks(), expected);
  Drag({"g8f6"});
  EXPECT_TRUE(window->Game()->review().empty());
  EXPECT_EQ(ListedMarks(), none + QStringList{""});
  EXPECT_FALSE(Graph()->isVisible());
  EXPECT_FALSE(Shown("LReviewSummary"));
}

// 5... Bxd1 lets White mate in two (6. Bxf7+ Ke7 7. Nd5#): a blunder as
// players mark it, whatever the chances say; the position after the mate is
// White's by the rules, with no engine asked, as the graph, the panel and the
// saved file show.
TEST_P(WholeGameReview, AGameEndingInMateIsMarkedAndValuedToItsEnd) {
  CHOOSE_THE_ROWS_ENGINE();
  Drag({"e2e4", "e7e5", "g1f3", "d7d6", "f1c4", "c8g4", "b1c3", "g7g6", "f3e5", "g4d1", "c4f7", "e8e7", "c3d5"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(window->Game()->gameOver());
  StartReview();
  ASSERT_TRUE(WaitForReview());
  EXPECT_EQ(messages.seen.size(), 0u);
  const QStringList marks = ListedMarks();
  ASSERT_EQ(marks.size(), 13);
  EXPECT_EQ(marks[9], "??") << "5... Bxd1 " << marks.join(u' ').toStdString();
  EXPECT_EQ(marks[11], "") << "6... Ke7, the only move";
  const std::vector<review::Value> values = window->Game()->reviewValues();
  ASSERT_EQ(values.size(), 14u);
  EXPECT_EQ(values[13], review::Value::Checkmate(true));
  EXPECT_EQ(values[12], review::Value::Mate(1));
  ASSERT_TRUE(Graph()->isVisible());
  EXPECT_EQ(Graph()->points().size(), 14) << "a point for the position after the mate";
  const QString panel = window->findChild<QLabel *>("LReviewMove")->text();
  EXPECT_TRUE(panel.startsWith("Review: M1 before, mate after")) << panel.toStdString();

  const QString path = folder.filePath("mated.pgn");
  WhenShown<QFileDialog>([path](QFileDialog &dialog) { ChooseFile(dialog, path); });
  Item("SaveAs1")->trigger();
  QFile file(path);
  ASSERT_TRUE(WaitFor([&] { return file.exists() && file.size() > 0; }));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll()).replace(u'\n', u' ');
  EXPECT_TRUE(text.contains("Nd5# {[%eval #+0]} 1-0")) << text.toStdString();
  EXPECT_TRUE(text.contains("Bxd1 $4 {[%eval #2]}")) << text.toStdString();
  EXPECT_FALSE(text.contains("#1]} 1-0")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, WholeGameReview, ::testing::Values("quillon-uci", "stockfish"), [](const auto &row) {
  return std::string(row.param) == "stockfish" ? "Stockfish" : "Quillon";
});

// Whatever ends a review running leaves no engine at it, no progress after
// it and no marks.
// A review saved goes into the PGN as files write one ([%eval] comments, the
// NAG, the better line as a variation), which pgn-extract accepts; opened
// again, the values, the marks and the graph are back without a new review.
TEST_F(ReviewWindowTest, ASavedReviewIsOpenedAgainWithoutAnalysing) {
  Drag(HungQueen);
  if (HasFatalFailure()) return;
  StartReview(0.2);
  ASSERT_TRUE(WaitForReview());
  const std::vector<review::Value> values = window->Game()->reviewValues();
  const QStringList marks = ListedMarks();
  ASSERT_EQ(marks[7], "??");
  const QString better = window->Game()->review()[7].bestMove;

  const auto choose = [](const QString &path) {
    WhenShown<QFileDialog>([path](QFileDialog &dialog) { ChooseFile(dialog, path); });
  };
  const QString path = folder.filePath("reviewed.pgn");
  choose(path);
  Item("SaveAs1")->trigger();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Lines break between tokens wherever the limit falls.
  const QString text = QString::fromUtf8(file.readAll()).replace(u'\n', u' ');
  EXPECT_TRUE(text.contains("Qg5 $4 {[%eval ")) << text.toStdString();
  EXPECT_TRUE(text.contains(" (4... ")) << "the better line\n" << text.toStdString();
  EXPECT_EQ(text.count("[%eval "), 10) << "the start's value and one after each move";
  const std::string check = std::string(KAVRIN_PGN_EXTRACT) + " --quiet -s -o '" + path.toStdString() + ".out' '" +
                            path.toStdString() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0);
  QFile extracted(path + ".out");
  ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
  EXPECT_TRUE(extracted.readAll().contains("$4")) << "pgn-extract keeps the review";

  Item("NewGame1")->trigger();
  ASSERT_TRUE(window->Game()->review().empty());
  choose(path);
  Item("Open1")->trigger();
  ASSERT_NO_FATAL_FAILURE(Activate());
  ASSERT_EQ(window->Game()->halfMoveCount(), 9);
  EXPECT_FALSE(window->Game()->reviewRunning()) << "read, not analysed again";
  EXPECT_EQ(window->Game()->reviewValues(), values);
  EXPECT_EQ(ListedMarks(), marks);
  EXPECT_EQ(window->Game()->review()[7].bestMove, better);
  ASSERT_TRUE(Graph()->isVisible());
  EXPECT_EQ(Graph()->points().size(), 10);
}

TEST_F(ReviewWindowTest, CancelMovesAndNewGamesEndAReviewRunning) {
  const struct {
    const char *name;
    std::function<void()> end, after;
  } enders[] = {
      {"Cancel", [&] { QTest::mouseClick(window->findChild<QPushButton *>("ReviewCancel"), Qt::LeftButton); }, {}},
      {"a move", [&] { Drag({"g8f6"}); }, {}},
      {"a take-back", [&] { Item("Undo1")->trigger(); }, {}},
      {"a game pasted",
       [&] {
         QGuiApplication::clipboard()->setText("1. d4 d5 2. c4 e6 *\n");
         Item("Paste1")->trigger();
         ASSERT_EQ(window->Game()->halfMoveCount(), 4);
       },
       {}},
      {"setup mode", [&] { Item("Boardsetup1")->trigger(); }, [&] { Item("AbortSetup1")->trigger(); }},
      {"a new game", [&] { Item("NewGame1")->trigger(); }, {}},
  };
  QSignalSpy progress(window->Game(), &GameControl::reviewProgress);
  // A review given up says nothing more: the first word after it is the
  // next review's first position, which its own program is slower to give
  // than the one given up would have been with its next.
  qsizetype ended = -1;
  const auto startAndWait = [&] {
    if (window->Game()->halfMoveCount() == 0) Drag(HungQueen);
    if (HasFatalFailure()) return;
    StartReview(0.2);
    ASSERT_TRUE(window->Game()->reviewRunning());
    const qsizetype before = progress.size();
    ASSERT_TRUE(WaitFor([&] { return progress.size() > before; }, ReviewBound));
    if (ended >= 0) {
      ASSERT_GT(progress.size(), ended);
      EXPECT_EQ(progress.at(ended).at(0).toInt(), 1) << "a word of the review given up";
    }
  };
  for (const auto &ender : enders) {
    SCOPED_TRACE(ender.name);
    ASSERT_NO_FATAL_FAILURE(startAndWait());
    // Walking through the game leaves it running.
    Key(Qt::Key_Home);
    Key(Qt::Key_End);
    EXPECT_TRUE(window->Game()->reviewRunning());
    ender.end();
    EXPECT_FALSE(window->Game()->reviewRunning());
    EXPECT_FALSE(window->Game()->reviewer().running());
    EXPECT_FALSE(Shown("ReviewRunning"));
    ended = progress.size();
    EXPECT_TRUE(window->Game()->review().empty());
    EXPECT_EQ(ListedMarks().join(""), "");
    EXPECT_FALSE(Graph()->isVisible());
    if (ender.after) ender.after();
  }
  SCOPED_TRACE("after the last");
  ASSERT_NO_FATAL_FAILURE(startAndWait());
  Item("NewGame1")->trigger();
}

// A review read with a game shows without an engine, when it fits the line;
// without quillon-uci the built-in engine cannot review, and says so.
TEST_F(ReviewWindowTest, ReviewsSetFromOutsideAndNoProgram) {
  Drag({"e2e4", "e7e5", "g1f3"});
  if (HasFatalFailure()) return;
  using review::Value;
  std::vector<review::PositionReview> positions = {
      {Value::Centipawns(20), "e2e4", {"e2e4", "e7e5"}},
      {Value::Centipawns(30), "e7e5", {}},
      {Value::Centipawns(25), "b1c3", {"b1c3", "g8f6"}},
      {Value::Centipawns(-150), "b8c6", {}},  // 2. Nf3 cost White a quarter of its chances: ?
  };
  EXPECT_FALSE(window->Game()->setReview({positions.begin(), positions.end() - 1})) << "one position short";
  EXPECT_EQ(ListedMarks().join(""), "");
  ASSERT_TRUE(window->Game()->setReview(positions));
  EXPECT_EQ(ListedMarks(), (QStringList{"", "", "?"}));
  EXPECT_EQ(window->Game()->reviewMarks(),
            (std::vector<review::Mark>{review::Mark::None, review::Mark::None, review::Mark::Mistake}));
  EXPECT_TRUE(Graph()->isVisible());
  EXPECT_EQ(Graph()->points().size(), 4);
  EXPECT_EQ(Graph()->selectedPoint()->x(), 3);
  EXPECT_EQ(window->findChild<QLabel *>("LReviewMove")->text(),
            QString::fromUtf8("Review: +0.25 before, \u22121.50 after (?)\nBetter: 2. Nc3 Nf6"));
  EXPECT_TRUE(Text("LReviewSummary").contains("White: 0 inaccuracies, 1 mistake, 0 blunders"));
  Key(Qt::Key_Left);
  EXPECT_EQ(ListedMarks(), (QStringList{"", ""}));
  EXPECT_EQ(Graph()->selectedPoint()->x(), 2);
  EXPECT_EQ(window->findChild<QLabel *>("LReviewMove")->text(), "Review: +0.30 before, +0.25 after");

  window->Game()->setReviewProgram({});
  const ScopedEnvironment path("PATH", folder.path());
  StartReview();
  EXPECT_FALSE(window->Game()->reviewRunning());
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_TRUE(messages.seen[0].text.contains("quillon-uci")) << messages.seen[0].text.toStdString();
  EXPECT_EQ(window->Game()->reviewValues().size(), 4u) << "the review read stays";
}

// A game that starts with Black to move, reviewed: the marks stand on the
// moves that cost their mover (Black's first), the summary counts them for
// the side that played them and gives the average loss in pawns, and the
// game written back carries each NAG on its own move.
TEST_F(ReviewWindowTest, AGameStartingWithBlackIsMarkedForTheRightSide) {
  // After 1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3; 4... Qg5?? hangs the queen.
  QGuiApplication::clipboard()->setText("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R b KQkq - 0 4");
  Item("Paste1")->trigger();
  ASSERT_EQ(window->Game()->halfMoveCount(), 0);
  Drag({"d8g5", "f3g5", "g8f6"});
  if (HasFatalFailure()) return;
  // quillon-uci behind a script that keeps what it is told.
  const QString told = folder.filePath("told.txt");
  const QString script = folder.filePath("reviewer.sh");
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The engine takes the script's place, so that it ends when told to quit.
    file.write("#!/bin/bash\nexec '" + QByteArray(KAVRIN_QUILLON_UCI) + "' < <(tee -a '" + told.toUtf8() + "')\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
  }
  window->Game()->setReviewProgram(script);
  StartReview(0.4);
  ASSERT_TRUE(WaitForReview());
  EXPECT_EQ(messages.seen.size(), 0u);
  EXPECT_EQ(ListedMarks(), (QStringList{"??", "", ""}));
  // Each position from the game's own start, for the time typed.
  // The copy of what the engine was told may trail its answers a little.
  QString commands;
  WaitFor([&] {
    QFile log(told);
    if (log.open(QIODevice::ReadOnly)) commands = QString::fromUtf8(log.readAll());
    return commands.count("\ngo ") >= 4;
  });
  const QString start = "position fen r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R b KQkq - 0 4";
  for (const QString &position :
       {start, start + " moves d8g5", start + " moves d8g5 f3g5", start + " moves d8g5 f3g5 g8f6"})
    EXPECT_TRUE(commands.contains(position + "\n")) << position.toStdString() << "\n" << commands.toStdString();
  EXPECT_EQ(commands.count("go movetime 400\n"), 4) << commands.toStdString();
  const std::vector<review::Value> values = window->Game()->reviewValues();
  ASSERT_EQ(values.size(), 4u);
  EXPECT_GT(values[1].centipawns, 500) << "White's view: a queen up for White after 4... Qg5";

  // White made one move, Nxg5, which lost nothing; Black's two lost a queen between them.
  const QString summary = Text("LReviewSummary");
  const QRegularExpression line(
      QStringLiteral("^White: 0 inaccuracies, 0 mistakes, 0 blunders; (\\d+\\.\\d\\d) lost a move\\n"
                     "Black: 0 inaccuracies, 0 mistakes, 1 blunder; (\\d+\\.\\d\\d) lost a move$"));
  const QRegularExpressionMatch read = line.match(summary);
  ASSERT_TRUE(read.hasMatch()) << summary.toStdString();
  EXPECT_LT(read.captured(1).toDouble(), 1.0) << "pawns a move";
  EXPECT_GE(read.captured(2).toDouble(), 3.0) << "half a queen and more a move, in pawns";
  EXPECT_LE(read.captured(2).toDouble(), 10.0) << "pawns a move";

  Item("CopyGame1")->trigger();
  const QString written = QGuiApplication::clipboard()->text().replace(u'\n', u' ');
  EXPECT_TRUE(
      written.contains(QRegularExpression(QStringLiteral("\\} 4\\.\\.\\. Qg5 \\$4 \\{\\[%eval \\d+\\.\\d\\d\\]\\}"))))
      << written.toStdString();
  EXPECT_EQ(written.count(u'$'), 1) << written.toStdString();
}

// A review other programs wrote (lichess's `[%eval -1.05]` and `#-3`, and
// values with the search depth after them, `[%eval 0.17,20]`) in a game
// that starts with Black to move: each value is read for its own position,
// the marks fall on the moves that earned them, and the summary, the panel
// and the graph tell the same as the file.
TEST_F(ReviewWindowTest, AReviewOtherProgramsWroteIsReadForTheRightMoves) {
  QGuiApplication::clipboard()->setText(
      "[Event \"casual\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
      "[FEN \"r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R b KQkq - 0 4\"]\n\n"
      "{[%eval 0.17,20]} 4... Qg5 {[%eval 5.62,18]} (4... Nf6 5. d4) 5. Nxg5 { [%eval 5.8] [%clk 0:04:58] }\n"
      "5... Nf6 {[%eval 5.70]} 6. d3 {[%eval 3.0,21]} h6 { [%eval -1.05] } 7. Nxf7 { [%eval #-3] } *\n");
  Item("Paste1")->trigger();
  ASSERT_EQ(window->Game()->halfMoveCount(), 6);
  EXPECT_FALSE(window->Game()->reviewRunning()) << "read, not analysed";
  using review::Value;
  EXPECT_EQ(
      window->Game()->reviewValues(),
      (std::vector<Value>{Value::Centipawns(17), Value::Centipawns(562), Value::Centipawns(580), Value::Centipawns(570),
                          Value::Centipawns(300), Value::Centipawns(-105), Value::Mate(-3)}));
  // 4... Qg5 gave Black's chances away, 6. d3 a tenth of White's, 7. Nxf7 walked into a mate.
  EXPECT_EQ(ListedMarks(), (QStringList{"??", "", "", "?!", "", "??"}));
  // White lost 0, 2.70 and 8.95 (a mate counts as ten pawns), Black 5.45, 0 and 0.
  EXPECT_EQ(Text("LReviewSummary"),
            "White: 1 inaccuracy, 0 mistakes, 1 blunder; 3.88 lost a move\n"
            "Black: 0 inaccuracies, 0 mistakes, 1 blunder; 1.82 lost a move");
  ASSERT_TRUE(Graph()->isVisible());
  EXPECT_EQ(Graph()->points(), (QList<QPointF>{{0, 0.17},
                                               {1, EvalGraph::Limit},
                                               {2, EvalGraph::Limit},
                                               {3, EvalGraph::Limit},
                                               {4, 3.0},
                                               {5, -1.05},
                                               {6, -EvalGraph::Limit}}));
  QLabel *panel = window->findChild<QLabel *>("LReviewMove");
  EXPECT_EQ(panel->text(), QString::fromUtf8("Review: \u22121.05 before, \u2212M3 after (?\?)"));
  Key(Qt::Key_Home);
  Key(Qt::Key_Right);
  ASSERT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_EQ(panel->text(), "Review: +0.17 before, +5.62 after (?\?)\nBetter: 4... Nf6 5. d4");
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  EXPECT_EQ(panel->text(), "Review: +5.70 before, +3.00 after (?!)");

  // Written back as this program writes a review: the NAGs on their moves,
  // and the clock comment beside its value.
  Key(Qt::Key_End);
  ASSERT_EQ(window->Game()->halfMoveCount(), 6);
  Item("CopyGame1")->trigger();
  const QString written = QGuiApplication::clipboard()->text().replace(u'\n', u' ');
  EXPECT_TRUE(written.contains(
      "{[%eval 0.17]} 4... Qg5 $4 {[%eval 5.62]} (4... Nf6 5. d4) 5. Nxg5 {[%eval 5.80] [%clk 0:04:58]} "
      "5... Nf6 {[%eval 5.70]} 6. d3 $6 {[%eval 3.00]} 6... h6 {[%eval -1.05]} 7. Nxf7 $4 "
      "{[%eval #-3]} *"))
      << written.toStdString();
}

namespace {

// The columns of a picture's ink in `area`: the first and the last column
// with a dark pixel ({-1, -1} for none).
std::pair<int, int> InkColumns(const QImage &image, const QRect &area) {
  std::pair<int, int> ink{-1, -1};
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 100) {
        if (ink.first < 0) ink.first = x;
        ink.second = x;
        break;
      }
  return ink;
}

}  // namespace

// A reviewed game's marked moves are shown whole in the move list: what the
// cell paints is as wide as the move and its mark written out in the list's
// font, no letter cut ("Nxe5??" once showed as "\xe5??").
TEST_F(ReviewWindowTest, MarkedMovesAreShownWhole) {
  QGuiApplication::clipboard()->setText(
      "[Event \"casual\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"*\"]\n\n"
      "{[%eval 0.30]} 1. e4 {[%eval 0.30]} e5 {[%eval 0.30]} 2. Nf3 {[%eval 0.30]} d6 {[%eval 0.50]} "
      "3. Bc4 {[%eval 0.50]} Bg4 {[%eval 0.40]} 4. Nc3 {[%eval 0.50]} g6 {[%eval 0.90]} "
      "5. Nxe5 {[%eval -3.50]} Bxd1 {[%eval #3]} 6. Bxf7+ {[%eval #2]} Ke7 {[%eval #1]} *\n");
  Item("Paste1")->trigger();
  ASSERT_EQ(window->Game()->halfMoveCount(), 12);
  EXPECT_EQ(Cell(4, 1), "Nxe5??");
  EXPECT_EQ(Cell(4, 2), "Bxd1??");
  QTableWidget *list = Moves();
  // Each written cell in view, as a person sees it, beside the same text drawn freely.
  for (int row = 0; row < list->rowCount(); ++row) {
    for (int column = 1; column <= 2; ++column) {
      const QString text = Cell(row, column);
      if (text.isEmpty()) continue;
      SCOPED_TRACE(text.toStdString());
      list->scrollToItem(list->item(row, column));
      const QRect cell = list->visualItemRect(list->item(row, column));
      ASSERT_TRUE(list->viewport()->rect().contains(cell));
      const QImage shown = list->viewport()->grab().toImage();
      const std::pair<int, int> ink = InkColumns(shown, cell.adjusted(1, 1, -1, -1));
      const QFontMetrics metrics(list->font());
      QImage free(metrics.horizontalAdvance(text) + 20, cell.height(), QImage::Format_RGB32);
      free.fill(Qt::white);
      {
        QPainter painter(&free);
        painter.setFont(list->font());
        painter.setPen(Qt::black);
        painter.drawText(free.rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
      }
      const std::pair<int, int> whole = InkColumns(free, free.rect());
      ASSERT_GE(ink.first, 0) << "nothing painted";
      EXPECT_GE(ink.second - ink.first, whole.second - whole.first - 1)
          << "painted " << ink.second - ink.first + 1 << " px of " << whole.second - whole.first + 1 << " in a cell of "
          << cell.width();
      EXPECT_GT(ink.first, cell.left()) << "cut at the cell's left edge";
    }
  }
}

// An engine whose values cannot be read ("score cp" and no number) does not
// give a review of zeros: the review fails, and says which engine sent what.
TEST_F(ReviewWindowTest, AnEngineWhoseValuesCannotBeReadFailsTheReview) {
  const engines::EngineEntry entry{
      "Scoreless", engines::JoinCommand({QStringLiteral(KAVRIN_FAKE_UCI)}) + " noscore", {}, false};
  engines::EngineChoice choice;
  choice.added << entry;
  choice.chosen = entry.name;
  window->Game()->seat()->SetChoice(choice, entry);
  ASSERT_TRUE(window->Game()->seat()->External());
  Drag(HungQueen);
  if (HasFatalFailure()) return;
  StartReview(0.1);
  ASSERT_TRUE(WaitFor([&] { return !window->Game()->reviewRunning(); }, 30000));
  ASSERT_EQ(messages.seen.size(), 1u) << "the failure is told";
  const QString told = messages.seen[0].text;
  EXPECT_TRUE(told.contains("review failed")) << told.toStdString();
  EXPECT_TRUE(told.contains("Scoreless")) << told.toStdString();
  EXPECT_TRUE(told.contains("score cp nodes 40")) << told.toStdString();
  EXPECT_TRUE(window->Game()->review().empty());
  EXPECT_FALSE(Graph()->isVisible());
  EXPECT_FALSE(Shown("LReviewSummary"));
  EXPECT_EQ(ListedMarks().join(""), "");
}
