#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

// Lets the event loop run until `done` holds or the time is up; false on
// time-out. The bound only matters when the program is wrong: it is generous
// enough for a sanitizer's build on a loaded machine.
inline bool WaitFor(const std::function<bool()> &done, int milliseconds = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(5);
  }
  return true;
}

// Ticks while the event loop runs and keeps the longest pause between ticks,
// so a test sees whether anything held up the window's thread. The time the
// thread stood ready to run while the machine ran others (its run-queue wait,
// which the kernel counts in /proc/thread-self/schedstat) is not the
// program's doing and is left out: a thread that blocks or keeps busy still
// shows its pause, on an idle machine and on a loaded one.
class Heartbeat {
 public:
  Heartbeat() {
    m_clock.start();
    m_waited = RunQueueWaitMs();
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      const qint64 waited = RunQueueWaitMs();
      m_longest = std::max(m_longest, m_clock.restart() - (waited - m_waited));
      m_waited = waited;
    });
    m_timer.start(20);
  }
  qint64 longestPause() const { return m_longest; }

 private:
  // Milliseconds this thread has waited to run; 0 where the kernel does not say.
  static qint64 RunQueueWaitMs() {
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() / 1000000 : 0;
  }

  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_longest = 0;
  qint64 m_waited = 0;
};