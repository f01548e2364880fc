// The main window, driven headless the way a person drives it: menu items,
// keys, and moves handed over as the board hands them.
#include "Kavrin.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "Config.h"
#include "Fen.h"
#include "MoveList.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"
#include "Readouts.h"
#include "TimeCtrl.h"
#include "app_support.h"
#include "chs_fixtures.h"
#include "dialog_support.h"
#include "quillon.h"
#include "wait_support.h"

namespace {

// The record of a legal move as the board hands it over: complete, from the
// engine's list of legal moves.
MoveRecord Move(const char *text) {
  MoveRecord pattern{};
  pattern.fromFile = static_cast<uint8_t>(text[0] - 'a' + 1);
  pattern.fromRank = static_cast<uint8_t>(text[1] - '0');
  pattern.toFile = static_cast<uint8_t>(text[2] - 'a' + 1);
  pattern.toRank = static_cast<uint8_t>(text[3] - '0');
  MoveRecord moves[2] = {};
  EXPECT_EQ(GetValidMoves(&pattern, moves, 1), QUILLON_OK) << text;
  EXPECT_NE(moves[0].piece, 0) << text << " is not legal here";
  return moves[0];
}

struct ReadoutCase {
  int32_t value, nodes;
  const char *text;
};

TEST(Readouts, ValueTexts) {
  const ReadoutCase cases[] = {
      {5, 0, ""},           {5, 1200, "=="},       {31808, 100, "Mate_1"},  {-31808, 100, "-Mate_1"},
      {-300, 100, "-1.17"}, {25000, 100, "97.66"}, {25001, 100, "Mate_27"}, {64, 100, "0.25"},
      {0, -1, "book"},      {-9, 7, "=="},
  };
  for (const ReadoutCase &row : cases)
    EXPECT_EQ(ValueText(row.value, row.nodes).toStdString(), row.text) << row.value << " " << row.nodes;
}

TEST(Readouts, NodeCounts) {
  EXPECT_EQ(NodesText(123456, true).toStdString(), "123000");
  EXPECT_EQ(NodesText(123456, false).toStdString(), "123456");
  EXPECT_EQ(NodesText(0, false).toStdString(), "");
  EXPECT_EQ(NodesText(-1, false).toStdString(), "");
}

// A bound on waiting for the engine that only matters when the program is
// wrong: a loaded machine may take many times the usual time.
constexpr int Patience = 60000;

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    ApplyConfigDefaults(Config);
    LoadPieceImages();
    Config.TimeControlKind = MoveTime;
    Config.MoveSeconds = 0;  // 200 ms a move
    SetConfigPath(OwnConfigPath());
    window = std::make_unique<TKavrin>();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    window->Game()->StopThinking();
    window.reset();
  }

  QAction *Item(const char *name) { return window->findChild<QAction *>(name); }
  QString Text(const char *label) { return window->findChild<QLabel *>(label)->text(); }
  // The search under way, as the read-outs show it: a move being searched.
  bool Thinking() { return ThreadFinished == 0 && !Text("CurLabel").isEmpty(); }
  // Several ticks of the window's timer, which plays a move whose time is up
  // and runs the clocks: whatever was due by now has had its chance.
  void WaitForTheWindowsTimer(int ticks = 4) {
    QSignalSpy timer(window->findChild<QTimer *>("Timer1"), &QTimer::timeout);
    EXPECT_TRUE(WaitFor([&] { return timer.size() >= ticks; }, Patience));
  }
  QTableWidget *Moves() { return window->findChild<QTableWidget *>("StringGrid1"); }
  QString Cell(int row, int column) {
    const QTableWidgetItem *item = Moves()->item(row, column);
    return item ? item->text() : QString();
  }
  // Moves as the board makes them: on its own squares first, then handed over.
  void Play(std::initializer_list<const char *> moves) {
    for (const char *move : moves) {
      const MoveRecord record = Move(move);
      window->AcceptHuman(record);
      window->Board->ReloadPosition();
    }
  }
  // Sets a position up through the engine and lets the window take it over.
  void Position(const char *fen) {
    pgn::Position position;
    std::string fenError;
    ASSERT_TRUE(pgn::readFenFields(fen, position, fenError)) << fenError;
    ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
    window->Game()->ResetGame();
  }

  MessageLog messages;
  std::unique_ptr<TKavrin> window;
};

