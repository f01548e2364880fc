// A game reviewed: the values an engine gives turned to White's side, the
// marks of what each move cost, the PGN forms of both, and whole reviews by
// the built-in engine (as quillon-uci) and by Debian's stockfish.
#include "Review.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "EvalGraph.h"
#include "Fen.h"
#include "Moves.h"
#include "engines/EngineList.h"
#include "wait_support.h"

using review::Mark;
using review::Value;

namespace {}  // namespace

namespace review {
void PrintTo(const Value &value, std::ostream *out) { *out << (value.known ? EvalText(value).toStdString() : "?"); }
}  // namespace review

TEST(ReviewValues, AreTurnedToWhitesSide) {
  const struct {
    int value;  // the program's units for the side to move
    bool whiteToMove;
    Value expected;
  } rows[] = {
      {240, true, Value::Centipawns(100)},         {240, false, Value::Centipawns(-100)},
      {-74, true, Value::Centipawns(-31)},         {0, false, Value::Centipawns(0)},
      {32000 - 256, true, Value::Mate(1)},         {32000 - 3 * 256, false, Value::Mate(-3)},
      {-(31872 - 256 * 2), true, Value::Mate(-2)}, {-(31872 - 256 * 2), false, Value::Mate(2)},
      {32000 - 128 * 5, true, Value::Mate(3)},  // the built-in engine's own: mate at the fifth ply
      {-32000, true, Value::Checkmate(false)},  // "mate 0": mated on the board, no mate still to come
      {-32000, false, Value::Checkmate(true)},
  };
  for (const auto &row : rows)
    EXPECT_EQ(review::FromEngineValue(row.value, row.whiteToMove), row.expected) << row.value << ' ' << row.whiteToMove;
}

TEST(ReviewValues, EvalTextBothWays) {
  const struct {
    Value value;
    const char *text;
  } rows[] = {{Value::Centipawns(31), "0.31"}, {Value::Centipawns(-120), "-1.20"},
              {Value::Centipawns(0), "0.00"},  {Value::Centipawns(1250), "12.50"},
              {Value::Mate(3), "#3"},          {Value::Mate(-2), "#-2"},
              {Value::Checkmate(true), "#+0"}, {Value::Checkmate(false), "#-0"}};
  for (const auto &row : rows) {
    EXPECT_EQ(review::EvalText(row.value), row.text);
    EXPECT_EQ(review::ParseEvalText(row.text), row.value) << row.text;
  }
  // What other programs write, and what no value is.
  EXPECT_EQ(review::ParseEvalText("+0.3"), Value::Centipawns(30));
  EXPECT_EQ(review::ParseEvalText(" -0.05 "), Value::Centipawns(-5));
  EXPECT_EQ(review::ParseEvalText("#+4"), Value::Mate(4));
  EXPECT_EQ(review::ParseEvalText("7"), Value::Centipawns(700));
  for (const char *bad : {"", "#0", "#", "0.", "1.234", "abc", "1e3", "--1", "#1000", "99999", "0.3x"})
    EXPECT_FALSE(review::ParseEvalText(bad).has_value()) << bad;
}

