/*
 * Test helpers that move between coordinate text and the engine's MoveRecord, and that drive the
 * engine through its exports. Play starts a new game and submits each move built by Pattern,
 * keeping what GetLastMove reports. LegalMoves lists GetValidMoves and turns each record back into
 * text through Coordinates. EngineBoard copies the engine's board. LegalMoves and EngineBoard read
 * whatever game the engine holds, so they describe the position Play or another caller left there.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace records_test {

MoveRecord Pattern(const std::string &move) {
  MoveRecord record{};
  if (move.size() < 4) return record;
  record.fromFile = static_cast<uint8_t>(move[0] - 'a' + 1);
  record.fromRank = static_cast<uint8_t>(move[1] - '0');
  record.toFile = static_cast<uint8_t>(move[2] - 'a' + 1);
  record.toRank = static_cast<uint8_t>(move[3] - '0');
  record.piece = QUILLON_QUEEN;
  if (move.size() > 4) {
    // A letter's position in "  qrbn" is its piece code, so 'q' gives 2 and 'n' gives 5; the two
    // leading blanks make code 0 and 1 unreachable, so an unknown fifth letter keeps the queen
    // default.
    const std::string letters = "  qrbn";
    const size_t code = letters.find(move[4]);
    if (code != std::string::npos && code >= 2) record.piece = static_cast<uint8_t>(code);
  }
  return record;
}

std::string Coordinates(const MoveRecord &move) {
  std::string text{static_cast<char>('a' + move.fromFile - 1), static_cast<char>('0' + move.fromRank),
                   static_cast<char>('a' + move.toFile - 1), static_cast<char>('0' + move.toRank)};
  // Only a record whose special is 3 gets a fifth letter, read from the same table Pattern uses,
  // so the two round-trip for promotions.
  if (move.special == 3) text += "  qrbn"[move.piece];
  return text;
}

std::set<std::string> LegalMoves() {
  MoveRecord pattern{};
  // One record more than the 450 the engine is allowed to fill stays zeroed, so the piece == 0
  // break below always finds an end.
  std::vector<MoveRecord> moves(451);
  GetValidMoves(&pattern, moves.data(), 450);
  std::set<std::string> texts;
  for (const MoveRecord &move : moves) {
    if (move.piece == 0) break;
    texts.insert(Coordinates(move));
  }
  return texts;
}

std::vector<MoveRecord> Play(const std::string &moves) {
  std::vector<MoveRecord> records;
  NewGame();
  std::istringstream in(moves);
  for (std::string move; in >> move;) {
    const MoveRecord pattern = Pattern(move);
    if (SubmitMove(&pattern) != QUILLON_OK) {
      ADD_FAILURE() << "the engine refused " << move;
      break;
    }
    MoveRecord made{};
    GetLastMove(&made);
    records.push_back(made);
  }
  return records;
}

pgn::Board EngineBoard() {
  pgn::Board board{};
  GetBoard(board.data());
  // An empty square's colour byte carries no meaning.
  for (size_t i = 0; i < board.size(); i += 2)
    if (board[i] == QUILLON_EMPTY) board[i + 1] = 0;
  return board;
}

}  // namespace records_test
