#pragma once

// The kernel services the program uses: a millisecond tick count, yielding
// the processor and the default beep. Tests may replace the tick source and
// the beep.

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds on a steady clock (never goes back, 64 bits wide so it never wraps).
int64_t TickCount();

// Makes TickCount return what `source` returns; an empty source restores the clock.
void SetTickSource(std::function<int64_t()> source);

// Lets other threads run (a zero-length sleep).
void YieldProcessor();

// The desktop's default beep.
void DefaultBeep();

// Calls `handler` instead of beeping; an empty handler restores the beep.
void SetBeepHandler(std::function<void()> handler);

}  // namespace platform
