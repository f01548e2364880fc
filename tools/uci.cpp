// quillon-uci: Quillon behind the Universal Chess Interface, for chess GUIs
// and match runners. It reaches the engine only through its exports.
//
// The game of each search is set by the last `position` command: startpos
// replays the moves from a new game (so castling, en passant and the opening
// book follow the real history); a FEN is set up exactly, its castling
// rights, en-passant square and halfmove clock given to the engine through
// its extension. After a position it refuses there is no game: every go is
// answered with the null move, which a GUI reads as "no move", rather than
// with a move of some other position, which it would score as illegal.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Fen.h"
#include "SetUp.h"
#include "bench.h"
#include "levels.h"
#include "quillon.h"

#ifndef QUILLON_VERSION
#define QUILLON_VERSION "0"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

std::mutex outputMutex;

void Say(const std::string &line) {
  const std::lock_guard lock(outputMutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A whole number; one too large for 64 bits counts as the largest of its sign.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range)
    return text.starts_with('-') ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  if (error != std::errc()) return std::nullopt;
  return value;
}

// Every time a GUI sends is brought into [0, eleven days] before any sum is
// made of it, so no figure it sends can overflow one.
constexpr int64_t LongestTime = 1'000'000'000;
int64_t TimeValue(const std::optional<int64_t> &value) {
  return std::clamp<int64_t>(value.value_or(0), 0, LongestTime);
}

// "e2e4", "e7e8q": coordinates as the record's files and ranks.
std::optional<MoveRecord> ParseCoordinates(std::string_view text) {
  if (text.size() != 4 && text.size() != 5) return std::nullopt;
  const auto file = [](char c) { return c >= 'a' && c <= 'h' ? c - 'a' + 1 : 0; };
  const auto rank = [](char c) { return c >= '1' && c <= '8' ? c - '0' : 0; };
  MoveRecord move{};
  move.fromFile = static_cast<uint8_t>(file(text[0]));
  move.fromRank = static_cast<uint8_t>(rank(text[1]));
  move.toFile = static_cast<uint8_t>(file(text[2]));
  move.toRank = static_cast<uint8_t>(rank(text[3]));
  if (!move.fromFile || !move.fromRank || !move.toFile || !move.toRank) return std::nullopt;
  if (text.size() == 5) {
    const size_t piece = std::string_view("qrbn").find(text[4]);
    if (piece == std::string_view::npos) return std::nullopt;
    move.piece = static_cast<uint8_t>(QUILLON_QUEEN + piece);
  }
  return move;
}

std::string Coordinates(const MoveRecord &move) {
  if (move.piece == 0) return "0000";
  std::string text{static_cast<char>('a' + move.fromFile - 1), static_cast<char>('0' + move.fromRank),
                   static_cast<char>('a' + move.toFile - 1), static_cast<char>('0' + move.toRank)};
  if (move.special == 3) text += "??qrbn"[move.piece];
  return text;
}

// Engine values are 240 to a pawn; beyond 20000 they count plies to a mate.
std::string ScoreText(int32_t value) {
  if (std::abs(value) > 20000) {
    const int plies = std::max(1, (32000 - std::abs(value)) / 128);
    const int moves = (plies + 1) / 2;
    return "mate " + std::to_string(value > 0 ? moves : -moves);
  }
  return "cp " + std::to_string(value * 100 / 240);
}

struct Limits {
  std::optional<int64_t> time[2], increment[2], movesToGo, moveTime, depth;
  bool infinite = false;
  bool ponder = false;
};

// What a move costs beyond its search is assumed to be this at least, and
// believed up to this at most.
constexpr int64_t MinimumOverhead = 3, MaximumOverhead = 250;

// How long this move may take, from the clock the side to move has left.
// The margin kept for the GUI, the pipe and the thread start scales with the
// time there is: a fixed one eats a short clock whole, or is too thin for a
// long one on a loaded machine. Each move still to come costs `perMove`
// milliseconds beyond its search, as the clocks have shown so far.
std::optional<Milliseconds> Allowance(const Limits &limits, int side, int64_t perMove) {
  if (limits.moveTime) {
    const int64_t time = TimeValue(limits.moveTime);
    return Milliseconds(std::max<int64_t>(1, time - std::min<int64_t>(time / 8, 30)));
  }
  if (!limits.time[side]) return std::nullopt;
  const int64_t left = TimeValue(limits.time[side]);
  const int64_t increment = TimeValue(limits.increment[side]);
  const int64_t movesToGo = std::clamp<int64_t>(limits.movesToGo.value_or(40), 1, 60);
  // Those milliseconds of every move to come are set aside first.
  const int64_t margin = std::min({left / 10, 10 + left / 50, int64_t{100}});
  const int64_t usable = left - margin - perMove * movesToGo;
  // A share of the clock and most of the increment, never more than a third.
  const int64_t budget = std::min(usable / movesToGo + increment * 3 / 4, (left - margin) / 3);
  return Milliseconds(std::max<int64_t>(1, budget));
}

