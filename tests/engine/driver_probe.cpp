// The search driver compiled a second time under other names, with the search
// below the root (SearchNode) replaced by a script: the tests choose what each
// root move is worth and see the windows the root searches it with.
#define Think ProbeThink
#define AbortSearch ProbeAbortSearch
#define ForceMove ProbeForceMove
#define GetSearchStatus ProbeGetSearchStatus
#define GetNodes ProbeGetNodes
#define GetMainLine ProbeGetMainLine
#define GetCurrentMove ProbeGetCurrentMove
#define GetHintMove ProbeGetHintMove
#define SetMaxDepth ProbeSetMaxDepth
#define SetHandle ProbeSetHandle
#define PlayOn ProbePlayOn
#define ThinkAhead ProbeThinkAhead
#define ComputerMove ProbeComputerMove
#define SearchNode ProbeSearchNode
// clang-format off
#include "driver.cpp"
#include "driver_probe.h"
// clang-format on

namespace quillon {

std::function<int32_t()> ProbeSearchNodeScript;

int32_t ProbeSearchNode() { return ProbeSearchNodeScript(); }

}  // namespace quillon
