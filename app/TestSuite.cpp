#include "TestSuite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t PositionLineChars = 255;
constexpr size_t IdentifierLineChars = 200;
constexpr size_t TestIdChars = 9;

// One line of at most `limit` characters; the rest of a longer line is
// skipped, so no line of the file can make the reader hold more than that.
// A carriage return before the line end is dropped. False at end of file.
bool ReadLine(std::FILE *file, size_t limit, std::string &line) {
  line.clear();
  int c = std::fgetc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(file))
    if (line.size() < limit) line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void PutPiece(std::array<uint8_t, QUILLON_BOARD_BYTES> &board, int file, int rank, uint8_t piece, uint8_t colour) {
  const size_t offset = static_cast<size_t>((file - 1) * 16 + (rank - 1) * 2);
  board[offset] = piece;
  board[offset + 1] = colour;
}

bool OnBoard(int file, int rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; }

}  // namespace

uint8_t PieceCodeOf(char letter) {
  // The letters in piece-code order, 1 to 6.
  const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (uint8_t code = QUILLON_KING; code <= QUILLON_PAWN; ++code)
    if ("KQRBNP"[code - 1] == upper) return code;
  return QUILLON_EMPTY;
}

bool TTestSuite::ParsePositionLine(std::string_view line) {
  // 1. An empty board to fill.
  ParsedBoard.fill(0);

  // 2. The placement follows the keyword and its blanks.
  const size_t keyword = line.find("svfe");
  if (keyword == std::string_view::npos) return false;
  size_t at = keyword + 4;
  while (at < line.size() && line[at] == ' ') ++at;
  int file = 1;
  int rank = 8;

  // 3. A letter that would land off the board fails the line rather than
  // write beside the board.
  for (; at < line.size() && line[at] != ' '; ++at) {
    const char c = line[at];
    if (c == '/') {
      --rank;
      file = 1;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      if (!OnBoard(file, rank)) return false;
      PutPiece(ParsedBoard, file, rank, PieceCodeOf(c), c >= 'a' ? QUILLON_BLACK : QUILLON_WHITE);
      ++file;
    } else {
      return false;
    }
  }

  // 4. The side to move.
  while (at < line.size() && line[at] == ' ') ++at;
  if (at == line.size()) return false;
  switch (line[at]) {
    case 'B':
    case 'b':
      ParsedSide = QUILLON_BLACK;
      return true;
    case 'W':
    case 'w':
      ParsedSide = QUILLON_WHITE;
      return true;
    default:
      return false;
  }
}

bool TTestSuite::OpenTestSuite(const std::string &path) {
  CloseTestSuite();
  // Plain files only, opened without blocking: a pipe in its place must not hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  std::FILE *stream = ::fdopen(fd, "rb");
  if (!stream) {
    ::close(fd);
    return false;
  }
  return OpenTestSuite(stream);
}

bool TTestSuite::OpenTestSuite(std::FILE *stream) {
  CloseTestSuite();
  m_file = stream;
  return m_file != nullptr && NextTest();
}

bool TTestSuite::NextTest() {
  if (!m_file) return false;
  std::string line;

  // 1-2. The next position line.
  bool found = false;
  while (!found && ReadLine(m_file, PositionLineChars, line)) found = line.find("svfe") != std::string::npos;
  if (!found) {
    CloseTestSuite();
    return false;
  }

  // 3. Its position.
  if (!ParsePositionLine(line)) return false;

  // 4. Its identifier.
  found = false;
  while (!found && ReadLine(m_file, IdentifierLineChars, line)) found = line.starts_with("srch");
  if (!found) {
    CloseTestSuite();
    return false;
  }

  // 5. Characters 6 to 14 of the line.
  TestId = line.size() > 5 ? line.substr(5, TestIdChars) : std::string();
  return true;
}

void TTestSuite::CloseTestSuite() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

bool TTestSuite::LoadBuiltInPosition(std::string_view text) {
  ParsedSide = QUILLON_BLACK;
  ParsedBoard.fill(0);
  int file = 1;
  int rank = 8;
  for (const char c : text) {
    if (c == ' ') {
      --rank;
      file = 1;
      continue;
    }
    if (!OnBoard(file, rank)) return false;
    if (c != '-') {
      const uint8_t piece = PieceCodeOf(c);
      if (piece == QUILLON_EMPTY) return false;
      PutPiece(ParsedBoard, file, rank, piece, c >= 'a' ? QUILLON_BLACK : QUILLON_WHITE);
    }
    // The text is complete with the last square of rank 1.
    if (rank == 1 && file == 8) return true;
    ++file;
  }
  return false;
}
