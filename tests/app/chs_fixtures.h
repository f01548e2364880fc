#pragma once

// Writes ".chs" fixtures from moves played through the engine, so the bytes
// are what the program itself would have stored. Shared by the game-file
// tests and the seed writer of the fuzz run.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quillon.h"

namespace fixtures {

using Board = std::array<uint8_t, QUILLON_BOARD_BYTES>;
using Bytes = std::vector<uint8_t>;

Board EngineBoard();

// "e2e4", "b7b8q": the pattern SubmitMove takes.
MoveRecord Pattern(const std::string &move);

// A game played through the engine from the initial position: the records it
// reports for each move (GetLastMove) and the board after each move. Playing
// stops at the first move the engine refuses, which is kept in `refused`.
struct PlayedGame {
  std::vector<MoveRecord> records;
  std::vector<Board> boards;
  std::string refused;
};
PlayedGame Play(const std::string &moves);

// The 34-byte header, with byte 27 telling a position file from a game file.
Bytes Header(bool position);
Bytes PositionFile(const Board &board, uint8_t side);
// Header, the 8 skipped bytes, the records, then `trailer` bytes.
Bytes GameFile(const std::vector<MoveRecord> &records, size_t trailer);

// A whole game of 69 moves: both sides castle, White takes en passant and
// promotes twice, and mates with the second queen.
extern const char *const WholeGameMoves;

}  // namespace fixtures
