// The search driver: Think and the exports that watch, stop and conclude a
// search, iterative deepening with its aspiration window, and the root.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "book.h"
#include "evaluation.h"
#include "history.h"
#include "material.h"
#include "movegen.h"
#include "moves.h"
#include "notation.h"
#include "quillon.h"
#include "root.h"
#include "score.h"
#include "search.h"

namespace quillon {

namespace {

// Kept for callers that hand the engine a window; the engine sends nothing to
// it, and a new game does not forget it.
uint16_t WindowHandle = 0;

constexpr uint8_t NoMoveFlag = 1;
constexpr uint8_t ThinkingFlag = 4;

MoveWord &Candidate() { return Game.CandidateMove; }

void SwapSides() {
  const uint8_t side = Game.SideToMove;
  Game.SideToMove = Game.Opponent;
  Game.Opponent = side;
}

MoveWord MainLineAt(int i) { return UnpackMove(Readouts.MainLine[i].load(std::memory_order_relaxed)); }
void SetMainLine(const MoveWord *line, const MoveWord &first) {
  Readouts.MainLine[0].store(PackMove(first), std::memory_order_relaxed);
  for (int i = 1; i < MainLineLength; ++i) Readouts.MainLine[i].store(PackMove(line[i]), std::memory_order_relaxed);
}
int32_t MainLineValue() { return Readouts.MainLineValue.load(std::memory_order_relaxed); }
void SetMainLineValue(int32_t value) { Readouts.MainLineValue.store(value, std::memory_order_relaxed); }
int32_t Iteration() { return Readouts.Iteration.load(std::memory_order_relaxed); }

uint8_t SearchStatusCode() {
  const uint8_t status = Readouts.SearchStatus.load();
  if (status & NoMoveFlag) return 3;
  return status & ThinkingFlag ? 1 : 0;
}

void PrepareSearch() {
  // The repeat penalty follows the stage of the previous search.
  Search.RepeatPenalty = static_cast<int16_t>(Eval.GameStage > 35 ? 17 : Eval.GameStage > 10 ? 5 : 0);
  std::memset(Search.Killer1, 0, sizeof Search.Killer1);
  std::memset(Search.Killer2, 0, sizeof Search.Killer2);
  std::memset(Search.RootLines, 0, sizeof Search.RootLines);
  Search.SeventhRankPawn[0] = Search.SeventhRankPawn[1] = NoSquare;
  for (uint8_t colour = White; colour <= Black; ++colour) {
    const int first = colour == White ? 96 : 16;
    for (int square = first; square < first + 8; ++square) {
      const BoardCell &cell = Game.Cell(square);
      if (cell.piece == Pawn && cell.colour == colour)
        Search.SeventhRankPawn[colour == Game.SideToMove ? 0 : 1] = static_cast<uint8_t>(square);
    }
  }
  for (int16_t &score : Search.RootScores) score = MateScore;
}

enum class Step { Next, Research, Stop };

// Steps 4-8 of the root for one candidate: search it, then keep the books.
Step SearchCandidate(NodeRecord &root, NodeRecord &child, bool &nullWindow) {
  const int index = Search.RootIndex;
  const MoveWord move = Game.History(0);
  Candidate() = move;

  // 4. Depth, checks and pawns near promotion.
  child.Depth = static_cast<int16_t>(root.Depth - 4);
  GivesCheck();
  if (Search.CheckFrom != NotInCheck) {
    Search.InCheckFrom[1] = Search.CheckFrom;
    child.Depth = root.Depth;
  } else {
    Search.InCheckFrom[1] = NotInCheck;
  }
  Search.SeventhRankPawn[2] = Search.SeventhRankPawn[0];
  if (move.kind == Pawn) {
    if (move.to < 24 || move.to >= 96) {
      Search.SeventhRankPawn[2] = move.to;
      child.Depth = root.Depth;
    }
    const int ahead = move.to + (Game.SideToMove == White ? 16 : -16);
    for (const int square : {ahead - 1, ahead + 1}) {
      if (!OnBoard(square)) continue;
      const BoardCell &cell = Game.Cell(square);
      if (cell.colour == Game.Opponent && cell.piece >= Queen && cell.piece <= Knight) child.Depth = root.Depth;
    }
  }

  // 5. The static score; draws and repetitions are not searched.
  Eval.NodeScore = static_cast<int16_t>(Eval.RootScore);
  ScoreMove();
  bool descend = !Eval.MaterialDrawFlag;
  if (descend && RepetitionAdjust()) {
    child.Eval = Eval.NodeScore;
    descend = false;
  }

  // 6. Descent.
  if (descend) {
    child.Eval = Eval.NodeScore;
    MakeMove(move);
    SwapSides();
    Game.Ply = 1;
    child.Alpha = nullWindow ? -root.Alpha - 1 : -root.Beta;
    child.Beta = -root.Alpha + 1;
    child.LineOut = Search.RootLines[index];
    Eval.NodeScore = static_cast<int16_t>(-SearchNode());
    Game.Ply = 0;
    SwapSides();
    UnmakeMove(Game.History(0));
    if (Aborted()) {
      // The interrupted move's value means nothing.
      if (root.Best == -MateScore) root.Best = root.Alpha;
      return Step::Stop;
    }
  }

  // 7. The move's value in the root's list, and the best so far.
  const int16_t v = Eval.NodeScore;
  Search.RootScores[index] = v;
  if (v > root.Best) root.Best = v;

  // 8.1 The move of the main line: a fail low is searched again at once.
  if (root.Phase == PhaseFirst) {
    SetMainLine(Search.RootLines[index], move);
    if (root.Alpha > root.Best && !Search.MainMoveRetried && std::abs(root.Alpha) < MateThreshold) {
      Search.MainMoveRetried = 1;
      root.Beta = root.Alpha;
      root.Alpha = -MateScore;
      root.Best = -MateScore;
      SetMainLineValue(v);
      return Step::Research;
    }
    root.Alpha = root.Best;
    SetMainLineValue(v);
  }
  // 8.2 A mate found: only shorter ones are of interest now.
  if (root.Best > MateThreshold)
    Search.MaxPly = static_cast<int16_t>(std::min(LastPly, (MateScore - root.Best) / 128 - 4));
  // 8.3 A new best move.
  if (root.Best > root.Alpha) {
    SetMainLine(Search.RootLines[index], move);
    SetMainLineValue(root.Best);
    if (index != Search.BestRootIndex) {
      Search.NextFormerBest2 = Search.FormerBest;
      Search.NextFormerBest = Search.BestRootIndex;
    }
    Search.BestRootIndex = static_cast<int16_t>(index);
    if (root.Best >= root.Beta) {
      ++Search.RootMovesSearched;
      return Step::Stop;
    }
    if (root.Depth >= 8 && Search.HadMainMove && !nullWindow) root.Best = std::min(root.Best + 14, root.Beta - 1);
    root.Alpha = root.Best;
    if (nullWindow) {
      nullWindow = false;
      Search.MainMoveRetried = 0;
      return Step::Research;
    }
  }
  return Step::Next;
}

int32_t SearchRoot() {
  NodeRecord &root = Search.NodeStack[0];
  NodeRecord &child = Search.NodeStack[1];

  // 1. Fresh counts and budgets for this iteration.
  Search.HadMainMove = MainLineAt(0).kind != KindNone;
  Search.RootMovesSearched = 0;
  Search.NullMoveBudget = 1;
  Search.QuiescentCheckBudget = 1;
  Search.MateKiller[1].set = 0;
  root.Depth = static_cast<int16_t>(4 * Iteration());
  root.Best = -MateScore;
  Search.MainMoveRetried = 0;
  Search.MainRootIndex = 0;

  // 2-3. The candidates in their order, each searched by SearchCandidate.
  const auto candidate = [&](int16_t index, const MoveWord &move, uint8_t phase) {
    Search.RootIndex = index;
    root.Phase = phase;
    const int16_t score = Search.RootScores[index];
    if (score < -MateThreshold && score < root.Best) return false;  // already seen to lose to a mate
    ++Search.RootMovesSearched;
    Game.History(0) = move;
    Readouts.RootMove.store(PackMove(move), std::memory_order_relaxed);
    bool nullWindow = phase != PhaseFirst && root.Best >= root.Alpha;
    for (;;) {
      const Step step = SearchCandidate(root, child, nullWindow);
      if (step == Step::Stop) return true;
      if (step == Step::Next) return false;
    }
  };

  [&] {
    if (MainLineAt(0).kind != KindNone) {
      Search.MainRootIndex = Search.BestRootIndex;
      if (candidate(Search.BestRootIndex, MainLineAt(0), PhaseFirst)) return;
    }
    const int16_t main = Search.MainRootIndex;
    const int16_t former = Search.FormerBest;
    const int16_t former2 = Search.FormerBest2;
    if (former && former != main && candidate(former, Search.RootMoves[former], PhaseKillers)) return;
    if (former2 && former2 != main && former2 != former && candidate(former2, Search.RootMoves[former2], PhaseKillers))
      return;
    for (int16_t k = 1; k <= Search.RootMoveCount; ++k) {
      if (k == main || k == former || k == former2) continue;
      if (candidate(k, Search.RootMoves[k], PhaseMain)) return;
    }
  }();

  // 9. This iteration's best values guide the next one.
  Search.FormerBest = Search.NextFormerBest;
  Search.FormerBest2 = Search.NextFormerBest2;
  return root.Best;
}

void IterativeSearch() {
  // 1. The stop request was cleared by Think alone: one that came since
  // then is meant for this search and must not be forgotten here.
  Search.MaxPly = LastPly;
  Readouts.Nodes.store(0, std::memory_order_relaxed);

  // 2. The node stack lives for this search only.
  PrepareSearch();
  const auto stack = std::make_unique<NodeRecord[]>(NodeStackSize);
  Search.NodeStack = stack.get();
  NodeRecord &root = Search.NodeStack[0];

  // 3-5. What the evaluation knows of this position.
  AnalyseMaterial();
  AnalyseRoot();
  const uint8_t side = Game.SideToMove;
  Search.InCheckFrom[0] = IsSquareAttacked(Game.Opponent, Game.PieceList[side][0].square) ? 1 : NotInCheck;
  Search.HomeKing[White] = Game.Cell(4).piece == King;
  Search.HomeKing[Black] = Game.Cell(116).piece == King;

  // 6. Empty read-outs for the new search.
  Readouts.Iteration.store(0, std::memory_order_relaxed);
  Readouts.MainLine[0].store(PackMove(NoMove), std::memory_order_relaxed);
  SetMainLineValue(Eval.RootScore);

  // 7. The legal root moves, in generation order.
  GenerateMoves();
  int16_t count = 0;
  for (NextMove(); Game.CurrentMove.kind != KindNone; NextMove()) {
    const MoveWord move = Game.CurrentMove;
    MakeMove(move);
    const bool attacked = IsSquareAttacked(Game.Opponent, Game.PieceList[side][0].square);
    UnmakeMove(move);
    if (attacked) continue;
    ++count;
    Search.RootMoves[count] = move;
    Search.RootLines[count][0] = move;
    Search.RootScores[count] = MateScore;
  }
  Search.RootMoveCount = count;
  Search.BestRootIndex = Search.FormerBest = Search.FormerBest2 = 0;
  Search.NextFormerBest = Search.NextFormerBest2 = 0;
  Game.LegalRootMoves = count;

  // 8. No legal move: mated or stalemated.
  if (count == 0) {
    SetMainLineValue(Search.InCheckFrom[0] != NotInCheck ? -MateScore : 0);
    Search.NodeStack = nullptr;
    return;
  }

  // 9. Iterations.
  do {
    Readouts.Nodes.store(0, std::memory_order_relaxed);
    Readouts.Iteration.store(Iteration() + 1, std::memory_order_relaxed);
    if (Iteration() == 1) Game.FirstIterationValue = MainLineValue();
    Search.RootAlpha = MainLineValue() - 64;
    root.Alpha = Search.RootAlpha;
    root.Beta = WindowLimit;
    const int32_t v = SearchRoot();
    // Nothing reached the window: open it downwards and search again.
    if (v <= Search.RootAlpha && MainLineAt(0).kind == KindNone && !Aborted()) {
      SetMainLineValue(Search.RootAlpha);
      root.Alpha = -WindowLimit;
      root.Beta = Search.RootAlpha - 16;
      SearchRoot();
    }
    if (Search.RootMoveCount == 1) Readouts.AbortFlag.store(1);  // one reply needs one iteration
  } while (!Aborted() && Iteration() < Readouts.MaxDepth.load() && std::abs(MainLineValue()) < MateThreshold &&
           Search.RootMovesSearched >= 2);

  // Stopped before any root move rose above the window: a move must still be
  // there to play, so take the best one finished, or else the first.
  if (MainLineAt(0).kind == KindNone) {
    int16_t chosen = 1;
    for (int16_t k = 1; k <= count; ++k)
      if (Search.RootScores[k] < MateScore &&
          (Search.RootScores[chosen] == MateScore || Search.RootScores[k] > Search.RootScores[chosen]))
        chosen = k;
    MoveWord line[MainLineLength] = {};
    for (MoveWord &move : line) move = NoMove;
    SetMainLine(line, Search.RootMoves[chosen]);
    Search.BestRootIndex = chosen;
  }

  // 10. The node stack goes with the search.
  Search.NodeStack = nullptr;
}

void ThinkMove() {
  // 1-3. The search owns the position from here, the history's re-base and
  // the book's replay included: both flags are up before either touches it.
  Readouts.Searching.store(true);
  Readouts.SearchStatus.fetch_or(ThinkingFlag);
  RebaseHistory();
  BookFindPosition();
  Game.Ply = 0;
  // 4. A book reply, or a search.
  if (Game.BookCursor <= 0 || !BookChooseMove()) IterativeSearch();
  // 5. The flags come down only once the position is the game's again.
  Game.Ply = -1;
  Game.LineIsCurrent = 1;
  Readouts.SearchStatus.fetch_and(static_cast<uint8_t>(~ThinkingFlag));
  Readouts.Searching.store(false);
}

// Is the move one of the legal moves of the game position?
bool IsLegalGameMove(const MoveWord &move) { return LookUpMove(move) == QUILLON_OK && Game.ResolvedMove == move; }

uint8_t PlayBestMove() {
  // A line found for another position, or already played, is never played:
  // without a search of this position since its last move there is nothing to play.
  const MoveWord best = MainLineAt(0);
  if (!Game.LineIsCurrent || (best.kind != KindNone && !IsLegalGameMove(best))) return QUILLON_NO_MATCH;

  // 1. The move, the hint after it and the score the status reads.
  Game.History(0) = best;
  Readouts.RootMove.store(PackMove(best), std::memory_order_relaxed);
  Game.HintMove = MainLineAt(1);
  Game.LastScore = MainLineValue();
  // 2. Nothing to play.
  if (best.kind == KindNone) {
    Game.HintMove = NoMove;
    Readouts.SearchStatus.fetch_or(NoMoveFlag);
    return QUILLON_OK;
  }
  // 3-4. The move is played into the game, and the engine no longer thinks.
  GameMakeMove(best);
  ShiftHistory();
  Readouts.SearchStatus.fetch_and(static_cast<uint8_t>(~ThinkingFlag));
  return QUILLON_OK;
}

}  // namespace

}  // namespace quillon

