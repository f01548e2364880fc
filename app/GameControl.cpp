#include "GameControl.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "Config.h"
#include "EngineSeat.h"
#include "Moves.h"
#include "Options.h"
#include "Pgn.h"
#include "San.h"
#include "engines/Uci.h"
#include "platform/MessageBox.h"
#include "platform/Signals.h"
#include "platform/System.h"

namespace {

const QString SideNames[2] = {QStringLiteral(" White "), QStringLiteral(" Black ")};

// The same pieces on the same squares; an empty square's colour byte is
// whatever the engine left there.
bool sameBoard(const pgn::Board &a, const pgn::Board &b) {
  for (size_t at = 0; at + 1 < a.size(); at += 2)
    if (a[at] != b[at] || (a[at] != QUILLON_EMPTY && a[at + 1] != b[at + 1])) return false;
  return true;
}

bool SameMove(const MoveRecord &a, const MoveRecord &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same move of the same position, whether the board or the engine
// recorded it: the squares and the piece (for a promotion the new one).
bool SameMoveMade(const MoveRecord &a, const MoveRecord &b) {
  return a.fromFile == b.fromFile && a.fromRank == b.fromRank && a.toFile == b.toFile && a.toRank == b.toRank &&
         a.piece == b.piece;
}

std::string TagValue(const std::vector<pgn::Tag> &tags, std::string_view name) {
  const auto tag = std::find_if(tags.begin(), tags.end(), [&](const pgn::Tag &t) { return t.name == name; });
  return tag == tags.end() ? std::string() : tag->value;
}

bool IsResult(const std::string &value) {
  return value == "1-0" || value == "0-1" || value == "1/2-1/2" || value == "*";
}

}  // namespace

GameControl::GameControl(QObject *parent) : QObject(parent) {
  m_seat = new TEngineSeat(this);
  connect(m_seat, &TEngineSeat::searchEnded, this, &GameControl::searchEnded);
  connect(m_seat, &TEngineSeat::failed, this, &GameControl::engineFailed);
  m_reviewer = new review::GameReviewer(this);
  connect(m_reviewer, &review::GameReviewer::progress, this, &GameControl::reviewProgress);
  connect(m_reviewer, &review::GameReviewer::finished, this, &GameControl::reviewFinished);
  connect(m_reviewer, &review::GameReviewer::failed, this, [this](const QString &message) {
    m_reviewer->cancel();
    emit reviewChanged();
    platform::ShowMessageBox(message, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  });
  const engines::EngineChoice engineChoice = engines::LoadEngineChoice();
  m_seat->SetChoice(engineChoice, TEngineSeat::EntryOf(engineChoice));
  m_deadlineTimer = new QTimer(this);
  m_deadlineTimer->setSingleShot(true);
  connect(m_deadlineTimer, &QTimer::timeout, this, &GameControl::AppIdle);
  m_timeTimer = new QTimer(this);
  m_timeTimer->setSingleShot(true);
  connect(m_timeTimer, &QTimer::timeout, this, &GameControl::checkTime);
  // The idle pass runs whenever the event queue has become empty; it never
  // busy-loops, since it only reports work done.
  if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &GameControl::AppIdle);
}

GameControl::~GameControl() { StopThinking(); }

bool GameControl::isComputerTurn() const {
  switch (m_mode) {
    case ModeKavrinBlack:
      return m_turnSide == QUILLON_BLACK;
    case ModeKavrinWhite:
      return m_turnSide == QUILLON_WHITE;
    case ModeDemo:
      return true;
    default:
      return false;
  }
}

bool GameControl::engineMayMove() const { return isComputerTurn() && !m_looking; }

bool GameControl::clockMayRun() const {
  return m_mode != ModeAnalysis && !m_gameOver && !m_setupMode && (m_clocksStarted || engineMayMove());
}

int GameControl::pauseClocks() {
  for (int side = 0; side < 2; ++side)
    if (m_clocks[side].Running()) {
      m_clocks[side].Stop();
      return side;
    }
  return -1;
}

void GameControl::resumeClock(int side) {
  if (side >= 0 && side == m_turnSide && clockMayRun()) m_clocks[side].Start();
}

uint8_t GameControl::clockSide() const { return m_seat->EngineBusy() ? m_turnSide : GetPlayer(); }

bool GameControl::canRedo() const { return !m_redo.empty() && m_mode != ModeDemo && !m_setupMode; }

void GameControl::setSetupMode(bool on) {
  m_setupMode = on;
  if (on) {
    cancelReview();
    StopThinking();
    m_searchReadoutsShown = false;
    m_clocks[m_turnSide].Stop();
  }
}

bool GameControl::leaveSetup() {
  // The side to move may be another one now; the mode change below judges
  // whose turn it was by it.
  m_turnSide = GetPlayer();
  SetGameMode(ModeTwoPlayers);
  if (m_gameOver && m_lastStatus == StatusResigns) {
    emit sideToMoveChanged(GetPlayer());
    return true;
  }
  ShowGameStatus();
  return false;
}

void GameControl::restoreMaxDepth() const {
  if (Config.TimeControlKind == MaxDepth) SetMaxDepth(Config.MaxDepthPlies);
}

// The search

void GameControl::StartEngineThread(int64_t deadline, bool play) {
  // The search is not re-entrant: whatever started the one still running, it
  // ends before the next begins.
  StopThinking();
  m_haveFoundMove = false;
  // A move of the engine's here replaces the moves waiting for Redo: their
  // line is recorded now, while the engine stands at the position shown.
  m_replacedLine = m_redo.empty() ? QByteArray() : keptGameText();
  // The terms of the position searched, for the analysis panel to show
  // while the engine is busy with it.
  if (m_keepTerms && engineFree()) m_reasons.terms();
  m_search = deadline == NoDeadline ? Search::Untimed : Search::Timed;
  m_deadline = deadline == NoDeadline ? 0 : deadline;
  ++m_searchesStarted;
  m_searchReadoutsShown = true;
  // A UCI program is told the game's real history and the time control; the
  // deadline only asks it for its move sooner. The built-in engine searches
  // its own game until the deadline stops it.
  std::vector<MoveRecord> moves;
  for (const PlayedMove &played : m_moves) moves.push_back(played.move);
  const int64_t allowance = std::clamp<int64_t>(deadline - platform::TickCount(), MinimumAllowance, INT32_MAX);
  const int64_t left[2] = {timeLeft(0), timeLeft(1)};
  m_seat->Go(m_start, moves,
             deadline == NoDeadline
                 ? engines::SearchLimits::Infinite()
                 : TEngineSeat::LimitsOf(Config, m_clocks[0], m_clocks[1], static_cast<int32_t>(allowance),
                                         Options().clocks, movesMade(0), movesMade(1), left),
             play);
}

void GameControl::wakeForDeadline() {
  // The idle pass checks the deadline; a timer at the deadline wakes it on time.
  if (m_search == Search::Timed) {
    const int64_t wait = m_deadline - platform::TickCount();
    m_deadlineTimer->start(static_cast<int>(std::clamp<int64_t>(wait, 0, 1 << 30)));
  }
}

void GameControl::AppIdle() {
  if (m_search == Search::Timed && platform::TickCount() >= m_deadline) m_seat->Stop();
  checkTime();
}

int64_t GameControl::engineDeadline() const {
  const TClockOptions &clocks = Options().clocks;
  if (!CountsDown(Config, clocks)) return ComputeDeadline(Config, m_clocks[m_turnSide], m_clocks[m_turnSide ^ 1]);
  return platform::TickCount() + CountDownAllowanceOf(Config, clocks, timeLeft(m_turnSide), movesMade(m_turnSide));
}

int GameControl::movesMade(int side) const {
  return static_cast<int>(
      std::count_if(m_moves.begin(), m_moves.end(), [side](const PlayedMove &played) { return played.mover == side; }));
}

int64_t GameControl::lastClockComment(int side) const {
  for (auto played = m_moves.rbegin(); played != m_moves.rend(); ++played)
    if (played->mover == side && played->clockLeft >= 0) return played->clockLeft;
  return -1;
}

int64_t GameControl::timeLeft(int side) const {
  const TClockOptions &clocks = Options().clocks;
  const int64_t increment = IncrementMs(Config, clocks);
  const bool periods = Config.TimeControlKind == MovesInMinutes;
  const int64_t period = periods ? ControlPeriodMilliseconds(Config) : 0;
  int64_t left = periods ? period : clocks.gameMs > 0 ? clocks.gameMs : GameMilliseconds(Config);
  int made = 0;
  for (const PlayedMove &played : m_moves) {
    if (played.mover != side) continue;
    ++made;
    // The record's figure holds all that came before it.
    if (played.clockLeft >= 0) {
      left = played.clockLeft;
      continue;
    }
    // Only a move made on this clock earns the increment; a new period's
    // time comes with the first move after the control, however it was made.
    if (played.playedHere) left += increment;
    if (periods && Config.ControlMoves > 0 && made % Config.ControlMoves == 0) left += period;
  }
  return left - m_clocks[side].GetCurTicks();
}

QString GameControl::clockText(int side) const {
  if (CountsDown(Config, Options().clocks)) return CountDownText(timeLeft(side));
  const int64_t used = m_clocks[side].GetCurTicks();
  if (used == 0)
    if (const int64_t comment = lastClockComment(side); comment >= 0) return ClockText(comment);
  return ClockText(used);
}

void GameControl::applyTimeControl() {
  emit clocksShown();
  watchTime();
  checkTime();
}

void GameControl::watchTime() {
  const TClockOptions &clocks = Options().clocks;
  const int side = m_turnSide;
  if (!CountsDown(Config, clocks) || m_gameOver || !m_clocks[side].Running()) {
    m_timeTimer->stop();
    return;
  }
  const int64_t left = timeLeft(side);
  m_timeTimer->start(static_cast<int>(std::clamp<int64_t>(left + 1, 0, 1 << 30)));
}

void GameControl::checkTime() {
  const TClockOptions &clocks = Options().clocks;
  const uint8_t side = m_turnSide;
  if (!CountsDown(Config, clocks) || m_gameOver || m_setupMode || !m_clocks[side].Running()) return;
  if (timeLeft(side) > 0) {
    if (!m_timeTimer->isActive()) watchTime();
    return;
  }
  // The flag has fallen: no move of this side counts any more.
  const bool drawn = records::CannotMate(records::EnginePosition(), side ^ 1);
  endGame(drawn ? StatusDrawnOnTime : StatusLostOnTime, side,
          drawn ? "Draw: " + SideNames[side].trimmed() + "'s time ran out, and " + SideNames[side ^ 1].trimmed() +
                      " cannot mate."
                : SideNames[side].trimmed() + " lost on time.");
}

void GameControl::endGame(uint8_t status, uint8_t loser, const QString &overText) {
  StopThinking();
  m_haveFoundMove = false;
  m_clocks[0].Stop();
  m_clocks[1].Stop();
  m_timeTimer->stop();
  m_lastStatus = status;
  m_loser = loser;
  m_gameOver = true;
  emit clocksShown();
  emit statusShown("Game Over.", overText, true);
  emit gameEnded(endText());
}

bool GameControl::endedByDecision() const {
  return m_gameOver &&
         (m_lastStatus == StatusResigns || m_lastStatus == StatusLostOnTime || m_lastStatus == StatusDrawnOnTime ||
          m_lastStatus == StatusPersonResigns || m_lastStatus == StatusDrawAgreed);
}

uint8_t GameControl::deciderSide() const {
  return m_mode == ModeKavrinBlack   ? uint8_t{QUILLON_WHITE}
         : m_mode == ModeKavrinWhite ? uint8_t{QUILLON_BLACK}
                                     : m_turnSide;
}

bool GameControl::canResign() const {
  return !m_gameOver && !m_setupMode && m_mode != ModeDemo && m_mode != ModeAnalysis;
}

void GameControl::resign() {
  if (!canResign()) return;
  const uint8_t side = deciderSide();
  endGame(StatusPersonResigns, side, SideNames[side].trimmed() + " resigns." + SideNames[side ^ 1] + "wins.");
}

bool GameControl::offerDraw() {
  if (!canResign()) return false;
  const uint8_t side = deciderSide();
  bool accepted = false;
  // The offer and its answer take no time of the side to move.
  const int paused = pauseClocks();
  if (m_mode == ModeTwoPlayers) {
    accepted = platform::ShowMessageBox(
                   SideNames[side].trimmed() + " offers a draw. Does" + SideNames[side ^ 1] + "accept?", "Kavrin",
                   platform::MessageButtons::YesNo, platform::MessageIcon::Question) == platform::MessageResult::Yes;
  } else {
    accepted = m_seat->AcceptsDraw(side ^ 1);
    if (!accepted)
      platform::ShowMessageBox(m_seat->Name() + " declines the draw.", "Kavrin", platform::MessageButtons::Ok,
                               platform::MessageIcon::Information);
  }
  if (accepted)
    endGame(StatusDrawAgreed, side, QStringLiteral("Draw agreed."));
  else
    resumeClock(paused);
  return accepted;
}

void GameControl::StopThinking() {
  // A search that has ended but whose move has not yet been played is over
  // as well: its move is never played. No engine call may overlap the ending search.
  m_search = Search::None;
  m_deadline = 0;
  if (m_seat) m_seat->Cancel();
}

void GameControl::searchEnded(bool found, const MoveRecord &move) {
  if (m_search == Search::None) return;
  const bool timed = m_search == Search::Timed;
  m_search = Search::None;
  m_deadline = 0;
  if (!timed) {
    // An analysis or Think ended by itself: nothing is played now, but what
    // it found is kept for Space.
    m_haveFoundMove = found;
    m_foundMove = move;
    return;
  }
  // A limited level's other move, or a program's move off its line, leaves
  // read-outs of the position before it.
  const bool ownLine = !found || m_seat->LineBeginsWith(move);
  if (m_seat->PlayMove(found, move)) {
    m_searchReadoutsShown = ownLine;
    ComputerMoved();
  } else if (!m_seat->External()) {
    // The built-in engine came back with nothing it could play: the turn
    // is still its own, and it searches again rather than leave the game
    // waiting or list a move nobody made.
    ResumeTurn();
  }
}

void GameControl::engineFailed(const QString &message) {
  // Nothing of the game was touched: the built-in engine takes the program's
  // place and goes on from the position as it stands.
  const bool searched = m_search != Search::None;
  m_search = Search::None;
  m_deadline = 0;
  m_haveFoundMove = false;
  const int paused = pauseClocks();
  platform::ShowMessageBox(message, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  resumeClock(paused);
  if (searched) ResumeTurn();
}

// The turns

void GameControl::NextTurn(bool startClock) {
  // Whoever is to move now, a search of the turn before has no say in it.
  StopThinking();
  // 1-2. Whose turn it is; a finished game stops here.
  m_turnSide = GetPlayer();
  if (m_gameOver) return;
  // 3. Looking through the game runs no clock; the next move starts one.
  if (startClock) {
    m_clocks[m_turnSide ^ 1].Stop();
    m_clocks[m_turnSide].Mark();
    if (clockMayRun())
      m_clocks[m_turnSide].Start();
    else
      m_clocks[m_turnSide].Stop();
  }
  watchTime();
  // The clocks changed hands (and the mover's gained its increment): both are shown anew.
  emit clocksShown();
  if (engineMayMove()) {
    // 4. The engine's turn: the board waits, and the search runs to its deadline.
    emit boardEnabled(false);
    StartEngineThread(engineDeadline(), true);
    wakeForDeadline();
  } else {
    // 5. The person's turn: the board takes their move; an analysis thinks meanwhile.
    emit personToMove();
    if (m_mode == ModeAnalysis) StartEngineThread(NoDeadline);
  }
}

void GameControl::ComputerMoved() {
  m_haveFoundMove = false;
  // Emptied before the words of a game the move ends are written.
  if (!m_searchReadoutsShown) emit searchReadoutsCleared();
  ShowGameStatus(true);
  // An accepted resignation: the engine's move is taken back, and the side to
  // move is the engine's again.
  if (m_lastStatus == StatusResigns) {
    RetractMove();
    m_turnSide = GetPlayer();
    emit sideToMoveChanged(GetPlayer());
    return;
  }
  MoveRecord move{};
  GetLastMove(&move);
  // A move of its own replaces the moves taken back, which are kept as a
  // game, unless it is the move the line goes on with.
  if (!followRedoLine(move)) {
    if (!m_redo.empty()) keepGameText(m_replacedLine);
    m_redo.clear();
  }
  m_replacedLine.clear();
  m_looking = false;
  addMoveToList(move, true);
  m_moves.back().byEngine = true;
  noteMovePlayed();
  lineChanged();
  if ((m_mode == ModeKavrinBlack || m_mode == ModeKavrinWhite) && Config.SoundMode == 1) platform::DefaultBeep();
  emit engineMoved(move);
  emit readoutsDue();
  NextTurn();
}

void GameControl::AcceptHuman(const MoveRecord &move) {
  // Not only an analysis: a person's move during a Think search for them ends
  // it too, and what it found is forgotten.
  StopThinking();
  m_haveFoundMove = false;
  // An accepted resignation stands until the position changes: the engine's
  // move was taken back for it, and no move is made over it.
  // A flag that has fallen by now counts before the move.
  checkTime();
  if (endedByDecision()) {
    emit positionChanged();
    return;
  }
  // The moves waiting for Redo are replaced by this one: their line is kept as
  // a game, recorded while the engine still stands at the position shown.
  const QByteArray replaced = m_redo.empty() ? QByteArray() : keptGameText();
  // A move the engine refuses (the board's list was of another position) is
  // neither listed nor answered; the board shows the engine's position again.
  if (!records::PlayInEngine(move)) {
    emit positionChanged();
    ResumeTurn();
    return;
  }
  // The move the line goes on with replaces nothing: the same line is not
  // kept a second time.
  if (!followRedoLine(move)) {
    keepGameText(replaced);
    m_redo.clear();
  }
  m_looking = false;
  addMoveToList(move, true);
  noteMovePlayed();
  lineChanged();
  // What a search said was of the position before the move.
  m_searchReadoutsShown = false;
  emit searchReadoutsCleared();
  // The board placed the piece itself; the marks follow the engine's record of the move.
  emit positionChanged();
  ShowGameStatus(true);
  NextTurn();
}

bool GameControl::playTypedMove(const QString &text, const std::vector<MoveRecord> &legal, QString &why) {
  const std::string typed = text.toStdString();
  MoveRecord move{};
  std::string error;
  if (pgn::resolveSan(typed, legal, move, error)) {
    AcceptHuman(move);
    return true;
  }
  // The moves it could mean: each that it names when it is the only one, and
  // for a pawn reaching the last rank without a piece named, each promotion.
  QStringList meant;
  for (const MoveRecord &candidate : legal) {
    MoveRecord named{};
    std::string ignored;
    const std::string spelled =
        candidate.special == 3 && candidate.piece < 7 ? typed + '=' + " KQRBNP"[candidate.piece] : typed;
    if (pgn::resolveSan(typed, {candidate}, named, ignored) || pgn::resolveSan(spelled, {candidate}, named, ignored))
      meant << QString::fromStdString(pgn::sanOf(candidate, legal, pgn::CheckMark::None));
  }
  meant.sort();
  if (meant.size() > 1) {
    const QString last = meant.takeLast();
    why = QStringLiteral("%1 is ambiguous: %2 or %3").arg(text, meant.join(QStringLiteral(", ")), last);
  } else if (!pgn::looksLikeMove(typed)) {
    why = QStringLiteral("%1 is not a move").arg(text);
  } else {
    why = QStringLiteral("No legal move %1 here").arg(text);
  }
  return false;
}

void GameControl::think() {
  if (m_search != Search::None) {
    // The next idle pass stops it, and the move is played.
    m_search = Search::Timed;
    m_deadline = platform::TickCount();
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    return;
  }
  // A finished game neither thinks nor runs a clock.
  if (m_gameOver || m_setupMode) return;
  // On the engine's turn of a position walked back to, Space lets the engine
  // play on from there, in its time.
  if (m_looking && isComputerTurn()) {
    m_looking = false;
    NextTurn();
    return;
  }
  m_looking = false;
  // The search ended by itself (a book move, a mate found): its move is played now.
  if (m_haveFoundMove) {
    playFoundMove();
    return;
  }
  // The engine thinks for the side to move, on its clock (not in analysis).
  if (m_mode != ModeAnalysis) m_clocks[m_turnSide].Start();
  StartEngineThread(NoDeadline);
}

void GameControl::playFoundMove() {
  m_haveFoundMove = false;
  const bool ownLine = m_seat->LineBeginsWith(m_foundMove);
  if (m_seat->PlayFound(m_foundMove, m_turnSide)) {
    m_searchReadoutsShown = ownLine;
    ComputerMoved();
  }
}

bool GameControl::unjoinedGameFor(uint8_t mode) const {
  // Kavrin White's move, then Kavrin Black chosen: the person wants to play
  // White from the start, not to watch the engine play both sides.
  if ((m_mode != ModeKavrinBlack && m_mode != ModeKavrinWhite) ||
      (mode != ModeKavrinBlack && mode != ModeKavrinWhite) || mode == m_mode || m_setupMode || m_moves.empty())
    return false;
  return std::all_of(m_moves.begin(), m_moves.end(), [](const PlayedMove &played) { return played.byEngine; }) &&
         m_redo.empty();
}

void GameControl::SetGameMode(uint8_t mode) {
  const bool restart = unjoinedGameFor(mode);
  if (restart) StopThinking();
  // 1. Whether it was the engine's turn before (not while the person looked
  // at a position walked back to: the engine waited there).
  const bool wasComputerTurn = engineMayMove();
  const bool wasAnalysis = m_mode == ModeAnalysis;
  // 2-3. The pictures and the menus' checks.
  emit modeChanged(mode);
  // 4. Choosing who plays is choosing to play on from here.
  m_mode = mode;
  Config.LastGameMode = mode;
  m_looking = false;
  // 5. A demonstration needs a clock to end each move.
  if (mode == ModeDemo && Config.TimeControlKind == NoLimit) {
    Config.TimeControlKind = GameTime;
    emit timeControlChanged();
  }
  if (restart) {
    // The engine's moves go, and the game starts again from its start, the
    // clocks with it; the person has the first move of their side.
    while (!m_moves.empty()) removeLastMoveFromList();
    replayGameMoves();
    lineChanged();
    ResetGame(true);
    emit undoRedoChanged();
    return;
  }
  // 6. Leaving analysis for a person's turn ends the analysis too: no mode but
  // analysis searches on a person's turn.
  if (isComputerTurn() != wasComputerTurn || mode == ModeAnalysis || wasAnalysis) {
    if (!isComputerTurn()) StopThinking();
    NextTurn();
  }
  emit undoRedoChanged();
}

void GameControl::ResumeTurn() {
  if (m_setupMode || m_gameOver) return;
  if (isComputerTurn() || m_mode == ModeAnalysis) NextTurn();
}

void GameControl::ResetGame(bool keepMoveList) {
  // 1-4. No search, both clocks at zero, a game that goes on.
  StopThinking();
  m_seat->Forget();
  for (TChessTimer &clock : m_clocks) clock.Clear();
  m_clocksStarted = false;
  emit gameReset();
  m_gameOver = false;
  m_resignUnrefused = true;
  m_haveFoundMove = false;
  m_searchReadoutsShown = false;
  // 7 before 5: the read-outs are emptied first, so that the words of a
  // finished game stay.
  emit readoutsReset();
  // The clocks at the start: the whole time counting down, or the figures
  // of a game's clock comments.
  emit clocksShown();
  // 5. The status and the board of the new position.
  ShowGameStatus();
  emit positionChanged();
  // 6. An empty move list.
  if (!keepMoveList) clearMoveList();
  // 8. Whose turn it is, and the depth limit.
  m_turnSide = GetPlayer();
  restoreMaxDepth();
  // 9. The engine's turn starts now; the person's clock waits for the first turn change.
  emit boardEnabled(true);
  ResumeTurn();
}

void GameControl::ShowGameStatus(bool afterMove) {
  const bool wasOver = m_gameOver;
  // 1-2. The status and the mate distance; a program's score stands in for the built-in engine's.
  int32_t mateIn = 0;
  m_lastStatus = GetChessStatus(&mateIn);
  m_seat->AdjustStatus(m_lastStatus, mateIn);
  QString checkText;
  QString overText;
  bool over = true;
  const uint8_t toMove = GetPlayer();
  // 3. The words of each end of the game and of a mate announced.
  switch (m_lastStatus) {
    case StatusCheckmate:
      overText = "Checkmate!" + SideNames[toMove ^ 1] + "wins.";
      break;
    case StatusStalemate:
      overText = "Stalemate.";
      break;
    case StatusResigns: {
      bool accepted = m_resignUnrefused && m_mode == ModeDemo;
      if (!accepted) {
        const int paused = pauseClocks();
        accepted = platform::ShowMessageBox("Program wants to resign. Will you accept it?", "Kavrin gives up.",
                                            platform::MessageButtons::YesNo,
                                            platform::MessageIcon::Question) == platform::MessageResult::Yes;
        if (!accepted) resumeClock(paused);
      }
      if (accepted) {
        overText = SideNames[toMove ^ 1] + "resigns." + SideNames[toMove] + "wins.";
      } else {
        m_resignUnrefused = false;
        m_lastStatus = StatusPlaying;
        over = false;
      }
      break;
    }
    case StatusMateAnnounced:
      checkText = " Mate in " + QString::number(mateIn);
      over = false;
      break;
    case StatusFiftyMoves:
      overText = "Tie: 50 moves without advance.";
      break;
    case StatusRepetition:
      overText = "Tie: Same position repeated 3rd time.";
      break;
    case StatusNoMaterial:
      overText = "Tie: Not enough material to mate.";
      break;
    default:
      over = false;
      break;
  }
  // 4. A check, with the mate it leads to.
  if (m_lastStatus == StatusCheck) {
    checkText = "Check!";
    if (mateIn > 0) checkText += " Mate in " + QString::number(mateIn);
    over = false;
  }
  // 5. The side to move's clock was running; no clock runs on after the game.
  if (over) {
    checkText = "Game Over.";
    m_clocks[0].Stop();
    m_clocks[1].Stop();
  }
  // 6-7. The game is over or goes on, and the views show which.
  m_gameOver = over;
  emit statusShown(checkText, overText, over);
  emit sideToMoveChanged(toMove);
  if (over && afterMove && !wasOver) emit gameEnded(endText());
}

QString GameControl::endText() const {
  const uint8_t toMove = GetPlayer();
  const QString mover = SideNames[toMove].trimmed(), other = SideNames[toMove ^ 1].trimmed();
  const QString loser = SideNames[m_loser].trimmed(), winner = SideNames[m_loser ^ 1].trimmed();
  switch (m_lastStatus) {
    case StatusCheckmate:
      return other + " wins by checkmate.";
    case StatusStalemate:
      return QStringLiteral("Draw by stalemate.");
    case StatusFiftyMoves:
      return QStringLiteral("Draw by the fifty-move rule.");
    case StatusRepetition:
      return QStringLiteral("Draw by threefold repetition.");
    case StatusNoMaterial:
      return QStringLiteral("Draw: neither side has enough material to mate.");
    case StatusResigns:
      return mover + " wins: " + other + " resigns.";
    case StatusLostOnTime:
      return winner + " wins on time.";
    case StatusDrawnOnTime:
      return "Draw: " + loser + "'s time ran out, and " + winner + " cannot mate.";
    case StatusPersonResigns:
      return winner + " wins: " + loser + " resigns.";
    case StatusDrawAgreed:
      return QStringLiteral("Draw by agreement.");
    default:
      return {};
  }
}

// The move list

void GameControl::addMoveToList(const MoveRecord &move, bool scroll) {
  // The legal moves kept as the list last changed are those of the position
  // the move was played from, as long as the move leads from there to the
  // board the engine shows; otherwise the move is written without rivals.
  pgn::Position now;
  GetBoard(now.board.data());
  now.side = GetPlayer();
  pgn::Position before;
  before.board = m_legalBoard;
  before.side = m_legalSide;
  const bool fromKept = before.side != now.side && sameBoard(pgn::positionAfter(before, move).board, now.board);
  const std::vector<MoveRecord> legal = fromKept ? m_legalMoves : std::vector<MoveRecord>{move};

  // 1-3. The move's text, with its check or mate sign.
  ListedMove listed{records::MoveNotation(move, 12), {}};
  // A piece letter comes first; the file, rank or square that tells the
  // piece from another of its kind follows it, as in "Nbd2".
  if (!listed.described.isEmpty()) listed.described.insert(1, QString::fromStdString(pgn::disambiguation(move, legal)));
  int32_t mateIn = 0;
  const uint8_t status = GetChessStatus(&mateIn);
  if (status == StatusCheck) listed.described += '+';
  if (status == StatusCheckmate) listed.described += '#';
  // Where the status speaks of something else (a draw count, the engine's
  // score), the board tells whether the move gave check.
  bool markKnown = true;
  pgn::CheckMark mark = pgn::checkMarkOfStatus(status, markKnown);
  if (!markKnown && pgn::inCheck(now)) mark = pgn::CheckMark::Check;
  listed.san = QString::fromStdString(pgn::sanOf(move, legal, mark));

  // The mover is the side not to move now: the move has been made.
  m_moves.push_back({move, static_cast<uint8_t>(GetPlayer() ^ 1)});
  m_listed.push_back(listed);
  noteLegalMoves();
  emit moveAdded(listText(m_listed.size() - 1), scroll);
  emit undoRedoChanged();
}

void GameControl::noteMovePlayed() {
  // In a game being played the clocks run from its first move on.
  if (m_mode == ModeAnalysis) return;
  m_moves.back().playedHere = true;
  m_clocksStarted = true;
}

void GameControl::noteLegalMoves() {
  GetBoard(m_legalBoard.data());
  m_legalSide = GetPlayer();
  m_legalMoves = pgn::legalMoves();
}

void GameControl::setStandardNotation(bool on) {
  Options().standardNotation = on;
  rewriteList();
}

QString GameControl::listText(size_t index) const {
  const ListedMove &listed = m_listed[index];
  QString text = Options().standardNotation ? listed.san : listed.described;
  if (index + 1 < m_review.size()) text += review::Glyph(markOf(index));
  return text;
}

void GameControl::rewriteList() {
  QStringList texts;
  for (size_t i = 0; i < m_listed.size(); ++i) texts << listText(i);
  emit listRewritten(texts);
}

void GameControl::removeLastMoveFromList() {
  if (m_moves.empty()) return;
  m_moves.pop_back();
  if (!m_listed.empty()) m_listed.pop_back();
  emit lastMoveRemoved();
}

void GameControl::clearMoveList() {
  // The moves before belong to another position: nothing of them is taken back or replayed.
  m_start = records::EnginePosition();
  m_seat->Forget();
  m_searchReadoutsShown = false;
  m_moves.clear();
  m_listed.clear();
  noteLegalMoves();
  m_redo.clear();
  cancelReview();
  dropReview();
  m_looking = false;
  m_openedKeptLine.clear();  // a kept game opened now is told so after this
  emit listCleared();
  emit undoRedoChanged();
}

// Undo, Redo and walking through the game

size_t GameControl::undoLength() const {
  if (m_mode == ModeDemo || m_setupMode) return 0;
  const size_t count = m_moves.size();
  if (m_mode != ModeKavrinBlack && m_mode != ModeKavrinWhite) return count > 0 ? 1 : 0;
  // Back to where the person chose a move: the engine's answer goes too.
  const uint8_t person = m_mode == ModeKavrinBlack ? QUILLON_WHITE : QUILLON_BLACK;
  for (size_t length = 1; length <= count; ++length)
    if (m_moves[count - length].mover == person) return length;
  return 0;
}

void GameControl::undo() {
  const size_t length = undoLength();
  if (length == 0) return;
  // A take-back ends a review running; one finished stays with the line.
  cancelReview();
  StopThinking();
  m_haveFoundMove = false;
  // Undo and Redo play on from where they land, the clocks with them.
  m_looking = false;
  m_redo.emplace_back(m_moves.end() - static_cast<std::ptrdiff_t>(length), m_moves.end());
  for (size_t taken = 0; taken < length; ++taken) removeLastMoveFromList();
  replayGameMoves();
  showTakenBackPosition(true);
}

void GameControl::redo() {
  if (!canRedo()) return;
  StopThinking();
  m_haveFoundMove = false;
  const std::vector<PlayedMove> group = std::move(m_redo.back());
  m_redo.pop_back();
  if (!replayGroup(group)) m_redo.clear();  // the engine sees another position: what is left cannot be replayed
  m_looking = false;
  showTakenBackPosition(true);
}

bool GameControl::replayGroup(const std::vector<PlayedMove> &group) {
  for (const PlayedMove &played : group) {
    // The engine re-bases its history on the position shown and plays the move
    // there, so the book and the repetition count see the game as replayed.
    if (!records::PlayInEngine(played.move)) return false;
    addMoveToList(played.move, true);
    m_moves.back().byEngine = played.byEngine;
    m_moves.back().clockLeft = played.clockLeft;
    m_moves.back().playedHere = played.playedHere;
  }
  return true;
}

void GameControl::replayGameMoves() {
  // The engine's own history holds its last 123 moves only, too few to take
  // a long game back move by move; from the start the position, the book and
  // the repetition count are the game's whatever its length.
  pgn::setUpPosition(m_start);
  for (const PlayedMove &played : m_moves) SubmitMove(&played.move);
  restoreMaxDepth();
  noteLegalMoves();
}

void GameControl::walkTo(size_t halfMoves) {
  if (m_mode == ModeDemo || m_setupMode) return;
  if (halfMoves == m_moves.size() || (halfMoves > m_moves.size() && m_redo.empty())) return;
  StopThinking();
  m_haveFoundMove = false;
  // Back: each half-move its own Redo, so that Redo steps forward one at a time.
  if (m_moves.size() > halfMoves) {
    while (m_moves.size() > halfMoves) {
      m_redo.push_back({m_moves.back()});
      removeLastMoveFromList();
    }
    replayGameMoves();
  }
  // Forward: the moves taken back, as Redo plays them.
  while (m_moves.size() < halfMoves && !m_redo.empty()) {
    const std::vector<PlayedMove> group = std::move(m_redo.back());
    m_redo.pop_back();
    if (!replayGroup(group)) m_redo.clear();  // the engine sees another position: what is left cannot be replayed
  }
  // Looking through the game: the engine waits for the person's move or
  // Space, until the walk comes back to the end of the game.
  m_looking = !m_redo.empty();
  showTakenBackPosition(false);
}

void GameControl::showTakenBackPosition(bool startClock) {
  // The words of the search and of a finished game belong to another position.
  m_searchReadoutsShown = false;
  emit searchReadoutsCleared();
  m_seat->Forget();
  // The clocks keep their times; the turn starts one again.
  m_clocks[0].Stop();
  m_clocks[1].Stop();
  emit clocksShown();
  emit positionChanged();
  emit boardEnabled(true);
  ShowGameStatus();
  m_turnSide = GetPlayer();
  emit undoRedoChanged();
  NextTurn(startClock);
}

// Replacing the game

bool GameControl::replaceGame(Replacement kind, const std::function<std::optional<GameSetUp>()> &setUp,
                              bool clearClock) {
  // The game replaced is kept; its record is made while the engine still has it.
  StopThinking();
  // The questions and messages on the way stop the clock; a game that stays goes on with it.
  const int paused = pauseClocks();
  // Kept first, so that a game that cannot be kept stays, untouched, when the
  // person wants it to.
  QString keptPath;
  if (!keepGameText(keptGameText(), true, &keptPath)) {
    if (kind != Replacement::SetUp) {
      resumeClock(paused);
      ResumeTurn();
    }
    return false;
  }
  const std::optional<GameSetUp> game = setUp();
  if (!game) {
    // Whatever the source did to the engine, the game on the board goes on,
    // and so it is no game replaced to keep.
    if (!keptPath.isEmpty()) QFile::remove(keptPath);
    // A refused setup leaves the engine and the board being edited as they are.
    if (kind != Replacement::SetUp) {
      replayGameMoves();
      emit positionChanged();
      resumeClock(paused);
      ResumeTurn();
    }
    return false;
  }
  // The engine stands at the game's start; each move is listed as it is played.
  clearMoveList();
  for (size_t i = 0; i < game->moves.size(); ++i) {
    if (!records::PlayInEngine(game->moves[i])) break;
    MoveRecord made{};
    GetLastMove(&made);
    addMoveToList(made, i + 1 == game->moves.size());
    if (i < game->clocks.size()) m_moves.back().clockLeft = std::max<int64_t>(game->clocks[i], -1);
  }
  m_start = game->start;
  m_haveFoundMove = false;
  m_turnSide = GetPlayer();
  // The tags are the new game's own, or none for a game begun here; its
  // Result holds only for all of its moves.
  m_tags = game->tags;
  m_tagStart = m_start;
  m_tagLine.clear();
  for (const PlayedMove &played : m_moves) m_tagLine.push_back(played.move);
  m_tagResult = m_tagLine.size() == game->moves.size() ? game->result : QString();
  m_tagResultAfterDecision = false;
  switch (kind) {
    case Replacement::NewGame:
      ResetGame();
      break;
    case Replacement::Opened:
      // Two people, and the game as read stays listed.
      emit boardEnabled(true);
      SetGameMode(ModeTwoPlayers);
      ResetGame(true);
      break;
    case Replacement::SetUp:
      m_gameOver = false;
      // A position of its own: full clocks, which wait for its first move.
      for (TChessTimer &clock : m_clocks) clock.Clear();
      m_clocksStarted = false;
      emit clocksShown();
      break;
    case Replacement::TestPosition:
      // A new position: read-outs of its own (emptied before the status words
      // are written), and no clock runs until its first turn change.
      emit positionChanged();
      emit readoutsReset();
      ShowGameStatus();
      m_clocks[0].Stop();
      m_clocks[1].Stop();
      if (clearClock) m_clocks[m_turnSide].Clear();
      m_clocksStarted = false;
      emit boardEnabled(true);
      ResumeTurn();
      break;
  }
  emit tagsChanged();
  // The review the file holds, shown without analysing again.
  if (!game->review.empty()) {
    std::vector<review::PositionReview> read = game->review;
    read.resize(m_moves.size() + 1);
    if (!setReview(std::move(read))) dropReview();
  }
  return true;
}

void GameControl::markOpenedKeptGame() {
  m_openedKeptStart = m_start;
  m_openedKeptLine.clear();
  for (const PlayedMove &played : m_moves) m_openedKeptLine.push_back(played.move);
}

void GameControl::setAnalysisLines(int lines) {
  m_seat->SetLines(lines);
  if (m_mode == ModeAnalysis && !m_gameOver && !m_setupMode && m_seat->OffersLines()) StartEngineThread(NoDeadline);
}

void GameControl::chooseEngine(const engines::EngineChoice &choice, const engines::EngineEntry &entry) {
  const bool wasExternal = m_seat->External();
  StopThinking();
  m_haveFoundMove = false;
  m_seat->SetChoice(choice, entry);
  // The built-in engine's last score is its own: a program taking over must
  // not inherit its mate announcement or resignation offer. Taking the last
  // move back and playing it again clears it and keeps the game as it is.
  if (m_seat->External() && !wasExternal && !m_moves.empty()) {
    RetractMove();
    SubmitMove(&m_moves.back().move);
  }
  m_seat->Forget();
  ResumeTurn();
}

int64_t GameControl::deadline() const {
  switch (m_search) {
    case Search::None:
      return 0;
    case Search::Untimed:
      return NoDeadline;
    default:
      return m_deadline;
  }
}

void GameControl::applyDialogDeadline(int searchesBefore, int64_t deadline) {
  if (m_search == Search::None || searchesBefore != m_searchesStarted) return;
  m_search = deadline == NoDeadline ? Search::Untimed : Search::Timed;
  m_deadline = deadline == NoDeadline ? 0 : deadline;
  // A timed control may have ended a search without deadline.
  wakeForDeadline();
  AppIdle();
}

// Reasons

bool GameControl::engineFree() const { return !m_seat->EngineBusy(); }

const reasons::SquareTable *GameControl::squareValues(uint8_t colour, uint8_t piece) const {
  if (!engineFree()) return nullptr;
  return m_reasons.table(colour, piece);
}

std::optional<QuillonEvalTerms> GameControl::evalTerms() const {
  // The position being set up is not the engine's yet: nothing of the game's is shown for it.
  if (m_setupMode) return std::nullopt;
  if (!engineFree()) return m_reasons.lastTerms();
  return m_reasons.terms();
}

// Records

records::GameToSave GameControl::gameRecord(const std::vector<PlayedMove> &moves) const {
  records::GameToSave game;
  game.start = m_start;
  for (const PlayedMove &played : moves) {
    game.moves.push_back(played.move);
    game.clocks.push_back(played.clockLeft);
  }
  game.white = playerName(QUILLON_WHITE);
  game.black = playerName(QUILLON_BLACK);
  if (m_gameOver && m_lastStatus == StatusResigns)  // the side to move resigned
    game.result = GetPlayer() == QUILLON_WHITE ? QStringLiteral("0-1") : QStringLiteral("1-0");
  else if (m_gameOver && (m_lastStatus == StatusLostOnTime || m_lastStatus == StatusPersonResigns))
    game.result = m_loser == QUILLON_WHITE ? QStringLiteral("0-1") : QStringLiteral("1-0");
  else if (m_gameOver && (m_lastStatus == StatusDrawnOnTime || m_lastStatus == StatusDrawAgreed))
    game.result = QStringLiteral("1/2-1/2");
  else if (m_gameOver)
    game.result = QString::fromStdString(pgn::resultOfStatus(m_lastStatus, GetPlayer()));
  game.timeControl = records::TimeControlTag(Config, Options().clocks);
  game.tags = m_tags;
  if (const QString tagged = taggedResult(game.moves); !tagged.isEmpty()) game.result = tagged;
  // The review, for the moves of its line that the record holds.
  if (!m_review.empty() && m_start == m_reviewStart) {
    size_t same = 0;
    while (same < game.moves.size() && same < m_reviewLine.size() && SameMove(game.moves[same], m_reviewLine[same]))
      ++same;
    const std::vector<MoveRecord> reviewed(game.moves.begin(), game.moves.begin() + static_cast<std::ptrdiff_t>(same));
    game.notes = review::NotesOf(m_start, reviewed, m_review, game.startComment);
  }
  return game;
}

QString GameControl::taggedResult(const std::vector<MoveRecord> &moves) const {
  // A game played on, or taken back and played otherwise, is another game:
  // its result is that of the board. An unfinished one is "*" either way, and
  // an end decided here is the board's too, unless Game information gave the
  // Result after it.
  if (m_tags.empty() || m_tagResult.isEmpty() || m_tagResult == QLatin1String("*") ||
      (endedByDecision() && !m_tagResultAfterDecision) || !(m_start == m_tagStart))
    return {};
  return std::equal(moves.begin(), moves.end(), m_tagLine.begin(), m_tagLine.end(), SameMove) ? m_tagResult : QString();
}

std::vector<pgn::Tag> GameControl::gameTags() const { return records::RecordTags(gameRecord(m_moves)); }

bool GameControl::setRoster(const std::vector<pgn::Tag> &roster) {
  static constexpr const char *Names[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
  const std::vector<pgn::Tag> shown = gameTags();
  std::vector<pgn::Tag> tags;
  bool changed = false;
  for (const char *name : Names) {
    std::string value = TagValue(shown, name);
    const auto given = std::find_if(roster.begin(), roster.end(), [&](const pgn::Tag &t) { return t.name == name; });
    if (given != roster.end() && given->value != value) {
      value = given->value;
      changed = true;
    }
    tags.push_back({name, value});
  }
  if (!changed) return false;
  // The other tags stay as they were; SetUp and FEN follow the start.
  for (const pgn::Tag &tag : shown)
    if (std::find(std::begin(Names), std::end(Names), tag.name) == std::end(Names) && tag.name != "SetUp" &&
        tag.name != "FEN")
      tags.push_back(tag);
  m_tags = std::move(tags);
  const std::string result = TagValue(m_tags, "Result");
  m_tagResult = QString::fromStdString(IsResult(result) ? result : "*");
  m_tagResultAfterDecision = endedByDecision();
  m_tagStart = m_start;
  m_tagLine.clear();
  for (const PlayedMove &played : m_moves) m_tagLine.push_back(played.move);
  // A kept game opened and given other tags is a game to keep again.
  m_openedKeptLine.clear();
  emit tagsChanged();
  return true;
}

QString GameControl::playerName(uint8_t side, uint8_t mode) const {
  if (!m_tags.empty()) return records::ShownTag(TagValue(m_tags, side == QUILLON_WHITE ? "White" : "Black"));
  const bool engine = mode == ModeDemo || mode == (side == QUILLON_WHITE ? ModeKavrinWhite : ModeKavrinBlack);
  return engine ? m_seat->Name() : records::PersonName();
}

QString GameControl::playersCaption() const {
  if (m_tags.empty()) return {};
  const QString white = playerName(QUILLON_WHITE), black = playerName(QUILLON_BLACK);
  if (white == QLatin1String("?") && black == QLatin1String("?")) return {};
  return white + QStringLiteral(" vs ") + black;
}

QByteArray GameControl::gamePgnText() {
  // The SAN comes from a replay in the engine, which no search may overlap.
  const bool searched = m_search != Search::None || m_seat->EngineBusy();
  StopThinking();
  const QByteArray text = wholeGameText();
  emit positionChanged();
  if (searched) ResumeTurn();
  return text;
}

std::string GameControl::positionFen() const {
  // From the game's start through its moves, so that the rights lost and the
  // en-passant square are the game's, not only what the board shows.
  pgn::Position position = m_start;
  for (const PlayedMove &played : m_moves) position = pgn::positionAfter(position, played.move);
  return pgn::writeFen(position);
}

QByteArray GameControl::keptGameText() {
  // The whole line: moves taken back (a walk back through the game) count too.
  const std::vector<MoveRecord> line = wholeLine();
  if (line.empty()) return {};
  if (m_start == m_openedKeptStart &&
      std::equal(line.begin(), line.end(), m_openedKeptLine.begin(), m_openedKeptLine.end(), SameMove))
    return {};
  return wholeGameText();
}

QByteArray GameControl::wholeGameText() {
  std::vector<PlayedMove> line = m_moves;
  for (auto group = m_redo.rbegin(); group != m_redo.rend(); ++group)
    line.insert(line.end(), group->begin(), group->end());
  records::GameToSave game = gameRecord(line);
  if (!m_redo.empty()) {
    // The result is that of the line's end, not of the position shown.
    pgn::sanOfGame(m_start, game.moves);
    int32_t mateIn = 0;
    game.result = QString::fromStdString(pgn::resultOfStatus(GetChessStatus(&mateIn), GetPlayer()));
    if (const QString tagged = taggedResult(game.moves); !tagged.isEmpty()) game.result = tagged;
  }
  const QByteArray text = records::GamePgn(game);
  if (!m_redo.empty()) {
    // Back to the position shown, where the taken-back moves wait for Redo.
    std::vector<MoveRecord> shown;
    for (const PlayedMove &played : m_moves) shown.push_back(played.move);
    pgn::sanOfGame(m_start, shown);
  }
  // The replay began a new game in the engine, with its settings.
  restoreMaxDepth();
  return text;
}

bool GameControl::keepGameText(const QByteArray &text, bool mayStay, QString *keptPath) {
  if (text.isEmpty()) return true;
  QString error;
  const QString path = records::KeepGame(text, error);
  if (keptPath) *keptPath = path;
  if (!path.isEmpty()) return true;
  if (mayStay && m_unkeptGame) return m_unkeptGame(text, error);
  if (platform::TerminationRequested())
    qWarning("The game could not be kept: %s", qPrintable(error));  // nobody is there to read a box
  else
    platform::ShowMessageBox("The game could not be kept: " + error, "Kavrin", platform::MessageButtons::Ok,
                             platform::MessageIcon::Warning);
  return true;
}

bool GameControl::keepGame(bool mayStay) {
  StopThinking();
  return keepGameText(keptGameText(), mayStay);
}

bool GameControl::followRedoLine(const MoveRecord &move) {
  if (m_redo.empty() || m_redo.back().empty() || !SameMoveMade(m_redo.back().front().move, move)) return false;
  std::vector<PlayedMove> &next = m_redo.back();
  next.erase(next.begin());
  if (next.empty()) m_redo.pop_back();
  return true;
}

// Reviewing the game

std::vector<MoveRecord> GameControl::wholeLine() const {
  std::vector<MoveRecord> line;
  for (const PlayedMove &played : m_moves) line.push_back(played.move);
  for (auto group = m_redo.rbegin(); group != m_redo.rend(); ++group)
    for (const PlayedMove &played : *group) line.push_back(played.move);
  return line;
}

namespace {

bool SameLine(const std::vector<MoveRecord> &a, const std::vector<MoveRecord> &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MoveRecord &x, const MoveRecord &y) { return std::memcmp(&x, &y, sizeof x) == 0; });
}

}  // namespace

bool GameControl::startReview(int msPerPosition, QString &why) {
  const std::vector<MoveRecord> line = wholeLine();
  if (line.empty()) {
    why = "The game has no moves to review.";
    return false;
  }
  engines::EngineEntry engine;
  engines::EngineSettings settings;
  if (m_seat->External() && !m_seat->Entry().commandLine.isEmpty()) {
    engine = m_seat->Entry();
    settings = m_seat->Choice().settings;
  } else {
    const QString program = m_reviewProgram.isEmpty() ? review::QuillonUciProgram() : m_reviewProgram;
    if (program.isEmpty()) {
      why = "The game cannot be reviewed: quillon-uci, the built-in engine as a program of its own, was not found.";
      return false;
    }
    engine = {QStringLiteral("Quillon"), engines::JoinCommand({program}), {}, false};
  }
  // A book move comes without a value, and every position needs one.
  settings.noBook = true;
  QStringList moves;
  for (const MoveRecord &move : line) moves << engines::uci::Coordinates(move);
  dropReview();
  m_reviewStart = m_start;
  m_reviewLine = line;
  const QString fen = m_start == pgn::initialPosition() ? QString() : QString::fromStdString(pgn::writeFen(m_start));
  m_reviewer->start(engine, settings, fen, moves, msPerPosition);
  emit reviewChanged();
  return true;
}

void GameControl::cancelReview() {
  if (!m_reviewer->running()) return;
  m_reviewer->cancel();
  emit reviewChanged();
}

bool GameControl::reviewRunning() const { return m_reviewer->running(); }

void GameControl::reviewFinished() {
  const std::vector<review::PositionReview> &results = m_reviewer->results();
  // The line is the same as the review began: whatever changes it ends the review.
  if (results.size() == m_reviewLine.size() + 1 && m_start == m_reviewStart && SameLine(wholeLine(), m_reviewLine)) {
    m_review = results;
    rewriteList();
  }
  emit reviewChanged();
}

void GameControl::lineChanged() {
  cancelReview();
  if (!m_review.empty() && (m_start != m_reviewStart || !SameLine(wholeLine(), m_reviewLine))) dropReview();
}

void GameControl::dropReview() {
  if (m_review.empty()) return;
  m_review.clear();
  m_reviewLine.clear();
  rewriteList();
  emit reviewChanged();
}

bool GameControl::setReview(std::vector<review::PositionReview> positions) {
  const std::vector<MoveRecord> line = wholeLine();
  if (line.empty() || positions.size() != line.size() + 1) return false;
  cancelReview();
  m_reviewStart = m_start;
  m_reviewLine = line;
  m_review = std::move(positions);
  rewriteList();
  emit reviewChanged();
  return true;
}

std::vector<review::Value> GameControl::reviewValues() const {
  std::vector<review::Value> values;
  for (const review::PositionReview &position : m_review) values.push_back(position.value);
  return values;
}

std::vector<review::Mark> GameControl::reviewMarks() const {
  std::vector<review::Mark> marks;
  for (size_t i = 0; i + 1 < m_review.size(); ++i) marks.push_back(markOf(i));
  return marks;
}

review::Mark GameControl::markOf(size_t move) const {
  const bool whiteMoved = (m_reviewStart.side == QUILLON_WHITE) == (move % 2 == 0);
  return review::Classify(m_review[move].value, m_review[move + 1].value, whiteMoved);
}

std::optional<GameControl::ReviewedMove> GameControl::reviewedMove() const {
  const size_t shown = m_moves.size();
  if (m_setupMode || m_review.empty() || shown == 0 || shown >= m_review.size()) return std::nullopt;
  ReviewedMove reviewed;
  reviewed.before = m_review[shown - 1].value;
  reviewed.after = m_review[shown].value;
  reviewed.mark = markOf(shown - 1);
  const review::PositionReview &before = m_review[shown - 1];
  if (!before.bestMove.isEmpty() && before.bestMove != engines::uci::Coordinates(m_moves[shown - 1].move)) {
    pgn::Position position = m_start;
    for (size_t i = 0; i + 1 < shown; ++i) position = pgn::positionAfter(position, m_moves[i].move);
    std::vector<std::string> line;
    if (before.line.isEmpty() || before.line.front() != before.bestMove) line.push_back(before.bestMove.toStdString());
    for (const QString &move : before.line) line.push_back(move.toStdString());
    reviewed.betterLine = QString::fromStdString(pgn::sanLine(position, line, 8));
  }
  return reviewed;
}

namespace {

QString Counted(int count, const char *one, const char *many) {
  return QString::number(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

QString GameControl::reviewSummary() const {
  if (m_review.empty()) return {};
  const std::vector<review::Value> values = reviewValues();
  QStringList lines;
  for (const bool white : {true, false}) {
    const review::SideSummary side = review::Summarize(values, m_reviewStart.side == QUILLON_WHITE, white);
    lines << QStringLiteral("%1: %2, %3, %4; %5 lost a move")
                 .arg(white ? "White" : "Black", Counted(side.inaccuracies, "inaccuracy", "inaccuracies"),
                      Counted(side.mistakes, "mistake", "mistakes"), Counted(side.blunders, "blunder", "blunders"),
                      QString::number(side.averageLoss / 100.0, 'f', 2));
  }
  return lines.join('\n');
}
