#include "Pgn.h"

#include <algorithm>

namespace pgn {

namespace {

constexpr const char *Roster[7] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
constexpr size_t LineLimit = 79;

bool isRosterOrSetUp(std::string_view name) {
  return std::find(std::begin(Roster), std::end(Roster), name) != std::end(Roster) || name == "SetUp" || name == "FEN";
}

// A tag value in quotes, with backslash and quote escaped; characters that
// would break the line become blanks.
std::string quoted(std::string_view value) {
  std::string text = "\"";
  for (const char c : value) {
    if (c == '\\' || c == '"') text += '\\';
    text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  }
  return text + '"';
}

std::string tagValueOf(const std::vector<Tag> &tags, std::string_view name) {
  const auto tag = std::find_if(tags.begin(), tags.end(), [&](const Tag &t) { return t.name == name; });
  return tag == tags.end() ? std::string() : tag->value;
}

bool isResult(std::string_view token) { return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*"; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDelimiter(char c) { return isBlank(c) || std::string_view("{}()[];$").find(c) != std::string_view::npos; }

// Splits a text into games, one pass, never looking back.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_i = 3;
  }

  std::vector<PgnEntry> scan() {
    while (m_i < m_text.size()) {
      const char c = m_text[m_i];
      if (isBlank(c)) {
        ++m_i;
      } else if (c == '%' && (m_i == 0 || m_text[m_i - 1] == '\n')) {
        skipLine();
      } else if (c == '[') {
        if (m_inMoves) finishGame();
        readTag();
      } else if (c == '{') {
        skipComment();
      } else if (c == ';') {
        skipLine();
      } else if (c == '(') {
        skipVariation();
      } else if (c == '$') {
        ++m_i;
        while (m_i < m_text.size() && m_text[m_i] >= '0' && m_text[m_i] <= '9') ++m_i;
      } else if (c == ')' || c == ']' || c == '}') {
        ++m_i;
      } else {
        readToken();
      }
    }
    if (m_inGame) finishGame();
    return std::move(m_entries);
  }

 private:
  void skipLine() {
    while (m_i < m_text.size() && m_text[m_i] != '\n') ++m_i;
  }

  void skipComment() {
    while (m_i < m_text.size() && m_text[m_i] != '}') ++m_i;
    if (m_i < m_text.size()) ++m_i;
  }

  // Nested variations, with the comments inside them, which may hold brackets.
  void skipVariation() {
    int depth = 0;
    while (m_i < m_text.size()) {
      const char c = m_text[m_i];
      if (c == '{') {
        skipComment();
        continue;
      }
      if (c == ';') {
        skipLine();
        continue;
      }
      ++m_i;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return;
    }
  }

  // [Name "value"], on one line; an unclosed value ends with the line.
  void readTag() {
    ++m_i;
    while (m_i < m_text.size() && (m_text[m_i] == ' ' || m_text[m_i] == '\t')) ++m_i;
    Tag tag;
    while (m_i < m_text.size() && !isBlank(m_text[m_i]) && m_text[m_i] != '"' && m_text[m_i] != ']')
      tag.name += m_text[m_i++];
    while (m_i < m_text.size() && (m_text[m_i] == ' ' || m_text[m_i] == '\t')) ++m_i;
    if (m_i < m_text.size() && m_text[m_i] == '"') {
      ++m_i;
      while (m_i < m_text.size() && m_text[m_i] != '"' && m_text[m_i] != '\n') {
        if (m_text[m_i] == '\\' && m_i + 1 < m_text.size() && (m_text[m_i + 1] == '"' || m_text[m_i + 1] == '\\'))
          ++m_i;
        tag.value += m_text[m_i++];
      }
      if (!tag.value.empty() && tag.value.back() == '\r') tag.value.pop_back();
    }
    while (m_i < m_text.size() && m_text[m_i] != ']' && m_text[m_i] != '\n') ++m_i;
    if (m_i < m_text.size() && m_text[m_i] == ']') ++m_i;
    if (tag.name.empty()) return;
    m_current.tags.push_back(std::move(tag));
    m_inGame = true;
  }

  void readToken() {
    const size_t start = m_i;
    while (m_i < m_text.size() && !isDelimiter(m_text[m_i])) ++m_i;
    std::string_view token = m_text.substr(start, m_i - start);
    if (token == "1/2") token = "1/2-1/2";
    if (isResult(token)) {
      m_current.result = std::string(token);
      m_inGame = true;
      finishGame();
      return;
    }
    // A move number, perhaps with its move attached: "12.", "12...", "1.e4".
    size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
    if (digits > 0 && (digits == token.size() || token[digits] == '.')) {
      token.remove_prefix(digits);
      while (!token.empty() && token.front() == '.') token.remove_prefix(1);
    }
    while (!token.empty() && token.front() == '.') token.remove_prefix(1);
    if (token.empty() || token == "e.p.") return;
    // Glyphs written apart from their move: "!", "?!", "+-", "=".
    if (std::all_of(token.begin(), token.end(),
                    [](char ch) { return std::string_view("!?+-=/").find(ch) != std::string_view::npos; }))
      return;
    // Before the first move of a game without tags, words that are no move
    // are taken for prose around it.
    if (!m_inGame && !looksLikeMove(token)) return;
    m_current.moves.emplace_back(token);
    m_inMoves = m_inGame = true;
  }

