/*
 * TChessTimer adds up running time from platform ticks into a game total and a mark time, and Mark
 * resets the mark time alone. The free functions turn the configured time control and these totals
 * into clock texts, per-move search allowances and count-down figures. The allowance functions
 * take the start of the search as the current tick.
 */
#include "ChessTimer.h"

#include <algorithm>
#include <limits>

#include "Config.h"
#include "platform/System.h"

void TChessTimer::Start() {
  // Start and Stop are idempotent, so a repeated call neither restarts the stretch nor counts it
  // twice.
  if (FRunning) return;
  FRunning = true;
  FStartTick = platform::TickCount();
}

void TChessTimer::Stop() {
  if (!FRunning) return;
  const int64_t elapsed = Elapsed();
  FRunning = false;
  FTotal += elapsed;
  // The stretch counts toward both the total and the time since the last Mark.
  FMarkTime += elapsed;
}

void TChessTimer::Clear() {
  Stop();
  // Clear leaves the mark time as it is.
  FTotal = 0;
}

void TChessTimer::Mark() { FMarkTime = 0; }

int64_t TChessTimer::GetCurTicks() const { return FRunning ? FTotal + Elapsed() : FTotal; }

int64_t TChessTimer::GetMarkTime() const { return FRunning ? FMarkTime + Elapsed() : FMarkTime; }

int64_t TChessTimer::AddTo(const TChessTimer &other) const { return GetCurTicks() + other.GetCurTicks(); }

int64_t TChessTimer::Elapsed() const { return platform::TickCount() - FStartTick; }

TClockTime SplitMilliseconds(int64_t milliseconds) {
  // 3725400 ms splits into 1 hour, 2 minutes, 5 seconds and 4 tenths.
  return {milliseconds / 3600000, milliseconds % 3600000 / 60000, milliseconds / 1000 % 60, milliseconds % 1000 / 100};
}

QString ClockText(int64_t milliseconds) {
  const TClockTime time = SplitMilliseconds(milliseconds);
  const QChar zero(u'0');
  if (time.hours > 0)
    return QStringLiteral("%1:%2:%3").arg(time.hours).arg(time.minutes, 2, 10, zero).arg(time.seconds, 2, 10, zero);
  // Minutes are not padded: 125 seconds reads "2:05", and with hours present "1:02:05".
  return QStringLiteral("%1:%2").arg(time.minutes).arg(time.seconds, 2, 10, zero);
}

QString TimeControlText(const TConfig &config) {
  switch (config.TimeControlKind) {
    case GameTime:
      return QString::number(config.GameMinutes) + QStringLiteral(" min/game");
    case MoveTime:
      return QString::number(config.MoveSeconds) + QStringLiteral(" sec/move");
    case MatchOpponent:
      return QString();
    case NoLimit:
      return QStringLiteral("eternity");
    case MaxDepth:
      return QString::number(config.MaxDepthPlies) + QStringLiteral(" Ply limit");
    case MovesInMinutes:
      return QStringLiteral("%1 moves in %2 min").arg(config.ControlMoves).arg(config.ControlMinutes);
    default:
      return QStringLiteral("Unknown");
  }
}

int32_t ComputeAllowance(const TConfig &config, const TChessTimer &own, const TChessTimer &other) {
  // The minutes and seconds come from the settings file unchecked, so all of this
  // is done in 64 bits and only the result is brought into the 32-bit range.
  const int64_t used = own.GetCurTicks();
  int64_t allowance = 0;
  switch (config.TimeControlKind) {
    case GameTime:
      // One fiftieth of the remaining game time: 240000 ms left gives 4800 ms.
      allowance = (GameMilliseconds(config) - used) / 50;
      break;
    case MatchOpponent:
      allowance = other.GetMarkTime();
      // The opponent's time since its mark is mirrored; 50 ms or less counts as no usable figure,
      // and 5 seconds is used instead.
      if (allowance <= 50) allowance = 5000;
      break;
    case NoLimit:
    case MaxDepth:
      allowance = UnlimitedAllowance;
      break;
    case MovesInMinutes:
      // The same share of the period's time left at every move: moves played
      // within the period are not counted.
      if (config.ControlMoves > 0)
        allowance = (ControlPeriodMilliseconds(config) - used) / (int64_t{config.ControlMoves} + 1);
      else
        allowance = 60000;
      break;
    default:
      allowance = MoveMilliseconds(config);
      break;
  }
  // Negative results, from time already overspent, rise to MinimumAllowance.
  return static_cast<int32_t>(std::clamp<int64_t>(allowance, MinimumAllowance, std::numeric_limits<int32_t>::max()));
}

