#include "Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cstring>

#include "WholeFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

TConfig Config;

namespace {

QString g_configPath;

void ConfigWarning(const QString &text) {
  platform::ShowMessageBox(text, QStringLiteral("Kavrin"), platform::MessageButtons::Ok,
                           platform::MessageIcon::Warning);
}

}  // namespace

QString ShortStringText(const TShortString &field) {
  const int length = field.Length > sizeof(field.Text) ? static_cast<int>(sizeof(field.Text)) : field.Length;
  return QString::fromUtf8(field.Text, length);
}

void SetShortStringText(TShortString &field, const QString &text) {
  QByteArray bytes = text.toUtf8();
  if (bytes.size() > static_cast<qsizetype>(sizeof(field.Text))) {
    qsizetype length = sizeof(field.Text);
    // Step back over continuation bytes so no character is cut in half.
    while (length > 0 && (static_cast<uint8_t>(bytes[length]) & 0xC0) == 0x80) --length;
    bytes.truncate(length);
  }
  std::memset(field.Text, 0, sizeof(field.Text));
  std::memcpy(field.Text, bytes.constData(), static_cast<size_t>(bytes.size()));
  field.Length = static_cast<uint8_t>(bytes.size());
}

int64_t ControlPeriodMilliseconds(const TConfig &config) { return int64_t{config.ControlMinutes} * 60000; }
int64_t GameMilliseconds(const TConfig &config) { return int64_t{config.GameMinutes} * 60000; }
int64_t MoveMilliseconds(const TConfig &config) { return int64_t{config.MoveSeconds} * 1000; }

QString ConfigPathFor(const QString &programPath) {
  const QString name = QFileInfo(programPath).fileName();
  if (name.size() >= 4 && name[name.size() - 4] == QLatin1Char('.'))
    return programPath.left(programPath.size() - 3) + QStringLiteral("cfg");
  return programPath + QStringLiteral(".cfg");
}

QString ConfigPath() {
  if (!g_configPath.isEmpty()) return g_configPath;
  return platform::SettingsFile(ConfigPathFor(QCoreApplication::applicationFilePath()));
}

void SetConfigPath(const QString &path) { g_configPath = path; }

void ApplyConfigDefaults(TConfig &config) {
  config.TimeControlKind = 1;  // a fixed time per move
  config.ControlMinutes = 120;
  config.GameMinutes = 30;
  config.MoveSeconds = 1;
  config.ControlMoves = 40;
  config.ToolbarVisible = 1;
  std::memset(config.ReservedFlags029, 1, sizeof(config.ReservedFlags029));
  config.ReservedFlag02E = 1;
  config.AnimateMoves = 1;
  config.ShowCoordinates = 1;
  config.LightSquareColor = 0x00808040;
  config.DarkSquareColor = 0x00804000;
}

bool UsableSettingsFile(const QString &path) {
  // A folder cannot block a reader: it reads as a file that cannot be read.
  const QFileInfo info(path);
  if (!info.exists() || info.isDir() || files::IsRegularFile(path)) return true;
  // Told once a run: the loaders of the settings files may be asked again.
  static QSet<QString> told;
  if (!told.contains(path)) {
    told.insert(path);
    ConfigWarning(QStringLiteral("Kavrin cannot use the settings file %1: it is not a regular file. "
                                 "Kavrin starts with the default settings and leaves that file as it is.")
                      .arg(QDir::toNativeSeparators(path)));
  }
  return false;
}

void LoadConfig() {
  // Step 1. Start from zero bytes.
  std::memset(&Config, 0, sizeof(Config));

  // Step 2. No file yet: the defaults, silently.
  const QString path = ConfigPath();
  if (!QFileInfo::exists(path)) {
    ApplyConfigDefaults(Config);
    return;
  }

  // A pipe, a device or a folder in its place would block the start or
  // read as anything at all: the defaults, and the person is told.
  if (!UsableSettingsFile(path)) {
    ApplyConfigDefaults(Config);
    return;
  }

  // Step 3. The file's first 364 bytes, taken as they are; whatever part of them
  // could be read stays, with the defaults over it, when the read fails.
  QByteArray bytes;
  QString error;
  qint64 got = -1;
  if (files::ReadRegular(path, sizeof(Config), bytes, error)) {
    got = bytes.size();
    std::memcpy(&Config, bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  if (got != static_cast<qint64>(sizeof(Config))) {
    ConfigWarning(QStringLiteral("Failed to read configuration file"));
    ApplyConfigDefaults(Config);
  }
}

bool SaveConfig() {
  QString error;
  const bool saved =
      files::WriteWhole(ConfigPath(), QByteArray(reinterpret_cast<const char *>(&Config), sizeof(Config)), error);
  if (!saved) ConfigWarning(QStringLiteral("Failed to save configuration file"));
  return saved;
}
