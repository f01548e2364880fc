// Helpers shared by the engine's white-box tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillon.h"
#include "state.h"

namespace quillon::test {

// Sets the engine to a FEN position through SetBoard; fails the test if refused.
void LoadFen(std::string_view fen);

int SquareOf(std::string_view name);  // "e4" -> 52
std::string SquareName(int square);

// "e2e4", "b7a8q" for a promotion; castling and en passant as the king's or pawn's squares.
std::string MoveName(const MoveWord &move);
std::string Join(const std::vector<MoveWord> &moves);

// A move record from "e2e4" (or "e4", a bare destination), with "b7b8q" for a promotion choice.
MoveRecord Record(std::string_view text);
// Plays space-separated moves with SubmitMove; fails the test at the first refused one.
void Play(std::string_view moves);

// Pretends `move` was the game's last move, as the history would hold it.
void SetLastMove(const MoveWord &move);

// The move list GenerateMoves gives for the game position, in order.
std::vector<MoveWord> GenerateAtGamePosition();

}  // namespace quillon::test