using namespace quillon;

extern "C" {

// The limit is a time in milliseconds after which the search stops itself;
// 2147483647 (what the program passes) and anything not positive mean none.
QUILLON_API uint8_t Think(int32_t limit, uint8_t *status) {
  // The stop request is cleared here and only here, before the search is
  // seen to run: a request that comes after this line stops this search.
  Readouts.AbortFlag.store(0);
  Deadline.active = limit > 0 && limit < INT32_MAX;
  if (Deadline.active) Deadline.at = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  ThinkMove();
  Deadline.active = false;
  *status = SearchStatusCode();
  return QUILLON_OK;
}

// The answer is the truth at the moment it is given: 2 while Think has not
// come back, however often it is asked, 0 once it has or when none runs.
QUILLON_API uint8_t AbortSearch(void) {
  Readouts.AbortFlag.store(1);
  if (!Readouts.Searching.load()) return QUILLON_OK;
  // An aborted search unwinds in microseconds once it runs; give it a few
  // milliseconds of the processor, never more.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  while (Readouts.Searching.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  return Readouts.Searching.load() ? QUILLON_SEARCH_RUNNING : QUILLON_OK;
}

QUILLON_API uint8_t ForceMove(void) {
  AbortSearch();
  // The position belongs to a search that has not come back yet.
  if (Readouts.Searching.load()) return QUILLON_OK;
  // Moves taken back since: no search has seen the position on the board.
  if (Game.Ply != -1) return QUILLON_NO_MATCH;
  return PlayBestMove();
}

QUILLON_API uint8_t GetSearchStatus(void) { return SearchStatusCode(); }

QUILLON_API int32_t GetNodes(void) { return Readouts.Nodes.load(std::memory_order_relaxed); }

QUILLON_API uint8_t GetMainLine(int32_t *score, MoveRecord *moves, int32_t max) {
  int i = 0;
  for (; i < max && i < MainLineLength; ++i) {
    const MoveWord move = MainLineAt(i);
    if (move.kind == KindNone) break;
    MoveWordToRecord(move, moves[i]);
  }
  *score = MainLineValue();
  std::memset(&moves[i], 0, sizeof moves[i]);
  return QUILLON_OK;
}

// The text is that of GameRecord[0]: the root move being searched, or after
// a search the last move entered into the game there.
QUILLON_API uint8_t GetCurrentMove(char *text, int32_t size, int16_t *depth) {
  *depth = static_cast<int16_t>(Readouts.Iteration.load(std::memory_order_relaxed));
  MoveRecord record{};
  MoveWordToRecord(UnpackMove(Readouts.RootMove.load(std::memory_order_relaxed)), record);
  MoveToStr(&record, text, size);
  return QUILLON_OK;
}

QUILLON_API uint8_t GetHintMove(MoveRecord *move) {
  MoveWordToRecord(Game.HintMove, *move);
  return QUILLON_OK;
}

QUILLON_API uint8_t SetMaxDepth(int32_t depth) {
  Readouts.MaxDepth.store(depth >= 1 && depth <= LastPly ? static_cast<uint8_t>(depth) : uint8_t{LastPly});
  return QUILLON_OK;
}

QUILLON_API void SetHandle(uint16_t handle) { WindowHandle = handle; }

QUILLON_API uint8_t PlayOn(void) {
  Game.NoResign = 1;
  return QUILLON_OK;
}

// Kept for callers of the interface; the engine has nothing to do here.
QUILLON_API uint8_t ThinkAhead(void) { return QUILLON_OK; }
QUILLON_API uint8_t ComputerMove(void) { return QUILLON_OK; }

}  // extern "C"
