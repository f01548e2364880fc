// The turns of a game as a person meets them in the real window: a file that
// cannot be read, walking through the move list, the marks of the last move,
// and the clocks of a game looked through.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <atomic>
#include <optional>

#include "BoardMarks.h"
#include "ChessTimer.h"
#include "GameEndDlg.h"
#include "GameInfoDlg.h"
#include "GameRecords.h"
#include "Options.h"
#include "Pgn.h"
#include "TimeCtrl.h"
#include "engines/Uci.h"
#include "platform/System.h"
#include "window_support.h"
// After the test framework, which it uses.
#include "dialog_support.h"

namespace {

using namespace window;

QString ReadFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The first game of a PGN file, as the reader takes it.
pgn::PgnEntry FirstGame(const QString &path) {
  const std::vector<pgn::PgnEntry> games = pgn::scanPgn(ReadFile(path).toStdString());
  return games.empty() ? pgn::PgnEntry{} : games.front();
}

class ControlTest : public WindowTest {
 protected:
  void SetUp() override {
    // A data folder of this test only, so that the kept games are its own.
    data = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", home.path());
    WindowTest::SetUp();
  }
  void TearDown() override {
    BoardMarks() = {};
    WindowTest::TearDown();
    data.reset();
  }
  QStringList KeptFiles() {
    return QDir(home.filePath(QCoreApplication::applicationName() + "/games")).entryList(QDir::Files, QDir::Name);
  }
  QString KeptText(const QString &name) {
    QFile file(home.filePath(QCoreApplication::applicationName() + "/games/" + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // What the move list shows, cell by cell.
  QStringList ListedMoves() {
    QStringList cells;
    for (int row = 0; row < Moves()->rowCount(); ++row)
      for (int column = 1; column <= 2; ++column) cells << Cell(row, column);
    return cells;
  }
  void ClickMove(int row, int column) {
    const QRect cell = Moves()->visualItemRect(Moves()->item(row, column));
    QTest::mouseClick(Moves()->viewport(), Qt::LeftButton, {}, cell.center());
  }
  void Paste(const char *text) {
    QGuiApplication::clipboard()->setText(text);
    Key(Qt::Key_V, Qt::ControlModifier);
  }
  bool ClockRuns() { return window->Game()->clock(0).Running() || window->Game()->clock(1).Running(); }
  // What the window was given to do until now is done: a call queued behind
  // it (the dialog at a game's end is shown so) has run.
  void Settle() {
    bool ran = false;
    QMetaObject::invokeMethod(
        window.get(), [&ran] { ran = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return ran; }, 30000));
  }
  // The first move the board offers the side to move, in coordinates; "" for none.
  QString OfferedMove() {
    const MoveRecord *move = board->LegalMoves();
    return move->piece != 0 ? engines::uci::Coordinates(*move) : QString();
  }
  // A game decided takes no move more: `move` dragged on the board, then
  // typed there and entered, leaves the game, its position and its words as
  // they were, and wakes no engine.
  void ExpectNoMoveTaken(const QString &move) {
    const int moves = window->Game()->halfMoveCount(), searches = window->Game()->searchesStarted();
    const std::string fen = EngineFen();
    const QString hint = Text("LHint");
    const std::string tried = move.toStdString();
    DragMove(*board, move.toLatin1().constData());
    EXPECT_EQ(window->Game()->halfMoveCount(), moves) << tried << " dragged";
    board->setFocus();
    QTest::keyClicks(board, move);
    QTest::keyClick(board, Qt::Key_Return);
    EXPECT_EQ(window->Game()->halfMoveCount(), moves) << tried << " typed";
    EXPECT_EQ(EngineFen(), fen) << tried;
    EXPECT_EQ(BoardDifference(*board), "") << tried;
    EXPECT_EQ(Text("LHint"), hint) << tried;
    EXPECT_EQ(Text("CheckL"), "Game Over.") << tried;
    EXPECT_TRUE(window->Game()->gameOver()) << tried;
    EXPECT_EQ(window->Game()->searchesStarted(), searches) << tried;
  }

  QTemporaryDir home, dir;
  std::unique_ptr<ScopedEnvironment> data;
};

// A file the chosen entry of the Open dialog cannot make a game of leaves the
// game on the board as it was; a text file is read as text under any entry.
TEST_F(ControlTest, AFileThatHoldsNoGameKeepsTheGame) {
  const struct {
    const char *name, *filter;
    QByteArray bytes;
    bool opens;
  } rows[] = {
      {"typed.pgn", "old files (*.chs)", "1. d4 d5 2. c4 *\n", true},
      {"zeros.chs", "old files (*.chs)", QByteArray(100, '\0'), false},
      {"zeros.pgn", "all files (*.*)", QByteArray(100, '\0'), false},
      {"nul.pgn", "old files (*.chs)", QByteArray(1, '\0'), false},
      {"header.chs", "old files (*.chs)", QByteArray(40, '\0'), false},
  };
  // All written before the dialog first lists the folder.
  for (const auto &row : rows) {
    QFile file(dir.filePath(row.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.bytes);
  }
  for (const auto &row : rows) {
    Item("NewGame1")->trigger();
    Drag({"e2e4", "e7e5", "g1f3"});
    const QStringList listed = ListedMoves();
    const std::string fen = EngineFen();
    messages.seen.clear();
    const QString path = dir.filePath(row.name);
    const QString filter = row.filter;
    // The name typed under the chosen entry, then OK.
    WhenShown<QFileDialog>([&](QFileDialog &dialog) { ChooseFile(dialog, path, filter); });
    Item("Open1")->trigger();
    if (row.opens) {
      EXPECT_TRUE(messages.seen.empty()) << row.name;
      EXPECT_EQ(window->Game()->halfMoveCount(), 3) << row.name;
      EXPECT_EQ(Cell(1, 1), " c4") << row.name;
      EXPECT_EQ(window->windowTitle(), QString("Kavrin - ") + row.name);
    } else {
      EXPECT_EQ(messages.seen.size(), 1u) << row.name;
      EXPECT_EQ(window->Game()->halfMoveCount(), 3) << row.name;
      EXPECT_EQ(ListedMoves(), listed) << row.name;
      EXPECT_EQ(EngineFen(), fen) << row.name;
      EXPECT_EQ(window->windowTitle(), "Kavrin") << row.name;
      EXPECT_TRUE(Item("Undo1")->isEnabled()) << row.name;
    }
    EXPECT_EQ(BoardDifference(*board), "") << row.name;
  }
}

// Against the engine, a click in the move list only shows the position: the
// engine waits, and no clock runs, until the person moves or presses Space;
// the line a new move replaces is kept as a game.
TEST_F(ControlTest, ClickingTheListIsLooking) {
  Item("KavrinBlack2")->trigger();
  for (const char *move : {"e2e4", "b1c3", "h2h3"}) {
    const int before = window->Game()->halfMoveCount();
    ASSERT_NO_FATAL_FAILURE(Drag({move}));
    ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == before + 2 && Idle(); })) << move;
  }
  const QStringList played = ListedMoves();
  const int searches = window->Game()->searchesStarted();

