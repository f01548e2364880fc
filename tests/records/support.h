#pragma once

// Moves played and legal moves read through the engine's exports, in the
// coordinate form "e2e4", "e7e8q", for the game-record tests.

#include <set>
#include <string>
#include <vector>

#include "Fen.h"
#include "quillon.h"

namespace records_test {

// "e2e4", "b7b8q": the pattern SubmitMove takes.
MoveRecord Pattern(const std::string &move);

// The engine's legal moves in its current position, as coordinate texts.
std::set<std::string> LegalMoves();

// The coordinate text of a move record.
std::string Coordinates(const MoveRecord &move);

// Plays the blank-separated moves from a new game; returns the engine's
// records of them (GetLastMove), or stops with a test failure at the first
// move refused.
std::vector<MoveRecord> Play(const std::string &moves);

// The engine's board, with colour 0 on empty squares as Fen.h writes them.
pgn::Board EngineBoard();

}  // namespace records_test
