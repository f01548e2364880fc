// The analysis panel as a person uses it: opened and closed from the Board
// menu and its shortcut and by its own close button, shown in Analysis mode;
// the built-in engine's value from White's side whoever is to move (where the
// status bar's changes sign) and its line in SAN with move numbers; a UCI
// program's two MultiPV lines; the value bar beside the board.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <cstdint>
#include <limits>

#include "AnalysisPanel.h"
#include "EngineSeat.h"
#include "GameRecords.h"
#include "Moves.h"
#include "San.h"
#include "dialog_support.h"
#include "engines/Uci.h"
#include "window_support.h"

using namespace window;

namespace {

// A bound on waiting for the engine that only matters when the program is
// wrong: a loaded machine may take many times the usual time.
constexpr int Patience = 60000;

const QString Minus = QString(QChar(0x2212));

// The value texts, for the side they are given for and shown for the other.
struct ValueRow {
  const char *name;
  int32_t value;
  bool otherSide;
  QString text;
  int mateMoves;
};

class PanelValue : public testing::TestWithParam<ValueRow> {};

TEST_P(PanelValue, IsShownInPawnsOrAsAMate) {
  const ValueRow &row = GetParam();
  EXPECT_EQ(PanelValueText(row.value, row.otherSide), row.text);
  EXPECT_EQ(MateMoves(row.value), row.mateMoves);
}

const ValueRow ValueRows[] = {
    {"Level", 0, false, "0.00", 0},
    {"TooLittleForASign", 1, false, "0.00", 0},
    {"TooLittleForASignEither", -1, true, "0.00", 0},
    {"BetterInPawnsOf240", 204, false, "+0.85", 0},
    {"Worse", -96, false, Minus + "0.40", 0},
    {"ForTheOtherSide", 204, true, Minus + "0.85", 0},
    {"WorseForTheOtherSide", -96, true, "+0.40", 0},
    {"ARookUp", 1328, false, "+5.53", 0},
    {"TheLargestScoreIsNoMate", 20000, false, "+83.33", 0},
    {"UciMateInOne", engines::uci::ValueFromMate(1), false, "M1", 1},
    {"UciMateInThree", engines::uci::ValueFromMate(3), false, "M3", 3},
    {"UciMatedInTwo", engines::uci::ValueFromMate(-2), false, Minus + "M2", -2},
    {"TheOtherSideMatesInThree", engines::uci::ValueFromMate(3), true, Minus + "M3", 3},
    {"TheOtherSideIsMatedInTwo", engines::uci::ValueFromMate(-2), true, "M2", -2},
    {"BuiltInMateAtOnce", 32000, false, "M1", 1},
    {"BuiltInMateInTwo", 31616, false, "M2", 2},
    {"MatedNow", -32000, false, Minus + "M1", -1},
    {"NoOverflow", std::numeric_limits<int32_t>::min(), false, Minus + "M1", -1},
};

INSTANTIATE_TEST_SUITE_P(Values, PanelValue, testing::ValuesIn(ValueRows),
                         [](const testing::TestParamInfo<ValueRow> &row) { return std::string(row.param.name); });

TEST(PanelBar, GivesWhitesShareClampedAtFivePawns) {
  EXPECT_DOUBLE_EQ(WhiteShare(0), 0.5);
  EXPECT_DOUBLE_EQ(WhiteShare(600), 0.75);
  EXPECT_DOUBLE_EQ(WhiteShare(-600), 0.25);
  EXPECT_DOUBLE_EQ(WhiteShare(1200), 1.0);
  EXPECT_DOUBLE_EQ(WhiteShare(5000), 1.0);
  EXPECT_DOUBLE_EQ(WhiteShare(-20000), 0.0);
  EXPECT_DOUBLE_EQ(WhiteShare(engines::uci::ValueFromMate(-4)), 0.0);
  EXPECT_DOUBLE_EQ(WhiteShare(engines::uci::ValueFromMate(9)), 1.0);
}

// The window with its options in a folder of its own.
class PanelTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetConfigPath(folder.filePath("kavrin.cfg"));
    qputenv("KAVRIN_FAKE_LOG", QFile::encodeName(folder.filePath("fake.log")));
  }
  void TearDown() override {
    WindowTest::TearDown();
    qunsetenv("KAVRIN_FAKE_LOG");
  }
  AnalysisPanel *Panel() { return window->findChild<AnalysisPanel *>("AnalysisPanel"); }
  ValueBar *Bar() { return window->findChild<ValueBar *>("ValueBar"); }
  bool PanelShown() { return !Panel()->isHidden(); }
  QString PanelText(const char *name) { return Panel()->findChild<QLabel *>(name)->text(); }
  // What the file holds, not what the program keeps in memory.
  TOptions Kept() {
    const TOptions now = Options();
    LoadOptions();
    const TOptions kept = Options();
    Options() = now;
    return kept;
  }
  void Paste(const char *fen) {
    QGuiApplication::clipboard()->setText(QString::fromLatin1(fen));
    Item("Paste1")->trigger();
    ASSERT_EQ(Warnings(), "");
  }
  void ChooseProgram(const QStringList &arguments) {
    engines::EngineChoice choice;
    const engines::EngineEntry entry{
        "Lines", engines::JoinCommand(QStringList{QStringLiteral(KAVRIN_FAKE_UCI)} + arguments), {}, true};
    choice.added << entry;
    choice.chosen = entry.name;
    window->Game()->seat()->SetChoice(choice, entry);
  }
  QStringList Told() {
    QFile file(folder.filePath("fake.log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QString Warnings() {
    QStringList texts;
    for (const platform::MessageRequest &request : messages.seen) texts << request.text;
    return texts.join('|');
  }
  // Whether the bar is white near its top and near its bottom.
  std::pair<bool, bool> BarWhiteAtTopAndBottom() {
    const QImage image = Bar()->grab().toImage();
    const auto light = [&](int y) { return qGray(image.pixel(image.width() / 2, y)) > 128; };
    return {light(2), light(image.height() - 3)};
  }

  QTemporaryDir folder;
};

TEST_F(PanelTest, OpensAndClosesByMenuShortcutAndItsButtonAndShowsInAnalysis) {
  EXPECT_FALSE(PanelShown()) << "the window as it always was";
  EXPECT_FALSE(Bar()->isVisible());
  EXPECT_EQ(Item("AnalysisPanel1")->text(), "&Analysis panel");
  EXPECT_TRUE(Item("AnalysisPanel1")->isCheckable());
  // No other command of the window has the shortcut.
  const QKeySequence shortcut = Item("AnalysisPanel1")->shortcut();
  EXPECT_EQ(shortcut, QKeySequence("Ctrl+Shift+A"));
  for (QAction *action : window->findChildren<QAction *>())
    if (action != Item("AnalysisPanel1")) {
      EXPECT_NE(action->shortcut(), shortcut) << action->objectName().toStdString();
    }

  // The shortcut opens it, with the bar beside the board, and the choice is kept.
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(Bar()->isVisible());
  EXPECT_TRUE(Item("AnalysisPanel1")->isChecked());
  EXPECT_TRUE(Kept().analysisPanel);
  // The menu item closes it.
  Item("AnalysisPanel1")->trigger();
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(Bar()->isVisible());
  EXPECT_FALSE(Item("AnalysisPanel1")->isChecked());
  EXPECT_FALSE(Kept().analysisPanel);
  // Its own close button closes it too.
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(PanelShown());
  auto *close = Panel()->findChild<QAbstractButton *>("qt_dockwidget_closebutton");
  ASSERT_NE(close, nullptr);
  Click(close);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(Bar()->isVisible());
  EXPECT_FALSE(Item("AnalysisPanel1")->isChecked());
  EXPECT_FALSE(Kept().analysisPanel);

  // Analysis mode shows it, two players put it away again; closed during an
  // analysis it stays closed, and the choice outside analysis stays as it was.
  Item("Analysis2")->trigger();
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(Item("AnalysisPanel1")->isChecked());
  Key(Qt::Key_Escape);
  EXPECT_EQ(window->Game()->mode(), ModeTwoPlayers);
  EXPECT_FALSE(PanelShown());
  Item("Analysis2")->trigger();
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(Kept().analysisPanel);
  // Opened outside analysis, it stays open through one.
  Key(Qt::Key_Escape);
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  Item("Analysis2")->trigger();
  Key(Qt::Key_Escape);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Warnings(), "");
}

