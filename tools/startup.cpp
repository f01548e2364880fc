// kavrin-startup: how long the main window takes to appear and how much memory
// the program holds after a game.
//
//   kavrin-startup [moves]     (default 20 moves each side)
//
// Starts the window as the program does (settings, board marks, pieces, help),
// times the first painting of the board from the process's start and from
// main(), then lets the engine play itself at 200 ms a move until the game has
// that many moves (or ends), printing each half-move's time in milliseconds
// (a book move takes next to none), and prints the resident memory: now and
// at most. The engine is always the built-in one at full strength.
// Nothing is saved: the window is never closed, so no settings file is written.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BoardMarks.h"
#include "Config.h"
#include "Kavrin.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"
#include "engines/EngineList.h"
#include "platform/Help.h"
#include "platform/Paths.h"

namespace {

// Seconds since this process started, from the kernel's start time (in clock
// ticks since boot, so to a hundredth of a second or so).
double SecondsSinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // The command name in parentheses may hold spaces; the fields after it do not.
  const qsizetype close = text.lastIndexOf(')');
  if (close < 0) return -1;
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  // Field 22 of the whole line is the 20th after the name.
  if (fields.size() < 20) return -1;
  bool ok = false;
  const double startTicks = fields[19].toDouble(&ok);
  timespec now{};
  if (!ok || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const double boot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  return boot - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The "VmRSS"/"VmHWM" line of /proc/self/status, in kB; -1 when missing.
long StatusKilobytes(const QByteArray &field) {
  QFile status(QStringLiteral("/proc/self/status"));
  // Files of /proc have no size: read until the end rather than asking atEnd().
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Notes the first time the board is painted.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && sinceMain < 0) {
      sinceMain = static_cast<double>(timer.nsecsElapsed()) / 1e9;
      sinceStart = SecondsSinceProcessStart();
    }
    return QObject::eventFilter(watched, event);
  }
  QElapsedTimer timer;
  double sinceMain = -1, sinceStart = -1;
};

}  // namespace

int main(int argc, char *argv[]) {
  FirstPaint painted;
  painted.timer.start();
  const int moves = argc > 1 ? std::atoi(argv[1]) : 20;
  if (moves < 0 || moves > 200) {
    std::fprintf(stderr, "kavrin-startup: moves must be 0..200\n");
    return 2;
  }

  // As the program starts.
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kavrin.Kavrin"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kavrin.png")));
  LoadConfig();
  LoadBoardMarks();
  LoadPieceImages();
  platform::SetHelpFile(platform::DefaultHelpFile());
  TKavrin window;
  window.Board->installEventFilter(&painted);
  window.show();
  while (painted.sinceMain < 0 && painted.timer.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  if (painted.sinceMain < 0) {
    std::fprintf(stderr, "kavrin-startup: the board was not painted within 10 s\n");
    return 1;
  }
  std::printf("window painted  %.3f s after the process started, %.3f s after main()\n", painted.sinceStart,
              painted.sinceMain);
  std::printf("resident        %ld kB at start\n", StatusKilobytes("VmRSS"));
  std::fflush(stdout);

  // The built-in engine at full strength plays itself, quickly: whatever
  // engine or level the settings choose would time something else (a low
  // level ends each search in a few milliseconds, another program is timed
  // by its own clock). The choice is not saved.
  window.Game()->chooseEngine(engines::EngineChoice{}, engines::EngineEntry{});
  Config.TimeControlKind = MoveTime;
  Config.MoveSeconds = 0;
  window.SetGameMode(ModeDemo);
  QElapsedTimer game;
  game.start();
  const size_t plies = static_cast<size_t>(moves) * 2;
  // Each half-move's time, from the one before it to it, as the board shows
  // them: a book move takes none, a searched one about 200 ms.
  std::vector<qint64> times;
  qint64 last = 0;
  while (window.Game()->moves().size() < plies && !window.Game()->gameOver() && game.elapsed() < 600000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    while (times.size() < window.Game()->moves().size()) {
      const qint64 now = game.elapsed();
      times.push_back(now - last);
      last = now;
    }
  }
  window.SetGameMode(ModeTwoPlayers);
  window.Game()->StopThinking();
  QApplication::processEvents();
  std::printf("game            %zu half-moves in %.1f s%s\n", window.Game()->moves().size(),
              static_cast<double>(game.elapsed()) / 1000, window.Game()->gameOver() ? " (the game ended)" : "");
  std::printf("half-move times ");
  for (size_t i = 0; i < times.size(); ++i)
    std::printf("%s%lld", i == 0 ? "" : i % 10 == 0 ? "\n                " : " ", static_cast<long long>(times[i]));
  std::printf(" ms\n");
  // The kernel updates the high-water mark lazily; it is never below what is held now.
  const long resident = StatusKilobytes("VmRSS");
  std::printf("resident        %ld kB after the game, at most %ld kB\n", resident,
              std::max(resident, StatusKilobytes("VmHWM")));
  FreePieceImages();
  return 0;
}
