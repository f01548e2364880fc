// The main window as a person sees it: turns and searches, the status words,
// the menus, the clocks, drops, help, and the layout, driven by the mouse,
// keys and menu items.
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Pgn.h"
#include "TimeCtrl.h"
#include "platform/Help.h"
#include "platform/System.h"
#include "window_support.h"
// After the test framework, which it uses.
#include "dialog_support.h"

namespace {

using namespace window;

// Searches and turns: at most one search, and each turn goes to the side it belongs to.

// A person's move while the engine thinks for them: the search ends first and
// the move is answered as any other.
TEST_F(WindowTest, APersonMovesWhileTheEngineThinksForThem) {
  Config.TimeControlKind = NoLimit;
  Drag({"h2h3", "a7a6"});
  Item("KavrinBlack2")->trigger();
  Key(Qt::Key_Space);  // Think for White
  ASSERT_EQ(ThreadFinished, 0);
  // The person sees the engine thinking before moving.
  ASSERT_TRUE(WaitFor([&] { return !Text("CurLabel").isEmpty(); }, 30000)) << "the read-outs show the search";
  ASSERT_EQ(ThreadFinished, 0);
  Config.TimeControlKind = MoveTime;  // Black's answer comes in 200 ms
  Drag({"e2e4"});
  EXPECT_EQ(Cell(1, 1), " e4");
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 4 && Idle(); }));
  EXPECT_EQ(GetPlayer(), 0);
  EXPECT_EQ(window->Game()->turnSide(), 0);
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_LE(SearchThreadsPeak, 1);
}

struct ModeChange {
  const char *name;
  std::vector<const char *> before;  // menu items and keys before the change
  const char *chosen;
  int engineMoves;  // the moves the engine then plays
};
void PrintTo(const ModeChange &row, std::ostream *out) { *out << row.name; }

class ModeDuringSearch : public WindowTest, public ::testing::WithParamInterface<ModeChange> {};

// A mode chosen while a search runs: the search ends before another starts.
TEST_P(ModeDuringSearch, NeverTwoSearches) {
  const ModeChange &row = GetParam();
  Drag({"h2h3", "a7a6"});
  for (const char *step : row.before) {
    if (std::string(step) == "Space")
      Key(Qt::Key_Space);
    else
      Item(step)->trigger();
  }
  ASSERT_EQ(ThreadFinished, 0) << "a search runs";
  ASSERT_TRUE(WaitFor([&] { return SearchUnderWay(); }, 30000));
  Item(row.chosen)->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() >= 2 + row.engineMoves; }));
  Item("Twoplayers2")->trigger();
  EXPECT_LE(SearchThreadsPeak, 1);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(window->Game()->turnSide(), GetPlayer());
  EXPECT_EQ(BoardDifference(*board), "");
}

INSTANTIATE_TEST_SUITE_P(Window, ModeDuringSearch,
                         ::testing::Values(ModeChange{"AnalysisThenKavrinWhite", {"Analysis2"}, "KavrinWhite1", 1},
                                           ModeChange{"ThinkThenDemo", {"Space"}, "Demo2", 3},
                                           ModeChange{"ThinkThenKavrinWhite", {"Space"}, "KavrinWhite1", 1},
                                           ModeChange{"EngineThinksThenAnalysis", {"KavrinWhite1"}, "Analysis2", 0},
                                           ModeChange{"AnalysisThenDemo", {"Analysis2"}, "Demo1", 3}),
                         [](const auto &row) { return std::string(row.param.name); });

// Space after a search that ended by itself plays what it found.
struct FoundMove {
  const char *name;
  const char *fen;  // empty: the initial position, in the book
  const char *listed;
};
void PrintTo(const FoundMove &row, std::ostream *out) { *out << row.name; }

class SpaceAgain : public WindowTest, public ::testing::WithParamInterface<FoundMove> {};

TEST_P(SpaceAgain, PlaysTheMoveFound) {
  const FoundMove &row = GetParam();
  Config.TimeControlKind = NoLimit;
  if (*row.fen) {
    SetFen(row.fen);
    window->Game()->ResetGame();
  }
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return Idle(); })) << "the search ends by itself";
  MoveRecord line[34] = {};
  int32_t value = 0;
  ASSERT_EQ(GetMainLine(&value, line, 33), QUILLON_OK);
  ASSERT_NE(line[0].piece, 0);
  const int started = window->Game()->searchesStarted();
  Key(Qt::Key_Space);
  EXPECT_EQ(window->Game()->searchesStarted(), started) << "no second search";
  ASSERT_EQ(window->Game()->halfMoveCount(), 1);
  MoveRecord played{};
  GetLastMove(&played);
  EXPECT_EQ(played.fromFile * 10 + played.fromRank, line[0].fromFile * 10 + line[0].fromRank);
  EXPECT_EQ(played.toFile * 10 + played.toRank, line[0].toFile * 10 + line[0].toRank);
  if (*row.listed) {
    EXPECT_EQ(Cell(0, 1), row.listed);
  }
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_EQ(window->Game()->turnSide(), GetPlayer());
}

INSTANTIATE_TEST_SUITE_P(Window, SpaceAgain,
                         ::testing::Values(FoundMove{"ABookMove", "", ""},
                                           FoundMove{"AMateFoundAtOnce", "6k1/5ppp/8/8/8/8/8/R3K3 w", "Ra8#"}),
                         [](const auto &row) { return std::string(row.param.name); });

// The depth limit of the time control holds after every new game.
TEST_F(WindowTest, ANewGameKeepsTheDepthLimit) {
  Config.TimeControlKind = MaxDepth;
  Config.MaxDepthPlies = 2;
  Key(Qt::Key_N, Qt::AltModifier);
  Drag({"h2h3"});  // out of the book
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000)) << "a search of 2 plies ends by itself";
  char text[32] = {};
  int16_t depth = 0;
  GetCurrentMove(text, 30, &depth);
  EXPECT_EQ(depth, 2);
}

// Kavrin White opens a new game, and the person then takes White: the engine
// does not answer its own move, the game starts again with the person's move.
TEST_F(WindowTest, ChoosingTheOtherSideBeforeMovingStartsTheGameAgain) {
  Item("KavrinWhite1")->trigger();
  Key(Qt::Key_N, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }, 30000));
  Item("KavrinBlack2")->trigger();
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
  EXPECT_EQ(Cell(0, 1), "");
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  // The person's first move is the game's first, and the engine answers it.
  Drag({"e2e4"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }, 30000));
  const MoveRecord first = window->Game()->moves()[0].move;
  EXPECT_EQ(std::string({char('a' + first.fromFile - 1), char('0' + first.fromRank), char('a' + first.toFile - 1),
                         char('0' + first.toRank)}),
            "e2e4");
  EXPECT_EQ(Cell(0, 1), " e4");
}