TEST_F(PanelTest, KeptOpenItOpensWithTheWindow) {
  window.reset();
  Options().analysisPanel = true;
  Options().panelSideToMove = true;
  window = std::make_unique<TKavrin>();
  window->show();
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(Bar()->isVisible());
  EXPECT_TRUE(Panel()->findChild<QCheckBox *>("SideToMoveBox")->isChecked());
}

// The panel's settings as the options file holds them, a value that is none
// leaving the setting as it always was.
TEST_F(PanelTest, TheOptionsFileGivesThePanelsSettings) {
  struct Row {
    const char *text;
    bool open, sideToMove;
    int lines;
  };
  const Row rows[] = {
      {"[Analysis]\nPanelOpen=true\nSideToMove=1\nLines=2\n", true, true, 2},
      {"[Analysis]\nPanelOpen=maybe\nSideToMove=yes\nLines=lots\n", false, false, 1},
      {"[Analysis]\nLines=9\n", false, false, 3},
      {"[Analysis]\nLines=-4\n", false, false, 1},
      {"", false, false, 1},
  };
  for (const Row &row : rows) {
    QFile file(OptionsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(row.text);
    file.close();
    LoadOptions();
    EXPECT_EQ(Options().analysisPanel, row.open) << row.text;
    EXPECT_EQ(Options().panelSideToMove, row.sideToMove) << row.text;
    EXPECT_EQ(Options().analysisLines, row.lines) << row.text;
  }
  Options() = {};
}

// White a knight up, White to move and then Black: the panel's value is White's
// in both, the status bar's that of the side to move; the check box gives
// the side to move's view; the line starts with a numbered SAN move.
TEST_F(PanelTest, TheBuiltInEnginesValueIsWhitesWhoeverIsToMove) {
  struct Row {
    const char *fen;
    bool blackToMove;
    const char *numbered;
  };
  const Row rows[] = {
      {"6k1/5pp1/7p/8/8/2N4P/5PP1/6K1 w - - 0 12", false, "12. "},
      {"6k1/5pp1/7p/8/8/2N4P/5PP1/6K1 b - - 0 12", true, "12... "},
  };
  const QRegularExpression san(QStringLiteral("^(O-O(-O)?|[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](=[QRBN])?)[+#]?$"));
  auto *sideToMove = Panel()->findChild<QCheckBox *>("SideToMoveBox");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.fen);
    const Heartbeat heartbeat;
    Paste(row.fen);
    Item("Analysis2")->trigger();
    ASSERT_TRUE(PanelShown()) << "shown in Analysis mode";
    ASSERT_TRUE(WaitFor(
        [&] {
          return PanelText("PanelDepth").toInt() >= 4 && !PanelText("PanelLine1").isEmpty() &&
                 !Text("LValue").isEmpty();
        },
        Patience))
        << PanelText("PanelDepth").toStdString();
    // The panel's value is White's; the status bar's, as it always was, the side to move's.
    EXPECT_TRUE(PanelText("PanelValue").startsWith('+')) << PanelText("PanelValue").toStdString();
    EXPECT_EQ(Text("LValue").startsWith('-'), row.blackToMove) << Text("LValue").toStdString();
    const QString line = PanelText("PanelLine1");
    EXPECT_TRUE(line.startsWith(PanelText("PanelValue").left(2))) << line.toStdString();
    const qsizetype numberAt = line.indexOf(QLatin1String(row.numbered));
    ASSERT_GT(numberAt, 0) << line.toStdString();
    const QString first = line.mid(numberAt + qsizetype(strlen(row.numbered))).section(' ', 0, 0);
    EXPECT_TRUE(san.match(first).hasMatch()) << line.toStdString();
    EXPECT_GT(PanelText("PanelNodes").toLongLong(), 0);
    EXPECT_GT(PanelText("PanelSpeed").toLongLong(), 0);
    EXPECT_FALSE(Panel()->findChild<QSpinBox *>("LinesEdit")->isEnabled()) << "one line from the built-in engine";

    // White's share fills the bar from White's end of the board, not all of it.
    EXPECT_GT(Bar()->share(), 0.6);
    EXPECT_LT(Bar()->share(), 1.0);
    EXPECT_EQ(BarWhiteAtTopAndBottom(), std::make_pair(false, true));
    if (!row.blackToMove) SaveScreenshot(*window, QStringLiteral("analysis-panel"));
    Item("Reversed1")->trigger();
    EXPECT_EQ(BarWhiteAtTopAndBottom(), std::make_pair(true, false));
    Item("Reversed1")->trigger();

    // For the side to move: Black's view of White's knight.
    Click(sideToMove);
    EXPECT_TRUE(Kept().panelSideToMove);
    EXPECT_EQ(PanelText("PanelValue").startsWith(Minus), row.blackToMove) << PanelText("PanelValue").toStdString();
    EXPECT_GT(Bar()->share(), 0.6) << "the bar stays White's";
    Click(sideToMove);
    EXPECT_FALSE(Kept().panelSideToMove);
    EXPECT_TRUE(PanelText("PanelValue").startsWith('+'));
    EXPECT_LT(heartbeat.longestPause(), 1000) << "the panel held up the window";
    Key(Qt::Key_Escape);
  }
  EXPECT_EQ(Warnings(), "");
}

