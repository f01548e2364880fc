/*
 * Drives one engine program through m_state. start launches it and sends uci once it runs. handle
 * collects its options and name, answers uciok with setoption and isready, and becomes Ready on
 * readyok. go and startSearch send the position and go; info lines update m_info, and a checked
 * bestmove returns it to Ready. Output reaches handle only through read and m_buffer, m_timer
 * holds one deadline at a time, and every fault ends in fail.
 */
#include "engines/UciEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "Fen.h"

namespace engines {

namespace {

// Rounds up, so 1500 ms reads as 2 seconds.
QString Seconds(int ms) { return QString::number((ms + 999) / 1000); }

// A process let go is deleted once it has ended, without waiting here, even if
// its engine object goes first. The application keeps it meanwhile, so that one
// still running when the program ends is killed and reaped with it rather than
// left behind.
void ReapWhenFinished(QProcess *process) {
  process->setParent(QCoreApplication::instance());
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

}  // namespace

UciEngine::UciEngine(const EngineEntry &entry, QObject *parent) : ChessEngine(parent), m_entry(entry) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &UciEngine::timedOut);
}

UciEngine::~UciEngine() {
  if (!m_process) return;
  QProcess *process = m_process;
  // Disconnected first, so the process's finished or error signals never reach this object while
  // it is being destroyed.
  process->disconnect(this);
  if (process->state() == QProcess::NotRunning) {
    delete process;
    return;
  }
  // Let the engine end on its own; waiting for it here would hold up the window.
  process->write("quit\n");
  process->closeWriteChannel();
  ReapWhenFinished(process);
  // The process is the timer's context, so the kill is dropped if the process has already ended
  // and been deleted.
  QTimer::singleShot(1000, process, [process] { process->kill(); });
}

void UciEngine::start() {
  if (m_process) return;
  const QStringList words = QProcess::splitCommand(m_entry.commandLine);
  if (words.isEmpty()) {
    fail(tr("The engine %1 has no command to start it.").arg(m_entry.name));
    return;
  }
  m_state = State::Handshake;
  m_process = new QProcess(this);
  m_process->setProgram(words.first());
  m_process->setArguments(words.mid(1));
  if (!m_entry.folder.isEmpty()) m_process->setWorkingDirectory(m_entry.folder);
  // What an engine says on its error output is not part of the protocol.
  m_process->setStandardErrorFile(QProcess::nullDevice());
  connect(m_process, &QProcess::readyReadStandardOutput, this, &UciEngine::read);
  connect(m_process, &QProcess::errorOccurred, this, &UciEngine::processError);
  connect(m_process, &QProcess::finished, this, &UciEngine::processFinished);
  connect(m_process, &QProcess::started, this, [this] { send("uci"); });
  // Started before the program, so a slow start counts against the handshake; uci goes out on
  // started, since send writes nothing earlier.
  m_timer.start(m_handshakeMs);
  m_process->start();
}

void UciEngine::setGame(const QString &fen, const QStringList &moves) {
  m_position = uci::PositionCommand(fen, moves);
  // Example: a FEN with "b" to move and three moves gives white to move: whiteStarts is false, the
  // move count is odd, and false equals false.
  const QStringList fields = fen.simplified().split(QLatin1Char(' '));
  const bool whiteStarts = fen.isEmpty() || fields.size() < 2 || fields[1] != QLatin1String("b");
  m_whiteToMove = whiteStarts == (moves.size() % 2 == 0);
}

void UciEngine::go(const SearchLimits &limits) {
  if (!isReady()) return;
  m_limits = limits;
  m_stopPending = false;
  // If the old search is already Stopping, no second stop is sent; the margin deadline covers the
  // wait for its bestmove.
  if (isSearching()) {
    // The new search starts once the engine has given up the old one.
    m_goPending = true;
    if (m_state == State::Searching) send("stop");
    m_state = State::Stopping;
    m_timer.start(m_marginMs);
    return;
  }
  startSearch();
}

void UciEngine::startSearch() {
  // Empty when setGame was never called or rejected its FEN or a move.
  if (m_position.isEmpty()) {
    fail(tr("The engine %1 cannot be given this position.").arg(m_entry.name));
    return;
  }
  m_goPending = false;
  m_checkMoves = static_cast<bool>(m_legalMoves);
  m_legal.clear();
  if (m_checkMoves)
    for (const QString &move : m_legalMoves()) m_legal.insert(move);
  m_info = SearchInfo{};
  // Between searches, where the protocol allows a setoption.
  if (m_lines != m_linesTold && offersLines()) {
    send(uci::LinesCommand(m_options, m_lines));
    m_linesTold = m_lines;
  }
  send(m_position);
  send(uci::GoCommand(m_limits));
  m_state = State::Searching;
  qint64 allowed = -1;
  switch (m_limits.kind) {
    case SearchLimits::Kind::MoveTime:
      allowed = m_limits.moveTimeMs;
      break;
    case SearchLimits::Kind::Clock:
      // Example: 60000 ms on the clock, a 1000 ms increment and a 2000 ms margin give a deadline
      // of 63000 ms.
      allowed = m_whiteToMove ? m_limits.whiteMs + m_limits.whiteIncMs : m_limits.blackMs + m_limits.blackIncMs;
      break;
    case SearchLimits::Kind::Depth:
    case SearchLimits::Kind::Infinite:
      break;  // ends when the engine is done or told to stop
  }
  if (allowed >= 0)
    m_timer.start(static_cast<int>(std::min<qint64>(std::max<qint64>(0, allowed) + m_marginMs, INT_MAX / 2)));
  else
    m_timer.stop();
  // Handled only now that the state is Searching; before that, stop() would have returned without
  // sending stop.
  if (m_stopPending) {
    m_stopPending = false;
    stop();
  }
}

