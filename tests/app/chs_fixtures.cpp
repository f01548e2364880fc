/*
 * Builds ".chs" fixture bytes from moves played through the engine. Play resets the engine with
 * NewGame, turns each space-separated move into a pattern with Pattern, and submits it. After each
 * accepted move it keeps what GetLastMove reports and the board from EngineBoard. Header,
 * PositionFile and GameFile then lay those boards and records out as file bytes.
 */
#include "chs_fixtures.h"

#include <sstream>

#include "GameFile.h"

namespace fixtures {

namespace {

// Any other letter, "q" or an uppercase letter included, gives the queen code.
uint8_t PromotionCode(char letter) {
  switch (letter) {
    case 'r':
      return QUILLON_ROOK;
    case 'b':
      return QUILLON_BISHOP;
    case 'n':
      return QUILLON_KNIGHT;
    default:
      return QUILLON_QUEEN;
  }
}

}  // namespace

Board EngineBoard() {
  Board board{};
  GetBoard(board.data());
  return board;
}

MoveRecord Pattern(const std::string &move) {
  MoveRecord record{};
  // Text shorter than four characters returns the zeroed record.
  if (move.size() < 4) return record;
  // Files count from 1 and ranks are taken as digits, so "e2" gives file 5, rank 2.
  record.fromFile = static_cast<uint8_t>(move[0] - 'a' + 1);
  record.fromRank = static_cast<uint8_t>(move[1] - '0');
  record.toFile = static_cast<uint8_t>(move[2] - 'a' + 1);
  record.toRank = static_cast<uint8_t>(move[3] - '0');
  // Without a fifth letter the queen code is set even for a plain move like "e2e4".
  record.piece = move.size() > 4 ? PromotionCode(move[4]) : uint8_t{QUILLON_QUEEN};
  return record;
}

PlayedGame Play(const std::string &moves) {
  PlayedGame game;
  NewGame();
  std::istringstream in(moves);
  for (std::string move; in >> move;) {
    const MoveRecord pattern = Pattern(move);
    // The first refused move ends play; its text is kept and later moves are never tried.
    if (SubmitMove(&pattern) != QUILLON_OK) {
      game.refused = move;
      break;
    }
    MoveRecord made{};
    // The kept record is the one the engine reports, which may differ from the submitted pattern.
    GetLastMove(&made);
    game.records.push_back(made);
    game.boards.push_back(EngineBoard());
  }
  return game;
}

Bytes Header(bool position) {
  Bytes bytes(GameHeaderBytes, 0);
  const std::string text = "Kavrin stored game, any text";
  // The text is cut at the header's length and the rest stays zero.
  for (size_t i = 0; i < text.size() && i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  // Written after the text, so the marker wins even where the text reaches that offset.
  bytes[PositionMarkerOffset] = position ? PositionMarker : 'g';
  return bytes;
}

Bytes PositionFile(const Board &board, uint8_t side) {
  Bytes bytes = Header(true);
  bytes.insert(bytes.end(), board.begin(), board.end());
  bytes.push_back(side);
  return bytes;
}

Bytes GameFile(const std::vector<MoveRecord> &records, size_t trailer) {
  Bytes bytes = Header(false);
  bytes.insert(bytes.end(), GameSkippedBytes, 0xAA);
  for (const MoveRecord &record : records) {
    // Each record is copied as its raw in-memory bytes, so MoveRecord's layout is the layout on
    // file.
    const auto *raw = reinterpret_cast<const uint8_t *>(&record);
    bytes.insert(bytes.end(), raw, raw + sizeof record);
  }
  // The trailer is `trailer` bytes of 0x1A after the last record.
  bytes.insert(bytes.end(), trailer, 0x1A);
  return bytes;
}

const char *const WholeGameMoves =
    "e2e4 e7e6 e4e5 d7d5 e5d6 f8d6 d2d4 g8f6 g1f3 e8g8 f1d3 c7c5 e1g1 c5d4 f3d4 d8c7 f2f4 e6e5 d4b5 c7c5 "
    "g1h1 c8g4 d1e1 b8c6 h2h3 g4e6 c1e3 c5b4 e1b4 d6b4 f4e5 f6d5 e3f4 f7f6 e5f6 f8f6 b5c7 d5c7 f4c7 f6f1 "
    "d3f1 c6d4 f1d3 a8c8 c2c3 c8c7 c3d4 e6d5 h1g1 c7c1 g1f2 b4e1 f2e3 e1g3 d3f5 c1e1 e3d2 g7g6 f5g4 d5e4 "
    "g4d1 e4g2 b1a3 g2d5 a3b5 e1e4 d1f3 g3f4 d2c2 d5c6 f3e4 c6e4 c2c3 f4b8 a1e1 e4c6 c3b4 a7a6 b5c3 b8d6 "
    "b4b3 d6g3 e1e2 g3h4 d4d5 c6d7 e2e4 h4g3 h3h4 g3d6 a2a3 h7h5 a3a4 d7f5 e4d4 d6c5 d4c4 c5f8 c4c7 b7b6 "
    "c7c6 f8c5 a4a5 c5f2 a5b6 f2g3 b6b7 g8f7 d5d6 f5e6 b3a4 e6d7 b7b8q d7c6 a4a5 c6d7 b8d8 d7f5 b2b4 "
    "f5g4 c3e4 g3h4 d8h4 f7e6 h4e7 e6d5 e4f6 d5d4 f6g4 h5g4 d6d7 d4c4 e7e2 c4b3 d7d8q g6g5 d8d3";

}  // namespace fixtures