// A program offering MultiPV: asked for two lines from the panel, it is told
// so before its search and both lines show, in SAN from White's side.
TEST_F(PanelTest, AProgramsTwoLinesShowInSanFromWhitesSide) {
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  auto *lines = Panel()->findChild<QSpinBox *>("LinesEdit");
  ASSERT_TRUE(WaitFor([&] { return !lines->isEnabled(); }, Patience));
  ChooseProgram({"multipv"});
  ASSERT_TRUE(WaitFor([&] { return lines->isEnabled(); }, Patience))
      << "offered once the program has said it has MultiPV";
  EXPECT_EQ(lines->value(), 1);
  lines->setFocus();
  QTest::keyClick(lines, Qt::Key_Up);
  EXPECT_EQ(lines->value(), 2);
  EXPECT_EQ(Kept().analysisLines, 2);
  Item("Analysis2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return !PanelText("PanelLine2").isEmpty(); }, Patience))
      << PanelText("PanelLine1").toStdString();
  EXPECT_EQ(PanelText("PanelLine1"), "+0.31  1. e4 e5");
  EXPECT_EQ(PanelText("PanelLine2"), "+0.12  1. d4 d5");
  SaveScreenshot(*Panel(), QStringLiteral("analysis-panel-lines"));
  EXPECT_EQ(PanelText("PanelValue"), "+0.31");
  EXPECT_EQ(PanelText("PanelDepth"), "5");
  EXPECT_TRUE(PanelText("PanelLine3").isEmpty());
  EXPECT_TRUE(Told().contains("setoption name MultiPV value 2")) << Told().join('|').toStdString();
  EXPECT_LT(Told().indexOf("setoption name MultiPV value 2"), Told().indexOf(QRegularExpression("go .*")));

  // Black to move: the same scores are Black's, and shown as White's.
  Key(Qt::Key_Escape);
  Drag({"e2e4"});
  ChooseProgram({"multipv", "e7e5,g1f3", "c7c5,g1f3"});
  Item("Analysis2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return PanelText("PanelLine2").endsWith("c5 2. Nf3"); }, Patience))
      << PanelText("PanelLine2").toStdString();
  EXPECT_EQ(PanelText("PanelLine1"), Minus + "0.31  1... e5 2. Nf3");
  EXPECT_EQ(PanelText("PanelLine2"), Minus + "0.12  1... c5 2. Nf3");
  // One line asked for, one line shown.
  QTest::keyClick(lines, Qt::Key_Down);
  ASSERT_TRUE(
      WaitFor([&] { return PanelText("PanelLine2").isEmpty() && !PanelText("PanelLine1").isEmpty(); }, Patience));
  EXPECT_EQ(PanelText("PanelLine1"), Minus + "0.31  1... e5 2. Nf3");
  EXPECT_TRUE(WaitFor([&] { return Told().contains("setoption name MultiPV value 1"); }, Patience))
      << Told().join('|').toStdString();
  EXPECT_EQ(Warnings(), "");
}

// Every read-out belongs to the position shown, or is empty: a pasted
// position shows nothing of the search before it.
TEST_F(PanelTest, APastedPositionShowsNothingOfTheSearchBefore) {
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(PanelShown());
  Paste("r3k2r/pp3ppp/2n5/3p4/3P4/2N5/PP3PPP/R3K2R b KQkq - 0 14");  // out of the book
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] {
    window->TimerProc();
    return !Text("CurLabel").isEmpty() && !Text("LValue").isEmpty() && !PanelText("PanelLine1").isEmpty();
  }));
  Paste("6k1/5pp1/7p/8/8/2N4P/5PP1/6K1 w - - 0 12");
  for (int tick = 0; tick < 3; ++tick) {
    window->TimerProc();
    for (const char *name : {"CurLabel", "LNodes", "LValue", "LHint"}) EXPECT_EQ(Text(name), "") << name;
    for (const char *name : {"PanelValue", "PanelDepth", "PanelLine1"}) EXPECT_EQ(PanelText(name), "") << name;
  }
}

