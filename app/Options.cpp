#include "Options.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "Config.h"
#include "IniText.h"
#include "WholeFile.h"

namespace {

TOptions Current;
bool Loaded = false;

}  // namespace

QString OptionsPath() { return QFileInfo(ConfigPath()).dir().filePath(QStringLiteral("kavrin-options.ini")); }

TOptions &Options() {
  if (!Loaded) LoadOptions();
  return Current;
}

void LoadOptions() {
  Loaded = true;
  Current = {};
  const QSettings settings(OptionsPath(), QSettings::IniFormat);
  const QString countDown = settings.value(QStringLiteral("Clocks/CountDown")).toString().trimmed().toLower();
  Current.clocks.countDown = countDown == QLatin1String("true") || countDown == QLatin1String("1");
  bool number = false;
  const int increment = settings.value(QStringLiteral("Clocks/IncrementSeconds")).toString().trimmed().toInt(&number);
  if (number) Current.clocks.incrementSeconds = std::clamp(increment, 0, MaxIncrementSeconds);
}

bool SaveOptions(QString &error) {
  files::IniText text;
  text.section(QStringLiteral("Clocks"));
  text.value(QStringLiteral("CountDown"), Current.clocks.countDown);
  text.value(QStringLiteral("IncrementSeconds"), Current.clocks.incrementSeconds);
  return files::WriteWhole(OptionsPath(), text.text(), error);
}
