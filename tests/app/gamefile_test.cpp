// Game and position files: the layout, the engine's answers and the messages.
// Every fixture is written here from moves played through the engine, so the
// bytes are what the program itself would have stored.
#include "GameFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Board = std::array<uint8_t, QUILLON_BOARD_BYTES>;
using Bytes = std::vector<uint8_t>;

Board EngineBoard() {
  Board board{};
  GetBoard(board.data());
  return board;
}

Board InitialBoard() {
  NewGame();
  return EngineBoard();
}

void Put(Board &board, const char *square, uint8_t piece, uint8_t colour) {
  const size_t offset = static_cast<size_t>((square[0] - 'a') * 16 + (square[1] - '1') * 2);
  board[offset] = piece;
  board[offset + 1] = colour;
}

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

// "e2e4", "b7b8q": the pattern SubmitMove takes.
MoveRecord Pattern(const std::string &move) {
  MoveRecord record{};
  record.fromFile = static_cast<uint8_t>(move[0] - 'a' + 1);
  record.fromRank = static_cast<uint8_t>(move[1] - '0');
  record.toFile = static_cast<uint8_t>(move[2] - 'a' + 1);
  record.toRank = static_cast<uint8_t>(move[3] - '0');
  record.piece = move.size() > 4 ? PromotionCode(move[4]) : uint8_t{QUILLON_QUEEN};
  return record;
}

// A game played through the engine: the records it reports for each move,
// as the program stores them, and the board after each move.
struct PlayedGame {
  std::vector<MoveRecord> records;
  std::vector<Board> boards;
};

PlayedGame Play(const std::string &moves) {
  PlayedGame game;
  NewGame();
  std::istringstream in(moves);
  for (std::string move; in >> move;) {
    const MoveRecord pattern = Pattern(move);
    EXPECT_EQ(SubmitMove(&pattern), QUILLON_OK) << move;
    MoveRecord made{};
    GetLastMove(&made);
    game.records.push_back(made);
    game.boards.push_back(EngineBoard());
  }
  return game;
}

// The 34-byte header: some text, with byte 27 telling the kind.
Bytes Header(bool position) {
  Bytes bytes(GameHeaderBytes, 0);
  const std::string text = "Kavrin stored game, any text";
  for (size_t i = 0; i < text.size() && i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i]);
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
    const auto *raw = reinterpret_cast<const uint8_t *>(&record);
    bytes.insert(bytes.end(), raw, raw + sizeof record);
  }
  bytes.insert(bytes.end(), trailer, 0x1A);
  return bytes;
}

GameFileContent Parsed(const Bytes &bytes) {
  GameFileContent content;
  std::string error;
  EXPECT_TRUE(ParseGameFile(bytes.data(), bytes.size(), content, error)) << error;
  return content;
}

// What the window is given while a file is read.
struct ListedMove {
  MoveRecord record;
  bool scroll;
  Board board;  // the engine's board when the move was listed
};

GameFileLoad Apply(const GameFileContent &content, std::vector<ListedMove> &listed) {
  return ApplyGameFile(content, [&](const MoveRecord &move, bool scroll) {
    listed.push_back({move, scroll, EngineBoard()});
  });
}

