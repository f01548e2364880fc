/*
 * Turns the engine protocol's text into values and back. LineBuffer cuts raw output into bounded
 * lines. The Parse functions read option, id, info and bestmove lines into Option and SearchInfo,
 * and the builders write position, go and setoption lines. Each move and FEN is checked against a
 * fixed pattern before it is written, and a builder that meets one that fails returns an empty
 * command. Option lookups all go through FindOption, so names match whatever their case.
 */
#include "engines/Uci.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "quillon.h"

namespace engines::uci {

namespace {

// simplified() turns tabs and runs of spaces into one space; a blank line splits into one empty
// word, which the check drops.
QList<QByteArray> Words(const QByteArray &line) {
  QList<QByteArray> words;
  for (const QByteArray &word : line.simplified().split(' '))
    if (!word.isEmpty()) words << word;
  return words;
}

// A number of a line, or nothing; never more than fits.
std::optional<qint64> Number(const QByteArray &text) {
  // toLongLong fails on a number beyond qint64 just as on any other text, so such a value reads as
  // nothing rather than wrapping.
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

int Clamp(qint64 value, int low, int high) { return static_cast<int>(std::clamp<qint64>(value, low, high)); }

}  // namespace

// Bytes of an unfinished line stay in m_pending between calls, so a line split across reads comes
// out whole. Example: a 20000-byte line keeps its first 16384 bytes, skips the rest over any
// number of calls, and is returned cut to those bytes at its newline.
QList<QByteArray> LineBuffer::add(const QByteArray &bytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', start);
    const qsizetype stop = end < 0 ? bytes.size() : end;
    if (!m_dropping) {
      const qsizetype room = MaxLine - m_pending.size();
      if (stop - start > room) {
        // Too long to be a line of the protocol: keep the start, drop the rest.
        m_pending.append(bytes.constData() + start, room);
        m_dropping = true;
      } else {
        m_pending.append(bytes.constData() + start, stop - start);
      }
    }
    if (end < 0) break;
    if (m_pending.endsWith('\r')) m_pending.chop(1);
    lines << m_pending;
    m_pending.clear();
    m_dropping = false;
    start = end + 1;
  }
  return lines;
}

// Example: "option name Skill Level type spin default 20 min 0 max 20" gives the name "Skill
// Level" and the range 0..20. A spin without a readable min and max, or with min above max, is
// rejected whole.
std::optional<Option> ParseOption(const QByteArray &line) {
  const QList<QByteArray> words = Words(line);
  if (words.size() < 3 || words[0] != "option" || words[1] != "name") return std::nullopt;
  // The name runs up to "type"; the other fields follow in any order.
  Option option;
  qsizetype i = 2;
  QStringList name;
  while (i < words.size() && words[i] != "type") name << QString::fromUtf8(words[i++]);
  option.name = name.join(QLatin1Char(' '));
  if (option.name.isEmpty()) return std::nullopt;
  const auto field = [&](const char *key) -> std::optional<QByteArray> {
    // The search starts at "type", never inside the name, so a name holding a word such as "max"
    // is not read as a field; a key as the last word gives nothing.
    const qsizetype at = words.indexOf(QByteArray(key), i);
    if (at < 0 || at + 1 >= words.size()) return std::nullopt;
    return words[at + 1];
  };
  if (auto type = field("type")) option.type = QString::fromUtf8(*type);
  if (auto value = field("default")) option.defaultValue = QString::fromUtf8(*value);
  if (option.type == QLatin1String("spin")) {
    const auto low = field("min"), high = field("max");
    const std::optional<qint64> min = low ? Number(*low) : std::nullopt, max = high ? Number(*high) : std::nullopt;
    if (!min || !max || *min > *max) return std::nullopt;
    option.min = Clamp(*min, INT_MIN, INT_MAX);
    option.max = Clamp(*max, INT_MIN, INT_MAX);
  }
  return option;
}

std::optional<QString> ParseIdName(const QByteArray &line) {
  const QByteArray simple = line.simplified();
  if (!simple.startsWith("id name ")) return std::nullopt;
  return QString::fromUtf8(simple.mid(8)).left(80);
}

// Example: 100 centipawns give 240 and 900 give 2160; the first clamp keeps the product within
// range before the result is held to ±20000.
int ValueFromCentipawns(qint64 centipawns) {
  // Kept short of the mate values, whatever an engine claims.
  return Clamp(std::clamp<qint64>(centipawns, -100000, 100000) * 240 / 100, -20000, 20000);
}

// Example: mate in 1 gives 32000 - 256 = 31744, mated in 1 gives -31616, and 0 gives -32000. At
// the cap of 46 the values are 20224 and -20096, still beyond the ±20000 of centipawn scores.
int ValueFromMate(qint64 moves) {
  // A mate delivered at ply p is worth 32000 - 128 (p + 1); mated at ply p the negation.
  if (moves == 0) return -32000;
  const qint64 distance = std::min<qint64>(std::abs(moves), 46);  // beyond 46 it would fall out of the mate range
  return moves > 0 ? static_cast<int>(32000 - 256 * distance) : static_cast<int>(-(31872 - 256 * distance));
}

// Returns true for every info line, even one it drops. Unknown keys are skipped one word at a
// time, so the numbers after them are tried as keys and ignored too.
bool ParseInfo(const QByteArray &line, SearchInfo &info) {
  const QList<QByteArray> words = Words(line);
  if (words.isEmpty() || words[0] != "info") return false;
  // A second or later principal variation has a place of its own, so that
  // two lines never mix into one; those beyond the ones kept are dropped.
  PrincipalLine *other = nullptr;
  const qsizetype multi = words.indexOf("multipv");
  // Example: "multipv 3" writes otherLines[1], adding empty entries up to it; a number below 2,
  // above MaxLines or unreadable drops the whole line.
  if (multi >= 0 && multi + 1 < words.size() && words[multi + 1] != "1") {
    const std::optional<qint64> number = Number(words[multi + 1]);
    if (!number || *number < 2 || *number > SearchInfo::MaxLines) return true;
    const int index = static_cast<int>(*number) - 2;
    while (info.otherLines.size() <= index) info.otherLines << PrincipalLine{};
    other = &info.otherLines[index];
  }
  int &depth = other ? other->depth : info.depth;
  bool &hasValue = other ? other->hasValue : info.hasValue;
  int &value = other ? other->value : info.value;
  QStringList &pv = other ? other->line : info.line;
  for (qsizetype i = 1; i < words.size(); ++i) {
    const QByteArray &key = words[i];
    const std::optional<qint64> next = i + 1 < words.size() ? Number(words[i + 1]) : std::nullopt;
    if (key == "string") break;  // free text to the end of the line
    if (key == "depth" && next) {
      depth = Clamp(*next, 0, 999);
      ++i;
    } else if (key == "nodes" && next) {
      if (!other) info.nodes = std::max<qint64>(0, *next);
      ++i;
    } else if (key == "nps" && next) {
      if (!other) info.nps = std::max<qint64>(0, *next);
      ++i;
    } else if (key == "score") {
      // Example: "score cp 35" gives 84 and "score mate -2" gives -31360; a bound word after the
      // number is then skipped as an unknown key.
      const std::optional<qint64> amount = i + 2 < words.size() ? Number(words[i + 2]) : std::nullopt;
      const bool centipawns = i + 1 < words.size() && words[i + 1] == "cp";
      const bool mate = i + 1 < words.size() && words[i + 1] == "mate";
      if (amount && (centipawns || mate)) {
        value = centipawns ? ValueFromCentipawns(*amount) : ValueFromMate(*amount);
        hasValue = true;
        i += 2;
      } else {
        // A score that says nothing is a fault of the engine, told to the
        // person rather than taken as no value at all.
        if (info.unreadable.isEmpty()) info.unreadable = line.left(LineBuffer::MaxLine);
        // Steps over "cp" or "mate" only, so the unreadable word after it is tried as a key.
        i += centipawns || mate ? 1 : 0;
      }
    } else if (key == "currmove" && i + 1 < words.size()) {
      const QString move = QString::fromLatin1(words[++i]);
      if (IsCoordinateMove(move) && !other) info.currentMove = move;
    } else if (key == "pv") {
      QStringList moves;
      // Takes at most 64 moves, up to the first word that is not one, which is then read as a key;
      // a bare "pv" empties the line.
      while (i + 1 < words.size() && moves.size() < 64 && IsCoordinateMove(QString::fromLatin1(words[i + 1])))
        moves << QString::fromLatin1(words[++i]);
      pv = moves;
    }
  }
  return true;
}

// Example: "bestmove e2e4 ponder e7e5" gives "e2e4"; a bare "bestmove", or a word that fails
// IsCoordinateMove, gives an empty move, still as a bestmove line.
std::optional<QString> ParseBestMove(const QByteArray &line) {
  const QList<QByteArray> words = Words(line);
  if (words.isEmpty() || words[0] != "bestmove") return std::nullopt;
  if (words.size() < 2) return QString();
  const QString move = QString::fromLatin1(words[1]);
  return IsCoordinateMove(move) ? move : QString();
}

bool IsCoordinateMove(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral("^[a-h][1-8][a-h][1-8][qrbn]?$"));
  return text.size() <= 5 && pattern.match(text).hasMatch();
}

