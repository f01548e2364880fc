#pragma once

// The engines the user can choose from: those of the machine's chess packages
// found on the PATH (each kept only when it answers the UCI handshake), those
// the user added, and which one is chosen with what settings. The list is kept
// in a settings file of its own beside the program's settings record.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "engines/ChessEngine.h"
#include "engines/UciEngine.h"

namespace engines {

// An engine that answered the handshake, with what it offers.
struct FoundEngine {
  EngineEntry entry;
  QString idName;
  QList<uci::Option> options;
};

// The commands of the UCI engines that chess packages install, in the order
// they are listed; a command starts with the program's name.
QStringList KnownEngineCommands();

// Words as a command line that QProcess::splitCommand takes apart again.
QString JoinCommand(const QStringList &words);

// The folders searched for them: the PATH and the folders games are installed in.
QStringList EngineSearchFolders();

// Probes every candidate at once; `found` for each that answers `uciok` in
// time (in the order they answer), then `finished` once all have answered or
// failed. Nothing blocks: the probes run as processes read as they speak.
class EngineProbe : public QObject {
  Q_OBJECT
 public:
  explicit EngineProbe(QObject *parent = nullptr) : QObject(parent) {}
  // The known commands whose program is in `folders`, and the given entries,
  // all at once; each has as long for its handshake as a chosen engine has.
  void start(const QList<EngineEntry> &candidates, int timeoutMs = 10000);
  // The known engines that are installed, as entries to probe.
  static QList<EngineEntry> InstalledCandidates(const QStringList &folders = EngineSearchFolders());
  bool isRunning() const { return m_running > 0; }

 signals:
  void found(const FoundEngine &engine);
  void rejected(const EngineEntry &entry, const QString &message);
  void finished();

 private:
  int m_running = 0;
};

// The user's engines and choice, as kept between runs.
struct EngineChoice {
  QList<EngineEntry> added;  // the engines the user added
  QString chosen;            // name of the chosen engine; empty for the built-in one
  EngineSettings settings;   // asked of the chosen engine
  // The built-in engine's strength, kept whichever engine is chosen: a level
  // of quillon::levels, in force while `builtInLimit` is set.
  bool builtInLimit = false;
  int builtInLevel = 10;
  // The level the built-in engine plays at: 10 (full strength) unless limited.
  int BuiltInLevel() const { return builtInLimit ? builtInLevel : 10; }
  bool operator==(const EngineChoice &) const = default;
};

// Where the choice is kept: beside the program's settings file.
QString EngineSettingsPath();
// Unreadable or missing parts read as the built-in engine with no added engines.
EngineChoice LoadEngineChoice(const QString &path = EngineSettingsPath());
// False, with the system's words in `error`, when the file cannot be written,
// which then stays as it was.
bool SaveEngineChoice(const EngineChoice &choice, QString &error, const QString &path = EngineSettingsPath());

}  // namespace engines
