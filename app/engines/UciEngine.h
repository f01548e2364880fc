#pragma once

// An engine program spoken to through the Universal Chess Interface. It runs
// as its own process and is read as its output arrives, so nothing it does or
// fails to do holds up the window.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <functional>

#include "engines/ChessEngine.h"
#include "engines/Uci.h"

namespace engines {

// An engine program as the user knows it.
struct EngineEntry {
  QString name;         // shown in the lists and in messages
  QString commandLine;  // program and arguments, split as a shell would (no shell runs)
  QString folder;       // working folder; empty for the program's own
  bool userAdded = false;
  bool operator==(const EngineEntry &) const = default;
};

class UciEngine : public ChessEngine {
  Q_OBJECT
 public:
  explicit UciEngine(const EngineEntry &entry, QObject *parent = nullptr);
  // Asks the program to quit and lets it go without waiting; it is killed if it lingers.
  ~UciEngine() override;

  QString name() const override { return m_entry.name; }
  // Starts the program: `uci` until `uciok`, the settings as setoption, then
  // `isready` until `readyok`; then `ready`. A fault on the way: `failed`.
  void start() override;
  bool isReady() const override { return m_state == State::Ready || isSearching(); }
  void setGame(const QString &fen, const QStringList &moves) override;
  // A search of the game last set. A search still running is stopped first and
  // its move dropped. Without a `bestmove` in time (the move's time, or the
  // side's clock, plus the margin; after `stop` the margin) the engine fails.
  void go(const SearchLimits &limits) override;
  // Also reaches a search still waiting for the one before it: that one is
  // stopped as soon as it starts.
  void stop() override;
  // Stops the running search and drops one waiting to start; the running
  // one's move still comes as `bestMove`.
  void cancel() override;
  bool isSearching() const override { return m_state == State::Searching || m_state == State::Stopping; }
  SearchInfo info() const override { return m_info; }

  // Sent as setoption after the handshake; set before `start`.
  void setSettings(const EngineSettings &settings) { m_settings = settings; }
  // The lines the searches to come are to give (1..SearchInfo::MaxLines),
  // for an engine that offers MultiPV; told before the next search starts.
  void setLines(int lines) { m_lines = lines; }
  bool offersLines() const { return uci::OffersLines(m_options); }
  // What the engine offered in its handshake.
  QList<uci::Option> options() const { return m_options; }
  // The name from its "id name" line.
  QString idName() const { return m_idName; }

  // How long the handshake may take, and how late a move may be beyond its time.
  void setHandshakeTimeout(int ms) { m_handshakeMs = ms; }
  void setMargin(int ms) { m_marginMs = ms; }
  // The moves a best move is checked against, asked when a search starts;
  // by default the built-in engine's legal moves of its game. Empty function: no check.
  void setLegalMoves(std::function<QStringList()> legalMoves) { m_legalMoves = std::move(legalMoves); }

 private:
  enum class State { Idle, Handshake, Syncing, Ready, Searching, Stopping, Failed };

  void read();
  void handle(const QByteArray &line);
  void send(const QByteArray &command);
  void startSearch();
  void fail(const QString &message);
  void processError(QProcess::ProcessError error);
  void processFinished(int exitCode, QProcess::ExitStatus status);
  void timedOut();

  EngineEntry m_entry;
  EngineSettings m_settings;
  QPointer<QProcess> m_process;
  uci::LineBuffer m_buffer;
  QTimer m_timer;  // the one deadline that is running: handshake, sync or move
  State m_state = State::Idle;
  QString m_idName;
  QList<uci::Option> m_options;
  // Stockfish alone takes seconds to say uciok on a busy machine; a program
  // that never answers costs only this wait, nothing blocks meanwhile.
  int m_handshakeMs = 10000;
  int m_marginMs = 2000;
  std::function<QStringList()> m_legalMoves = uci::QuillonLegalMoves;

  QByteArray m_position;  // the game as the engine is told it
  bool m_whiteToMove = true;
  SearchLimits m_limits;       // of the search running or waiting
  bool m_goPending = false;    // a search waits for the bestmove of the one it replaces
  bool m_stopPending = false;  // and is to be stopped once it starts
  bool m_checkMoves = true;
  QSet<QString> m_legal;  // the moves the running search may answer
  SearchInfo m_info;
  int m_lines = 1;
  int m_linesTold = 1;  // engines start with one line
};

}  // namespace engines
