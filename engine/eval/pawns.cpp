/*
 * Scores doubled and isolated pawns from a colour's two file masks, and keeps those masks current
 * as move scoring removes or shifts pawns. The root's masks sit in entry 0. The two update
 * functions edit entry Game.Ply + 1 as it stands, then return how far its penalty differs from
 * entry Game.Ply's.
 */
#include "pawns.h"

#include "evaluation.h"

namespace quillon {

uint8_t PawnPenaltyTables[2][256];

int BitCount(uint8_t mask) {
  int count = 0;
  for (; mask; mask = static_cast<uint8_t>(mask & (mask - 1))) ++count;
  return count;
}

void BuildPawnPenaltyTables() {
  for (int mask = 0; mask < 256; ++mask) {
    const int bits = BitCount(static_cast<uint8_t>(mask));
    PawnPenaltyTables[0][mask] = static_cast<uint8_t>(20 * bits);
    PawnPenaltyTables[1][mask] = static_cast<uint8_t>(25 * bits);
  }
}

// A file is isolated when neither neighbouring file has a pawn; the casts drop bits shifted past
// the board. Each doubled file costs 20, each isolated file 25, and a file that is both costs 50
// more. Example: pawns on a and c with a doubled gives 20 + 50 + 50 = 120, returned as -120.
int16_t PawnStructurePenalty(uint8_t files, uint8_t doubled) {
  const uint8_t isolated = files & static_cast<uint8_t>(~((files >> 1) | (files << 1)));
  const uint8_t both = isolated & doubled;
  const int penalty = PawnPenaltyTables[0][doubled] + PawnPenaltyTables[1][isolated] + 2 * PawnPenaltyTables[1][both];
  return static_cast<int16_t>(-penalty);
}

namespace {

// The masks move scoring works on (entry ply + 1) and those it compares with.
PawnMasks &Working(uint8_t colour) { return Eval.PawnFileMasks[Game.Ply + 1][colour]; }

int16_t PenaltyChange(uint8_t colour) {
  const PawnMasks &now = Working(colour);
  const PawnMasks &before = Eval.PawnFileMasks[Game.Ply][colour];
  return static_cast<int16_t>(PawnStructurePenalty(now.files, now.doubled) -
                              PawnStructurePenalty(before.files, before.doubled));
}

}  // namespace

// Returns the new penalty minus the old one, so a negative result means the structure got worse.
int16_t PawnFileRemoved(uint8_t colour, int file) {
  PawnMasks &masks = Working(colour);
  const uint8_t bit = static_cast<uint8_t>(1 << file);
  // The masks count two pawns at most: a doubled file keeps one pawn.
  masks.files = static_cast<uint8_t>((masks.files & ~bit) | masks.doubled);
  masks.doubled = static_cast<uint8_t>(masks.doubled & ~bit);
  return PenaltyChange(colour);
}

// A pawn that changes file. The arrival file becomes doubled if it already held a pawn. The
// departure bit survives only when that file was doubled, because files is rebuilt with the
// doubled bits before the departure's doubled bit is cleared.
int16_t PawnFileChanged(uint8_t colour, int arrivalFile, int departureFile) {
  PawnMasks &masks = Working(colour);
  const uint8_t to = static_cast<uint8_t>(1 << arrivalFile);
  const uint8_t from = static_cast<uint8_t>(1 << departureFile);
  masks.doubled = static_cast<uint8_t>(masks.doubled | (to & masks.files));
  masks.files = static_cast<uint8_t>((masks.files & ~from) | masks.doubled | to);
  masks.doubled = static_cast<uint8_t>(masks.doubled & ~from);
  return PenaltyChange(colour);
}

}  // namespace quillon