int64_t ComputeDeadline(const TConfig &config, const TChessTimer &own, const TChessTimer &other) {
  return platform::TickCount() + ComputeAllowance(config, own, other);
}

bool CountsDown(const TConfig &config, const TClockOptions &options) {
  return options.countDown && (config.TimeControlKind == GameTime || config.TimeControlKind == MovesInMinutes);
}

int64_t IncrementMs(const TConfig &config, const TClockOptions &options) {
  // The increment is capped at MaxIncrementSeconds, and negative values count as none.
  return CountsDown(config, options) ? std::clamp<int64_t>(options.incrementMs, 0, int64_t{MaxIncrementSeconds} * 1000)
                                     : 0;
}

int64_t TimeLeft(const TConfig &config, const TClockOptions &options, const TChessTimer &clock, int movesMade) {
  const int64_t moves = std::max(movesMade, 0);
  int64_t given = options.gameMs > 0 ? options.gameMs : GameMilliseconds(config);
  if (config.TimeControlKind == MovesInMinutes) {
    // A new period's time comes with the first move after the control.
    const int64_t periods = config.ControlMoves > 0 ? 1 + moves / config.ControlMoves : 1;
    given = ControlPeriodMilliseconds(config) * periods;
  }
  return given + IncrementMs(config, options) * moves - clock.GetCurTicks();
}

int MovesToGo(const TConfig &config, int movesMade) {
  if (config.TimeControlKind != MovesInMinutes || config.ControlMoves <= 0) return 0;
  // For example, 40 moves per control with 45 made leaves 35 to go.
  return config.ControlMoves - std::max(movesMade, 0) % config.ControlMoves;
}

QString CountDownText(int64_t leftMs) {
  const int64_t left = std::max<int64_t>(leftMs, 0);
  if (left >= 10000) {
    // Rounded up, as a count-down clock shows a second until it has passed.
    return ClockText((left + 999) / 1000 * 1000);
  }
  // Under ten seconds tenths show, truncated: 9876 ms reads "0:09.8". A value of 10001 ms is
  // rounded up by the branch above to "0:11".
  return QStringLiteral("0:%1.%2").arg(left / 1000, 2, 10, QChar(u'0')).arg(left % 1000 / 100);
}

int32_t ComputeCountDownAllowance(const TConfig &config, const TClockOptions &options, const TChessTimer &own,
                                  int movesMade) {
  return CountDownAllowanceOf(config, options, TimeLeft(config, options, own, movesMade), movesMade);
}

int32_t CountDownAllowanceOf(const TConfig &config, const TClockOptions &options, int64_t left, int movesMade) {
  const int64_t increment = IncrementMs(config, options);
  const int togo = MovesToGo(config, movesMade);
  // Sudden death is planned as some 30 moves still to come.
  const int64_t share = left / (togo > 0 ? togo + 1 : 30) + increment * 3 / 4;
  // What is left on the clock after the move: a tenth of it, and a second.
  const int64_t margin = std::min<int64_t>(left / 10 + 1000, left / 2);
  // With 60000 ms left, no control and no increment, the share is 2000 ms and the cap 53000 ms, so
  // 2000 ms. With 1000 ms left, the share is 33 ms, which is then raised to
  // ShortestCountDownAllowance.
  const int64_t allowance = std::min(share, left - margin);
  return static_cast<int32_t>(
      std::clamp<int64_t>(allowance, ShortestCountDownAllowance, std::numeric_limits<int32_t>::max()));
}
