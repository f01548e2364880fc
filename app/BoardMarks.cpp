#include "BoardMarks.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "Config.h"

namespace {

TBoardMarks Marks;
bool Loaded = false;

constexpr char LastMoveKey[] = "Board/ShowLastMove";
constexpr char CheckKey[] = "Board/ShowCheck";
constexpr char LegalMovesKey[] = "Board/ShowLegalMoves";

bool ReadFlag(const QSettings &settings, const char *key) {
  const QString text = settings.value(QLatin1String(key)).toString().trimmed().toLower();
  return text == QLatin1String("true") || text == QLatin1String("1");
}

}  // namespace

QString BoardSettingsPath() { return QFileInfo(ConfigPath()).dir().filePath(QStringLiteral("kavrin-board.ini")); }

TBoardMarks &BoardMarks() {
  if (!Loaded) LoadBoardMarks();
  return Marks;
}

void LoadBoardMarks() {
  Loaded = true;
  const QSettings settings(BoardSettingsPath(), QSettings::IniFormat);
  Marks.lastMove = ReadFlag(settings, LastMoveKey);
  Marks.check = ReadFlag(settings, CheckKey);
  Marks.legalMoves = ReadFlag(settings, LegalMovesKey);
}

bool SaveBoardMarks() {
  QSettings settings(BoardSettingsPath(), QSettings::IniFormat);
  settings.setValue(QLatin1String(LastMoveKey), Marks.lastMove);
  settings.setValue(QLatin1String(CheckKey), Marks.check);
  settings.setValue(QLatin1String(LegalMovesKey), Marks.legalMoves);
  settings.sync();
  return settings.status() == QSettings::NoError;
}
