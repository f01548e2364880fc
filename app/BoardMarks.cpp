/*
 * Holds the three board-mark options in one global record that is loaded on first use. BoardMarks
 * hands out a reference, so callers change the record in place and SaveBoardMarks writes those
 * values back through IniText.
 */
#include "BoardMarks.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "Config.h"
#include "IniText.h"
#include "WholeFile.h"

namespace {

TBoardMarks Marks;
bool Loaded = false;

constexpr char LastMoveKey[] = "Board/ShowLastMove";
constexpr char CheckKey[] = "Board/ShowCheck";
constexpr char LegalMovesKey[] = "Board/ShowLegalMoves";

bool ReadFlag(const QSettings &settings, const char *key) {
  const QString text = settings.value(QLatin1String(key)).toString().trimmed().toLower();
  // Case-insensitive: only "true" or "1" turn an option on; anything else, or no value at all,
  // leaves it off.
  return text == QLatin1String("true") || text == QLatin1String("1");
}

}  // namespace

QString BoardSettingsPath() { return QFileInfo(ConfigPath()).dir().filePath(QStringLiteral("kavrin-board.ini")); }

TBoardMarks &BoardMarks() {
  if (!Loaded) LoadBoardMarks();
  return Marks;
}

void LoadBoardMarks() {
  // Loaded is set first and the record is reset, so a missing or unusable file yields all options
  // off, also on a reload.
  Loaded = true;
  Marks = {};
  // QSettings opens the file itself, and a pipe there would never answer.
  if (!UsableSettingsFile(BoardSettingsPath())) return;
  const QSettings settings(BoardSettingsPath(), QSettings::IniFormat);
  Marks.lastMove = ReadFlag(settings, LastMoveKey);
  Marks.check = ReadFlag(settings, CheckKey);
  Marks.legalMoves = ReadFlag(settings, LegalMovesKey);
}

bool SaveBoardMarks(QString &error) {
  files::IniText text;
  text.section(QStringLiteral("Board"));
  text.value(QStringLiteral("ShowLastMove"), Marks.lastMove);
  text.value(QStringLiteral("ShowCheck"), Marks.check);
  text.value(QStringLiteral("ShowLegalMoves"), Marks.legalMoves);
  return files::WriteWhole(BoardSettingsPath(), text.text(), error);
}
