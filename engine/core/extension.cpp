// The extension's castling rights, en-passant square and halfmove clock.
// The engine keeps the first two as no state of their own: a king or rook
// counts as unmoved while no move arrived on its square and its bit in
// ForgottenCastlingSquares is clear, and en passant follows a double step as
// the last entry of the history. So a right is taken away by setting its
// square's bit, and an en-passant square is a double step written below the
// set-up position (IsSetUpStep). Only the halfmove clock is a field of its
// own (SetUpReversiblePlies): no move of the history can stand for plies
// played before the game began.
#include "history.h"
#include "movegen.h"
#include "quillon_ext.h"
#include "state.h"

namespace quillon {

namespace {

struct RightSquares {
  uint8_t right;
  uint8_t colour;
  int king;
  int rook;
};
constexpr RightSquares Rights[4] = {
    {QUILLON_WHITE_SHORT, White, 4, 7},
    {QUILLON_WHITE_LONG, White, 4, 0},
    {QUILLON_BLACK_SHORT, Black, 116, 119},
    {QUILLON_BLACK_LONG, Black, 116, 112},
};

bool Holds(int square, uint8_t piece, uint8_t colour) {
  const BoardCell &cell = Game.Cell(square);
  return cell.piece == piece && cell.colour == colour;
}

// No move has been made on top of the position NewGame or SetBoard set up
// (one made and taken back is no longer part of the game).
bool AtSetUpPosition() {
  if (Game.Ply > -1) return false;
  const MoveWord &last = Game.History(Game.Ply);
  return IsSetUpStep(last) || last == GameStartMarker;
}

uint8_t RefusalOfSetter() {
  if (Readouts.Searching.load()) return QUILLON_SEARCH_RUNNING;
  if (!AtSetUpPosition()) return QUILLON_NOT_SET_UP;
  return QUILLON_OK;
}

// The position is another one now: the book's replies and the last search's
// line and hint were for the old one.
void ForgetPlans() {
  Game.BookLimit = 0;
  Game.LineIsCurrent = 0;
  Game.HintMove = NoMove;
}

}  // namespace

}  // namespace quillon

using namespace quillon;

extern "C" {

QUILLON_API uint8_t SetCastlingRights(uint8_t rights) {
  if (const uint8_t refusal = RefusalOfSetter(); refusal != QUILLON_OK) return refusal;
  if (rights > 15) return QUILLON_BAD_RIGHTS;
  for (const RightSquares &r : Rights)
    if ((rights & r.right) && !(Holds(r.king, King, r.colour) && Holds(r.rook, Rook, r.colour)))
      return QUILLON_BAD_RIGHTS;

  // At the set-up position no move has arrived anywhere, so the bits alone
  // decide: the rook of a right given up counts as moved, and the king of a
  // colour with no right left.
  uint8_t forgotten = 0;
  for (uint8_t colour = White; colour <= Black; ++colour) {
    const RightSquares &shortRight = Rights[2 * colour];
    const RightSquares &longRight = Rights[2 * colour + 1];
    if (!(rights & shortRight.right)) forgotten |= CastlingSquareBit(shortRight.rook);
    if (!(rights & longRight.right)) forgotten |= CastlingSquareBit(longRight.rook);
    if (!(rights & (shortRight.right | longRight.right))) forgotten |= CastlingSquareBit(shortRight.king);
  }
  Game.ForgottenCastlingSquares = forgotten;
  ForgetPlans();
  return QUILLON_OK;
}

QUILLON_API uint8_t GetCastlingRights(void) {
  // CastlingRights reads the history below Ply, as the generator does one ply up.
  ++Game.Ply;
  uint8_t rights = 0;
  for (uint8_t colour = White; colour <= Black; ++colour) {
    const uint8_t sides = CastlingRights(colour);
    if (sides & CastleShort) rights |= Rights[2 * colour].right;
    if (sides & CastleLong) rights |= Rights[2 * colour + 1].right;
  }
  --Game.Ply;
  return rights;
}

QUILLON_API uint8_t SetEnPassantSquare(uint8_t file, uint8_t rank) {
  if (const uint8_t refusal = RefusalOfSetter(); refusal != QUILLON_OK) return refusal;
  MoveWord step = GameStartMarker;
  if (file != 0 || rank != 0) {
    const uint8_t mover = Game.Opponent;
    if (file < 1 || file > 8 || rank != (mover == Black ? 6 : 3)) return QUILLON_BAD_RIGHTS;
    const int passed = (file - 1) + 16 * (rank - 1);
    const int start = passed - PawnStep[mover];
    const int landed = passed + PawnStep[mover];
    if (Game.Cell(passed).piece != Empty || Game.Cell(start).piece != Empty || !Holds(landed, Pawn, mover))
      return QUILLON_BAD_RIGHTS;
    step = MoveWord{static_cast<uint8_t>(landed), static_cast<uint8_t>(start), Pawn, King};
  }

  // After a move made and taken back the set-up position may sit lower in
  // the record; the step goes straight below it at entry -1.
  RebaseHistory();
  Game.History(-2) = GameStartMarker;
  Game.History(-1) = step;
  ForgetPlans();
  return QUILLON_OK;
}

QUILLON_API uint8_t SetHalfmoveClock(int32_t plies) {
  if (const uint8_t refusal = RefusalOfSetter(); refusal != QUILLON_OK) return refusal;
  // The rule asks for 100 at most; a count below 0 means none.
  Game.SetUpReversiblePlies = static_cast<uint8_t>(plies < 0 ? 0 : plies > 100 ? 100 : plies);
  return QUILLON_OK;
}

QUILLON_API uint8_t GetEnPassantSquare(uint8_t *file, uint8_t *rank) {
  const MoveWord &last = Game.History(Game.Ply);
  const int distance = last.to > last.from ? last.to - last.from : last.from - last.to;
  if (last.kind != Pawn || distance != 32) {
    *file = *rank = 0;
    return QUILLON_OK;
  }
  const int passed = (last.to + last.from) / 2;
  *file = static_cast<uint8_t>(FileOf(passed) + 1);
  *rank = static_cast<uint8_t>(RankOf(passed) + 1);
  return QUILLON_OK;
}

}  // extern "C"
