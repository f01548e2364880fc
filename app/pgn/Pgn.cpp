#include "Pgn.h"

#include <algorithm>
#include <cstdio>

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

void addSentences(std::string &text, const std::string &more) {
  if (!text.empty() && !more.empty()) text += ' ';
  text += more;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDelimiter(char c) { return isBlank(c) || std::string_view("{}()[];$").find(c) != std::string_view::npos; }

// The value of a tag as written, its escapes undone.
std::string unescaped(std::string_view raw) {
  std::string value;
  value.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) ++i;
    value += raw[i];
  }
  if (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}

// A result token as a literal that lives as long as the program.
std::string_view canonicalResult(std::string_view token) {
  for (std::string_view result : {"1-0", "0-1", "1/2-1/2"})
    if (token == result) return result;
  return "*";
}

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-'; }

// How much the scanner believes of a text. A text known to hold PGN reads
// every token of its games; a text of unknown origin (the clipboard, any
// file) holds a game only where it really looks like one.
enum class Trust { Pgn, Unknown };

// Splits a text into games, one pass, never looking back.
//
// It reads in one of two forms: whole games (every tag, the moves' texts), or
// an index of them (where each game lies, the tags a list of games shows and
// the number of moves), which keeps a large file's games small.
class Scanner {
 public:
  enum class Form { Games, Index };

  Scanner(std::string_view text, Trust trust, Form form)
      : m_text(text), m_strict(trust == Trust::Unknown), m_index(form == Form::Index) {
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_i = 3;
  }

  std::vector<PgnEntry> games() {
    scan({});
    return std::move(m_entries);
  }

  std::vector<PgnIndexEntry> index(const Progress &progress) {
    scan(progress);
    return std::move(m_indexed);
  }

 private:
  void scan(const Progress &progress) {
    constexpr size_t ReportEvery = size_t{1} << 20;
    size_t nextReport = ReportEvery;
    while (m_i < m_text.size()) {
      if (progress && m_i >= nextReport) {
        progress(m_i, m_text.size());
        nextReport = m_i + ReportEvery;
      }
      const char c = m_text[m_i];
      if (isBlank(c)) {
        ++m_i;
      } else if (c == '%' && (m_i == 0 || m_text[m_i - 1] == '\n')) {
        skipLine();
      } else if (c == '[') {
        readBracket();
      } else if (c == '{') {
        const size_t open = m_i;
        skipComment();
        const std::string_view comment = m_text.substr(open + 1, m_i - open - 1);
        if (MoveNote *note = lastMoveNote()) {
          readEval(comment, *note);
          readClock(comment, *note);
        } else if (!m_index && m_inGame && m_current.startEval.empty()) {
          MoveNote start;
          readEval(comment, start);
          m_current.startEval = start.eval;
        }
      } else if (c == ';') {
        skipLine();
      } else if (c == '(') {
        const size_t open = m_i;
        skipVariation();
        if (MoveNote *note = lastMoveNote(); note && note->alternative.empty())
          note->alternative = variationMoves(m_text.substr(open + 1, m_i - open - 1));
      } else if (c == '$') {
        const size_t digits = ++m_i;
        while (m_i < m_text.size() && m_text[m_i] >= '0' && m_text[m_i] <= '9') ++m_i;
        if (MoveNote *note = lastMoveNote(); note && note->nag == 0 && m_i - digits == 1)
          note->nag = assessment(m_text[digits] - '0');
      } else if (c == ')' || c == ']' || c == '}') {
        ++m_i;
      } else {
        readToken();
      }
    }
    if (m_inGame) finishGame(m_text.size());
    if (progress) progress(m_text.size(), m_text.size());
  }

  void skipLine() {
    while (m_i < m_text.size() && m_text[m_i] != '\n') ++m_i;
  }

  using MoveNote = PgnEntry::MoveNote;

  // The note of the game's last move, made on first use; none in an index
  // or before the first move.
  MoveNote *lastMoveNote() {
    if (m_index || !m_inGame || m_current.moves.empty()) return nullptr;
    m_current.notes.resize(m_current.moves.size());
    return &m_current.notes.back();
  }

