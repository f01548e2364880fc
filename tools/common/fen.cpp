/*
 * Reads and writes the FEN placement and side to move against a 128-byte board of piece and colour
 * pairs. Parse builds a local Position and copies it out only on success, so a failure leaves the
 * caller's position untouched. Format walks the same layout back into text. Both use Letters and
 * Offset, so the piece codes and the square addressing match in each direction.
 */
#include "fen.h"

#include <cctype>

namespace quillon::fen {

namespace {

// A piece code is its index in this string: 'k' is 1 through 'p' at 6, and 0 means empty.
constexpr std::string_view Letters = ".kqrbnp";

// Each file takes 16 bytes and each rank 2, a piece byte then a colour byte: e2 (file 4, rank 1)
// is at 4*16+2 = 66, with its colour at 67.
int Offset(int file, int rank) { return file * 16 + rank * 2; }

bool Fail(std::string *error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool Parse(std::string_view text, Position &position, std::string *error) {
  Position result;
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;

  int rank = 7;
  int file = 0;
  for (; i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])); ++i) {
    const char c = text[i];
    if (c == '/') {
      // A '/' is accepted only once the current rank has exactly 8 squares.
      if (file != 8) return Fail(error, "Invalid FEN: rank " + std::to_string(rank + 1) + " does not have 8 squares");
      if (--rank < 0) return Fail(error, "Invalid FEN: more than 8 ranks");
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return Fail(error, "Invalid FEN: rank " + std::to_string(rank + 1) + " has more than 8 squares");
    } else {
      const size_t code = Letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      // '.' is refused here because find returns its index 0, the empty code.
      if (code == std::string_view::npos || code == 0)
        return Fail(error, std::string("Invalid FEN: unknown piece letter '") + c + "'");
      if (file >= 8) return Fail(error, "Invalid FEN: rank " + std::to_string(rank + 1) + " has more than 8 squares");
      result.board[Offset(file, rank)] = static_cast<uint8_t>(code);
      result.board[Offset(file, rank) + 1] = std::isupper(static_cast<unsigned char>(c)) ? 0 : 1;
      ++file;
    }
  }
  // Fewer than 8 ranks, or a short last rank, end with rank above 0 or file below 8.
  if (rank != 0 || file != 8) return Fail(error, "Invalid FEN: the placement does not cover 8 ranks of 8 squares");

  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // The side is optional and defaults to white. Anything after its letter, such as "KQkq - 0 1",
  // is never read.
  if (i < text.size()) {
    if (text[i] == 'w')
      result.side = 0;
    else if (text[i] == 'b')
      result.side = 1;
    else
      return Fail(error, std::string("Invalid FEN: side to move must be 'w' or 'b', not '") + text[i] + "'");
  }
  position = result;
  return true;
}

std::string Format(const uint8_t *board, uint8_t side) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t piece = board[Offset(file, rank)];
      // A code beyond the letters is written as empty, so Letters is never indexed past its end.
      if (piece == 0 || piece >= Letters.size()) {
        ++empty;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = Letters[piece];
      text += board[Offset(file, rank) + 1] == 0 ? static_cast<char>(std::toupper(letter)) : letter;
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += side == 0 ? " w" : " b";
  return text;
}

}  // namespace quillon::fen
