// Feeds arbitrary bytes to the game-file reader and the debug position
// readers, and puts what they read into the engine. Besides any crash, hang
// or out-of-bounds access, a finding is a load after which the engine and
// the moves handed to the list are out of step.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "GameFile.h"
#include "TestSuite.h"

namespace {

using Board = std::array<uint8_t, QUILLON_BOARD_BYTES>;

Board EngineBoard() {
  Board board{};
  GetBoard(board.data());
  return board;
}

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void LoadAsGameFile(const uint8_t *data, size_t size) {
  GameFileContent content;
  std::string error;
  if (!ParseGameFile(data, size, content, error)) {
    Require(!error.empty());
    return;
  }
  std::vector<MoveRecord> listed;
  size_t scrolls = 0;
  bool lastScrolled = false;
  const GameFileLoad load = ApplyGameFile(content, [&](const MoveRecord &move, bool scroll) {
    listed.push_back(move);
    scrolls += scroll;
    lastScrolled = scroll;
  });
  const Board after = EngineBoard();
  const uint8_t side = GetPlayer();
  Require(load.SideToMove == side);

  if (load.Kind == GameFileKind::Position) {
    Require(listed.empty());
    Require(load.Messages.size() == (load.BoardResult == QUILLON_OK ? 0u : 1u));
    if (load.BoardResult != QUILLON_OK) {
      NewGame();
      Require(EngineBoard() == after && side == QUILLON_WHITE);
    }
    return;
  }

  // Every move played was listed once, the last of them scrolling, and the
  // listed moves replayed from the start give the engine's position.
  Require(listed.size() == load.MovesPlayed);
  Require(load.MoveRefused == (load.MovesPlayed < content.Moves.size()));
  Require(load.Messages.size() == (load.MoveRefused ? 1u : 0u));
  Require(listed.empty() ? scrolls == 0 : scrolls == 1 && lastScrolled);
  Require(side == static_cast<uint8_t>(load.MovesPlayed % 2));
  NewGame();
  for (const MoveRecord &move : listed) Require(SubmitMove(&move) == QUILLON_OK);
  Require(EngineBoard() == after);
}

void ReadAsTestSuite(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  TTestSuite suite;
  if (suite.ParsePositionLine(text)) (void)suite.SetParsedPosition();
  if (suite.LoadBuiltInPosition(text)) (void)suite.SetParsedPosition();
  if (size == 0) return;

  // The same bytes as a suite file; every call consumes a line or closes it.
  std::FILE *stream = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (!stream) return;
  if (suite.OpenTestSuite(stream)) (void)suite.SetParsedPosition();
  for (size_t calls = 0; suite.IsOpen(); ++calls) {
    Require(calls <= size);
    if (suite.NextTest()) (void)suite.SetParsedPosition();
    Require(suite.TestId.size() <= 9);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LoadAsGameFile(data, size);
  ReadAsTestSuite(data, size);
  return 0;
}
