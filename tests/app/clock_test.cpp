#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "ChessTimer.h"
#include "Config.h"
#include "Pgn.h"
#include "platform/System.h"

namespace {

// Far beyond 32 bits, as the steady clock of a long-running machine may be.
constexpr int64_t Boot = int64_t{5} << 32;
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_now = Boot;
    platform::SetTickSource([this] { return m_now; });
    std::memset(&m_config, 0, sizeof(m_config));
    ApplyConfigDefaults(m_config);
  }
  void TearDown() override { platform::SetTickSource({}); }

  int64_t m_now = 0;
  TConfig m_config{};
};

TEST_F(ClockTest, CountsRunningIntervalsAndTheMarkPeriod) {
  TChessTimer clock;
  EXPECT_EQ(clock.GetCurTicks(), 0);
  EXPECT_EQ(clock.GetMarkTime(), 0);

  clock.Start();
  m_now += 1500;
  clock.Start();  // no restart: the interval keeps its start
  m_now += 500;
  EXPECT_EQ(clock.GetCurTicks(), 2000);
  clock.Stop();
  clock.Stop();
  m_now += 10000;  // stopped: nothing counts
  EXPECT_EQ(clock.GetCurTicks(), 2000);
  EXPECT_FALSE(clock.Running());

  // Restarted, it counts on from its total; a Mark inside the interval empties
  // the mark period but takes nothing from the used time.
  clock.Start();
  m_now += 700;
  clock.Mark();
  EXPECT_EQ(clock.GetCurTicks(), 2700);
  EXPECT_EQ(clock.GetMarkTime(), 700);  // the running interval counts from its start
  clock.Stop();
  EXPECT_EQ(clock.GetCurTicks(), 2700);
  EXPECT_EQ(clock.GetMarkTime(), 700);

  TChessTimer other;
  other.Start();
  m_now += 300;
  EXPECT_EQ(clock.AddTo(other), 3000);

  // Clear empties the total but not the mark time, and leaves the clock stopped.
  clock.Start();
  m_now += 100;
  clock.Clear();
  EXPECT_FALSE(clock.Running());
  EXPECT_EQ(clock.GetCurTicks(), 0);
  EXPECT_EQ(clock.GetMarkTime(), 800);
  EXPECT_EQ(ClockText(clock.GetCurTicks()), "0:00");
}

TEST(ClockSplit, HoursMinutesSecondsTenths) {
  const TClockTime time = SplitMilliseconds(3725999);
  EXPECT_EQ(time.hours, 1);
  EXPECT_EQ(time.minutes, 2);
  EXPECT_EQ(time.seconds, 5);
  EXPECT_EQ(time.tenths, 9);
  EXPECT_EQ(ClockText(65000), "1:05");
  EXPECT_EQ(ClockText(36000000), "10:00:00");
}

// A count-down clock's label: whole seconds rounded up, tenths under ten
// seconds, nothing below zero.
TEST(CountDownClock, Labels) {
  const std::pair<int64_t, const char *> rows[] = {
      {300000, "5:00"}, {299001, "5:00"}, {299000, "4:59"}, {10000, "0:10"},  {9999, "0:09.9"},
      {9400, "0:09.4"}, {100, "0:00.1"},  {0, "0:00.0"},    {-700, "0:00.0"}, {3600000, "1:00:00"}};
  for (const auto &[left, text] : rows) EXPECT_EQ(CountDownText(left), text) << left;
}

