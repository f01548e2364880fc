// The engine's compact move text: piece letter, capture mark, destination,
// new piece. Works on MoveRecords only, so it may run during a search.
#pragma once

namespace quillon {

// Indexed by piece code; a pawn's letter is a space. Process-wide, replaced
// only by SetNotation, kept across NewGame.
extern char PieceLetters[7];

}  // namespace quillon
