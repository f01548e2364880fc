/*
 * Drives the engine from text in the tests. FEN goes in through pgn::readFenFields and SetBoard,
 * coordinate moves through ParseMove and SubmitMove, and move words come back out as names. A
 * failed ASSERT inside these void helpers returns from the helper only; the calling test goes on.
 */
#include "support.h"

#include <gtest/gtest.h>

#include "Fen.h"
#include "movegen.h"
#include "quillon.h"

namespace quillon::test {

void LoadFen(std::string_view text) {
  pgn::Position position;
  std::string error;
  ASSERT_TRUE(pgn::readFenFields(text, position, error)) << error;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK) << text;
}

// Squares are rank * 16 + file, so "e4" is 3 * 16 + 4; the name itself is not checked.
int SquareOf(std::string_view name) { return (name[1] - '1') * 16 + (name[0] - 'a'); }

std::string SquareName(int square) {
  if (!OnBoard(square)) return "--";
  return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

std::string MoveName(const MoveWord &move) {
  std::string name = SquareName(move.from) + SquareName(move.to);
  // The promotion kinds from queen to knight index "qrbn" in that order.
  if (move.kind >= KindPromoteQueen && move.kind <= KindPromoteKnight) name += "qrbn"[move.kind - KindPromoteQueen];
  return name;
}

std::string Join(const std::vector<MoveWord> &moves) {
  std::string text;
  for (const MoveWord &move : moves) {
    if (!text.empty()) text += ' ';
    text += MoveName(move);
  }
  return text;
}

MoveRecord Record(std::string_view text) {
  MoveRecord record{};
  const std::string squares(text.substr(0, text.size() == 5 ? 4 : text.size()));
  EXPECT_EQ(ParseMove(squares.c_str(), &record), QUILLON_OK) << text;
  // A fifth letter's index in " kqrbn" becomes the piece, so "b7b8q" stores 2.
  if (text.size() == 5) record.piece = static_cast<uint8_t>(std::string_view(" kqrbn").find(text[4]));
  return record;
}

void Play(std::string_view moves) {
  while (!moves.empty()) {
    const size_t space = moves.find(' ');
    const std::string_view move = moves.substr(0, space);
    const MoveRecord record = Record(move);
    ASSERT_EQ(SubmitMove(&record), QUILLON_OK) << move;
    // Each move must also leave Game.Ply back at -1.
    ASSERT_EQ(Game.Ply, -1) << move;
    moves = space == std::string_view::npos ? std::string_view{} : moves.substr(space + 1);
  }
}

void SetLastMove(const MoveWord &move) {
  Game.History(-2) = Game.History(-1);
  Game.History(-1) = move;
}

std::vector<MoveWord> GenerateAtGamePosition() {
  // Ply is raised only for generation and lowered again, so Game.Ply is unchanged on return.
  ++Game.Ply;
  GenerateMoves();
  std::vector<MoveWord> moves;
  for (NextMove(); Game.CurrentMove.kind != KindNone; NextMove()) moves.push_back(Game.CurrentMove);
  --Game.Ply;
  return moves;
}

}  // namespace quillon::test
