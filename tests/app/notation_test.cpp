// The move list's notations and moves typed on the board, in the real window:
// positions pasted as FEN, moves dragged or typed with the keys, and what the
// list and the line under the board then show.
#include <QClipboard>
#include <string>

#include "BoardMarks.h"
#include "window_support.h"

namespace {

using namespace window;

class NotationTest : public WindowTest {
 protected:
  void SetUp() override {
    // A data folder of this test only, for the games kept as others replace them.
    data = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", home.path());
    WindowTest::SetUp();
    // The options this test chooses go to a file of its own.
    SetConfigPath(home.filePath("kavrin.cfg"));
  }
  void TearDown() override {
    WindowTest::TearDown();
    data.reset();
  }
  // Game → Paste; its key is no use while a closed chooser has left no window active.
  void Paste(const char *text) {
    QGuiApplication::clipboard()->setText(text);
    Item("Paste1")->trigger();
  }
  QStringList ListedMoves() {
    QStringList cells;
    for (int move = 0; move < window->Game()->halfMoveCount(); ++move) cells << Cell(move / 2, move % 2 + 1);
    return cells;
  }
  // Board → Standard notation, as the menu sets it.
  void ChooseStandard(bool on) {
    if (Item("StandardNotation1")->isChecked() != on) Item("StandardNotation1")->trigger();
    ASSERT_EQ(Options().standardNotation, on);
  }
  QString TypedLine() { return Text("TypedLine"); }
  // Keys typed on the board, which has the focus as after a click on it.
  void Type(const QString &text) {
    board->setFocus();
    QTest::keyClicks(board, text);
  }
  void Enter() { QTest::keyClick(board, Qt::Key_Return); }
  // Rows of the list the person sees whole.
  int WholeRowsShown() {
    const QRect shown = Moves()->viewport()->rect();
    int rows = 0;
    for (int row = 0; row < Moves()->rowCount(); ++row)
      if (shown.contains(Moves()->visualRect(Moves()->model()->index(row, 1)))) ++rows;
    return rows;
  }

