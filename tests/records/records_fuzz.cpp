// Feeds arbitrary text to the FEN and PGN readers and puts what they read
// into the engine. Besides any crash, hang or out-of-bounds access, a finding
// is a reading that does not survive being written out and read again, or an
// engine that does not stand where the reader says it does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Pgn.h"
#include "quillon_ext.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

pgn::Board EngineBoard() {
  pgn::Board board{};
  GetBoard(board.data());
  for (size_t i = 0; i < board.size(); i += 2)
    if (board[i] == QUILLON_EMPTY) board[i + 1] = 0;
  return board;
}

void ReadAsFen(std::string_view text) {
  pgn::Position position;
  std::string error;
  if (!pgn::parseFen(text, position, error)) {
    Require(!error.empty());
    return;
  }
  pgn::Position again;
  Require(pgn::parseFen(pgn::writeFen(position), again, error) && again == position);
  const pgn::SetUpResult setUp = pgn::setUpPosition(position);
  if (!setUp.accepted) {
    Require(!setUp.message.empty());
    return;
  }
  // Accepted means exactly the position: its board, side, rights and square.
  Require(setUp.message.empty());
  Require(EngineBoard() == position.board && GetPlayer() == position.side);
  Require(GetCastlingRights() == position.castling);
  uint8_t file = 0;
  uint8_t rank = 0;
  GetEnPassantSquare(&file, &rank);
  Require(file == position.enPassantFile);
}

pgn::Position Reached(const pgn::PgnLoad &load) {
  pgn::Position position = load.start;
  for (const MoveRecord &move : load.moves) position = pgn::positionAfter(position, move);
  return position;
}

void ReadAsPgn(std::string_view text) {
  const std::vector<pgn::PgnEntry> entries = pgn::scanPgn(text);
  for (size_t i = 0; i < entries.size() && i < 2; ++i) {
    const pgn::PgnLoad load = pgn::loadPgn(entries[i]);
    Require(load.moves.size() == load.san.size());
    Require(load.complete == (load.accepted && load.moves.size() == entries[i].moves.size()));
    if (!load.accepted) continue;
    const pgn::Position reached = Reached(load);
    Require(EngineBoard() == reached.board && GetPlayer() == reached.side);

    // Written out and read back: the same moves, to the same position.
    pgn::PgnGame game;
    game.tags = entries[i].tags;
    game.start = load.start;
    game.san = load.san;
    const std::vector<pgn::PgnEntry> back = pgn::scanPgn(pgn::exportPgn(game));
    Require(back.size() == 1 && back[0].moves == load.san);
    const pgn::PgnLoad again = pgn::loadPgn(back[0]);
    Require(again.accepted && again.complete && again.san == load.san);
    Require(pgn::writeFen(Reached(again)) == pgn::writeFen(reached));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  ReadAsFen(text);
  ReadAsPgn(text);
  const pgn::GameText read = pgn::readGameText(text);
  Require((read.kind == pgn::GameText::Kind::None) != read.error.empty());
  Require((read.kind == pgn::GameText::Kind::Pgn) != read.games.empty());
  return 0;
}
