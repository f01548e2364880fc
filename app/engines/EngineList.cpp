#include "engines/EngineList.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

#include "Config.h"

namespace engines {

QStringList KnownEngineCommands() {
  return {QStringLiteral("stockfish"), QStringLiteral("gnuchess --uci"), QStringLiteral("fruit"),
          QStringLiteral("toga2"),     QStringLiteral("glaurung"),       QStringLiteral("ethereal-chess")};
}

QString JoinCommand(const QStringList &words) {
  QStringList quoted;
  for (QString word : words) {
    if (!word.isEmpty() && !word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('"')) &&
        !word.contains(QLatin1Char('\t'))) {
      quoted << word;
      continue;
    }
    // Inside quotes, three quotes stand for one.
    word.replace(QStringLiteral("\""), QStringLiteral("\"\"\""));
    quoted << QLatin1Char('"') + word + QLatin1Char('"');
  }
  return quoted.join(QLatin1Char(' '));
}

QStringList EngineSearchFolders() {
  QStringList folders = QProcessEnvironment::systemEnvironment()
                            .value(QStringLiteral("PATH"))
                            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // Debian installs engines in the games folders, which root's PATH leaves out.
  for (const char *games : {"/usr/games", "/usr/local/games"})
    if (!folders.contains(QLatin1String(games))) folders << QString::fromLatin1(games);
  return folders;
}

QList<EngineSpec> EngineProbe::InstalledCandidates(const QStringList &folders) {
  QList<EngineSpec> specs;
  for (const QString &command : KnownEngineCommands()) {
    QStringList words = QProcess::splitCommand(command);
    const QString program = QStandardPaths::findExecutable(words.first(), folders);
    if (program.isEmpty()) continue;
    words.first() = program;
    EngineSpec spec;
    spec.name = QProcess::splitCommand(command).first();
    spec.commandLine = JoinCommand(words);
    specs << spec;
  }
  return specs;
}

void EngineProbe::start(const QList<EngineSpec> &candidates, int timeoutMs) {
  for (const EngineSpec &spec : candidates) {
    auto *engine = new UciEngine(spec, this);
    engine->setHandshakeTimeout(timeoutMs);
    ++m_running;
    const auto done = [this, engine] {
      // One answer an engine: a probe that failed after its handshake is not counted twice.
      engine->disconnect(this);
      engine->deleteLater();
      if (--m_running == 0) emit finished();
    };
    connect(engine, &ChessEngine::ready, this, [this, engine, spec, done] {
      emit found(FoundEngine{spec, engine->idName(), engine->options()});
      done();
    });
    connect(engine, &ChessEngine::failed, this, [this, spec, done](const QString &message) {
      emit rejected(spec, message);
      done();
    });
    engine->start();
  }
  if (m_running == 0) emit finished();
}

QString EngineSettingsPath() { return QFileInfo(ConfigPath()).dir().filePath(QStringLiteral("kavrin-engines.ini")); }

EngineChoice LoadEngineChoice(const QString &path) {
  EngineChoice choice;
  if (!QFileInfo::exists(path)) return choice;
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return choice;
  const int count = std::min(settings.beginReadArray(QStringLiteral("engines")), 100);
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    EngineSpec spec;
    spec.name = settings.value(QStringLiteral("name")).toString().left(80).simplified();
    spec.commandLine = settings.value(QStringLiteral("command")).toString().left(4096);
    spec.folder = settings.value(QStringLiteral("folder")).toString().left(4096);
    spec.userAdded = true;
    if (!spec.name.isEmpty() && !spec.commandLine.trimmed().isEmpty()) choice.added << spec;
  }
  settings.endArray();
  choice.chosen = settings.value(QStringLiteral("choice/engine")).toString().left(80);
  const auto number = [&](const char *key, int low, int high) {
    bool ok = false;
    const int value = settings.value(QLatin1String(key)).toInt(&ok);
    return ok ? std::clamp(value, low, high) : 0;
  };
  choice.settings.limitStrength = settings.value(QStringLiteral("choice/limitStrength")).toBool();
  choice.settings.strength = number("choice/strength", 0, 100000);
  choice.settings.threads = number("choice/threads", 0, 1024);
  choice.settings.hashMb = number("choice/hash", 0, 1 << 20);
  return choice;
}

bool SaveEngineChoice(const EngineChoice &choice, const QString &path) {
  QSettings settings(path, QSettings::IniFormat);
  settings.clear();
  settings.beginWriteArray(QStringLiteral("engines"), static_cast<int>(choice.added.size()));
  for (qsizetype i = 0; i < choice.added.size(); ++i) {
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue(QStringLiteral("name"), choice.added[i].name);
    settings.setValue(QStringLiteral("command"), choice.added[i].commandLine);
    settings.setValue(QStringLiteral("folder"), choice.added[i].folder);
  }
  settings.endArray();
  settings.setValue(QStringLiteral("choice/engine"), choice.chosen);
  settings.setValue(QStringLiteral("choice/limitStrength"), choice.settings.limitStrength);
  settings.setValue(QStringLiteral("choice/strength"), choice.settings.strength);
  settings.setValue(QStringLiteral("choice/threads"), choice.settings.threads);
  settings.setValue(QStringLiteral("choice/hash"), choice.settings.hashMb);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace engines
