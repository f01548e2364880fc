// The material summary of a search's root position.
#pragma once

namespace quillon {

void AnalyseMaterial();

}  // namespace quillon