  QTemporaryDir home;
  std::unique_ptr<ScopedEnvironment> data;
};

// A move in a position, with its text in each notation.
struct NotationRow {
  const char *name;
  const char *fen;
  const char *move;    // from and to square, as dragged
  int promotion;       // the chooser's box for a promotion, 0 for none
  const char *san;     // Board → Standard notation
  const char *listed;  // the engine's notation, disambiguated where needed
};

void PrintTo(const NotationRow &row, std::ostream *out) { *out << row.name; }

const NotationRow NotationRows[] = {
    {"File", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", 0, "Nbd2", "Nbd2"},
    {"FileCapture", "4k3/8/8/8/8/5N2/3p4/1N5K w - - 0 1", "b1d2", 0, "Nbxd2", "Nbxd2"},
    {"Rank", "4k3/8/8/7R/8/8/8/4K2R w - - 0 1", "h1h3", 0, "R1h3", "R1h3"},
    {"FileAndRank", "1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", 0, "Qh4e1", "Qh4e1"},
    // A rival pinned to its king cannot go there: nothing to tell apart.
    {"PinnedRival", "4k3/8/8/8/4b3/5N2/8/1N5K w - - 0 1", "b1d2", 0, "Nd2", "Nd2"},
    {"Plain", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", 0, "Nc3", "Nc3"},
    {"Short", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, "O-O", "O-O"},
    {"Long", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 0, "O-O-O", "O-O-O"},
    {"PromotionCheck", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", 2, "a8=Q+", "a8Q+"},
    {"PromotionMate", "k7/7P/1K6/8/8/8/8/8 w - - 0 1", "h7h8", 2, "h8=Q#", "h8Q#"},
    {"UnderPromotion", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1", 5, "a1=N", "a1N"},
    {"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, "exd6", " ed6"},
    {"PawnCapture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, "exd5", " ed5"},
    {"Check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 0, "Ra8+", "Ra8+"},
    // The status tells the draw, not the check: the board tells the check.
    {"CheckAtFiftyMoves", "4k3/8/8/8/8/8/8/R3K3 w - - 99 60", "a1a8", 0, "Ra8+", "Ra8"},
};

class ListedNotation : public NotationTest, public ::testing::WithParamInterface<NotationRow> {};

// The move dragged on the board is listed in the notation chosen, and the
// list is written anew, both ways, as the notation changes.
TEST_P(ListedNotation, AsDraggedAndAfterEachChange) {
  const NotationRow &row = GetParam();
  Paste(row.fen);
  ASSERT_EQ(window->Game()->halfMoveCount(), 0) << row.fen;
  if (row.promotion != 0) AnswerChooser(row.promotion);
  Drag({row.move});
  EXPECT_EQ(Cell(0, 1), row.listed);
  ChooseStandard(true);
  EXPECT_EQ(Cell(0, 1), row.san);
  ChooseStandard(false);
  EXPECT_EQ(Cell(0, 1), row.listed);

  // Chosen before the move, it writes the move so at once, as the saved game does.
  Paste(row.fen);
  ChooseStandard(true);
  if (row.promotion != 0) AnswerChooser(row.promotion);
  Drag({row.move});
  EXPECT_EQ(Cell(0, 1), row.san);
  EXPECT_TRUE(QString::fromUtf8(window->Game()->gamePgnText()).contains(QStringLiteral(". %1 ").arg(row.san)))
      << window->Game()->gamePgnText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moves, ListedNotation, ::testing::ValuesIn(NotationRows),
                         [](const auto &row) { return std::string(row.param.name); });

// The engine's own moves, and the moves the list writes again as the game is
// walked through, taken back, played again and opened, get the same texts as
// the moves the person drags.
TEST_F(NotationTest, EveryWayIntoTheListWritesTheSame) {
  ChooseStandard(true);
  Options() = {};
  LoadOptions();
  EXPECT_TRUE(Options().standardNotation) << "kept for the next run";
  // Black mates with either knight; each must say which.
  Paste("k7/8/8/8/6n1/3n4/6PP/6RK b - - 0 1");
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }));
  const MoveRecord mate = window->Game()->moves().back().move;
  ASSERT_EQ(mate.toFile, 6);
  ASSERT_EQ(mate.toRank, 2);
  const QString mateText = mate.fromFile == 4 ? QStringLiteral("Ndf2#") : QStringLiteral("Ngf2#");
  EXPECT_EQ(Cell(0, 1), mateText);
  ChooseStandard(false);
  EXPECT_EQ(Cell(0, 1), mateText) << "the same in both notations";

  // A game of the person's, with rivals on both sides.
  Item("Twoplayers2")->trigger();
  ChooseStandard(true);
  Paste("r6r/3k4/8/8/8/5N2/4K3/RN5R w - - 0 1");
  Drag({"b1d2", "a8d8", "a1c1", "h8f8", "d2b3"});
  const QStringList played = {"Nbd2", "Rad8", "Rac1", "Rhf8", "Nb3"};
  ASSERT_EQ(ListedMoves(), played);
  // Undo and Redo.
  Key(Qt::Key_Backspace);
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(ListedMoves(), played);
  // Walked back to the start and forward to the end again.
  Key(Qt::Key_Home);
  ASSERT_EQ(window->Game()->halfMoveCount(), 0);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  EXPECT_EQ(ListedMoves(), played.mid(0, 2));
  Key(Qt::Key_End);
  EXPECT_EQ(ListedMoves(), played);
  // Copied and opened again: the moves are listed as they are played in.
  Key(Qt::Key_C, Qt::ControlModifier);
  Paste(QGuiApplication::clipboard()->text().toUtf8().constData());
  EXPECT_EQ(ListedMoves(), played);
  ChooseStandard(false);
  EXPECT_EQ(ListedMoves(), (QStringList{"Nbd2", "Rad8", "Rac1", "Rhf8", "Nb3"}));
  Key(Qt::Key_Left);
  Key(Qt::Key_Right);
  EXPECT_EQ(ListedMoves(), (QStringList{"Nbd2", "Rad8", "Rac1", "Rhf8", "Nb3"}));

  // While the engine analyses, the list changes its notation and the search goes on.
  Item("Analysis2")->trigger();
  ASSERT_NE(window->Game()->search(), GameControl::Search::None);
  const int searches = window->Game()->searchesStarted();
  ChooseStandard(true);
  EXPECT_EQ(ListedMoves(), played);
  EXPECT_NE(window->Game()->search(), GameControl::Search::None);
  EXPECT_EQ(window->Game()->searchesStarted(), searches);
  Item("Twoplayers2")->trigger();
}

// A move typed on the board, with Enter.
struct TypedRow {
  const char *name;
  const char *fen;
  const char *typed;
  const char *san;  // as the list then shows it
};

void PrintTo(const TypedRow &row, std::ostream *out) { *out << row.name; }

const TypedRow TypedRows[] = {
    {"Piece", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3", "Nf3"},
    {"Pawn", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", "e4"},
    {"PawnCapture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "exd5", "exd5"},
    {"Coordinates", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
    {"Disambiguated", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "Nbd2"},
    {"Short", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "O-O"},
    {"ShortWithZeros", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "0-0", "O-O"},
    {"Long", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "O-O-O", "O-O-O"},
    {"Promotion", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e8=Q", "e8=Q"},
    {"PromotionInCoordinates", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8q", "e8=Q"},
    {"UnderPromotion", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8n", "e8=N"},
    {"WithItsCheck", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra8+", "Ra8+"},
};

class TypedMove : public NotationTest, public ::testing::WithParamInterface<TypedRow> {};

// Typed, the move is shown under the board and played by Enter as a drop
// would be: listed, the other side to move, the line empty again.
TEST_P(TypedMove, IsPlayedByEnter) {
  const TypedRow &row = GetParam();
  ChooseStandard(true);
  Paste(row.fen);
  const uint8_t mover = GetPlayer();
  Type(row.typed);
  EXPECT_EQ(TypedLine(), row.typed);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0) << "not before Enter";
  Enter();
  ASSERT_EQ(window->Game()->halfMoveCount(), 1) << row.typed;
  EXPECT_EQ(Cell(0, 1), row.san);
  EXPECT_EQ(GetPlayer(), mover ^ 1);
  EXPECT_EQ(BoardDifference(*board), "") << "the board shows the move";
  EXPECT_EQ(TypedLine(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, TypedMove, ::testing::ValuesIn(TypedRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A typed move goes the way of a dropped one: marked on the board, the
// clocks turned, and the engine's answer after it.
TEST_F(NotationTest, ATypedMoveIsMarkedAndAnsweredAsADrop) {
  BoardMarks() = {true, true, false};
  Item("KavrinBlack2")->trigger();
  Type("e4");
  Enter();
  ASSERT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_EQ(board->MarksOf(Sq("e2")), TPaBoard::LastMoveMark);
  EXPECT_EQ(board->MarksOf(Sq("e4")), TPaBoard::LastMoveMark);
  EXPECT_FALSE(window->Game()->clock(QUILLON_WHITE).Running());
  EXPECT_TRUE(window->Game()->clock(QUILLON_BLACK).Running()) << "the engine's time runs";
  EXPECT_FALSE(board->Enabled()) << "the engine's turn";
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }));
  EXPECT_TRUE(board->Enabled());
  BoardMarks() = {};
}

// What names no legal move, or more than one, is refused with the reason, and
// the game stays as it was; the text stays to be mended, and Escape clears it.
TEST_F(NotationTest, TypedMovesThatAreRefused) {
  const struct {
    const char *fen, *typed, *why;
  } rows[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf4", "No legal move Nf4 here"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e5", "No legal move e5 here"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "O-O", "No legal move O-O here"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", "No legal move e2e5 here"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", "Nd2 is ambiguous: Nbd2 or Nfd2"},
      {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "Qe1", "Qe1 is ambiguous: Q1e1, Qee1 or Qh4e1"},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e8", "e8 is ambiguous: e8=B, e8=N, e8=Q or e8=R"},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8", "e7e8 is ambiguous: e8=B, e8=N, e8=Q or e8=R"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nxx", "Nxx is not a move"},
  };
  for (const auto &row : rows) {
    Paste(row.fen);
    const std::string before = EngineFen();
    Type(row.typed);
    Enter();
    EXPECT_EQ(TypedLine(), row.why) << row.typed;
    EXPECT_EQ(window->Game()->halfMoveCount(), 0) << row.typed;
    EXPECT_EQ(EngineFen(), before) << row.typed;
    EXPECT_EQ(BoardDifference(*board), "") << row.typed;
    // Escape clears it, and is not the window's "Two players" then.
    Item("Analysis2")->trigger();
    QTest::keyClick(board, Qt::Key_Escape);
    EXPECT_EQ(TypedLine(), "");
    EXPECT_TRUE(Item("Analysis2")->isChecked()) << "Esc cleared the text only";
    Item("Twoplayers2")->trigger();
  }
}

// Typed from the number pad: its digits, minus and plus come with the keypad
// modifier, and its Enter is Key_Enter; each is taken as the main keys are.
TEST_F(NotationTest, MovesTypedOnTheNumberPad) {
  const struct {
    const char *name;
    const char *fen;
    const char *typed;  // digits and signs from the pad, letters from the main keys
    const char *san;
  } rows[] = {
      {"Pawn", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", "e4"},
      {"Coordinates", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
      {"CastlingWithZeros", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "0-0", "O-O"},
      {"LongCastlingWithZeros", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "0-0-0", "O-O-O"},
      {"WithItsCheck", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra8+", "Ra8+"},
      {"Promotion", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8q", "e8=Q"},
  };
  ChooseStandard(true);
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Paste(row.fen);
    board->setFocus();
    for (const char c : std::string(row.typed)) {
      if ((c >= '0' && c <= '9') || c == '-' || c == '+')
        QTest::keyClick(board, static_cast<Qt::Key>(c), Qt::KeypadModifier);
      else
        QTest::keyClicks(board, QString(QLatin1Char(c)));
    }
    EXPECT_EQ(TypedLine(), row.typed);
    // A digit from the pad after the last one, taken back with Backspace.
    QTest::keyClick(board, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_EQ(TypedLine(), QString::fromLatin1(row.typed) + '7');
    QTest::keyClick(board, Qt::Key_Backspace);
    QTest::keyClick(board, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(window->Game()->halfMoveCount(), 1);
    EXPECT_EQ(Cell(0, 1), row.san);
    EXPECT_EQ(BoardDifference(*board), "");
    EXPECT_EQ(TypedLine(), "");
  }
  // A pad digit alone begins no move (but its zero, castling's): the window's keys keep it.
  Paste("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  QTest::keyClick(board, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(TypedLine(), "");
}

// Backspace takes back the last character typed, and with nothing typed it is
// Undo again; keys that begin no move keep their meaning in the window.
TEST_F(NotationTest, TypingLeavesTheWindowsKeysAlone) {
  Type("Nf4");
  QTest::keyClick(board, Qt::Key_Backspace);
  EXPECT_EQ(TypedLine(), "Nf");
  Type("3");
  Enter();
  ASSERT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_EQ(Cell(0, 1), "Nf3");
  QTest::keyClick(board, Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0) << "Backspace with nothing typed takes back";
  // No move is longer than ten characters: what comes after them is not taken.
  Type("Nf3Nf3Nf3Nf3");
  EXPECT_EQ(TypedLine(), "Nf3Nf3Nf3N");
  Enter();
  EXPECT_EQ(TypedLine(), "Nf3Nf3Nf3N is not a move");
  QTest::keyClick(board, Qt::Key_Escape);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  // Neither a key that begins no move nor Enter alone starts anything.
  Type("z");
  QTest::keyClick(board, Qt::Key_Return);
  EXPECT_EQ(TypedLine(), "");
  // Esc with nothing typed is "Two players" as before.
  Item("Analysis2")->trigger();
  QTest::keyClick(board, Qt::Key_Escape);
  EXPECT_TRUE(Item("Twoplayers2")->isChecked());
  // Typed where the board has no focus (the list has it at the start), a move is nothing.
  Moves()->setFocus();
  QTest::keyClicks(Moves(), "e4");
  QTest::keyClick(Moves(), Qt::Key_Return);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(TypedLine(), "");
}

// Typing starts only where the mouse may move a piece: not while the engine
// is to move, not in Demo, not in setup mode; in analysis it does.
TEST_F(NotationTest, NoTypingWhereTheMouseMovesNothing) {
  Item("KavrinWhite1")->trigger();  // the engine has White and is to move
  Type("e4");
  EXPECT_EQ(TypedLine(), "");
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }));
  // The person's turn now: a reply legal after any first move.
  Type("Nf6");
  EXPECT_EQ(TypedLine(), "Nf6");
  Enter();
  EXPECT_EQ(window->Game()->halfMoveCount(), 2);
  window->Game()->StopThinking();

  // While the engine analyses, the person's move is typed as it is dragged.
  Item("Analysis2")->trigger();
  Type("a3");
  Enter();
  EXPECT_EQ(window->Game()->halfMoveCount(), 3);
  EXPECT_EQ(Cell(1, 1), " a3");
  Item("Twoplayers2")->trigger();

  Item("Demo2")->trigger();
  Type("e");
  EXPECT_EQ(TypedLine(), "");
  Item("Twoplayers2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));

  Item("Boardsetup1")->trigger();
  ASSERT_TRUE(board->SetupMode());
  Type("e4");
  EXPECT_EQ(TypedLine(), "");
  Item("AbortSetup1")->trigger();
  ASSERT_FALSE(board->SetupMode());
}

// A taller window shows more of the list: eight rows in the window's
// default size, more rows once it grows, the newest move always in view.
TEST_F(NotationTest, TheListGrowsWithTheWindow) {
  Paste(
      "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 "
      "11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7 "
      "19. exd6 Qf6 20. Nbd2 Nxd6 *");
  ASSERT_EQ(window->Game()->halfMoveCount(), 40);
  ASSERT_TRUE(WaitFor([&] { return WholeRowsShown() > 0; }));
  EXPECT_EQ(WholeRowsShown(), 8) << "as described, in the default window";
  EXPECT_EQ(Moves()->height(), Moves()->minimumHeight()) << "its described height";
  const QRect newest = Moves()->visualRect(Moves()->model()->index(19, 2));
  EXPECT_TRUE(Moves()->viewport()->rect().contains(newest)) << "the newest move in view";

  // Each pixel more gives the list two, until it reaches the foot of the panel.
  window->resize(window->width(), window->height() + 100);
  ASSERT_TRUE(WaitFor([&] { return WholeRowsShown() > 8; }));
  EXPECT_EQ(WholeRowsShown(), 18);
  // A move played now stands in the last row shown.
  Drag({"a2a3"});
  EXPECT_TRUE(Moves()->viewport()->rect().contains(Moves()->visualRect(Moves()->model()->index(20, 1))));
  EXPECT_EQ(Moves()->rowAt(0), 20 - 17);
  // Far taller, the list fills the panel down to the status words below it.
  window->resize(window->width(), window->height() + 500);
  ASSERT_TRUE(WaitFor([&] { return WholeRowsShown() == 21; }));
  const QWidget *panel = window->findChild<QWidget *>("InfoPanel");
  EXPECT_GT(Moves()->height(), panel->height() - 200);

  // And back to the default size: eight rows again.
  window->resize(window->width(), window->height() - 600);
  ASSERT_TRUE(WaitFor([&] { return WholeRowsShown() == 8; }));
  EXPECT_EQ(Moves()->height(), Moves()->minimumHeight()) << "its described height";
}

}  // namespace
