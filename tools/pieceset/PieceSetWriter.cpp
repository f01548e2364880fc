/*
 * Turns images into uncompressed Windows device-independent bitmaps (DIBs) and packages them in
 * two ways: as .bmp files, or as the bitmap resources of a 64-bit PE DLL with no code. It also
 * checks a piece set of 18 images against its masks. EncodeDib's output feeds both packagers.
 * BmpFile reads back the header size and bit depth that EncodeDib wrote, and assumes a colour
 * table of the full 2^bits entries, which is what EncodeDib writes. Every multi-byte field is
 * written little-endian through the Put helpers.
 */
#include "PieceSetWriter.h"

#include <QHash>
#include <algorithm>

namespace pieceset {
namespace {

// Writes v little-endian at byte offset at, overwriting bytes that must already exist; the wider
// helpers are built from this one.
void Put16(QByteArray &out, qsizetype at, uint32_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(QByteArray &out, qsizetype at, uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}
void Put64(QByteArray &out, qsizetype at, uint64_t v) {
  Put32(out, at, static_cast<uint32_t>(v));
  Put32(out, at + 4, static_cast<uint32_t>(v >> 32));
}
// Rounds v up to a multiple of to: Align(905, 8) is 912, and Align(904, 8) stays 904.
uint32_t Align(uint32_t v, uint32_t to) { return (v + to - 1) / to * to; }

}  // namespace

// Builds a 40-byte BITMAPINFOHEADER, a colour table for depths of 8 bits or fewer, and the pixel
// rows. A bitsPerPixel of 0 chooses the smallest depth that fits the colours. It returns an empty
// array for a null image, an unsupported depth or a palette too large for that depth.
QByteArray EncodeDib(const QImage &source, DibFormat format) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int width = image.width(), height = image.height();
  if (image.isNull()) return {};

  // Step 1. The colours, in order of first appearance, for the palette formats.
  QList<QRgb> palette;
  QHash<QRgb, int> index;
  for (int y = 0; y < height; ++y) {
    const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      // Alpha is forced opaque, so colours that differ only in alpha share one palette entry.
      const QRgb c = row[x] | 0xFF000000;
      // The limit lets the palette reach 257 entries, one past the table maximum, so overflow is
      // detected below without collecting every colour of a photograph.
      if (!index.contains(c) && index.size() <= 256) {
        index.insert(c, static_cast<int>(palette.size()));
        palette.append(c);
      }
    }
  }
  int bits = format.bitsPerPixel;
  if (bits == 0) bits = palette.size() <= 2 ? 1 : palette.size() <= 256 ? 8 : 24;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};
  const int tableSize = bits <= 8 ? 1 << bits : 0;
  if (bits <= 8 && palette.size() > tableSize) return {};
  if (bits == 1 && palette.size() == 2 && qGray(palette[0]) > qGray(palette[1])) {
    // Masks read more naturally with black as colour 0.
    std::swap(palette[0], palette[1]);
    // The swap changes the colours' positions, so their indices must follow.
    index[palette[0]] = 0;
    index[palette[1]] = 1;
  }

  // Step 2. Header and colour table.
  const uint32_t stride = (static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) + 31) / 32 * 4;
  // The table always has 2^bits entries even when fewer colours are used, which is the layout
  // BmpFile's pixel offset assumes.
  const uint32_t headerBytes = 40 + 4 * static_cast<uint32_t>(tableSize);
  QByteArray dib(static_cast<qsizetype>(headerBytes + stride * static_cast<uint32_t>(height)), '\0');
  Put32(dib, 0, 40);
  Put32(dib, 4, static_cast<uint32_t>(width));
  // A negative height marks the rows as stored top row first.
  Put32(dib, 8, static_cast<uint32_t>(format.topDown ? -height : height));
  Put16(dib, 12, 1);
  Put16(dib, 14, static_cast<uint32_t>(bits));
  Put32(dib, 20, stride * static_cast<uint32_t>(height));
  Put32(dib, 24, 2835);  // 72 dots per inch
  Put32(dib, 28, 2835);
  // The colour count is the full table size; unused entries stay zero.
  Put32(dib, 32, static_cast<uint32_t>(tableSize));
  for (qsizetype i = 0; i < palette.size() && bits <= 8; ++i) {
    const QRgb c = palette[i];
    // Table entries are blue, green, red, then a reserved zero byte.
    dib[40 + 4 * i] = static_cast<char>(qBlue(c));
    dib[40 + 4 * i + 1] = static_cast<char>(qGreen(c));
    dib[40 + 4 * i + 2] = static_cast<char>(qRed(c));
  }

  // Step 3. The rows, bottom row first unless top-down.
  for (int y = 0; y < height; ++y) {
    const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    // Each row starts on a 4-byte boundary: a 50-pixel 1-bit row takes (50 + 31) / 32 * 4 = 8
    // bytes, and the padding stays zero.
    char *out = dib.data() + headerBytes + stride * static_cast<uint32_t>(format.topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const QRgb c = row[x] | 0xFF000000;
      switch (bits) {
        case 1:
          // 1-bit pixels are packed most significant bit first, so pixel 0 lands in bit 7; 4-bit
          // pixels put the even pixel in the high nibble.
          out[x / 8] = static_cast<char>(out[x / 8] | index.value(c) << (7 - x % 8));
          break;
        case 4:
          out[x / 2] = static_cast<char>(out[x / 2] | index.value(c) << (x % 2 ? 0 : 4));
          break;
        case 8:
          out[x] = static_cast<char>(index.value(c));
          break;
        // At 24 and 32 bits the pixel is stored as blue, green, red; at 32 bits the fourth byte is
        // left zero.
        default: {
          char *p = out + x * (bits / 8);
          p[0] = static_cast<char>(qBlue(c));
          p[1] = static_cast<char>(qGreen(c));
          p[2] = static_cast<char>(qRed(c));
        }
      }
    }
  }
  return dib;
}

