#pragma once

// The window's games as records: the position a game started from, its PGN
// text for saving, and the file written. The moves come from the window's
// list; SAN and the checks come from the engine.

#include <QDateTime>
#include <QString>
#include <vector>

#include "ChessTimer.h"
#include "Fen.h"
#include "Pgn.h"
#include "quillon.h"

struct TConfig;

namespace records {

// The engine's position as a game's start: the rights are those the engine
// allows there (king and rook on their start squares), no en-passant square,
// and the counters of a fresh game.
pgn::Position EnginePosition();

// True when `side` has too little left to mate with, as the engine's draw by
// insufficient material counts it: no pawn, no queen or rook, and at most one
// bishop or knight.
bool CannotMate(const pgn::Position &position, uint8_t side);
pgn::Position PositionOfBoard(const uint8_t *board, uint8_t side);

// A move in the engine's own notation (MoveToStr), `limit` characters at most.
QString MoveNotation(const MoveRecord &move, int32_t limit);
// Makes the move in the engine's game; true when the engine made it (the
// side to move changed).
bool PlayInEngine(const MoveRecord &move);

// The TimeControl tag's value for the time control, or "" where the control
// does not map onto one (a fixed time a move, a depth, the opponent's time).
// Game time carries the increment of clocks that count down ("300+2").
QString TimeControlTag(const TConfig &config, const TClockOptions &clocks = {});

// The name a person's side gets in a game record: the login name.
QString PersonName();

struct GameToSave {
  pgn::Position start;
  std::vector<MoveRecord> moves;  // engine records, legal in turn from `start`
  // The game's own tags, in their order (an opened game's, or as Game
  // information gave them); empty for a game played here, which gets this
  // program's roster from the fields below.
  std::vector<pgn::Tag> tags;
  QString white, black;
  QString result = QStringLiteral("*");
  QString timeControl;  // "" for none
  // A review's notes (NAG, [%eval] comment, better line), none or one a move.
  std::vector<pgn::PgnGame::MoveNote> notes;
  std::string startComment;
  // The mover's time left after each move as the game was read with it, in
  // ms (-1 for none), written as a [%clk] comment; none, or one a move.
  std::vector<int64_t> clocks;
};

// The export-format text. Replays the moves in the engine for their SAN and
// leaves the engine at the end of them, as a game from `start` would have it;
// no search may be running.
QByteArray GamePgn(const GameToSave &game);
// The tag pairs GamePgn() writes, in its order: the Seven Tag Roster, SetUp
// and FEN for a game from a position of its own, then the others in the
// order of the game's own tags. No engine is needed.
std::vector<pgn::Tag> RecordTags(const GameToSave &game);

// A PGN date: "YYYY.MM.DD", any digit of which may be "?" for what is not known.
bool IsPgnDate(const QString &date);
// A tag value as a list or a caption shows it: a short piece of a long one,
// "?" for none.
QString ShownTag(const std::string &value);

// Opening by content. A text file (UTF-8, or UTF-16 with its byte-order
// mark) is read as FEN or PGN (readGameText) into `text`, whatever its name.
// Binary goes to the old binary reader instead, and so does a file with a
// ".chs" name that holds no game as text, and a file that cannot be read
// (that reader says why in its own words). A text larger than any game file
// (MaxGameTextBytes) is refused with a message. `progress` hears how far the
// reading of the games has come.
inline constexpr qint64 MaxGameTextBytes = qint64{64} << 20;
enum class FileContent { Text, Binary, Unreadable };
FileContent ReadTextGame(const QString &path, pgn::GameText &text, const pgn::Progress &progress = {});

// What the window plays after a FEN or a PGN game was read.
struct LoadedGame {
  // False: the engine refused the start position and keeps the game it had.
  bool accepted = false;
  // The position the engine plays, exactly the text's, counters included.
  pgn::Position start;
  // The engine's records of the moves that resolved, in order.
  std::vector<MoveRecord> moves;
  // A PGN game's tags but SetUp and FEN, in the text's order, and its
  // result (the Result tag, else the termination token) when every move of
  // it was read; "" when the game read stops short of its end.
  std::vector<pgn::Tag> tags;
  QString result;
  // What the text says of each move read (a review's value, assessment and
  // better line, as written): none, or one for each of `moves`.
  std::vector<pgn::PgnEntry::MoveNote> notes;
  std::string startEval;
  // Why the game stops early or could not start; "" when there is nothing
  // to say.
  QString message;
};

// Resolves the FEN, or the PGN game `index` of `text`, in the engine and then
// leaves the engine at the game's start position (setUpPosition), so that the
// window plays the moves in one by one and lists them. No search may be
// running; when the start is refused the engine keeps the game it had.
LoadedGame LoadGameText(const pgn::GameText &text, size_t index);

// One line about a game, as the chooser and the recent games list it.
struct GameSummary {
  QString white, black, result, date;
  size_t moves = 0;
};
GameSummary SummaryOf(const pgn::PgnEntry &entry);
// The same from a text's index, without reading the game's moves.
GameSummary SummaryOf(const pgn::GameText &text, size_t index);
// "White - Black, result, date, N moves", with "unfinished" for "*".
QString SummaryText(const GameSummary &summary);

// Games kept so that nothing is lost: the user's data folder's "games"
// folder (QStandardPaths::AppDataLocation + "/games").
QString KeptGamesFolder();
// Writes `pgn` there under a new name that sorts by the time of writing
// (yyyy-MM-dd_HH-mm-ss-zzz.pgn in UTC, "_02" and on when that name is taken); an
// existing file is never written over, nor is a half-written file left.
// Returns the path, or "" with the file's path and the system's words in
// `error`.
QString KeepGame(const QByteArray &pgn, QString &error, const QDateTime &when = QDateTime::currentDateTimeUtc());

// The newest `count` kept games, newest first, each with its summary.
struct RecentGame {
  QString path;
  QString caption;
};
std::vector<RecentGame> RecentGames(size_t count = 10);

}  // namespace records