TEST_F(MainWindow, StartsAsTheProgramDoes) {
  EXPECT_EQ(window->windowTitle(), "Kavrin");
  EXPECT_EQ(window->size(), QSize(688, 536));
  EXPECT_EQ(window->Game()->mode(), ModeTwoPlayers);
  EXPECT_TRUE(Item("Twoplayers2")->isChecked());
  EXPECT_TRUE(Item("Twoplayers1")->isChecked());
  EXPECT_EQ(Text("LLimit"), "0 sec/move");
  EXPECT_EQ(Text("LWTime"), "0:00");
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  for (const char *name :
       {"Panel2",      "TopPanel", "Frame",  "Board",     "Statbar",   "NodePanel",  "LNodes", "CurLabel",
        "Panel7",      "LValue",   "LHint",  "Panel1",    "InfoPanel", "SetupPanel", "Panel3", "WHand",
        "Wrook",       "BHand",    "BRook",  "W_ind",     "B_ind",     "Panel4",     "LWTime", "LBTime",
        "StringGrid1", "CheckL",   "Timer1", "MainMenu1", "MainMenu2", "PopupMenu1"})
    EXPECT_NE(window->findChild<QObject *>(name), nullptr) << name;
}

TEST_F(MainWindow, TheEngineAnswersAHumanMove) {
  Item("KavrinBlack2")->trigger();
  Play({"h2h3"});  // out of the book: the engine searches
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2; }, Patience));
  EXPECT_EQ(Cell(0, 1), " h3");  // a pawn's letter is a blank
  EXPECT_FALSE(Cell(0, 2).isEmpty());
  EXPECT_EQ(GetPlayer(), 0);
  EXPECT_EQ(window->Game()->deadline(), 0);
  EXPECT_EQ(ThreadFinished, 1);
}

TEST_F(MainWindow, DemoPlaysBothSides) {
  Item("Demo2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() >= 6; }, Patience));
  Item("Twoplayers2")->trigger();
  EXPECT_EQ(ThreadFinished, 1);
  for (int row = 0; row < 3; ++row) {
    EXPECT_FALSE(Cell(row, 1).isEmpty());
    EXPECT_FALSE(Cell(row, 2).isEmpty());
  }
}

TEST_F(MainWindow, ASearchStoppedByTwoPlayersPlaysNothing) {
  Config.TimeControlKind = NoLimit;
  Play({"h2h3", "a7a6"});
  Item("KavrinWhite1")->trigger();
  EXPECT_EQ(ThreadFinished, 0);
  ASSERT_TRUE(WaitFor([&] { return Thinking(); }, Patience));
  Item("Twoplayers2")->trigger();
  EXPECT_EQ(ThreadFinished, 1);
  EXPECT_EQ(window->Game()->deadline(), 0);
  WaitForTheWindowsTimer();
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(GetPlayer(), 0);
}

TEST_F(MainWindow, AnalysisRestartsWhenChosenAgain) {
  Play({"h2h3"});
  Item("Analysis2")->trigger();
  EXPECT_EQ(ThreadFinished, 0);
  const int started = window->Game()->searchesStarted();
  ASSERT_TRUE(WaitFor([&] { return Thinking(); }, Patience));
  Item("Analysis2")->trigger();
  EXPECT_EQ(window->Game()->searchesStarted(), started + 1);
  EXPECT_EQ(ThreadFinished, 0);
  EXPECT_EQ(window->Game()->deadline(), NoDeadline);
  Item("Twoplayers2")->trigger();
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);  // analysis plays nothing
}

TEST_F(MainWindow, SpaceThinksAndSpaceAgainPlays) {
  Play({"h2h3"});
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_EQ(window->Game()->deadline(), NoDeadline);
  EXPECT_EQ(ThreadFinished, 0);
  ASSERT_TRUE(WaitFor([&] { return Thinking(); }, Patience));
  QTest::keyClick(window.get(), Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2; }, Patience));
  EXPECT_EQ(window->Game()->deadline(), 0);
  EXPECT_EQ(GetPlayer(), 0);
}

