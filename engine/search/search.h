// The search below the root: alpha-beta in quarter plies with the quiescence
// search folded into the same node routine, staged generators instead of
// move lists, killers, a null move, extensions and pruning.
#pragma once

#include <chrono>
#include <cstdint>

#include "state.h"

namespace quillon {

inline constexpr int32_t MateScore = 32000;
inline constexpr int32_t MateThreshold = 20000;  // beyond this a value is a mate
inline constexpr int32_t WindowLimit = 32512;
inline constexpr uint8_t NotInCheck = 255;
inline constexpr uint8_t DoubleCheck = 253;
inline constexpr uint8_t NoSquare = 255;
inline constexpr int NodeStackSize = 28;
inline constexpr int LastPly = 23;

enum Phase : uint8_t { PhaseFirst = 0, PhaseKillers = 2, PhaseMain = 3, PhaseChecks = 4, PhaseNull = 5 };

struct NodeRecord {
  int32_t Alpha;
  int32_t Beta;
  int32_t Eval;       // static score after the move that led here, from its mover's view
  MoveWord *LineOut;  // the parent's Line (at ply 1: the root move's remembered line)
  MoveWord Line[MainLineLength];
  uint8_t Quiescent;
  int32_t Best;
  int16_t Depth;  // quarter plies
  int16_t SavedMaxPly;
  MoveWord FirstMove;
  uint8_t Phase;
};

struct FlaggedMove {
  uint8_t set;
  MoveWord move;
};
struct FlaggedSquare {
  uint8_t set;
  uint8_t square;
};

// Everything one search keeps, apart from the position and the evaluation.
struct SearchState {
  NodeRecord *NodeStack;  // allocated once per search
  uint8_t CheckFrom;
  uint8_t InCheckFrom[LastPly + 2];
  uint8_t SeventhRankPawn[LastPly + 3];
  FlaggedMove MateKiller[LastPly + 2];
  FlaggedSquare CaptureKillerSquare[LastPly + 2];
  MoveWord Killer1[LastPly + 2];
  MoveWord Killer2[LastPly + 2];
  int16_t MaxPly;
  int16_t QuiescentCheckBudget;
  int16_t NullMoveBudget;
  int16_t RepeatPenalty;
  uint8_t HomeKing[2];

  // The root (ply 0). Every legal root move is kept, however many there are.
  int16_t RootMoveCount;
  MoveWord RootMoves[MoveListSize + 1];  // counted from 1
  int16_t RootScores[MoveListSize + 1];
  MoveWord RootLines[MoveListSize + 1][MainLineLength];
  int16_t RootIndex;
  int16_t BestRootIndex;
  int16_t MainRootIndex;
  int16_t FormerBest, FormerBest2;
  int16_t NextFormerBest, NextFormerBest2;
  int16_t RootMovesSearched;
  uint8_t HadMainMove;
  uint8_t MainMoveRetried;
  int32_t RootAlpha;
};

extern SearchState Search;

int32_t SearchNode();
bool TryMove();
void UpdateLine();
bool IsKiller();
void StoreKiller(const MoveWord &move);
bool TryNullMove();

// Staged generators: each hands its moves to TryMove at once and reports a cut-off.
bool TryPromotions();
bool TryCapturesOn(int square);
bool TryQuietMoves();
bool TryCastling();
bool TryQuietChecks();
bool TryEvasions();
bool TryPromotionPush();
bool TryPushesToSeventh();
bool TryEnPassant();
void GivesCheck();
uint8_t AttackerOfSquare(int square, uint8_t colour);

// The side to move's pawn step, and whether it attacks a square.
inline int Forward() { return Game.SideToMove == White ? 16 : -16; }

// A time limit given to Think: the search stops itself there instead of
// waiting for another thread to notice the clock.
struct SearchDeadline {
  bool active;
  std::chrono::steady_clock::time_point at;
};
extern SearchDeadline Deadline;
void CheckDeadline();

// The counter the window thread reads; only the search thread writes it.
// The clock is read every 256 nodes, a few dozen microseconds apart.
inline void CountNode() {
  const int32_t nodes = Readouts.Nodes.load(std::memory_order_relaxed) + 1;
  Readouts.Nodes.store(nodes, std::memory_order_relaxed);
  if (Deadline.active && (nodes & 255) == 0) CheckDeadline();
}
inline bool Aborted() { return Readouts.AbortFlag.load(std::memory_order_relaxed) != 0; }

}  // namespace quillon
