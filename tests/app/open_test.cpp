// Games in through the real window: PGN and FEN files opened, dropped and
// named on the command line, pasted, chosen among several; walking through a
// game in the move list; and the games kept when they are replaced.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameChooser.h"
#include "Pgn.h"
#include "window_support.h"
// After the test framework, which it uses.
#include "dialog_support.h"

namespace {

using namespace window;

enum class Way { Dialog, Drop, CommandLine };

class OpenTest : public WindowTest {
 protected:
  QString Write(const char *name, const QByteArray &text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  // Game → Open... with "PGN files (*.pgn)", the file chosen in the dialog.
  void OpenByDialog(const QString &path) {
    WhenShown<QFileDialog>([path](QFileDialog &dialog) { ChooseFile(dialog, path, "PGN files (*.pgn)"); });
    Item("Open1")->trigger();
    ASSERT_NO_FATAL_FAILURE(Activate());  // after the dialog
  }
  void Open(const QString &path, Way way) {
    switch (way) {
      case Way::Dialog:
        OpenByDialog(path);
        break;
      case Way::Drop:
        DropFile(*window, path);
        break;
      case Way::CommandLine:
        window->OpenCommandLineFile({"kavrin", path});
        break;
    }
  }
  // The position as Game → Copy position gives it.
  QString ShownFen() {
    Item("CopyPosition1")->trigger();
    return QGuiApplication::clipboard()->text();
  }
  // The board, the markers and the turn are the engine's.
  void CheckShown() {
    EXPECT_EQ(BoardDifference(*board), "");
    EXPECT_EQ(window->Game()->turnSide(), GetPlayer());
    EXPECT_EQ(Shown("W_ind"), GetPlayer() == 0);
    EXPECT_EQ(Shown("B_ind"), GetPlayer() == 1);
  }
  // The engine thinks for White after 1. h3 a6, and so its turn goes on.
  void EngineThinking() {
    Drag({"h2h3", "a7a6"});
    Item("KavrinWhite1")->trigger();
    ASSERT_EQ(ThreadFinished, 0);
  }
  void EngineMovedOn() {
    ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 3 && Idle(); }));
    EXPECT_EQ(window->Game()->mode(), ModeKavrinWhite);
    EXPECT_EQ(GetPlayer(), 1);
    CheckShown();
  }
  QTemporaryDir dir;
};

// PGN as real files hold it, each opening to its position.
struct TextRow {
  const char *name;
  const char *text;
  const char *fen;
  int halfMoves;
  Way way;
  // A game that names its players is captioned by them, any other by its file.
  const char *title = "Kavrin - game.pgn";
};
void PrintTo(const TextRow &row, std::ostream *out) { *out << row.name; }

class RealWorldText : public OpenTest, public ::testing::WithParamInterface<TextRow> {};

TEST_P(RealWorldText, OpensToItsPosition) {
  const TextRow &row = GetParam();
  Drag({"d2d4"});  // a game to replace
  const QString path = Write("game.pgn", row.text);
  Open(path, row.way);
  EXPECT_TRUE(messages.seen.empty()) << messages.seen.front().text.toStdString();
  EXPECT_EQ(window->windowTitle(), row.title);
  EXPECT_EQ(window->Game()->mode(), ModeTwoPlayers);
  EXPECT_EQ(window->Game()->halfMoveCount(), row.halfMoves);
  EXPECT_EQ(ShownFen().toStdString(), row.fen);
  CheckShown();
  EXPECT_EQ(ShortStringText(Config.LastGameFolder), dir.path());
}