  void finishGame() {
    m_entries.push_back(std::move(m_current));
    m_current = PgnEntry();
    m_inGame = m_inMoves = false;
  }

  std::string_view m_text;
  size_t m_i = 0;
  std::vector<PgnEntry> m_entries;
  PgnEntry m_current;
  bool m_inGame = false;   // the current game has a tag, a move or its result
  bool m_inMoves = false;  // the current game's moves have begun
};

std::string sideName(uint8_t side) { return side == QUILLON_WHITE ? "White" : "Black"; }

}  // namespace

std::string exportPgn(const PgnGame &game) {
  std::string text;
  for (const char *name : Roster) {
    std::string value = name == std::string_view("Result") ? game.result : tagValueOf(game.tags, name);
    if (value.empty()) value = name == std::string_view("Date") ? "????.??.??" : "?";
    text += std::string("[") + name + ' ' + quoted(value) + "]\n";
  }
  std::vector<Tag> others;
  for (const Tag &tag : game.tags)
    if (!isRosterOrSetUp(tag.name) && !tag.name.empty()) others.push_back(tag);
  std::stable_sort(others.begin(), others.end(), [](const Tag &a, const Tag &b) { return a.name < b.name; });
  if (game.start != initialPosition()) {
    text += "[SetUp \"1\"]\n";
    text += "[FEN " + quoted(writeFen(game.start)) + "]\n";
  }
  for (const Tag &tag : others) text += "[" + tag.name + ' ' + quoted(tag.value) + "]\n";
  text += '\n';

  // Move numbers before White's moves, and before Black's first when the
  // game starts with Black to move; lines break between tokens.
  std::string line;
  const auto add = [&](const std::string &token) {
    if (!line.empty() && line.size() + 1 + token.size() > LineLimit) {
      text += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + token;
  };
  uint8_t side = game.start.side;
  int number = game.start.fullmoveNumber;
  for (size_t i = 0; i < game.san.size(); ++i) {
    if (side == QUILLON_WHITE)
      add(std::to_string(number) + ". " + game.san[i]);
    else if (i == 0)
      add(std::to_string(number) + "... " + game.san[i]);
    else
      add(game.san[i]);
    if (side == QUILLON_BLACK) ++number;
    side ^= 1;
  }
  add(isResult(game.result) ? game.result : "*");
  text += line + "\n\n";
  return text;
}

std::string resultOfStatus(uint8_t status, uint8_t sideToMove) {
  switch (status) {
    case 2:
      return sideToMove == QUILLON_WHITE ? "0-1" : "1-0";
    case 3:
    case 6:
    case 7:
    case 8:
      return "1/2-1/2";
    default:
      return "*";
  }
}

std::string PgnEntry::tag(std::string_view name) const { return tagValueOf(tags, name); }

std::vector<PgnEntry> scanPgn(std::string_view text) { return Scanner(text).scan(); }

GameText readGameText(std::string_view text) {
  GameText result;
  if (text.find('\0') != std::string_view::npos) {
    result.error = "The file is not a text: it holds neither a FEN position nor a PGN game.";
    return result;
  }
  std::string_view rest = text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  const std::string_view line = rest.substr(0, rest.find('\n'));
  if (std::count(line.begin(), line.end(), '/') == 7 && line.find('[') == std::string_view::npos) {
    std::string error;
    if (parseFen(line, result.position, error)) {
      result.kind = GameText::Kind::Fen;
    } else {
      result.error = error + ".";
    }
    return result;
  }
  result.games = scanPgn(text);
  if (result.games.empty()) {
    result.error = "The text holds neither a FEN position nor a PGN game.";
  } else {
    result.kind = GameText::Kind::Pgn;
  }
  return result;
}

PgnLoad loadPgn(const PgnEntry &entry) {
  PgnLoad load;
  load.start = initialPosition();
  const std::string fen = entry.tag("FEN");
  std::string error;
  if (!fen.empty() && !parseFen(fen, load.start, error)) {
    load.message = "The game's FEN tag cannot be read. " + error + ".";
    return load;
  }

  GameReplay replay;
  load.setUp = replay.begin(load.start);
  if (!load.setUp.accepted) {
    load.message = load.setUp.message;
    return load;
  }
  load.accepted = true;

  for (size_t i = 0; i < entry.moves.size(); ++i) {
    const std::vector<MoveRecord> legal = legalMoves();
    MoveRecord move{};
    MoveRecord made{};
    CheckMark mark = CheckMark::None;
    bool played = resolveSan(entry.moves[i], legal, move, error);
    if (played && !replay.play(move, made, mark)) {
      error = "the engine refused it";
      played = false;
    }
    if (!played) {
      const Position &at = replay.position();
      const std::string text =
          "Move " + std::to_string(at.fullmoveNumber) + " of " + sideName(at.side) + " (" + entry.moves[i] +
          ") could not be played: " + error + ". " +
          (i == 0 ? "No move of the game was read." : "The game was read up to the move before it.");
      load.message += (load.message.empty() ? "" : " ") + text;
      break;
    }
    load.moves.push_back(made);
    load.san.push_back(sanOf(move, legal, mark));
  }
  replay.finish();
  load.complete = load.moves.size() == entry.moves.size();
  return load;
}

}  // namespace pgn