bool IsPlainFen(const QString &fen) {
  // Newlines are outside the set, so a FEN cannot end the position command and start another.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9/ -]{1,100}$"));
  return pattern.match(fen).hasMatch();
}

// An empty FEN stands for the start position; a rejected FEN or any rejected move empties the
// whole command instead of sending part of the game.
QByteArray PositionCommand(const QString &fen, const QStringList &moves) {
  QByteArray command = "position ";
  if (fen.isEmpty()) {
    command += "startpos";
  } else {
    if (!IsPlainFen(fen)) return {};
    command += "fen " + fen.simplified().toLatin1();
  }
  if (!moves.isEmpty()) command += " moves";
  for (const QString &move : moves) {
    if (!IsCoordinateMove(move)) return {};
    command += ' ' + move.toLatin1();
  }
  return command;
}

QByteArray GoCommand(const SearchLimits &limits) {
  // Example: Clock with 60000 and 55000 ms and a white increment of 1000 gives "go wtime 60000
  // btime 55000 winc 1000"; negative times are sent as 0.
  const auto n = [](qint64 value) { return QByteArray::number(std::max<qint64>(0, value)); };
  switch (limits.kind) {
    case SearchLimits::Kind::Clock: {
      QByteArray command = "go wtime " + n(limits.whiteMs) + " btime " + n(limits.blackMs);
      if (limits.whiteIncMs > 0) command += " winc " + n(limits.whiteIncMs);
      if (limits.blackIncMs > 0) command += " binc " + n(limits.blackIncMs);
      if (limits.movesToGo > 0) command += " movestogo " + n(limits.movesToGo);
      return command;
    }
    case SearchLimits::Kind::MoveTime:
      return "go movetime " + n(std::max<qint64>(1, limits.moveTimeMs));
    case SearchLimits::Kind::Depth:
      return "go depth " + n(std::max(1, limits.depth));
    case SearchLimits::Kind::Infinite:
      break;
  }
  return "go infinite";
}

