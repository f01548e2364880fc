// The debug positions: position lines, the test-suite reader, the built-in
// position and the suite shipped beside the program.
#include "TestSuite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

namespace {

using Board = std::array<uint8_t, QUILLON_BOARD_BYTES>;

// Copies the engine's current board into a zeroed array, so two boards compare byte for byte with
// ==.
Board EngineBoard() {
  Board board{};
  GetBoard(board.data());
  return board;
}

// Starts a new game and plays each move written as four characters, files a to h as 1 to 8 and
// ranks as their digit: "e2e4" gives from 5,2 to 5,4. A refused move is recorded as a failure but
// the rest are still played; an empty list gives the starting board, and the engine is left in the
// final position.
Board BoardAfter(std::initializer_list<const char *> moves) {
  NewGame();
  for (const char *move : moves) {
    MoveRecord pattern{};
    pattern.fromFile = static_cast<uint8_t>(move[0] - 'a' + 1);
    pattern.fromRank = static_cast<uint8_t>(move[1] - '0');
    pattern.toFile = static_cast<uint8_t>(move[2] - 'a' + 1);
    pattern.toRank = static_cast<uint8_t>(move[3] - '0');
    EXPECT_EQ(SubmitMove(&pattern), QUILLON_OK) << move;
  }
  return EngineBoard();
}

// Each file takes 16 bytes and each square two, the piece code first: "h1" is byte 7*16 + 0*2 =
// 112 and "e8" is 4*16 + 7*2 = 78.
uint8_t PieceAt(const Board &board, const char *square) {
  return board[static_cast<size_t>((square[0] - 'a') * 16 + (square[1] - '1') * 2)];
}

// A suite held in memory, read through the same stream code as a file.
std::FILE *SuiteStream(const std::string &text) {
  std::FILE *stream = std::tmpfile();
  std::fputs(text.c_str(), stream);
  // Rewound after writing, so the reader starts at the first line.
  std::rewind(stream);
  return stream;
}

// The keyword svfe, the board rank by rank from the eighth, then the side letter.
const char *const InitialLine = "svfe rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";

}  // namespace

TEST(PositionLine, Lines) {
  struct Case {
    const char *name;
    const char *line;
    bool ok;
  };
  // A side of w or b in either case is taken, and fields or a comment after it are ignored; a
  // digit above 8, a '*' among the pieces, more than eight squares on a rank, a ninth rank, no
  // keyword or an empty line makes it fail.
  const Case cases[] = {
      {"the example", InitialLine, true},
      {"side B", "svfe rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR B", true},
      {"blanks and a comment", "svfe    rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR    b 0 1 ; comment", true},
      {"side letter x", "svfe rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x", false},
      {"no side", "svfe rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   ", false},
      {"digit 9", "svfe rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w", false},
      {"other character", "svfe rnbqkbnr/pppppppp/8/8/8/8/PPPP*PPP/RNBQKBNR w", false},
      {"piece beyond file h", "svfe rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false},
      {"piece below rank 1", "svfe rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/K w", false},
      {"digits beyond file h", "svfe 8/8/88888888K/8/8/8/8/8 w", false},
      {"no keyword", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false},
      {"empty", "", false},
  };
  for (const Case &c : cases) {
    // A fresh reader each time, so no case sees what an earlier one parsed.
    TTestSuite suite;
    EXPECT_EQ(suite.ParsePositionLine(c.line), c.ok) << c.name;
  }
}

TEST(PositionLine, ExampleGivesTheInitialPositionWhiteToMove) {
  const Board initial = BoardAfter({});
  TTestSuite suite;
  suite.ParsedSide = 1;
  ASSERT_TRUE(suite.ParsePositionLine(InitialLine));
  EXPECT_EQ(suite.ParsedBoard, initial);
  EXPECT_EQ(suite.ParsedSide, QUILLON_WHITE);
  // The same reader parses a second line, whose board and side replace the first's.
  ASSERT_TRUE(suite.ParsePositionLine("svfe 4k3/8/8/8/8/8/8/4K2R b"));
  EXPECT_EQ(suite.ParsedSide, QUILLON_BLACK);
  EXPECT_EQ(PieceAt(suite.ParsedBoard, "h1"), QUILLON_ROOK);
  EXPECT_EQ(PieceAt(suite.ParsedBoard, "e8"), QUILLON_KING);
  // The byte after a square's piece code holds its colour: h1's is 7*16 + 0*2 + 1 = 113, 0 for
  // White, and e8's is 4*16 + 7*2 + 1 = 79, 1 for Black.
  EXPECT_EQ(suite.ParsedBoard[(7 - 0) * 16 + 0 * 2 + 1], 0) << "h1 is White's";
  EXPECT_EQ(suite.ParsedBoard[(4) * 16 + 7 * 2 + 1], 1) << "e8 is Black's";
  // Letters other than KQRBNP fill a square with nothing.
  ASSERT_TRUE(suite.ParsePositionLine("svfe 4k3/8/8/8/8/8/8/Xz2K2R w"));
  EXPECT_EQ(PieceAt(suite.ParsedBoard, "a1"), 0);
  EXPECT_EQ(PieceAt(suite.ParsedBoard, "b1"), 0);
  EXPECT_EQ(PieceAt(suite.ParsedBoard, "e1"), QUILLON_KING);
}

TEST(PositionLine, PieceCodes) {
  // Upper and lower case, 32 apart in ASCII, give the same code, K as 1 through P as 6; anything
  // else gives 0.
  const std::string letters = "KQRBNP";
  for (size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(PieceCodeOf(letters[i]), static_cast<uint8_t>(i + 1));
    EXPECT_EQ(PieceCodeOf(static_cast<char>(letters[i] + 32)), static_cast<uint8_t>(i + 1));
  }
  for (const char other : {'A', 'x', '-', ' ', '1', '\0'}) EXPECT_EQ(PieceCodeOf(other), 0) << other;
}

TEST(BuiltInPosition, IsAfterE4E5Nf3WithBlackToMove) {
  const Board expected = BoardAfter({"e2e4", "e7e5", "g1f3"});
  TTestSuite suite;
  ASSERT_TRUE(suite.LoadBuiltInPosition());
  EXPECT_EQ(suite.ParsedBoard, expected);
  EXPECT_EQ(suite.ParsedSide, QUILLON_BLACK);
  NewGame();
  // Loading the parsed position puts it into the engine with Black to move.
  ASSERT_EQ(suite.SetParsedPosition(), QUILLON_OK);
  EXPECT_EQ(EngineBoard(), expected);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);

  // Any other letter or character, and a text that stops short, are errors.
  const std::string good = BuiltInPosition;
  // The text cut short by one character, its first eight characters replaced by a run ending in x
  // or in a dot, or its ninth character removed.
  for (const std::string &bad : {good.substr(0, good.size() - 1), "rnbqkbnx" + good.substr(8),
                                 "rnbqkbn." + good.substr(8), good.substr(0, 8) + good.substr(9)})
    EXPECT_FALSE(suite.LoadBuiltInPosition(bad)) << bad;
  // Text after the position is not read, so it does not spoil the load.
  EXPECT_TRUE(suite.LoadBuiltInPosition(good + " trailing text is not read"));
}

