#pragma once

// The chess clocks and the time-control rules. The clocks count the time a side
// has used, upwards; nothing happens when a side exceeds its time. How long the
// engine may think for one move follows from the time control in the settings.

#include <QString>
#include <cstdint>

struct TConfig;

// Values of TConfig::TimeControlKind; also the tags of the time controls dialog's buttons.
enum TTimeControlKind : uint8_t {
  GameTime = 0,        // GameMinutes for the whole game
  MoveTime = 1,        // MoveSeconds for every move
  MatchOpponent = 2,   // as long as the opponent took for its last move
  NoLimit = 3,         // until stopped
  MaxDepth = 4,        // until the engine's depth limit MaxDepthPlies
  MovesInMinutes = 5,  // ControlMoves moves in ControlMinutes
};

// A stop-watch of used milliseconds with a per-move mark. Times are read from
// platform::TickCount, so a test can drive the clock by replacing the tick source.
class TChessTimer {
 public:
  // Starts a stopped clock; a running clock is not restarted.
  void Start();
  // Stops a running clock, adding the interval to the total and to the mark time.
  void Stop();
  // Stops the clock and empties its total; the mark time stays.
  void Clear();
  // Starts a new mark period; a running interval keeps counting from its start.
  void Mark();

  // Used time in ms, the running interval included.
  int64_t GetCurTicks() const;
  // Time since the last Mark in ms, the running interval included.
  int64_t GetMarkTime() const;
  // This clock's used time plus `other`'s.
  int64_t AddTo(const TChessTimer &other) const;

  bool Running() const { return FRunning; }

 private:
  int64_t Elapsed() const;

  bool FRunning = false;
  int64_t FTotal = 0;      // ms of all finished running intervals
  int64_t FMarkTime = 0;   // ms accumulated since the last Mark
  int64_t FStartTick = 0;  // tick count at the last Start
};

struct TClockTime {
  int64_t hours;
  int64_t minutes;
  int64_t seconds;
  int64_t tenths;
};

// Splits a time in ms into hours, minutes (0..59), seconds (0..59) and tenths.
TClockTime SplitMilliseconds(int64_t milliseconds);

// The clock label of a used time: "1:05", or "1:02:05" from an hour on; tenths are not shown.
QString ClockText(int64_t milliseconds);

// The one-line description of the time control of `config` ("30 min/game", "eternity", ...).
QString TimeControlText(const TConfig &config);

// Allowance below which no engine move is timed: a side out of time still gets this.
constexpr int32_t MinimumAllowance = 200;
// Allowance of the untimed kinds (NoLimit, MaxDepth).
constexpr int32_t UnlimitedAllowance = 1073741823;

// Milliseconds the engine may think for its move under the time control of
// `config`. `own` is the clock of the engine's side (already switched on),
// `other` the opponent's. Always in MinimumAllowance..INT32_MAX, whatever the
// settings hold.
int32_t ComputeAllowance(const TConfig &config, const TChessTimer &own, const TChessTimer &other);

// The deadline of a search that plays no move when it ends by itself (analysis,
// the Think command): beyond any tick count, since the 64-bit ticks pass
// 2147483647 after 25 days of uptime.
inline constexpr int64_t NoDeadline = INT64_MAX;

// Tick count (platform::TickCount) at which the engine's search for its move is to be stopped.
int64_t ComputeDeadline(const TConfig &config, const TChessTimer &own, const TChessTimer &other);

// Clocks that count down, beyond the described ones (which count the time
// used and let it run out unheeded). Off unless the person turns them on;
// kept in kavrin-options.ini (see Options.h), not in the record.
struct TClockOptions {
  bool countDown = false;
  int32_t incrementMs = 0;  // Fischer: added to the mover's clock after each move
  // Above 0, the time for the game in ms in place of the record's whole
  // minutes: short games for tests and benchmarks, never kept.
  int64_t gameMs = 0;
  friend bool operator==(const TClockOptions &, const TClockOptions &) = default;
};

// The most seconds of increment the options take.
inline constexpr int32_t MaxIncrementSeconds = 600;

// True when the clocks count down: the option is on and the time control
// gives each side a time of its own (game time, or moves in minutes).
bool CountsDown(const TConfig &config, const TClockOptions &options);

// The increment in ms while the clocks count down, else 0.
int64_t IncrementMs(const TConfig &config, const TClockOptions &options);

// The time a side has left when its clocks count down, in ms (below 0 once it
// has run out): its time for the game, or for each period of moves in
// minutes begun, plus the increment of each of its `movesMade`, less what
// `clock` has used.
int64_t TimeLeft(const TConfig &config, const TClockOptions &options, const TChessTimer &clock, int movesMade);

// The moves left to play in the period of moves in minutes, after `movesMade`;
// 0 for the other time controls.
int MovesToGo(const TConfig &config, int movesMade);

// A count-down clock's label: "4:05", with tenths under ten seconds ("0:09.4"),
// "0:00.0" once the time has run out.
QString CountDownText(int64_t leftMs);

// The shortest search when the clocks count down: enough for a move of the
// first iteration. MinimumAllowance would spend more than an increment of a
// tenth gives back, and lose a short game on time.
constexpr int32_t ShortestCountDownAllowance = 20;

// Milliseconds the engine may think for its move when the clocks count down:
// a share of its time left for the moves still to come, plus most of the
// increment, never more than leaves it a margin on its clock.
int32_t ComputeCountDownAllowance(const TConfig &config, const TClockOptions &options, const TChessTimer &own,
                                  int movesMade);
// The same for a side with `left` ms on its clock.
int32_t CountDownAllowanceOf(const TConfig &config, const TClockOptions &options, int64_t left, int movesMade);