class Session {
 public:
  ~Session() { Stop(); }

  void Handle(std::string_view line) {
    const std::vector<std::string_view> words = Split(line);
    if (words.empty()) return;
    const std::string_view command = words[0];
    if (command == "uci") {
      Say(std::string("id name Quillon ") + QUILLON_VERSION);
      Say("id author the Kavrin developers");
      Say("option name OwnBook type check default true");
      Say("option name UCI_LimitStrength type check default false");
      Say("option name Skill Level type spin default 10 min 1 max 10");
      Say("option name Seed type spin default 0 min 0 max 2147483647");
      Say("uciok");
    } else if (command == "isready") {
      Say("readyok");
    } else if (command == "ucinewgame") {
      Stop();
      NewSeed();
      {
        const std::lock_guard lock(m_mutex);
        m_lastClock = {};
      }
      SetPosition({"position", "startpos"});
    } else if (command == "setoption") {
      SetOption(words);
    } else if (command == "position") {
      Stop();
      SetPosition(words);
    } else if (command == "go") {
      Stop();
      Go(words);
    } else if (command == "stop") {
      Stop();
    } else if (command == "ponderhit") {
      // No pondering: the search that runs is already a plain one. Only the
      // null move held for a refused position was waiting for this.
      if (m_heldNullMove == Held::UntilPonderhit) AnswerHeldNullMove();
    } else if (command == "bench") {
      Stop();
      Bench(words);
    } else if (command == "perft") {
      Stop();
      StartPerft(words);
    }
  }

  // Ends the running search or perft and waits for its answer. A stop that
  // reaches the engine before Think has begun is forgotten there, so it is
  // asked again until the job is seen to be over: never once and trusted.
  void Stop() {
    AnswerHeldNullMove();
    if (!m_engine.joinable()) return;
    std::unique_lock lock(m_mutex);
    m_stopRequested = true;
    m_cancel = true;
    m_wake.notify_all();
    while (!m_jobDone) {
      if (m_thinking) {
        lock.unlock();
        AbortSearch();
        lock.lock();
      }
      m_wake.wait_for(lock, Milliseconds(1), [this] { return m_jobDone; });
    }
    lock.unlock();
    m_engine.join();  // it joins the monitor before it answers
  }

 private:
  // What a go without a position waits for before its null move, as a search
  // would wait with its answer.
  enum class Held { No, UntilStop, UntilPonderhit };

  void AnswerHeldNullMove() {
    if (m_heldNullMove == Held::No) return;
    m_heldNullMove = Held::No;
    Say("bestmove 0000");
  }

