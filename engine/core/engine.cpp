// The engine's lifetime: what happens at library load, and NewGame.
#include <cstring>

#include "board.h"
#include "book.h"
#include "history.h"
#include "movegen.h"
#include "pawns.h"
#include "quillon.h"
#include "state.h"

namespace quillon {

EngineState Game;
SharedReadouts Readouts;

SharedReadouts::Saved SharedReadouts::Snapshot() const {
  Saved saved{Nodes.load(), Iteration.load(), MainLineValue.load(), SearchStatus.load(), MaxDepth.load(), {}};
  for (int i = 0; i < MainLineLength; ++i) saved.MainLine[i] = UnpackMove(MainLine[i].load());
  return saved;
}

void SharedReadouts::Restore(const Saved &saved) {
  Nodes = saved.Nodes;
  Iteration = saved.Iteration;
  MainLineValue = saved.MainLineValue;
  SearchStatus = saved.SearchStatus;
  MaxDepth = saved.MaxDepth;
  for (int i = 0; i < MainLineLength; ++i) MainLine[i] = PackMove(saved.MainLine[i]);
}

// The stop request survives a new game; everything else starts again.
void SharedReadouts::Clear() {
  Restore(Saved{});
  RootMove = 0;
}

namespace {

// Runs once when the library is loaded, in a fixed order: the opening book is
// located first, then the evaluation's bit-count tables, then the attack tables.
__attribute__((constructor)) void OnLibraryLoad() {
  LoadBook();
  BuildPawnPenaltyTables();
  BuildAttackTables();
}

__attribute__((destructor)) void OnLibraryUnload() { ReleaseBook(); }

}  // namespace

}  // namespace quillon

using namespace quillon;

extern "C" QUILLON_API void NewGame(void) {
  // 1. Forget the whole game.
  std::memset(static_cast<void *>(&Game), 0, sizeof Game);
  Readouts.Clear();

  // 2-3. Depth limit and the initial position, White to move.
  Readouts.MaxDepth = 23;
  SetupInitialPosition();
  Game.SideToMove = White;
  Game.Opponent = Black;
  Game.RootSide = White;

  // 4. A fresh history that may use the book for its first 100 moves.
  ResetHistory();
  Game.BookLimit = 100;
  Game.History(-1).captured = 1;  // GameStartMarker
  Game.MovesPlayed = 0;

  // 5-6. No hint, no score, no line, no nodes.
  ClearHintAndScore();
  Readouts.MainLine[0] = PackMove(MoveWord{0, 0, KindNone, 0});
  Readouts.Nodes = 0;
  Game.NoResign = 0;
  Readouts.SearchStatus = 0;
}
