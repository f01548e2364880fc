#include "book.h"

#include <chrono>
#include <cstdint>

#include "history.h"
#include "movegen.h"
#include "moves.h"
#include "resources.h"
#include "state.h"

namespace quillon {

const uint8_t *OpeningBook = nullptr;

namespace {

const ModuleResource *BookResource = nullptr;

// Locals of one BookFindPosition, shared with its recursive replay.
bool Found = false;
int32_t SavedPly = 0;

// Seeded from the time of day for every choice. A small generator of our own:
// the standard engines' templates would leave symbols in the library's table.
int DefaultRandom() {
  uint64_t state = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto next = [&state] {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  constexpr uint64_t limit = UINT64_MAX - UINT64_MAX % 17;  // no bias towards the low values
  uint64_t value;
  do value = next();
  while (value >= limit);
  return static_cast<int>(value % 17);
}
BookRandomSource RandomSource = DefaultRandom;

uint8_t At() { return OpeningBook[Game.BookCursor]; }

// The cursor never leaves the book, whatever its bytes say.
bool CursorInBook() { return Game.BookCursor > 0 && Game.BookCursor < BookSize; }

void BookReplay() {
  // 1. Onto the first child of the node matched last.
  ++Game.BookCursor;
  // 2. Every game move is matched: the cursor stands on the first candidate.
  if (Game.Ply > SavedPly) {
    Found = true;
    return;
  }
  if (!CursorInBook()) return;
  // 3. The game's move as an index of the move list.
  const MoveWord move = Game.History(Game.Ply);
  GenerateMoves();
  int index = -1;
  for (int i = 1; i <= Game.MoveCount; ++i) {
    if (Game.MoveList[i] == move) {
      index = i - 1;
      break;
    }
  }
  if (index < 0) return;
  // 4-5. Find it among the siblings; it must have replies.
  while ((At() & BookIndexMask) != index && !(At() & BookLastSibling)) {
    BookNextSibling(false);
    if (!CursorInBook()) return;
  }
  if ((At() & 0x7F) != index + BookHasChildren) return;
  // 6. Down to its replies, and back.
  GameMakeMove(move);
  BookReplay();
  GameUnmakeMove(move);
}

}  // namespace

void LoadBook() {
  BookResource = FindModuleResource("OPENINGLIB", "OPENINGMOVES");
  // A book of another size is not one this engine can read safely.
  if (BookResource && BookResource->size == BookSize) OpeningBook = LockModuleResource(BookResource);
}

void ReleaseBook() {
  if (OpeningBook) ReleaseModuleResource(BookResource);
  OpeningBook = nullptr;
}

void BookSkipSubtree() {
  int depth = 0;
  do {
    const uint8_t node = At();
    if (node & BookHasChildren) ++depth;
    if (node & BookLastSibling) --depth;
    ++Game.BookCursor;
  } while (depth > 0 && Game.BookCursor < BookSize);
}

void BookStepBack() {
  int depth = 0;
  do {
    --Game.BookCursor;
    const uint8_t node = At();
    if (node & BookLastSibling) ++depth;
    if (node & BookHasChildren) --depth;
  } while (depth != 0 && Game.BookCursor > 0);
}

void BookFirstSibling() {
  while (Game.BookCursor > 1 && !(OpeningBook[Game.BookCursor - 1] & BookHasChildren)) BookStepBack();
}

void BookNextSibling(bool forChoice) {
  if (At() & BookLastSibling) {
    BookFirstSibling();
    return;
  }
  BookSkipSubtree();
  if (!CursorInBook()) return;
  if (forChoice && At() == BookMarker) BookFirstSibling();
}

void BookFindPosition() {
  // 1. From the book's first entry.
  Game.BookCursor = 0;
  if (!OpeningBook) {
    Game.BookLimit = 200;
    return;
  }
  if (Game.MovesPlayed >= Game.BookLimit) return;

  // 2. Take the whole game back.
  SavedPly = Game.Ply;
  while (Game.Ply > HistoryLow && Game.History(Game.Ply).kind != KindNone) GameUnmakeMove(Game.History(Game.Ply));

  // 3. Only a game that still sees its start can be matched.
  Found = false;
  const MoveWord &start = Game.History(Game.Ply);
  if (start.kind == KindNone && start.captured == 1) {
    ++Game.Ply;
    BookReplay();
    --Game.Ply;
  }

  // 4. Play it forward again.
  while (Game.Ply < SavedPly) GameMakeMove(Game.History(Game.Ply + 1));

  // 5. Out of the book: do not look again until moves are taken back.
  if (Found) {
    Game.BookLimit = 200;
  } else {
    Game.BookLimit = Game.MovesPlayed;
    Game.BookCursor = 0;
  }
}

bool BookChooseMove() {
  // 1. Weights 7, 3, 2, 1, 1, 1, 1, 1 of 17 for 0..7 steps from the first candidate.
  const int r = RandomSource();
  static constexpr int Thresholds[] = {7, 10, 12, 13, 14, 15, 16};
  int steps = 0;
  while (steps < 7 && r >= Thresholds[steps]) ++steps;

  // 2. The move so many siblings on.
  for (int i = 0; i < steps; ++i) BookNextSibling(true);
  if (!CursorInBook()) return false;

  // 3. The move at that index of the list.
  Game.BookMoveIndex = At() & BookIndexMask;
  GenerateMoves();
  for (int i = 0; i <= Game.BookMoveIndex; ++i) NextMove();
  const MoveWord move = Game.CurrentMove;
  if (move.kind == KindNone) return false;

  // 4. A book move has no search behind it.
  Readouts.MainLine[0].store(PackMove(move), std::memory_order_relaxed);
  Readouts.MainLine[1].store(PackMove(NoMove), std::memory_order_relaxed);
  Readouts.MainLineValue.store(0, std::memory_order_relaxed);
  Readouts.Iteration.store(0, std::memory_order_relaxed);
  Game.LegalRootMoves = 0;
  Readouts.Nodes.store(-1, std::memory_order_relaxed);
  return true;
}

void SetBookRandomSource(BookRandomSource source) { RandomSource = source ? source : DefaultRandom; }

}  // namespace quillon