// After a game is over nothing starts: no search, no clock, from any command.
TEST_F(WindowTest, NothingStartsAfterTheGameIsOver) {
  Drag({"f2f3", "e7e5", "g2g4", "d8h4"});
  ASSERT_TRUE(window->Game()->gameOver());
  const int started = window->Game()->searchesStarted();
  Key(Qt::Key_Space);
  Key(Qt::Key_Space);
  Item("KavrinWhite1")->trigger();
  Key(Qt::Key_D, Qt::AltModifier);
  Item("Analysis2")->trigger();
  Key(Qt::Key_Escape);
  EXPECT_EQ(window->Game()->searchesStarted(), started);
  EXPECT_FALSE(window->Game()->clock(0).Running());
  EXPECT_FALSE(window->Game()->clock(1).Running());
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
  EXPECT_EQ(Text("CheckL"), "Game Over.");
}

// Every position change leaves TurnSide, the markers and the move list in step.
struct PositionChange {
  const char *name;
  std::function<void(WindowTest &, TKavrin &)> change;
  uint8_t side;  // the side to move afterwards
};
void PrintTo(const PositionChange &row, std::ostream *out) { *out << row.name; }

class NewPosition : public WindowTest, public ::testing::WithParamInterface<PositionChange> {};

TEST_P(NewPosition, StartsItsOwnListWithItsSideToMove) {
  Drag({"e2e4", "e7e5", "g1f3"});
  GetParam().change(*this, *window);
  EXPECT_EQ(GetPlayer(), GetParam().side);
  EXPECT_EQ(window->Game()->turnSide(), GetParam().side);
  EXPECT_EQ(Shown("W_ind"), GetParam().side == 0);
  EXPECT_EQ(Shown("B_ind"), GetParam().side == 1);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(Cell(0, 1), "");
  EXPECT_EQ(Cell(1, 1), "");
  EXPECT_EQ(BoardDifference(*board), "");
  // Space thinks for the side to move, on its clock.
  Config.TimeControlKind = NoLimit;
  Key(Qt::Key_Space);
  EXPECT_TRUE(window->Game()->clock(GetParam().side).Running());
  EXPECT_FALSE(window->Game()->clock(GetParam().side ^ 1).Running());
  window->Game()->StopThinking();
}

INSTANTIATE_TEST_SUITE_P(Window, NewPosition,
                         ::testing::Values(PositionChange{"SetUpWithBlackToMove",
                                                          [](WindowTest &, TKavrin &window) {
                                                            window.findChild<QAction *>("Boardsetup1")->trigger();
                                                            window.findChild<QAction *>("OKBlacktomove1")->trigger();
                                                          },
                                                          1},
                                           PositionChange{"SetUpWithWhiteToMove",
                                                          [](WindowTest &, TKavrin &window) {
                                                            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
                                                            window.findChild<QAction *>("OKWhitetomove1")->trigger();
                                                          },
                                                          0},
                                           PositionChange{"TheBuiltInDebugPosition",
                                                          [](WindowTest &, TKavrin &window) {
                                                            window.findChild<QToolButton *>("SpeedButton8")->click();
                                                          },
                                                          1}),
                         [](const auto &row) { return std::string(row.param.name); });

// A finished game shown through a reset (a file ending in mate) keeps its words.
TEST_F(WindowTest, AFileEndingInMateShowsTheWinner) {
  const QTemporaryDir dir;
  NewGame();
  const fixtures::PlayedGame game = fixtures::Play("e2e4 f7f6 d2d4 g7g5 d1h5");
  const QString path = WriteFile(dir, "mate.chs", fixtures::GameFile(game.records, 1));
  NewGame();
  window->Game()->ResetGame();
  window->LoadGameFile(path);
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Text("LHint"), "Checkmate! White wins.");
  EXPECT_EQ(Cell(2, 1), "Qh5#");
  window->TimerProc();
  EXPECT_EQ(Text("LHint"), "Checkmate! White wins.");
}

// A file that cannot be read during the engine's turn: the engine still moves.
TEST_F(WindowTest, AnUnreadableFileKeepsTheEnginesTurn) {
  Drag({"h2h3", "a7a6"});
  Item("KavrinWhite1")->trigger();
  ASSERT_EQ(ThreadFinished, 0);
  window->LoadGameFile("/nonexistent/game.chs");
  ASSERT_EQ(messages.seen.size(), 1u);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 3 && Idle(); }));
  EXPECT_EQ(GetPlayer(), 1);
  EXPECT_TRUE(board->Enabled());
}

// The engine resigns in a demonstration: its move is taken back, and the
// marker shows the engine's side to move again.
TEST_F(WindowTest, AResignationShowsTheSideToMove) {
  SetFen("4k3/8/8/8/8/8/8/Q3K3 b");
  window->Game()->ResetGame();
  Item("Demo2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver() && Idle(); }));
  EXPECT_EQ(Text("LHint"), " Black resigns. White wins.");
  EXPECT_EQ(GetPlayer(), 1);
  EXPECT_EQ(window->Game()->turnSide(), 1);
  EXPECT_TRUE(Shown("B_ind"));
  EXPECT_FALSE(Shown("W_ind"));
  EXPECT_FALSE(window->Game()->clock(0).Running());
  EXPECT_FALSE(window->Game()->clock(1).Running());
  const QByteArray saved = window->Game()->gamePgnText();
  EXPECT_TRUE(saved.contains("[Result \"1-0\"]")) << saved.toStdString();
}

// A search that has ended while its move waits for the idle pass: setup mode
// (or any other stop) drops that move, and nothing is played in setup mode.
TEST_F(WindowTest, AMoveWaitingForTheIdlePassIsDroppedBySetup) {
  Item("Demo2")->trigger();  // the book answers at once
  // No events meanwhile: the idle pass waits.
  const QDeadlineTimer bound(30000);
  while (ThreadFinished == 0 && !bound.hasExpired()) std::this_thread::yield();
  ASSERT_NE(ThreadFinished, 0) << "the book's move never came";
  ASSERT_NE(window->Game()->deadline(), 0);
  Item("Boardsetup1")->trigger();
  // The idle pass runs whenever the window waits; a few ticks of its timer
  // later, a move it still held would have been played.
  ASSERT_NO_FATAL_FAILURE(TimerTicks(3));
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(GetPlayer(), 0);
  EXPECT_FALSE(window->Game()->clock(0).Running());
  EXPECT_FALSE(window->Game()->clock(1).Running());
  EXPECT_TRUE(Idle());
  Key(Qt::Key_Escape);
  EXPECT_EQ(BoardDifference(*board), "");
}

// A resignation stands through setup mode left unchanged, and no move is
// listed that the engine did not play.
TEST_F(WindowTest, AResignationStandsThroughAnAbortedSetup) {
  SetFen("4k3/8/8/8/8/8/8/Q3K3 b");
  window->Game()->ResetGame();
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver() && Idle(); }));
  ASSERT_EQ(Text("LHint"), " Black resigns. White wins.");
  Key(Qt::Key_S, Qt::ControlModifier);
  Key(Qt::Key_Escape);
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Text("LHint"), " Black resigns. White wins.");
  DragMove(*board, "e8d8");
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_EQ(GetPlayer(), 1);
}