TEST_F(MainWindow, DemoWithoutLimitTakesGameTime) {
  Config.TimeControlKind = NoLimit;
  Config.GameMinutes = 5;
  Item("Demo2")->trigger();
  EXPECT_EQ(Config.TimeControlKind, GameTime);
  EXPECT_EQ(Text("LLimit"), "5 min/game");
  Item("Twoplayers2")->trigger();
}

TEST_F(MainWindow, AGameOverStartsNoClockAndNoSearch) {
  Play({"f2f3", "e7e5", "g2g4", "d8h4"});
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
  EXPECT_EQ(Cell(1, 2), "Qh4#");
  Item("KavrinWhite1")->trigger();
  EXPECT_EQ(ThreadFinished, 1);
  EXPECT_EQ(window->Game()->deadline(), 0);
  const int64_t white = window->Game()->clock(0).GetCurTicks();
  WaitForTheWindowsTimer();
  EXPECT_EQ(window->Game()->clock(0).GetCurTicks(), white);
}

TEST_F(MainWindow, MoveListPlacement) {
  // Listed again and again: the list does not check moves.
  auto *list = qobject_cast<MoveList *>(Moves());
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 15; ++i) list->addMove(" e4", true);
  EXPECT_FALSE(Cell(7, 1).isEmpty());
  EXPECT_TRUE(Cell(7, 2).isEmpty());
  EXPECT_EQ(Moves()->rowAt(0), 0);
  list->addMove(" e4", true);
  list->addMove(" e4", true);
  EXPECT_FALSE(Cell(8, 1).isEmpty());
  EXPECT_EQ(Moves()->rowAt(0), 1);
}

TEST_F(MainWindow, ResignationIsAskedAndCanBeDeclined) {
  int asked = 0;
  platform::SetMessageBoxHandler([&](const platform::MessageRequest &request) {
    EXPECT_EQ(request.text, "Program wants to resign. Will you accept it?");
    EXPECT_EQ(request.caption, "Kavrin gives up.");
    EXPECT_EQ(request.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(request.icon, platform::MessageIcon::Question);
    ++asked;
    return platform::MessageResult::No;
  });
  Position("4k3/8/8/8/8/8/8/Q3K3 b");
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1; }, Patience));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window->Game()->gameOver());
  EXPECT_FALSE(window->Game()->resignUnrefused());
  EXPECT_EQ(Text("CheckL"), "");
}

TEST_F(MainWindow, DemoAcceptsTheFirstResignation) {
  Position("4k3/8/8/8/8/8/8/Q3K3 b");
  Item("Demo2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver(); }, Patience));
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(Text("LHint"), " Black resigns. White wins.");
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);  // the resigning move is taken back
  EXPECT_EQ(GetPlayer(), 1);
}

QString WriteFile(const QTemporaryDir &dir, const char *name, const fixtures::Bytes &bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
  return path;
}

TEST_F(MainWindow, APositionFileStartsWithItsSideToMove) {
  const QTemporaryDir dir;
  NewGame();
  const fixtures::PlayedGame game = fixtures::Play("e2e4 e7e5");
  const QString path = WriteFile(dir, "position.chs", fixtures::PositionFile(game.boards.back(), 1));
  Play({"d2d4"});  // something to forget
  window->LoadGameFile(path);
  EXPECT_EQ(window->windowTitle(), "Kavrin - position.chs");
  EXPECT_EQ(GetPlayer(), 1);
  EXPECT_TRUE(window->findChild<QLabel *>("B_ind")->isVisible());
  EXPECT_FALSE(window->findChild<QLabel *>("W_ind")->isVisible());
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(window->Game()->mode(), ModeTwoPlayers);
  EXPECT_EQ(ShortStringText(Config.LastGameFolder), dir.path());
  EXPECT_TRUE(messages.seen.empty());
}

