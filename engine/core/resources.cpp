#include "resources.h"

namespace quillon {

const ModuleResource *FindModuleResource(std::string_view type, std::string_view name) {
  for (int i = 0; i < ModuleResourceCount; ++i) {
    const ModuleResource &resource = ModuleResources[i];
    if (type == resource.type && name == resource.name) return &resource;
  }
  return nullptr;
}

// The data lives in the library image, so locking hands out the bytes in place
// and releasing has nothing to give back.
const uint8_t *LockModuleResource(const ModuleResource *resource) { return resource ? resource->bytes : nullptr; }

void ReleaseModuleResource(const ModuleResource *) {}

}  // namespace quillon