bool SameRecord(const MoveRecord &a, const MoveRecord &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kavrin-gamefile-XXXXXX").string();
    m_path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  std::string Write(const std::string &name, const Bytes &bytes) const {
    const std::string path = (m_path / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path Path() const { return m_path; }

 private:
  fs::path m_path;
};

const char *const OpeningMoves = "e2e4 e7e5 g1f3";

}  // namespace

// How many bytes a file needs and how many records it holds.
TEST(GameFileLayout, RecordsAreReadWhileMoreThanTwelveBytesRemain) {
  const std::vector<MoveRecord> three = Play(OpeningMoves).records;
  struct Case {
    const char *name;
    Bytes bytes;
    bool ok;
    GameFileKind kind;
    size_t moves;
  };
  const Board initial = InitialBoard();
  Bytes shortPosition = PositionFile(initial, 0);
  shortPosition.pop_back();
  Bytes longPosition = PositionFile(initial, 1);
  longPosition.insert(longPosition.end(), 40, 0x33);
  const Case cases[] = {
      {"empty file", {}, false, GameFileKind::Game, 0},
      {"header cut short", Bytes(GameHeaderBytes - 1, 0), false, GameFileKind::Game, 0},
      {"header only", Header(false), true, GameFileKind::Game, 0},
      {"header and skipped bytes", GameFile({}, 0), true, GameFileKind::Game, 0},
      {"one record ending at the end", GameFile({three[0]}, 0), true, GameFileKind::Game, 0},
      {"one record and a trailer byte", GameFile({three[0]}, 1), true, GameFileKind::Game, 1},
      {"three records ending at the end", GameFile(three, 0), true, GameFileKind::Game, 2},
      {"three records and a trailer byte", GameFile(three, 1), true, GameFileKind::Game, 3},
      {"three records and a 12-byte trailer", GameFile(three, 12), true, GameFileKind::Game, 3},
      {"position without its side byte", shortPosition, false, GameFileKind::Position, 0},
      {"position with bytes after it", longPosition, true, GameFileKind::Position, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GameFileContent content;
    std::string error;
    ASSERT_EQ(ParseGameFile(c.bytes.data(), c.bytes.size(), content, error), c.ok);
    if (!c.ok) {
      EXPECT_EQ(error, "Read beyond end of file");
      continue;
    }
    EXPECT_EQ(content.Kind, c.kind);
    ASSERT_EQ(content.Moves.size(), c.moves);
    for (size_t i = 0; i < c.moves; ++i) EXPECT_TRUE(SameRecord(content.Moves[i], three[i]));
  }
  const GameFileContent position = Parsed(longPosition);
  EXPECT_EQ(position.Board, initial);
  EXPECT_EQ(position.Side, 1);
}

TEST(GameFileLoad, PositionFileWithBlackToMove) {
  // Black to move, not in the initial position.
  Board board{};
  Put(board, "e1", QUILLON_KING, QUILLON_WHITE);
  Put(board, "a2", QUILLON_PAWN, QUILLON_WHITE);
  Put(board, "d5", QUILLON_ROOK, QUILLON_WHITE);
  Put(board, "g8", QUILLON_KING, QUILLON_BLACK);
  Put(board, "h7", QUILLON_PAWN, QUILLON_BLACK);

  std::vector<ListedMove> listed;
  const GameFileLoad load = Apply(Parsed(PositionFile(board, 1)), listed);
  EXPECT_EQ(load.Kind, GameFileKind::Position);
  EXPECT_EQ(load.BoardResult, QUILLON_OK);
  EXPECT_EQ(load.SideToMove, QUILLON_BLACK);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  EXPECT_EQ(EngineBoard(), board);
  EXPECT_TRUE(listed.empty());
  EXPECT_TRUE(load.Messages.empty());
}

// A board the engine refuses leaves the new game's initial position, White to
// move, whatever the engine held before, and says so.
TEST(GameFileLoad, RefusedPositionStartsFromTheInitialPosition) {
  Board attacked{};  // White to move could take the king on e8
  Put(attacked, "e1", QUILLON_KING, QUILLON_WHITE);
  Put(attacked, "e2", QUILLON_ROOK, QUILLON_WHITE);
  Put(attacked, "e8", QUILLON_KING, QUILLON_BLACK);
  Board kingless{};
  Put(kingless, "e2", QUILLON_ROOK, QUILLON_WHITE);
  Put(kingless, "e8", QUILLON_KING, QUILLON_BLACK);
  Board sound{};
  Put(sound, "e1", QUILLON_KING, QUILLON_WHITE);
  Put(sound, "e8", QUILLON_KING, QUILLON_BLACK);
  struct Case {
    const char *name;
    Board board;
    uint8_t side;
    uint8_t result;
    const char *why;
  };
  const Case cases[] = {
      {"side to move attacks the king", attacked, 0, QUILLON_ATTACKS_KING, "could capture the other king"},
      {"white has no king", kingless, 1, QUILLON_BAD_BOARD, "one king of each colour"},
      {"side byte 2", sound, 2, QUILLON_BAD_BOARD, "neither White nor Black"},
  };
  const Board initial = InitialBoard();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Play("d2d4 d7d5");  // a game in progress, to be replaced
    GameFileContent content = Parsed(PositionFile(c.board, c.side));
    content.Name = "broken.chs";
    std::vector<ListedMove> listed;
    const GameFileLoad load = Apply(content, listed);
    EXPECT_EQ(load.BoardResult, c.result);
    EXPECT_EQ(load.SideToMove, QUILLON_WHITE);
    EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
    EXPECT_EQ(EngineBoard(), initial);
    ASSERT_EQ(load.Messages.size(), 1u);
    EXPECT_EQ(load.Messages[0].Caption, "Kavrin");
    const std::string &text = load.Messages[0].Text;
    EXPECT_NE(text.find("The position in \"broken.chs\" is invalid"), std::string::npos) << text;
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
    EXPECT_NE(text.find("initial position"), std::string::npos) << text;
  }
}

// Three records and a trailer byte: three moves, only the last one scrolls,
// and Black is to move next.
TEST(GameFileLoad, GameMovesAreListedInStepWithTheEngine) {
  const PlayedGame game = Play(OpeningMoves);
  std::vector<ListedMove> listed;
  const GameFileLoad load = Apply(Parsed(GameFile(game.records, 1)), listed);
  EXPECT_EQ(load.MovesPlayed, 3u);
  EXPECT_FALSE(load.MoveRefused);
  EXPECT_TRUE(load.Messages.empty());
  EXPECT_EQ(load.SideToMove, QUILLON_BLACK);
  ASSERT_EQ(listed.size(), 3u);
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameRecord(listed[i].record, game.records[i]));
    EXPECT_EQ(listed[i].board, game.boards[i]);
    EXPECT_EQ(listed[i].scroll, i == 2);
  }

  // The record ending exactly at the end of the file is a trailer.
  listed.clear();
  EXPECT_EQ(Apply(Parsed(GameFile(game.records, 0)), listed).MovesPlayed, 2u);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(listed[1].scroll);
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
  EXPECT_EQ(EngineBoard(), game.boards[1]);
}