  void SetOption(const std::vector<std::string_view> &words) {
    // setoption name <id> [value <x>]
    std::string name, value;
    std::string *target = nullptr;
    for (size_t i = 1; i < words.size(); ++i) {
      if (words[i] == "name") {
        target = &name;
      } else if (words[i] == "value") {
        target = &value;
      } else if (target) {
        if (!target->empty()) *target += ' ';
        *target += words[i];
      }
    }
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "ownbook") {
      m_ownBook = value != "false";
    } else if (name == "uci_limitstrength") {
      m_limitStrength = value == "true";
    } else if (name == "skill level") {
      m_skill = static_cast<int>(
          std::clamp<int64_t>(Number(value).value_or(m_skill), quillon::levels::Weakest, quillon::levels::Strongest));
    } else if (name == "seed") {
      m_seedOption = static_cast<uint64_t>(std::clamp<int64_t>(Number(value).value_or(0), 0, INT32_MAX));
      NewSeed();
    }
  }

  // A weakened level's other moves follow the game's seed: the Seed option's
  // for every game when one is set, else a new one for every ucinewgame.
  void NewSeed() {
    static uint64_t games = 0;
    m_seed = m_seedOption != 0
                 ? m_seedOption
                 : static_cast<uint64_t>(Clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull + ++games;
  }

  int Level() const { return m_limitStrength ? m_skill : quillon::levels::Strongest; }

  // Every way out but the last leaves the position refused.
  void SetPosition(const std::vector<std::string_view> &words) {
    size_t i = 1;
    m_root.clear();
    m_moves.clear();
    m_refused = true;
    if (i < words.size() && words[i] == "startpos") {
      ++i;
    } else if (i < words.size() && words[i] == "fen") {
      ++i;
      std::string text;
      while (i < words.size() && words[i] != "moves") {
        text += std::string(words[i]) + ' ';
        ++i;
      }
      m_root = text;
      if (m_root.empty()) {
        Say("info string position fen needs a FEN");
        return;
      }
    } else {
      Say("info string position needs startpos or fen");
      return;
    }
    std::string note;
    if (!StartGame(&note)) {
      Say("info string invalid position: " + m_root + (note.empty() ? "" : "(" + note + ")"));
      m_root.clear();
      return;
    }
    if (i < words.size() && words[i] == "moves") {
      for (++i; i < words.size(); ++i) {
        const std::optional<MoveRecord> move = ParseCoordinates(words[i]);
        // The position the GUI means lies beyond this move: the one before
        // it is another, most often with the other side to move.
        if (!move || SubmitMove(&*move) != QUILLON_OK) {
          Say("info string illegal move " + std::string(words[i]) + ", the position is refused");
          m_moves.clear();
          return;
        }
        m_moves.push_back(*move);
      }
    }
    m_refused = false;
  }

  // The root of the game: a new game (with the book), or the FEN's position
  // with its castling rights and en-passant square. Why the engine refuses a
  // position goes into `note`.
  bool StartGame(std::string *note = nullptr) {
    pgn::Position position = pgn::initialPosition();
    if (!m_root.empty()) {
      std::string error;
      if (!pgn::parseFen(m_root, position, error)) {
        if (note) *note = error;
        return false;
      }
    }
    if (pgn::isInitialSetup(position)) {
      NewGame();
      // Without the book the initial position is set up, where the book never answers.
      return m_ownBook || SetBoard(position.side, position.board.data()) == QUILLON_OK;
    }
    const pgn::SetUpResult result = pgn::setUpPosition(position);
    if (note && !result.accepted) *note = result.message;
    return result.accepted;
  }

  bool Replay(const std::vector<MoveRecord> &moves) {
    if (!StartGame()) return false;
    for (const MoveRecord &move : moves)
      if (SubmitMove(&move) != QUILLON_OK) return false;
    return true;
  }

  // Learns what the clock charged for the last move beyond the search's own
  // time: at once when it grew, slowly when it shrank. A clock that gained
  // or lost much more than the move took belongs to another game or was set
  // by hand, and teaches nothing.
  void NoteClock(int side, int64_t left, int64_t increment) {
    const std::lock_guard lock(m_mutex);
    if (m_lastClock.side == side && m_lastClock.spent >= 0) {
      const int64_t beyond = m_lastClock.left + m_lastClock.increment - left - m_lastClock.spent;
      if (beyond >= 0 && beyond < 1000)
        m_overhead =
            std::clamp<int64_t>(std::max(beyond, (3 * m_overhead + beyond) / 4), MinimumOverhead, MaximumOverhead);
    }
    m_lastClock = {side, left, increment, -1};
  }
  int64_t Overhead() {
    const std::lock_guard lock(m_mutex);
    return m_overhead;
  }

  void Go(const std::vector<std::string_view> &words) {
    Limits limits;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string_view word = words[i];
      const auto next = [&]() -> std::optional<int64_t> {
        return i + 1 < words.size() ? Number(words[++i]) : std::nullopt;
      };
      if (word == "wtime")
        limits.time[0] = next();
      else if (word == "btime")
        limits.time[1] = next();
      else if (word == "winc")
        limits.increment[0] = next();
      else if (word == "binc")
        limits.increment[1] = next();
      else if (word == "movestogo")
        limits.movesToGo = next();
      else if (word == "movetime")
        limits.moveTime = next();
      else if (word == "depth")
        limits.depth = next();
      else if (word == "infinite")
        limits.infinite = true;
      else if (word == "ponder")
        limits.ponder = true;
    }
    if (m_refused) {
      Say("info string no position to search: the last one was refused");
      if (limits.infinite)
        m_heldNullMove = Held::UntilStop;
      else if (limits.ponder)
        m_heldNullMove = Held::UntilPonderhit;
      else
        Say("bestmove 0000");
      return;
    }
    const Clock::time_point start = Clock::now();
    const int level = Level();
    const int side = GetPlayer();
    if (!limits.infinite && !limits.moveTime && limits.time[side])
      NoteClock(side, TimeValue(limits.time[side]), TimeValue(limits.increment[side]));
    std::optional<Milliseconds> allowance = limits.infinite ? std::nullopt : Allowance(limits, side, Overhead());
    if (allowance)
      allowance = Milliseconds(quillon::levels::TimeLimit(
          level, static_cast<int32_t>(std::min<int64_t>(allowance->count(), INT32_MAX - 1))));
    // On a clock down to its last milliseconds one iteration is all there is
    // time for, and its answer is given at once rather than at the deadline.
    const int fallback = allowance && *allowance <= Milliseconds(1) ? 1 : 23;
    const int depth = quillon::levels::DepthLimit(
        level, limits.depth ? static_cast<int>(std::clamp<int64_t>(*limits.depth, 1, 23)) : fallback);
    // The search stops itself at its deadline; the monitor is only its backstop.
    const int32_t limit =
        allowance ? static_cast<int32_t>(std::min<int64_t>(allowance->count(), INT32_MAX - 1)) : INT32_MAX;

    {
      const std::lock_guard lock(m_mutex);
      m_stopRequested = false;
      m_jobDone = false;
      m_thinking = true;
    }
    SetMaxDepth(depth);
    // The monitor first: the engine thread waits for it before it answers.
    m_monitor = std::thread([this, start, allowance] { Monitor(start, allowance); });
    m_engine = std::thread([this, start, limit, level, infinite = limits.infinite] {
      uint8_t status = 0;
      Think(limit, &status);
      {
        std::unique_lock lock(m_mutex);
        m_jobDone = true;
        m_wake.notify_all();
        // An infinite search answers only when told to stop.
        if (infinite) m_wake.wait(lock, [this] { return m_stopRequested; });
      }
      m_monitor.join();
      int32_t value = 0;
      MoveRecord line[34] = {};
      GetMainLine(&value, line, 33);
      const MoveRecord move =
          level < quillon::levels::Strongest ? quillon::levels::ChooseMove(level, m_seed, line[0]) : line[0];
      {
        const std::lock_guard lock(m_mutex);
        m_lastClock.spent = std::chrono::duration_cast<Milliseconds>(Clock::now() - start).count();
      }
      Say("bestmove " + Coordinates(move));
    });
  }

  // Watches the running search: stops it at its deadline or on request, and
  // reports each finished iteration.
  void Monitor(Clock::time_point start, std::optional<Milliseconds> allowance) {
    int16_t reportedDepth = 0;
    int64_t earlierNodes = 0;
    int32_t lastNodes = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait_for(lock, Milliseconds(5), [this] { return m_jobDone; });
      const bool done = m_jobDone;
      // Asked at every look until the search is back, like Stop.
      const bool late = allowance && Clock::now() - start >= *allowance + Milliseconds(5);
      if (late && !done) {
        lock.unlock();
        AbortSearch();
        lock.lock();
      }
      // One line per iteration, when it has a move to show.
      char text[16];
      int16_t depth = 0;
      GetCurrentMove(text, sizeof text, &depth);
      const int32_t nodes = GetNodes();
      if (depth != reportedDepth && depth > 0) {
        // A new iteration began: the one before it is complete.
        if (reportedDepth > 0) Report(start, reportedDepth, earlierNodes + lastNodes);
        earlierNodes += lastNodes;
        reportedDepth = depth;
      }
      if (nodes >= 0) lastNodes = nodes;
      if (done) {
        Report(start, reportedDepth, earlierNodes + lastNodes);
        return;
      }
    }
  }

  void Report(Clock::time_point start, int16_t depth, int64_t nodes) {
    int32_t value = 0;
    MoveRecord line[34] = {};
    GetMainLine(&value, line, 33);
    if (line[0].piece == 0) return;
    const int64_t elapsed = std::chrono::duration_cast<Milliseconds>(Clock::now() - start).count();
    std::ostringstream info;
    info << "info depth " << std::max<int>(depth, 1) << " score " << ScoreText(value);
    if (GetNodes() >= 0) {
      info << " nodes " << nodes << " nps " << (elapsed > 0 ? nodes * 1000 / elapsed : nodes);
    }
    info << " time " << elapsed << " pv";
    for (int i = 0; i < 33 && line[i].piece; ++i) info << ' ' << Coordinates(line[i]);
    Say(info.str());
  }

  void Bench(const std::vector<std::string_view> &words) {
    int depth = quillon::bench::DefaultDepth;
    if (words.size() > 1) depth = static_cast<int>(std::clamp<int64_t>(Number(words[1]).value_or(depth), 1, 23));
    const auto result = quillon::bench::Run(depth);
    std::ostringstream text;
    text << "info string bench positions " << result.positions << " depth " << depth << " nodes " << result.nodes
         << " nps "
         << static_cast<int64_t>(result.seconds > 0 ? static_cast<double>(result.nodes) / result.seconds : 0);
    Say(text.str());
    Say("Nodes searched: " + std::to_string(result.nodes));
    if (!m_refused) Replay(m_moves);
  }

  // Perft runs beside the command loop, so that stop, quit and isready are
  // heard while it counts.
  void StartPerft(const std::vector<std::string_view> &words) {
    if (m_refused) {
      Say("info string no position to count: the last one was refused");
      Say("Nodes searched: 0");
      return;
    }
    const int depth = words.size() > 1 ? static_cast<int>(std::clamp<int64_t>(Number(words[1]).value_or(1), 1, 6)) : 1;
    {
      const std::lock_guard lock(m_mutex);
      m_jobDone = false;
      m_thinking = false;
      m_cancel = false;
    }
    m_engine = std::thread([this, depth] {
      Perft(depth);
      const std::lock_guard lock(m_mutex);
      m_jobDone = true;
      m_wake.notify_all();
    });
  }

  // Leaf counts per root move, by replaying the game for every node: the
  // exports make moves only at the newest position of a game.
  void Perft(int depth) {
    std::vector<MoveRecord> path = m_moves;
    const std::vector<MoveRecord> rootMoves = LegalMoves(path);
    int64_t total = 0;
    for (const MoveRecord &move : rootMoves) {
      path.push_back(move);
      const int64_t count = depth == 1 ? 1 : Count(path, depth - 1);
      path.pop_back();
      if (m_cancel) break;
      total += count;
      Say(Coordinates(move) + ": " + std::to_string(count));
    }
    if (m_cancel) {
      Say("info string perft stopped");
    } else {
      Say("");
      Say("Nodes searched: " + std::to_string(total));
    }
    Replay(m_moves);
  }

  std::vector<MoveRecord> LegalMoves(const std::vector<MoveRecord> &path) {
    std::vector<MoveRecord> moves(450);
    const MoveRecord any{};
    if (!Replay(path) || GetValidMoves(&any, moves.data(), 449) != QUILLON_OK) return {};
    moves.erase(std::find_if(moves.begin(), moves.end(), [](const MoveRecord &m) { return m.piece == 0; }),
                moves.end());
    // Promotions come as one record per piece already; keep them as they are.
    return moves;
  }

  int64_t Count(std::vector<MoveRecord> &path, int depth) {
    const std::vector<MoveRecord> moves = LegalMoves(path);
    if (depth == 1) return static_cast<int64_t>(moves.size());
    int64_t total = 0;
    for (const MoveRecord &move : moves) {
      if (m_cancel) return total;
      path.push_back(move);
      total += Count(path, depth - 1);
      path.pop_back();
    }
    return total;
  }

  bool m_ownBook = true;
  bool m_limitStrength = false;
  int m_skill = quillon::levels::Strongest;
  uint64_t m_seedOption = 0;  // 0: a new seed for every game
  uint64_t m_seed = 0;
  std::string m_root;  // the FEN of the game's start, empty for the initial position
  std::vector<MoveRecord> m_moves;
  bool m_refused = false;  // the last position was refused: nothing is searched
  Held m_heldNullMove = Held::No;
  std::thread m_engine;
  std::thread m_monitor;
  std::mutex m_mutex;
  // This side's clock at its last `go`, and the time the search took from
  // that `go` to its `bestmove` (-1 until it answered).
  struct ClockSeen {
    int side = -1;
    int64_t left = 0, increment = 0, spent = -1;
  };
  ClockSeen m_lastClock;
  // What a move costs on the clock beyond its search, as the clocks have
  // shown it (the GUI's reading and writing, the pipes, a busy machine).
  int64_t m_overhead = MinimumOverhead;
  std::condition_variable m_wake;
  bool m_stopRequested = false;        // an infinite search may answer
  bool m_jobDone = false;              // the search or perft has come back
  bool m_thinking = false;             // the job is a search, which AbortSearch ends
  std::atomic<bool> m_cancel = false;  // perft stops counting
};

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  Session session;
  session.Handle("ucinewgame");
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::vector<std::string_view> words = Split(line);
    if (!words.empty() && words[0] == "quit") break;
    session.Handle(line);
  }
  session.Stop();
  return 0;
}
