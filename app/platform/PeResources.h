#pragma once

// Reads bitmap resources out of a Windows resource module (a PE file such as
// a ".pcs" piece set) and decodes device-independent bitmaps. The file is only
// ever treated as bytes: nothing in it is mapped or run. Every offset and size
// taken from the file is checked against the buffer before it is used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pe {

// A decoded bitmap: width × height pixels, row 0 at the top, 0xFFRRGGBB.
struct DibImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Largest side we accept; piece images are a few dozen pixels.
constexpr int MaxDibSide = 1024;

constexpr uint16_t ResourceTypeBitmap = 2;  // RT_BITMAP

// Decodes a DIB as stored in a bitmap resource: an information header, the
// colour table or bit-field masks, then the pixel rows. Handles 1, 4, 8, 24
// and 32 bits per pixel, bottom-up and top-down. Returns nothing on any
// malformed or truncated input; `error` then says why.
std::optional<DibImage> DecodeDib(const uint8_t *data, size_t size, std::string *error = nullptr);

// The same for a .bmp file (a 14-byte file header in front of the DIB).
std::optional<DibImage> DecodeBmpFile(const uint8_t *data, size_t size, std::string *error = nullptr);

// The resource table of one module file.
class ResourceModule {
 public:
  // Parses the headers and the resource directory of `bytes`. Returns nothing
  // when the file is not a well-formed PE module.
  static std::optional<ResourceModule> Parse(std::vector<uint8_t> bytes, std::string *error = nullptr);

  // The raw data of bitmap resource `id` in the first language listed, or
  // nothing when the module has no such resource or its data lies outside the file.
  std::optional<std::vector<uint8_t>> BitmapData(uint16_t id) const;

  // Bitmap resource `id`, decoded.
  std::optional<DibImage> LoadBitmap(uint16_t id, std::string *error = nullptr) const;

 private:
  struct Section {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
  };
  struct Entry {
    uint16_t id;
    uint32_t dataRva, dataSize;
  };

  // File offset of `size` bytes at `rva`, if they lie wholly in one section's
  // file data; `available` receives the bytes from there to that data's end.
  std::optional<size_t> RvaToOffset(uint32_t rva, uint32_t size, size_t *available = nullptr) const;
  bool ReadDirectory(size_t resourceBase, size_t resourceSize, std::string *error);

  std::vector<uint8_t> m_bytes;
  std::vector<Section> m_sections;
  std::vector<Entry> m_bitmaps;  // integer-identified bitmaps, first language of each
};

}  // namespace pe
