#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <functional>

// Lets the event loop run until `done` holds or the time is up; false on time-out.
inline bool WaitFor(const std::function<bool()> &done, int milliseconds = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(5);
  }
  return true;
}
