#include "PeResources.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace pe {
namespace {

// Little-endian reads; callers have checked that the bytes exist.
uint16_t U16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t *p) { return static_cast<int32_t>(U32(p)); }

bool Fail(std::string *error, const char *why) {
  if (error) *error = why;
  return false;
}
std::nullopt_t Refuse(std::string *error, const char *why) {
  Fail(error, why);
  return std::nullopt;
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
bool Fits(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

constexpr uint32_t BiRgb = 0, BiBitfields = 3, BiAlphaBitfields = 6;

// One colour channel described by a bit-field mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint32_t Get(uint32_t pixel) const {
    if (mask == 0) return 0;
    return static_cast<uint32_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
};

// The decoder proper. The information header starts at `header`; the pixel
// rows start right after the colour table unless `bitsOffset` says otherwise.
std::optional<DibImage> Decode(const uint8_t *data, size_t size, size_t header, std::optional<uint64_t> bitsOffset,
                               std::string *error) {
  // Step 1. The information header.
  if (!data || !Fits(header, 40, size)) return Refuse(error, "bitmap header truncated");
  const uint8_t *h = data + header;
  const uint32_t headerSize = U32(h);
  if (headerSize < 40 || !Fits(header, headerSize, size)) return Refuse(error, "bad bitmap header size");
  const int64_t width = I32(h + 4);
  const int64_t rawHeight = I32(h + 8);
  const uint16_t planes = U16(h + 12);
  const uint16_t bitCount = U16(h + 14);
  const uint32_t compression = U32(h + 16);
  const uint32_t colorsUsed = U32(h + 32);
  const bool topDown = rawHeight < 0;
  const int64_t height = topDown ? -rawHeight : rawHeight;
  if (width < 1 || width > MaxDibSide || height < 1 || height > MaxDibSide)
    return Refuse(error, "bitmap size out of range");
  if (planes != 1) return Refuse(error, "bitmap has more than one plane");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    return Refuse(error, "unsupported bits per pixel");
  const bool bitfields = compression == BiBitfields || compression == BiAlphaBitfields;
  if (compression != BiRgb && !(bitfields && bitCount == 32)) return Refuse(error, "unsupported bitmap compression");

  // Step 2. Bit-field masks: inside a larger header, or right after a 40-byte one.
  uint64_t tableOffset = header + uint64_t{headerSize};
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  if (bitfields) {
    const uint64_t maskCount = compression == BiAlphaBitfields ? 4 : 3;
    uint64_t maskOffset = header + 40;
    if (headerSize < 40 + 4 * maskCount) {
      maskOffset = tableOffset;
      if (!Fits(tableOffset, 4 * maskCount, size)) return Refuse(error, "bit-field masks truncated");
      tableOffset += 4 * maskCount;
    }
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + maskOffset + 4 * static_cast<unsigned>(i));
  }

  // Step 3. The colour table: 2^bits entries unless the header says fewer.
  uint64_t paletteCount = colorsUsed;
  if (bitCount <= 8) {
    const uint64_t full = uint64_t{1} << bitCount;
    if (paletteCount == 0) paletteCount = full;
    if (paletteCount > full) return Refuse(error, "colour table too large");
  }
  if (!Fits(tableOffset, paletteCount * 4, size)) return Refuse(error, "colour table truncated");
  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    palette.assign(uint64_t{1} << bitCount, 0xFF000000);  // indices past the table show black
    for (uint64_t i = 0; i < paletteCount; ++i) {
      const uint8_t *q = data + tableOffset + 4 * i;
      palette[i] = 0xFF000000 | uint32_t{q[2]} << 16 | uint32_t{q[1]} << 8 | q[0];
    }
  }

  // Step 4. The pixel rows, each padded to a multiple of four bytes.
  const uint64_t bits = bitsOffset ? *bitsOffset : tableOffset + paletteCount * 4;
  const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  if (!Fits(bits, stride * static_cast<uint64_t>(height), size)) return Refuse(error, "bitmap pixels truncated");

  DibImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width * height));
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t *row = data + bits + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    uint32_t *out = image.pixels.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
          out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          out[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
          break;
        case 8:
          out[x] = palette[row[x]];
          break;
        case 24: {
          const uint8_t *p = row + 3 * x;
          out[x] = 0xFF000000 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
          break;
        }
        default: {
          // The fourth byte is not alpha to the raster operations that draw pieces: ignored.
          const uint32_t p = U32(row + 4 * x);
          out[x] = 0xFF000000 | red.Get(p) << 16 | green.Get(p) << 8 | blue.Get(p);
        }
      }
    }
  }
  return image;
}

}  // namespace

