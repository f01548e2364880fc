/*
 * Puts the clock, the processor yield and the beep behind free functions that tests can redirect:
 * TickCount and DefaultBeep call the installed std::function when one is set and the real service
 * otherwise, and an empty function restores the real one.
 */
#include "System.h"

#include <QApplication>
#include <chrono>
#include <thread>
#include <utility>

namespace platform {
namespace {

std::function<int64_t()> g_tickSource;
std::function<void()> g_beepHandler;

}  // namespace

int64_t TickCount() {
  if (g_tickSource) return g_tickSource();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetTickSource(std::function<int64_t()> source) { g_tickSource = std::move(source); }

void YieldProcessor() { std::this_thread::yield(); }

void DefaultBeep() {
  if (g_beepHandler)
    g_beepHandler();
  else
    QApplication::beep();
}

void SetBeepHandler(std::function<void()> handler) { g_beepHandler = std::move(handler); }

}  // namespace platform