// A position where the game is over takes its value from the rules.
TEST(ReviewValues, AFinishedPositionIsValuedByTheRules) {
  const struct {
    const char *name;
    const char *fen;
    std::optional<Value> expected;
  } rows[] = {
      {"White has mated", "rn1q1bnr/ppp1kB1p/3p2p1/3NN3/4P3/8/PPPP1PPP/R1BbK2R b KQ - 2 7", Value::Checkmate(true)},
      {"Black has mated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", Value::Checkmate(false)},
      {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", Value::Centipawns(0)},
      {"no material to mate", "8/8/4k3/8/8/3NK3/8/8 w - - 0 1", Value::Centipawns(0)},
      {"fifty moves", "8/8/4k3/8/8/3RK3/8/8 b - - 100 80", Value::Centipawns(0)},
      {"a game going on", "8/8/4k3/8/8/3RK3/8/8 b - - 99 80", std::nullopt},
      {"check, not mate", "rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2", std::nullopt},
  };
  for (const auto &row : rows) {
    pgn::Position position;
    std::string error;
    ASSERT_TRUE(pgn::parseFen(row.fen, position, error)) << row.name << ": " << error;
    EXPECT_EQ(review::FinishedValue(position, {}), row.expected) << row.name;
  }
  // A third time the same position, knights out and back.
  pgn::Position position = pgn::initialPosition();
  std::vector<pgn::Position> history;
  for (int round = 0; round < 2; ++round)
    for (const char *move : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
      EXPECT_FALSE(review::FinishedValue(position, history).has_value()) << round << ' ' << move;
      history.push_back(position);
      position = pgn::positionAfter(position, *pgn::legalMoveOf(position, move));
    }
  EXPECT_EQ(review::FinishedValue(position, history), Value::Centipawns(0));
}

// The mover's chances, 1 / (1 + 10^(-pawns / 4)), and what their drop is called.
TEST(ReviewMarks, FollowTheDropInTheMoversChances) {
  const struct {
    const char *name;
    Value before, after;
    bool whiteMoved;
    Mark mark;
  } rows[] = {
      {"a quiet move", Value::Centipawns(30), Value::Centipawns(20), true, Mark::None},
      {"half a pawn given", Value::Centipawns(0), Value::Centipawns(-50), true, Mark::None},
      {"a pawn given", Value::Centipawns(0), Value::Centipawns(-100), true, Mark::Inaccuracy},
      {"two pawns given", Value::Centipawns(0), Value::Centipawns(-200), true, Mark::Mistake},
      {"a queen given", Value::Centipawns(0), Value::Centipawns(-900), true, Mark::Blunder},
      {"Black gives a queen", Value::Centipawns(0), Value::Centipawns(900), false, Mark::Blunder},
      {"Black gains", Value::Centipawns(0), Value::Centipawns(-300), false, Mark::None},
      {"won either way", Value::Centipawns(900), Value::Centipawns(500), true, Mark::None},
      {"a mate let go", Value::Mate(2), Value::Centipawns(50), true, Mark::Blunder},
      {"a mate let go for a won game", Value::Mate(2), Value::Centipawns(150), true, Mark::Mistake},
      {"into a mate", Value::Centipawns(-50), Value::Mate(-3), true, Mark::Blunder},
      {"a longer mate", Value::Mate(2), Value::Mate(5), true, Mark::None},
      // Mates as players mark them, whatever the chances say.
      {"into a mate from a game a pawn and a half down", Value::Centipawns(150), Value::Mate(2), false, Mark::Blunder},
      {"into a mate from a lost game", Value::Centipawns(-800), Value::Mate(-4), true, Mark::None},
      {"a mate against the mover already", Value::Mate(-3), Value::Mate(-1), true, Mark::None},
      {"a mate let go for a winning game", Value::Mate(-4), Value::Centipawns(-900), false, Mark::Mistake},
      {"a mate let go into the opponent's", Value::Mate(2), Value::Mate(-3), true, Mark::Blunder},
      {"the mate given", Value::Mate(1), Value::Checkmate(true), true, Mark::None},
      {"the last move before being mated", Value::Mate(1), Value::Mate(1), false, Mark::None},
      {"no value", Value{}, Value::Centipawns(-900), true, Mark::None},
  };
  for (const auto &row : rows) EXPECT_EQ(review::Classify(row.before, row.after, row.whiteMoved), row.mark) << row.name;
  EXPECT_EQ(review::Glyph(Mark::Blunder), "??");
  for (Mark mark : {Mark::None, Mark::Inaccuracy, Mark::Mistake, Mark::Blunder})
    EXPECT_EQ(review::MarkOfNag(review::Nag(mark)), mark);
  EXPECT_EQ(review::Nag(Mark::Inaccuracy), 6);
  EXPECT_EQ(review::Nag(Mark::Mistake), 2);
  EXPECT_EQ(review::Nag(Mark::Blunder), 4);
}

TEST(ReviewSummary, CountsEachSidesMarksAndLosses) {
  // White: 0.2 → 0.1 (10 lost), then -0.9 → -1.0 (10); Black: 0.1 → -0.9 (gains), then a queen given (-1.0 → 8.0).
  const std::vector<Value> values = {Value::Centipawns(20), Value::Centipawns(10), Value::Centipawns(-90),
                                     Value::Centipawns(-100), Value::Centipawns(800)};
  const review::SideSummary white = review::Summarize(values, true, true);
  const review::SideSummary black = review::Summarize(values, true, false);
  EXPECT_EQ(white.blunders + white.mistakes + white.inaccuracies, 0);
  EXPECT_DOUBLE_EQ(white.averageLoss, 10);
  EXPECT_EQ(black.blunders, 1);
  EXPECT_DOUBLE_EQ(black.averageLoss, 450);  // (0 + 900) / 2
}

// A short game with a hung queen (4... Qg5, taken by 5. Nxg5) reviewed whole:
// that move is a blunder, the others carry no mark.
class WholeReview : public ::testing::TestWithParam<const char *> {
 protected:
  engines::EngineEntry Engine() const {
    const QString name = QString::fromLatin1(GetParam());
    if (name == QLatin1String("quillon-uci"))
      return {name, engines::JoinCommand({QStringLiteral(KAVRIN_QUILLON_UCI)}), {}, false};
    const QString stockfish =
        QStandardPaths::findExecutable(QStringLiteral("stockfish"), engines::EngineSearchFolders());
    return {name, stockfish.isEmpty() ? QString() : engines::JoinCommand({stockfish}), {}, false};
  }
};

TEST_P(WholeReview, FindsTheHungQueen) {
  const engines::EngineEntry engine = Engine();
  if (engine.commandLine.isEmpty()) GTEST_SKIP() << "stockfish is not installed (scripts/deps.sh installs it)";
  const QStringList moves = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "c2c3", "d8g5", "f3g5"};
  review::GameReviewer reviewer;
  QSignalSpy finished(&reviewer, &review::GameReviewer::finished);
  QSignalSpy progress(&reviewer, &review::GameReviewer::progress);
  QString failure;
  QObject::connect(&reviewer, &review::GameReviewer::failed, [&](const QString &message) { failure = message; });
  engines::EngineSettings settings;
  settings.noBook = true;
  settings.threads = 1;
  reviewer.start(engine, settings, {}, moves, 300);
  // A bound that only matters when the review never ends: a loaded machine may take many times the usual time.
  ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty() || !failure.isEmpty(); }, 180000));
  ASSERT_EQ(failure, "");
  ASSERT_EQ(reviewer.results().size(), 10u);
  EXPECT_EQ(progress.size(), 10);
  EXPECT_EQ(progress.last().at(0).toInt(), 10);
  EXPECT_FALSE(reviewer.running());
  std::vector<Value> values;
  for (const review::PositionReview &position : reviewer.results()) {
    EXPECT_TRUE(position.value.known);
    values.push_back(position.value);
  }
  for (int i = 0; i < 9; ++i) {
    const Mark mark = review::Classify(values[i], values[i + 1], i % 2 == 0);
    EXPECT_EQ(mark, i == 7 ? Mark::Blunder : Mark::None)
        << "move " << i << ' ' << moves[i].toStdString() << ": " << review::EvalText(values[i]).toStdString() << " to "
        << review::EvalText(values[i + 1]).toStdString();
  }
  // Before the blunder the engine wanted another move than the one played.
  EXPECT_NE(reviewer.results()[7].bestMove, "d8g5");
  EXPECT_GT(values.back().centipawns, 500) << "a queen up for White";
}