std::optional<DibImage> DecodeDib(const uint8_t *data, size_t size, std::string *error) {
  return Decode(data, size, 0, std::nullopt, error);
}

std::optional<DibImage> DecodeBmpFile(const uint8_t *data, size_t size, std::string *error) {
  if (!data || size < 14 || data[0] != 'B' || data[1] != 'M') return Refuse(error, "not a BMP file");
  return Decode(data, size, 14, U32(data + 10), error);
}

std::optional<ResourceModule> ResourceModule::Parse(std::vector<uint8_t> bytes, std::string *error) {
  ResourceModule module;
  module.m_bytes = std::move(bytes);
  const uint8_t *d = module.m_bytes.data();
  const size_t size = module.m_bytes.size();

  // Step 1. The DOS stub header points at the PE header.
  if (size < 64 || d[0] != 'M' || d[1] != 'Z') return Refuse(error, "not an executable module");
  const uint64_t pe = U32(d + 0x3C);
  if (!Fits(pe, 24, size) || d[pe] != 'P' || d[pe + 1] != 'E' || d[pe + 2] != 0 || d[pe + 3] != 0)
    return Refuse(error, "no PE header");

  // Step 2. The file header and the optional header's resource directory entry.
  const uint16_t sectionCount = U16(d + pe + 6);
  const uint16_t optionalSize = U16(d + pe + 20);
  const uint64_t optional = pe + 24;
  if (optionalSize < 2 || !Fits(optional, optionalSize, size)) return Refuse(error, "optional header truncated");
  const uint16_t magic = U16(d + optional);
  uint64_t countField, directories;
  if (magic == 0x10B) {
    countField = 92, directories = 96;
  } else if (magic == 0x20B) {
    countField = 108, directories = 112;
  } else {
    return Refuse(error, "unknown optional header");
  }
  if (optionalSize < directories + 3 * 8 || U32(d + optional + countField) < 3)
    return Refuse(error, "module has no resource directory");
  const uint32_t resourceRva = U32(d + optional + directories + 2 * 8);
  const uint32_t resourceSize = U32(d + optional + directories + 2 * 8 + 4);

  // Step 3. The section table maps addresses to file offsets.
  const uint64_t table = optional + optionalSize;
  if (!Fits(table, uint64_t{sectionCount} * 40, size)) return Refuse(error, "section table truncated");
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint8_t *s = d + table + 40 * uint64_t{i};
    module.m_sections.push_back({U32(s + 12), U32(s + 8), U32(s + 20), U32(s + 16)});
  }

  // Step 4. The resource tree, which may extend to the end of its section's file data.
  if (resourceRva == 0 || resourceSize == 0) return Refuse(error, "module has no resources");
  size_t available = 0;
  const auto base = module.RvaToOffset(resourceRva, 16, &available);
  if (!base) return Refuse(error, "resource directory outside the file");
  if (!module.ReadDirectory(*base, available, error)) return std::nullopt;
  return module;
}

