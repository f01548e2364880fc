// The turns of a game as a person meets them in the real window: a file that
// cannot be read, walking through the move list, the marks of the last move,
// and the clocks of a game looked through.
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>

#include "BoardMarks.h"
#include "ChessTimer.h"
#include "GameEndDlg.h"
#include "Options.h"
#include "platform/System.h"
#include "window_support.h"
// After the test framework, which it uses.
#include "dialog_support.h"

namespace {

using namespace window;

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
  // from there, in its time, and its move replaces Black's third move; that
  // line is kept.
  ClickMove(2, 1);
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 6 && Idle(); }));
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  ASSERT_EQ(KeptFiles().size(), 1);
  EXPECT_TRUE(KeptText(KeptFiles()[0]).contains("3. h3 ")) << KeptText(KeptFiles()[0]).toStdString();

  // Black's second move, then a move of the person's own: the line after it is
  // kept, and the engine answers the new move.
  ClickMove(1, 2);
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  ASSERT_NO_FATAL_FAILURE(Drag({"d2d3"}));
  EXPECT_EQ(KeptFiles().size(), 2);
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
}

const EndRow EndRows[] = {
    {"Checkmate", "", {"f2f3", "e7e5", "g2g4", "d8h4"}, "", "Black wins by checkmate."},
    {"Stalemate", "k7/8/8/2Q5/8/8/8/7K w", {"c5b6"}, "", "Draw by stalemate."},
    {"Repetition",
     "",
     {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
     "",
     "Draw by threefold repetition."},
    {"Resigned", "", {"e2e4"}, "Resign1", "White wins: Black resigns."},
    {"DrawAgreed", "", {"e2e4"}, "OfferDraw1", "Draw by agreement."},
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