// A record the engine refuses ends the reading: the moves before it stay
// played and listed, the last of them scrolls, and a message names the move.
TEST(GameFileLoad, RefusedMoveEndsTheGameThere) {
  MoveRecord anything{};  // every field 0: matches every move
  struct Case {
    const char *name;
    std::string before;
    MoveRecord refused;
    uint8_t result;
    const char *text;
  };
  const Case cases[] = {
      {"no such move", "e2e4 e7e5", Pattern("e4e5"), QUILLON_NO_MATCH,
       "Move 2 of White (e4-e5) in \"game.chs\" could not be played: no move of the side to move matches it. "
       "The game was read up to the move before it."},
      {"king left in check", "e2e4 f7f6 d1h5", Pattern("a7a6"), QUILLON_KING_IN_CHECK,
       "Move 2 of Black (a7-a6) in \"game.chs\" could not be played: it would leave the mover's king in check. "
       "The game was read up to the move before it."},
      {"first move ambiguous", "", anything, QUILLON_AMBIGUOUS,
       "Move 1 of White (?-?) in \"game.chs\" could not be played: it matches more than one move. "
       "No move of the game was read."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game = Play(c.before);
    std::vector<MoveRecord> records = game.records;
    records.push_back(c.refused);
    records.push_back(Pattern("g1f3"));  // never reached
    GameFileContent content = Parsed(GameFile(records, 3));
    content.Name = "game.chs";

    std::vector<ListedMove> listed;
    const GameFileLoad load = Apply(content, listed);
    EXPECT_TRUE(load.MoveRefused);
    EXPECT_EQ(load.RefusedIndex, game.records.size());
    EXPECT_EQ(load.RefusedResult, c.result);
    EXPECT_EQ(load.MovesPlayed, game.records.size());
    ASSERT_EQ(listed.size(), game.records.size());
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].scroll, i + 1 == listed.size());
    EXPECT_EQ(EngineBoard(), game.boards.empty() ? InitialBoard() : game.boards.back());
    EXPECT_EQ(load.SideToMove, static_cast<uint8_t>(game.records.size() % 2));
    ASSERT_EQ(load.Messages.size(), 1u);
    EXPECT_EQ(load.Messages[0].Text, c.text);
    EXPECT_EQ(load.Messages[0].Caption, "Kavrin");
  }
}

