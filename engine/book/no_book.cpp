// A build of the library that carries no resources: the engine plays without
// its opening book.
#include "resources.h"

namespace quillon {

const ModuleResource ModuleResources[1] = {{"", "", nullptr, 0}};
const int ModuleResourceCount = 0;

}  // namespace quillon
