#include "book.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bookcompiler.h"
#include "quillon.h"
#include "state.h"
#include "support.h"

namespace quillon {
namespace {

std::string Coordinates(const MoveRecord &move) {
  if (move.piece == 0) return "none";
  return {static_cast<char>('a' + move.fromFile - 1), static_cast<char>('0' + move.fromRank),
          static_cast<char>('a' + move.toFile - 1), static_cast<char>('0' + move.toRank)};
}

MoveRecord Record(const std::string &text) {
  MoveRecord move{};
  move.fromFile = static_cast<uint8_t>(text[0] - 'a' + 1);
  move.fromRank = static_cast<uint8_t>(text[1] - '0');
  move.toFile = static_cast<uint8_t>(text[2] - 'a' + 1);
  move.toRank = static_cast<uint8_t>(text[3] - '0');
  return move;
}

// Thinks once and tells what came back: the move and whether the book gave it.
struct Answer {
  std::string move;
  bool fromBook;
};
Answer Ask() {
  SetMaxDepth(2);  // keeps any search that happens short
  uint8_t status = 0;
  Think(INT32_MAX, &status);
  int32_t value = 0;
  std::array<MoveRecord, 34> line{};
  GetMainLine(&value, line.data(), 33);
  return {Coordinates(line[0]), GetNodes() == -1};
}

class Book : public testing::Test {
 protected:
  void TearDown() override { SetBookRandomSource(nullptr); }
};

TEST_F(Book, BeginsWithTheKnownBytesAndRootLevel) {
  ASSERT_NE(OpeningBook, nullptr);
  const uint8_t start[] = {0xFF, 0x41, 0x43, 0x4F, 0x4F, 0x56, 0x47, 0x5A, 0x51, 0x42, 0x54, 0x55, 0x45, 0xD2};
  for (size_t i = 0; i < sizeof start; ++i) EXPECT_EQ(OpeningBook[i], start[i]) << "offset " << i;

  // White's first moves, the marker, and the known-only first moves.
  const std::vector<std::pair<int, uint8_t>> root = {{1, 0x41},     {11855, 0x43}, {24317, 0x51}, {25262, 0x47},
                                                     {29316, 0x45}, {29656, 0x3F}, {29657, 0x4A}, {29760, 0x48},
                                                     {29798, 0x4B}, {29820, 0xC9}};
  Game.BookCursor = 1;
  for (const auto &[offset, byte] : root) {
    EXPECT_EQ(Game.BookCursor, offset);
    EXPECT_EQ(OpeningBook[Game.BookCursor], byte);
    if (!(byte & BookLastSibling)) BookSkipSubtree();
  }
  // The tree ends with the last line under 1. g4; zeros fill the rest.
  EXPECT_NE(OpeningBook[29827], 0);
  for (int i = 29828; i < BookSize; ++i) ASSERT_EQ(OpeningBook[i], 0) << i;
}

TEST_F(Book, FirstMovesFollowTheWeights) {
  static int r;
  SetBookRandomSource([] { return r; });
  std::map<std::string, int> seen;
  for (r = 0; r <= 16; ++r) {
    NewGame();
    const Answer answer = Ask();
    EXPECT_TRUE(answer.fromBook);
    ++seen[answer.move];
  }
  EXPECT_EQ(seen, (std::map<std::string, int>{{"e2e4", 8}, {"d2d4", 4}, {"g1f3", 3}, {"c2c4", 1}, {"f2f4", 1}}));
}

TEST_F(Book, AnswersKnownMovesAndLeavesForGood) {
  NewGame();
  const MoveRecord b3 = Record("b2b3");
  ASSERT_EQ(SubmitMove(&b3), QUILLON_OK);
  Answer answer = Ask();
  EXPECT_TRUE(answer.fromBook);
  EXPECT_EQ(answer.move, "d7d5");
  int32_t value = 1;
  std::array<MoveRecord, 34> line{};
  GetMainLine(&value, line.data(), 33);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(line[1].piece, 0);
  char text[16];
  int16_t depth = 7;
  GetCurrentMove(text, sizeof text, &depth);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(Game.LegalRootMoves, 0);

  // 1. h3 is not in the book: the engine searches and stops looking.
  NewGame();
  const MoveRecord h3 = Record("h2h3");
  ASSERT_EQ(SubmitMove(&h3), QUILLON_OK);
  EXPECT_FALSE(Ask().fromBook);
  EXPECT_EQ(Game.BookLimit, 1);
  ForceMove();
  const MoveRecord a3 = Record("a2a3");
  ASSERT_EQ(SubmitMove(&a3), QUILLON_OK);
  EXPECT_FALSE(Ask().fromBook);
  EXPECT_EQ(Game.BookLimit, 1);

  // Taken back below the count at which it left, the game is looked up again.
  RetractMove();
  RetractMove();
  RetractMove();
  EXPECT_EQ(Game.MovesPlayed, 0);
  answer = Ask();
  EXPECT_TRUE(answer.fromBook);
}

TEST_F(Book, NeverAfterASetUpPosition) {
  test::LoadFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  EXPECT_FALSE(Ask().fromBook);
}

// Every stored move is legal where it stands, and the engine keeps answering
// from the book along every line until the line ends.
TEST_F(Book, EveryLineReplaysThroughTheEngine) {
  std::ifstream file(QUILLON_BOOK_LINES);
  ASSERT_TRUE(file);
  std::string text;
  int lines = 0;
  while (std::getline(file, text)) {
    std::istringstream words(text);
    std::vector<std::string> moves;
    for (std::string word; words >> word;) moves.push_back(word[0] == '?' ? word.substr(1) : word);
    if (moves.empty() || moves[0][0] == '#') continue;
    ++lines;
    NewGame();
    for (size_t i = 0; i < moves.size(); ++i) {
      ASSERT_TRUE(Ask().fromBook) << "line " << lines << ", before ply " << i + 1;
      const MoveRecord move = Record(moves[i]);
      ASSERT_EQ(SubmitMove(&move), QUILLON_OK) << "line " << lines << ": " << moves[i];
      // A Think re-bases the history, so the move was made.
      ASSERT_EQ(Game.MovesPlayed, static_cast<int>(i + 1));
    }
  }
  EXPECT_EQ(lines, 6537);
}

struct Refusal {
  const char *name;
  std::string lines;
  const char *message;  // a part of the error
};
void PrintTo(const Refusal &row, std::ostream *out) { *out << row.name; }

class BookCompiler : public testing::TestWithParam<Refusal> {};

TEST_P(BookCompiler, RefusesAndNamesTheLine) {
  std::istringstream lines(GetParam().lines);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(book::Compile(lines, bytes, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

std::string LongLine() {
  std::string line;
  for (int i = 0; i < 11; ++i) line += "g1f3 g8f6 f3g1 f6g8 ";
  return line;
}

// Thousands of different four-move starts, each followed by a knight dance
// to the ply limit: far more nodes than the book has room for.
std::string ManyLines() {
  std::string dance;
  for (int i = 0; i < 9; ++i) dance += " b1c3 b8c6 c3b1 c6b8";
  dance += " b1c3 b8c6";
  std::string text;
  const std::string files = "abcdefgh";
  const std::string clear = "abdefgh";  // a pawn on c3 or c6 would stop the dance
  for (char w1 : clear)
    for (char b1 : clear)
      for (char w2 : files)
        for (char b2 : files) {
          if (w2 == w1 || b2 == b1) continue;
          text += std::string{w1, '2', w1, '3', ' ', b1, '7', b1, '6', ' ', w2, '2', w2, '4', ' ', b2, '7', b2, '5'};
          text += dance + "\n";
        }
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Book, BookCompiler,
    testing::Values(Refusal{"IllegalMove", "e2e4 e7e5\ne2e5\n", "line 2: illegal move: e2e5"},
                    Refusal{"NotAMove", "e2e4 castle\n", "line 1: not a coordinate move"},
                    Refusal{"LongerThan42Plies", LongLine() + "\n", "longer than 42 plies"},
                    Refusal{"InconsistentStatus", "e2e4 e7e5 g1f3\ne2e4 ?e7e5 f1c4\n", "line 2: reply e7e5"},
                    Refusal{"KnownOnlyFirst", "e2e4 ?e7e5 g1f3\n", "known only but listed first"},
                    Refusal{"CandidateAfterKnownOnly", "e2e4 e7e5 g1f3\ne2e4 ?c7c5 g1f3\ne2e4 d7d5 e4d5\n",
                            "line 3: candidate d7d5"},
                    Refusal{"TooLarge", ManyLines(), "more than 32000"},
                    // A queen-and-bishop middlegame with 64 moves or more: the last one's index is 63.
                    Refusal{"IndexAboveSixtyTwo",
                            "d2d3 a7a5 g2g3 g8h6 c1f4 f7f5 c2c3 g7g6 d3d4 e7e5 d4e5 h6g4 f4d2 g4e3 e5e6 f8b4 g1f3 "
                            "b4c5 f2e3 b8c6 f1g2 d7e6 f3g5 b7b6 d1c2 c8a6 e3e4 d8d3 g5f3 e8e7 f3g5 h7h6 c2d1 a5a4 "
                            "d2f4 d3g3 e1f1 h6g5 d1b3 e7d7\n",
                            "line 1: move e7d7 has index"}),
    [](const auto &row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillon
