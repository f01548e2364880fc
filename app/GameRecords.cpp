#include "GameRecords.h"

#include <QDate>
#include <QDir>
#include <QSaveFile>
#include <QSysInfo>

#include "ChessTimer.h"
#include "Config.h"
#include "Pgn.h"
#include "San.h"

namespace records {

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

pgn::Position EnginePosition() {
  uint8_t board[QUILLON_BOARD_BYTES] = {};
  GetBoard(board);
  return PositionOfBoard(board, GetPlayer());
}

QString TimeControlTag(const TConfig &config) {
  switch (config.TimeControlKind) {
    case GameTime:
      return QString::number(static_cast<qint64>(config.GameMinutes) * 60);
    case MovesInMinutes:
      return QStringLiteral("%1/%2").arg(config.ControlMoves).arg(static_cast<qint64>(config.ControlMinutes) * 60);
    case NoLimit:
      return QStringLiteral("-");
    default:
      return {};
  }
}

QString PersonName() {
  QString name = qEnvironmentVariable("USER");
  if (name.isEmpty()) name = QDir::home().dirName();
  return name.isEmpty() ? QStringLiteral("?") : name;
}

QByteArray GamePgn(const GameToSave &game) {
  pgn::PgnGame out;
  const auto tag = [&](const char *name, const QString &value) { out.tags.push_back({name, value.toStdString()}); };
  tag("Event", QStringLiteral("Kavrin game"));
  tag("Site", QSysInfo::machineHostName());
  tag("Date", QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
  tag("Round", QStringLiteral("-"));
  tag("White", game.white);
  tag("Black", game.black);
  if (!game.timeControl.isEmpty()) tag("TimeControl", game.timeControl);
  out.start = game.start;
  out.san = pgn::sanOfGame(game.start, game.moves);
  out.result = game.result.toStdString();
  return QByteArray::fromStdString(pgn::exportPgn(out));
}

bool SaveWhole(const QString &path, const QByteArray &bytes, QString &error) {
  // Unbuffered, and the size on disk checked: QSaveFile would otherwise
  // commit a file whose buffered bytes were lost.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
      file.size() != bytes.size() || !file.commit()) {
    error = file.errorString();
    file.cancelWriting();
    return false;
  }
  return true;
}

}  // namespace records
