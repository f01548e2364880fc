#pragma once

// A position put into the engine as the start of a new game: the board and
// side by SetBoard, the castling rights and en-passant square by the
// engine's extension, so that the engine allows exactly what the position
// allows. The counters are not the engine's business: its fifty-move and
// repetition counts start at the set-up position, and the caller keeps the
// FEN's counters (writeFen of positionAfter).

#include <string>

#include "Fen.h"

namespace pgn {

/// What setUpPosition() did.
struct SetUpResult {
  /// False: the engine refused the position and keeps the game it had;
  /// `message` says why. True: the engine plays exactly the position.
  bool accepted = false;
  std::string message;
};

/// NewGame for the initial setup (so the opening book is used), otherwise
/// SetBoard and the position's castling rights and en-passant square. A
/// position that fails checkPosition() is refused before the engine hears of
/// it; the engine refuses one whose side not to move is in check. No engine
/// search may be running.
SetUpResult setUpPosition(const Position &position);

}  // namespace pgn