// A file is read whatever its extension (as a dropped file is); its moves stay
// listed and the next move is listed after them.
TEST_F(MainWindow, AGameFileIsListed) {
  const QTemporaryDir dir;
  NewGame();
  const fixtures::PlayedGame game = fixtures::Play("e2e4 c7c5 g1f3");
  const QString path = WriteFile(dir, "game.txt", fixtures::GameFile(game.records, 1));
  NewGame();
  window->LoadGameFile(path);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->windowTitle(), "Kavrin - game.txt");
  EXPECT_EQ(window->Game()->halfMoveCount(), 3);
  EXPECT_EQ(Cell(0, 1), " e4");
  EXPECT_EQ(Cell(0, 2), " c5");
  EXPECT_EQ(Cell(1, 1), "Nf3");
  EXPECT_EQ(GetPlayer(), 1);
  Play({"b8c6"});
  EXPECT_EQ(Cell(1, 2), "Nc6");
}

TEST_F(MainWindow, AFileThatCannotBeReadKeepsTheGame) {
  Play({"e2e4"});
  window->LoadGameFile("/nonexistent/game.chs");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].caption, "Kavrin");
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_EQ(GetPlayer(), 1);
}

TEST_F(MainWindow, TheBuiltInDebugPosition) {
  window->findChild<QToolButton *>("SpeedButton8")->click();
  EXPECT_EQ(GetPlayer(), 1);
  EXPECT_TRUE(window->findChild<QLabel *>("B_ind")->isVisible());
}

// "No limit" while the engine thinks for its move: it thinks on, and a search
// that then ends by itself plays nothing.
TEST_F(MainWindow, NoLimitChosenWhileTheEngineThinks) {
  Config.TimeControlKind = MoveTime;
  Config.MoveSeconds = 30;
  Play({"h2h3", "a7a6"});
  window->SetGameMode(ModeKavrinWhite);
  ASSERT_EQ(ThreadFinished, 0);
  WhenShown<TPagesDlg>([](TPagesDlg &dialog) {
    Child<QRadioButton>(dialog, "BNoLimit")->click();
    Click(Child<QAbstractButton>(dialog, "OKBtn"));
  });
  window->Timelimits1Click();
  EXPECT_EQ(window->Game()->deadline(), NoDeadline);
  EXPECT_EQ(ThreadFinished, 0);
  EXPECT_EQ(Text("LLimit"), "eternity");
  SetMaxDepth(1);  // the search now ends by itself after its current iteration
  ASSERT_TRUE(WaitFor([&] { return window->Game()->deadline() == 0; }, Patience));
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(GetPlayer(), 0);
}

// A timed control chosen during analysis ends it, and the engine's move is played and listed.
TEST_F(MainWindow, ATimedControlEndsAnAnalysis) {
  Play({"h2h3"});
  Item("Analysis2")->trigger();
  ASSERT_EQ(window->Game()->deadline(), NoDeadline);
  WhenShown<TPagesDlg>([](TPagesDlg &dialog) {
    Child<QRadioButton>(dialog, "BMoveTime")->click();
    Click(Child<QAbstractButton>(dialog, "OKBtn"));
  });
  window->Timelimits1Click();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2; }, Patience));
  EXPECT_FALSE(Cell(0, 2).isEmpty());
  EXPECT_EQ(window->Game()->turnSide(), 0);  // and the analysis goes on for White
}

// Setup mode, through its menu items and the board's own squares (the mouse
// places and lifts pieces through the same two operations).

QString EngineFen() {
  pgn::Board board{};
  GetBoard(board.data());
  return QString::fromStdString(pgn::writePlacement(board) + (GetPlayer() == QUILLON_WHITE ? " w" : " b"));
}

