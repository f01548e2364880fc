#pragma once

// The Universal Chess Interface as text: reading what an engine prints and
// writing what it is told. No process and no widgets here, so every rule can
// be checked from literal lines.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "engines/ChessEngine.h"

struct MoveRecord;

namespace engines::uci {

// Splits an engine's output into lines without ever holding more than
// `MaxLine` bytes of one: the rest of a longer line is dropped, up to its end.
class LineBuffer {
 public:
  static constexpr qsizetype MaxLine = 16 * 1024;
  // Adds output and returns the lines it completed, without their ends.
  QList<QByteArray> add(const QByteArray &bytes);

 private:
  QByteArray m_pending;
  bool m_dropping = false;  // inside a line too long to keep
};

// One `option` an engine offers. Spins carry their range.
struct Option {
  QString name;
  QString type;  // check, spin, combo, button, string
  QString defaultValue;
  int min = 0, max = 0;
};
std::optional<Option> ParseOption(const QByteArray &line);

// The name from "id name ...", when the line is one.
std::optional<QString> ParseIdName(const QByteArray &line);

// Updates `info` from an "info ..." line; false when the line is none.
// Fields the line does not carry keep their values. A line of "multipv 2"
// or 3 updates that line of `info.otherLines` only. A score that cannot be
// read leaves the value as it was and keeps the line in `info.unreadable`.
bool ParseInfo(const QByteArray &line, SearchInfo &info);

// The move of a "bestmove ..." line ("0000" or "(none)" give an empty move);
// nothing when the line is none.
std::optional<QString> ParseBestMove(const QByteArray &line);

// A score as the program's value: 240 to a pawn, mates worth what the
// built-in engine gives a mate that many moves away.
int ValueFromCentipawns(qint64 centipawns);
int ValueFromMate(qint64 moves);

// "e2e4" or "e7e8q"; anything else is no move an engine can be told.
bool IsCoordinateMove(const QString &text);
// Only the characters a FEN holds, so nothing else reaches the engine's input.
bool IsPlainFen(const QString &fen);

// "position startpos moves ..." or "position fen ... moves ..."; empty when
// the FEN or a move is not plain.
QByteArray PositionCommand(const QString &fen, const QStringList &moves);
QByteArray GoCommand(const SearchLimits &limits);

// The setoption commands that ask for `settings` of an engine offering
// `options`: strength through UCI_LimitStrength and UCI_Elo (clamped to its
// range) or else Skill Level, and Threads and Hash within their ranges.
QList<QByteArray> OptionCommands(const QList<Option> &options, const EngineSettings &settings);

// Whether the engine offers more than one line (a MultiPV spin that goes to
// 2 or more), and the setoption that asks it for `lines` of them, within
// its range; empty when it offers none.
bool OffersLines(const QList<Option> &options);
QByteArray LinesCommand(const QList<Option> &options, int lines);

// Which of the strength options an engine offers.
enum class StrengthKind { None, Elo, SkillLevel };
StrengthKind StrengthOf(const QList<Option> &options);
const Option *FindOption(const QList<Option> &options, const QString &name);

// Coordinates of an engine move record.
QString Coordinates(const MoveRecord &move);
// The legal moves of the side to move in the built-in engine's game, in
// coordinates. Called only while no built-in search runs.
QStringList QuillonLegalMoves();

}  // namespace engines::uci