// A [%clk] command in a game's comment, as lichess and others write it, and
// what no clock reads; written back as it was read.
TEST(ClockComment, ReadAndWritten) {
  const struct {
    const char *comment;
    int64_t ms;
    const char *written;
  } rows[] = {
      {"[%clk 0:04:58]", 298000, "[%clk 0:04:58]"},
      {" [%eval 0.17] [%clk 0:00:30] ", 30000, "[%clk 0:00:30]"},
      {"[%clk 1:02:05.3]", 3725300, "[%clk 1:02:05.3]"},
      {"[%clk 0:00:09.45]", 9450, "[%clk 0:00:09.4]"},
      {"[%clk 4:58]", 298000, "[%clk 0:04:58]"},
      {"[%clk   0:01:00 ]", 60000, "[%clk 0:01:00]"},
      {"[%clk 999:59:59]", 3599999000, "[%clk 999:59:59]"},
      {"[%clk 1000:00:00]", -1, nullptr},
      {"[%clk 0:60:00]", -1, nullptr},
      {"[%clk 0:00:60]", -1, nullptr},
      {"[%clk 58]", -1, nullptr},
      {"[%clk 0:0:0:0]", -1, nullptr},
      {"[%clk -0:01:00]", -1, nullptr},
      {"[%clk 0:01:00", -1, nullptr},
      {"[%clk 0:01:00.]", -1, nullptr},
      {"[%clk 99999999999999999999:00:00]", -1, nullptr},
      {"[%clk]", -1, nullptr},
      {"[%clk", -1, nullptr},
      {"clk 0:01:00", -1, nullptr},
      {"", -1, nullptr},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(pgn::clockOfComment(row.comment), row.ms) << row.comment;
    if (row.written) {
      EXPECT_EQ(pgn::clockCommand(row.ms), row.written) << row.comment;
    }
  }
}

// The engine's share of its time left when the clocks count down: of the moves
// to the control (or some 30 in sudden death), most of the increment, and
// never its whole clock.
TEST_F(ClockTest, CountDownAllowance) {
  TConfig config{};
  config.TimeControlKind = GameTime;
  config.GameMinutes = 5;
  const struct {
    const char *name;
    TClockOptions clocks;
    int64_t used;
    int moves;
    int32_t allowance;
  } rows[] = {
      {"SuddenDeath", {true, 0}, 0, 0, 10000},             // 300 s / 30
      {"WithIncrement", {true, 2000}, 0, 0, 11500},        // + 3/4 of 2 s
      {"IncrementsMade", {true, 2000}, 100000, 20, 9500},  // (300 + 40 - 100) s / 30 + 1.5 s
      {"AlmostOut", {true, 2000}, 318000, 10, 1000},       // 2 s left: half of it
      {"OutOfTime", {true, 0}, 400000, 0, ShortestCountDownAllowance},
      // A benchmark's 3 s + 0.1 s: no floor above what the increment gives back.
      {"ShortGame", {true, 100, 3000}, 0, 0, 175},              // 100 ms + 75 ms
      {"ShortGameLow", {true, 100, 3000}, 3600, 10, 88},        // 400 ms left: 13 ms + 75 ms
      {"ShortGameAlmostOut", {true, 100, 3000}, 3960, 10, 20},  // 40 ms left: the shortest search
  };
  for (const auto &row : rows) {
    TChessTimer own;
    own.Start();
    m_now += row.used;
    own.Stop();
    EXPECT_EQ(ComputeCountDownAllowance(config, row.clocks, own, row.moves), row.allowance) << row.name;
  }
  config.TimeControlKind = MovesInMinutes;
  config.ControlMoves = 40;
  config.ControlMinutes = 90;
  TChessTimer own;
  // 35 moves into the control: 5400 s for the 5 left, with a sixth for safety.
  EXPECT_EQ(ComputeCountDownAllowance(config, {true, 0}, own, 35), 900000);
  EXPECT_EQ(MovesToGo(config, 35), 5);
  EXPECT_EQ(MovesToGo(config, 40), 40);
  EXPECT_EQ(TimeLeft(config, {true, 0}, own, 40), 2 * 5400000);
}

// One engine turn under a time control: the opponent's last move took
// `opponentMove` ms, the engine's side has used `used` ms before this move.
struct TurnCase {
  const char *name;
  uint8_t kind;
  int32_t gameMinutes, moveSeconds, controlMoves, controlMinutes;
  uint16_t maxDepthPlies;
  int64_t used, opponentMove;
  int32_t allowance;
  const char *limitText;
  const char *clockText;
};

void PrintTo(const TurnCase &row, std::ostream *out) { *out << row.name; }

