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
#include <string>
#include <vector>

#include "chs_fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Board;
using fixtures::Bytes;

using fixtures::EngineBoard;
using fixtures::GameFile;
using fixtures::Header;
using fixtures::Pattern;
using fixtures::PlayedGame;
using fixtures::PositionFile;

// Resets the engine to a new game before reading its board, so calling this also discards whatever
// game the engine held.
Board InitialBoard() {
  NewGame();
  return EngineBoard();
}

// Each square takes two bytes, the piece and then its colour, and each file takes 16 bytes of
// eight ranks; for "e4" the offset is 4 * 16 + 3 * 2 = 70, so the piece goes to byte 70 and the
// colour to byte 71. The name must be a file letter a–h followed by a rank digit 1–8; nothing
// checks it.
void Put(Board &board, const char *square, uint8_t piece, uint8_t colour) {
  const size_t offset = static_cast<size_t>((square[0] - 'a') * 16 + (square[1] - '1') * 2);
  board[offset] = piece;
  board[offset + 1] = colour;
}

// An empty refused text means the engine accepted every move; a failure is reported but the game
// played so far is still returned.
PlayedGame Play(const std::string &moves) {
  PlayedGame game = fixtures::Play(moves);
  EXPECT_EQ(game.refused, "") << "the fixture's moves are legal";
  return game;
}

// Parses bytes that are meant to be valid; if parsing fails, the error is printed and the content
// comes back as it was default-built.
GameFileContent Parsed(const Bytes &bytes) {
  GameFileContent content;
  std::string error;
  EXPECT_TRUE(ParseGameFile(bytes.data(), bytes.size(), content, error)) << error;
  return content;
}

// What the window is given while a file is read.
struct ListedMove {
  // The record exactly as ApplyGameFile handed it to the callback.
  MoveRecord record;
  // The scroll flag passed with the record; the tests expect it set only for the last move listed.
  bool scroll;
  Board board;  // the engine's board when the move was listed
};

// The callback runs once per move the engine accepts and copies the engine's board at that moment,
// so each entry shows whether the engine was in step when the move was listed.
GameFileLoad Apply(const GameFileContent &content, std::vector<ListedMove> &listed) {
  return ApplyGameFile(content, [&](const MoveRecord &move, bool scroll) {
    listed.push_back({move, scroll, EngineBoard()});
  });
}

// Two records count as the same only if every byte of the struct matches.
bool SameRecord(const MoveRecord &a, const MoveRecord &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A fresh folder under the system temporary directory, removed with everything in it when the
// object goes out of scope.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the XXXXXX in place, so on success the buffer holds the created folder's
    // name; on failure the path stays empty.
    std::string pattern = (fs::temp_directory_path() / "kavrin-gamefile-XXXXXX").string();
    m_path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  // Writes the bytes in binary mode and returns the full path; write errors are not checked.
  std::string Write(const std::string &name, const Bytes &bytes) const {
    const std::string path = (m_path / name).string();
    // The stream is a temporary, so it is closed and its bytes flushed before the path is
    // returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path Path() const { return m_path; }

 private:
  fs::path m_path;
};

// Three half-moves with White's last, which leaves Black to move once all three are played.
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
  // Resets the engine, so the played records above are taken first.
  const Board initial = InitialBoard();
  Bytes shortPosition = PositionFile(initial, 0);
  // Dropping the final byte removes the side-to-move byte, which the parser must refuse.
  shortPosition.pop_back();
  Bytes longPosition = PositionFile(initial, 1);
  // Forty bytes after a full position file must be ignored without disturbing the board or the
  // side byte.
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
    // The table's counts show the rule: the last record is read only if at least one byte follows
    // it, so three records give two moves with no trailer, three with one trailer byte, and still
    // three with a 12-byte trailer.
    ASSERT_EQ(ParseGameFile(c.bytes.data(), c.bytes.size(), content, error), c.ok);
    if (!c.ok) {
      // Every short file, whether empty, cut off in the header or cut off before the side byte,
      // gives the same text.
      EXPECT_EQ(error, "Read beyond end of file");
      continue;
    }
    EXPECT_EQ(content.Kind, c.kind);
    ASSERT_EQ(content.Moves.size(), c.moves);
    // Records read must be the file's first records, in order.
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
  // Side byte 1 must come back as Black to move, with no moves listed and no messages.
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
  // Nothing stands on e3 to e7, so the rook on e2 attacks the king on e8, and side 0 gives the
  // move to White.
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
    // Each case starts from a game in progress, so the test shows that a refused board gives the
    // initial position rather than that game.
    Play("d2d4 d7d5");  // a game in progress, to be replaced
    GameFileContent content = Parsed(PositionFile(c.board, c.side));
    // Bytes parsed in memory carry no name, so one is set here for the message to quote.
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
  // One trailer byte lets the third record be read, so all three moves are played and Black is to
  // move.
  const GameFileLoad load = Apply(Parsed(GameFile(game.records, 1)), listed);
  EXPECT_EQ(load.MovesPlayed, 3u);
  EXPECT_FALSE(load.MoveRefused);
  EXPECT_TRUE(load.Messages.empty());
  EXPECT_EQ(load.SideToMove, QUILLON_BLACK);
  ASSERT_EQ(listed.size(), 3u);
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameRecord(listed[i].record, game.records[i]));
    // The board seen by the callback must be the board after that same move in the game played
    // here.
    EXPECT_EQ(listed[i].board, game.boards[i]);
    EXPECT_EQ(listed[i].scroll, i == 2);
  }

  // The record ending exactly at the end of the file is a trailer.
  listed.clear();
  // Without a trailer the third record is left unread, so two moves are played, White is to move,
  // and the second move is the one that scrolls.
  EXPECT_EQ(Apply(Parsed(GameFile(game.records, 0)), listed).MovesPlayed, 2u);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(listed[1].scroll);
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
  EXPECT_EQ(EngineBoard(), game.boards[1]);
}