// Cancel leaves no engine process behind and sends nothing more.
TEST(WholeReviewCancel, StopsAtOnce) {
  review::GameReviewer reviewer;
  QSignalSpy progress(&reviewer, &review::GameReviewer::progress);
  QSignalSpy finished(&reviewer, &review::GameReviewer::finished);
  engines::EngineSettings settings;
  settings.noBook = true;
  const engines::EngineEntry engine{
      "quillon-uci", engines::JoinCommand({QStringLiteral(KAVRIN_QUILLON_UCI)}), {}, false};
  const QStringList moves = {"e2e4", "e7e5", "g1f3", "b8c6"};
  // The same review beside it, left to run: once it has gone two positions
  // further, the cancelled one had the time to send more.
  review::GameReviewer witness;
  QSignalSpy witnessed(&witness, &review::GameReviewer::progress);
  QSignalSpy witnessDone(&witness, &review::GameReviewer::finished);
  reviewer.start(engine, settings, {}, moves, 300);
  witness.start(engine, settings, {}, moves, 300);
  ASSERT_TRUE(WaitFor([&] { return progress.size() >= 1; }, 60000));
  reviewer.cancel();
  EXPECT_FALSE(reviewer.running());
  const int seen = static_cast<int>(progress.size());
  const qsizetype further = witnessed.size() + 2;
  ASSERT_TRUE(WaitFor([&] { return witnessed.size() >= further || !witnessDone.isEmpty(); }, 180000));
  EXPECT_EQ(progress.size(), seen);
  EXPECT_TRUE(finished.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, WholeReview, ::testing::Values("quillon-uci", "stockfish"), [](const auto &row) {
  return std::string(row.param) == "stockfish" ? "Stockfish" : "QuillonUci";
});

// The graph as a person sees it: a point for each position, White's side up
// within five pawns, mates at the edges, the selected one marked, and a click
// on a point walking to its position.
TEST(EvalGraphTest, DrawsEachPositionAndWalksToTheOneClicked) {
  EvalGraph graph;
  graph.resize(400, 120);
  graph.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
  const std::vector<Value> values = {Value::Centipawns(20),  Value::Centipawns(-35), Value{},
                                     Value::Centipawns(900), Value::Mate(-2),        Value::Mate(3)};
  graph.setValues(values);
  EXPECT_EQ(
      graph.points(),
      (QList<QPointF>{{0, 0.2}, {1, -0.35}, {3, EvalGraph::Limit}, {4, -EvalGraph::Limit}, {5, EvalGraph::Limit}}))
      << "an unknown value leaves a gap";
  graph.setSelected(1);
  ASSERT_TRUE(graph.selectedPoint().has_value());
  EXPECT_EQ(*graph.selectedPoint(), QPointF(1, -0.35));
  graph.setSelected(2);
  EXPECT_FALSE(graph.selectedPoint().has_value()) << "no value to mark";
  graph.setSelected(9);
  EXPECT_FALSE(graph.selectedPoint().has_value());

  QSignalSpy clicked(&graph, &EvalGraph::positionClicked);
  for (const QPointF &point : graph.points()) {
    const QPoint at = graph.pixelOf(point);
    ASSERT_TRUE(graph.rect().contains(at)) << point.x();
    QTest::mouseClick(graph.viewport(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(clicked.isEmpty());
    EXPECT_EQ(clicked.takeLast().at(0).value<size_t>(), static_cast<size_t>(point.x()));
  }
  // White's side is up.
  EXPECT_LT(graph.pixelOf({3, EvalGraph::Limit}).y(), graph.pixelOf({4, -EvalGraph::Limit}).y());
}
