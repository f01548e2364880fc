// What the evaluation knows during one search: the material summary and the
// root analysis, fixed for the search, and the per-ply state move scoring
// keeps along the search path. Only the search's own thread touches it.
#pragma once

#include <cstdint>

#include "state.h"

namespace quillon {

inline constexpr int16_t BasePieceValues[7] = {0, 4096, 2448, 1328, 816, 784, 240};
inline constexpr uint8_t TallyWeights[7] = {0, 0, 9, 5, 3, 2, 16};

inline constexpr int MaxSearchPly = 23;

// A colour's two file masks: bit f set when it has a pawn (files) or two or
// more pawns (doubled) on file f.
struct PawnMasks {
  uint8_t files;
  uint8_t doubled;
  friend bool operator==(const PawnMasks &, const PawnMasks &) = default;
};
using PawnFileEntry = PawnMasks[2];  // per colour

struct Evaluation {
  // Material summary of the root (AnalyseMaterial). The sums are wider than
  // 16 bits so that positions with many promoted queens keep their order.
  int16_t PieceValues[7];
  int32_t MaterialSum[2];
  int32_t OfficerMaterial[2];
  int16_t PawnCount[2];
  int32_t MaterialTotal;
  int32_t MaterialDifference;
  uint8_t StrongerSide;
  uint8_t GameStage;
  uint8_t HasQueen[2];
  uint8_t HasLightBishop[2];
  uint8_t HasDarkBishop[2];
  uint8_t NoPawns;
  uint8_t MatingMode;
  // For the move scored at ply p: entry p + 1 the mover's tally as the node
  // found it, shared by all the moves tried there; entry p + 2 the other
  // side's once the move is made.
  uint8_t MaterialTally[MaxSearchPly + 3];
  // Entry p + 1: the mover's tally once the move at ply p is made, which a
  // promotion lowers. The plies below read it; the move's siblings do not.
  uint8_t TallyAfterMove[MaxSearchPly + 3];

  // Root analysis (AnalyseRoot).
  int16_t PieceMoveBonus[2][17];
  int32_t RootScore;

  // Pawn structure along the search path, entry 0 at the root.
  PawnFileEntry PawnFileMasks[MaxSearchPly + 2];

  // Move scoring.
  int16_t NodeScore;
  uint8_t MaterialDrawFlag;
};

extern Evaluation Eval;

// The piece-square entry of a colour's piece on a square (-33..119).
inline int32_t &PieceSquare(uint8_t colour, uint8_t piece, int square) {
  return Game.PieceSquareTable[colour][piece][square - FirstCell];
}

}  // namespace quillon
