/*
 * Finds the UCI engines installed from a fixed list of commands, probes candidate engines side by
 * side, and reads and writes the user's engine choice as an INI file. InstalledCandidates looks
 * for each command's program in the search folders and turns each one found into an entry. It
 * rebuilds the command line with JoinCommand so that QProcess::splitCommand gives back the same
 * words. EngineProbe::start launches one UciEngine per candidate and counts them in m_running, and
 * emits finished when the last one answers or fails. LoadEngineChoice limits every value it reads,
 * and SaveEngineChoice writes the same keys back.
 */
#include "engines/EngineList.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

#include "Config.h"
#include "IniText.h"
#include "WholeFile.h"
#include "levels.h"

namespace engines {

// The order here is the order of InstalledCandidates, and each entry's name is the command's first
// word, e.g. "gnuchess" for "gnuchess --uci".
QStringList KnownEngineCommands() {
  return {QStringLiteral("stockfish"), QStringLiteral("gnuchess --uci"), QStringLiteral("fruit"),
          QStringLiteral("toga2"),     QStringLiteral("glaurung"),       QStringLiteral("ethereal-chess")};
}

// Only non-empty words with no space, tab or quote stay bare; an empty word becomes "" so it
// survives a re-split, and a"b becomes "a"""b".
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

// Empty PATH parts are skipped; each games folder is appended last, and only when PATH does not
// already hold it.
QStringList EngineSearchFolders() {
  QStringList folders = QProcessEnvironment::systemEnvironment()
                            .value(QStringLiteral("PATH"))
                            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // Debian installs engines in the games folders, which root's PATH leaves out.
  for (const char *games : {"/usr/games", "/usr/local/games"})
    if (!folders.contains(QLatin1String(games))) folders << QString::fromLatin1(games);
  return folders;
}

QList<EngineEntry> EngineProbe::InstalledCandidates(const QStringList &folders) {
  QList<EngineEntry> entries;
  for (const QString &command : KnownEngineCommands()) {
    QStringList words = QProcess::splitCommand(command);
    // Only `folders` is searched; a command whose program is not found there gives no entry at
    // all.
    const QString program = QStandardPaths::findExecutable(words.first(), folders);
    if (program.isEmpty()) continue;
    // The first word becomes the full path, so the probe runs exactly the program found, while the
    // name comes from a fresh split and stays the bare word.
    words.first() = program;
    EngineEntry entry;
    entry.name = QProcess::splitCommand(command).first();
    entry.commandLine = JoinCommand(words);
    entries << entry;
  }
  return entries;
}

void EngineProbe::start(const QList<EngineEntry> &candidates, int timeoutMs) {
  for (const EngineEntry &entry : candidates) {
    auto *engine = new UciEngine(entry, this);
    engine->setHandshakeTimeout(timeoutMs);
    // The count is raised before the engine starts, so the last done() to run, whichever engine it
    // belongs to, is the one that brings it to zero.
    ++m_running;
    const auto done = [this, engine] {
      // One answer an engine: a probe that failed after its handshake is not counted twice.
      engine->disconnect(this);
      engine->deleteLater();
      if (--m_running == 0) emit finished();
    };
    connect(engine, &ChessEngine::ready, this, [this, engine, entry, done] {
      emit found(FoundEngine{entry, engine->idName(), engine->options()});
      done();
    });
    connect(engine, &ChessEngine::failed, this, [this, entry, done](const QString &message) {
      emit rejected(entry, message);
      done();
    });
    engine->start();
  }
  // With no candidates no done() ever runs, so finished is emitted here and isRunning stays false.
  if (m_running == 0) emit finished();
}

QString EngineSettingsPath() { return QFileInfo(ConfigPath()).dir().filePath(QStringLiteral("kavrin-engines.ini")); }

EngineChoice LoadEngineChoice(const QString &path) {
  EngineChoice choice;
  // QSettings opens the file itself, and a pipe there would never answer.
  if (!QFileInfo::exists(path) || !UsableSettingsFile(path)) return choice;
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return choice;
  // At most 100 entries are read; names are cut to 80 characters and simplified, commands and
  // folders are cut to 4096, and entries lacking a name or command are dropped.
  const int count = std::min(settings.beginReadArray(QStringLiteral("engines")), 100);
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    EngineEntry entry;
    entry.name = settings.value(QStringLiteral("name")).toString().left(80).simplified();
    entry.commandLine = settings.value(QStringLiteral("command")).toString().left(4096);
    entry.folder = settings.value(QStringLiteral("folder")).toString().left(4096);
    entry.userAdded = true;
    if (!entry.name.isEmpty() && !entry.commandLine.trimmed().isEmpty()) choice.added << entry;
  }
  settings.endArray();
  choice.chosen = settings.value(QStringLiteral("choice/engine")).toString().left(80);
  // A missing or non-numeric value reads as 0, otherwise it is clamped, e.g. threads=5000 reads as
  // 1024.
  const auto number = [&](const char *key, int low, int high) {
    bool ok = false;
    const int value = settings.value(QLatin1String(key)).toInt(&ok);
    return ok ? std::clamp(value, low, high) : 0;
  };
  choice.settings.limitStrength = settings.value(QStringLiteral("choice/limitStrength")).toBool();
  choice.settings.strength = number("choice/strength", 0, 100000);
  choice.settings.threads = number("choice/threads", 0, 1024);
  choice.settings.hashMb = number("choice/hash", 0, 1 << 20);
  // Files from before the levels have neither key: full strength.
  choice.builtInLimit = settings.value(QStringLiteral("choice/quillonLimitStrength")).toBool();
  bool levelRead = false;
  const int level = settings.value(QStringLiteral("choice/quillonLevel")).toInt(&levelRead);
  // A level outside Weakest..Strongest is clamped into that range rather than dropped.
  choice.builtInLevel =
      levelRead ? std::clamp(level, quillon::levels::Weakest, quillon::levels::Strongest) : quillon::levels::Strongest;
  return choice;
}

bool SaveEngineChoice(const EngineChoice &choice, QString &error, const QString &path) {
  files::IniText text;
  text.section(QStringLiteral("engines"));
  for (qsizetype i = 0; i < choice.added.size(); ++i) {
    // Array entries are numbered from 1, as in "1\command", with the count under "size", which is
    // the layout beginReadArray reads back.
    const QString entry = QString::number(i + 1) + QLatin1Char('\\');
    text.value(entry + QStringLiteral("command"), choice.added[i].commandLine);
    text.value(entry + QStringLiteral("folder"), choice.added[i].folder);
    text.value(entry + QStringLiteral("name"), choice.added[i].name);
  }
  text.value(QStringLiteral("size"), static_cast<int>(choice.added.size()));
  text.section(QStringLiteral("choice"));
  text.value(QStringLiteral("engine"), choice.chosen);
  text.value(QStringLiteral("limitStrength"), choice.settings.limitStrength);
  text.value(QStringLiteral("strength"), choice.settings.strength);
  text.value(QStringLiteral("threads"), choice.settings.threads);
  text.value(QStringLiteral("hash"), choice.settings.hashMb);
  text.value(QStringLiteral("quillonLevel"), choice.builtInLevel);
  text.value(QStringLiteral("quillonLimitStrength"), choice.builtInLimit);
  // The whole text goes to the file in one call, and the result is that call's success, with its
  // message in `error`.
  return files::WriteWhole(path, text.text(), error);
}

}  // namespace engines
