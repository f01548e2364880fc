#include "GameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char *const MessageCaption = "Kavrin";

// The text of a read that ran past the end of the file.
const char *const EndOfFileText = "Read beyond end of file";

std::string Quoted(const std::string &name) { return name.empty() ? std::string("the file") : '"' + name + '"'; }

std::string ReadError(const std::string &name, const std::string &text) {
  return (name.empty() ? std::string() : name + ": ") + text;
}

std::string SquareText(uint8_t file, uint8_t rank) {
  if (file < 1 || file > 8 || rank < 1 || rank > 8) return "?";
  return {static_cast<char>('a' + file - 1), static_cast<char>('0' + rank)};
}

std::string RefusalReason(uint8_t result) {
  switch (result) {
    case QUILLON_NO_MATCH:
      return "no move of the side to move matches it";
    case QUILLON_KING_IN_CHECK:
      return "it would leave the mover's king in check";
    case QUILLON_AMBIGUOUS:
      return "it matches more than one move";
    default:
      return "the engine refused it (code " + std::to_string(result) + ")";
  }
}

std::string RefusedMoveText(const GameFileContent &content, size_t index, uint8_t result) {
  const MoveRecord &move = content.Moves[index];
  // Game files start from the initial position, so White plays the even records.
  const std::string side = index % 2 == 0 ? "White" : "Black";
  std::string text = "Move " + std::to_string(index / 2 + 1) + " of " + side + " (" +
                     SquareText(move.fromFile, move.fromRank) + "-" + SquareText(move.toFile, move.toRank) + ") in " +
                     Quoted(content.Name) + " could not be played: " + RefusalReason(result) + ".";
  text += index == 0 ? " No move of the game was read." : " The game was read up to the move before it.";
  return text;
}

std::string RefusedPositionText(const GameFileContent &content, uint8_t result) {
  std::string why;
  if (content.Side > 1)
    why = "its side to move is neither White nor Black";
  else if (result == QUILLON_ATTACKS_KING)
    why = "the side to move could capture the other king";
  else
    why = "it needs one king of each colour, at most 16 pieces a side and no pawn on the first or last rank";
  return "The position in " + Quoted(content.Name) + " is invalid: " + why +
         ". The game starts from the initial position.";
}

}  // namespace

bool ParseGameFile(const uint8_t *data, size_t size, GameFileContent &content, std::string &error) {
  content.Kind = GameFileKind::Game;
  content.Board.fill(0);
  content.Side = 0;
  content.Moves.clear();
  if (size < GameHeaderBytes) {
    error = ReadError(content.Name, EndOfFileText);
    return false;
  }

  if (data[PositionMarkerOffset] == PositionMarker) {
    if (size < PositionFileBytes) {
      error = ReadError(content.Name, EndOfFileText);
      return false;
    }
    content.Kind = GameFileKind::Position;
    std::memcpy(content.Board.data(), data + GameHeaderBytes, QUILLON_BOARD_BYTES);
    content.Side = data[GameHeaderBytes + QUILLON_BOARD_BYTES];
    return true;
  }

  // A record is read only while more than its 12 bytes remain; a short game
  // file simply has no moves.
  size_t at = GameHeaderBytes + GameSkippedBytes;
  while (at < size && size - at > MoveRecordBytes) {
    MoveRecord move;
    std::memcpy(&move, data + at, MoveRecordBytes);
    content.Moves.push_back(move);
    at += MoveRecordBytes;
  }
  return true;
}

bool ReadGameFile(const std::string &path, GameFileContent &content, std::string &error) {
  content.Name = GameFileNameOf(path);
  const auto systemError = [&](int code) {
    error = ReadError(content.Name, std::strerror(code));
    return false;
  };

  // Without blocking: a pipe or a device named by a dropped file or the
  // command line must not stop the program in open() or read().
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return systemError(errno);
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return systemError(errno);
  if (S_ISDIR(info.st_mode)) return systemError(EISDIR);
  if (!S_ISREG(info.st_mode)) {
    error = ReadError(content.Name, "Not a plain file");
    return false;
  }

  // The size is read, not trusted from stat, since the file may change meanwhile.
  std::vector<uint8_t> bytes(MaxGameFileBytes + 1);
  size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      return systemError(errno);
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  if (size > MaxGameFileBytes) return systemError(EFBIG);
  return ParseGameFile(bytes.data(), size, content, error);
}

GameFileLoad ApplyGameFile(const GameFileContent &content, const GameFileMoveSink &listMove) {
  GameFileLoad load;
  load.Kind = content.Kind;
  NewGame();

  if (content.Kind == GameFileKind::Position) {
    // A refused board leaves the new game's initial position, White to move.
    load.BoardResult = SetBoard(content.Side, content.Board.data());
    if (load.BoardResult != QUILLON_OK)
      load.Messages.push_back({RefusedPositionText(content, load.BoardResult), MessageCaption});
    load.SideToMove = GetPlayer();
    return load;
  }

  // Each accepted move is listed before the next one is played, so the list's
  // check marks come from the position right after the move. The next record
  // is verified first: the move listed last must be told to scroll, and that
  // is the one whose successor the engine will refuse.
  const std::vector<MoveRecord> &moves = content.Moves;
  uint8_t result = moves.empty() ? uint8_t{QUILLON_OK} : SubmitMove(&moves[0]);
  while (load.MovesPlayed < moves.size() && result == QUILLON_OK) {
    MoveRecord made{};
    GetLastMove(&made);
    const size_t next = load.MovesPlayed + 1;
    const uint8_t nextResult = next < moves.size() ? VerifyMove(&moves[next]) : uint8_t{QUILLON_OK};
    if (listMove) listMove(made, next == moves.size() || nextResult != QUILLON_OK);
    load.MovesPlayed = next;
    if (next == moves.size()) break;
    result = nextResult != QUILLON_OK ? nextResult : SubmitMove(&moves[next]);
  }
  if (load.MovesPlayed < moves.size()) {
    load.MoveRefused = true;
    load.RefusedIndex = load.MovesPlayed;
    load.RefusedResult = result;
    load.Messages.push_back({RefusedMoveText(content, load.RefusedIndex, result), MessageCaption});
  }
  load.SideToMove = GetPlayer();
  return load;
}

std::string GameFolderOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  return end == 0 ? std::string("/") : path.substr(0, end);
}

std::string GameFileNameOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