// A beginner's level plays other moves than the line it searched: after each
// of them the status bar and the panel show nothing of that line, and after
// a move of its line they show the line from that move.
TEST_F(PanelTest, AfterTheEnginesMoveTheLineShownBeginsWithIt) {
  engines::EngineChoice choice;
  choice.builtInLimit = true;
  choice.builtInLevel = 1;
  window->Game()->seat()->SetChoice(choice, {});
  TEngineSeat::SetLevelSeed(4242);
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(PanelShown());
  Item("KavrinBlack2")->trigger();
  int otherMoves = 0;
  for (int turn = 0; turn < 12 && !window->Game()->gameOver(); ++turn) {
    const std::vector<MoveRecord> legal = pgn::legalMoves();
    ASSERT_FALSE(legal.empty());
    const MoveRecord move = legal[static_cast<size_t>(turn * 5) % legal.size()];
    if (move.special == 3) AnswerChooser(QUILLON_QUEEN);
    const int before = window->Game()->halfMoveCount();
    DragMove(*board, {move.fromFile, move.fromRank}, {move.toFile, move.toRank});
    if (window->Game()->gameOver()) break;
    ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == before + 2 && Idle(); }, 30000));
    window->TimerProc();
    const MoveRecord answer = window->Game()->moves().back().move;
    const QString notation = records::MoveNotation(answer, 10);
    pgn::Position position = window->Game()->gameStart();
    for (size_t i = 0; i + 1 < window->Game()->moves().size(); ++i)
      position = pgn::positionAfter(position, window->Game()->moves()[i].move);
    const QString san =
        QString::fromStdString(pgn::sanLine(position, {engines::uci::Coordinates(answer).toStdString()}, 1));
    if (!window->Game()->seat()->ReadoutOf(200).line.startsWith(notation + ' ')) ++otherMoves;
    SCOPED_TRACE(san.toStdString());
    const QString line = Text("LHint"), panel = PanelText("PanelLine1");
    EXPECT_TRUE(line.isEmpty() || line.startsWith(notation + ' ')) << line.toStdString();
    EXPECT_TRUE(panel.isEmpty() || panel.contains(QRegularExpression("^\\S*\\s*" + QRegularExpression::escape(san))))
        << panel.toStdString();
    // No value ("book" included) without the line it is of.
    EXPECT_TRUE(!line.isEmpty() || Text("LValue").isEmpty()) << Text("LValue").toStdString();
    EXPECT_TRUE(!panel.isEmpty() || PanelText("PanelValue").isEmpty()) << PanelText("PanelValue").toStdString();
  }
  TEngineSeat::SetLevelSeed(0);
  EXPECT_GT(otherMoves, 0) << "the level played its line's moves only";
  EXPECT_EQ(Warnings(), "");
}

}  // namespace
