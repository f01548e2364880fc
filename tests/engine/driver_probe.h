// The search driver as driver_probe.cpp compiles it: ProbeThink runs the real
// root and iterative deepening, and every descent below a root move calls
// ProbeSearchNodeScript instead of the search (its result is the child's value).
#pragma once

#include <cstdint>
#include <functional>

namespace quillon {

extern std::function<int32_t()> ProbeSearchNodeScript;

}  // namespace quillon

extern "C" uint8_t ProbeThink(int32_t limit, uint8_t *status);
