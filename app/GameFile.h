#pragma once

// Stored games and positions: the binary ".chs" files. A file holds either a
// position with the side to move, or the moves of a game from the initial
// position as 12-byte move records. Reading is split from playing: the file
// is read whole and checked first, so a file that cannot be read leaves the
// game on the board untouched; then its content goes into the engine, and the
// window lists each move the engine accepted while the engine stands right
// after it.
//
// No Qt here: the fuzz target builds this unit with the engine alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quillon.h"

// Layout of a ".chs" file.
inline constexpr size_t GameHeaderBytes = 34;
inline constexpr size_t PositionMarkerOffset = 27;  // 'P' in a position file
inline constexpr uint8_t PositionMarker = 0x50;
inline constexpr size_t PositionFileBytes = GameHeaderBytes + QUILLON_BOARD_BYTES + 1;
inline constexpr size_t GameSkippedBytes = 8;  // after the header of a game file
inline constexpr size_t MoveRecordBytes = 12;
// Far beyond any game (a legal game ends within some 12,000 half-moves, 144 kB);
// a larger file is refused before it is read into memory.
inline constexpr size_t MaxGameFileBytes = size_t{1} << 20;

enum class GameFileKind { Position, Game };

// What a file holds.
struct GameFileContent {
  GameFileKind Kind = GameFileKind::Game;
  std::array<uint8_t, QUILLON_BOARD_BYTES> Board{};  // position file: the BoardBuffer
  uint8_t Side = 0;                                  // position file: side to move byte
  std::vector<MoveRecord> Moves;                     // game file: records in playing order
  std::string Name;                                  // file name without folder, for messages
};

// Splits the bytes of a file. Returns false, with the text of the read error
// in `error`, when the file ends before its header (34 bytes) or, for a
// position file, before the board and the side byte are complete. A game
// file's records are read while more than 12 bytes remain; the last 12 bytes
// or fewer are a trailer.
bool ParseGameFile(const uint8_t *data, size_t size, GameFileContent &content, std::string &error);

// Reads the file at `path` (a plain file of at most MaxGameFileBytes) and
// splits it. On failure `error` is the message to show: the file name and the
// system's text ("No such file or directory", "Read beyond end of file", ...).
bool ReadGameFile(const std::string &path, GameFileContent &content, std::string &error);

// A message box to show once the window shows the loaded game.
struct GameFileMessage {
  std::string Text;
  std::string Caption;
};

// What ApplyGameFile did to the engine.
struct GameFileLoad {
  GameFileKind Kind = GameFileKind::Game;
  // Game file: records the engine played and the window listed, from the start.
  size_t MovesPlayed = 0;
  // Game file: the index of the first record the engine refused and its
  // SubmitMove result; the records from there on were not played.
  bool MoveRefused = false;
  size_t RefusedIndex = 0;
  uint8_t RefusedResult = QUILLON_OK;
  // Position file: SetBoard's result; on 12 or 13 the engine keeps the
  // initial position with White to move.
  uint8_t BoardResult = QUILLON_OK;
  // The engine's side to move after loading, for TurnSide.
  uint8_t SideToMove = QUILLON_WHITE;
  std::vector<GameFileMessage> Messages;
};

// Called for every move the engine accepted, with the engine's own record of
// it (GetLastMove), while the engine's position is the one right after it.
// `scroll` is true for the last move played and for no other.
using GameFileMoveSink = std::function<void(const MoveRecord &move, bool scroll)>;

// Starts a new game in the engine (NewGame) and puts the content in: a
// position through SetBoard, or the moves one by one through SubmitMove,
// stopping at the first one the engine refuses. The moves before it stay
// played and listed, and a message says which move could not be played.
// No engine search may be running.
GameFileLoad ApplyGameFile(const GameFileContent &content, const GameFileMoveSink &listMove);

// The folder LastGameFolder keeps for a game file: the path without its last
// component and without a trailing slash, except for the root "/" itself; ""
// for a bare file name.
std::string GameFolderOf(const std::string &path);

// The name shown in the caption: the path's last component.
std::string GameFileNameOf(const std::string &path);
