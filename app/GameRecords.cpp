/*
 * Converts between the engine's game and PGN records. It builds positions from the engine's board,
 * writes a game as PGN with its tags, notes and clock comments, and reads files or text into games
 * for the engine to replay. Reading goes through ReadTextGame, which sorts a file into text,
 * binary or unreadable, and then LoadGameText for the chosen game. GamePgn and RecordTags share
 * RecordHead, so the tags listed match those written. KeepGame writes timestamped files into
 * KeptGamesFolder, and RecentGames lists the newest of them by name.
 */
#include "GameRecords.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ChessTimer.h"
#include "Config.h"
#include "Pgn.h"
#include "San.h"
#include "WholeFile.h"

namespace records {

// Each square is two bytes, piece then colour. Any side value other than black is taken as white.
// Castling rights follow the home squares alone: a white king on file 4 of rank 0 with a rook on
// file 7 but none on file 0 gets WhiteShort only. Other fields keep pgn::Position's defaults.
pgn::Position PositionOfBoard(const uint8_t *board, uint8_t side) {
  pgn::Position position;
  std::copy(board, board + QUILLON_BOARD_BYTES, position.board.begin());
  position.side = side == QUILLON_BLACK ? QUILLON_BLACK : QUILLON_WHITE;
  const auto holds = [&](int file, int rank, uint8_t piece, uint8_t colour) {
    const int at = pgn::boardOffset(file, rank);
    return position.board[static_cast<size_t>(at)] == piece && position.board[static_cast<size_t>(at + 1)] == colour;
  };
  // The engine lets a king and rook castle that stand where they started.
  for (uint8_t colour : {uint8_t{QUILLON_WHITE}, uint8_t{QUILLON_BLACK}}) {
    const int rank = colour == QUILLON_WHITE ? 0 : 7;
    if (!holds(4, rank, QUILLON_KING, colour)) continue;
    const uint8_t shortRight = colour == QUILLON_WHITE ? pgn::WhiteShort : pgn::BlackShort;
    const uint8_t longRight = colour == QUILLON_WHITE ? pgn::WhiteLong : pgn::BlackLong;
    if (holds(7, rank, QUILLON_ROOK, colour)) position.castling |= shortRight;
    if (holds(0, rank, QUILLON_ROOK, colour)) position.castling |= longRight;
  }
  return position;
}

QString MoveNotation(const MoveRecord &move, int32_t limit) {
  // The limit is capped at 33 so the 34-byte buffer keeps room for its terminating zero; a failed
  // conversion gives an empty string.
  char text[34] = {};
  if (MoveToStr(&move, text, std::min<int32_t>(limit, 33)) != QUILLON_OK) return {};
  return QString::fromLatin1(text);
}

bool PlayInEngine(const MoveRecord &move) {
  const uint8_t mover = GetPlayer();
  // The mover is read before submitting, because an OK status alone is not taken as proof that the
  // move was made.
  return SubmitMove(&move) == QUILLON_OK && GetPlayer() != mover;
}

pgn::Position EnginePosition() {
  uint8_t board[QUILLON_BOARD_BYTES] = {};
  GetBoard(board);
  return PositionOfBoard(board, GetPlayer());
}

// Scans every square of `side` and ignores the other side. Any pawn, queen or rook returns false
// at once; otherwise bishops and knights are counted. A king with a bishop and a knight has two,
// so it gives false, while a lone king gives true.
bool CannotMate(const pgn::Position &position, uint8_t side) {
  int minors = 0;
  for (size_t at = 0; at + 1 < position.board.size(); at += 2) {
    if (position.board[at + 1] != side) continue;
    switch (position.board[at]) {
      case QUILLON_PAWN:
      case QUILLON_QUEEN:
      case QUILLON_ROOK:
        return false;
      case QUILLON_BISHOP:
      case QUILLON_KNIGHT:
        ++minors;
        break;
      default:
        break;
    }
  }
  return minors <= 1;
}

QString TimeControlTag(const TConfig &config, const TClockOptions &clocks) {
  // Up to twelve significant digits, so 2500 ms gives "2.5" and 300000 ms gives "300".
  const auto seconds = [](int64_t ms) { return QString::number(static_cast<double>(ms) / 1000, 'g', 12); };
  const int64_t increment = IncrementMs(config, clocks);
  switch (config.TimeControlKind) {
    case GameTime:
      // Sudden death with an increment: "300+2". The tag has no form for a
      // period of moves with one, which is named without it.
      return seconds(CountsDown(config, clocks) && clocks.gameMs > 0 ? clocks.gameMs
                                                                     : int64_t{config.GameMinutes} * 60000) +
             (increment > 0 ? QStringLiteral("+") + seconds(increment) : QString());
    case MovesInMinutes:
      // Forty moves in 120 minutes gives "40/7200".
      return QStringLiteral("%1/%2").arg(config.ControlMoves).arg(static_cast<qint64>(config.ControlMinutes) * 60);
    case NoLimit:
      return QStringLiteral("-");
    default:
      return {};
  }
}

// Falls back from USER to the home folder's name and then to "?", so the result is never empty.
QString PersonName() {
  QString name = qEnvironmentVariable("USER");
  if (name.isEmpty()) name = QDir::home().dirName();
  return name.isEmpty() ? QStringLiteral("?") : name;
}

namespace {

pgn::PgnGame RecordHead(const GameToSave &game) {
  pgn::PgnGame out;
  // The game's own tags in their order; a game played here gets the roster
  // of this program, with the names of who played it.
  out.othersInOrder = true;
  out.tags = game.tags;
  // A game with tags of its own keeps them exactly, and white, black and timeControl are then not
  // used at all.
  if (game.tags.empty()) {
    const auto tag = [&](const char *name, const QString &value) { out.tags.push_back({name, value.toStdString()}); };
    tag("Event", QStringLiteral("Kavrin game"));
    tag("Site", QSysInfo::machineHostName());
    tag("Date", QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    tag("Round", QStringLiteral("-"));
    tag("White", game.white);
    tag("Black", game.black);
    if (!game.timeControl.isEmpty()) tag("TimeControl", game.timeControl);
  }
  out.start = game.start;
  out.result = game.result.toStdString();
  return out;
}

}  // namespace

QByteArray GamePgn(const GameToSave &game) {
  pgn::PgnGame out = RecordHead(game);
  out.san = pgn::sanOfGame(game.start, game.moves);
  out.notes = game.notes;
  out.startComment = game.startComment;
  // Notes beyond the last move are dropped, so that note i stays with move i.
  if (out.notes.size() > out.san.size()) out.notes.resize(out.san.size());
  // Each move's clock comment, beside the review's value in the same comment.
  for (size_t i = 0; i < game.clocks.size() && i < out.san.size(); ++i) {
    // A negative clock means none. Notes are padded to one per move only when a clock is written,
    // because notes may arrive empty.
    if (game.clocks[i] < 0) continue;
    out.notes.resize(out.san.size());
    std::string &comment = out.notes[i].comment;
    const std::string command = pgn::clockCommand(game.clocks[i]);
    if (!comment.empty()) comment.push_back(' ');
    comment.append(command);
  }
  return QByteArray::fromStdString(pgn::exportPgn(out));
}

std::vector<pgn::Tag> RecordTags(const GameToSave &game) { return pgn::exportedTags(RecordHead(game)); }

bool IsPgnDate(const QString &date) {
  static const QRegularExpression shape(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9?]{4}\\.[0-9?]{2}\\.[0-9?]{2}")));
  return shape.match(date).hasMatch();
}

FileContent ReadTextGame(const QString &path, pgn::GameText &text, const pgn::Progress &progress) {
  QByteArray bytes;
  QString error;
  // Asking for one byte over the limit shows an oversized file without reading it all.
  if (!files::ReadRegular(path, MaxGameTextBytes + 1, bytes, error)) return FileContent::Unreadable;
  if (bytes.size() > MaxGameTextBytes) {
    text = {};
    text.error = "The file is larger than any game file (" + std::to_string(MaxGameTextBytes >> 20) + " MB).";
    // It is reported as Text with the reason in text.error, so the caller shows the message
    // instead of trying the binary reader.
    return FileContent::Text;
  }
  // UTF-16 by its byte-order mark, as some editors of other systems save.
  const bool little = bytes.startsWith("\xff\xfe"), big = bytes.startsWith("\xfe\xff");
  if (little || big) {
    QStringDecoder decode(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    bytes = QString(decode(bytes.mid(2))).toUtf8();
  }
  // Checked after the conversion, so UTF-16 without a mark, whose ASCII characters carry zero
  // bytes, counts as binary.
  if (bytes.contains('\0')) return FileContent::Binary;
  // Shared with the games read from it, so that a large file is held once.
  const auto shared = std::make_shared<const QByteArray>(std::move(bytes));
  text =
      pgn::readGameText(std::string_view(shared->constData(), static_cast<size_t>(shared->size())), progress, shared);
  // A text holding no game goes to the binary reader only when its suffix is "chs" in any case.
  return text.kind == pgn::GameText::Kind::None && QFileInfo(path).suffix().compare("chs", Qt::CaseInsensitive) == 0
             ? FileContent::Binary
             : FileContent::Text;
}

LoadedGame LoadGameText(const pgn::GameText &text, size_t index) {
  LoadedGame game;
  // A FEN gives no moves; accepted and message come from the engine's setup of the position.
  if (text.kind == pgn::GameText::Kind::Fen) {
    const pgn::SetUpResult setUp = pgn::setUpPosition(text.position);
    game.accepted = setUp.accepted;
    game.start = text.position;
    game.message = QString::fromStdString(setUp.message);
    return game;
  }
  // A text without a game, or an index past its games, gives accepted false with the reader's
  // error as the message.
  if (text.kind != pgn::GameText::Kind::Pgn || index >= text.games.size()) {
    game.message = QString::fromStdString(text.error);
    return game;
  }
  // Only the game chosen is read whole.
  const pgn::PgnEntry entry = text.game(index);
  const pgn::PgnLoad load = pgn::loadPgn(entry);
  game.accepted = load.accepted;
  game.message = QString::fromStdString(load.message);
  if (!load.accepted) return game;
  game.start = load.start;
  game.moves = load.moves;
  if (!entry.notes.empty()) {
    game.notes.assign(entry.notes.begin(), entry.notes.begin() + static_cast<std::ptrdiff_t>(
                                                                     std::min(entry.notes.size(), load.moves.size())));
    // Notes are cut to the moves read and then padded, so there is exactly one per move.
    game.notes.resize(load.moves.size());
  }
  game.startEval = entry.startEval;
  // SetUp and FEN follow the start position; a game with no other tags has
  // none of its own.
  for (const pgn::Tag &tag : entry.tags)
    if (tag.name != "SetUp" && tag.name != "FEN") game.tags.push_back(tag);
  // An incomplete game keeps an empty result. A complete one takes its Result tag if it is one of
  // the four tokens, else the termination token.
  if (load.complete) {
    const std::string tagged = entry.tag("Result");
    const bool known = tagged == "1-0" || tagged == "0-1" || tagged == "1/2-1/2" || tagged == "*";
    game.result = QString::fromStdString(known ? tagged : entry.result);
  }
  // Its result is ignored; the call only puts the engine back at the start so the caller can
  // replay the moves one by one.
  pgn::setUpPosition(load.start);
  return game;
}

QString ShownTag(const std::string &value) {
  const QString text = QString::fromStdString(pgn::excerpt(value)).trimmed();
  // Whitespace and an empty value both become "?", so a list column is never blank.
  return text.isEmpty() ? QStringLiteral("?") : text;
}

GameSummary SummaryOf(const pgn::PgnEntry &entry) {
  const auto tag = [&](const char *name) { return ShownTag(entry.tag(name)); };
  return {tag("White"), tag("Black"), QString::fromStdString(entry.result), tag("Date"), entry.moveCount()};
}

GameSummary SummaryOf(const pgn::GameText &text, size_t index) {
  // An index past the games gives an empty summary with zero moves.
  if (index >= text.games.size()) return {};
  const pgn::PgnIndexEntry &entry = text.games[index];
  const auto tag = [&](pgn::TextSpan span) { return ShownTag(text.value(span)); };
  return {tag(entry.white), tag(entry.black),
          QString::fromLatin1(entry.result.data(), static_cast<qsizetype>(entry.result.size())), tag(entry.date),
          entry.moveCount()};
}

QString SummaryText(const GameSummary &summary) {
  // Gives "? - ?, unfinished, ?, 1 move" for a one-move game with no names, date or result.
  const QString result = summary.result == QLatin1String("*") ? QStringLiteral("unfinished") : summary.result;
  const QString moves = summary.moves == 1 ? QStringLiteral("1 move")
                                           : QStringLiteral("%1 moves").arg(static_cast<qulonglong>(summary.moves));
  return QStringLiteral("%1 - %2, %3, %4, %5").arg(summary.white, summary.black, result, summary.date, moves);
}

QString KeptGamesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/games");
}

QString KeepGame(const QByteArray &pgn, QString &error, const QDateTime &when) {
  const QDir folder(KeptGamesFolder());
  // An existing path that is not a folder is refused before create_directories, which would fail
  // on it.
  if (QFileInfo(folder.path()).exists() && !QFileInfo(folder.path()).isDir()) {
    error = QStringLiteral("%1: not a folder").arg(folder.path());
    return {};
  }
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder.path()).toStdString()), made);
  if (made || !QFileInfo(folder.path()).isDir()) {
    error = QStringLiteral("%1: %2").arg(
        folder.path(), made ? QString::fromLocal8Bit(made.message().c_str()) : QStringLiteral("not a folder"));
    return {};
  }
  // Universal time: the names keep their order across a change of the clocks.
  const QString stem = when.toUTC().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
  // "_02" sorts after the bare name, and so on up to "_99".
  for (int copy = 1; copy <= 99; ++copy) {
    // Tries "<stem>.pgn", then "<stem>_02.pgn" through "<stem>_99.pgn", moving on only when
    // WriteNew reports the name taken.
    const QString path =
        folder.filePath(copy == 1 ? stem + QStringLiteral(".pgn")
                                  : stem + QStringLiteral("_%1.pgn").arg(copy, 2, 10, QLatin1Char('0')));
    switch (files::WriteNew(path, pgn, error)) {
      case files::NewFile::Written:
        return path;
      case files::NewFile::NameInUse:
        continue;
      case files::NewFile::Failed:
        error = QStringLiteral("%1: %2").arg(path, error);
        return {};
    }
  }
  error = QStringLiteral("Too many games were kept at %1 in %2.").arg(stem, folder.path());
  return {};
}

std::vector<RecentGame> RecentGames(size_t count) {
  const QDir folder(KeptGamesFolder());
  // The names are UTC timestamps, so reversed name order puts the newest first.
  const QStringList names =
      folder.entryList({QStringLiteral("*.pgn")}, QDir::Files | QDir::Readable, QDir::Name | QDir::Reversed);
  std::vector<RecentGame> games;
  for (const QString &name : names) {
    // Only the games actually listed count toward `count`; skipped files do not use a place.
    if (games.size() >= count) break;
    RecentGame game{folder.filePath(name), name};
    // A link to a pipe or a device is listed as a file; it is no kept game.
    if (!files::IsRegularFile(game.path)) continue;
    // A kept game is small; only its head is needed for the summary.
    QByteArray bytes;
    QString error;
    // Files over the 1 MB limit are skipped like unreadable ones.
    if (!files::ReadRegular(game.path, qint64{1} << 20, bytes, error)) continue;
    const std::vector<pgn::PgnEntry> entries =
        pgn::scanPgn(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // A file with no game found is still listed, with an empty caption.
    if (!entries.empty()) game.caption = SummaryText(SummaryOf(entries.front()));
    games.push_back(game);
  }
  return games;
}

}  // namespace records
