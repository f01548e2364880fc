#include "ChessTimer.h"

#include <algorithm>
#include <limits>

#include "Config.h"
#include "platform/System.h"

void TChessTimer::Start() {
  if (FRunning) return;
  FRunning = true;
  FStartTick = platform::TickCount();
}

void TChessTimer::Stop() {
  if (!FRunning) return;
  const int64_t elapsed = Elapsed();
  FRunning = false;
  FTotal += elapsed;
  FMarkTime += elapsed;
}

void TChessTimer::Clear() {
  Stop();
  FTotal = 0;
}

void TChessTimer::Mark() { FMarkTime = 0; }

int64_t TChessTimer::GetCurTicks() const { return FRunning ? FTotal + Elapsed() : FTotal; }

int64_t TChessTimer::GetMarkTime() const { return FRunning ? FMarkTime + Elapsed() : FMarkTime; }

int64_t TChessTimer::AddTo(const TChessTimer &other) const { return GetCurTicks() + other.GetCurTicks(); }

int64_t TChessTimer::Elapsed() const { return platform::TickCount() - FStartTick; }

TClockTime SplitMilliseconds(int64_t milliseconds) {
  return {milliseconds / 3600000, milliseconds % 3600000 / 60000, milliseconds / 1000 % 60, milliseconds % 1000 / 100};
}

QString ClockText(int64_t milliseconds) {
  const TClockTime time = SplitMilliseconds(milliseconds);
  const QChar zero(u'0');
  if (time.hours > 0)
    return QStringLiteral("%1:%2:%3").arg(time.hours).arg(time.minutes, 2, 10, zero).arg(time.seconds, 2, 10, zero);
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
      allowance = (GameMilliseconds(config) - used) / 50;
      break;
    case MatchOpponent:
      allowance = other.GetMarkTime();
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
  return static_cast<int32_t>(std::clamp<int64_t>(allowance, MinimumAllowance, std::numeric_limits<int32_t>::max()));
}

int64_t ComputeDeadline(const TConfig &config, const TChessTimer &own, const TChessTimer &other) {
  return platform::TickCount() + ComputeAllowance(config, own, other);
}