// Lines are looked for, bounded, and a bad position line fails only itself.
TEST(TestSuiteReader, ReadsTestByTest) {
  const std::string longLine(400, 'z');
  // A position line comes before the srch line naming it, and the identifier is the first word
  // after srch; lines end in CR LF or LF. The svfe on the long line lies past the line limit, and
  // "srch skipped" falls where a position line is sought, so neither is taken.
  const std::string text = "comment line\r\n" + std::string(InitialLine) + "\r\n" +
                           "something between\r\n"
                           "srch first-one and more\r\n" +
                           longLine + " svfe 8/8/8/8/8/8/8/8 w beyond the line limit\n" +
                           "  svfe 4k3/8/8/8/8/8/8/4K3 x\n"  // cannot be parsed
                           "srch skipped\n"
                           "svfe 4k3/8/8/8/8/8/8/4K3 b\n"
                           "srch abc\n"
                           "svfe 4k3/8/8/8/8/8/8/4K3 w\n"
                           "no identifier follows\n";
  TTestSuite suite;
  ASSERT_TRUE(suite.OpenTestSuite(SuiteStream(text)));
  EXPECT_EQ(suite.TestId, "first-one");
  EXPECT_EQ(suite.ParsedSide, QUILLON_WHITE);
  EXPECT_EQ(suite.ParsedBoard, BoardAfter({}));

  // The indented line is found but fails on its side letter; the suite stays open for the next
  // test.
  EXPECT_FALSE(suite.NextTest()) << "side letter x";
  EXPECT_TRUE(suite.IsOpen());

  ASSERT_TRUE(suite.NextTest());
  EXPECT_EQ(suite.TestId, "abc");
  EXPECT_EQ(suite.ParsedSide, QUILLON_BLACK);

  // A position with no identifier line after it ends the suite and closes it; later calls keep
  // failing.
  EXPECT_FALSE(suite.NextTest()) << "no identifier line";
  EXPECT_FALSE(suite.IsOpen());
  EXPECT_FALSE(suite.NextTest());
}

TEST(TestSuiteReader, MissingFileOrEmptySuite) {
  TTestSuite suite;
  // A missing file, a directory, or a stream without a test all fail and leave the reader closed.
  EXPECT_FALSE(suite.OpenTestSuite(std::string("/nonexistent/kavrin-suite.txt")));
  EXPECT_FALSE(suite.OpenTestSuite(std::string("/")));
  EXPECT_FALSE(suite.OpenTestSuite(SuiteStream("no tests here\n")));
  EXPECT_FALSE(suite.IsOpen());
  EXPECT_FALSE(suite.NextTest());
}

// Every position of the shipped suite is one the engine takes, and each has its name.
TEST(TestSuiteReader, ShippedSuite) {
  TTestSuite suite;
  ASSERT_TRUE(suite.OpenTestSuite(std::string(KAVRIN_SUITE)));
  std::set<std::string> ids;
  int tests = 0;
  // A do-while, since opening the suite already loaded its first test.
  do {
    SCOPED_TRACE(suite.TestId);
    ++tests;
    EXPECT_EQ(suite.TestId.size(), 9u);
    EXPECT_TRUE(ids.insert(suite.TestId).second) << "names are unique";
    EXPECT_EQ(suite.SetParsedPosition(), QUILLON_OK);
    EXPECT_EQ(GetPlayer(), suite.ParsedSide);
    MoveRecord any{};
    MoveRecord moves[91];
    // A zeroed pattern and room for 90 moves; a non-zero piece in the first slot shows at least
    // one move was found.
    EXPECT_EQ(GetValidMoves(&any, moves, 90), QUILLON_OK);
    EXPECT_NE(moves[0].piece, 0) << "the side to move has a move";
  } while (suite.NextTest());
  EXPECT_FALSE(suite.IsOpen());
  EXPECT_GE(tests, 12);
  // The ids sit sorted in the set, so the first at or after each word starts with it only if some
  // id does.
  for (const char *kind : {"opening", "midgame", "endgame"}) {
    const auto first = ids.lower_bound(kind);
    EXPECT_TRUE(first != ids.end() && first->starts_with(kind)) << kind;
  }
}