  // White's third move: Black, the engine, is to move there.
  ClickMove(2, 1);
  ASSERT_EQ(window->Game()->halfMoveCount(), 5);
  // The engine would start its search at once, on the window's next idle
  // pass; three ticks of the window's timer give it many of them, and the
  // time of three of its 200 ms moves.
  ASSERT_NO_FATAL_FAILURE(TimerTicks(3));
  EXPECT_EQ(window->Game()->halfMoveCount(), 5);
  EXPECT_EQ(window->Game()->searchesStarted(), searches);
  EXPECT_TRUE(Item("Redo1")->isEnabled());
  EXPECT_FALSE(ClockRuns());
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  EXPECT_TRUE(KeptFiles().isEmpty());
  // End shows the whole game again, as it was.
  Key(Qt::Key_End);
  EXPECT_EQ(ListedMoves(), played);

  // Space on the engine's turn of a walked-back position: the engine plays on
  // from there, in its time. Another move than Black's third replaces it, and
  // that line is kept; the same move again follows the line, which is then
  // the game as it was and is not kept a second time.
  ClickMove(2, 1);
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 6 && Idle(); }));
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  if (ListedMoves() == played) {
    EXPECT_TRUE(KeptFiles().isEmpty());
  } else {
    ASSERT_EQ(KeptFiles().size(), 1);
    EXPECT_TRUE(KeptText(KeptFiles()[0]).contains("3. h3 ")) << KeptText(KeptFiles()[0]).toStdString();
  }
  const qsizetype kept = KeptFiles().size();

  // Black's second move, then a move of the person's own: the line after it is
  // kept, and the engine answers the new move.
  ClickMove(1, 2);
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  ASSERT_NO_FATAL_FAILURE(Drag({"d2d3"}));
  EXPECT_EQ(KeptFiles().size(), kept + 1);
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  EXPECT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 6 && Idle(); }));
}

// The last move's squares and the checked king follow every move, whoever
// made it, and every step back or forward.
TEST_F(ControlTest, TheMarksFollowEveryMove) {
  BoardMarks() = {true, true, false};
  const auto marked = [&](std::initializer_list<const char *> lastMove, const char *checked, const char *when) {
    for (uint8_t file = 1; file <= 8; ++file)
      for (uint8_t rank = 1; rank <= 8; ++rank) {
        const TSquare square{file, rank};
        const std::string name{static_cast<char>('a' + file - 1), static_cast<char>('0' + rank)};
        int expected = TPaBoard::NoMark;
        for (const char *last : lastMove)
          if (name == last) expected |= TPaBoard::LastMoveMark;
        if (checked && name == checked) expected |= TPaBoard::CheckMark;
        EXPECT_EQ(board->MarksOf(square), expected) << name << " " << when;
      }
  };
  Drag({"e2e4"});
  marked({"e2", "e4"}, nullptr, "after e4");
  Drag({"f7f6"});
  marked({"f7", "f6"}, nullptr, "after f6");
  Drag({"d1h5"});
  marked({"d1", "h5"}, "e8", "after Qh5+");
  Key(Qt::Key_Backspace);
  marked({"f7", "f6"}, nullptr, "after Undo");
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  marked({"d1", "h5"}, "e8", "after Redo");
  Key(Qt::Key_Home);
  marked({}, nullptr, "at the start");
  Key(Qt::Key_Right);
  marked({"e2", "e4"}, nullptr, "a step forward");
  Key(Qt::Key_End);
  marked({"d1", "h5"}, "e8", "at the end");
}

// Looking through a finished game starts no clock; the arrow keys step
// through it as the list's clicks do; setup mode shows none of its words.
TEST_F(ControlTest, AFinishedGameLookedThrough) {
  Paste("1. f3 e5 2. g4 Qh4# 0-1");
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  ASSERT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
  const QString white = Text("LWTime"), black = Text("LBTime");
  Key(Qt::Key_Home);
  // A minute passes, and the window looks at its clocks twice.
  TimePasses(60000);
  ASSERT_NO_FATAL_FAILURE(TimerTicks(2));
  EXPECT_FALSE(ClockRuns());
  EXPECT_EQ(Text("LWTime"), white);
  EXPECT_EQ(Text("LBTime"), black);

  Key(Qt::Key_Right);
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  QTest::keyClick(Moves(), Qt::Key_Right);
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(BoardDifference(*board), "");
  Key(Qt::Key_End);
  Key(Qt::Key_Left);
  EXPECT_EQ(window->Game()->halfMoveCount(), 3);
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_FALSE(ClockRuns());

  Key(Qt::Key_End);
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Text("LHint"), "");
  EXPECT_EQ(Text("CheckL"), "");
  Key(Qt::Key_Escape);
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
  EXPECT_EQ(Text("CheckL"), "Game Over.");
}

// Clocks that count down, with an increment: the time left shown, the
// increment added after each move, and the flag that ends the game.
class CountDownTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    platform::SetTickSource([this] { return now; });
    Config.TimeControlKind = GameTime;
    Config.GameMinutes = 1;
    Options().clocks = {true, 2000};
    Item("NewGame1")->trigger();
  }
  void TearDown() override {
    ControlTest::TearDown();
    platform::SetTickSource({});
  }
  // Time passes, and the window's timer ticks: it has looked at its clocks.
  void Pass(int64_t ms) {
    now += ms;
    ASSERT_NO_FATAL_FAILURE(TimerTicks(1));
  }
  int64_t now = 5000000;
};