class TurnTest : public ClockTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, DeadlineLimitTextAndClock) {
  const TurnCase &row = GetParam();
  m_config.TimeControlKind = row.kind;
  m_config.GameMinutes = row.gameMinutes;
  m_config.MoveSeconds = row.moveSeconds;
  m_config.ControlMoves = row.controlMoves;
  m_config.ControlMinutes = row.controlMinutes;
  m_config.MaxDepthPlies = row.maxDepthPlies;

  // The opponent moves, then the clocks are switched as at every turn change.
  TChessTimer own, other;
  own.Start();
  m_now += row.used;
  own.Stop();
  other.Mark();
  other.Start();
  m_now += row.opponentMove;
  other.Stop();
  own.Mark();
  own.Start();

  EXPECT_EQ(ComputeAllowance(m_config, own, other), row.allowance);
  EXPECT_EQ(ComputeDeadline(m_config, own, other), m_now + row.allowance);
  EXPECT_EQ(TimeControlText(m_config), row.limitText);
  EXPECT_EQ(ClockText(own.GetCurTicks()), row.clockText);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clock, TurnTest, ::testing::Values(
    // name                       kind  game  move  ctlMv ctlMin ply  used      opponent allowance   LLimit               clock
    TurnCase{"GameTimeTenMinutesUsed",   0,  30,    1,  40, 120,  0,  600000,       900, 24000,      "30 min/game",        "10:00"},
    TurnCase{"GameTimeUsedUp",           0,  30,    1,  40, 120,  0,  1800000,      900, 200,        "30 min/game",        "30:00"},
    TurnCase{"MoveTimeOneSecond",        1,  30,    1,  40, 120,  0,  65000,        900, 1000,       "1 sec/move",         "1:05"},
    TurnCase{"MoveTimeZero",             1,  30,    0,  40, 120,  0,  3725000,      900, 200,        "0 sec/move",         "1:02:05"},
    TurnCase{"OpponentTookFortyMs",      2,  30,    1,  40, 120,  0,  3599900,       40, 5000,       "",                   "59:59"},
    TurnCase{"OpponentTookEightSeconds", 2,  30,    1,  40, 120,  0,  0,           8000, 8000,       "",                   "0:00"},
    TurnCase{"NoLimit",                  3,  30,    1,  40, 120,  0,  0,            900, 1073741823, "eternity",           "0:00"},
    TurnCase{"MaxDepth",                 4,  30,    1,  40, 120,  7,  0,            900, 1073741823, "7 Ply limit",        "0:00"},
    TurnCase{"FortyMovesNothingUsed",    5,  30,    1,  40, 120,  0,  0,            900, 175609,     "40 moves in 120 min", "0:00"},
    TurnCase{"ControlWithoutMoves",      5,  30,    1,   0, 120,  0,  0,            900, 60000,      "0 moves in 120 min",  "0:00"},
    TurnCase{"UnknownKindTimedAsMove",   9,  30,    2,  40, 120,  0,  0,            900, 2000,       "Unknown",            "0:00"},
    // Values a settings file may hold: no overflow, the allowance stays in 32 bits.
    TurnCase{"HugeGameMinutes",          0,  Int32Max, 1, 40, 120, 0, 0,            900, Int32Max,   "2147483647 min/game", "0:00"},
    TurnCase{"NegativeGameMinutes",      0,  -2147483647 - 1, 1, 40, 120, 0, 0,     900, 200,        "-2147483648 min/game", "0:00"},
    TurnCase{"HugeMoveSeconds",          1,  30, Int32Max, 40, 120, 0, 0,           900, Int32Max,   "2147483647 sec/move", "0:00"},
    TurnCase{"HugeControlPeriod",        5,  30,    1, Int32Max, Int32Max, 0, 0,    900, 59999,      "2147483647 moves in 2147483647 min", "0:00"},
    TurnCase{"HugeControlMinutes",       5,  30,    1,   1, Int32Max, 0, 0,         900, Int32Max,   "1 moves in 2147483647 min", "0:00"}),
    [](const ::testing::TestParamInfo<TurnCase> &row) { return std::string(row.param.name); });
// clang-format on

}  // namespace
