#include "SetUp.h"

#include "quillon.h"
#include "quillon_ext.h"

namespace pgn {

static_assert(int{WhiteShort} == QUILLON_WHITE_SHORT && int{WhiteLong} == QUILLON_WHITE_LONG &&
                  int{BlackShort} == QUILLON_BLACK_SHORT && int{BlackLong} == QUILLON_BLACK_LONG,
              "a position's castling bits are the engine's");

namespace {

const char *sideName(uint8_t colour) { return colour == QUILLON_WHITE ? "White" : "Black"; }

}  // namespace

SetUpResult setUpPosition(const Position &position) {
  SetUpResult result;
  std::string error;
  if (!checkPosition(position, error)) {
    result.message = error + ".";
    return result;
  }
  if (isInitialSetup(position)) {
    NewGame();
    SetHalfmoveClock(position.halfmoveClock);
    result.accepted = true;
    return result;
  }

  // The board first: if the engine refuses it the old game stays.
  const uint8_t answer = SetBoard(position.side, position.board.data());
  if (answer != QUILLON_OK) {
    result.message = answer == QUILLON_ATTACKS_KING
                         ? std::string("Illegal position: ") + sideName(position.side ^ 1) + " is in check with " +
                               sideName(position.side) + " to move."
                         : "The engine cannot hold this position (code " + std::to_string(answer) + ").";
    return result;
  }

  // checkPosition() has made sure the board allows the rights and the
  // square, so the engine refuses none of these; should it all the same, it
  // holds the bare board, which is not the position asked for, and the caller
  // hears so.
  uint8_t refusal = SetCastlingRights(position.castling);
  if (refusal == QUILLON_OK && position.enPassantFile != 0)
    refusal = SetEnPassantSquare(position.enPassantFile, position.side == QUILLON_WHITE ? 6 : 3);
  if (refusal == QUILLON_OK) refusal = SetHalfmoveClock(position.halfmoveClock);
  if (refusal != QUILLON_OK) {
    result.message =
        "The engine cannot take this position's castling rights, en-passant square or halfmove clock (code " +
        std::to_string(refusal) + ").";
    return result;
  }
  result.accepted = true;
  return result;
}

}  // namespace pgn