// As the described clocks do, they start with the first move.
TEST_F(CountDownTest, AFlagThatFallsLosesTheGame) {
  Options().showGameEnd = true;
  QString why;
  EXPECT_EQ(Text("LWTime"), "1:00");
  EXPECT_EQ(Text("LBTime"), "1:00");
  Pass(10000);
  Drag({"e2e4"});
  EXPECT_EQ(Text("LWTime"), "1:02") << "the increment, for a first move the clock did not time";
  Pass(5000);
  Drag({"e7e5"});
  EXPECT_EQ(Text("LBTime"), "0:57") << "60 s - 5 s + 2 s";
  Pass(60500);
  EXPECT_EQ(Text("LWTime"), "0:01.5");
  EXPECT_FALSE(window->Game()->gameOver());

  WhenShown<TGameEndDlg>([&](TGameEndDlg &dialog) {
    why = Child<QLabel>(dialog, "WhyLabel")->text();
    Click(Child<QPushButton>(dialog, "CloseBtn"));
  });
  Pass(2000);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver() && !why.isEmpty(); }));
  EXPECT_EQ(why, "Black wins on time.");
  EXPECT_EQ(Text("LHint"), "White lost on time.");
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Text("LWTime"), "0:00.0");
  EXPECT_FALSE(ClockRuns());
  const QByteArray pgn = window->Game()->gamePgnText();
  EXPECT_TRUE(pgn.contains("[Result \"0-1\"]")) << pgn.toStdString();
  EXPECT_TRUE(pgn.contains("[TimeControl \"60+2\"]")) << pgn.toStdString();
  EXPECT_TRUE(pgn.contains("1. e4 e5 0-1")) << pgn.toStdString();
  // No move of either side counts after it.
  DragMove(*board, "g1f3");
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(BoardDifference(*board), "");
  ExpectNoMoveTaken("g1f3");
  Pass(1000);
  ExpectNoMoveTaken("g1f3");
  EXPECT_EQ(Text("LHint"), "White lost on time.");
  WhenShown<TGameInfoDlg>([](TGameInfoDlg &dialog) {
    EXPECT_EQ(Child<QComboBox>(dialog, "ResultBox")->currentText(), "0-1");
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
  Item("GameInformation1")->trigger();
}

// A side whose time runs out draws when the other cannot mate: here Black,
// with a queen, against a king and knight.
TEST_F(CountDownTest, ALoneKnightCannotWinOnTime) {
  SetFen("3qk3/8/8/8/8/8/8/4K1N1 w");
  window->Game()->ResetGame();
  Pass(1000);
  Drag({"g1f3"});
  Pass(61000);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver(); }));
  EXPECT_EQ(Text("LHint"), "Draw: Black's time ran out, and White cannot mate.");
  EXPECT_TRUE(window->Game()->gamePgnText().contains("[Result \"1/2-1/2\"]"));
}

// The engine's turn on such clocks: its clock runs down by what it uses,
// gains the increment, and its allotment leaves it time.
TEST_F(CountDownTest, TheEngineGetsItsIncrement) {
  platform::SetTickSource({});  // the engine's search runs on real time
  Options().clocks = {true, 1000};
  Item("KavrinBlack2")->trigger();
  Drag({"e2e4"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2; }, 30000));
  const int64_t used = window->Game()->clock(1).GetCurTicks();
  EXPECT_LT(used, 60000 / 10) << "a share of its minute";
  EXPECT_EQ(Text("LBTime"), CountDownText(60000 + 1000 - used));
}

// The increment as a person sets it: typed on the Clocks page of Options ->
// Time limits, shown again the next time the dialog opens, kept for the next
// run, and added to each clock after its move.
TEST_F(CountDownTest, TheIncrementTypedInTheDialogIsShownAgainAndUsed) {
  const struct {
    const char *name;
    const char *typed;
    int shown;
    const char *white, *black;  // after 1. e4 in 3 s and 1... e5 in 4 s
    const char *tag;
  } rows[] = {{"FiveSeconds", "5", 5, "1:05", "1:01", "60+5"},
              {"None", "0", 0, "1:00", "0:56", "60"},
              {"Emptied", "", 0, "1:00", "0:56", "60"},
              {"Twelve", "12", 12, "1:12", "1:08", "60+12"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Options().clocks = {false, 0};
    WhenShown<TPagesDlg>([&](TPagesDlg &dialog) {
      auto *pages = dialog.findChild<QTabWidget *>();
      Click(Child<QRadioButton>(dialog, "BGametime"));
      auto *minutes = Child<QSpinBox>(dialog, "SpinEdit2");
      minutes->setFocus();
      minutes->selectAll();
      QTest::keyClicks(minutes, "1");
      ClickTab(pages, "Clocks");
      auto *box = Child<QCheckBox>(dialog, "CountDownBox");
      auto *increment = Child<QSpinBox>(dialog, "IncrementEdit");
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
      ASSERT_TRUE(increment->isEnabled());
      increment->setFocus();
      increment->selectAll();
      QTest::keyClick(increment, Qt::Key_Delete);
      QTest::keyClicks(increment, row.typed);
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    Item("Timelimits1")->trigger();
    EXPECT_EQ(Options().clocks, (TClockOptions{true, row.shown * 1000}));
    // Opened again: the page shows what was typed, and Cancel keeps it.
    WhenShown<TPagesDlg>([&](TPagesDlg &dialog) {
      ClickTab(dialog.findChild<QTabWidget *>(), "Clocks");
      EXPECT_TRUE(Child<QCheckBox>(dialog, "CountDownBox")->isChecked());
      EXPECT_TRUE(Child<QSpinBox>(dialog, "IncrementEdit")->isEnabled());
      EXPECT_EQ(Child<QSpinBox>(dialog, "IncrementEdit")->text(), QString::number(row.shown));
      Click(Child<QPushButton>(dialog, "CancelBtn"));
    });
    Item("Timelimits1")->trigger();
    const TClockOptions typed = Options().clocks;
    Options() = {};
    LoadOptions();
    EXPECT_EQ(Options().clocks, typed) << "read back at the next start";
    // The clocks of the next game.
    Item("NewGame1")->trigger();
    EXPECT_EQ(Text("LWTime"), "1:00");
    Pass(3000);
    Drag({"e2e4"});
    Pass(4000);
    Drag({"e7e5"});
    EXPECT_EQ(Text("LWTime"), row.white);
    EXPECT_EQ(Text("LBTime"), row.black);
    const QByteArray pgn = window->Game()->gamePgnText();
    EXPECT_TRUE(pgn.contains("[TimeControl \"" + QByteArray(row.tag) + "\"]")) << pgn.toStdString();
  }
}

// Several rounds of the window's timer, which draws the clocks and looks at
// the flags: whatever was to happen by the clocks has had its chance.
bool TimerRounds(QObject &window, int rounds) {
  auto *timer = window.findChild<QTimer *>("Timer1");
  if (!timer) return false;
  int seen = 0;
  const QMetaObject::Connection counting = QObject::connect(timer, &QTimer::timeout, [&seen] { ++seen; });
  const bool done = WaitFor([&] { return seen >= rounds; }, 30000);
  QObject::disconnect(counting);
  return done;
}

// A game begun and taken through the modes loses no time: no clock runs
// before the game's first move, nor while the engine analyses.
TEST_F(CountDownTest, NoClockRunsBeforeTheFirstMoveNorInAnalysis) {
  Item("Analysis2")->trigger();
  Pass(30000);
  Item("Twoplayers2")->trigger();
  Pass(31000);
  ASSERT_TRUE(TimerRounds(*window, 3));
  EXPECT_FALSE(window->Game()->gameOver()) << Text("LHint").toStdString();
  EXPECT_EQ(Text("LWTime"), "1:00");
  EXPECT_EQ(Text("LBTime"), "1:00");

  Drag({"e2e4"});
  Pass(5000);
  ASSERT_TRUE(TimerRounds(*window, 2));
  EXPECT_EQ(Text("LBTime"), "0:55");
  Item("Analysis2")->trigger();
  Pass(60000);
  ASSERT_TRUE(TimerRounds(*window, 3));
  EXPECT_FALSE(window->Game()->gameOver()) << Text("LHint").toStdString();
  EXPECT_EQ(Text("LBTime"), "0:55");
  // Played again, the game's clock runs on from where it stood.
  Item("Twoplayers2")->trigger();
  Pass(1000);
  ASSERT_TRUE(TimerRounds(*window, 2));
  EXPECT_EQ(Text("LBTime"), "0:54");
  EXPECT_EQ(Text("LWTime"), "1:02");
}

// A position set up after a game lost on time starts with full clocks, and
// so does a game pasted then.
TEST_F(CountDownTest, ASetUpOrPastedGameStartsWithFullClocks) {
  Drag({"e2e4"});
  Pass(61000);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver(); }));
  ASSERT_EQ(Text("LHint"), "Black lost on time.");
  Key(Qt::Key_S, Qt::ControlModifier);
  Item("OKBlacktomove1")->trigger();
  ASSERT_FALSE(board->SetupMode());
  EXPECT_EQ(Text("LWTime"), "1:00");
  EXPECT_EQ(Text("LBTime"), "1:00");
  Drag({"e7e5", "g1f3"});
  Pass(1000);
  ASSERT_TRUE(TimerRounds(*window, 2));
  EXPECT_FALSE(window->Game()->gameOver()) << Text("LHint").toStdString();
  EXPECT_EQ(Text("LBTime"), "1:01");
  EXPECT_EQ(Text("LWTime"), "1:02");

  Pass(61000);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver(); }));
  Paste("1. d4 d5 *");
  EXPECT_EQ(Text("LWTime"), "1:00");
  EXPECT_EQ(Text("LBTime"), "1:00");
  Drag({"c2c4", "e7e6"});
  Pass(1000);
  ASSERT_TRUE(TimerRounds(*window, 2));
  EXPECT_FALSE(window->Game()->gameOver()) << Text("LHint").toStdString();
  EXPECT_EQ(Text("LWTime"), "1:01");
}