// The status words and the check and mate signs of the move list.
struct StatusCase {
  const char *name;
  const char *fen;  // empty: from the initial position
  std::vector<const char *> moves;
  const char *lastCell, *checkText, *hint;
  bool over;
  const char *result;  // the Result tag the game is saved with
};
void PrintTo(const StatusCase &row, std::ostream *out) { *out << row.name; }

class StatusWords : public WindowTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusWords, AfterTheMove) {
  const StatusCase &row = GetParam();
  if (*row.fen) {
    SetFen(row.fen);
    window->Game()->ResetGame();
  }
  for (const char *move : row.moves) ASSERT_NO_FATAL_FAILURE(Drag({move}));
  const int last = window->Game()->halfMoveCount() - 1;
  EXPECT_EQ(Cell(last / 2, 1 + last % 2), row.lastCell);
  EXPECT_EQ(Text("CheckL"), row.checkText);
  if (*row.hint) {
    EXPECT_EQ(Text("LHint"), row.hint);
  }
  EXPECT_EQ(window->Game()->gameOver(), row.over);
  const bool running = window->Game()->clock(0).Running() || window->Game()->clock(1).Running();
  EXPECT_EQ(running, !row.over) << "a clock runs exactly while the game goes on";
  const QByteArray saved = window->Game()->gamePgnText();
  EXPECT_TRUE(saved.contains("[Result \"" + QByteArray(row.result) + "\"]")) << saved.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Window, StatusWords,
    ::testing::Values(
        StatusCase{"Check", "4k3/8/8/8/8/8/8/3RK3 w", {"d1d8"}, "Rd8+", "Check!", "", false, "*"},
        StatusCase{"Quiet", "", {"e2e4", "e7e5"}, " e5", "", "", false, "*"},
        StatusCase{"WhiteMates",
                   "",
                   {"e2e4", "f7f6", "d2d4", "g7g5", "d1h5"},
                   "Qh5#",
                   "Game Over.",
                   "Checkmate! White wins.",
                   true,
                   "1-0"},
        StatusCase{"BlackMates",
                   "",
                   {"f2f3", "e7e5", "g2g4", "d8h4"},
                   "Qh4#",
                   "Game Over.",
                   "Checkmate! Black wins.",
                   true,
                   "0-1"},
        StatusCase{"Stalemate", "7k/8/6K1/8/8/5Q2/8/8 w", {"f3f7"}, "Qf7", "Game Over.", "Stalemate.", true, "1/2-1/2"},
        StatusCase{"Repetition",
                   "",
                   {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
                   "Ng8",
                   "Game Over.",
                   "Tie: Same position repeated 3rd time.",
                   true,
                   "1/2-1/2"}),
    [](const auto &row) { return std::string(row.param.name); });

// Bare kings: the engine's search finds the draw, so it is told once the
// engine has answered the capture of the last piece.
TEST_F(WindowTest, BareKingsAreADraw) {
  SetFen("7k/8/8/8/8/8/5n2/6K1 w");
  window->Game()->ResetGame();
  Item("KavrinBlack2")->trigger();
  Drag({"g1f2"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->gameOver() && Idle(); }));
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Text("LHint"), "Tie: Not enough material to mate.");
  const QByteArray saved = window->Game()->gamePgnText();
  EXPECT_TRUE(saved.contains("[Result \"1/2-1/2\"]")) << saved.toStdString();
}

// Fifty moves of each side without a capture or a pawn move.
TEST_F(WindowTest, FiftyMovesWithoutAdvance) {
  SetFen("r3k3/8/8/8/8/8/8/R3K3 w");
  window->Game()->ResetGame();
  // The rooks and kings walk without capturing, never into the same position twice.
  std::set<std::string> seen;
  for (int ply = 0; ply < 140 && !window->Game()->gameOver(); ++ply) {
    std::vector<MoveRecord> legal;
    for (int i = 0; i < LegalMoveRoom && board->LegalMoves()[i].piece != 0; ++i)
      if (!board->LegalMoves()[i].capture) legal.push_back(board->LegalMoves()[i]);
    std::rotate(legal.begin(), legal.begin() + static_cast<long>((ply * 13) % legal.size()), legal.end());
    bool played = false;
    for (const MoveRecord &move : legal) {
      // The position after the move, worked out on the board's own squares.
      std::string after;
      for (uint8_t file = 1; file <= 8; ++file)
        for (uint8_t rank = 1; rank <= 8; ++rank) {
          const TSquare square{file, rank};
          TPiece piece = board->Cell(square);
          if (square == TSquare{move.fromFile, move.fromRank}) piece = {};
          if (square == TSquare{move.toFile, move.toRank}) piece = board->Cell({move.fromFile, move.fromRank});
          if (move.special == 2 && square == TSquare{move.extra1File, move.extra1Rank}) piece = {};
          if (move.special == 2 && square == TSquare{move.extra2File, move.extra2Rank})
            piece = {QUILLON_ROOK, board->Cell({move.fromFile, move.fromRank}).colour};
          after += static_cast<char>('0' + piece.piece * 2 + piece.colour);
        }
      after += static_cast<char>('0' + GetPlayer());
      if (seen.count(after)) continue;
      seen.insert(after);
      window->AcceptHuman(move);
      board->ReloadPosition();
      played = true;
      break;
    }
    ASSERT_TRUE(played) << "ply " << ply << " of " << legal.size() << " at " << EngineFen();
  }
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Text("LHint"), "Tie: 50 moves without advance.");
  const QByteArray saved = window->Game()->gamePgnText();
  EXPECT_TRUE(saved.contains("[Result \"1/2-1/2\"]")) << saved.toStdString();
}

// The menus: captions with their access keys, shortcuts, check marks and enabled states.
struct MenuItem {
  const char *name, *caption, *shortcut;
  bool checkable, enabled;
};

