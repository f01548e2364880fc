// The library's own resources: data compiled into the library and found by
// type and name, loaded and locked while in use, released at unload.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillon {

struct ModuleResource {
  const char *type;
  const char *name;
  const uint8_t *bytes;
  uint32_t size;
};

// The resources this build of the library carries (a build may carry none).
extern const ModuleResource ModuleResources[];
extern const int ModuleResourceCount;

const ModuleResource *FindModuleResource(std::string_view type, std::string_view name);
// The bytes of a found resource, used in place until it is released.
const uint8_t *LockModuleResource(const ModuleResource *resource);
void ReleaseModuleResource(const ModuleResource *resource);

}  // namespace quillon