// Prefixes the 14-byte BITMAPFILEHEADER, whose pixel offset skips the info header and colour
// table. For an 8-bit DIB that offset is 14 + 40 + (4 << 8) = 1078. Input shorter than a 40-byte
// header gives an empty result.
QByteArray BmpFile(const QByteArray &dib) {
  QByteArray file(14, '\0');
  if (dib.size() < 40) return {};
  // Only the low two bytes of the header size are read; the 40 written by EncodeDib fits in them.
  const uint32_t headerBytes = static_cast<uint8_t>(dib[0]) | static_cast<uint32_t>(static_cast<uint8_t>(dib[1])) << 8;
  const uint16_t bits = static_cast<uint16_t>(static_cast<uint8_t>(dib[14]) | static_cast<uint8_t>(dib[15]) << 8);
  const uint32_t table = bits <= 8 ? 4u << bits : 0;
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(14 + dib.size()));
  Put32(file, 10, 14 + headerBytes + table);
  return file + dib;
}

// Resource directories, data entries and DIBs go into a .rsrc section, placed at virtual address
// 0x1000 and file offset 0x200 behind one header block. With 18 bitmaps the language directories
// start at 184, the data entries at 616 and the first DIB at 904.
QByteArray ResourceModule(std::vector<std::pair<uint16_t, QByteArray>> bitmaps) {
  // Windows expects the identifiers of a directory in ascending order.
  std::sort(bitmaps.begin(), bitmaps.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  const uint32_t n = static_cast<uint32_t>(bitmaps.size());
  constexpr uint32_t FileAlignment = 0x200, SectionAlignment = 0x1000, SectionRva = 0x1000;
  constexpr uint32_t Subdirectory = 0x80000000;

  // Step 1. The resource section: root (one type), the bitmap type with n names,
  // one language directory per name, the data entries, then the DIBs.
  const uint32_t typeDir = 16 + 8;
  // Each language directory is a 16-byte header plus one 8-byte entry, hence 24 bytes per name.
  const uint32_t languageDirs = typeDir + 16 + 8 * n;
  const uint32_t dataEntries = languageDirs + 24 * n;
  uint32_t dataStart = Align(dataEntries + 16 * n, 8);
  QByteArray rsrc(static_cast<qsizetype>(dataStart), '\0');
  // Offset 14 of a directory header counts its ID entries; the root has one, the bitmap type.
  Put16(rsrc, 14, 1);
  Put32(rsrc, 16, 2);  // RT_BITMAP
  Put32(rsrc, 20, Subdirectory | typeDir);
  Put16(rsrc, typeDir + 14, static_cast<uint16_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    Put32(rsrc, typeDir + 16 + 8 * i, bitmaps[i].first);
    Put32(rsrc, typeDir + 16 + 8 * i + 4, Subdirectory | (languageDirs + 24 * i));
    const uint32_t language = languageDirs + 24 * i;
    Put16(rsrc, language + 14, 1);
    Put32(rsrc, language + 16, 0);  // neutral language
    Put32(rsrc, language + 20, dataEntries + 16 * i);
    const uint32_t entry = dataEntries + 16 * i;
    // The data entry holds the DIB's address in the loaded image: the section's virtual address
    // plus the DIB's offset in the section, taken before it is appended.
    Put32(rsrc, entry, SectionRva + static_cast<uint32_t>(rsrc.size()));
    Put32(rsrc, entry + 4, static_cast<uint32_t>(bitmaps[i].second.size()));
    rsrc += bitmaps[i].second;
    // Each DIB is padded to an 8-byte boundary, so the next one starts aligned.
    rsrc.append(static_cast<qsizetype>(Align(static_cast<uint32_t>(rsrc.size()), 8) - rsrc.size()), '\0');
  }
  const uint32_t rsrcSize = static_cast<uint32_t>(rsrc.size());

  // Step 2. Headers: DOS header, PE signature, file header, PE32+ optional header
  // with its 16 data directories, one section header; all within the first 0x200 bytes.
  constexpr uint32_t Pe = 0x40, Optional = Pe + 24, OptionalSize = 112 + 16 * 8, Sections = Optional + OptionalSize;
  QByteArray out(FileAlignment, '\0');
  out[0] = 'M';
  out[1] = 'Z';
  Put32(out, 0x3C, Pe);
  out[Pe] = 'P';
  out[Pe + 1] = 'E';
  Put16(out, Pe + 4, 0x8664);  // x86-64
  Put16(out, Pe + 6, 1);
  Put16(out, Pe + 20, OptionalSize);
  // No entry point or code section is written; the file only carries data.
  Put16(out, Pe + 22, 0x2000 | 0x0020 | 0x0002);  // DLL, large-address aware, executable image
  Put16(out, Optional, 0x20B);
  Put32(out, Optional + 8, Align(rsrcSize, FileAlignment));  // size of initialised data
  Put64(out, Optional + 24, 0x180000000);                    // image base
  Put32(out, Optional + 32, SectionAlignment);
  Put32(out, Optional + 36, FileAlignment);
  Put16(out, Optional + 40, 6);                                               // operating system version
  Put16(out, Optional + 48, 6);                                               // subsystem version
  Put32(out, Optional + 56, SectionRva + Align(rsrcSize, SectionAlignment));  // size of image
  Put32(out, Optional + 60, FileAlignment);                                   // size of headers
  Put16(out, Optional + 68, 2);                                               // GUI subsystem
  Put16(out, Optional + 70, 0x0100);                                          // NX compatible
  // These four 64-bit fields are the stack reserve and commit sizes, followed by the heap reserve
  // and commit sizes.
  Put64(out, Optional + 72, 0x100000);
  Put64(out, Optional + 80, 0x1000);
  Put64(out, Optional + 88, 0x100000);
  Put64(out, Optional + 96, 0x1000);
  Put32(out, Optional + 108, 16);
  // Data directory 2 is the resource table, pointed at the whole section.
  Put32(out, Optional + 112 + 2 * 8, SectionRva);
  Put32(out, Optional + 112 + 2 * 8 + 4, rsrcSize);
  const QByteArray name(".rsrc\0\0\0", 8);
  out.replace(Sections, 8, name);
  Put32(out, Sections + 8, rsrcSize);
  Put32(out, Sections + 12, SectionRva);
  Put32(out, Sections + 16, Align(rsrcSize, FileAlignment));
  // Raw data starts at FileAlignment, directly after the header block.
  Put32(out, Sections + 20, FileAlignment);
  Put32(out, Sections + 36, 0x40000040);  // initialised data, readable

  // The raw size was declared rounded up to FileAlignment, so the file is padded to match.
  rsrc.append(static_cast<qsizetype>(Align(rsrcSize, FileAlignment) - rsrcSize), '\0');
  return out + rsrc;
}

// Returns an empty string when the set is valid, otherwise a message naming the first fault. Every
// image must be the size of 12001. Each White and Black piece must be black wherever its mask is
// white, so that the AND/OR drawing leaves the board untouched there.
QString CheckPieceImages(const std::vector<QImage> &images) {
  if (images.size() != 18) return QStringLiteral("a piece set has 18 images, not %1").arg(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i].isNull()) return QStringLiteral("image %1 is missing").arg(12001 + i);
    if (images[i].size() != images[0].size())
      return QStringLiteral("image %1 is not the size of image 12001").arg(12001 + i);
  }
  for (size_t i = 0; i < 12; ++i) {
    const QImage image = images[i].convertToFormat(QImage::Format_RGB32);
    // White and Black versions share a mask: image 12009 (i = 8) is checked against mask 12015.
    const QImage mask = images[12 + i % 6].convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF && (image.pixel(x, y) & 0xFFFFFF) != 0)
          return QStringLiteral("image %1 is not black at (%2, %3) where its mask %4 is white")
              .arg(12001 + i)
              .arg(x)
              .arg(y)
              .arg(12013 + i % 6);
  }
  return {};
}

}  // namespace pieceset