// A whole game of 69 moves with both castlings, an en-passant capture, two
// promotions and a mate at the end, read back move by move.
TEST(GameFileLoad, WholeGameReadsBackInStep) {
  const char *const moves =
      "e2e4 e7e6 e4e5 d7d5 e5d6 f8d6 d2d4 g8f6 g1f3 e8g8 f1d3 c7c5 e1g1 c5d4 f3d4 d8c7 f2f4 e6e5 d4b5 c7c5 "
      "g1h1 c8g4 d1e1 b8c6 h2h3 g4e6 c1e3 c5b4 e1b4 d6b4 f4e5 f6d5 e3f4 f7f6 e5f6 f8f6 b5c7 d5c7 f4c7 f6f1 "
      "d3f1 c6d4 f1d3 a8c8 c2c3 c8c7 c3d4 e6d5 h1g1 c7c1 g1f2 b4e1 f2e3 e1g3 d3f5 c1e1 e3d2 g7g6 f5g4 d5e4 "
      "g4d1 e4g2 b1a3 g2d5 a3b5 e1e4 d1f3 g3f4 d2c2 d5c6 f3e4 c6e4 c2c3 f4b8 a1e1 e4c6 c3b4 a7a6 b5c3 b8d6 "
      "b4b3 d6g3 e1e2 g3h4 d4d5 c6d7 e2e4 h4g3 h3h4 g3d6 a2a3 h7h5 a3a4 d7f5 e4d4 d6c5 d4c4 c5f8 c4c7 b7b6 "
      "c7c6 f8c5 a4a5 c5f2 a5b6 f2g3 b6b7 g8f7 d5d6 f5e6 b3a4 e6d7 b7b8q d7c6 a4a5 c6d7 b8d8 d7f5 b2b4 "
      "f5g4 c3e4 g3h4 d8h4 f7e6 h4e7 e6d5 e4f6 d5d4 f6g4 h5g4 d6d7 d4c4 e7e2 c4b3 d7d8q g6g5 d8d3";
  const PlayedGame game = Play(moves);
  ASSERT_EQ(game.records.size(), 137u);
  int kinds[4] = {};
  for (const MoveRecord &record : game.records) ++kinds[record.special & 3];
  EXPECT_EQ(kinds[1], 1) << "en passant";
  EXPECT_EQ(kinds[2], 2) << "castling";
  EXPECT_EQ(kinds[3], 2) << "promotion";

  TempDir dir;
  const std::string path = dir.Write("whole game.chs", GameFile(game.records, 5));
  GameFileContent content;
  std::string error;
  ASSERT_TRUE(ReadGameFile(path, content, error)) << error;
  EXPECT_EQ(content.Name, "whole game.chs");

  Play("d2d4");  // whatever was on the board before is forgotten
  std::vector<ListedMove> listed;
  const GameFileLoad load = Apply(content, listed);
  EXPECT_EQ(load.MovesPlayed, game.records.size());
  EXPECT_TRUE(load.Messages.empty());
  ASSERT_EQ(listed.size(), game.records.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameRecord(listed[i].record, game.records[i]));
    EXPECT_EQ(listed[i].board, game.boards[i]);
    EXPECT_EQ(listed[i].scroll, i + 1 == listed.size());
  }
  EXPECT_EQ(EngineBoard(), game.boards.back());
  EXPECT_EQ(load.SideToMove, QUILLON_BLACK);
  int32_t mateIn = 0;
  EXPECT_EQ(GetChessStatus(&mateIn), 2) << "checkmate";
  char text[12] = {};
  MoveRecord last{};
  GetLastMove(&last);
  ASSERT_EQ(MoveToStr(&last, text, sizeof text), QUILLON_OK);
  EXPECT_STREQ(text, "Qd3");
}

// The name does not matter: a dropped file is read for what it holds.
TEST(GameFileRead, AnyExtensionIsRead) {
  TempDir dir;
  const PlayedGame game = Play(OpeningMoves);
  for (const char *name : {"game.chs", "game.txt", "game"}) {
    SCOPED_TRACE(name);
    GameFileContent content;
    std::string error;
    ASSERT_TRUE(ReadGameFile(dir.Write(name, GameFile(game.records, 1)), content, error)) << error;
    EXPECT_EQ(content.Name, name);
    EXPECT_EQ(content.Moves.size(), 3u);
  }
}

// Files that cannot be read give the system's text and nothing to load.
TEST(GameFileRead, UnreadableFilesGiveTheSystemText) {
  TempDir dir;
  const std::string fifo = (dir.Path() / "pipe.chs").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder.chs");
  struct Case {
    std::string path;
    const char *error;
  };
  const Case cases[] = {
      {(dir.Path() / "missing.chs").string(), "missing.chs: No such file or directory"},
      {(dir.Path() / "folder.chs").string(), "folder.chs: Is a directory"},
      {fifo, "pipe.chs: Not a plain file"},  // and no wait for a writer
      {dir.Write("short.chs", Bytes(20, 0)), "short.chs: Read beyond end of file"},
      {dir.Write("huge.chs", Bytes(MaxGameFileBytes + 1, 0)), "huge.chs: File too large"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    GameFileContent content;
    std::string error;
    EXPECT_FALSE(ReadGameFile(c.path, content, error));
    EXPECT_EQ(error, c.error);
  }
  GameFileContent content;
  std::string error;
  EXPECT_TRUE(ReadGameFile(dir.Write("largest.chs", Bytes(MaxGameFileBytes, 0)), content, error)) << error;
}

TEST(GameFilePaths, FolderAndName) {
  struct Case {
    const char *path, *folder, *name;
  };
  const Case cases[] = {
      {"/home/ann/games/opera.chs", "/home/ann/games", "opera.chs"},
      {"/opera.chs", "/", "opera.chs"},
      {"opera.chs", "", "opera.chs"},
      {"games/opera.chs", "games", "opera.chs"},
      {"/home/ann//opera.chs", "/home/ann", "opera.chs"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GameFolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(GameFileNameOf(c.path), c.name) << c.path;
  }
}