TEST_F(WindowTest, TheMenusAsAPersonSeesThem) {
  const MenuItem items[] = {
      {"NewGame1", "New Game", "Alt+N", false, true},
      {"Open1", "&Open...", "", false, true},
      {"RecentGames1", "&Recent games", "", false, true},
      {"SaveAs1", "&Save As...", "Ctrl+Shift+S", false, true},
      {"CopyGame1", "&Copy game", "Ctrl+C", false, true},
      {"CopyPosition1", "Copy &position", "Ctrl+Shift+C", false, true},
      {"Paste1", "&Paste", "Ctrl+V", false, true},
      {"Resign1", "&Resign", "", false, true},
      {"OfferDraw1", "Offer &draw", "", false, true},
      {"Exit1", "&Exit", "", false, true},
      {"KavrinBlack2", "Kavrin &Black", "", true, true},
      {"KavrinWhite1", "Kavrin &White", "", true, true},
      {"Demo2", "&Demo", "Alt+D", true, true},
      {"Twoplayers2", "&Two players", "Esc", true, true},
      {"Analysis2", "&Analysis", "", true, true},
      {"Engine1", "&Engine...", "", false, true},
      {"KavrinBlack1", "Kavrin &Black", "", true, true},
      {"KavrinBlack", "Kavrin &White", "", true, true},
      {"Demo1", "&Demo", "", true, true},
      {"Twoplayers1", "&Two players", "", true, true},
      {"Analysis1", "&Analysis", "", true, true},
      {"Forcemove1", "&Think", "Space", false, true},
      {"Undo1", "&Undo", "Backspace", false, false},
      {"Redo1", "&Redo", "Ctrl+Backspace", false, false},
      {"GoToStart1", "To the &start", "Home", false, false},
      {"GoToEnd1", "To the &end", "End", false, false},
      {"StepBack1", "&Back one move", "Left", false, false},
      {"StepForward1", "&Forward one move", "Right", false, false},
      {"Reversed1", "&Reversed", "", true, true},
      {"TurnForBlack1", "Turn the board for &Black", "", true, true},
      {"StandardNotation1", "Standard &notation", "", true, true},
      {"AnalysisPanel1", "&Analysis panel", "Ctrl+Shift+A", true, true},
      {"Look1", "&Look && feel..", "", false, true},
      {"Toolbar1", "&Toolbar", "", true, true},
      {"Timelimits1", "&Time limits...", "Ctrl+T", false, true},
      {"Boardsetup1", "&Board setup", "Ctrl+S", false, true},
      {"HelpIndex1", "Help &Topics", "", false, true},
      {"About1", "&About...", "", false, true},
      {"OKWhitetomove1", "OK: &White to move", "", false, true},
      {"OKBlacktomove1", "OK: &Black to move", "", false, true},
      {"AbortSetup1", "&Abort Setup", "Esc", false, false},
      {"Clearboard1", "&Clear board", "", false, true},
      {"Flipcolors1", "Flip &colors", "", false, true},
      {"Fliphorizontal1", "Flip &horizontal", "", false, true},
  };
  for (const MenuItem &row : items) {
    QAction *action = Item(row.name);
    ASSERT_NE(action, nullptr) << row.name;
    EXPECT_EQ(action->text(), row.caption) << row.name;
    EXPECT_EQ(action->shortcut().toString(), row.shortcut) << row.name;
    EXPECT_EQ(action->isCheckable(), row.checkable) << row.name;
    EXPECT_EQ(action->isEnabled(), row.enabled) << row.name;
  }
  const auto titles = [](QMenuBar *bar) {
    QStringList list;
    for (QAction *action : bar->actions()) list << action->text();
    return list.join('|');
  };
  EXPECT_EQ(titles(window->findChild<QMenuBar *>("MainMenu1")), "&Game|&Players|&Move|&Board|&Options|&Help");
  EXPECT_EQ(titles(window->findChild<QMenuBar *>("MainMenu2")), "&Setup|&Edit|&Help");
  // The engine's dialog comes after the modes.
  QStringList players;
  for (QAction *action : window->findChild<QMenuBar *>("MainMenu1")->actions()[1]->menu()->actions())
    players << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
  EXPECT_EQ(players.join('|'), "KavrinBlack2|KavrinWhite1|Demo2|Twoplayers2|-|Analysis2|Engine1");
  // One mode checked, in both menus, whichever way it was chosen.
  struct Choice {
    const char *item, *menuItem, *popupItem;
  } choices[] = {{"Demo1", "Demo2", "Demo1"},
                 {"KavrinBlack", "KavrinWhite1", "KavrinBlack"},
                 {"Analysis2", "Analysis2", "Analysis1"},
                 {"KavrinBlack2", "KavrinBlack2", "KavrinBlack1"},
                 {"Twoplayers1", "Twoplayers2", "Twoplayers1"}};
  for (const Choice &choice : choices) {
    Item(choice.item)->trigger();
    EXPECT_TRUE(Item(choice.menuItem)->isChecked()) << choice.item;
    EXPECT_TRUE(Item(choice.popupItem)->isChecked()) << choice.item;
  }
  // Setup mode swaps the commands: the normal ones are off, Esc aborts setup.
  Key(Qt::Key_S, Qt::ControlModifier);
  for (const char *name : {"NewGame1", "Demo2", "Forcemove1", "Timelimits1", "Boardsetup1"})
    EXPECT_FALSE(Item(name)->isEnabled()) << name;
  EXPECT_TRUE(Item("AbortSetup1")->isEnabled());
  Key(Qt::Key_Escape);
  EXPECT_EQ(window->windowTitle(), "Kavrin");
  EXPECT_TRUE(Item("NewGame1")->isEnabled());
  EXPECT_FALSE(Item("AbortSetup1")->isEnabled());
}

// What a menu shows as it opens: check marks and the caption of the Move menu.
struct PopupCase {
  const char *name;
  uint8_t toolbar, reversed;
  bool thinking;
};
void PrintTo(const PopupCase &row, std::ostream *out) { *out << row.name; }

class MenuOpens : public WindowTest, public ::testing::WithParamInterface<PopupCase> {
 protected:
  void Arrange() override {
    Config.ToolbarVisible = GetParam().toolbar;
    Config.BoardReversed = GetParam().reversed;
  }
  // Opens the named menu of the menu bar as a click would, and closes it again.
  void Open(const QString &title) {
    for (QAction *action : window->findChild<QMenuBar *>("MainMenu1")->actions())
      if (action->text() == title) {
        QMenu *menu = action->menu();
        ASSERT_NO_FATAL_FAILURE(PopUp(*menu));
        menu->close();
      }
  }
};

TEST_P(MenuOpens, ShowsTheSettingsAsTheyAre) {
  const PopupCase &row = GetParam();
  EXPECT_EQ(Shown("Panel2"), row.toolbar != 0) << "the tool bar as the settings say at start";
  // The settings change behind the menu's back (the look & feel dialog, a file).
  Config.ToolbarVisible = row.toolbar;
  Config.BoardReversed = row.reversed;
  Item("Toolbar1")->setChecked(row.toolbar == 0);
  Item("Reversed1")->setChecked(row.reversed == 0);
  if (row.thinking) {
    Config.TimeControlKind = NoLimit;
    Drag({"h2h3"});  // out of the book: the search goes on
    Key(Qt::Key_Space);
  }
  Open("&Board");
  EXPECT_EQ(Item("Toolbar1")->isChecked(), row.toolbar != 0);
  EXPECT_EQ(Item("Reversed1")->isChecked(), row.reversed != 0);
  Open("&Move");
  EXPECT_EQ(Item("Forcemove1")->text(), row.thinking ? "&Force move" : "&Think");
  window->Game()->StopThinking();
}

