// Strength levels of the built-in engine, 1 (a beginner) to 10 (the engine at
// full strength), shared by Kavrin and quillon-uci. A level is built only on
// the exports: it lowers the iteration limit (SetMaxDepth), shortens the time
// a search is given (Think's limit) and, at the lowest levels, now and then
// plays another legal move than the one the search found.
//
//   level  depth  time   other move  shown as
//     1      1     20 %     50 %     beginner
//     2      1     20 %     30 %     novice
//     3      1     20 %     18 %     casual player
//     4      1     20 %      8 %     club beginner
//     5      1     20 %      0 %     club player
//     6      2     30 %      4 %     strong club player
//     7      2     30 %      0 %     tournament player
//     8      3     40 %      0 %     strong tournament player
//     9      4     60 %      0 %     expert
//    10      -    100 %      0 %     full strength
//
// Why these: each ply of depth is a clear step in strength, larger than any
// share of the time, because the search needs several times as long for
// every ply more and a shorter time seldom costs a whole one; so the depths
// carry the upper levels, each a ply below the next, and level 9 stops a ply
// or two short of what the full engine reaches on a fast clock. The time
// shares only keep a weakened search from using more of a long clock than
// its depth needs. Below one ply there is no depth left to take away: the
// lower levels play, in the given share of their moves, a random other legal
// move than the search's, which is how a beginner's oversights look on the
// board; the shares fall level by level and once more at level 6, a ply
// deeper. Each level scores well over 60 % against the one below it (the
// README gives the measured table and the command that measures it).
//
// Level 10 touches nothing: no depth, no time limit of its own and the
// search's move, so its games are those of the unlimited engine.
//
// The other move is chosen by a number drawn from the game's seed and the
// position on the board, nothing else: the same seed and the same moves of
// the opponent give the same game again, as long as the searches themselves
// end by their depth (up to level 9 they do within some tens of
// milliseconds, before all but the fastest clocks end them). The opening
// book, which the engine consults inside Think, keeps its own choice.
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