std::optional<size_t> ResourceModule::RvaToOffset(uint32_t rva, uint32_t length, size_t *available) const {
  for (const Section &s : m_sections) {
    if (rva < s.virtualAddress) continue;
    const uint64_t into = uint64_t{rva} - s.virtualAddress;
    if (into + length > s.rawSize) continue;
    const uint64_t offset = uint64_t{s.rawOffset} + into;
    if (!Fits(offset, length, m_bytes.size())) continue;
    // Bytes from `offset` to the end of this section's data, within the file.
    if (available) *available = static_cast<size_t>(std::min<uint64_t>(s.rawSize - into, m_bytes.size() - offset));
    return static_cast<size_t>(offset);
  }
  return std::nullopt;
}

// The tree has three levels: type, name, language. Only the bitmap type is
// walked, and of each bitmap only its first language, so the work is bounded
// by the number of entries of two directories whatever the file points at.
bool ResourceModule::ReadDirectory(size_t base, size_t available, std::string *error) {
  const uint8_t *root = m_bytes.data() + base;
  // Entries of the directory at `offset` (relative to the tree), or nothing if it doesn't fit.
  auto entries = [&](uint64_t offset, uint64_t *count) -> const uint8_t * {
    if (!Fits(offset, 16, available)) return nullptr;
    *count = uint64_t{U16(root + offset + 12)} + U16(root + offset + 14);
    if (!Fits(offset + 16, *count * 8, available)) return nullptr;
    return root + offset + 16;
  };
  constexpr uint32_t Subdirectory = 0x80000000, NamedEntry = 0x80000000;

  uint64_t typeCount = 0;
  const uint8_t *types = entries(0, &typeCount);
  if (!types) return Fail(error, "resource directory truncated");
  for (uint64_t t = 0; t < typeCount; ++t) {
    const uint32_t name = U32(types + 8 * t), target = U32(types + 8 * t + 4);
    if ((name & NamedEntry) || name != ResourceTypeBitmap) continue;
    if (!(target & Subdirectory)) return Fail(error, "bad bitmap directory");
    uint64_t idCount = 0;
    const uint8_t *ids = entries(target & ~Subdirectory, &idCount);
    if (!ids) return Fail(error, "bitmap directory truncated");
    for (uint64_t i = 0; i < idCount; ++i) {
      const uint32_t id = U32(ids + 8 * i), languages = U32(ids + 8 * i + 4);
      if (id & NamedEntry) continue;
      if (!(languages & Subdirectory)) return Fail(error, "bad language directory");
      uint64_t languageCount = 0;
      const uint8_t *language = entries(languages & ~Subdirectory, &languageCount);
      if (!language) return Fail(error, "language directory truncated");
      if (languageCount == 0) continue;
      const uint32_t dataEntry = U32(language + 4);
      if ((dataEntry & Subdirectory) || !Fits(dataEntry, 16, available)) return Fail(error, "bad resource data entry");
      const uint16_t key = static_cast<uint16_t>(id & 0xFFFF);
      bool seen = false;
      for (const Entry &e : m_bitmaps) seen = seen || e.id == key;
      if (!seen) m_bitmaps.push_back({key, U32(root + dataEntry), U32(root + dataEntry + 4)});
    }
    break;  // one bitmap directory is all there is
  }
  return true;
}

std::optional<std::vector<uint8_t>> ResourceModule::BitmapData(uint16_t id) const {
  for (const Entry &e : m_bitmaps) {
    if (e.id != id) continue;
    const auto offset = RvaToOffset(e.dataRva, e.dataSize);
    if (!offset) return std::nullopt;
    return std::vector<uint8_t>(m_bytes.begin() + static_cast<std::ptrdiff_t>(*offset),
                                m_bytes.begin() + static_cast<std::ptrdiff_t>(*offset + e.dataSize));
  }
  return std::nullopt;
}

std::optional<DibImage> ResourceModule::LoadBitmap(uint16_t id, std::string *error) const {
  const auto data = BitmapData(id);
  if (!data) return Refuse(error, "bitmap resource missing");
  return DecodeDib(data->data(), data->size(), error);
}

}  // namespace pe
