#pragma once

// The window's games as records: the position a game started from, its PGN
// text for saving, and the file written. The moves come from the window's
// list; SAN and the checks come from the engine.

#include <QString>
#include <vector>

#include "Fen.h"
#include "quillon.h"

struct TConfig;

namespace records {

// The engine's position as a game's start: the rights are those the engine
// allows there (king and rook on their start squares), no en-passant square,
// and the counters of a fresh game.
pgn::Position EnginePosition();
pgn::Position PositionOfBoard(const uint8_t *board, uint8_t side);

// The TimeControl tag's value for the time control, or "" where the control
// does not map onto one (a fixed time a move, a depth, the opponent's time).
QString TimeControlTag(const TConfig &config);

// The name a person's side gets in a game record: the login name.
QString PersonName();

struct GameToSave {
  pgn::Position start;
  std::vector<MoveRecord> moves;  // engine records, legal in turn from `start`
  QString white, black;
  QString result = QStringLiteral("*");
  QString timeControl;  // "" for none
};

// The export-format text. Replays the moves in the engine for their SAN and
// leaves the engine at the end of them, as a game from `start` would have it;
// no search may be running.
QByteArray GamePgn(const GameToSave &game);

// Writes `bytes` to `path` whole or not at all: a temporary file takes the
// place of the old one only once every byte is on disk. On failure `error`
// holds the system's words and the old file is as it was.
bool SaveWhole(const QString &path, const QByteArray &bytes, QString &error);

}  // namespace records
