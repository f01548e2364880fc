#pragma once

// The built-in engine as the window's turn logic sees any engine: the 27
// exports, searched on the one worker thread the program starts. Its game is
// the library's own, the one the window plays into, so `setGame` has nothing
// to tell it; its search runs until it ends by itself or is stopped, and the
// seat plays its move with ForceMove, which also gives the engine's score to
// the game status.

#include <atomic>
#include <cstdint>

#include "engines/ChessEngine.h"

// 1 while no search thread runs; 0 from the start of a search thread until it
// has returned from Think.
extern std::atomic<uint8_t> ThreadFinished;
// Search threads inside Think right now, and the most there ever were at once:
// the engine's search is not re-entrant, so the program never lets it pass 1.
extern std::atomic<int> SearchThreadsRunning;
extern std::atomic<int> SearchThreadsPeak;

namespace engines {

class QuillonEngine : public ChessEngine {
  Q_OBJECT
 public:
  explicit QuillonEngine(QObject *parent = nullptr);
  // Waits for a search still running: its thread uses the library's game.
  ~QuillonEngine() override;

  QString name() const override { return QStringLiteral("Quillon"); }
  // The library is there from the start: `ready` follows at once.
  void start() override;
  bool isReady() const override { return true; }
  void setGame(const QString &, const QStringList &) override {}
  // Starts Think on the worker thread, after a search still running has
  // ended. The limits are the caller's to keep: it stops the search at its
  // deadline, and the depth limit is the engine's own setting. Below level
  // 10 the search ends sooner by itself: at the level's depth, and at its
  // share of the time the limits give.
  void go(const SearchLimits &limits) override;
  // Asks the search to end; `bestMove` follows once its thread has returned.
  void stop() override;
  // Ends the search and waits for its thread; its move is never reported.
  void cancel() override;
  bool isSearching() const override { return ThreadFinished == 0; }
  SearchInfo info() const override;

  // The strength of the searches to come: a level of quillon::levels (10 is
  // the engine as it is), the seed its other moves are drawn from, and the
  // iteration limit of the game's time control (-1 for none), which a
  // weakened search lowers for its own time and gives back when it ends.
  void setLevel(int level, uint64_t seed, int32_t gameDepth);
  int level() const { return m_level; }

 private:
  void searchEnded(uint64_t search);

  uint64_t m_search = 0;  // the search last started, and whose move is wanted
  bool m_wanted = false;
  int m_level = 10;
  uint64_t m_seed = 0;
  int32_t m_gameDepth = -1;
  int m_searchLevel = 10;  // the level of the search last started
};

}  // namespace engines