  // The NAGs of a move's assessment: !, ?, !!, ??, !?, ?!.
  static int assessment(int nag) { return nag >= 1 && nag <= 6 ? nag : 0; }

  // "[%eval 0.31]" anywhere in a comment; a value longer than any a file
  // writes is no value.
  static void readEval(std::string_view comment, MoveNote &note) {
    const size_t command = comment.find("[%eval");
    if (command == std::string_view::npos) return;
    size_t j = command + 6;
    while (j < comment.size() && isBlank(comment[j])) ++j;
    const size_t start = j;
    while (j < comment.size() && comment[j] != ']' && comment[j] != ',' && !isBlank(comment[j])) ++j;
    if (j > start && j - start <= 12) note.eval = std::string(comment.substr(start, j - start));
  }

  static void readClock(std::string_view comment, MoveNote &note) { note.clock = clockOfComment(comment); }

  // The moves at the top level of a variation's text, numbers, comments,
  // glyphs and deeper variations left out.
  static std::vector<std::string> variationMoves(std::string_view text) {
    std::vector<std::string> moves;
    int depth = 0;
    size_t j = 0;
    while (j < text.size() && moves.size() < PgnEntry::MaxAlternativeMoves) {
      const char c = text[j];
      if (c == '{') {
        const size_t close = text.find('}', j);
        j = close == std::string_view::npos ? text.size() : close + 1;
      } else if (c == ';') {
        const size_t end = text.find('\n', j);
        j = end == std::string_view::npos ? text.size() : end + 1;
      } else if (c == '(' || c == ')') {
        depth += c == '(' ? 1 : -1;
        ++j;
      } else if (isDelimiter(c) || c == '$') {
        ++j;
        if (c == '$')
          while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      } else {
        const size_t start = j;
        while (j < text.size() && !isDelimiter(text[j]) && text[j] != '(' && text[j] != ')') ++j;
        std::string_view token = text.substr(start, j - start);
        while (!token.empty() && ((token.front() >= '0' && token.front() <= '9') || token.front() == '.'))
          token.remove_prefix(1);
        if (depth == 0 && looksLikeMove(token)) moves.emplace_back(token);
      }
    }
    return moves;
  }

  // A comment ends at its "}". One left open would swallow every game after
  // it, so it ends at a tag section that follows (a tag pair at the start of
  // a line), unless a "}" before the next "{" shows that the pair is part of
  // the comment's text.
  void skipComment() {
    const size_t open = m_i++;
    while (m_i < m_text.size()) {
      const char c = m_text[m_i];
      if (c == '}') {
        ++m_i;
        return;
      }
      if (c == '[' && startsTagSection(m_i) && !closedAfter(m_i)) break;
      ++m_i;
    }
    notOpen(open, "comment");
  }

