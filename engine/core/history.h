// The game record shared by the game (negative indexes) and the search line,
// game moves on top of MakeMove, and the resolution of a move record into
// one legal move.
#pragma once

#include <cstdint>

#include "quillon.h"
#include "state.h"

namespace quillon {

// The entry below the first move of a game that NewGame or SetBoard started.
inline constexpr MoveWord GameStartMarker{8, 8, KindNone, 1};

// The double step that SetEnPassantSquare puts before a set-up position. It
// was never played, so it is never taken back; no played move takes a king,
// so none looks like it.
inline constexpr bool IsSetUpStep(const MoveWord &move) { return move.kind == Pawn && move.captured == King; }

void ResetHistory();
// After a GameMakeMove at the game position: the new move becomes entry -1.
void ShiftHistory();
// At the start of a search: after retractions the remaining history moves up
// so that its newest move is entry -1 again.
void RebaseHistory();

// Neither writes the record: the caller keeps the move in GameRecord itself.
void GameMakeMove(const MoveWord &move);
void GameUnmakeMove(const MoveWord &move);

// A possibly incomplete move record as a pattern on the current board:
// absent squares are 8, the kind follows the piece on from.
MoveWord RecordToMoveWord(const MoveRecord &record);
void MoveWordToRecord(const MoveWord &move, MoveRecord &record);

// Does `move` fit `pattern` (kind, from, to; an absent square fits any)?
bool MatchesPattern(const MoveWord &move, const MoveWord &pattern);
// Resolves the pattern to one move of the side to move (Game.ResolvedMove).
// QUILLON_OK, QUILLON_NO_MATCH, QUILLON_KING_IN_CHECK or QUILLON_AMBIGUOUS.
uint8_t LookUpMove(const MoveWord &pattern);

}  // namespace quillon