// A record the engine refuses ends the reading: the moves before it stay
// played and listed, the last of them scrolls, and a message names the move.
TEST(GameFileLoad, RefusedMoveEndsTheGameThere) {
  // With every field zero, the record is expected to match more than one legal move, so the engine
  // refuses it as ambiguous.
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
    // A 3-byte trailer lets both added records be parsed, so any stop must come from the refusal,
    // not from the layout.
    GameFileContent content = Parsed(GameFile(records, 3));
    content.Name = "game.chs";

    std::vector<ListedMove> listed;
    const GameFileLoad load = Apply(content, listed);
    EXPECT_TRUE(load.MoveRefused);
    // The index counts from zero, so it equals the number of moves played before the refused one.
    EXPECT_EQ(load.RefusedIndex, game.records.size());
    EXPECT_EQ(load.RefusedResult, c.result);
    EXPECT_EQ(load.MovesPlayed, game.records.size());
    ASSERT_EQ(listed.size(), game.records.size());
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].scroll, i + 1 == listed.size());
    EXPECT_EQ(EngineBoard(), game.boards.empty() ? InitialBoard() : game.boards.back());
    // The side to move follows the count of played moves: two moves give 0, three give 1.
    EXPECT_EQ(load.SideToMove, static_cast<uint8_t>(game.records.size() % 2));
    ASSERT_EQ(load.Messages.size(), 1u);
    EXPECT_EQ(load.Messages[0].Text, c.text);
    EXPECT_EQ(load.Messages[0].Caption, "Kavrin");
  }
}

// A whole game of 69 moves with both castlings, an en-passant capture, two
// promotions and a mate at the end, read back move by move.
TEST(GameFileLoad, WholeGameReadsBackInStep) {
  const PlayedGame game = Play(fixtures::WholeGameMoves);
  // 137 half-moves: White's 69th move is the last one, so Black is to move and is mated.
  ASSERT_EQ(game.records.size(), 137u);
  int kinds[4] = {};
  // The low two bits of the special field classify the move; the labels below give 1 as en
  // passant, 2 as castling and 3 as promotion.
  for (const MoveRecord &record : game.records) ++kinds[record.special & 3];
  EXPECT_EQ(kinds[1], 1) << "en passant";
  EXPECT_EQ(kinds[2], 2) << "castling";
  EXPECT_EQ(kinds[3], 2) << "promotion";

  TempDir dir;
  // Five trailer bytes ensure the 137th record is read.
  const std::string path = dir.Write("whole game.chs", GameFile(game.records, 5));
  GameFileContent content;
  std::string error;
  ASSERT_TRUE(ReadGameFile(path, content, error)) << error;
  // Only the file's own name is kept, without its folder.
  EXPECT_EQ(content.Name, "whole game.chs");

  // A different game is set up first; loading must replace it entirely.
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
  // MoveToStr is given the buffer's size, 12 bytes, and must fit the move's text into it.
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
  // The same bytes are written under each name; the extension, or its absence, must not change how
  // they are read.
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
  // A named pipe, which the reader must refuse by its file type.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A folder whose name looks like a game file.
  fs::create_directory(dir.Path() / "folder.chs");
  struct Case {
    std::string path;
    const char *error;
  };
  // Each error is prefixed with the file's own name, not the whole path.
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
  // A file of exactly MaxGameFileBytes is read, so the limit includes its own value.
  EXPECT_TRUE(ReadGameFile(dir.Write("largest.chs", Bytes(MaxGameFileBytes, 0)), content, error)) << error;
}

TEST(GameFilePaths, FolderAndName) {
  struct Case {
    const char *path, *folder, *name;
  };
  // A folder never ends with a slash except the root "/", a bare name has an empty folder, and a
  // doubled slash before the name is dropped from the folder.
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
