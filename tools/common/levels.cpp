/*
 * Turns a level number into its Level row and applies it. DepthLimit and TimeLimit reduce the
 * limits a caller would pass, and ChooseMove may replace the search's move with another legal one.
 * Whether and which move replaces it comes from Draw, which feeds the seed, the side to move and
 * the engine's current board through Mix. The choice depends on nothing else, so the same seed and
 * position repeat the same choice.
 */
#include "levels.h"

#include <algorithm>
#include <array>

namespace quillon::levels {

namespace {

// Rows are in level order: level n is Table[n - 1].
constexpr std::array<Level, Strongest> Table{{
    {1, 20, 50},
    {1, 20, 30},
    {1, 20, 18},
    {1, 20, 8},
    {1, 20, 0},
    {2, 30, 4},
    {2, 30, 0},
    {3, 40, 0},
    {4, 60, 0},
    {0, 100, 0},
}};

constexpr std::array<const char *, Strongest> Descriptions{"beginner",
                                                           "novice",
                                                           "casual player",
                                                           "club beginner",
                                                           "club player",
                                                           "strong club player",
                                                           "tournament player",
                                                           "strong tournament player",
                                                           "expert",
                                                           "full strength"};

// Out-of-range levels go to the nearest end, so 0 becomes 1 and 12 becomes 10.
int Clamp(int level) { return std::clamp(level, Weakest, Strongest); }

// splitmix64: a small, well-mixed step, the same on every machine.
uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The seed and the position to move in, as one number.
uint64_t Draw(uint64_t seed) {
  uint8_t board[QUILLON_BOARD_BYTES] = {};
  GetBoard(board);
  // The side to move goes into the top bit, so the same board with the other side to move draws a
  // different number.
  uint64_t value = Mix(seed ^ (uint64_t{GetPlayer()} << 63));
  for (int i = 0; i < QUILLON_BOARD_BYTES; i += 8) {
    uint64_t word = 0;
    // Each 8 bytes of the board are packed, lowest byte first, into one word that is mixed into
    // the running value.
    for (int j = 0; j < 8; ++j) word |= uint64_t{board[i + j]} << (8 * j);
    value = Mix(value ^ word);
  }
  return value;
}

// Only the piece and the two squares are compared; the records' other fields play no part.
bool SameMove(const MoveRecord &a, const MoveRecord &b) {
  return a.piece == b.piece && a.fromFile == b.fromFile && a.fromRank == b.fromRank && a.toFile == b.toFile &&
         a.toRank == b.toRank;
}

}  // namespace

Level LevelOf(int level) { return Table[static_cast<size_t>(Clamp(level) - 1)]; }

const char *Description(int level) { return Descriptions[static_cast<size_t>(Clamp(level) - 1)]; }

int32_t DepthLimit(int level, int32_t given) {
  const int depth = LevelOf(level).depth;
  if (depth == 0) return given;
  // At level 8 (depth 3), a given 10 becomes 3 and a given 2 stays 2. A given 0 or 30, meaning
  // none, becomes 3.
  return given >= 1 && given <= 23 ? std::min(given, depth) : depth;
}

int32_t TimeLimit(int level, int32_t givenMs) {
  const int percent = LevelOf(level).timePercent;
  if (percent >= 100 || givenMs < 1 || givenMs > 2147483646) return givenMs;
  // At level 6 (30 %), a given 1000 ms becomes 300 and a given 2 becomes 0, which is raised to 1.
  // The product is taken in 64 bits so large limits cannot overflow.
  return static_cast<int32_t>(std::max<int64_t>(1, int64_t{givenMs} * percent / 100));
}

MoveRecord ChooseMove(int level, uint64_t seed, const MoveRecord &found) {
  const int chance = LevelOf(level).otherMove;
  // Levels with no chance of another move skip move generation and the draw when the search found
  // a move.
  if (chance == 0 && found.piece != 0) return found;
  // Room for every legal move of any position, and the closing record.
  static constexpr int Room = 255;
  MoveRecord moves[Room + 1] = {};
  const MoveRecord any{};
  // If the engine cannot list the moves, the search's move is kept.
  if (GetValidMoves(&any, moves, Room) != QUILLON_OK) return found;
  int count = 0;
  while (count < Room && moves[count].piece != 0) ++count;
  if (count == 0) return found;
  const uint64_t draw = Draw(seed);
  // At level 1 (chance 50), a draw with draw % 100 = 73 keeps the search's move and one with 12
  // replaces it. A single legal move is always kept.
  if (found.piece != 0 && (count == 1 || static_cast<int>(draw % 100) >= chance)) return found;
  // Any legal move but the search's, all equally likely.
  int others = 0;
  MoveRecord pool[Room] = {};
  for (int i = 0; i < count; ++i)
    if (found.piece == 0 || !SameMove(moves[i], found)) pool[others++] = moves[i];
  // With 7 other moves and draw >> 8 equal to 20, the pick is pool[20 % 7] = pool[6]. When no
  // other move is left, the search's move is returned.
  return others == 0 ? found : pool[(draw >> 8) % static_cast<uint64_t>(others)];
}

}  // namespace quillon::levels