// Options → Time limits draws both clocks anew, at the start of a game and
// in the middle of one.
TEST_F(ControlTest, BothClocksAreDrawnWhenTheTimeControlChanges) {
  int64_t now = 5000000;
  platform::SetTickSource([&now] { return now; });
  const auto choose = [this](bool countDown) {
    WhenShown<TPagesDlg>([countDown](TPagesDlg &dialog) {
      Click(Child<QRadioButton>(dialog, "BGametime"));
      auto *minutes = Child<QSpinBox>(dialog, "SpinEdit2");
      Click(minutes);
      QTest::keyClick(minutes, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(minutes, "1");
      ClickTab(dialog.findChild<QTabWidget *>(), "Clocks");
      auto *box = Child<QCheckBox>(dialog, "CountDownBox");
      // Space on the box, as after a Tab to it.
      box->setFocus();
      if (box->isChecked() != countDown) QTest::keyClick(box, Qt::Key_Space);
      EXPECT_EQ(box->isChecked(), countDown);
      auto *increment = Child<QSpinBox>(dialog, "IncrementEdit");
      Click(increment);
      QTest::keyClick(increment, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(increment, "2");
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    // The window, active again after the dialog, takes the shortcut.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Key(Qt::Key_T, Qt::ControlModifier);
  };
  EXPECT_EQ(Text("LWTime"), "0:00");
  EXPECT_EQ(Text("LBTime"), "0:00");
  choose(true);
  EXPECT_EQ(Text("LLimit"), "1 min/game");
  EXPECT_EQ(Text("LWTime"), "1:00");
  EXPECT_EQ(Text("LBTime"), "1:00");

  Drag({"e2e4"});
  now += 3000;
  choose(false);
  EXPECT_EQ(Text("LWTime"), "0:00");
  EXPECT_EQ(Text("LBTime"), "0:03");
  choose(true);
  EXPECT_EQ(Text("LWTime"), "1:02");
  EXPECT_EQ(Text("LBTime"), "0:57");
  window->Game()->StopThinking();
  platform::SetTickSource({});
}

// No clock runs while a question waits for the person: the engine's wish to
// resign, a draw offered in Two players. Time passes meanwhile, and the
// window's timer ticks.
TEST_F(ControlTest, NoClockRunsWhileAQuestionWaits) {
  // Read by the engine's side too: a time that runs 20 times as fast as the real one.
  std::atomic<int64_t> now = 5000000;
  platform::SetTickSource([&now] { return now.load(); });
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&now] { now += 100; });
  ticking.start(5);
  int asked[2] = {};  // the engine's resignation, the draw offered
  platform::SetMessageBoxHandler([&](const platform::MessageRequest &request) {
    messages.seen.push_back(request);
    if (request.buttons != platform::MessageButtons::YesNo) return platform::MessageResult::Ok;
    ++asked[request.text.contains("offers a draw") ? 1 : 0];
    const int64_t used[2] = {window->Game()->clock(0).GetCurTicks(), window->Game()->clock(1).GetCurTicks()};
    const QString shown[2] = {Text("LWTime"), Text("LBTime")};
    const int64_t asking = now.load();
    EXPECT_TRUE(WaitFor([&] { return now - asking >= 5000; }, 30000));
    EXPECT_TRUE(TimerRounds(*window, 2));
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(window->Game()->clock(side).GetCurTicks(), used[side]) << request.text.toStdString();
      EXPECT_EQ(side == 0 ? Text("LWTime") : Text("LBTime"), shown[side]) << request.text.toStdString();
    }
    return platform::MessageResult::No;
  });
  SetFen("4k3/8/8/8/8/8/8/Q3K3 b");
  window->Game()->ResetGame();
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }, 30000));
  EXPECT_EQ(asked[0], 1);

  Item("Twoplayers2")->trigger();
  Drag({"a1a8"});
  Item("OfferDraw1")->trigger();
  EXPECT_EQ(asked[1], 1);
  // Refused, the game goes on, and so does the clock of the side to move.
  const int64_t black = window->Game()->clock(1).GetCurTicks();
  EXPECT_TRUE(WaitFor([&] { return window->Game()->clock(1).GetCurTicks() > black; }, 30000));
  ticking.stop();
  window->Game()->StopThinking();
  platform::SetTickSource({});
}

// An opened game's clocks show what its [%clk] comments give, at the end and
// at each step of walking through it, else the time control's start; the
// comments are written again with the game.
TEST_F(CountDownTest, AnOpenedGameShowsItsClockComments) {
  Config.GameMinutes = 5;
  Options().clocks = {true, 3000};
  // 28 moves of a game without comments: no increment of a move not played here.
  Paste(
      "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 "
      "10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 *");
  ASSERT_EQ(window->Game()->halfMoveCount(), 28);
  EXPECT_EQ(Text("LWTime"), "5:00");
  EXPECT_EQ(Text("LBTime"), "5:00");
  Key(Qt::Key_Left);
  EXPECT_EQ(Text("LWTime"), "5:00");
  EXPECT_EQ(Text("LBTime"), "5:00");

  const char *game =
      "[Event \"Rated blitz game\"]\n[TimeControl \"300+3\"]\n\n"
      "1. e4 { [%clk 0:05:02] } 1... e5 { [%clk 0:05:01] } 2. Nf3 { [%eval 0.2] [%clk 0:04:58] } "
      "2... Nc6 { [%clk 0:04:40] } 3. Bb5 *\n";
  Paste(game);
  ASSERT_EQ(window->Game()->halfMoveCount(), 5);
  // Bb5 has no comment: White's clock is that of its move before.
  EXPECT_EQ(Text("LWTime"), "4:58");
  EXPECT_EQ(Text("LBTime"), "4:40");
  Key(Qt::Key_Home);
  EXPECT_EQ(Text("LWTime"), "5:00");
  EXPECT_EQ(Text("LBTime"), "5:00");
  Key(Qt::Key_Right);
  EXPECT_EQ(Text("LWTime"), "5:02");
  EXPECT_EQ(Text("LBTime"), "5:00");
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  EXPECT_EQ(Text("LWTime"), "4:58");
  EXPECT_EQ(Text("LBTime"), "5:01");
  Key(Qt::Key_End);

  // Copy game and Save As keep each comment's clock.
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text().replace(u'\n', u' ');
  const QString saved = dir.filePath("clocks.pgn");
  WhenShown<QFileDialog>([&](QFileDialog &dialog) { ChooseFile(dialog, saved); });
  Item("SaveAs1")->trigger();
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(file.readAll()).replace(u'\n', u' ');
  for (const QString &text : {copied, written}) {
    for (const char *kept : {"1. e4 {[%clk 0:05:02]} 1... e5 {[%clk 0:05:01]}", "Nc6 {[%clk 0:04:40]} 3. Bb5 *"})
      EXPECT_TRUE(text.contains(kept)) << kept << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains("[%clk 0:04:58]")) << text.toStdString();
    EXPECT_EQ(text.count("[%clk "), 4) << text.toStdString();
  }

  // Played on, the clock runs down from the figure shown, with the increment
  // of the move played here.
  Drag({"a7a6"});
  EXPECT_EQ(Text("LBTime"), "4:43");
  Pass(2000);
  ASSERT_TRUE(TimerRounds(*window, 2));
  EXPECT_EQ(Text("LWTime"), "4:56");
  Options() = {};
}

// Game → Resign and Offer draw, in each mode that has them.
class DecisionTest : public ControlTest {
 protected:
  // Answers each question with `answer`; other boxes with OK.
  void Answer(platform::MessageResult answer) {
    platform::SetMessageBoxHandler([this, answer](const platform::MessageRequest &request) {
      messages.seen.push_back(request);
      return request.buttons == platform::MessageButtons::YesNo ? answer : platform::MessageResult::Ok;
    });
  }
  // The Game menu as a person opens it: is the item there to choose?
  bool Offered(const char *name) {
    for (QMenu *menu : window->findChildren<QMenu *>())
      if (menu->actions().contains(Item(name))) {
        PopUp(*menu);
        menu->close();
      }
    return Item(name)->isEnabled();
  }
  QString Result() {
    const QByteArray pgn = window->Game()->gamePgnText();
    const qsizetype at = pgn.indexOf("[Result \"");
    return at < 0 ? QString() : QString::fromLatin1(pgn.mid(at + 9, pgn.indexOf('"', at + 9) - at - 9));
  }
};

TEST_F(DecisionTest, ResignInEachMode) {
  const struct {
    const char *mode;
    const char *said, *result;
  } rows[] = {{"KavrinBlack2", "White resigns. Black wins.", "0-1"},
              {"KavrinWhite1", "Black resigns. White wins.", "1-0"},
              {"Twoplayers2", "Black resigns. White wins.", "1-0"}};  // the side to move, after 1. e4
  for (const auto &row : rows) {
    Item("NewGame1")->trigger();
    Item(row.mode)->trigger();
    if (QString(row.mode) == "KavrinWhite1") {
      ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1; }, 30000));
      Drag({"e7e5"});
    } else {
      Drag({"e2e4"});
    }
    ASSERT_TRUE(WaitFor([&] { return Idle() || window->Game()->halfMoveCount() == 2; }, 30000));
    // Asked first; No keeps the game going.
    Answer(platform::MessageResult::No);
    ASSERT_TRUE(Offered("Resign1")) << row.mode;
    Item("Resign1")->trigger();
    EXPECT_FALSE(window->Game()->gameOver()) << row.mode;
    Answer(platform::MessageResult::Yes);
    Item("Resign1")->trigger();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    EXPECT_TRUE(window->Game()->gameOver()) << row.mode;
    EXPECT_EQ(Text("LHint"), row.said) << row.mode;
    EXPECT_EQ(Result(), row.result) << row.mode;
    EXPECT_FALSE(Offered("Resign1")) << "a game over is not resigned again";
    EXPECT_FALSE(ClockRuns());
  }
  // No one resigns for the engines or an analysis.
  for (const char *mode : {"Demo2", "Analysis2"}) {
    Item("NewGame1")->trigger();
    Item(mode)->trigger();
    EXPECT_FALSE(Offered("Resign1")) << mode;
    EXPECT_FALSE(Offered("OfferDraw1")) << mode;
    Item("Twoplayers2")->trigger();
  }
}

