#include "board.h"

#include <cstring>

#include "history.h"
#include "movegen.h"
#include "quillon.h"
#include "state.h"

namespace quillon {

namespace {

constexpr uint8_t BackRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};

constexpr int BufferOffset(int square) { return FileOf(square) * 16 + RankOf(square) * 2; }

// The buffer must describe a position the lists can hold: exactly one king
// per colour (entry 0), at most 16 pieces a colour, known codes, and no pawn
// where it could neither have stood nor promote.
bool IsHoldableBoard(uint8_t side, const uint8_t *board) {
  if (side > Black) return false;
  int kings[2] = {0, 0};
  int pieces[2] = {0, 0};
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      const int square = rank * 16 + file;
      const uint8_t piece = board[BufferOffset(square)];
      const uint8_t colour = board[BufferOffset(square) + 1];
      if (piece == Empty) continue;
      if (piece > Pawn || colour > Black) return false;
      if (piece == Pawn && (rank == 0 || rank == 7)) return false;
      if (piece == King) ++kings[colour];
      if (++pieces[colour] > 16) return false;
    }
  }
  return kings[White] == 1 && kings[Black] == 1;
}

}  // namespace

void SetupInitialPosition() {
  std::memset(Game.BoardCells, 0, sizeof Game.BoardCells);
  for (int file = 0; file < 8; ++file) {
    Game.Cell(file) = {BackRank[file], White, 0};
    Game.Cell(16 + file) = {Pawn, White, 0};
    Game.Cell(96 + file) = {Pawn, Black, 0};
    Game.Cell(112 + file) = {BackRank[file], Black, 0};
  }
  RebuildPieceLists();
}

void RebuildPieceLists() {
  for (int square = 0; square <= 119; ++square) Game.Cell(square).index = 16;
  for (auto &list : Game.PieceList)
    for (PieceEntry &entry : list) entry.piece = Empty;
  Game.LastPiece[White] = Game.LastPiece[Black] = 255;
  Game.LastOfficer[White] = Game.LastOfficer[Black] = 255;

  for (uint8_t piece = King; piece <= Pawn; ++piece) {
    if (piece == Pawn) {
      Game.LastOfficer[White] = Game.LastPiece[White];
      Game.LastOfficer[Black] = Game.LastPiece[Black];
    }
    // Scan order: per file a..d, each square and its point reflection, so that
    // the two colours' lists come out symmetrical for symmetrical positions.
    for (int file = 0; file < 4; ++file) {
      for (int rank = 0; rank < 8; ++rank) {
        const int near = rank * 16 + file;
        for (const int square : {near, near ^ 0x77}) {
          BoardCell &cell = Game.Cell(square);
          if (cell.piece != piece) continue;
          const uint8_t index = ++Game.LastPiece[cell.colour];
          if (index >= 16) continue;  // unreachable for a checked board; never write past the list
          Game.PieceList[cell.colour][index] = {static_cast<uint8_t>(square), piece};
          cell.index = index;
        }
      }
    }
  }
}

void ClearHintAndScore() {
  Game.HintMove = NoMove;
  Game.LastScore = 0;
}

}  // namespace quillon

using namespace quillon;

extern "C" {

QUILLON_API uint8_t SetBoard(uint8_t side, const uint8_t *board) {
  if (!IsHoldableBoard(side, board)) return QUILLON_BAD_BOARD;

  // 1. All or nothing: a refused position leaves the previous game whole.
  const EngineState saved = Game;
  const SharedReadouts::Saved savedReadouts = Readouts.Snapshot();

  // 2-3. The position and the side to move.
  SetupInitialPosition();
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square)) continue;
    Game.Cell(square).piece = board[BufferOffset(square)];
    Game.Cell(square).colour = board[BufferOffset(square) + 1];
  }
  Game.SideToMove = side;
  Game.Opponent = side ^ 1;
  RebuildPieceLists();

  // 4. A fresh history that starts here, with no book.
  Game.RootSide = side;
  Readouts.SearchStatus = 0;
  ResetHistory();
  Game.BookLimit = 0;
  Game.InsufficientMaterial = 0;
  Game.NoResign = 0;
  Game.History(-1).captured = 1;  // GameStartMarker
  Game.MovesPlayed = 0;
  Game.ForgottenCastlingSquares = 0;  // a set-up position has no past
  Game.SetUpReversiblePlies = 0;
  Readouts.Nodes = 0;
  Game.Ply = -1;
  ClearHintAndScore();
  Readouts.MainLine[0] = PackMove(MoveWord{0, 0, KindNone, 0});
  Game.LineIsCurrent = 0;

  // 5. The side to move must not be able to take the other king.
  if (IsSquareAttacked(Game.SideToMove, Game.PieceList[Game.Opponent][0].square)) {
    Game = saved;
    Readouts.Restore(savedReadouts);
    return QUILLON_ATTACKS_KING;
  }
  return QUILLON_OK;
}

QUILLON_API uint8_t GetBoard(uint8_t *board) {
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square)) continue;
    board[BufferOffset(square)] = Game.Cell(square).piece;
    board[BufferOffset(square) + 1] = Game.Cell(square).colour;
  }
  return QUILLON_OK;
}

QUILLON_API uint8_t SetPlayer(uint8_t side) {
  // Any other value would index past the per-colour tables.
  if (side > Black) return QUILLON_OK;
  if (side != Game.SideToMove) Game.LineIsCurrent = 0;
  Game.SideToMove = side;
  Game.Opponent = side ^ 1;
  return QUILLON_OK;
}

QUILLON_API uint8_t GetPlayer(void) { return Game.SideToMove; }

}  // extern "C"