INSTANTIATE_TEST_SUITE_P(Window, MenuOpens,
                         ::testing::Values(PopupCase{"Defaults", 1, 0, false},
                                           PopupCase{"NoToolbarReversedThinking", 0, 1, true},
                                           PopupCase{"ToolbarReversed", 1, 1, false},
                                           PopupCase{"NoToolbarThinking", 0, 0, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// The Board menu's commands change what is shown.
TEST_F(WindowTest, ToolbarAndReversedChangeTheWindow) {
  ASSERT_TRUE(Shown("Panel2"));
  Item("Toolbar1")->trigger();
  EXPECT_FALSE(Shown("Panel2"));
  EXPECT_EQ(Config.ToolbarVisible, 0);
  EXPECT_FALSE(Item("Toolbar1")->isChecked());
  Item("Toolbar1")->trigger();
  EXPECT_TRUE(Shown("Panel2"));

  const QRect a1 = board->SquareRect(Sq("a1"));
  Item("Reversed1")->trigger();
  EXPECT_EQ(Config.BoardReversed, 1);
  EXPECT_TRUE(Item("Reversed1")->isChecked());
  EXPECT_EQ(board->SquareRect(Sq("h8")), a1) << "h8 stands where a1 stood";
  Item("Reversed1")->trigger();
  EXPECT_EQ(board->SquareRect(Sq("a1")), a1);
}

// The engine's move clicks at sound mode 1 against a person, and only then.
struct SoundCase {
  const char *name;
  uint8_t soundMode;
  const char *mode;
  int clicks;
};
void PrintTo(const SoundCase &row, std::ostream *out) { *out << row.name; }

class EngineMoveSound : public WindowTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(EngineMoveSound, ClicksAsSet) {
  const SoundCase &row = GetParam();
  int clicks = 0;
  platform::SetBeepHandler([&] { ++clicks; });
  Config.SoundMode = row.soundMode;
  Drag({"h2h3", "a7a6"});
  Item(row.mode)->trigger();
  // (A demonstration plays on: it may be further on when it is seen.)
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() >= 3; }));
  Item("Twoplayers2")->trigger();
  platform::SetBeepHandler({});
  EXPECT_EQ(clicks, row.clicks);
}

INSTANTIATE_TEST_SUITE_P(Window, EngineMoveSound,
                         ::testing::Values(SoundCase{"ClickAgainstAPerson", 1, "KavrinWhite1", 1},
                                           SoundCase{"NoSound", 0, "KavrinWhite1", 0},
                                           SoundCase{"MoveSounds", 2, "KavrinWhite1", 0},
                                           SoundCase{"NoClickInDemo", 1, "Demo2", 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// The clocks: the side to move's runs, and none after the game or while setting up.
TEST_F(WindowTest, TheClocksFollowTheTurn) {
  const auto running = [&] {
    return QString("%1%2")
        .arg(window->Game()->clock(0).Running() ? 'W' : '-')
        .arg(window->Game()->clock(1).Running() ? 'B' : '-');
  };
  EXPECT_EQ(running(), "--") << "a new game waits for its first move";
  Drag({"f2f3"});
  EXPECT_EQ(running(), "-B");
  Drag({"e7e5"});
  EXPECT_EQ(running(), "W-");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(running(), "--") << "setup mode";
  const int64_t white = window->Game()->clock(0).GetCurTicks();
  TimePasses(30000);
  EXPECT_EQ(window->Game()->clock(0).GetCurTicks(), white);
  Key(Qt::Key_Escape);
  Drag({"g2g4"});
  EXPECT_EQ(running(), "-B");
  Drag({"d8h4"});
  EXPECT_EQ(running(), "--") << "mate";
  window->TimerProc();
  const QString whiteShown = Text("LWTime"), blackShown = Text("LBTime");
  TimePasses(60000);
  window->TimerProc();
  EXPECT_EQ(Text("LWTime"), whiteShown);
  EXPECT_EQ(Text("LBTime"), blackShown);
}

// F1 opens the help at the section of the window's mode.
TEST_F(WindowTest, F1OpensTheHelp) {
  const struct {
    bool setup;
    const char *fragment;
  } rows[] = {{false, "context-1"}, {true, "context-501"}, {false, "context-1"}};
  for (const auto &row : rows) {
    if (row.setup != window->Board->SetupMode()) window->StartSetup();
    ASSERT_NO_FATAL_FAILURE(Activate());  // after the help window
    Key(Qt::Key_F1);
    ASSERT_NE(platform::HelpWindow(), nullptr);
    EXPECT_EQ(platform::HelpWindow()->source().fragment(), row.fragment);
    platform::HelpWindow()->close();
    // The menu item does the same.
    Item(row.setup ? "Help2" : "HelpIndex1")->trigger();
    ASSERT_NE(platform::HelpWindow(), nullptr);
    EXPECT_EQ(platform::HelpWindow()->source().fragment(), row.fragment);
    platform::HelpWindow()->close();
  }
}

// Files: dropped on the window, or opened under the "old files" filter, and
// by their content under "PGN files" and "all files"; an old binary file is
// read by the old reader whichever way it comes, and the other kinds not at all.
TEST_F(WindowTest, DroppedAndOpenedFiles) {
  const QTemporaryDir dir;
  NewGame();
  const fixtures::PlayedGame game = fixtures::Play("e2e4 c7c5");
  const QString path = WriteFile(dir, "dropped.pgn", fixtures::GameFile(game.records, 1));
  NewGame();
  window->Game()->ResetGame();
  DropFile(*window, path);
  EXPECT_EQ(window->windowTitle(), "Kavrin - dropped.pgn");
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(Cell(0, 2), " c5");

  Key(Qt::Key_N, Qt::AltModifier);
  const struct {
    const char *filter;
    int listed;
  } rows[] = {{"Kavrin games (*.Kvg)", 0},
              {"ChessBase files (*.cbf)", 0},
              {"PGN files (*.pgn)", 2},
              {"all files (*.*)", 2},
              {"old files (*.chs)", 2}};
  for (const auto &row : rows) {
    ASSERT_NO_FATAL_FAILURE(Activate());  // after the last dialog
    Key(Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(window->Game()->halfMoveCount(), 0);
    const QString filter = row.filter;
    WhenShown<QFileDialog>([&](QFileDialog &dialog) { ChooseFile(dialog, path, filter); });
    Item("Open1")->trigger();
    EXPECT_EQ(window->Game()->halfMoveCount(), row.listed) << row.filter;
  }
  // While a position is set up no file is taken.
  Item("NewGame1")->trigger();
  Item("Boardsetup1")->trigger();
  DropFile(*window, path);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_TRUE(window->Board->SetupMode());
}

// The layout: the move list's columns fill the grid, and setup mode leaves the window as it was.
TEST_F(WindowTest, TheLayoutStaysPut) {
  QTableWidget *grid = Moves();
  const auto columnsFit = [&](const char *when) {
    EXPECT_EQ(grid->columnWidth(0), 25) << when;
    EXPECT_EQ(grid->columnWidth(1), (grid->width() - 50) / 2) << when;
    EXPECT_EQ(grid->columnWidth(2), grid->columnWidth(1)) << when;
  };
  columnsFit("at start");
  const QSize size = window->size();
  const QRect boardPlace = board->geometry();
  // Each change is looked at once the window's timer has ticked after it:
  // by then the window has laid itself out anew.
  for (int round = 0; round < 3; ++round) {
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(window->Board->SetupMode());
    ASSERT_NO_FATAL_FAILURE(TimerTicks(1));
    Key(Qt::Key_Escape);
    ASSERT_FALSE(window->Board->SetupMode());
    ASSERT_NO_FATAL_FAILURE(TimerTicks(1));
    EXPECT_EQ(window->size(), size) << "round " << round;
    EXPECT_EQ(board->geometry(), boardPlace) << "round " << round;
  }
  window->resize(size + QSize(120, 80));
  ASSERT_TRUE(WaitFor([&] { return window->size() == size + QSize(120, 80); }, 30000));
  ASSERT_NO_FATAL_FAILURE(TimerTicks(1));
  columnsFit("after a resize");
  const int narrower = grid->width() - 10;
  grid->setFixedWidth(narrower);
  ASSERT_TRUE(WaitFor([&] { return grid->width() == narrower; }, 30000));
  ASSERT_NO_FATAL_FAILURE(TimerTicks(1));
  columnsFit("a narrower grid");
}

// A new game forgets the last search's read-outs.
TEST_F(WindowTest, ANewGameEmptiesTheReadouts) {
  Drag({"h2h3"});
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }));
  window->TimerProc();
  ASSERT_FALSE(Text("CurLabel").isEmpty());
  Key(Qt::Key_N, Qt::AltModifier);
  for (const char *name : {"CurLabel", "LNodes", "LValue", "LHint", "CheckL"}) EXPECT_EQ(Text(name), "") << name;
  EXPECT_EQ(Text("LWTime"), "0:00");
  EXPECT_EQ(Text("LBTime"), "0:00");
}

// Take back and replay.

// The engine's game replayed from the start by itself: the position it has
// is the one the listed moves lead to.
std::string ReplayedFen(const TKavrin &window, const char *fen) {
  const std::string now = EngineFen();
  if (fen)
    SetFen(fen);
  else
    NewGame();
  for (const GameControl::PlayedMove &played : window.Game()->moves())
    if (SubmitMove(&played.move) != QUILLON_OK) return "refused";
  const std::string replayed = EngineFen();
  return replayed == now ? std::string() : "engine " + now + ", replayed " + replayed;
}

TEST_F(WindowTest, UndoAndRedoWithTwoPlayers) {
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  Key(Qt::Key_Backspace);  // nothing to take back at the start
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(GetPlayer(), 0);
  Drag({"e2e4", "e7e5", "g1f3"});
  const QString third = Cell(1, 1);
  TimePasses(30000);
  const int64_t whiteTime = window->Game()->clock(0).GetCurTicks(), blackTime = window->Game()->clock(1).GetCurTicks();
  ASSERT_TRUE(Item("Undo1")->isEnabled());
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(Cell(1, 1), "");
  EXPECT_EQ(GetPlayer(), 0);
  EXPECT_EQ(window->Game()->turnSide(), 0);
  EXPECT_TRUE(Shown("W_ind"));
  EXPECT_FALSE(Shown("B_ind"));
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_TRUE(window->Game()->clock(0).Running());
  EXPECT_GE(window->Game()->clock(0).GetCurTicks(), whiteTime) << "the clocks keep their times";
  EXPECT_GE(window->Game()->clock(1).GetCurTicks(), blackTime);
  EXPECT_TRUE(Item("Redo1")->isEnabled());
  Item("Undo1")->trigger();
  Item("Undo1")->trigger();
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  EXPECT_EQ(BoardDifference(*board), "");
  // Forward again, one move at a time, and the list as it was.
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  Item("Redo1")->trigger();
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->Game()->halfMoveCount(), 3);
  EXPECT_EQ(Cell(1, 1), third);
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  EXPECT_EQ(GetPlayer(), 1);
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_EQ(ReplayedFen(*window, nullptr), "");
  window->Game()->ResetGame(true);
  // A new move replaces the moves taken back.
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  Drag({"d7d5"});
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(Cell(0, 2), " d5");
}