  // Nested variations, with the comments inside them, which may hold
  // brackets; one left open ends at a tag section, as a comment does.
  void skipVariation() {
    const size_t open = m_i;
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
      if (c == '[' && startsTagSection(m_i)) break;
      ++m_i;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return;
    }
    notOpen(open, "variation");
  }

  bool startsTagSection(size_t at) const { return tagPairAt(at).end != 0; }

  // Whether a "}" comes before the next "{" after `at`. The answer holds for
  // every place up to the "}" found, so the text is searched once.
  bool closedAfter(size_t at) {
    if (at < m_closeAt) return true;
    const size_t brace = m_text.find_first_of("{}", at);
    if (brace == std::string_view::npos || m_text[brace] == '{') return false;
    m_closeAt = brace;
    return true;
  }

  void notOpen(size_t open, const char *what) {
    if (!m_inGame) return;
    const std::string sentence = std::string("The ") + what + " opened at line " + std::to_string(lineOf(open)) +
                                 " is not closed; the game's moves end there.";
    addSentences(m_index ? m_game.note : m_current.note, sentence);
  }

  // Lines are counted on from the last place asked about, either way.
  size_t lineOf(size_t at) {
    if (at >= m_lineAt) {
      m_line += static_cast<size_t>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_lineAt),
                                               m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    } else {
      m_line -= static_cast<size_t>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(at),
                                               m_text.begin() + static_cast<std::ptrdiff_t>(m_lineAt), '\n'));
    }
    m_lineAt = at;
    return m_line;
  }

  // A tag pair is [Name "value"], alone at the start of a line or after
  // another tag pair on it, its value closed on that line. Anything else in
  // brackets ("[1]", "[draft]", JSON, junk) is no tag: it is skipped, and in a
  // game without tags it is prose.
  void readBracket() {
    const TagPair pair = tagPairAt(m_i);
    if (pair.end == 0) {
      while (m_i < m_text.size() && m_text[m_i] != ']' && m_text[m_i] != '\n') ++m_i;
      if (m_i < m_text.size() && m_text[m_i] == ']') ++m_i;
      proseWord();
      return;
    }
    if (m_inMoves) finishGame(m_i);
    beginGame(m_i);
    m_i = m_tagEnd = pair.end;
    const std::string_view name = m_text.substr(pair.name.at, pair.name.size);
    if (!m_index) {
      m_current.tags.push_back({std::string(name), unescaped(m_text.substr(pair.value.at, pair.value.size))});
    } else {
      // The first tag of a name counts, as PgnEntry::tag() has it.
      const int kept = name == "White" ? 0 : name == "Black" ? 1 : name == "Date" ? 2 : -1;
      TextSpan *const spans[3] = {&m_game.white, &m_game.black, &m_game.date};
      if (kept >= 0 && !m_seen[kept]) {
        *spans[kept] = pair.value;
        m_seen[kept] = true;
      }
    }
    m_tagged = true;
  }

  struct TagPair {
    size_t end = 0;  // just after the "]"; 0: no tag pair
    TextSpan name, value;
  };

  // The tag pair whose "[" is at `at`, its value as written (escapes kept).
  TagPair tagPairAt(size_t at) const {
    size_t before = at;
    while (before > 0 && (m_text[before - 1] == ' ' || m_text[before - 1] == '\t' || m_text[before - 1] == '\r'))
      --before;
    if (before > 0 && m_text[before - 1] != '\n' && before != m_tagEnd) return {};
    const auto blanks = [&](size_t j) {
      while (j < m_text.size() && (m_text[j] == ' ' || m_text[j] == '\t')) ++j;
      return j;
    };
    TagPair pair;
    size_t j = blanks(at + 1);
    pair.name.at = j;
    if (j >= m_text.size() || !isNameStart(m_text[j])) return {};
    while (j < m_text.size() && isNameChar(m_text[j])) ++j;
    pair.name.size = j - pair.name.at;
    j = blanks(j);
    if (j >= m_text.size() || m_text[j] != '"') return {};
    pair.value.at = ++j;
    for (; j < m_text.size() && m_text[j] != '"'; ++j) {
      if (m_text[j] == '\n') return {};
      if (m_text[j] == '\\' && j + 1 < m_text.size() && (m_text[j + 1] == '"' || m_text[j + 1] == '\\')) ++j;
    }
    if (j >= m_text.size()) return {};
    pair.value.size = j - pair.value.at;
    j = blanks(j + 1);
    if (j >= m_text.size() || m_text[j] != ']') return {};
    pair.end = j + 1;
    return pair;
  }

  void readToken() {
    const size_t start = m_i;
    while (m_i < m_text.size() && !isDelimiter(m_text[m_i])) ++m_i;
    std::string_view token = m_text.substr(start, m_i - start);
    if (token == "1/2") token = "1/2-1/2";
    if (isResult(token)) {
      // A result alone, as in "the final score was 1-0", is no game.
      if (m_strict && !m_inGame) return;
      beginGame(start);
      if (m_index)
        m_game.result = canonicalResult(token);
      else
        m_current.result = std::string(token);
      finishGame(m_i);
      return;
    }
    // A move number, perhaps with its move attached: "12.", "12...", "1.e4".
    size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
    if (digits > 0 && (digits == token.size() || token[digits] == '.')) {
      m_number = digits == 1 && token[0] == '1' ? Number::One : Number::Other;
      m_numberAt = start;
      token.remove_prefix(digits);
      while (!token.empty() && token.front() == '.') token.remove_prefix(1);
    }
    while (!token.empty() && token.front() == '.') token.remove_prefix(1);
    if (token.empty() || token == "e.p.") return;
    // Glyphs written apart from their move: "!", "?!", "+-", "=".
    if (std::all_of(token.begin(), token.end(),
                    [](char ch) { return std::string_view("!?+-=/").find(ch) != std::string_view::npos; }))
      return;
    const bool move = looksLikeMove(token);
    if (!m_inGame) {
      // Before the first move of a game without tags, words that are no move
      // are taken for prose around it. In a text of unknown origin such a
      // game starts at its first move, "1." or a move that begins a line, not
      // in the middle of a sentence ("after 12.Nf3 ...", "so g4 *").
      if (!move) {
        proseWord();
        return;
      }
      if (m_strict && (m_number == Number::Other || (m_number == Number::None && !beginsLine(start)))) return;
      m_numbered = m_number == Number::One;
      beginGame(m_numbered ? m_numberAt : start);
    } else if (!move) {
      proseWord();
      if (!m_inGame) return;
    }
    if (!m_index) {
      m_current.moves.emplace_back(token);
      // A glyph written on the move ("Qg5??") is its assessment.
      const size_t glyphAt = token.find_first_of("!?");
      if (glyphAt != std::string_view::npos) {
        static constexpr std::string_view Glyphs[7] = {"", "!", "?", "!!", "??", "!?", "?!"};
        const std::string_view glyph = token.substr(glyphAt);
        for (int nag = 1; nag <= 6; ++nag)
          if (glyph == Glyphs[nag]) lastMoveNote()->nag = nag;
      }
    }
    ++m_moves;
    m_inMoves = true;
  }

  bool beginsLine(size_t at) const {
    while (at > 0 && (m_text[at - 1] == ' ' || m_text[at - 1] == '\t' || m_text[at - 1] == '\r')) --at;
    return at == 0 || m_text[at - 1] == '\n' || (at == 3 && m_text.substr(0, 3) == "\xEF\xBB\xBF");
  }

  // A word that is neither a move nor any other part of movetext. Outside a
  // game it ends any move numbering before it; in the moves of a game
  // without tags from a text of unknown origin, it makes that game prose.
  void proseWord() {
    if (!m_inGame) {
      m_number = Number::None;
    } else if (m_strict && !m_tagged) {
      dropGame();
    }
  }

  void beginGame(size_t at) {
    if (!m_inGame) m_gameAt = at;
    m_inGame = true;
  }

  // The game ends just before `end`.
  void finishGame(size_t end) {
    // A lone move on a line with a result after it ("f7! *") is no more a
    // game than the result alone is.
    if (!m_strict || m_tagged || m_numbered || m_moves > 1) {
      if (m_index) {
        m_game.text = {m_gameAt, end - m_gameAt};
        m_game.plies = m_moves;
        m_indexed.push_back(std::move(m_game));
      } else {
        if (!m_current.notes.empty()) m_current.notes.resize(m_current.moves.size());
        m_entries.push_back(std::move(m_current));
      }
    }
    dropGame();
  }

  void dropGame() {
    m_current = PgnEntry();
    m_game = PgnIndexEntry();
    m_seen[0] = m_seen[1] = m_seen[2] = false;
    m_moves = 0;
    m_inGame = m_inMoves = m_tagged = m_numbered = false;
    m_number = Number::None;
  }

  std::string_view m_text;
  bool m_strict;
  bool m_index;
  size_t m_i = 0;
  std::vector<PgnEntry> m_entries;  // Form::Games
  PgnEntry m_current;
  std::vector<PgnIndexEntry> m_indexed;  // Form::Index
  PgnIndexEntry m_game;
  bool m_seen[3] = {};      // White, Black, Date kept for m_game
  size_t m_gameAt = 0;      // where the current game's text begins
  size_t m_moves = 0;       // the current game's moves
  size_t m_numberAt = 0;    // where the last move number begins
  bool m_inGame = false;    // the current game has a tag, a move or its result
  bool m_inMoves = false;   // the current game's moves have begun
  bool m_tagged = false;    // the current game has a tag section
  bool m_numbered = false;  // the current game's moves start with "1."
  size_t m_tagEnd = 0;      // just after the last tag pair
  size_t m_closeAt = 0;     // a "}" found ahead inside a comment
  size_t m_line = 1;        // the line of m_lineAt
  size_t m_lineAt = 0;
  // The last move number outside a game: none, "1." or another.
  enum class Number { None, One, Other } m_number = Number::None;
};

