// Feeds arbitrary bytes to the piece-set reader: as a module, as a bare DIB
// and as a .bmp file. Any crash, hang or out-of-bounds access is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PeResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (auto module = pe::ResourceModule::Parse(std::vector<uint8_t>(data, data + size))) {
    for (uint16_t id = 12001; id <= 12018; ++id) (void)module->LoadBitmap(id);
  }
  (void)pe::DecodeDib(data, size);
  (void)pe::DecodeBmpFile(data, size);
  return 0;
}