// Against the engine: back to the person's last move, the engine's answer
// with it, and a game continued from there is played correctly.
TEST_F(WindowTest, UndoAgainstTheEngineGoesBackToThePersonsMove) {
  Item("KavrinBlack2")->trigger();
  Drag({"e2e4"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(GetPlayer(), 0);
  EXPECT_TRUE(Idle()) << "the person is to move; nothing thinks";
  EXPECT_TRUE(board->Enabled());
  EXPECT_EQ(BoardDifference(*board), "");
  // Redo gives back the move and its answer, and the person is to move again.
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(GetPlayer(), 0);
  Key(Qt::Key_Backspace);
  Drag({"d2d4"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }));
  Drag({"g1f3"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 4 && Idle(); }));
  EXPECT_EQ(GetPlayer(), 0);
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_EQ(Cell(0, 1), " d4");
  EXPECT_EQ(ReplayedFen(*window, nullptr), "");
  window->Game()->ResetGame(true);
}

// Undo while the engine thinks: the search ends first, the person's move is
// taken back, and no second search starts.
TEST_F(WindowTest, UndoDuringTheEnginesSearch) {
  SetFen("4k3/pppp4/8/8/8/8/PPPP4/4K3 w");  // out of the book: the engine thinks
  window->Game()->ResetGame();
  Item("KavrinWhite1")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }));
  Config.TimeControlKind = NoLimit;
  Drag({"a7a6"});
  ASSERT_EQ(ThreadFinished, 0) << "the engine answers";
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_EQ(GetPlayer(), 1);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(board->Enabled());
  EXPECT_EQ(BoardDifference(*board), "");
  // The engine's own first move is not the person's to take back.
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  // Redo gives the person's move back, and the engine is to move again.
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(ThreadFinished, 0);
  window->Game()->StopThinking();
  EXPECT_LE(SearchThreadsPeak, 1);
}

TEST_F(WindowTest, UndoAfterAMateAndRedoToIt) {
  Drag({"f2f3", "e7e5", "g2g4", "d8h4"});
  ASSERT_TRUE(window->Game()->gameOver());
  Key(Qt::Key_Backspace);
  EXPECT_FALSE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "");
  EXPECT_EQ(Text("LHint"), "");
  EXPECT_EQ(window->Game()->halfMoveCount(), 3);
  EXPECT_EQ(GetPlayer(), 1);
  EXPECT_TRUE(window->Game()->clock(1).Running());
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
  EXPECT_EQ(Cell(1, 2), "Qh4#");
  EXPECT_FALSE(window->Game()->clock(0).Running());
  EXPECT_FALSE(window->Game()->clock(1).Running());
}

TEST_F(WindowTest, UndoInDemoAndAnalysis) {
  Drag({"e2e4", "e7e5"});
  Item("Demo2")->trigger();
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() >= 3; }));
  Item("Twoplayers2")->trigger();
  const int count = window->Game()->halfMoveCount();
  Item("Analysis2")->trigger();
  const int started = window->Game()->searchesStarted();
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), count - 1);
  // (A book position may end the analysis at once.)
  EXPECT_EQ(window->Game()->searchesStarted(), started + 1) << "the analysis starts again on the position shown";
  window->Game()->StopThinking();
  EXPECT_EQ(BoardDifference(*board), "");
}