std::string sideName(uint8_t side) { return side == QUILLON_WHITE ? "White" : "Black"; }

}  // namespace

int64_t clockOfComment(std::string_view comment) {
  const size_t command = comment.find("[%clk");
  if (command == std::string_view::npos) return -1;
  size_t j = command + 5;
  while (j < comment.size() && isBlank(comment[j])) ++j;
  // Up to three fields of digits, hours first, then a fraction of a second.
  int64_t fields[3] = {};
  int count = 0;
  for (;;) {
    const size_t digits = j;
    int64_t value = 0;
    while (j < comment.size() && comment[j] >= '0' && comment[j] <= '9' && j - digits < 4)
      value = value * 10 + (comment[j++] - '0');
    if (j == digits || count == 3) return -1;
    fields[count++] = value;
    if (j < comment.size() && comment[j] == ':') {
      ++j;
      continue;
    }
    break;
  }
  int64_t fraction = 0;
  if (j < comment.size() && comment[j] == '.') {
    ++j;
    int64_t scale = 100;
    const size_t digits = j;
    while (j < comment.size() && comment[j] >= '0' && comment[j] <= '9' && j - digits < 9) {
      fraction += (comment[j++] - '0') * scale;
      scale /= 10;
    }
    if (j == digits) return -1;
  }
  while (j < comment.size() && isBlank(comment[j])) ++j;
  if (j >= comment.size() || comment[j] != ']' || count < 2) return -1;
  const int64_t hours = count == 3 ? fields[0] : 0;
  const int64_t minutes = fields[count - 2], seconds = fields[count - 1];
  if (hours > 999 || minutes > 59 || seconds > 59) return -1;
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
}

