#pragma once

// Positions as FEN text, read and written in full (placement, side to move,
// castling, en passant, the two counters). Text only: nothing here calls the
// engine (SetUp.h puts a position into it), so the tools and the engine's
// own tests read their positions with this unit too.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon.h"

namespace pgn {

/// The engine's BoardBuffer: the (piece, colour) pair of file f and rank r
/// (0..7) at f * 16 + r * 2.
using Board = std::array<uint8_t, QUILLON_BOARD_BYTES>;

inline constexpr int boardOffset(int file, int rank) { return file * 16 + rank * 2; }

/// Castling rights, as bits of Position::castling.
enum CastlingRight : uint8_t {
  WhiteShort = 1,
  WhiteLong = 2,
  BlackShort = 4,
  BlackLong = 8,
};

struct Position {
  Board board{};
  uint8_t side = QUILLON_WHITE;
  uint8_t castling = 0;       ///< CastlingRight bits
  uint8_t enPassantFile = 0;  ///< 1..8: the file of the square a double step just skipped; 0: none
  int halfmoveClock = 0;      ///< plies since the last capture or pawn move
  int fullmoveNumber = 1;     ///< starts at 1, grows after each move of Black

  bool operator==(const Position &) const = default;
};

inline constexpr std::string_view InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

/// How a message quotes its input: the first 40 characters of `text` (a
/// UTF-8 sequence is never split), and "…" after them when there are more,
/// so that a huge token or field in a file gives a message a person can read.
std::string excerpt(std::string_view text);

/// The initial position, White to move, all four rights.
Position initialPosition();

/// True when the board, side and rights are those of the initial position (the
/// counters may differ): such a game can start with NewGame and use the book.
bool isInitialSetup(const Position &position);

/// Reads a FEN. The placement and the side to move are required; a missing
/// castling or en-passant field counts as "-", missing counters as 0 and 1.
/// Blanks around and between the fields are allowed, nothing else after them.
/// Besides the syntax, the position must pass checkPosition(). Returns true
/// and fills `position`, or returns false with a message naming the fault in
/// `error` ("Invalid FEN: ...") and leaves `position` alone.
bool parseFen(std::string_view text, Position &position, std::string &error);

/// The syntax of parseFen() alone: a board with no king or with seventeen
/// pieces, or a castling right whose rook is missing, is read as written. For
/// callers that hand the engine such boards on purpose, to see it refuse them.
bool readFenFields(std::string_view text, Position &position, std::string &error);

/// Whether `position` is one the engine can hold exactly: one king of each
/// colour, at most 16 pieces a colour, known piece codes, no pawn on the first
/// or last rank; every castling right with its king and rook on their start
/// squares, and an en-passant square with the pawn that has just passed it
/// (and the square it passed and the one it came from empty); counters from
/// 0 (1 for the move number) to 999999; the side to move in check from at
/// most two pieces, and from two only where one move can give both checks
/// ("Illegal position: ..."). Whether the side not to move is in check is the
/// engine's to say (setUpPosition). On false `error` says why.
bool checkPosition(const Position &position, std::string &error);

/// Whether the king of the side to move stands attacked; false when that
/// side has no king.
bool inCheck(const Position &position);

/// The placement field alone, rank 8 first.
std::string writePlacement(const Board &board);

/// Writes the six fields. The en-passant square is written after every double
/// step, whether or not a pawn can take, as the PGN standard's FEN does.
std::string writeFen(const Position &position);

/// The position after `move`, a record as the engine reports a legal move of
/// `before` (GetLastMove or GetValidMoves: special kind and extra squares
/// filled in). The rights lost are those of a king or rook that moves or is
/// taken. A record naming a square off the board leaves the position as it was.
Position positionAfter(const Position &before, const MoveRecord &move);

}  // namespace pgn
