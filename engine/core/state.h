// The engine's single game: every field the exports and the engine's parts
// share. One instance for the process, zero at load, cleared whole by NewGame.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace quillon {

enum Piece : uint8_t { Empty = 0, King = 1, Queen = 2, Rook = 3, Bishop = 4, Knight = 5, Pawn = 6 };
enum Colour : uint8_t { White = 0, Black = 1 };

enum MoveKind : uint8_t {
  KindNone = 0,
  // 1..6: a plain move of the piece with that code
  KindCastling = 7,
  KindPromoteQueen = 8,
  KindPromoteRook = 9,
  KindPromoteBishop = 10,
  KindPromoteKnight = 11,
  KindEnPassant = 12,
};

// The engine's 32-bit move. For castling, to and from are the king's squares;
// for en passant the taken pawn stands on to's file and from's rank.
struct MoveWord {
  uint8_t to;
  uint8_t from;
  uint8_t kind;
  uint8_t captured;
  friend bool operator==(const MoveWord &, const MoveWord &) = default;
};
static_assert(sizeof(MoveWord) == 4);

inline constexpr MoveWord NoMove{8, 8, KindNone, 0};

// MoveWords cross threads as plain 32-bit atomics, which every compiler keeps lock-free.
inline constexpr uint32_t PackMove(MoveWord move) { return std::bit_cast<uint32_t>(move); }
inline constexpr MoveWord UnpackMove(uint32_t bits) { return std::bit_cast<MoveWord>(bits); }

inline constexpr bool OnBoard(int square) { return (square & 0x88) == 0; }
inline constexpr int FileOf(int square) { return square & 7; }
inline constexpr int RankOf(int square) { return square >> 4; }

// LastOfficer and LastPiece are bytes with 255 for "none"; loops read them as
// signed so that "down to 0" runs no times then.
inline constexpr int LastIndex(uint8_t value) { return value == 255 ? -1 : value; }

struct BoardCell {
  uint8_t piece;  // 0 = empty; colour and index are stale on an empty cell
  uint8_t colour;
  uint8_t index;  // entry in the colour's piece list; 16 = none
  friend bool operator==(const BoardCell &, const BoardCell &) = default;
};

struct PieceEntry {
  uint8_t square;
  uint8_t piece;  // 0 once captured; the slot is kept for the piece's return
  friend bool operator==(const PieceEntry &, const PieceEntry &) = default;
};

inline constexpr int FirstCell = -33;  // cells below a1 let a stray lookup read empty
inline constexpr int CellCount = 119 - FirstCell + 1;
inline constexpr int HistoryLow = -124;
inline constexpr int HistoryHigh = 24;
inline constexpr int MainLineLength = 24;

// Room for every pseudo-legal list a position of at most 16 pieces a side can
// produce: a king's 8 moves and 15 queens' 27 each stay below this.
inline constexpr int MoveListSize = 448;

struct EngineState {
  // Position
  BoardCell BoardCells[CellCount];
  PieceEntry PieceList[2][16];
  uint8_t LastOfficer[2];
  uint8_t LastPiece[2];
  uint8_t SideToMove;
  uint8_t Opponent;
  uint8_t RootSide;

  // History
  int32_t Ply;
  MoveWord GameRecord[HistoryHigh - HistoryLow + 1];
  int32_t MovesPlayed;
  MoveWord ResolvedMove;
  // The corner and king squares (CastlingSquareBit) that a move arrived on or
  // left before it fell out of the history window: the window alone would
  // let such a king or rook count as unmoved again.
  uint8_t ForgottenCastlingSquares;
  // Reversible plies played before the set-up position (a FEN's halfmove
  // clock, at most 100), which the fifty-move count adds on reaching it.
  uint8_t SetUpReversiblePlies;

  // The move the search is trying; the search's generators fill it and move
  // scoring reads it.
  MoveWord CandidateMove;

  // The move list of the game position or of a search root
  MoveWord CurrentMove;
  MoveWord MoveList[MoveListSize + 1];  // counted from 1
  uint16_t MoveCount;
  uint16_t MoveIndex;

  // Game status
  int32_t LastScore;
  uint8_t InsufficientMaterial;
  uint8_t NoResign;

  // Search results that only the engine's own thread touches
  MoveWord HintMove;
  // MainLine was found by a search of the game position as it stands: a move
  // made or taken back, or another side to move, makes it another position's.
  uint8_t LineIsCurrent;
  int32_t FirstIterationValue;
  int32_t LegalRootMoves;

  // Opening book
  int32_t BookCursor;
  int32_t BookLimit;
  uint8_t BookMoveIndex;

  // What a piece is worth on each square in this search, per colour and piece
  // code; built by the root analysis at the start of every search.
  int32_t PieceSquareTable[2][7][CellCount];

  BoardCell &Cell(int square) { return BoardCells[square - FirstCell]; }
  const BoardCell &Cell(int square) const { return BoardCells[square - FirstCell]; }
  MoveWord &History(int index) { return GameRecord[index - HistoryLow]; }
  const MoveWord &History(int index) const { return GameRecord[index - HistoryLow]; }
  friend bool operator==(const EngineState &, const EngineState &) = default;
};

// What the window thread reads while a search runs on the engine thread.
// Kept apart from EngineState because atomics cannot be copied or cleared
// as plain bytes; Snapshot/Restore serve SetBoard's all-or-nothing rule.
struct SharedReadouts {
  std::atomic<int32_t> Nodes{0};
  std::atomic<uint8_t> SearchStatus{0};
  std::atomic<int32_t> Iteration{0};
  std::atomic<int32_t> MainLineValue{0};
  std::atomic<uint32_t> MainLine[MainLineLength]{};  // packed MoveWords
  std::atomic<uint32_t> RootMove{0};                 // the root move being searched
  std::atomic<uint8_t> MaxDepth{0};                  // iteration limit, 1..23
  std::atomic<uint8_t> AbortFlag{0};                 // the stop request
  std::atomic<bool> Searching{false};                // a search owns the position (Ply is not -1)

  struct Saved {
    int32_t Nodes, Iteration, MainLineValue;
    uint8_t SearchStatus, MaxDepth;
    MoveWord MainLine[MainLineLength];
  };
  Saved Snapshot() const;
  void Restore(const Saved &saved);
  void Clear();
};

extern EngineState Game;
extern SharedReadouts Readouts;

void ClearHintAndScore();

}  // namespace quillon
