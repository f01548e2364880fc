// Feeds arbitrary text to the FEN and PGN readers (the whole games and the
// index a chooser lists) and puts what they read into the engine. Besides any crash, hang or out-of-bounds access, a
// finding is a reading that does not survive being written out and read again, or an engine that does not stand where
// the reader says it does.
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

// The index a chooser lists: games in order inside the text, and each game
// read whole from it saying what the index says, its moves then played.
void ReadAsIndex(std::string_view text) {
  const pgn::GameText read = pgn::readGameText(text);
  Require((read.kind == pgn::GameText::Kind::None) != read.error.empty());
  Require((read.kind == pgn::GameText::Kind::Pgn) != read.games.empty());
  if (read.kind != pgn::GameText::Kind::Pgn) return;
  Require(read.text == text);
  size_t end = 0;
  for (size_t i = 0; i < read.games.size(); ++i) {
    const pgn::PgnIndexEntry &entry = read.games[i];
    Require(entry.text.at >= end && entry.text.size <= text.size() - entry.text.at);
    end = entry.text.at + entry.text.size;
    // A tag the game lacks has an empty span at 0.
    for (const pgn::TextSpan &span : {entry.white, entry.black, entry.date})
      Require((span.at == 0 && span.size == 0) || (span.at >= entry.text.at && span.at + span.size <= end));
    if (i >= 3) continue;
    const pgn::PgnEntry game = read.game(i);
    Require(game.moves.size() == entry.plies && game.result == entry.result);
    Require(game.tag("White") == read.value(entry.white) && game.tag("Black") == read.value(entry.black) &&
            game.tag("Date") == read.value(entry.date));
    const pgn::PgnLoad load = pgn::loadPgn(game);
    Require(load.moves.size() == load.san.size());
    Require(load.message.substr(0, entry.note.size()) == entry.note);
  }
  Require(read.game(read.games.size()).moves.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  ReadAsFen(text);
  ReadAsPgn(text);
  ReadAsIndex(text);
  return 0;
}
