#include "engines/QuillonEngine.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <thread>

#include "engines/Uci.h"
#include "levels.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "quillon.h"

std::atomic<uint8_t> ThreadFinished{1};
std::atomic<int> SearchThreadsRunning{0};
std::atomic<int> SearchThreadsPeak{0};

namespace engines {

namespace {

// The engine whose searches are reported, and a number for every search any
// of them started: a thread's end reaches the engine that started it, or
// nobody, whichever engine object the program holds by then.
QuillonEngine *CurrentEngine = nullptr;
uint64_t SearchesStarted = 0;
// How long a search asked to stop may take to come back before it is taken
// for an engine that does not stop.
constexpr std::chrono::seconds StopPatience{10};

}  // namespace

QuillonEngine::QuillonEngine(QObject *parent) : ChessEngine(parent) { CurrentEngine = this; }

QuillonEngine::~QuillonEngine() {
  cancel();
  if (CurrentEngine == this) CurrentEngine = nullptr;
}

void QuillonEngine::start() { emit ready(); }

void QuillonEngine::setLevel(int level, uint64_t seed, int32_t gameDepth) {
  m_level = std::clamp(level, quillon::levels::Weakest, quillon::levels::Strongest);
  m_seed = seed;
  m_gameDepth = gameDepth;
}

namespace {

// The time a search is given, as far as the limits tell it: the controller
// keeps the real deadline, and a level only ever takes a share of this.
int32_t GivenTime(const SearchLimits &limits) {
  qint64 given = 0;
  if (limits.kind == SearchLimits::Kind::MoveTime) {
    given = limits.moveTimeMs;
  } else if (limits.kind == SearchLimits::Kind::Clock) {
    const bool white = GetPlayer() == QUILLON_WHITE;
    const qint64 left = white ? limits.whiteMs : limits.blackMs;
    const qint64 increment = white ? limits.whiteIncMs : limits.blackIncMs;
    given = left / (limits.movesToGo > 0 ? limits.movesToGo : 30) + increment;
  }
  return given > 0 ? static_cast<int32_t>(std::min<qint64>(given, INT32_MAX - 1)) : INT32_MAX;
}

}  // namespace

void QuillonEngine::go(const SearchLimits &limits) {
  // The search is not re-entrant: whatever started the one still running, it
  // ends before the next begins.
  cancel();
  CurrentEngine = this;
  const uint64_t search = m_search = ++SearchesStarted;
  m_wanted = true;
  m_searchLevel = m_level;
  const bool weakened = m_level < quillon::levels::Strongest;
  const int32_t limit = weakened ? quillon::levels::TimeLimit(m_level, GivenTime(limits)) : INT32_MAX;
  if (weakened) SetMaxDepth(quillon::levels::DepthLimit(m_level, m_gameDepth));
  ThreadFinished = 0;
  // Detached: StopThinking waits for ThreadFinished.
  std::thread([search, limit, weakened, gameDepth = m_gameDepth] {
    const int running = ++SearchThreadsRunning;
    for (int peak = SearchThreadsPeak; running > peak && !SearchThreadsPeak.compare_exchange_weak(peak, running);) {
    }
    uint8_t status = 0;
    Think(limit, &status);
    // Every other search, the hint's and the analysis's, goes as deep as the game allows.
    if (weakened) SetMaxDepth(gameDepth);
    --SearchThreadsRunning;
    ThreadFinished = 1;
    // The move is played as soon as the window thread gets to it. The call
    // goes through the application, which outlives every engine object.
    QMetaObject::invokeMethod(
        qApp,
        [search] {
          if (CurrentEngine) CurrentEngine->searchEnded(search);
        },
        Qt::QueuedConnection);
  }).detach();
}

void QuillonEngine::stop() {
  if (ThreadFinished == 0) AbortSearch();
}

void QuillonEngine::cancel() {
  // A search that has ended but whose end has not yet been reported is over
  // as well: its move is never reported.
  m_wanted = false;
  if (ThreadFinished == 1) return;
  // A stopped search unwinds within microseconds once it runs, but a busy
  // machine may not run its thread for a while: only a search still not back
  // after a generous time is one that does not stop on request.
  const auto patience = std::chrono::steady_clock::now() + StopPatience;
  while (AbortSearch() != QUILLON_OK && ThreadFinished == 0 && std::chrono::steady_clock::now() < patience)
    platform::YieldProcessor();
  if (AbortSearch() != QUILLON_OK && AbortSearch() != QUILLON_OK && ThreadFinished == 0)
    platform::ShowMessageBox("Engine error #04", "no info", platform::MessageButtons::Ok);
  // No engine call of the program may overlap the ending search.
  while (ThreadFinished == 0) {
    AbortSearch();
    platform::YieldProcessor();
  }
}

void QuillonEngine::searchEnded(uint64_t search) {
  if (search != m_search || !m_wanted || ThreadFinished == 0) return;
  m_wanted = false;
  MoveRecord line[2] = {};
  int32_t value = 0;
  GetMainLine(&value, line, 1);
  // The game position is still the one searched: a move or take-back since would have cancelled.
  const MoveRecord move = m_searchLevel < quillon::levels::Strongest
                              ? quillon::levels::ChooseMove(m_searchLevel, m_seed, line[0])
                              : line[0];
  emit bestMove(move.piece != 0 ? uci::Coordinates(move) : QString());
}

SearchInfo QuillonEngine::info() const {
  SearchInfo info;
  info.nodes = GetNodes();
  MoveRecord line[34] = {};
  int32_t value = 0;
  if (GetMainLine(&value, line, 33) == QUILLON_OK) {
    info.hasValue = true;
    info.value = value;
    for (int i = 0; i < 33 && line[i].piece != 0; ++i) info.line << uci::Coordinates(line[i]);
  }
  char current[32] = {};
  int16_t depth = 0;
  GetCurrentMove(current, 30, &depth);
  info.depth = depth;
  return info;
}

}  // namespace engines
