#include "perft.h"

#include <algorithm>
#include <utility>

#include "history.h"
#include "movegen.h"
#include "moves.h"

namespace quillon::perft {

namespace {

// Below the root, the history line grows as a search's does: entry Ply holds
// the move made at that depth, and generation reads the one before it.
uint64_t Walk(int depth, const std::function<void(const MoveWord &, uint64_t)> *onRootMove) {
  ++Game.Ply;
  GenerateMoves();
  // The engine keeps one move list; each depth needs its own copy.
  MoveWord moves[MoveListSize];
  const int count = Game.MoveCount;
  std::copy(Game.MoveList + 1, Game.MoveList + 1 + count, moves);

  uint64_t leaves = 0;
  for (int i = 0; i < count; ++i) {
    const MoveWord &move = moves[i];
    if (LeavesKingInCheck(move)) continue;
    uint64_t below = 1;
    if (depth > 1) {
      Game.History(Game.Ply) = move;
      MakeMove(move);
      std::swap(Game.SideToMove, Game.Opponent);
      below = Walk(depth - 1, nullptr);
      std::swap(Game.SideToMove, Game.Opponent);
      UnmakeMove(move);
    }
    if (onRootMove) (*onRootMove)(move, below);
    leaves += below;
  }
  --Game.Ply;
  return leaves;
}

}  // namespace

uint64_t Count(int depth, const std::function<void(const MoveWord &, uint64_t)> &onRootMove) {
  if (depth <= 0) return 1;
  if (depth > MaxDepth) return 0;
  RebaseHistory();
  return Walk(depth, onRootMove ? &onRootMove : nullptr);
}

}  // namespace quillon::perft