const Option *FindOption(const QList<Option> &options, const QString &name) {
  for (const Option &option : options)
    if (option.name.compare(name, Qt::CaseInsensitive) == 0) return &option;
  return nullptr;
}

bool OffersLines(const QList<Option> &options) {
  const Option *multi = FindOption(options, QStringLiteral("MultiPV"));
  return multi && multi->type == QLatin1String("spin") && multi->max >= 2;
}

QByteArray LinesCommand(const QList<Option> &options, int lines) {
  if (!OffersLines(options)) return {};
  const Option *multi = FindOption(options, QStringLiteral("MultiPV"));
  // The count is held to 1..MaxLines and then to the engine's range, whose minimum is raised to 1;
  // for example, 0 with a range of 1..500 asks for 1. The engine's own spelling of the name is
  // sent.
  const int wanted = std::clamp(std::clamp(lines, 1, SearchInfo::MaxLines), std::max(multi->min, 1), multi->max);
  return "setoption name " + multi->name.toUtf8() + " value " + QByteArray::number(wanted);
}

StrengthKind StrengthOf(const QList<Option> &options) {
  const Option *limit = FindOption(options, QStringLiteral("UCI_LimitStrength"));
  const Option *elo = FindOption(options, QStringLiteral("UCI_Elo"));
  if (limit && limit->type == QLatin1String("check") && elo && elo->type == QLatin1String("spin"))
    return StrengthKind::Elo;
  const Option *skill = FindOption(options, QStringLiteral("Skill Level"));
  if (skill && skill->type == QLatin1String("spin")) return StrengthKind::SkillLevel;
  return StrengthKind::None;
}