TEST_F(DecisionTest, ADrawOfferedIsTakenByItsRules) {
  // Two players: the other person says.
  Drag({"e2e4"});
  Answer(platform::MessageResult::No);
  Item("OfferDraw1")->trigger();
  ASSERT_FALSE(messages.seen.empty());
  EXPECT_EQ(messages.seen.back().text, "Black offers a draw. Does White accept?");
  EXPECT_FALSE(window->Game()->gameOver());
  Answer(platform::MessageResult::Yes);
  Item("OfferDraw1")->trigger();
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("LHint"), "Draw agreed.");
  EXPECT_EQ(Result(), "1/2-1/2");

  // The built-in engine: declined level, taken a rook down, taken when it cannot mate.
  const struct {
    const char *fen, *move;
    bool accepted;
  } rows[] = {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", false},
              {"rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1", "e2e4", true},
              {"4k3/8/8/8/8/8/4P3/4K1n1 w - - 0 1", "e2e3", true}};
  for (const auto &row : rows) {
    SetFen(row.fen);
    window->Game()->ResetGame();
    Item("KavrinBlack2")->trigger();
    Drag({row.move});
    ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }, 30000)) << row.fen;
    messages.seen.clear();
    Item("OfferDraw1")->trigger();
    EXPECT_EQ(window->Game()->gameOver(), row.accepted) << row.fen;
    if (row.accepted) {
      EXPECT_EQ(Result(), "1/2-1/2");
    } else {
      ASSERT_EQ(messages.seen.size(), 1u);
      EXPECT_EQ(messages.seen[0].text, "Quillon declines the draw.");
    }
    Item("Twoplayers2")->trigger();
  }
}

// The dialog at the end of a game: the result and why, for each way a game
// ends while it is played; never for a position opened already over.
struct EndRow {
  const char *name;
  const char *fen;  // "" for the initial position
  std::vector<const char *> moves;
  const char *decision;  // "Resign1", "OfferDraw1" or ""
  const char *why;
  const char *result;  // as the record writes it
};
void PrintTo(const EndRow &row, std::ostream *out) { *out << row.name; }

class GameEndTest : public DecisionTest, public ::testing::WithParamInterface<EndRow> {};

TEST_P(GameEndTest, SaysHowItEnded) {
  const EndRow &row = GetParam();
  Options().showGameEnd = true;
  if (*row.fen) {
    SetFen(row.fen);
    window->Game()->ResetGame();
  }
  QString why;
  bool shown = false;
  WhenShown<TGameEndDlg>([&](TGameEndDlg &dialog) {
    shown = true;
    why = Child<QLabel>(dialog, "WhyLabel")->text();
    Click(Child<QPushButton>(dialog, "CloseBtn"));
  });
  Answer(platform::MessageResult::Yes);
  for (const char *move : row.moves) Drag({move});
  if (*row.decision) Item(row.decision)->trigger();
  ASSERT_TRUE(WaitFor([&] { return shown; }));
  EXPECT_EQ(why, row.why);
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Result(), row.result);
}