TEST_F(MainWindow, SetupAcceptsAPositionWithBlackToMove) {
  Play({"e2e4"});
  Item("Boardsetup1")->trigger();
  EXPECT_EQ(window->windowTitle(), "Kavrin - Setup");
  EXPECT_TRUE(window->findChild<QWidget *>("MainMenu2")->isVisible());
  EXPECT_FALSE(window->findChild<QWidget *>("MainMenu1")->isVisible());
  EXPECT_TRUE(window->findChild<QWidget *>("SetupPanel")->isVisible());
  EXPECT_EQ(window->findChild<QPushButton *>("Button1")->text(), "black");
  EXPECT_EQ(window->Board->SetupPiece(), QUILLON_PAWN);  // the pawn box is the sunken one

  window->findChild<QAction *>("Clearboard1")->trigger();
  // With the mouse: a white queen on d4 from its box, taken off again with
  // the right button; a black pawn on a7; a white knight placed on b1 and
  // dragged to c3.
  TPaBoard *board = window->Board;
  const auto at = [board](uint8_t file, uint8_t rank) { return board->SquareRect({file, rank}).center(); };
  const auto click = [board](QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(board, button, Qt::NoModifier, point);
    QTest::mouseRelease(board, button, Qt::NoModifier, point);
  };
  QTest::mouseClick(window->findChild<QWidget *>("PaintBox1"), Qt::LeftButton);
  EXPECT_EQ(board->SetupPiece(), QUILLON_QUEEN);
  click(at(4, 4));
  EXPECT_EQ(board->Cell({4, 4}), (TPiece{QUILLON_QUEEN, QUILLON_WHITE}));
  click(at(4, 4), Qt::RightButton);
  QTest::mouseClick(window->findChild<QWidget *>("PaintBox5"), Qt::LeftButton);
  window->findChild<QPushButton *>("Button1")->click();  // black
  click(at(1, 7));
  window->findChild<QPushButton *>("Button1")->click();  // white again
  QTest::mouseClick(window->findChild<QWidget *>("PaintBox4"), Qt::LeftButton);
  click(at(2, 1));
  QTest::mousePress(board, Qt::LeftButton, Qt::NoModifier, at(2, 1));
  QTest::mouseMove(board, at(3, 2));
  QTest::mouseMove(board, at(3, 3));
  QTest::mouseRelease(board, Qt::LeftButton, Qt::NoModifier, at(3, 3));
  QDir().mkpath(QStringLiteral(KAVRIN_SCREENSHOTS));
  EXPECT_TRUE(window->grab().save(QDir(QStringLiteral(KAVRIN_SCREENSHOTS)).filePath("setup-mode.png")));
  window->findChild<QAction *>("OKBlacktomove1")->trigger();

  EXPECT_EQ(window->windowTitle(), "Kavrin");
  EXPECT_TRUE(window->findChild<QWidget *>("MainMenu1")->isVisible());
  EXPECT_EQ(EngineFen(), "4k3/p7/8/8/8/2N5/8/4K3 b");
  EXPECT_TRUE(window->findChild<QLabel *>("B_ind")->isVisible());
  EXPECT_EQ(window->Game()->mode(), ModeTwoPlayers);
  EXPECT_TRUE(messages.seen.empty());
}

TEST_F(MainWindow, SetupRefusesAKingInCheckWithTheCheckerToMove) {
  Item("Boardsetup1")->trigger();
  window->findChild<QAction *>("Clearboard1")->trigger();
  window->Board->PlacePiece({5, 4}, {QUILLON_ROOK, QUILLON_WHITE});  // e4 looks at the king on e8
  window->findChild<QAction *>("OKWhitetomove1")->trigger();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "Side to move attacks opponent's King!");
  EXPECT_EQ(messages.seen[0].caption, "Setup: Illegal board");
  EXPECT_EQ(window->windowTitle(), "Kavrin - Setup");
  window->findChild<QAction *>("OKBlacktomove1")->trigger();
  EXPECT_EQ(window->windowTitle(), "Kavrin");
  EXPECT_EQ(EngineFen(), "4k3/8/8/8/4R3/8/8/4K3 b");
}

TEST_F(MainWindow, SetupRefusesSeventeenPiecesWithoutAskingTheEngine) {
  const QString before = EngineFen();
  Item("Boardsetup1")->trigger();
  window->Board->PlacePiece({1, 3}, {QUILLON_PAWN, QUILLON_WHITE});  // the seventeenth
  window->findChild<QAction *>("OKWhitetomove1")->trigger();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "Too many pieces.");
  EXPECT_EQ(EngineFen(), before);
  EXPECT_EQ(window->windowTitle(), "Kavrin - Setup");
}

