/*
 * Keeps one TOptions record for the whole process, read lazily from an INI file beside the
 * configuration record and written back whole. Options() loads it on first use. LoadOptions resets
 * every field to its default before reading, so an absent or unusable file leaves the defaults.
 * SaveOptions writes every field from Current without loading first, so calling it before any load
 * writes the defaults.
 */
#include "Options.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cmath>

#include "Config.h"
#include "IniText.h"
#include "WholeFile.h"

namespace {

TOptions Current;
// Set once loading has begun, so an unusable file is not read again on every Options() call.
bool Loaded = false;

// "true" or "false" (or 1 and 0); anything else leaves the option as it was.
bool Flag(const QSettings &settings, const char *key, bool otherwise) {
  // A missing key reads as an empty string, which matches neither set and keeps `otherwise`; "
  // TRUE " becomes "true".
  const QString text = settings.value(QLatin1String(key)).toString().trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
  if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
  return otherwise;
}

}  // namespace

QString OptionsPath() { return QFileInfo(ConfigPath()).dir().filePath(QStringLiteral("kavrin-options.ini")); }

TOptions &Options() {
  if (!Loaded) LoadOptions();
  return Current;
}

void LoadOptions() {
  // Set before the file is checked, so the early return below still counts as loaded.
  Loaded = true;
  // The reset drops values that an earlier file set and the current file lacks.
  Current = {};
  // QSettings opens the file itself, and a pipe there would never answer.
  if (!UsableSettingsFile(OptionsPath())) return;
  const QSettings settings(OptionsPath(), QSettings::IniFormat);
  Current.clocks.countDown = Flag(settings, "Clocks/CountDown", false);
  bool number = false;
  // Seconds, with tenths where a file has them ("0.1").
  const double increment =
      settings.value(QStringLiteral("Clocks/IncrementSeconds")).toString().trimmed().toDouble(&number);
  // isfinite keeps infinity and NaN away from lround. For example, "0.15" gives 150 ms, "-2" gives
  // 0, and anything above MaxIncrementSeconds is clamped to it.
  if (number && std::isfinite(increment))
    Current.clocks.incrementMs =
        static_cast<int32_t>(std::lround(std::clamp(increment, 0.0, double{MaxIncrementSeconds}) * 1000));
  Current.showGameEnd = Flag(settings, "Game/ShowEndDialog", true);
  Current.turnForBlack = Flag(settings, "Board/TurnForBlack", false);
  Current.standardNotation = Flag(settings, "Board/StandardNotation", false);
  Current.showSquareValues = Flag(settings, "Board/ShowSquareValues", false);
  Current.analysisPanel = Flag(settings, "Analysis/PanelOpen", false);
  Current.panelSideToMove = Flag(settings, "Analysis/SideToMove", false);
  const int lines = settings.value(QStringLiteral("Analysis/Lines")).toString().trimmed().toInt(&number);
  // A stored "0" gives 1 and "7" gives 3; a non-number keeps the default of 1.
  if (number) Current.analysisLines = std::clamp(lines, 1, 3);
}

bool SaveOptions(QString &error) {
  files::IniText text;
  text.section(QStringLiteral("Clocks"));
  text.value(QStringLiteral("CountDown"), Current.clocks.countDown);
  // Stored in seconds so LoadOptions reads it back: 150 ms is written as "0.15" and 2000 ms as
  // "2".
  text.value(QStringLiteral("IncrementSeconds"), QString::number(Current.clocks.incrementMs / 1000.0));
  text.section(QStringLiteral("Game"));
  text.value(QStringLiteral("ShowEndDialog"), Current.showGameEnd);
  text.section(QStringLiteral("Board"));
  text.value(QStringLiteral("TurnForBlack"), Current.turnForBlack);
  text.value(QStringLiteral("StandardNotation"), Current.standardNotation);
  text.value(QStringLiteral("ShowSquareValues"), Current.showSquareValues);
  text.section(QStringLiteral("Analysis"));
  text.value(QStringLiteral("PanelOpen"), Current.analysisPanel);
  text.value(QStringLiteral("SideToMove"), Current.panelSideToMove);
  text.value(QStringLiteral("Lines"), Current.analysisLines);
  // The whole text is built first and handed over in a single write; the result and `error` come
  // from WriteWhole.
  return files::WriteWhole(OptionsPath(), text.text(), error);
}
