#pragma once

#include <QElapsedTimer>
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
// so a test sees whether anything held up the window's thread.
class Heartbeat {
 public:
  Heartbeat() {
    m_clock.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    m_timer.start(20);
  }
  qint64 longestPause() const { return m_longest; }

 private:
  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_longest = 0;
};
