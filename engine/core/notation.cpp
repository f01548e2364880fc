#include "notation.h"

#include <cstring>

#include "quillon.h"
#include "state.h"

namespace quillon {

char PieceLetters[7] = {' ', 'K', 'Q', 'R', 'B', 'N', ' '};

namespace {

// Record special kinds.
enum : uint8_t { SpecialPlain = 0, SpecialEnPassant = 1, SpecialCastling = 2, SpecialPromotion = 3 };

constexpr int LongestText = 5;

// ASCII only: the engine's text must not depend on the caller's locale.
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A file character (either case) and a rank character, as record bytes 1..8; (0, 0) when not a square.
void ReadSquare(const char *text, uint8_t &file, uint8_t &rank) {
  const char f = UpperCase(text[0]);
  const char r = text[1];
  if (f >= 'A' && f <= 'H' && r >= '1' && r <= '8') {
    file = static_cast<uint8_t>(f - 'A' + 1);
    rank = static_cast<uint8_t>(r - '1' + 1);
  } else {
    file = rank = 0;
  }
}

char FileLetter(uint8_t file) { return static_cast<char>('a' + file - 1); }
char RankDigit(uint8_t rank) { return static_cast<char>('1' + rank - 1); }

}  // namespace

}  // namespace quillon

using namespace quillon;

extern "C" {

QUILLON_API uint8_t MoveToStr(const MoveRecord *move, char *text, int32_t size) {
  // 1-2. No text for a record of no move; a piece byte beyond the letter
  // table is no move either.
  if (size > 0) text[0] = '\0';
  if (size < LongestText + 1 || move->piece == Empty || move->piece > Pawn) return QUILLON_NO_ROOM;

  // 3. Castling has a text of its own.
  if (move->special == SpecialCastling) {
    std::strcpy(text, move->fromFile > move->toFile ? "O-O-O" : "O-O");
    return QUILLON_OK;
  }

  // 4. Only plain moves, en passant and promotions are written square by square.
  if (move->special != SpecialPlain && move->special != SpecialEnPassant && move->special != SpecialPromotion)
    return QUILLON_OK;
  const bool promotion = move->special == SpecialPromotion;
  int n = 0;
  if (!promotion) text[n++] = PieceLetters[move->piece];
  if (move->capture != 0 || move->special == SpecialEnPassant)
    text[n++] = move->piece == Pawn || promotion ? FileLetter(move->fromFile) : 'x';
  text[n++] = FileLetter(move->toFile);
  text[n++] = RankDigit(move->toRank);
  if (promotion) text[n++] = PieceLetters[move->piece];
  text[n] = '\0';
  return QUILLON_OK;
}

QUILLON_API uint8_t ParseMove(const char *text, MoveRecord *move) {
  // 1. Nothing read yet.
  move->piece = move->fromFile = move->toFile = 0;

  // 2. Only the length tells the forms apart; longer texts are not read past their fifth character.
  switch (strnlen(text, LongestText)) {
    case 2:
      ReadSquare(text, move->toFile, move->toRank);
      break;
    case 3: {
      ReadSquare(text + 1, move->toFile, move->toRank);
      const char letter = UpperCase(text[0]);
      int k = 0;
      while (k < 7 && PieceLetters[k] != letter) ++k;
      if (k == 7 || k == 0) return QUILLON_BAD_TEXT;
      move->piece = static_cast<uint8_t>(k);
      break;
    }
    case 4:
      ReadSquare(text, move->fromFile, move->fromRank);
      if (move->fromFile == 0) return QUILLON_BAD_TEXT;
      ReadSquare(text + 2, move->toFile, move->toRank);
      break;
    default:
      break;
  }

  // 3. A text that named no square is refused.
  return move->toFile != 0 ? QUILLON_OK : QUILLON_BAD_TEXT;
}

QUILLON_API void SetNotation(const char *letters) { std::memcpy(PieceLetters, letters, sizeof PieceLetters); }

}  // extern "C"
