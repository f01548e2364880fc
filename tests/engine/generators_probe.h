// The search's generators as generators_probe.cpp compiles them: each hands
// its moves to a recorder (ProbeTried) instead of TryMove and never cuts off.
#pragma once

#include <vector>

#include "state.h"

namespace quillon {

extern std::vector<MoveWord> ProbeTried;

bool ProbeTryCapturesOn(int square);
bool ProbeTryQuietMoves();
bool ProbeTryCastling();
bool ProbeTryQuietChecks();
bool ProbeTryEvasions();
bool ProbeTryPromotionPush();
bool ProbeTryPushesToSeventh();
bool ProbeTryEnPassant();

}  // namespace quillon