std::string clockCommand(int64_t milliseconds) {
  const int64_t ms = std::max<int64_t>(milliseconds, 0);
  const int64_t seconds = ms / 1000;
  char text[48];
  if (ms % 1000 / 100 != 0)
    std::snprintf(text, sizeof text, "[%%clk %lld:%02lld:%02lld.%lld]", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                  static_cast<long long>(ms % 1000 / 100));
  else
    std::snprintf(text, sizeof text, "[%%clk %lld:%02lld:%02lld]", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::vector<Tag> exportedTags(const PgnGame &game) {
  std::vector<Tag> tags;
  for (const char *name : Roster) {
    std::string value = name == std::string_view("Result") ? game.result : tagValueOf(game.tags, name);
    if (value.empty()) value = name == std::string_view("Date") ? "????.??.??" : "?";
    tags.push_back({name, value});
  }
  if (!isResult(tags.back().value)) tags.back().value = "*";
  if (game.start != initialPosition()) {
    tags.push_back({"SetUp", "1"});
    tags.push_back({"FEN", writeFen(game.start)});
  }
  std::vector<Tag> others;
  // A name the reader would not take back as one is not written at all.
  const auto isName = [](const std::string &name) {
    return !name.empty() && isNameStart(name.front()) && std::all_of(name.begin(), name.end(), isNameChar);
  };
  for (const Tag &tag : game.tags)
    if (!isRosterOrSetUp(tag.name) && isName(tag.name)) others.push_back(tag);
  if (!game.othersInOrder)
    std::stable_sort(others.begin(), others.end(), [](const Tag &a, const Tag &b) { return a.name < b.name; });
  tags.insert(tags.end(), others.begin(), others.end());
  return tags;
}

std::string exportPgn(const PgnGame &game) {
  std::string text;
  for (const Tag &tag : exportedTags(game)) text += "[" + tag.name + ' ' + quoted(tag.value) + "]\n";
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
  if (!game.startComment.empty()) {
    std::string comment = game.startComment;
    std::replace(comment.begin(), comment.end(), '}', ')');
    add("{" + comment + "}");
  }
  // After a comment or a variation Black's move is numbered again.
  bool interrupted = true;
  for (size_t i = 0; i < game.san.size(); ++i) {
    if (side == QUILLON_WHITE)
      add(std::to_string(number) + ". " + game.san[i]);
    else if (interrupted)
      add(std::to_string(number) + "... " + game.san[i]);
    else
      add(game.san[i]);
    interrupted = false;
    if (i < game.notes.size()) {
      const PgnGame::MoveNote &note = game.notes[i];
      if (note.nag > 0 && note.nag <= 255) add("$" + std::to_string(note.nag));
      // A "}" would end the comment early.
      std::string comment = note.comment;
      std::replace(comment.begin(), comment.end(), '}', ')');
      if (!comment.empty()) add("{" + comment + "}");
      if (!note.variation.empty()) {
        // Word by word, so that the line limit holds within the variation.
        std::vector<std::string> words;
        for (size_t at = 0; at < note.variation.size();) {
          const size_t end = std::min(note.variation.find(' ', at), note.variation.size());
          // A move number stays with its move.
          if (end > at && !words.empty() && words.back().back() == '.')
            words.back() += ' ' + note.variation.substr(at, end - at);
          else if (end > at)
            words.push_back(note.variation.substr(at, end - at));
          at = end + 1;
        }
        for (size_t w = 0; w < words.size(); ++w)
          add((w == 0 ? "(" : "") + words[w] + (w + 1 == words.size() ? ")" : ""));
      }
      interrupted = !comment.empty() || !note.variation.empty();
    }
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

std::vector<PgnEntry> scanPgn(std::string_view text) { return Scanner(text, Trust::Pgn, Scanner::Form::Games).games(); }

std::vector<PgnIndexEntry> indexPgn(std::string_view text, const Progress &progress) {
  return Scanner(text, Trust::Unknown, Scanner::Form::Index).index(progress);
}

std::string GameText::value(TextSpan span) const {
  if (span.at > text.size()) return {};
  return unescaped(text.substr(span.at, span.size));
}

PgnEntry GameText::game(size_t index) const {
  if (index >= games.size() || games[index].text.at > text.size()) return {};
  const PgnIndexEntry &indexed = games[index];
  std::vector<PgnEntry> read =
      Scanner(text.substr(indexed.text.at, indexed.text.size), Trust::Unknown, Scanner::Form::Games).games();
  PgnEntry entry = read.empty() ? PgnEntry() : std::move(read.front());
  // The index counted the lines from the start of the whole text.
  entry.note = indexed.note;
  return entry;
}

GameText readGameText(std::string_view text, const Progress &progress, std::shared_ptr<const void> owner) {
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
  result.games = indexPgn(text, progress);
  if (result.games.empty()) {
    result.error = "The text holds neither a FEN position nor a PGN game.";
  } else {
    result.kind = GameText::Kind::Pgn;
    // The games are read from the text when chosen: it is kept, by its
    // owner's buffer when there is one, else as a copy.
    if (owner) {
      result.text = text;
      result.owner = std::move(owner);
    } else {
      auto copy = std::make_shared<const std::string>(text);
      result.text = *copy;
      result.owner = std::move(copy);
    }
  }
  return result;
}

PgnLoad loadPgn(const PgnEntry &entry) {
  PgnLoad load;
  load.message = entry.note;
  load.start = initialPosition();
  const std::string fen = entry.tag("FEN");
  std::string error;
  if (!fen.empty() && !parseFen(fen, load.start, error)) {
    addSentences(load.message, "The game's FEN tag cannot be read. " + error + ".");
    return load;
  }

  GameReplay replay;
  load.setUp = replay.begin(load.start);
  if (!load.setUp.accepted) {
    addSentences(load.message, load.setUp.message);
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
          "Move " + std::to_string(at.fullmoveNumber) + " of " + sideName(at.side) + " (" + excerpt(entry.moves[i]) +
          ") could not be played: " + error + ". " +
          (i == 0 ? "No move of the game was read." : "The game was read up to the move before it.");
      addSentences(load.message, text);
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