// A set-up position starts the list again: nothing before it is taken back.
TEST_F(WindowTest, UndoStopsAtASetUpPosition) {
  Drag({"e2e4", "e7e5"});
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  Item("OKWhitetomove1")->trigger();
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  Drag({"d2d4"});
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(GetPlayer(), 0);
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_EQ(EngineFen().substr(0, 8), "rnbqkbnr");
}

// Saving: the game as PGN, judged by pgn-extract and read back by our reader.

class SaveTest : public WindowTest {
 protected:
  // Game → Save As... by its shortcut, the file named in the dialog.
  void SaveAs(const QString &path) {
    WhenShown<QFileDialog>([&](QFileDialog &dialog) {
      EXPECT_EQ(dialog.defaultSuffix(), "pgn");
      ChooseFile(dialog, path);
    });
    ASSERT_NO_FATAL_FAILURE(Activate());  // after the promotion chooser
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(Activate());
  }
  static QString Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // pgn-extract says nothing about the file, and our reader gives back the
  // window's moves from the window's start.
  void CheckSaved(const QString &path) {
    const QString log = path + ".log", copy = path + ".copy";
    const std::string command = std::string(KAVRIN_PGN_EXTRACT) + " --quiet -s -o '" + copy.toStdString() + "' '" +
                                path.toStdString() + "' >'" + log.toStdString() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(Read(log), "") << Read(path).toStdString();
    window->Game()->StopThinking();
    const std::vector<pgn::PgnEntry> games = pgn::scanPgn(Read(path).toStdString());
    ASSERT_EQ(games.size(), 1u);
    const pgn::PgnLoad load = pgn::loadPgn(games[0]);
    ASSERT_TRUE(load.accepted && load.complete) << load.message;
    EXPECT_EQ(load.start, window->Game()->gameStart());
    ASSERT_EQ(load.moves.size(), window->Game()->moves().size());
    for (size_t i = 0; i < load.moves.size(); ++i) {
      const MoveRecord &a = load.moves[i], &b = window->Game()->moves()[i].move;
      EXPECT_TRUE(a.fromFile == b.fromFile && a.fromRank == b.fromRank && a.toFile == b.toFile &&
                  a.toRank == b.toRank && a.piece == b.piece)
          << "move " << i + 1;
    }
    EXPECT_EQ(pgn::scanPgn(Read(copy).toStdString()).at(0).moves, games[0].moves);
  }
  QTemporaryDir dir;
};

// Castling, en passant, a capturing promotion and a mate by double check.
TEST_F(SaveTest, AGamePlayedInTheWindow) {
  const char *const game =
      "e2e4 f7f5 e4e5 d7d5 e5d6 e8f7 d6c7 g8f6 c7d8 b8c6 g1f3 h7h6 f1c4 e7e6 e1g1 c6d8 f3e5 f7e8 c4b5 c8d7 e5d7 "
      "f6d7 d1h5 e8e7 b2b3 g7g5 h5g6 e7d6 c1b2 d6c7 b2h8 a7a6 b5e2 a8b8 h8c3 f5f4 e2g4 d8c6 g6e6 b8d8 c3f6 d7f6 "
      "e6f6 d8d7 f6f5 d7d8 f5f6 a6a5 a2a4 d8d7 b1c3 f8g7 f6e6 d7d2 c3b5 c7b6 a1d1 d2d1 f1d1 g7e5 g4h5 f4f3 h5f3 "
      "e5b8 e6e3 b6a6 f3e2 b8h2 g1h1 h2g1 b5c7";
  const QStringList moves = QString(game).split(' ');
  for (const QString &move : moves) {
    if (move == "c7d8") AnswerChooser(QUILLON_QUEEN);
    Drag({move.toLatin1().constData()});
  }
  ASSERT_TRUE(window->Game()->gameOver());
  const QString path = dir.filePath("played");  // the dialog adds ".pgn"
  SaveAs(path);
  const QString text = Read(path + ".pgn");
  for (const char *tag : {"[Event \"Kavrin game\"]", "[Round \"-\"]", "[Result \"1-0\"]", "[White \"", "[Site \"",
                          "[Date \"", "=Q", "O-O ", "1-0\n"})
    EXPECT_TRUE(text.contains(tag)) << tag << '\n' << text.toStdString();
  EXPECT_FALSE(text.contains("SetUp"));
  EXPECT_TRUE(text.contains("#")) << "the mate is marked";
  ASSERT_NO_FATAL_FAILURE(CheckSaved(path + ".pgn"));
  EXPECT_EQ(ShortStringText(Config.LastGameFolder), dir.path());
}

// The TimeControl tag of each time control, in seconds, as the file holds it:
// none where the game had no clock of its own to name.
TEST_F(SaveTest, TheTimeControlTagOfEachTimeControl) {
  const struct {
    const char *name;
    uint8_t kind;
    const char *tag;  // null: no TimeControl tag
  } rows[] = {{"game time", GameTime, "[TimeControl \"1500\"]"},
              {"moves in minutes", MovesInMinutes, "[TimeControl \"35/5400\"]"},
              {"no limit", NoLimit, "[TimeControl \"-\"]"},
              {"move time", MoveTime, nullptr},
              {"match the opponent", MatchOpponent, nullptr},
              {"depth", MaxDepth, nullptr}};
  Config.GameMinutes = 25;
  Config.ControlMoves = 35;
  Config.ControlMinutes = 90;
  Config.MoveSeconds = 7;
  Config.MaxDepthPlies = 5;
  Drag({"e2e4"});
  for (const auto &row : rows) {
    Config.TimeControlKind = row.kind;
    const QByteArray text = window->Game()->gamePgnText();
    if (row.tag) {
      EXPECT_TRUE(text.contains(QByteArray(row.tag) + '\n')) << row.name << '\n' << text.toStdString();
    }
    EXPECT_EQ(text.count("[TimeControl "), row.tag ? 1 : 0) << row.name << '\n' << text.toStdString();
  }
  // Clocks that count down name their increment where the tag has a form for it.
  Options().clocks = {true, 2000};
  Config.TimeControlKind = GameTime;
  EXPECT_TRUE(window->Game()->gamePgnText().contains("[TimeControl \"1500+2\"]\n"));
  Options().clocks = {true, 100, 3000};
  EXPECT_TRUE(window->Game()->gamePgnText().contains("[TimeControl \"3+0.1\"]\n"))
      << "a benchmark's short game, in the tag's seconds";
  Config.TimeControlKind = MovesInMinutes;
  EXPECT_TRUE(window->Game()->gamePgnText().contains("[TimeControl \"35/5400\"]\n"));
}

