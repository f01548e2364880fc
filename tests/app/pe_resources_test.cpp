#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <cstring>

#include "PieceSetWriter.h"
#include "platform/Module.h"
#include "platform/PeResources.h"

namespace {

// 13 pixels wide, so every row needs padding, with a few colours and a
// gradient, different at each corner so any flip shows.
QImage TestImage(int colours) {
  QImage image(13, 7, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int k = (x * 7 + y * 3) % colours;
      const QRgb c = colours == 2     ? (k ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                     : colours <= 256 ? qRgb(k * 255 / colours, (k * 37) % 256, (k * 91) % 256)
                                      : qRgb(k % 256, 255 - x * 9, y * 30);
      image.setPixel(x, y, c);
    }
  return image;
}

std::optional<pe::DibImage> Decode(const QByteArray &dib, qsizetype size = -1) {
  return pe::DecodeDib(reinterpret_cast<const uint8_t *>(dib.constData()),
                       static_cast<size_t>(size < 0 ? dib.size() : size));
}

TEST(DibDecoding, EveryStoredFormatGivesThePixelsQtReads) {
  const struct { int bits, colours; } formats[] = {{1, 2}, {4, 16}, {8, 91}, {24, 1000}, {32, 1000}};
  for (const auto &f : formats) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << f.bits << " bits" << (topDown ? ", top-down" : ""));
      const QImage source = TestImage(f.colours);
      const QByteArray dib = pieceset::EncodeDib(source, {f.bits, topDown});
      ASSERT_FALSE(dib.isEmpty());
      const auto ours = Decode(dib);
      ASSERT_TRUE(ours.has_value());
      const QImage decoded = platform::ToQImage(*ours);
      EXPECT_EQ(decoded, source);
      // Qt's own BMP reader agrees on the same bytes.
      const QByteArray file = pieceset::BmpFile(dib);
      EXPECT_EQ(QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32), decoded);
    }
  }
}

TEST(DibDecoding, BitFieldMasksPlaceTheChannels) {
  // 2 × 1 pixels, 32 bits, BI_BITFIELDS with red in the low byte and blue in the third.
  QByteArray dib(40 + 12 + 8, '\0');
  auto put32 = [&](int at, uint32_t v) { std::memcpy(dib.data() + at, &v, 4); };
  put32(0, 40);
  put32(4, 2);
  put32(8, 1);
  dib[12] = 1;
  dib[14] = 32;
  put32(16, 3);
  put32(40, 0x000000FF);
  put32(44, 0x0000FF00);
  put32(48, 0x00FF0000);
  put32(52, 0x00332211);
  put32(56, 0xFF0000FF);
  const auto image = Decode(dib);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels[0], 0xFF112233u);
  EXPECT_EQ(image->pixels[1], 0xFFFF0000u);
}

TEST(DibDecoding, MalformedHeadersAreRefused) {
  const QByteArray good = pieceset::EncodeDib(TestImage(200), {8, false});
  auto with32 = [&](int at, int32_t v) {
    QByteArray dib = good;
    std::memcpy(dib.data() + at, &v, 4);
    return dib;
  };
  auto with16 = [&](int at, int16_t v) {
    QByteArray dib = good;
    std::memcpy(dib.data() + at, &v, 2);
    return dib;
  };
  const struct {
    const char *name;
    QByteArray dib;
  } cases[] = {
      {"header size 12", with32(0, 12)},
      {"header larger than the data", with32(0, 1 << 30)},
      {"width 0", with32(4, 0)},
      {"negative width", with32(4, -13)},
      {"huge width", with32(4, 100000)},
      {"height 0", with32(8, 0)},
      {"most negative height", with32(8, INT_MIN)},
      {"two planes", with16(12, 2)},
      {"16 bits", with16(14, 16)},
      {"run-length compression", with32(16, 1)},
      {"bit fields on 8 bits", with32(16, 3)},
      {"colour table of 257", with32(32, 257)},
      {"colour table past the end", with32(32, -1)},
  };
  for (const auto &c : cases) EXPECT_FALSE(Decode(c.dib).has_value()) << c.name;
  // Every truncation is refused.
  ASSERT_TRUE(Decode(good).has_value());
  for (qsizetype size = 0; size < good.size(); ++size) ASSERT_FALSE(Decode(good, size).has_value()) << size;
}

