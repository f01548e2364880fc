// The strength levels over the library's exports: every level plays legal
// moves, the same seed plays the same game, a low level's seed shows in its
// moves, and level 10 is the plain search.
#include "levels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Fen.h"
#include "quillon.h"

namespace {

namespace levels = quillon::levels;

// A set-up initial position: the opening book, whose choice is its own, never answers there.
void SetUpInitial() {
  const pgn::Position position = pgn::initialPosition();
  NewGame();
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
}

std::vector<MoveRecord> Legal() {
  std::array<MoveRecord, 256> moves{};
  const MoveRecord any{};
  GetValidMoves(&any, moves.data(), 255);
  std::vector<MoveRecord> legal;
  for (const MoveRecord &move : moves) {
    if (move.piece == 0) break;
    legal.push_back(move);
  }
  return legal;
}

std::string Text(const MoveRecord &move) {
  char text[16] = {};
  MoveToStr(&move, text, sizeof text);
  return text;
}

// Both sides at `level`, each search held to three plies (below the levels'
// own depth above 6, so that every level is quick here) and never timed, as
// a search that ends by its depth is at the low levels: the game's moves, or
// a text naming the first move that was not legal.
std::vector<std::string> PlayGame(int level, uint64_t seed, int plies = 20) {
  SetUpInitial();
  std::vector<std::string> game;
  for (int ply = 0; ply < plies; ++ply) {
    const std::vector<MoveRecord> legal = Legal();
    if (legal.empty()) break;
    SetMaxDepth(levels::DepthLimit(level, 3));
    uint8_t status = 0;
    Think(levels::TimeLimit(level, INT32_MAX), &status);
    MoveRecord line[2] = {};
    int32_t value = 0;
    GetMainLine(&value, line, 1);
    const MoveRecord move = levels::ChooseMove(level, seed, line[0]);
    bool isLegal = false;
    for (const MoveRecord &candidate : legal) isLegal = isLegal || std::memcmp(&candidate, &move, 5) == 0;
    if (!isLegal || SubmitMove(&move) != QUILLON_OK) {
      game.push_back("illegal " + Text(move));
      break;
    }
    game.push_back(Text(move));
  }
  SetMaxDepth(-1);
  return game;
}

// The search's own game: every move the first of its line.
std::vector<std::string> PlainGame(int plies = 20) {
  SetUpInitial();
  std::vector<std::string> game;
  for (int ply = 0; ply < plies && !Legal().empty(); ++ply) {
    SetMaxDepth(3);
    uint8_t status = 0;
    Think(INT32_MAX, &status);
    MoveRecord line[2] = {};
    int32_t value = 0;
    GetMainLine(&value, line, 1);
    game.push_back(Text(line[0]));
    ForceMove();
  }
  SetMaxDepth(-1);
  return game;
}

struct LevelRow {
  const char *name;
  int level;
};

class LevelTest : public ::testing::TestWithParam<LevelRow> {};

TEST_P(LevelTest, PlaysLegalMovesTheSameForTheSameSeed) {
  const int level = GetParam().level;
  const std::vector<std::string> first = PlayGame(level, 12345);
  ASSERT_GE(first.size(), 10u);
  for (const std::string &move : first) ASSERT_EQ(move.rfind("illegal", 0), std::string::npos) << move;
  EXPECT_EQ(PlayGame(level, 12345), first) << "the same seed, the same game";

  std::vector<std::vector<std::string>> others;
  const bool playsOthers = levels::LevelOf(level).otherMove > 0;
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    if (playsOthers || seed == 1) others.push_back(PlayGame(level, seed));
  bool differs = false;
  for (const auto &game : others) differs = differs || game != first;
  if (playsOthers) {
    EXPECT_TRUE(differs) << "a level that plays other moves plays them by its seed";
  } else {
    EXPECT_FALSE(differs) << "without other moves the seed does not matter";
    if (levels::LevelOf(level).depth == 0 || levels::LevelOf(level).depth >= 3) {
      EXPECT_EQ(first, PlainGame()) << "with the search's depth, the search's own game";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTest,
                         ::testing::Values(LevelRow{"Beginner", 1}, LevelRow{"Novice", 2}, LevelRow{"Casual", 3},
                                           LevelRow{"ClubBeginner", 4}, LevelRow{"Club", 5}, LevelRow{"StrongClub", 6},
                                           LevelRow{"Tournament", 7}, LevelRow{"StrongTournament", 8},
                                           LevelRow{"Expert", 9}, LevelRow{"FullStrength", 10}),
                         [](const ::testing::TestParamInfo<LevelRow> &row) { return std::string(row.param.name); });

// Depth and time only ever come down from what the search is given, level
// by level, and level 10 leaves both exactly as they are given.
TEST(LevelLimits, NeverMoreThanGivenAndNothingAtFullStrength) {
  const int32_t depths[] = {-1, 0, 1, 3, 6, 23, 24};
  const int32_t times[] = {-5, 0, 1, 7, 100, 5000, 2147483646, INT32_MAX};
  int previousDepth = 1, previousPercent = 1;
  for (int level = levels::Weakest; level <= levels::Strongest; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const levels::Level row = levels::LevelOf(level);
    EXPECT_GE(row.depth == 0 ? 99 : row.depth, previousDepth) << "no level searches shallower than the one below";
    EXPECT_GE(row.timePercent, previousPercent);
    previousDepth = row.depth == 0 ? 99 : row.depth;
    previousPercent = row.timePercent;
    for (int32_t depth : depths) {
      const int32_t limited = levels::DepthLimit(level, depth);
      if (level == levels::Strongest) {
        EXPECT_EQ(limited, depth);
      } else {
        EXPECT_GE(limited, 1);
        if (depth >= 1 && depth <= 23) {
          EXPECT_LE(limited, depth);
        }
      }
    }
    for (int32_t time : times) {
      const int32_t limited = levels::TimeLimit(level, time);
      if (level == levels::Strongest || time < 1 || time > 2147483646) {
        EXPECT_EQ(limited, time) << "no time is made up where none is given";
      } else {
        EXPECT_GE(limited, 1);
        EXPECT_LE(limited, time);
      }
    }
    EXPECT_STRNE(levels::Description(level), "");
  }
  EXPECT_STREQ(levels::Description(1), "beginner");
  EXPECT_STREQ(levels::Description(10), "full strength");
  EXPECT_EQ(levels::LevelOf(0).depth, levels::LevelOf(1).depth) << "levels out of range are brought into it";
  EXPECT_EQ(levels::LevelOf(11).depth, 0);
}

// With no legal move left there is nothing to choose, and a record with no
// move is replaced by a legal one when there is one.
TEST(LevelChoice, NoMoveAndMate) {
  pgn::Position position;
  std::string error;
  ASSERT_TRUE(pgn::readFenFields("7k/6Q1/6K1/8/8/8/8/8 b", position, error)) << error;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
  const MoveRecord none{};
  EXPECT_EQ(levels::ChooseMove(1, 7, none).piece, 0) << "checkmate: no move";
  SetUpInitial();
  EXPECT_NE(levels::ChooseMove(5, 7, none).piece, 0);
  EXPECT_NE(levels::ChooseMove(10, 7, none).piece, 0);
}

}  // namespace