const TextRow TextRows[] = {
    {"TagsCommentsNagsAndGlyphs",
     "[Event \"Club night\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n"
     "1. e4 {the best by test} e5 $1 2. Nf3 ; the knight\nNc6!? 3. Bb5 a6?! *\n",
     "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4", 6, Way::Dialog, "Kavrin - Ann vs Bob"},
    {"VariationsAndBlackMoveNumbers", "1. d4 (1. e4 e5 (1... c5)) 1... d5 2. c4 (2. Nf3) 2... e6 3. Nc3 *",
     "rnbqkbnr/ppp2ppp/4p3/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR b KQkq - 1 3", 5, Way::Drop},
    {"CastlingWrittenWithZeros", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 0-0 *",
     "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 1 6", 10, Way::CommandLine},
    {"PromotionsBothWaysFromASetUp",
     "[SetUp \"1\"]\n[FEN \"8/P6k/8/8/8/8/p6K/8 w - - 0 1\"]\n\n1. a8=Q a1Q 2. Qb7+ Kg6 *\n",
     "8/1Q6/6k1/8/8/8/7K/q7 w - - 2 3", 4, Way::Dialog},
    {"ByteOrderMarkAndCrLf", "\xEF\xBB\xBF[Event \"?\"]\r\n[Result \"1-0\"]\r\n\r\n1. d4 d5 2. c4 e6 1-0\r\n",
     "rnbqkbnr/ppp2ppp/4p3/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 3", 4, Way::Drop},
    {"CheckSignsAndCaptures", "1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. Bb5+ c6 *",
     "rnb1kbnr/pp2pppp/2p5/qB6/8/2N5/PPPP1PPP/R1BQK1NR w KQkq - 0 5", 8, Way::CommandLine},
    {"AFenLine", "  r3k2r/8/8/8/8/8/8/R3K2R b Kq - 3 20\n", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 3 20", 0, Way::Dialog},
    {"AFenWithEnPassant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3\r\n",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0, Way::Drop},
};
INSTANTIATE_TEST_SUITE_P(Open, RealWorldText, ::testing::ValuesIn(TextRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A FEN's en-passant square is the engine's too: the pawn can take.
TEST_F(OpenTest, AnOpenedFenKeepsItsEnPassantCapture) {
  Open(Write("ep.fen", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"), Way::Drop);
  Drag({"e5f6"});
  EXPECT_EQ(ShownFen(), "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3");
}

// Several games in a file: the chooser lists them, and the one chosen opens;
// a chooser cancelled opens none.
TEST_F(OpenTest, SeveralGamesOfferAChooser) {
  const QString path = Write("three.pgn",
                             "[White \"Ann\"]\n[Black \"Bob\"]\n[Date \"2024.05.01\"]\n[Result \"1-0\"]\n\n"
                             "1. f3 e5 2. g4 Qh4# 1-0\n\n"
                             "[White \"Cid\"]\n[Black \"Dora\"]\n[Date \"2024.05.02\"]\n[Result \"1/2-1/2\"]\n\n"
                             "1. e4 c5 2. Nf3 d6 3. d4 1/2-1/2\n\n"
                             "[White \"Eve\"]\n[Black \"Fay\"]\n[Result \"*\"]\n\n1. c4 *\n");
  Drag({"d2d4"});
  WhenShown<TGameChooser>([](TGameChooser &chooser) {
    QTableView *list = chooser.GameList();
    const QAbstractItemModel *games = list->model();
    ASSERT_EQ(games->rowCount(), 3);
    QStringList headers, second;
    for (int column = 0; column < games->columnCount(); ++column) {
      headers << games->headerData(column, Qt::Horizontal).toString();
      second << games->index(1, column).data().toString();
    }
    EXPECT_EQ(headers.join('|'), "White|Black|Result|Date|Moves");
    EXPECT_EQ(second.join('|'), "Cid|Dora|1/2-1/2|2024.05.02|3");
    EXPECT_EQ(games->index(0, 4).data().toString(), "2");
    EXPECT_EQ(chooser.ChosenGame(), 0);
    const QRect cell = list->visualRect(games->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(chooser.ChosenGame(), 1);
    Click(Child<QAbstractButton>(chooser, "OKBtn"));
  });
  OpenByDialog(path);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->Game()->halfMoveCount(), 5);
  EXPECT_EQ(Cell(2, 1), " d4");
  EXPECT_EQ(ShownFen(), "rnbqkbnr/pp2pppp/3p4/2p5/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3");

  WhenShown<TGameChooser>([](TGameChooser &chooser) { Click(Child<QAbstractButton>(chooser, "CancelBtn")); });
  DropFile(*window, path);
  EXPECT_EQ(window->Game()->halfMoveCount(), 5);
  EXPECT_TRUE(messages.seen.empty());
  CheckShown();
}

// A file of thousands of games lists every one from its index; the one
// chosen far down the list is read and opened whole.
TEST_F(OpenTest, ThousandsOfGamesAreListedAndOneOpens) {
  QByteArray text;
  const char *const lines[3] = {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "1. d4 d5 2. c4 e6", "1. c4 e5 2. Nc3 Nf6 3. g3"};
  for (int game = 1; game <= 6000; ++game)
    text += QStringLiteral("[White \"Player %1\"]\n[Black \"Club\"]\n[Date \"2020.01.%2\"]\n\n%3 *\n\n")
                .arg(game)
                .arg(1 + game % 28, 2, 10, QLatin1Char('0'))
                .arg(QString::fromLatin1(lines[game % 3]))
                .toUtf8();
  WhenShown<TGameChooser>([](TGameChooser &chooser) {
    const QAbstractItemModel *games = chooser.GameList()->model();
    ASSERT_EQ(games->rowCount(), 6000);
    QStringList row;
    for (int column = 0; column < games->columnCount(); ++column) row << games->index(5000, column).data().toString();
    EXPECT_EQ(row.join('|'), "Player 5001|Club|*|2020.01.18|3");
    // Scrolled down to the row, and a click on it.
    QTableView *list = chooser.GameList();
    list->scrollTo(games->index(5000, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(games->index(5000, 0)).center());
    EXPECT_EQ(list->currentIndex().row(), 5000);
    Click(Child<QAbstractButton>(chooser, "OKBtn"));
  });
  OpenByDialog(Write("many.pgn", text));
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->Game()->halfMoveCount(), 6);
  EXPECT_EQ(ShownFen(), "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4");
  CheckShown();
}

// A comment left open in the first game does not swallow the second: both
// are listed, the second opens whole, and the first says what was wrong.
TEST_F(OpenTest, AnUnclosedCommentEndsAtTheNextGame) {
  const QString path = Write("open.pgn",
                             "[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 {a comment never closed 2. Nf3 1-0\n\n"
                             "[White \"Cid\"]\n[Black \"Dora\"]\n\n1. d4 {closed} d5 2. c4 e6 3. Nc3 *\n");
  const auto choose = [&](int row) {
    WhenShown<TGameChooser>([row](TGameChooser &chooser) {
      QTableView *list = chooser.GameList();
      const QAbstractItemModel *games = list->model();
      ASSERT_EQ(games->rowCount(), 2);
      EXPECT_EQ(games->index(1, 0).data().toString(), "Cid");
      EXPECT_EQ(games->index(1, 4).data().toString(), "3");
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(games->index(row, 0)).center());
      // The chooser shows the note of the game chosen.
      const QLabel *note = Child<QLabel>(chooser, "NoteLabel");
      EXPECT_EQ(note->isVisible(), row == 0);
      if (row == 0) {
        EXPECT_TRUE(note->text().contains("line 4 is not closed")) << note->text().toStdString();
      }
      Click(Child<QAbstractButton>(chooser, "OKBtn"));
    });
  };
  choose(1);
  OpenByDialog(path);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->Game()->halfMoveCount(), 5);
  EXPECT_EQ(ShownFen(), "rnbqkbnr/ppp2ppp/4p3/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR b KQkq - 1 3");

  choose(0);
  DropFile(*window, path);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "open.pgn: The comment opened at line 4 is not closed; the game's moves end there.");
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  CheckShown();
}

// What cannot be opened says why, and the game goes on as it was, the
// engine's search and turn included.
struct FaultRow {
  const char *name;
  const char *text;
  const char *said;  // part of the message
};
void PrintTo(const FaultRow &row, std::ostream *out) { *out << row.name; }

class FaultyText : public OpenTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(FaultyText, SaysWhyAndKeepsTheGame) {
  const FaultRow &row = GetParam();
  const QString path = Write("faulty.pgn", row.text);
  ASSERT_NO_FATAL_FAILURE(EngineThinking());
  DropFile(*window, path);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].caption, "Kavrin");
  EXPECT_TRUE(messages.seen[0].text.startsWith("faulty.pgn: ")) << messages.seen[0].text.toStdString();
  EXPECT_TRUE(messages.seen[0].text.contains(row.said)) << messages.seen[0].text.toStdString();
  EXPECT_EQ(window->windowTitle(), "Kavrin");
  ASSERT_NO_FATAL_FAILURE(EngineMovedOn());
}

const FaultRow FaultRows[] = {
    {"NoGameInIt", "Dear members, the club meets on Friday at eight.", "neither a FEN position nor a PGN game"},
    {"AnEmptyFile", "", "neither a FEN position nor a PGN game"},
    {"ABadFen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "Invalid FEN"},
    {"ABadFenTag", "[SetUp \"1\"]\n[FEN \"8/8/8 w - - 0 1\"]\n\n1. e4 *\n", "FEN tag cannot be read"},
    {"APositionTheEngineRefuses", "4k3/8/8/8/8/8/8/4RK2 w - - 0 1", "Illegal position"},
    {"AFirstMoveThatDoesNotResolve", "[Event \"x\"]\n\n1. Nf6 e5 2. Nf3 *\n", "(Nf6)"},
    {"ATripleCheck", "4r2k/8/8/8/1b6/5n2/8/4K3 w - - 0 1", "Illegal position: White is in check from three pieces."},
};
INSTANTIATE_TEST_SUITE_P(Open, FaultyText, ::testing::ValuesIn(FaultRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A move that does not resolve: the moves before it are played and listed,
// and the message names it.
TEST_F(OpenTest, AMoveThatDoesNotResolveEndsTheGameThere) {
  OpenByDialog(Write("broken.pgn", "1. e4 e5 2. Nf3 Nf6 3. Qxf7 Nc6 *"));
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_TRUE(messages.seen[0].text.contains("(Qxf7)")) << messages.seen[0].text.toStdString();
  EXPECT_EQ(window->windowTitle(), "Kavrin - broken.pgn");
  EXPECT_EQ(window->Game()->halfMoveCount(), 4);
  EXPECT_EQ(Cell(1, 2), "Nf6");
  EXPECT_EQ(GetPlayer(), 0);
  CheckShown();
}

// A move token of a megabyte is quoted short, and the window goes on taking
// moves.
TEST_F(OpenTest, AHugeMoveIsQuotedShort) {
  OpenByDialog(Write("huge.pgn", "[Event \"x\"]\n\n1. " + QByteArray(1 << 20, 'N') + " e5 *\n"));
  ASSERT_EQ(messages.seen.size(), 1u);
  const QString said = messages.seen[0].text;
  EXPECT_LE(said.size(), 200) << said.size();
  EXPECT_TRUE(said.contains("(" + QString(40, 'N') + QChar(0x2026) + ")")) << said.left(300).toStdString();
  Drag({"e2e4"});
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_EQ(ShownFen().toStdString(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  CheckShown();
}

// A FEN whose lost right no move could have taken away (every square king
// and rook could have come from is taken) opens exactly, with no message.
TEST_F(OpenTest, AFenOpensExactlyAsWritten) {
  DropFile(*window, Write("exact.fen", "4k3/8/8/8/8/8/3PPPPP/3QKBNR w - - 0 1"));
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->windowTitle(), "Kavrin - exact.fen");
  // What is played and what a copy or a save says are the same position.
  EXPECT_EQ(ShownFen(), "4k3/8/8/8/8/8/3PPPPP/3QKBNR w - - 0 1");
  CheckShown();
}

// After a load: Undo and Redo walk its moves, never past its start, and the
// record written starts from the file's position.
TEST_F(OpenTest, UndoRedoAndCopyAfterALoad) {
  OpenByDialog(
      Write("setup.pgn", "[SetUp \"1\"]\n[FEN \"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1\"]\n\n1. Ra2 Ra7 2. Ra1 *\n"));
  ASSERT_TRUE(messages.seen.empty());
  ASSERT_EQ(window->Game()->halfMoveCount(), 3);
  for (int i = 0; i < 5; ++i) Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_FALSE(Item("Undo1")->isEnabled());
  EXPECT_EQ(ShownFen(), "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
  CheckShown();
  // The engine allows what the file's position allows: no castling.
  const int before = window->Game()->halfMoveCount();
  DragMove(*board, "e1g1");
  EXPECT_EQ(window->Game()->halfMoveCount(), before);
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("[FEN \"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1\"]")) << text.toStdString();
  // The whole game, the move waiting for Redo too.
  EXPECT_TRUE(text.contains("1. Ra2 Ra7 2. Ra1 *")) << text.toStdString();
  CheckShown();
}

// An old position file whose position the engine refuses leaves the initial
// position, and the game's record starts there too.
TEST_F(OpenTest, ARefusedOldPositionFileStartsFromTheInitialPosition) {
  pgn::Position refused;
  std::string error;
  ASSERT_TRUE(pgn::parseFen("4k3/8/8/8/8/8/8/4RK2 w - - 0 1", refused, error)) << error;
  fixtures::Board cells{};
  std::copy(refused.board.begin(), refused.board.end(), cells.begin());
  const QString path = WriteFile(dir, "refused.chs", fixtures::PositionFile(cells, 0));
  Drag({"e2e4"});
  window->LoadGameFile(path);
  EXPECT_EQ(ShownFen().toStdString(), pgn::InitialFen);
  Drag({"d2d4"});
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_FALSE(text.contains("FEN")) << text.toStdString();
  EXPECT_TRUE(text.contains("1. d4 *")) << text.toStdString();
}

// Game → Paste (Ctrl+V): a FEN or a PGN game from the clipboard, opened as a
// file would be; anything else says so and keeps the game.
TEST_F(OpenTest, PasteFenAndPgn) {
  Drag({"e2e4"});
  QGuiApplication::clipboard()->setText("8/8/8/4k3/8/8/4P3/4K3 w - - 0 40");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(ShownFen(), "8/8/8/4k3/8/8/4P3/4K3 w - - 0 40");
  CheckShown();

  QGuiApplication::clipboard()->setText("[Event \"From a web page\"]\n\n1. e4 e6 2. d4 d5 3. Nc3 *");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->Game()->halfMoveCount(), 5);
  EXPECT_EQ(window->windowTitle(), "Kavrin");
  EXPECT_EQ(ShownFen(), "rnbqkbnr/ppp2ppp/4p3/3p4/3PP3/2N5/PPP2PPP/R1BQKBNR b KQkq - 1 3");
  CheckShown();

  for (const char *junk : {"just some words from a mail", "", "8/8/8/8/8/8/8/8 w - - 0 1"}) {
    messages.seen.clear();
    QGuiApplication::clipboard()->setText(junk);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages.seen.size(), 1u) << junk;
    EXPECT_EQ(window->Game()->halfMoveCount(), 5) << junk;
    CheckShown();
  }
}

// Prose pasted with a game on the board is no game: it says so and the game
// goes on, moves and engine included.
struct ProseRow {
  const char *name;
  QString text;
};
void PrintTo(const ProseRow &row, std::ostream *out) { *out << row.name; }

class PastedProse : public OpenTest, public ::testing::WithParamInterface<ProseRow> {};

TEST_P(PastedProse, KeepsTheGame) {
  ASSERT_NO_FATAL_FAILURE(EngineThinking());
  QGuiApplication::clipboard()->setText(GetParam().text);
  Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_TRUE(messages.seen[0].text.contains("neither a FEN position nor a PGN game"))
      << messages.seen[0].text.toStdString();
  ASSERT_NO_FATAL_FAILURE(EngineMovedOn());
}

// Printable junk, the same every run.
QString Junk(int size) {
  static constexpr char Alphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789       \n\n.,-+=/*![]\"#:?";
  QString text;
  text.reserve(size);
  quint32 state = 12345;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += QLatin1Char(Alphabet[(state >> 16) % (sizeof Alphabet - 1)]);
  }
  return text;
}

const ProseRow ProseRows[] = {
    {"MeetingNotes", "Meeting notes [draft]: 1. budget for 2027\n2. a4 paper and toner\n3. the website\n"},
    {"FinalScore", "Final score was 1-0 for the home team."},
    {"LetterWithAMove", "Dear Anna,\n\nI think 12.Nf3 was my mistake; after it the knight was lost.\n\nBest, Tom\n"},
    {"EmailWithAnOpening", "Hi Bob,\n\nas I said, 1. e4 is the best move by test.\n"},
    {"ReferenceList", "[1] Nimzowitsch, A. My System. 1925.\n[2] Euwe, M. Judgment and Planning in Chess.\n"},
    {"AMegabyteOfJunk", Junk(1 << 20)},
};
INSTANTIATE_TEST_SUITE_P(Paste, PastedProse, ::testing::ValuesIn(ProseRows),
                         [](const auto &row) { return std::string(row.param.name); });

// Walking through a loaded 69-move game: Home, then Redo move by move from
// the first; a click in the list, and End.
TEST_F(OpenTest, WalkingThroughALongGame) {
  NewGame();
  const fixtures::PlayedGame played = fixtures::Play(fixtures::WholeGameMoves);
  ASSERT_EQ(played.records.size(), 137u);
  pgn::PgnGame game;
  game.san = pgn::sanOfGame(pgn::initialPosition(), played.records);
  game.result = "1-0";
  NewGame();
  window->Game()->ResetGame();
  OpenByDialog(Write("long.pgn", QByteArray::fromStdString(pgn::exportPgn(game))));
  ASSERT_EQ(window->Game()->halfMoveCount(), 137);
  ASSERT_TRUE(window->Game()->gameOver());
  const auto atHalfMove = [&](size_t halfMoves) {
    EXPECT_EQ(window->Game()->halfMoveCount(), static_cast<int>(halfMoves));
    if (halfMoves > 0) {
      EXPECT_EQ(fixtures::EngineBoard(), played.boards[halfMoves - 1]) << "after half-move " << halfMoves;
    }
    EXPECT_EQ(BoardDifference(*board), "") << "after half-move " << halfMoves;
    EXPECT_EQ(GetPlayer(), halfMoves % 2) << "after half-move " << halfMoves;
  };

  // Home with the move list in focus goes to the start, not to its first row.
  Moves()->setFocus();
  QTest::keyClick(Moves(), Qt::Key_Home);
  atHalfMove(0);
  EXPECT_EQ(ShownFen().toStdString(), pgn::InitialFen);
  EXPECT_FALSE(window->Game()->gameOver());
  for (size_t half = 1; half <= 137; ++half) {
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    atHalfMove(half);
    if (HasFailure()) return;
  }
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("CheckL"), "Game Over.");

  // A click on Black's 10th move.
  const QRect cell = Moves()->visualItemRect(Moves()->item(9, 2));
  QTest::mouseClick(Moves()->viewport(), Qt::LeftButton, {}, cell.center());
  atHalfMove(20);
  EXPECT_TRUE(Item("Redo1")->isEnabled());
  QTest::keyClick(Moves(), Qt::Key_End);
  atHalfMove(137);
  EXPECT_EQ(Text("LHint"), "Checkmate! White wins.");

  // Undo takes a long game back to its start too.
  for (int i = 0; i < 137; ++i) Key(Qt::Key_Backspace);
  atHalfMove(0);
  Key(Qt::Key_End);
  atHalfMove(137);

  // A new move after a click replaces the moves after it.
  QTest::mouseClick(Moves()->viewport(), Qt::LeftButton, {}, Moves()->visualItemRect(Moves()->item(0, 2)).center());
  atHalfMove(2);
  Drag({"g1f3"});
  EXPECT_FALSE(Item("Redo1")->isEnabled());
  EXPECT_FALSE(Item("GoToEnd1")->isEnabled());
  Key(Qt::Key_End);
  EXPECT_EQ(window->Game()->halfMoveCount(), 3);
}

// The games replaced: one by New Game and one open when the window closed
// are kept, listed under Recent games, and open again move for move.
class KeptGames : public OpenTest {
 protected:
  void SetUp() override {
    // A data folder of this test only, so that its list is its own.
    data = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", home.path());
    OpenTest::SetUp();
  }
  void TearDown() override {
    OpenTest::TearDown();
    data.reset();
  }
  // The Recent games menu as a person opens it: its captions, and a click on one.
  QStringList RecentCaptions() {
    QMenu *menu = window->findChild<QMenu *>("RecentMenu");
    PopUp(*menu);
    QStringList captions;
    for (QAction *action : menu->actions()) captions << action->text();
    menu->close();
    return captions;
  }
  void OpenRecent(int number) {
    QMenu *menu = window->findChild<QMenu *>("RecentMenu");
    ASSERT_NO_FATAL_FAILURE(PopUp(*menu));
    QAction *action = menu->findChild<QAction *>(QStringLiteral("RecentGame%1").arg(number));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    menu->close();
  }
  QStringList KeptFiles() {
    return QDir(home.filePath(QCoreApplication::applicationName() + "/games")).entryList(QDir::Files);
  }
  void CheckMoves(const char *moves) {
    window->Game()->StopThinking();
    const std::vector<std::string> expected = [&] {
      std::vector<std::string> list;
      for (const QString &move : QString(moves).split(' ')) list.push_back(move.toStdString());
      return list;
    }();
    ASSERT_EQ(window->Game()->moves().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const MoveRecord &move = window->Game()->moves()[i].move;
      const MoveRecord pattern = fixtures::Pattern(expected[i]);
      EXPECT_TRUE(move.fromFile == pattern.fromFile && move.fromRank == pattern.fromRank &&
                  move.toFile == pattern.toFile && move.toRank == pattern.toRank)
          << "move " << i + 1;
    }
    CheckShown();
  }
  QTemporaryDir home;
  std::unique_ptr<ScopedEnvironment> data;
};

TEST_F(KeptGames, ReplacedAndClosedGamesOpenAgain) {
  EXPECT_EQ(RecentCaptions(), QStringList{"(no games kept yet)"});
  Drag({"e2e4", "e7e5", "g1f3"});
  Key(Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(messages.seen.empty());
  ASSERT_EQ(KeptFiles().size(), 1);
  const QString date = QDate::currentDate().toString("yyyy.MM.dd");
  const QString person = records::PersonName();
  EXPECT_EQ(RecentCaptions(), QStringList{person + " - " + person + ", unfinished, " + date + ", 2 moves"});

  // Walked back before the window closes: the moves taken back are kept too.
  Drag({"d2d4", "d7d5", "c2c4", "e7e6"});
  Key(Qt::Key_Home);
  window->close();
  ASSERT_EQ(KeptFiles().size(), 2);
  // The program starts again.
  window.reset();
  window = std::make_unique<TKavrin>();
  window->show();
  ASSERT_NO_FATAL_FAILURE(Activate());
  board = window->Board;
  const QStringList captions = RecentCaptions();
  ASSERT_EQ(captions.size(), 2);
  EXPECT_TRUE(captions[0].endsWith(", 2 moves") && captions[1].endsWith(", 2 moves"))
      << captions.join('|').toStdString();

  ASSERT_NO_FATAL_FAILURE(OpenRecent(2));
  ASSERT_NO_FATAL_FAILURE(CheckMoves("e2e4 e7e5 g1f3"));
  EXPECT_TRUE(window->windowTitle().startsWith("Kavrin - ")) << window->windowTitle().toStdString();
  ASSERT_NO_FATAL_FAILURE(OpenRecent(1));
  ASSERT_NO_FATAL_FAILURE(CheckMoves("d2d4 d7d5 c2c4 e7e6"));
  // A kept game opened and left as it was is not kept a second time.
  EXPECT_EQ(KeptFiles().size(), 2);
  EXPECT_TRUE(messages.seen.empty());
  // The Open dialog still starts in the person's own folder.
  EXPECT_NE(ShortStringText(Config.LastGameFolder), home.filePath(QCoreApplication::applicationName() + "/games"));
  // Changed, it is kept again when it is replaced.
  Drag({"g1f3"});
  Item("NewGame1")->trigger();
  EXPECT_EQ(KeptFiles().size(), 3);
  // The newest is listed first.
  EXPECT_TRUE(RecentCaptions().value(0).endsWith(", 3 moves")) << RecentCaptions().join('|').toStdString();
}

// Moves taken back and played again as they were replace nothing: the line
// is kept once, when it is replaced; a line that goes otherwise later is kept
// whole as it was, beside the new one.
struct ReplayRow {
  const char *name;
  const char *fen;  // opened first when given
  bool engineBlack;
  const char *before;  // played, then taken back by `undos` Undos
  int undos;
  const char *again;  // played from there
  int engineMovesAgain;
  const char *kept;  // the moves of each kept game, newest first
};
void PrintTo(const ReplayRow &row, std::ostream *out) { *out << row.name; }

class ReplayedLine : public KeptGames, public ::testing::WithParamInterface<ReplayRow> {};

TEST_P(ReplayedLine, IsKeptOnce) {
  const ReplayRow &row = GetParam();
  if (row.fen) DropFile(*window, Write("start.fen", row.fen));
  if (row.engineBlack) Item("KavrinBlack2")->trigger();
  const auto play = [&](const char *moves, int engineMoves) {
    for (const QString &move : QString(moves).split(' ')) {
      const int before = window->Game()->halfMoveCount();
      Drag({move.toLatin1().constData()});
      if (engineMoves-- > 0) {
        ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == before + 2 && Idle(); }, 30000));
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(play(row.before, row.engineBlack ? 1 : 0));
  for (int i = 0; i < row.undos; ++i) Key(Qt::Key_Backspace);
  ASSERT_NO_FATAL_FAILURE(play(row.again, row.engineMovesAgain));
  Item("NewGame1")->trigger();
  EXPECT_TRUE(messages.seen.empty());
  QStringList files = KeptFiles();
  std::sort(files.begin(), files.end(), std::greater<>());
  const QStringList expected = QString(row.kept).split('|');
  ASSERT_EQ(files.size(), expected.size()) << files.join(' ').toStdString();
  const QDir folder(home.filePath(QCoreApplication::applicationName() + "/games"));
  for (int i = 0; i < files.size(); ++i) {
    QFile file(folder.filePath(files[i]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(expected[i])) << text.toStdString();
  }
}

const ReplayRow ReplayRows[] = {
    {"APersonPlaysTheLineAgain", nullptr, false, "e2e4 e7e5 g1f3", 2, "e7e5 g1f3", 0, "1. e4 e5 2. Nf3 *"},
    {"ThenGoesOtherwise", nullptr, false, "e2e4 e7e5 g1f3", 2, "e7e5 b1c3", 0, "1. e4 e5 2. Nc3 *|1. e4 e5 2. Nf3 *"},
    // The engine's only answer is the one it gave before.
    {"TheEngineAnswersAsBefore", "7k/7p/8/8/8/8/8/K5R1 w - - 0 1", true, "g1g8", 1, "g1g8", 1, "1. Rg8+ Kxg8 *"},
};
INSTANTIATE_TEST_SUITE_P(Kept, ReplayedLine, ::testing::ValuesIn(ReplayRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A file that holds no game, opened over the game on the board: the person is
// told, the game goes on, and the games kept stay as they were: no copy of
// the game is left among them, it is kept once when it is replaced, and a
// kept game opened again is neither spoilt nor kept a second time.
TEST_F(KeptGames, AFileWithoutAGameLeavesThemAsTheyWere) {
  const fixtures::Bytes noMoves = fixtures::GameFile({}, 1);
  const struct {
    const char *name;
    const char *file;
    QByteArray text;
  } rows[] = {{"Empty", "empty.pgn", ""},
              {"Prose", "prose.pgn", "The final score was 1-0, and nobody wrote the moves down.\n"},
              {"AFirstMoveThatDoesNotResolve", "unresolved.pgn", "[White \"A\"]\n[Black \"B\"]\n\n1. Ke5 Nf6 *\n"},
              {"AnOldGameFileWithoutMoves", "nomoves.chs",
               QByteArray(reinterpret_cast<const char *>(noMoves.data()), static_cast<qsizetype>(noMoves.size()))}};
  const auto keptTexts = [&] {
    QStringList texts;
    for (const QString &name : KeptFiles()) {
      QFile file(home.filePath(QCoreApplication::applicationName() + "/games/" + name));
      texts << name + ':' + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return texts;
  };
  int games = 0;
  for (const auto &row : rows)
    for (const Way way : {Way::Dialog, Way::Drop, Way::CommandLine}) {
      SCOPED_TRACE(std::string(row.name) + (way == Way::Dialog ? " by the dialog"
                                            : way == Way::Drop ? " dropped"
                                                               : " named"));
      const QString path = Write(row.file, row.text);
      const qsizetype before = KeptFiles().size();
      Drag({"d2d4", "d7d5"});
      messages.seen.clear();
      ASSERT_NO_FATAL_FAILURE(Open(path, way));
      EXPECT_EQ(messages.seen.size(), 1u) << "the person is told";
      EXPECT_EQ(KeptFiles().size(), before) << "no copy of the game that goes on";
      EXPECT_EQ(window->Game()->halfMoveCount(), 2);
      EXPECT_EQ(Cell(0, 2), " d5");
      CheckShown();
      // Replaced now, it is kept once, and opens again as it was.
      Item("NewGame1")->trigger();
      ASSERT_EQ(KeptFiles().size(), before + 1);
      EXPECT_TRUE(RecentCaptions().value(0).endsWith(", 1 move")) << RecentCaptions().join('|').toStdString();
      ASSERT_NO_FATAL_FAILURE(OpenRecent(1));
      ASSERT_NO_FATAL_FAILURE(CheckMoves("d2d4 d7d5"));

      // The kept game on the board, the file once more.
      const QStringList kept = keptTexts();
      ASSERT_NO_FATAL_FAILURE(Open(path, way));
      EXPECT_EQ(keptTexts(), kept) << "the kept games are as they were";
      ASSERT_NO_FATAL_FAILURE(CheckMoves("d2d4 d7d5"));
      Item("NewGame1")->trigger();
      EXPECT_EQ(keptTexts(), kept) << "the kept game, unchanged, is not kept a second time";
      EXPECT_EQ(window->Game()->halfMoveCount(), 0);
      ++games;
    }
  // The games played, each once, and none of the files.
  EXPECT_EQ(KeptFiles().size(), games);
}

// A kept file's tags are shown as they are written: an "&" is no access key,
// a tab no shortcut column; a file without a game is listed by its name.
TEST_F(KeptGames, TheListShowsTheTagsAsWritten) {
  const QDir folder(home.filePath(QCoreApplication::applicationName() + "/games"));
  ASSERT_TRUE(folder.mkpath("."));
  for (const auto &[name, text] : {std::pair{"2999-01-01_00-00-00-000.pgn",
                                             "[White \"Tom & Jerry\"]\n[Black \"B\tC\"]\n[Date \"2000.01.01\"]\n"
                                             "[Result \"1-0\"]\n\n1. e4 1-0\n"},
                                   std::pair{"2998-01-01_00-00-00-000.pgn", "nothing here"}}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  EXPECT_EQ(RecentCaptions(),
            (QStringList{"Tom && Jerry - B C, 1-0, 2000.01.01, 1 move", "2998-01-01_00-00-00-000.pgn"}));
  ASSERT_NO_FATAL_FAILURE(OpenRecent(1));
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
}

// What is no kept game in the folder: a link to a pipe (whose open would wait
// for a writer for good), a folder and an unreadable file under game names.
TEST_F(KeptGames, OnlyPlainFilesAreListed) {
  const QDir folder(home.filePath(QCoreApplication::applicationName() + "/games"));
  ASSERT_TRUE(folder.mkpath("2999-01-03_00-00-00-000.pgn"));
  const QByteArray fifo = QFile::encodeName(home.filePath("fifo"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(home.filePath("fifo"), folder.filePath("2999-01-02_00-00-00-000.pgn")));
  QFile game(folder.filePath("2000-01-01_00-00-00-000.pgn"));
  ASSERT_TRUE(game.open(QIODevice::WriteOnly));
  game.write("[White \"A\"]\n[Black \"B\"]\n[Date \"2000.01.01\"]\n\n1. e4 *\n");
  game.close();
  PipeWatch watch(fifo);
  EXPECT_EQ(RecentCaptions(), QStringList{"A - B, unfinished, 2000.01.01, 1 move"});
  ASSERT_NO_FATAL_FAILURE(OpenRecent(1));
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_FALSE(watch.Finish()) << "the window waited on the pipe";
  EXPECT_TRUE(messages.seen.empty());
}

// A game that cannot be kept when it is replaced or the window closes: the
// person is told where and why, and decides; it stays until then.
struct UnkeptRow {
  const char *name;
  std::function<bool(const QString &home, const QString &folder)> spoil;  // false: cannot be done here
  const char *why;                                                        // the end of the message's reason
};
void PrintTo(const UnkeptRow &row, std::ostream *out) { *out << row.name; }

class UnkeptGame : public KeptGames, public ::testing::WithParamInterface<UnkeptRow> {
 protected:
  // Answers the question with `answer`, and every other box with OK.
  void Answer(platform::MessageResult answer) {
    platform::SetMessageBoxHandler([this, answer](const platform::MessageRequest &request) {
      messages.seen.push_back(request);
      return request.buttons == platform::MessageButtons::SaveDiscardCancel ? answer : platform::MessageResult::Ok;
    });
  }
  void TearDown() override {
    if (!m_mounted.isEmpty()) ::umount(QFile::encodeName(m_mounted).constData());
    KeptGames::TearDown();
  }
  QString m_mounted;
};

TEST_P(UnkeptGame, IsTheOnesToDecideOn) {
  const QString folder = home.filePath(QCoreApplication::applicationName() + "/games");
  std::optional<FileSizeLimit> full;
  if (GetParam().spoil == nullptr) {
    full.emplace(10);
  } else if (!GetParam().spoil(home.path(), folder)) {
    GTEST_SKIP() << "not possible on this machine";
  }
  if (QString(GetParam().name) == "AReadOnlyFileSystem") m_mounted = folder;
  Drag({"e2e4", "e7e5"});
  messages.seen.clear();

  // Cancel: the game goes on as it was.
  Answer(platform::MessageResult::Cancel);
  Key(Qt::Key_N, Qt::AltModifier);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].buttons, platform::MessageButtons::SaveDiscardCancel);
  const QString text = messages.seen[0].text;
  EXPECT_TRUE(text.startsWith("The game could not be kept: " + folder)) << text.toStdString();
  EXPECT_TRUE(text.contains(QString(GetParam().why) + "\n")) << text.toStdString();
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  EXPECT_EQ(Cell(0, 2), " e5");
  CheckShown();
  // Nor does the window close over it.
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);

  // Save As...: written where the person chooses, and then the new game (on
  // another disk than the full one: not here, where the limit is the process's).
  if (GetParam().spoil) {
    Answer(platform::MessageResult::Save);
    const QString elsewhere = dir.filePath("elsewhere.pgn");
    WhenShown<QFileDialog>([&](QFileDialog &dialog) { ChooseFile(dialog, elsewhere); });
    Key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(window->Game()->halfMoveCount(), 0);
    QFile saved(elsewhere);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("1. e4 e5"));
  }

  // Discard, when the window closes: the game is given up.
  Drag({"d2d4"});
  Answer(platform::MessageResult::Discard);
  const size_t before = messages.seen.size();
  window->close();
  full.reset();
  EXPECT_FALSE(window->isVisible());
  ASSERT_GT(messages.seen.size(), before);
  EXPECT_EQ(messages.seen[before].buttons, platform::MessageButtons::SaveDiscardCancel);
}

const UnkeptRow UnkeptRows[] = {
    {"TheFolderIsAFile",
     [](const QString &, const QString &folder) {
       QDir().mkpath(QFileInfo(folder).path());
       QFile file(folder);
       return file.open(QIODevice::WriteOnly);
     },
     ": not a folder"},
    {"ItsParentIsAFile",
     [](const QString &home, const QString &) {
       QFile file(home + "/" + QCoreApplication::applicationName());
       return file.open(QIODevice::WriteOnly);
     },
     ": Not a directory"},
    {"AReadOnlyFileSystem",
     [](const QString &, const QString &folder) {
       // Permissions do not stop the superuser; a read-only mount does.
       return QDir().mkpath(folder) &&
              ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=8k") == 0;
     },
     ": Read-only file system"},
    {"TheDiskIsFull", nullptr, ": File too large"},
};
INSTANTIATE_TEST_SUITE_P(KeptGames, UnkeptGame, ::testing::ValuesIn(UnkeptRows),
                         [](const auto &row) { return std::string(row.param.name); });

// Text is read as text however it reaches the window, UTF-16 with its
// byte-order mark too; bytes that are neither text nor an old game file say
// so, and the game on the board stays.
enum class Reach { CommandLine, OldFilesEntry, RecentGames };
struct BytesRow {
  const char *name;
  QByteArray bytes;
  const char *file;
  Reach reach;
  int halfMoves;     // of the game opened; -1: none, the game on the board stays
  const char *said;  // part of the one message; "" for none
};
void PrintTo(const BytesRow &row, std::ostream *out) { *out << row.name; }

QByteArray Utf16(const char *text, bool bigEndian) {
  QByteArray bytes = bigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe");
  for (const char *c = text; *c; ++c) {
    bytes += bigEndian ? '\0' : *c;
    bytes += bigEndian ? *c : '\0';
  }
  return bytes;
}

constexpr char GameText[] = "[Event \"x\"]\n\n1. d4 d5 2. c4 *\n";

class ReachTest : public KeptGames, public ::testing::WithParamInterface<BytesRow> {};

TEST_P(ReachTest, TextIsTextAndNoGameKeepsTheBoard) {
  const BytesRow &row = GetParam();
  Drag({"e2e4", "e7e5"});
  QString path;
  switch (row.reach) {
    case Reach::CommandLine:
      window->OpenCommandLineFile({"kavrin", Write(row.file, row.bytes)});
      break;
    case Reach::OldFilesEntry:
      path = Write(row.file, row.bytes);
      WhenShown<QFileDialog>([path](QFileDialog &dialog) {
        EXPECT_EQ(dialog.selectedNameFilter(), "old files (*.chs)");
        ChooseFile(dialog, path);
      });
      Item("Open1")->trigger();
      break;
    case Reach::RecentGames: {
      const QDir folder(home.filePath(QCoreApplication::applicationName() + "/games"));
      ASSERT_TRUE(folder.mkpath("."));
      QFile file(folder.filePath(row.file));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(row.bytes);
      file.close();
      ASSERT_NO_FATAL_FAILURE(OpenRecent(1));
      break;
    }
  }
  if (row.halfMoves < 0) {
    EXPECT_EQ(window->Game()->halfMoveCount(), 2);
    EXPECT_EQ(Cell(0, 1), " e4");
    EXPECT_EQ(window->windowTitle(), "Kavrin");
  } else {
    EXPECT_EQ(window->Game()->halfMoveCount(), row.halfMoves);
  }
  CheckShown();
  if (*row.said) {
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_TRUE(messages.seen[0].text.contains(row.said)) << messages.seen[0].text.toStdString();
  } else {
    EXPECT_TRUE(messages.seen.empty()) << messages.seen[0].text.toStdString();
  }
}

const BytesRow BytesRows[] = {
    {"OneNulByte", QByteArray(1, '\0'), "nul.pgn", Reach::CommandLine, -1,
     "nul.pgn is neither a game text (PGN or FEN) nor a game file of Kavrin's"},
    {"Utf16LittleEndian", Utf16(GameText, false), "le.pgn", Reach::CommandLine, 3, ""},
    {"Utf16BigEndian", Utf16(GameText, true), "be.pgn", Reach::CommandLine, 3, ""},
    {"PgnUnderTheOldFilesEntry", GameText, "typed.pgn", Reach::OldFilesEntry, 3, ""},
    {"Utf16UnderTheOldFilesEntry", Utf16(GameText, false), "typed16.pgn", Reach::OldFilesEntry, 3, ""},
    {"ZerosFromRecentGames", QByteArray(4096, '\0'), "2999-01-01_00-00-00-000.pgn", Reach::RecentGames, -1,
     "is neither a game text (PGN or FEN) nor a game file of Kavrin's"},
    {"ZerosNamedAsAnOldFile", QByteArray(4096, '\0'), "zeros.chs", Reach::CommandLine, -1,
     "No move of the game was read"},
};
INSTANTIATE_TEST_SUITE_P(Open, ReachTest, ::testing::ValuesIn(BytesRows),
                         [](const auto &row) { return std::string(row.param.name); });

}  // namespace