const EndRow EndRows[] = {
    {"Checkmate", "", {"f2f3", "e7e5", "g2g4", "d8h4"}, "", "Black wins by checkmate.", "0-1"},
    {"Stalemate", "k7/8/8/2Q5/8/8/8/7K w", {"c5b6"}, "", "Draw by stalemate.", "1/2-1/2"},
    {"Repetition",
     "",
     {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
     "",
     "Draw by threefold repetition.",
     "1/2-1/2"},
    {"Resigned", "", {"e2e4"}, "Resign1", "White wins: Black resigns.", "1-0"},
    {"DrawAgreed", "", {"e2e4"}, "OfferDraw1", "Draw by agreement.", "1/2-1/2"},
};
INSTANTIATE_TEST_SUITE_P(Ends, GameEndTest, ::testing::ValuesIn(EndRows),
                         [](const auto &row) { return std::string(row.param.name); });

// The fifty-move rule, from a position whose halfmove clock is at 99.
TEST_F(DecisionTest, TheEndDialogAfterFiftyMoves) {
  Options().showGameEnd = true;
  Paste("4k3/8/8/8/8/8/8/R3K3 w - - 99 60");
  QString why;
  WhenShown<TGameEndDlg>([&](TGameEndDlg &dialog) {
    why = Child<QLabel>(dialog, "WhyLabel")->text();
    Click(Child<QPushButton>(dialog, "CloseBtn"));
  });
  Drag({"a1a2"});
  ASSERT_TRUE(WaitFor([&] { return !why.isEmpty(); }));
  EXPECT_EQ(why, "Draw by the fifty-move rule.");
  EXPECT_EQ(Result(), "1/2-1/2");
  Options().showGameEnd = false;
}

// "Don't show this again" is remembered; New game starts one; and a position
// opened already finished shows no dialog.
TEST_F(DecisionTest, TheEndDialogsChoices) {
  Options().showGameEnd = true;
  WhenShown<TGameEndDlg>([&](TGameEndDlg &dialog) {
    EXPECT_EQ(Child<QPushButton>(dialog, "NewGameBtn")->text(), "&New game");
    EXPECT_EQ(Child<QPushButton>(dialog, "SaveAsBtn")->text(), "&Save As...");
    Click(Child<QPushButton>(dialog, "NewGameBtn"));
  });
  Drag({"f2f3", "e7e5", "g2g4", "d8h4"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 0; }));
  EXPECT_FALSE(window->Game()->gameOver());

  WhenShown<TGameEndDlg>([&](TGameEndDlg &dialog) {
    Click(Child<QCheckBox>(dialog, "DontShowBox"));
    Click(Child<QPushButton>(dialog, "CloseBtn"));
  });
  Drag({"f2f3", "e7e5", "g2g4", "d8h4"});
  ASSERT_TRUE(WaitFor([&] { return !Options().showGameEnd; }));
  Options() = {};
  LoadOptions();
  EXPECT_FALSE(Options().showGameEnd) << "kept for the next run";
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.") << "the status text stays";

  Options().showGameEnd = true;
  {
    const DialogWatch<TGameEndDlg> watch;
    ASSERT_NO_FATAL_FAILURE(Activate());  // after the dialogs
    Paste("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    ASSERT_EQ(window->Game()->halfMoveCount(), 0) << "the position pasted";
    EXPECT_TRUE(window->Game()->gameOver());
    // The dialog comes from a queued call, handled before one posted now.
    ASSERT_NO_FATAL_FAILURE(AfterPostedEvents(*window));
    EXPECT_EQ(watch.shown(), 0) << "no dialog for a game opened over";
  }
  Options().showGameEnd = false;
  QString error;
  SaveOptions(error);
}

// Each of the end dialog's buttons does what it says, and only that; "Don't
// show this again" ticked beside it keeps the next game's end from showing
// the dialog, left alone it shows again.
TEST_F(DecisionTest, TheEndDialogsButtonsDoWhatTheySay) {
  const struct {
    const char *button;
    bool dontShow;
  } rows[] = {{"CloseBtn", false}, {"NewGameBtn", false}, {"SaveAsBtn", false},
              {"CloseBtn", true},  {"NewGameBtn", true},  {"SaveAsBtn", true}};
  const std::vector<const char *> foolsMate = {"f2f3", "e7e5", "g2g4", "d8h4"};
  int number = 0;
  for (const auto &row : rows) {
    const std::string name = std::string(row.button) + (row.dontShow ? " ticked" : "");
    const QString button = row.button;
    Options().showGameEnd = true;
    Item("NewGame1")->trigger();
    const QStringList keptBefore = KeptFiles();
    const QString saved = dir.filePath(QStringLiteral("saved%1.pgn").arg(++number));
    bool shown = false;
    WhenShown<TGameEndDlg>([&](TGameEndDlg &dialog) {
      shown = true;
      if (row.dontShow) Click(Child<QCheckBox>(dialog, "DontShowBox"));
      if (button == "SaveAsBtn") WhenShown<QFileDialog>([&](QFileDialog &files) { ChooseFile(files, saved); });
      Click(Child<QPushButton>(dialog, row.button));
    });
    // No file dialog but Save As's.
    std::optional<DialogWatch<QFileDialog>> unasked;
    if (button != "SaveAsBtn") unasked.emplace();
    for (const char *move : foolsMate) {
      ASSERT_NO_FATAL_FAILURE(Drag({move})) << name;
    }
    ASSERT_TRUE(WaitFor([&] { return shown; }, 30000)) << name;
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(unasked ? unasked->shown() : 0, 0) << name;
    unasked.reset();
    EXPECT_EQ(Options().showGameEnd, !row.dontShow) << name;

    if (button == "NewGameBtn") {
      EXPECT_EQ(window->Game()->halfMoveCount(), 0) << name;
      EXPECT_EQ(Cell(0, 1), "") << name;
      EXPECT_EQ(Text("LHint"), "") << name;
      EXPECT_EQ(Text("CheckL"), "") << name;
      EXPECT_FALSE(window->Game()->gameOver()) << name;
      // The finished game was kept, whole and with its result.
      ASSERT_EQ(KeptFiles().size(), keptBefore.size() + 1) << name;
      const std::vector<records::RecentGame> kept = records::RecentGames(1);
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(ReadFile(kept[0].path).contains("2. g4 Qh4# 0-1")) << ReadFile(kept[0].path).toStdString();
      EXPECT_EQ(FirstGame(kept[0].path).tag("Result"), "0-1") << name;
    } else {
      // The finished game stays on the board as it ended, nothing kept yet.
      EXPECT_EQ(window->Game()->halfMoveCount(), 4) << name;
      EXPECT_EQ(Cell(1, 2), "Qh4#") << name;
      EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.") << name;
      EXPECT_EQ(Text("CheckL"), "Game Over.") << name;
      EXPECT_TRUE(window->Game()->gameOver()) << name;
      EXPECT_EQ(KeptFiles(), keptBefore) << name;
    }
    if (button == "SaveAsBtn") {
      EXPECT_TRUE(ReadFile(saved).contains("2. g4 Qh4# 0-1")) << ReadFile(saved).toStdString();
      EXPECT_EQ(FirstGame(saved).tag("Result"), "0-1") << name;
    } else {
      EXPECT_FALSE(QFileInfo::exists(saved)) << name;
    }

    // The next game's end: the dialog again, unless it was told not to come.
    Item("NewGame1")->trigger();
    DialogWatch<TGameEndDlg> ends;
    for (const char *move : foolsMate) {
      ASSERT_NO_FATAL_FAILURE(Drag({move})) << name;
    }
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.") << name;
    EXPECT_EQ(ends.shown(), row.dontShow ? 0 : 1) << name;
  }
  QString error;
  Options().showGameEnd = false;
  SaveOptions(error);
}

// A game decided by a resignation or a draw agreed, from either side, as a
// person meets it: the status words, the end dialog's why, the file its
// "Save As..." writes, Game information's Result, the game kept when a new
// one replaces it, and a board that takes no move after it.
struct DecidedRow {
  const char *name;
  const char *pasted;               // a game or position opened from the clipboard first; "" for none
  const char *mode;                 // the players chosen then; "" keeps Two players
  std::vector<const char *> moves;  // the person's, each answered where an engine plays
  const char *decision;             // "Resign1", "OfferDraw1", or "" for the engine's resignation
  const char *hint, *why, *result;
  const char *refused = "";  // a move tried after it; "" for the first the board offers
};
void PrintTo(const DecidedRow &row, std::ostream *out) { *out << row.name; }

class DecidedGameTest : public DecisionTest, public ::testing::WithParamInterface<DecidedRow> {};

TEST_P(DecidedGameTest, NamesTheWinnerEverywhere) {
  const DecidedRow &row = GetParam();
  Options().showGameEnd = true;
  Answer(platform::MessageResult::Yes);
  if (*row.pasted) Paste(row.pasted);
  ASSERT_TRUE(messages.seen.empty()) << messages.seen.front().text.toStdString();

  // The end dialog's "Save As...", and the file named in the dialog that follows.
  const QString saved = dir.filePath(QString(row.name) + ".pgn");
  QString why;
  WhenShown<TGameEndDlg>([&](TGameEndDlg &dialog) {
    why = Child<QLabel>(dialog, "WhyLabel")->text();
    WhenShown<QFileDialog>([&](QFileDialog &files) { ChooseFile(files, saved); });
    Click(Child<QPushButton>(dialog, "SaveAsBtn"));
  });
  if (*row.mode) Item(row.mode)->trigger();
  const bool engine = QString(row.mode).startsWith("Kavrin");
  if (*row.decision && QString(row.mode) == "KavrinWhite1") {
    ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }, 30000));
  }
  for (const char *move : row.moves) {
    const int before = window->Game()->halfMoveCount();
    ASSERT_NO_FATAL_FAILURE(Drag({move}));
    if (engine) {
      ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == before + 2 && Idle(); }, 30000)) << move;
    }
  }
  const int played = window->Game()->halfMoveCount();
  const QString refused = *row.refused ? QString(row.refused) : OfferedMove();
  ASSERT_FALSE(refused.isEmpty());
  if (*row.decision) {
    ASSERT_TRUE(Offered(row.decision));
    Item(row.decision)->trigger();
  }
  ASSERT_TRUE(WaitFor([&] { return !why.isEmpty() && QFileInfo::exists(saved); }, 30000));
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(why, row.why);
  EXPECT_EQ(Text("LHint"), row.hint);
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(window->Game()->halfMoveCount(), played);
  EXPECT_FALSE(ClockRuns());
  const pgn::PgnEntry file = FirstGame(saved);
  EXPECT_EQ(file.tag("Result"), row.result) << ReadFile(saved).toStdString();
  EXPECT_EQ(file.result, row.result) << ReadFile(saved).toStdString();
  EXPECT_EQ(file.moves.size(), static_cast<size_t>(played));

  WhenShown<TGameInfoDlg>([&](TGameInfoDlg &dialog) {
    EXPECT_EQ(Child<QComboBox>(dialog, "ResultBox")->currentText(), row.result);
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
  Item("GameInformation1")->trigger();

  ExpectNoMoveTaken(refused);

  // A new game keeps this one, with its result; a game without a move is none to keep.
  Item("NewGame1")->trigger();
  ASSERT_EQ(window->Game()->halfMoveCount(), 0);
  const std::vector<records::RecentGame> kept = records::RecentGames(1);
  if (played == 0) {
    EXPECT_TRUE(kept.empty());
    return;
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(FirstGame(kept[0].path).tag("Result"), row.result) << ReadFile(kept[0].path).toStdString();
  EXPECT_EQ(FirstGame(kept[0].path).result, row.result);
  Options().showGameEnd = false;
}

const char *const AliceWon = "[White \"alice\"]\n[Black \"bob\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n";
const char *const BobWon = "[White \"alice\"]\n[Black \"bob\"]\n[Result \"0-1\"]\n\n1. e4 0-1\n";
const DecidedRow DecidedRows[] = {
    {"PersonAsWhiteResigns",
     "",
     "KavrinBlack2",
     {"e2e4"},
     "Resign1",
     "White resigns. Black wins.",
     "Black wins: White resigns.",
     "0-1"},
    {"PersonAsBlackResigns",
     "",
     "KavrinWhite1",
     {"e7e5"},
     "Resign1",
     "Black resigns. White wins.",
     "White wins: Black resigns.",
     "1-0"},
    {"WhiteToMoveResigns",
     "",
     "",
     {"e2e4", "e7e5"},
     "Resign1",
     "White resigns. Black wins.",
     "Black wins: White resigns.",
     "0-1"},
    {"BlackToMoveResigns",
     "",
     "",
     {"e2e4"},
     "Resign1",
     "Black resigns. White wins.",
     "White wins: Black resigns.",
     "1-0"},
    // The opened game's own Result gives way to the decision made here.
    {"OpenedWhiteToMoveResigns",
     AliceWon,
     "",
     {},
     "Resign1",
     "White resigns. Black wins.",
     "Black wins: White resigns.",
     "0-1"},
    {"OpenedBlackToMoveResigns",
     BobWon,
     "",
     {},
     "Resign1",
     "Black resigns. White wins.",
     "White wins: Black resigns.",
     "1-0"},
    // The engine a queen down, asked whether it may resign.
    {"EngineAsBlackResigns",
     "4k3/8/8/8/8/8/8/Q3K3 b - - 0 1",
     "KavrinBlack2",
     {},
     "",
     " Black resigns. White wins.",
     "White wins: Black resigns.",
     "1-0",
     "a1a8"},
    {"EngineAsWhiteResigns",
     "4K3/8/8/8/8/8/8/q3k3 w - - 0 1",
     "KavrinWhite1",
     {},
     "",
     " White resigns. Black wins.",
     "Black wins: White resigns.",
     "0-1",
     "a1a8"},
    {"TwoAgreeWithWhiteToMove",
     "",
     "",
     {"e2e4", "e7e5"},
     "OfferDraw1",
     "Draw agreed.",
     "Draw by agreement.",
     "1/2-1/2"},
    {"TwoAgreeWithBlackToMove", "", "", {"e2e4"}, "OfferDraw1", "Draw agreed.", "Draw by agreement.", "1/2-1/2"},
    {"OpenedGameAgreed", AliceWon, "", {}, "OfferDraw1", "Draw agreed.", "Draw by agreement.", "1/2-1/2"},
    // The engine a rook down as Black; as White unable to mate.
    {"EngineAsBlackAgrees",
     "rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1",
     "KavrinBlack2",
     {"e2e4"},
     "OfferDraw1",
     "Draw agreed.",
     "Draw by agreement.",
     "1/2-1/2"},
    {"EngineAsWhiteAgrees",
     "4k3/4p3/8/8/8/8/8/4K1N1 w - - 0 1",
     "KavrinWhite1",
     {"e7e6"},
     "OfferDraw1",
     "Draw agreed.",
     "Draw by agreement.",
     "1/2-1/2"},
};
INSTANTIATE_TEST_SUITE_P(Decisions, DecidedGameTest, ::testing::ValuesIn(DecidedRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A resignation or a draw declined leaves the game going: the next move is
// taken, dragged or typed, and an engine answers it.
TEST_F(DecisionTest, ADecisionDeclinedPlaysOn) {
  Answer(platform::MessageResult::No);
  Drag({"e2e4"});
  Item("Resign1")->trigger();
  Drag({"e7e5"});
  Item("OfferDraw1")->trigger();
  ASSERT_EQ(messages.seen.size(), 2u);
  EXPECT_EQ(messages.seen.back().text, "White offers a draw. Does Black accept?");
  board->setFocus();
  QTest::keyClicks(board, "Nf3");
  QTest::keyClick(board, Qt::Key_Return);
  EXPECT_EQ(window->Game()->halfMoveCount(), 3);
  EXPECT_FALSE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "");

  // The built-in engine declines in the opening, and answers the next move.
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 4 && Idle(); }, 30000));
  messages.seen.clear();
  Item("OfferDraw1")->trigger();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "Quillon declines the draw.");
  const QString move = OfferedMove();
  ASSERT_FALSE(move.isEmpty());
  DragMove(*board, move.toLatin1().constData());
  EXPECT_EQ(window->Game()->halfMoveCount(), 5);
  EXPECT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 6 && Idle(); }, 30000));
  EXPECT_FALSE(window->Game()->gameOver());
}

// A game ended on the board takes no move more, of either side, dragged or typed.
TEST_F(DecisionTest, AMateTakesNoMoveMore) {
  Drag({"f2f3", "e7e5", "g2g4", "d8h4"});
  ASSERT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(OfferedMove(), "") << "the mated side has no move";
  for (const char *move : {"g1f3", "e1f2", "b8c6", "d7d5"}) ExpectNoMoveTaken(move);
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
}

// Board → Turn the board for Black: Kavrin White turns it, Kavrin Black back.
TEST_F(DecisionTest, TheBoardTurnsForThePersonPlayingBlack) {
  Item("KavrinWhite1")->trigger();
  EXPECT_EQ(Config.BoardReversed, 0) << "off by default";
  Item("Twoplayers2")->trigger();
  Item("TurnForBlack1")->trigger();
  EXPECT_TRUE(Options().turnForBlack);
  Item("KavrinWhite1")->trigger();
  EXPECT_EQ(Config.BoardReversed, 1);
  Item("KavrinBlack2")->trigger();
  EXPECT_EQ(Config.BoardReversed, 0);
  Item("TurnForBlack1")->trigger();
  EXPECT_FALSE(Options().turnForBlack);
  QString error;
  SaveOptions(error);
}

}  // namespace