void UciEngine::cancel() {
  m_goPending = false;
  m_stopPending = false;
  stop();
}

void UciEngine::stop() {
  // A search waiting for the one before it is stopped as soon as it starts.
  if (m_goPending) {
    m_stopPending = true;
    return;
  }
  if (m_state != State::Searching) return;
  send("stop");
  m_state = State::Stopping;
  // Shortens the deadline to the margin but never lengthens a shorter one: 30000 ms left becomes
  // 2000, and 500 ms left stays.
  if (!m_timer.isActive() || m_timer.remainingTime() > m_marginMs) m_timer.start(m_marginMs);
}

void UciEngine::read() {
  if (!m_process) return;
  const QByteArray bytes = m_process->readAllStandardOutput();
  for (const QByteArray &line : m_buffer.add(bytes)) {
    handle(line);
    // fail clears the process, so lines after a failing one are not handled.
    if (m_state == State::Failed) return;
  }
}

void UciEngine::handle(const QByteArray &line) {
  switch (m_state) {
    case State::Handshake:
      if (line.trimmed() == "uciok") {
        for (const QByteArray &command : uci::OptionCommands(m_options, m_settings)) send(command);
        send("isready");
        m_state = State::Syncing;
        m_timer.start(m_handshakeMs);
      } else if (auto name = uci::ParseIdName(line)) {
        m_idName = *name;
      } else if (auto option = uci::ParseOption(line)) {
        if (m_options.size() < 500) m_options << *option;
      }
      return;
    case State::Syncing:
      if (line.trimmed() == "readyok") {
        m_timer.stop();
        m_state = State::Ready;
        emit ready();
      }
      return;
    case State::Searching:
    case State::Stopping:
      if (uci::ParseInfo(line, m_info)) {
        if (!m_goPending) emit infoChanged();
      } else if (auto move = uci::ParseBestMove(line)) {
        m_timer.stop();
        m_state = State::Ready;
        // The old search's move is dropped here, and the waiting search starts.
        if (m_goPending) {
          startSearch();
          return;
        }
        // With checking on, an empty move passes only when no legal moves were listed; an empty
        // list from a failed lookup therefore fails every real move.
        const bool legal = !m_checkMoves || (move->isEmpty() ? m_legal.isEmpty() : m_legal.contains(*move));
        if (!legal) {
          const QString given = QString::fromStdString(
              pgn::excerpt(move->isEmpty() ? line.simplified().toStdString() : move->toStdString()));
          fail(tr("The engine %1 played an illegal move: %2.").arg(m_entry.name, given));
          return;
        }
        emit bestMove(*move);
      }
      return;
    case State::Idle:
    case State::Ready:
    case State::Failed:
      return;
  }
}

void UciEngine::send(const QByteArray &command) {
  // Commands sent before the program runs or after it ends are dropped without notice.
  if (m_process && m_process->state() == QProcess::Running) m_process->write(command + '\n');
}

void UciEngine::fail(const QString &message) {
  m_state = State::Failed;
  m_timer.stop();
  if (m_process) {
    QProcess *process = m_process;
    // Disconnecting before the kill keeps its finished signal from reaching processFinished and
    // fail again.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      ReapWhenFinished(process);
    } else {
      process->deleteLater();
    }
    m_process.clear();
  }
  emit failed(message);
}

void UciEngine::processError(QProcess::ProcessError error) {
  // Only a failed start is handled here; an exit reaches processFinished.
  if (error == QProcess::FailedToStart) {
    const QString reason = m_process ? m_process->errorString() : QString();
    fail(tr("The engine %1 does not start: %2.").arg(m_entry.name, reason));
  }
}

void UciEngine::processFinished(int exitCode, QProcess::ExitStatus status) {
  // Output still in the pipe (a last bestmove) counts before the end does.
  read();
  if (m_state == State::Failed) return;
  // Any exit counts as a failure here, a clean one included: the destructor, which sends quit, has
  // already disconnected these signals.
  if (status == QProcess::CrashExit)
    fail(tr("The engine %1 crashed.").arg(m_entry.name));
  else
    fail(tr("The engine %1 quit (exit code %2).").arg(m_entry.name).arg(exitCode));
}

void UciEngine::timedOut() {
  // The state tells which deadline ran out; in Idle, Ready or Failed a late timeout does nothing.
  switch (m_state) {
    case State::Handshake:
      fail(tr("The engine %1 did not answer \"uci\" within %2 seconds.").arg(m_entry.name, Seconds(m_handshakeMs)));
      return;
    case State::Syncing:
      fail(tr("The engine %1 did not answer \"isready\" within %2 seconds.").arg(m_entry.name, Seconds(m_handshakeMs)));
      return;
    case State::Searching:
    case State::Stopping:
      fail(tr("The engine %1 gave no move in its time.").arg(m_entry.name));
      return;
    case State::Idle:
    case State::Ready:
    case State::Failed:
      return;
  }
}

}  // namespace engines
