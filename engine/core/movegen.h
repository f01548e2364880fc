// Move encoding tables, attack tests and the generator of the game position's
// move list. The generator's order is the opening book's file format.
#pragma once

#include <cstdint>

#include "state.h"

namespace quillon {

inline constexpr int Directions[8] = {1, -1, 16, -16, 17, -17, 15, -15};  // rook 0..3, bishop 4..7
inline constexpr int KnightOffsets[8] = {14, -14, 18, -18, 31, -31, 33, -33};
inline constexpr int PawnStep[2] = {16, -16};
// (king's destination, king's start) per colour, long castling first.
inline constexpr uint8_t CastlingSquares[2][2][2] = {{{2, 4}, {6, 4}}, {{114, 116}, {118, 116}}};
inline constexpr uint16_t PieceBits[7] = {0, 2, 4, 8, 16, 32, 64};

struct AttackEntry {
  uint16_t mask;  // piece-type bits of the pieces that can attack along this difference
  int32_t step;   // the slider direction that covers it
};

inline constexpr int AttackSpan = 119;
inline constexpr int KnightPairSpan = 66;

extern AttackEntry AttackTable[2 * AttackSpan + 1];
extern uint8_t AttackMaskBytes[256];
extern uint8_t AttackStepBytes[256];
extern int32_t KnightPairTable[2 * KnightPairSpan + 1][2];

inline const AttackEntry &Attack(int difference) { return AttackTable[difference + AttackSpan]; }
inline const int32_t *KnightPair(int difference) { return KnightPairTable[difference + KnightPairSpan]; }

enum CastlingSide : uint8_t { CastleLong = 1, CastleShort = 2 };

// One bit for each of a1, e1, h1, a8, e8, h8, the squares castling rights depend on; 0 for any other.
inline constexpr uint8_t CastlingSquareBit(int square) {
  constexpr int squares[6] = {0, 4, 7, 112, 116, 119};
  for (int i = 0; i < 6; ++i)
    if (squares[i] == square) return static_cast<uint8_t>(1 << i);
  return 0;
}

void BuildAttackTables();
bool PieceAttacks(uint8_t piece, uint8_t colour, int from, int to);
bool IsSquareAttacked(uint8_t colour, int square);
bool IsUnmoved(int square, uint8_t piece, uint8_t colour);
uint8_t CastlingRights(uint8_t colour);  // set of CastlingSide bits
bool IsPseudoLegal(const MoveWord &move);

void GenerateMoves();
void AddMove();
void AddPromotions();
void GenerateCapturesOn(int target);
void GenerateQuietMoves(int from);
void NextMove();

}  // namespace quillon