TEST_F(MainWindow, AbortSetupRestoresTheGame) {
  Play({"e2e4"});
  window->setWindowTitle("Kavrin - game.chs");
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2; }, Patience));
  const QString before = EngineFen();
  Item("Boardsetup1")->trigger();
  window->findChild<QAction *>("Clearboard1")->trigger();
  QTest::keyClick(window.get(), Qt::Key_Escape);  // "&Abort Setup"
  EXPECT_EQ(window->windowTitle(), "Kavrin - game.chs");
  EXPECT_EQ(window->Game()->mode(), ModeTwoPlayers);
  EXPECT_EQ(window->Board->Cell({5, 2}).piece, QUILLON_EMPTY);  // the board shows the game again
  EXPECT_EQ(window->Board->Cell({5, 4}).piece, QUILLON_PAWN);
  EXPECT_EQ(EngineFen(), before);
  EXPECT_TRUE(Item("NewGame1")->isEnabled());
}

TEST_F(MainWindow, SetupColourButtonAndFlips) {
  Item("Boardsetup1")->trigger();
  auto *button = window->findChild<QPushButton *>("Button1");
  button->click();
  EXPECT_EQ(button->text(), "White");
  EXPECT_EQ(window->Board->SetupColour(), QUILLON_BLACK);
  button->click();
  EXPECT_EQ(button->text(), "Black");
  EXPECT_EQ(window->Board->SetupColour(), QUILLON_WHITE);
  window->Board->PlacePiece({5, 4}, {QUILLON_KNIGHT, QUILLON_WHITE});  // e4
  window->findChild<QAction *>("Flipcolors1")->trigger();
  EXPECT_EQ(window->Board->Cell({5, 5}), (TPiece{QUILLON_KNIGHT, QUILLON_BLACK}));
  EXPECT_EQ(window->Board->Cell({5, 4}).piece, QUILLON_EMPTY);
  EXPECT_EQ(window->Board->Cell({4, 8}), (TPiece{QUILLON_QUEEN, QUILLON_BLACK}));
  window->findChild<QAction *>("Fliphorizontal1")->trigger();
  EXPECT_EQ(window->Board->Cell({4, 5}), (TPiece{QUILLON_KNIGHT, QUILLON_BLACK}));
  EXPECT_EQ(window->Board->Cell({5, 8}), (TPiece{QUILLON_QUEEN, QUILLON_BLACK}));
  EXPECT_EQ(window->Board->Cell({4, 1}), (TPiece{QUILLON_KING, QUILLON_WHITE}));
}

// A set-up position with the engine to move: the matching mode makes it play.
TEST_F(MainWindow, TheEnginePlaysFromASetUpPosition) {
  Item("Boardsetup1")->trigger();
  window->findChild<QAction *>("Clearboard1")->trigger();
  window->Board->PlacePiece({1, 1}, {QUILLON_ROOK, QUILLON_WHITE});  // a1, and Ra8 mates
  window->Board->PlacePiece({6, 7}, {QUILLON_PAWN, QUILLON_BLACK});
  window->Board->PlacePiece({7, 7}, {QUILLON_PAWN, QUILLON_BLACK});
  window->Board->PlacePiece({8, 7}, {QUILLON_PAWN, QUILLON_BLACK});
  window->Board->LiftPiece({5, 8});
  window->Board->PlacePiece({7, 8}, {QUILLON_KING, QUILLON_BLACK});
  window->findChild<QAction *>("OKWhitetomove1")->trigger();
  ASSERT_TRUE(messages.seen.empty());
  Item("KavrinWhite1")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1; }, Patience));
  EXPECT_EQ(Cell(0, 1), "Ra8#");
  EXPECT_TRUE(window->Game()->gameOver());
}

// A picture of the window while the engine thinks, for a person to look at.
TEST_F(MainWindow, Screenshot) {
  Config.TimeControlKind = NoLimit;
  Play({"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3"});
  QTest::keyClick(window.get(), Qt::Key_Space);
  // The picture once the engine shows what it found (here a book move), as a person would take it.
  ASSERT_TRUE(WaitFor([&] { return !Text("LHint").isEmpty(); }, Patience));
  const QString path = QDir(QStringLiteral(KAVRIN_SCREENSHOTS)).filePath("main-window.png");
  QDir().mkpath(QStringLiteral(KAVRIN_SCREENSHOTS));
  EXPECT_TRUE(window->grab().save(path));
  EXPECT_FALSE(Text("LHint").isEmpty());
}

}  // namespace
