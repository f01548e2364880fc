// The library as a caller sees it: one process, one fresh load.
#include <gtest/gtest.h>

#include <array>

#include "quillon.h"

namespace {

using Board = std::array<uint8_t, QUILLON_BOARD_BYTES>;

// Files and ranks count from 1; each file takes 16 bytes and each rank two within it, piece then
// colour, so e2 (file 5, rank 2) has its piece at 4*16 + 1*2 = 66 and its colour at 67.
uint8_t PieceAt(const Board &board, int file, int rank) { return board[(file - 1) * 16 + (rank - 1) * 2]; }
uint8_t ColourAt(const Board &board, int file, int rank) { return board[(file - 1) * 16 + (rank - 1) * 2 + 1]; }

// One test, because "right after load" can only be seen once per process.
TEST(EngineLoad, ZeroUntilNewGameThenTheInitialPosition) {
  Board board;
  // Any byte GetBoard left untouched would keep 0xEE and make the board differ from the all-zero
  // Board{} below.
  board.fill(0xEE);
  EXPECT_EQ(GetBoard(board.data()), QUILLON_OK);
  EXPECT_EQ(board, Board{});
  // Before any NewGame the side to move reads 0 as well.
  EXPECT_EQ(GetPlayer(), 0);

  NewGame();
  ASSERT_EQ(GetBoard(board.data()), QUILLON_OK);
  const uint8_t backRank[8] = {QUILLON_ROOK, QUILLON_KNIGHT, QUILLON_BISHOP, QUILLON_QUEEN,
                               QUILLON_KING, QUILLON_BISHOP, QUILLON_KNIGHT, QUILLON_ROOK};
  for (int file = 1; file <= 8; ++file) {
    EXPECT_EQ(PieceAt(board, file, 1), backRank[file - 1]);
    EXPECT_EQ(PieceAt(board, file, 2), QUILLON_PAWN);
    EXPECT_EQ(PieceAt(board, file, 7), QUILLON_PAWN);
    EXPECT_EQ(PieceAt(board, file, 8), backRank[file - 1]);
    for (int rank : {1, 2}) EXPECT_EQ(ColourAt(board, file, rank), QUILLON_WHITE);
    for (int rank : {7, 8}) EXPECT_EQ(ColourAt(board, file, rank), QUILLON_BLACK);
    for (int rank = 3; rank <= 6; ++rank) EXPECT_EQ(PieceAt(board, file, rank), QUILLON_EMPTY);
  }
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);

  // A side chosen with SetPlayer does not survive NewGame, which sets White to move again.
  EXPECT_EQ(SetPlayer(QUILLON_BLACK), QUILLON_OK);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  NewGame();
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
}

}  // namespace
