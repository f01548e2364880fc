// Writes a few PGN and FEN texts into a folder, as the first inputs of the
// fuzz run of the game-record readers: records_seeds <folder>.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Pgn.h"

namespace {

// The file is opened in binary so the "\r\n" endings and other bytes in the seeds are written
// exactly as given. A folder that cannot be opened, or a failed write, leaves the stream bad and
// returns false.
bool Write(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// A game played through the engine from `fen`, exported as the program would.
std::string Exported(const std::string &fen, const std::string &moves) {
  pgn::PgnGame game;
  std::string error;
  // An unreadable FEN yields an empty text, which main reports as a refused seed.
  if (!pgn::parseFen(fen, game.start, error)) return "";
  // The engine is set to the parsed start before any move is submitted, so the moves are played
  // from `fen`.
  pgn::setUpPosition(game.start);
  std::vector<MoveRecord> records;
  std::istringstream in(moves);
  for (std::string move; in >> move;) {
    MoveRecord pattern{};
    // Files and ranks count from 1, so "e2" gives file 5 and rank 2. Every move carries the queen
    // as its piece, and no fifth letter is read, so "c7d8q" is submitted the same way as "c7d8".
    pattern.fromFile = static_cast<uint8_t>(move[0] - 'a' + 1);
    pattern.fromRank = static_cast<uint8_t>(move[1] - '0');
    pattern.toFile = static_cast<uint8_t>(move[2] - 'a' + 1);
    pattern.toRank = static_cast<uint8_t>(move[3] - '0');
    pattern.piece = QUILLON_QUEEN;
    // The first refused move empties the whole seed rather than exporting part of a game.
    if (SubmitMove(&pattern) != QUILLON_OK) return "";
    records.emplace_back();
    // The engine's own record of each move is kept, and sanOfGame then renders the moves from
    // these records.
    GetLastMove(&records.back());
  }
  game.tags = {{"Event", "Kavrin game"}, {"White", "Quillon"}, {"Black", "seed"}, {"TimeControl", "300+2"}};
  game.san = pgn::sanOfGame(game.start, records);
  int32_t mateIn = 0;
  // The result comes from the engine's status after the last move and the side then to move.
  game.result = pgn::resultOfStatus(GetChessStatus(&mateIn), GetPlayer());
  return pgn::exportPgn(game);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: records_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string played = Exported(std::string(pgn::InitialFen),
                                      "e2e4 f7f5 e4e5 d7d5 e5d6 e8f7 d6c7 g8f6 c7d8q b8c6 g1f3 h7h6 f1c4 e7e6 e1g1 "
                                      "c6d8 f3e5 f7e8 c4b5 c8d7 e5d7 f6d7 d1h5 e8e7");
  const std::string setUp =
      Exported("r3k2r/pp3ppp/8/2pP4/8/5N2/PP3PPP/R3K2R w KQkq c6 0 15", "d5c6 e8g8 e1c1 a8c8 c1b1 c8c6");
  if (played.empty() || setUp.empty()) {
    std::fprintf(stderr, "records_seeds: the engine refused a seed move\n");
    return 1;
  }
  const std::string habits =
      "\xEF\xBB\xBF[Event \"Club\"]\r\n[White \"Smith, \\\"J\\\"\"]\r\n\r\n"
      "1. e4 {best} e5 ; note\r\n2. Nf3!? $1 (2. Nc3 Nf6 (2... Nc6)) 2... Nc6 3. Bb5 a6 4. 0-0 Nf6 5. d3 b5 6. Bb3 "
      "d6 7. a4 b4 8. c4 bxc3 e.p. 9. bxc3 *\r\n"
      "%escape\n[Event \"Two\"]\n1.d4 d5 2.c4 e6 1/2-1/2\n";
  bool ok = Write(folder + "/played.pgn", played);
  // Each Write comes before "&& ok", so it still runs after an earlier write has failed, and ok
  // ends false if any write failed.
  ok = Write(folder + "/setup.pgn", setUp) && ok;
  ok = Write(folder + "/habits.pgn", habits) && ok;
  ok = Write(folder + "/initial.fen", std::string(pgn::InitialFen) + "\n") && ok;
  ok = Write(folder + "/enpassant.fen", "8/1Q6/8/2k5/3Pp3/2K3B1/8/8 b - d3 0 1") && ok;
  ok = Write(folder + "/castling.fen", "r3k2r/8/8/8/1pP5/8/8/R3K2R b Qk c3 0 1") && ok;
  if (!ok) {
    std::fprintf(stderr, "records_seeds: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
