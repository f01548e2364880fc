// The game record shared by the game (negative indexes) and the search line.
#pragma once

namespace quillon {

void ResetHistory();

}  // namespace quillon
