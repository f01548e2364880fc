// Move encoding tables, attack tests and the generator of the game position's
// move list. The generator's order is the opening book's file format.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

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
// Per piece code and square: the squares the piece would reach on an empty
// board, one bit each (square 0..127 as bit square % 64 of word square / 64),
// in words 0-1 for a king or knight and in words 2-3 for a slider.
extern uint64_t ReachOnEmptyBoard[7][128][4];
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

// The attack tests run a hundred times a node, so they live here to be
// inlined into the generators and the search.
inline bool IsSlider(uint8_t piece) { return piece == Queen || piece == Rook || piece == Bishop; }

// True when the walk from `from` along `step` reaches `to` before any occupied square.
inline bool RayIsClear(int from, int to, int step) {
  int square = from + step;
  while (square != to && Game.Cell(square).piece == Empty) square += step;
  return square == to;
}

// Can `piece` standing on `from` reach `to` by its own geometry over the board
// as it stands? Differences lie within -119..119, so their low byte tells them
// apart, and the byte tables keep the test to one small load.
inline bool OfficerReaches(uint8_t piece, int from, int to) {
  const int difference = (to - from) & 0xFF;
  if ((AttackMaskBytes[difference] & PieceBits[piece]) == 0) return false;
  if (!IsSlider(piece)) return true;
  return RayIsClear(from, to, static_cast<int8_t>(AttackStepBytes[difference]));
}

inline bool PieceAttacks(uint8_t piece, uint8_t colour, int from, int to) {
  if (piece == Pawn) return std::abs(to - from - PawnStep[colour]) == 1;
  return OfficerReaches(piece, from, to);
}

inline bool PawnAttacks(uint8_t colour, int square) {
  const int pawnFrom = square - PawnStep[colour] - 1;
  for (const int from : {pawnFrom, pawnFrom + 2}) {
    if (!OnBoard(from)) continue;
    const BoardCell &cell = Game.Cell(from);
    if (cell.piece == Pawn && cell.colour == colour) return true;
  }
  return false;
}

// A captured entry (piece 0) has no bit in any mask, so it needs no test of its own.
inline bool OfficerAttacks(uint8_t colour, int square) {
  for (int i = LastIndex(Game.LastOfficer[colour]); i >= 0; --i) {
    const PieceEntry &entry = Game.PieceList[colour][i];
    if (OfficerReaches(entry.piece, entry.square, square)) return true;
  }
  return false;
}

inline bool IsSquareAttacked(uint8_t colour, int square) {
  return PawnAttacks(colour, square) || OfficerAttacks(colour, square);
}

// The squares a colour attacks, for loops that ask about many squares of one
// board. Its officers' reach is walked out once, at the first question: each
// marks exactly the squares OfficerReaches grants it, and pawns are looked up
// as IsSquareAttacked looks them up, so Covers answers as IsSquareAttacked
// does while the board is as it was at the first question.
struct AttackedSquares {
  explicit AttackedSquares(uint8_t colour) : Colour(colour) {}

  bool Covers(int square) {
    if (PawnAttacks(Colour, square)) return true;
    if (!Built) Build();
    return Reached[square & 0x7F] != 0;
  }

  uint8_t Colour;
  bool Built = false;
  uint8_t Reached[128];

 private:
  void Build();
};

// The same answers for loops that ask about only a few squares, where walking
// out every ray costs more than it saves. The officers' reach on an empty
// board is gathered at the first question instead: a square none of them
// could reach even then is not attacked by them, one a king or knight reaches
// is, and only a square on a slider's line needs the sliders' own test.
struct SquaresInReach {
  explicit SquaresInReach(uint8_t colour) : Colour(colour) {}

  bool Covers(int square) {
    if (PawnAttacks(Colour, square)) return true;
    if (!Built) Build();
    const int word = (square >> 6) & 1;
    const uint64_t bit = uint64_t{1} << (square & 63);
    if (Steps[word] & bit) return true;
    if ((Lines[word] & bit) == 0) return false;
    for (int k = 0; k < SliderCount; ++k)
      if (OfficerReaches(Sliders[k].piece, Sliders[k].square, square)) return true;
    return false;
  }

  void Build() {
    uint64_t steps[2] = {0, 0};
    uint64_t lines[2] = {0, 0};
    for (int i = LastIndex(Game.LastOfficer[Colour]); i >= 0; --i) {
      const PieceEntry &entry = Game.PieceList[Colour][i];
      const uint64_t *reach = ReachOnEmptyBoard[entry.piece][entry.square & 0x7F];
      steps[0] |= reach[0];
      steps[1] |= reach[1];
      lines[0] |= reach[2];
      lines[1] |= reach[3];
      Sliders[SliderCount] = entry;
      SliderCount += IsSlider(entry.piece);
    }
    Steps[0] = steps[0];
    Steps[1] = steps[1];
    Lines[0] = lines[0];
    Lines[1] = lines[1];
    Built = true;
  }

  uint8_t Colour;
  bool Built = false;
  uint64_t Steps[2];  // the king's and knights' squares
  uint64_t Lines[2];  // the sliders' lines
  PieceEntry Sliders[16];
  int SliderCount = 0;
};

// IsSquareAttacked on the board as a move of the other side would leave it:
// `vacated` empty, and on `occupied` one of that side's pieces in place of
// whatever stood there. The board itself is left alone, which spares the
// legality tests making and taking back every move they ask about.
inline bool IsSquareAttackedAfter(uint8_t colour, int square, int vacated, int occupied) {
  const int pawnFrom = square - PawnStep[colour] - 1;
  for (const int from : {pawnFrom, pawnFrom + 2}) {
    if (!OnBoard(from) || from == occupied) continue;
    const BoardCell &cell = Game.Cell(from);
    if (cell.piece == Pawn && cell.colour == colour) return true;
  }
  for (int i = LastIndex(Game.LastOfficer[colour]); i >= 0; --i) {
    const PieceEntry &entry = Game.PieceList[colour][i];
    const int from = entry.square;
    if (from == occupied) continue;  // taken by the move
    const int difference = (square - from) & 0xFF;
    if ((AttackMaskBytes[difference] & PieceBits[entry.piece]) == 0) continue;
    if (!IsSlider(entry.piece)) return true;
    const int step = static_cast<int8_t>(AttackStepBytes[difference]);
    int on = from + step;
    while (on != square && on != occupied && (on == vacated || Game.Cell(on).piece == Empty)) on += step;
    if (on == square) return true;
  }
  return false;
}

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
