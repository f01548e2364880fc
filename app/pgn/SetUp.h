#pragma once

// A position put into the engine as the start of a new game: the board and
// side by SetBoard, the castling rights, en-passant square and halfmove clock
// by the engine's extension, so that the engine allows exactly what the
// position allows and counts the fifty-move rule from the FEN's clock. The
// full-move number is no business of the engine's: the caller keeps both
// counters for what it writes (writeFen of positionAfter).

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
/// SetBoard and the position's castling rights and en-passant square; in
/// both, the halfmove clock. A
/// position that fails checkPosition() is refused before the engine hears of
/// it; the engine refuses one whose side not to move is in check. No engine
/// search may be running.
SetUpResult setUpPosition(const Position &position);

}  // namespace pgn