TEST(ResourceModule, FindsBitmapsByIdentifierAndRefusesWhatIsNotThere) {
  const QByteArray a = pieceset::EncodeDib(TestImage(2)), b = pieceset::EncodeDib(TestImage(200));
  const QByteArray bytes = pieceset::ResourceModule({{12002, b}, {12001, a}});
  auto module = pe::ResourceModule::Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(module.has_value());
  const auto dataA = module->BitmapData(12001);
  ASSERT_TRUE(dataA.has_value());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(dataA->data()), static_cast<qsizetype>(dataA->size())), a);
  ASSERT_TRUE(module->LoadBitmap(12002).has_value());
  EXPECT_EQ(platform::ToQImage(*module->LoadBitmap(12002)), TestImage(200));
  EXPECT_FALSE(module->LoadBitmap(12003).has_value());
}

TEST(ResourceModule, TruncatedOrCorruptedFilesNeverReadOutside) {
  const QByteArray dib = pieceset::EncodeDib(TestImage(200));
  const QByteArray bytes = pieceset::ResourceModule({{12001, dib}, {12002, dib}});
  // Every cut that loses part of a bitmap makes the set unusable: the headers
  // take 0x200 bytes, the tree of two bitmaps 136, then each DIB 8-aligned.
  const qsizetype needed = 0x200 + 136 + (dib.size() + 7) / 8 * 8 + dib.size();
  for (qsizetype size = 0; size < bytes.size(); ++size) {
    const auto module = pe::ResourceModule::Parse(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
    const bool whole = module && module->LoadBitmap(12001) && module->LoadBitmap(12002);
    ASSERT_EQ(whole, size >= needed) << "cut at " << size;
  }
  // Every single corrupted byte: refused or read, never out of bounds (the fuzz target goes further).
  for (qsizetype at = 0; at < 0x200 + 0xA0; ++at) {
    for (char value : {'\x00', '\x7F', '\xFF'}) {
      QByteArray bad = bytes;
      bad[at] = value;
      const auto module = pe::ResourceModule::Parse(std::vector<uint8_t>(bad.begin(), bad.end()));
      if (module) (void)module->LoadBitmap(12001);
    }
  }
}

TEST(ResourceModule, DirectoryPointingBackAtItselfIsRefused) {
  QByteArray bytes = pieceset::ResourceModule({{12001, pieceset::EncodeDib(TestImage(2))}});
  // The language directory of 12001 (at +0x2C of the section) made to point at the type directory.
  const qsizetype entry = 0x200 + 0x18 + 0x10 + 4;
  const uint32_t loop = 0x80000018;
  std::memcpy(bytes.data() + entry, &loop, 4);
  const auto module = pe::ResourceModule::Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_TRUE(!module || !module->LoadBitmap(12001).has_value());
}

}  // namespace

namespace {

TEST(ResourceModule, TreeIsBoundedByTheSectionThatHoldsIt) {
  // Two section headers map the tree's address: the first holds only 8 bytes of
  // it (from file offset 0), the second all of it. The tree's bounds must come
  // from the second, which is the one it is read from.
  QByteArray bytes = pieceset::ResourceModule({{12001, pieceset::EncodeDib(TestImage(2))}});
  const qsizetype sections = 0x40 + 24 + 240;
  bytes.replace(sections + 40, 40, bytes.mid(sections, 40));
  const uint32_t eight = 8, zero = 0;
  std::memcpy(bytes.data() + sections + 16, &eight, 4);
  std::memcpy(bytes.data() + sections + 20, &zero, 4);
  bytes[0x40 + 6] = 2;
  auto module = pe::ResourceModule::Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(module.has_value());
  EXPECT_TRUE(module->LoadBitmap(12001).has_value());

  // A data entry far past the end of the file is then refused, not read.
  const uint32_t far = 0x10000000;
  std::memcpy(bytes.data() + 0x200 + 0x30 + 0x14, &far, 4);  // the language entry of 12001
  module = pe::ResourceModule::Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_TRUE(!module || !module->LoadBitmap(12001).has_value());
}

}  // namespace
