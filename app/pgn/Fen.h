#pragma once

// Positions as FEN text, read and written in full (placement, side to move,
// castling, en passant, the two counters), and set up in the engine.
//
// The engine keeps no castling or en-passant state of its own: it derives
// both from the moves it has seen (a king or rook that nothing arrived on
// since the game began may castle; a double step just played may be taken en
// passant). setUpPosition() therefore gives the engine a short history that
// leads to the position, so that its own rules allow exactly what the FEN
// allows.
//
// No Qt here: the UCI front end and the fuzz targets use this unit with the
// engine alone.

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

/// The initial position, White to move, all four rights.
Position initialPosition();

/// True when the board, side and rights are those of the initial position (the
/// counters may differ): such a game can start with NewGame and use the book.
bool isInitialSetup(const Position &position);

/// Reads a FEN. The placement and the side to move are required; a missing
/// castling or en-passant field counts as "-", missing counters as 0 and 1.
/// Blanks around and between the fields are allowed, nothing else after them.
/// Besides the syntax, the position must be one the engine can hold: one king
/// of each colour, at most 16 pieces a colour, no pawn on the first or last
/// rank; every castling right needs its king and rook on their start squares,
/// and an en-passant square needs the pawn that has just passed it. Returns
/// true and fills `position`, or returns false with a message naming the
/// fault in `error` ("Invalid FEN: ...") and leaves `position` alone.
bool parseFen(std::string_view text, Position &position, std::string &error);

/// Writes the six fields. The en-passant square is written after every double
/// step, whether or not a pawn can take, as the PGN standard's FEN does.
std::string writeFen(const Position &position);

/// The position after `move`, a record as the engine reports a legal move of
/// `before` (GetLastMove or GetValidMoves: special kind and extra squares
/// filled in). The rights lost are those of a king or rook that moves or is
/// taken. A record naming a square off the board leaves the position as it was.
Position positionAfter(const Position &before, const MoveRecord &move);

/// What setUpPosition() did.
struct SetUpResult {
  /// False: the engine refused the position and keeps the game it had;
  /// `message` says why.
  bool accepted = false;
  /// True when the engine allows exactly the castling and en-passant captures
  /// of the position. When false the engine plays the nearest position it can
  /// hold (the same board and side to move, with more castling rights or no
  /// en-passant capture) and `message` says what differs.
  bool exact = false;
  std::string message;
  /// The position the engine plays: the one asked for when `exact`, else the
  /// same board and counters with the rights and en-passant square it holds.
  Position played;
  /// The moves the engine was given to reach the position (its history now
  /// begins with them). A take-back must never retract more than the moves
  /// played after them.
  int preparatoryPlies = 0;
  /// How many of those the engine counts for its fifty-move and repetition
  /// rules. Where it can, the last preparatory move is a capture or a pawn
  /// move, so this is 0 and both counts start at the position itself, as after
  /// SetBoard.
  int countedPreparatoryPlies = 0;
};

/// Puts `position` into the engine as the start of a new game: NewGame for the
/// initial setup (so the opening book is used), otherwise SetBoard of a
/// prepared position and a few legal moves to the position, chosen so that the
/// engine's own rules give the position's castling rights and en-passant
/// square. No engine search may be running. The counters are not the engine's
/// business: the caller keeps them (writeFen of positionAfter).
SetUpResult setUpPosition(const Position &position);

}  // namespace pgn