QList<QByteArray> OptionCommands(const QList<Option> &options, const EngineSettings &settings) {
  QList<QByteArray> commands;
  const auto set = [&](const Option &option, const QByteArray &value) {
    commands << "setoption name " + option.name.toUtf8() + " value " + value;
  };
  const auto spin = [&](const QString &name, int wanted) {
    const Option *option = FindOption(options, name);
    // A wanted value of 0 or less sends nothing; a positive one is held to the range, so Hash 4096
    // with a max of 1024 sends 1024.
    if (option && option->type == QLatin1String("spin") && wanted > 0)
      set(*option, QByteArray::number(std::clamp(wanted, option->min, option->max)));
  };
  spin(QStringLiteral("Threads"), settings.threads);
  spin(QStringLiteral("Hash"), settings.hashMb);
  if (const Option *book = FindOption(options, QStringLiteral("OwnBook"));
      settings.noBook && book && book->type == QLatin1String("check"))
    set(*book, "false");
  if (settings.limitStrength) {
    switch (StrengthOf(options)) {
      case StrengthKind::Elo: {
        // StrengthOf gives Elo only after finding both options with their types, so both lookups
        // here succeed; UCI_LimitStrength is sent before the Elo value.
        const Option *elo = FindOption(options, QStringLiteral("UCI_Elo"));
        set(*FindOption(options, QStringLiteral("UCI_LimitStrength")), "true");
        set(*elo, QByteArray::number(std::clamp(settings.strength, elo->min, elo->max)));
        break;
      }
      case StrengthKind::SkillLevel: {
        const Option *skill = FindOption(options, QStringLiteral("Skill Level"));
        set(*skill, QByteArray::number(std::clamp(settings.strength, skill->min, skill->max)));
        break;
      }
      case StrengthKind::None:
        break;
    }
  }
  return commands;
}

QString Coordinates(const MoveRecord &move) {
  // Piece 0 or any square outside 1..8 gives an empty string.
  if (move.piece == 0 || move.fromFile < 1 || move.fromFile > 8 || move.toFile < 1 || move.toFile > 8 ||
      move.fromRank < 1 || move.fromRank > 8 || move.toRank < 1 || move.toRank > 8)
    return {};
  QString text;
  text += QLatin1Char(static_cast<char>('a' + move.fromFile - 1));
  text += QLatin1Char(static_cast<char>('0' + move.fromRank));
  text += QLatin1Char(static_cast<char>('a' + move.toFile - 1));
  text += QLatin1Char(static_cast<char>('0' + move.toRank));
  // A promotion's record names the piece the pawn becomes.
  if (move.special == 3 && move.piece >= QUILLON_QUEEN && move.piece <= QUILLON_KNIGHT)
    text += QLatin1Char("??qrbn"[move.piece]);
  return text;
}

QStringList QuillonLegalMoves() {
  // The library is told one record fewer than the buffer holds, and the scan stops at the first
  // record with piece 0; a failing call gives an empty list.
  std::vector<MoveRecord> moves(450);
  const MoveRecord any{};
  QStringList texts;
  if (GetValidMoves(&any, moves.data(), 449) != QUILLON_OK) return texts;
  for (const MoveRecord &move : moves) {
    if (move.piece == 0) break;
    texts << Coordinates(move);
  }
  return texts;
}

}  // namespace engines::uci
