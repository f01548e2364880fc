// Strength levels of the built-in engine, 1 (a beginner) to 10 (the engine at
// full strength), shared by Kavrin and quillon-uci. A level is built only on
// the exports: it lowers the iteration limit (SetMaxDepth), shortens the time
// a search is given (Think's limit) and, at the lowest levels, now and then
// plays another legal move than the one the search found.
//
//   level  depth  time   other move  shown as
//     1      1     10 %     40 %     beginner
//     2      1     10 %     25 %     novice
//     3      1     15 %     12 %     casual player
//     4      2     20 %      6 %     club beginner
//     5      2     25 %      0 %     club player
//     6      3     30 %      0 %     strong club player
//     7      3     50 %      0 %     tournament player
//     8      4     60 %      0 %     strong tournament player
//     9      5     75 %      0 %     expert
//    10      -    100 %      0 %     full strength
//
// Why these: the search reaches five or six plies in a fraction of a second,
// so on any clock the depth decides most of the strength, and one ply less is
// a clear step down as long as the engine is not already held by the clock;
// the shorter time makes the step hold on a fast clock as well. Below two
// plies there is no depth left to take away, so the lowest levels play a
// random other move in the given share of their moves: a beginner's
// oversights, not a weaker evaluation, and they show as such on the board.
// The shares step down so that each level scores well over half against the
// one below it (the README gives the measured table).
//
// Level 10 touches nothing: no depth, no time limit of its own and the
// search's move, so its games are those of the unlimited engine.
//
// The other move is chosen by a number drawn from the game's seed and the
// position on the board, nothing else: the same seed and the same moves of
// the opponent give the same game again, as long as the searches themselves
// end by their depth (at these levels they do in a few milliseconds). The
// opening book, which the engine consults inside Think, keeps its own choice.
#pragma once

#include <cstdint>

#include "quillon.h"

namespace quillon::levels {

inline constexpr int Weakest = 1;
inline constexpr int Strongest = 10;  // the engine at full strength

struct Level {
  int depth;        // iteration limit in plies; 0 for none of its own
  int timePercent;  // share of the time a search is given
  int otherMove;    // chance in percent of another legal move than the search's
};

// The row of `level`, brought into 1..10.
Level LevelOf(int level);

// The plain words for a level, "beginner" ... "full strength".
const char *Description(int level);

// The iteration limit for a search at `level` that would otherwise run to
// `given` plies (1..23; anything else means none).
int32_t DepthLimit(int level, int32_t given);

// Think's limit in milliseconds at `level` for a search given `givenMs` (a
// time in 1..2147483646; anything else means none, which the level leaves
// as it is: the depth ends such a search). Never longer than given.
int32_t TimeLimit(int level, int32_t givenMs);

// The move to play at `level` in the game position, where the search found
// `found` (its record, as GetMainLine gives it): `found` itself, or another
// legal move drawn from `seed` and the position. A record with no move is
// replaced by a legal move if there is one.
MoveRecord ChooseMove(int level, uint64_t seed, const MoveRecord &found);

}  // namespace quillon::levels
