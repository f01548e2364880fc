// Writes a few game and position files into a folder, as the first inputs of
// the game-file fuzz run: chs_seeds <folder>.
#include <cstdio>
#include <fstream>
#include <string>

#include "chs_fixtures.h"

namespace {

bool Write(const std::string &path, const fixtures::Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream's state after the write covers both a failed open and a failed write.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: chs_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Both games are played before anything is written, so a refused fixture move leaves the folder
  // untouched.
  const fixtures::PlayedGame whole = fixtures::Play(fixtures::WholeGameMoves);
  const fixtures::PlayedGame opening = fixtures::Play("e2e4 e7e5 g1f3");
  if (!whole.refused.empty() || !opening.refused.empty()) {
    std::fprintf(stderr, "chs_seeds: the engine refused a fixture move\n");
    return 1;
  }
  bool ok = Write(folder + "/whole-game.chs", fixtures::GameFile(whole.records, 5));
  // The call comes before "&& ok" so every file is still attempted after an earlier failure.
  ok = Write(folder + "/opening.chs", fixtures::GameFile(opening.records, 1)) && ok;
  // The position is the board after g1f3, stored with side byte 1.
  ok = Write(folder + "/position.chs", fixtures::PositionFile(opening.boards.back(), 1)) && ok;
  if (!ok) {
    std::fprintf(stderr, "chs_seeds: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
