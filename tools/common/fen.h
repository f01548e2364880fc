// Positions in the common FEN notation, for the tools and the tests.
// Only the placement and the side to move are read: the engine derives
// castling and en passant from the moves it has seen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::fen {

struct Position {
  uint8_t board[128] = {};  // a BoardBuffer
  uint8_t side = 0;
};

// Fills `position` and returns true, or returns false with a message in `error`.
bool Parse(std::string_view text, Position &position, std::string *error = nullptr);

// The placement and side of a BoardBuffer, as "<placement> <w|b>".
std::string Format(const uint8_t *board, uint8_t side);

inline constexpr std::string_view StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";

}  // namespace quillon::fen