// A set-up position keeps its start, the engine's side its name.
TEST_F(SaveTest, ASetUpPositionAgainstTheEngine) {
  SetFen("r3k2r/8/8/8/8/8/8/R3K1R1 w");
  window->Game()->ResetGame();
  Item("KavrinBlack2")->trigger();
  Drag({"a1a7"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }));
  SaveAs(dir.filePath("setup.pgn"));
  const QString text = Read(dir.filePath("setup.pgn"));
  EXPECT_TRUE(text.contains("[SetUp \"1\"]")) << text.toStdString();
  EXPECT_TRUE(text.contains("[FEN \"r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1\"]")) << text.toStdString();
  EXPECT_TRUE(text.contains("[Black \"Quillon\"]")) << text.toStdString();
  EXPECT_TRUE(text.contains("[Result \"*\"]")) << text.toStdString();
  ASSERT_NO_FATAL_FAILURE(CheckSaved(dir.filePath("setup.pgn")));
}

// A game walked back is still the whole game: Save As and Copy game write
// every move, those waiting for Redo too, with the result of its end; Copy
// position gives the position shown.
TEST_F(SaveTest, AGameWalkedBackIsWrittenWhole) {
  const struct {
    const char *name;
    const char *pgn;  // opened when given, else `moves` are played on the board
    const char *moves;
    int back;           // half-moves walked back by Home and then Right
    const char *whole;  // the moves as written, with the result
    const char *result;
    const char *shownFen;
  } rows[] = {
      {"opened", "[Event \"Club\"]\n[Result \"1/2-1/2\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1/2-1/2\n", nullptr, 4,
       "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1/2-1/2", "[Result \"1/2-1/2\"]",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
      {"played to mate", nullptr, "f2f3 e7e5 g2g4 d8h4", 3, "1. f3 e5 2. g4 Qh4# 0-1", "[Result \"0-1\"]",
       "rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b KQkq - 0 1"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Item("NewGame1")->trigger();
    if (row.pgn) {
      const QString path = dir.filePath(QStringLiteral("%1.pgn").arg(row.name));
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(row.pgn);
      file.close();
      DropFile(*window, path);
    } else {
      for (const QString &move : QString(row.moves).split(' ')) Drag({move.toLatin1().constData()});
    }
    const int all = window->Game()->halfMoveCount();
    Key(Qt::Key_Home);
    for (int i = 0; i < all - row.back; ++i) Key(Qt::Key_Right);
    ASSERT_EQ(window->Game()->halfMoveCount(), all - row.back);
    const QString path = dir.filePath(QStringLiteral("%1 walked back.pgn").arg(row.name));
    SaveAs(path);
    const QString saved = Read(path);
    EXPECT_TRUE(saved.contains(row.whole)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(row.result)) << saved.toStdString();
    Key(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(row.whole)) << copied.toStdString();
    EXPECT_TRUE(copied.contains(row.result)) << copied.toStdString();
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), row.shownFen);
    // Nothing of the game moved: the moves still wait for Redo.
    EXPECT_EQ(window->Game()->halfMoveCount(), all - row.back);
    EXPECT_EQ(BoardDifference(*board), "");
    Key(Qt::Key_End);
    EXPECT_EQ(window->Game()->halfMoveCount(), all);
  }
}

TEST_F(SaveTest, AnOldGameFile) {
  NewGame();
  const fixtures::PlayedGame game = fixtures::Play("e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6");
  const QString chs = WriteFile(dir, "old.chs", fixtures::GameFile(game.records, 1));
  NewGame();
  window->Game()->ResetGame();
  window->LoadGameFile(chs);
  ASSERT_EQ(window->Game()->halfMoveCount(), 10);
  SaveAs(dir.filePath("old.pgn"));
  ASSERT_NO_FATAL_FAILURE(CheckSaved(dir.filePath("old.pgn")));
}

// A file that cannot be written: the system's words, and the game goes on as it was.
TEST_F(SaveTest, AFailureSaysWhyAndLosesNothing) {
  Drag({"e2e4", "e7e5"});
  SaveAs(dir.filePath("no-such-folder/game.pgn"));
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_FALSE(messages.seen[0].text.isEmpty());
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(BoardDifference(*board), "");
  EXPECT_TRUE(Item("Undo1")->isEnabled());
  ASSERT_NO_FATAL_FAILURE(Activate());  // after the message
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_EQ(GetPlayer(), 1);
}

// A file of the chosen name is replaced only when the person says so in the
// dialog's question; on a full disk it stays whole and the message says where
// and why.
TEST_F(SaveTest, AFileInTheWayIsKeptUnlessThePersonReplacesIt) {
  Drag({"e2e4", "e7e5"});
  const QString path = dir.filePath("notes.pgn");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("my own notes");
  }
  // Save As... onto the file; the dialog asks, and `button` answers. Only
  // then, Yes closing the dialog and No leaving it for another name (which
  // the person cancels), is the dialog done with.
  const auto saveOnto = [&](QMessageBox::StandardButton button) {
    bool asked = false;
    WhenShown<QMessageBox>([&asked, button](QMessageBox &box) {
      EXPECT_TRUE(box.text().contains("already exists")) << box.text().toStdString();
      asked = true;
      box.button(button)->click();
    });
    WhenShown<QFileDialog>([&](QFileDialog &dialog) {
      ChooseFile(dialog, path);
      ASSERT_TRUE(WaitFor([&] { return asked; }));
      if (button == QMessageBox::Yes) {
        ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
      } else {
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
      }
    });
    ASSERT_NO_FATAL_FAILURE(Activate());
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(Activate());
  };
  saveOnto(QMessageBox::No);
  EXPECT_EQ(Read(path), "my own notes");
  EXPECT_TRUE(messages.seen.empty());

  {
    const FileSizeLimit full(40);
    ASSERT_TRUE(full.set());
    saveOnto(QMessageBox::Yes);
  }
  EXPECT_EQ(Read(path), "my own notes");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "The game could not be saved to " + path + ": File too large");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.pgn"}) << "no temporary file is left";
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);

  saveOnto(QMessageBox::Yes);
  EXPECT_TRUE(Read(path).contains("1. e4 e5")) << Read(path).toStdString();
}

// The clipboard: the game's PGN, and the position's FEN with the rights the
// game's moves left and the en-passant square of a double step.
TEST_F(WindowTest, CopyGameAndPosition) {
  Drag({"e2e4", "g8f6", "e4e5", "h8g8", "g1f3", "d7d5"});
  Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "rnbqkbr1/ppp1pppp/5n2/3pP3/8/5N2/PPPP1PPP/RNBQKB1R w KQq d6 0 4");
  Drag({"e5d6"});
  Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "rnbqkbr1/ppp1pppp/3P1n2/8/8/5N2/PPPP1PPP/RNBQKB1R b KQq - 0 4");
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("1. e4 Nf6 2. e5 Rg8 3. Nf3 d5 4. exd6 *")) << text.toStdString();
  EXPECT_TRUE(text.contains("[Event \"Kavrin game\"]")) << text.toStdString();
}

}  // namespace
