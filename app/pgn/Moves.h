#pragma once

// The rules of chess over a Position, without the engine: the legal moves,
// check, and a line of coordinate moves written in SAN with move numbers.
// The engine's game is never touched, so this may run while the engine
// searches (the analysis panel turns a running search's line into SAN).
// The moves come as the engine's records of them, so that sanOf() and
// positionAfter() take them as they take the engine's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Fen.h"

namespace pgn {

// inCheck() (Fen.h) tells whether the side to move's king is attacked.

/// The legal moves of the side to move, as GetValidMoves would report them
/// for the same position: special kind, capture, captured piece and the
/// extra squares of castling and en passant filled in, a promotion once for
/// each piece. In no particular order.
std::vector<MoveRecord> legalMovesOf(const Position &position);

/// The legal move that the coordinate text ("e2e4", "e7e8q", castling as the
/// king's two squares) names in `position`, or nothing.
std::optional<MoveRecord> legalMoveOf(const Position &position, std::string_view coordinates);

/// The SAN of a line of coordinate moves played from `start`, with move
/// numbers: "12. Nf3 Bg4 13. h3", or "12... Bg4 13. h3" when Black moves
/// first. Check and mate signs included. The line stops before the first
/// move that is not legal where it stands, and after `maxMoves` moves.
std::string sanLine(const Position &start, const std::vector<std::string> &coordinates, size_t maxMoves = 64);

}  // namespace pgn
