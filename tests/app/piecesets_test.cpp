/*
 * Checks that the global Config.PieceSetFile selects a piece set and that LoadPieceImages fills
 * PieceImages with its 18 bitmaps (12001..12018), sets SquareSize and sets PieceModule, with an
 * empty name meaning the built-in set. The reference pixels come from Qt's own BMP reader run on
 * folders of bitmaps. The modules under test are built by pieceset::ResourceModule or by the GNU
 * tools windres and ld. A bad or missing file must fall back to the built-in set, raise exactly
 * one message and empty the setting. The fixture resets Config before each test and returns to the
 * built-in set after it.
 */
#include "PieceSets.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <random>

#include "Config.h"
#include "PieceSetWriter.h"
#include "app_support.h"

namespace {

// Brings every image to one format, so equality compares pixels and not how they were stored.
QImage Rgb32(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

// A folder of 12001..12018.bmp read by Qt's own BMP reader: the reference pixels.
std::vector<QImage> SourceImages(const QString &folder) {
  std::vector<QImage> images;
  for (int id = 12001; id <= 12018; ++id)
    images.push_back(Rgb32(QImage(QDir(folder).filePath(QString("%1.bmp").arg(id)))));
  return images;
}

void ExpectLoadedImages(const std::vector<QImage> &expected) {
  // The sizes are checked first, so the indexing below stays inside both vectors.
  ASSERT_EQ(expected.size(), PieceImages.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_FALSE(expected[i].isNull()) << 12001 + i;
    EXPECT_EQ(PieceImages[i], expected[i]) << "bitmap " << 12001 + i;
  }
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

std::vector<std::pair<uint16_t, QByteArray>> Dibs(const std::vector<QImage> &images) {
  std::vector<std::pair<uint16_t, QByteArray>> dibs;
  // Identifiers are given in order from 12001, so the images must be in the built-in order. The
  // default DIB format is used.
  for (size_t i = 0; i < images.size(); ++i) dibs.emplace_back(12001 + i, pieceset::EncodeDib(images[i]));
  return dibs;
}

void UseSet(const QString &name) {
  // An empty name selects the built-in set.
  SetShortStringText(Config.PieceSetFile, name);
  LoadPieceImages();
}

class PieceSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    std::memset(&Config, 0, sizeof(Config));
    ApplyConfigDefaults(Config);
    m_builtIn = SourceImages(KAVRIN_PIECES42_DIR);
  }
  // Returning to the built-in set keeps later tests from inheriting a set whose file is deleted
  // together with m_dir.
  void TearDown() override { UseSet(QString()); }

  QTemporaryDir m_dir;
  MessageLog m_messages;
  std::vector<QImage> m_builtIn;
};

TEST_F(PieceSetTest, BuiltInSetIsDrawnForMaskAndOr) {
  UseSet(QString());
  EXPECT_TRUE(m_messages.seen.empty());
  EXPECT_TRUE(PieceModule->IsProgram());
  EXPECT_EQ(SquareSize, 46);
  ExpectLoadedImages(m_builtIn);
  // Masks 12..17 serve both colours: for example, white piece 4 and black piece 10 share mask 16.
  // Wherever a mask is white, the image must be black, so AND with the mask then OR with the image
  // leaves the square unchanged.
  for (int i = 0; i < 12; ++i) {
    const QImage &image = PieceImages[i], &mask = PieceImages[12 + i % 6];
    ASSERT_EQ(image.size(), QSize(42, 42));
    int piecePixels = 0;
    for (int y = 0; y < 42; ++y) {
      for (int x = 0; x < 42; ++x) {
        const QRgb m = mask.pixel(x, y) & 0xFFFFFF;
        ASSERT_TRUE(m == 0 || m == 0xFFFFFF) << "masks are black and white only";
        if (m == 0xFFFFFF) {
          ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0u) << "image " << 12001 + i << " at " << x << "," << y;
        }
        piecePixels += m == 0;
      }
    }
    EXPECT_GT(piecePixels, 300) << "bitmap " << 12001 + i;
  }
  // Loading the built-in set again gives the same images.
  const auto before = PieceImages;
  UseSet(QString());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(PieceImages[i], before[i]);
  // The 42-pixel images give a square 4 pixels larger, as in the other tests (34 gives 38, 64
  // gives 68).
  EXPECT_EQ(SquareSize, 46);
}

TEST_F(PieceSetTest, LargeSetFromOurBuilderGivesItsSourcePixels) {
  UseSet(KAVRIN_LARGE_SET);
  EXPECT_TRUE(m_messages.seen.empty());
  EXPECT_FALSE(PieceModule->IsProgram());
  EXPECT_EQ(SquareSize, 68);
  ExpectLoadedImages(SourceImages(KAVRIN_PIECES64_DIR));
  // The setting keeps the name exactly as it was given.
  EXPECT_EQ(ShortStringText(Config.PieceSetFile), KAVRIN_LARGE_SET);

  // The GNU tool chain's reader sees the same 18 bitmaps in it.
  if (QString(KAVRIN_MINGW_OBJDUMP).isEmpty()) GTEST_SKIP() << "x86_64-w64-mingw32-objdump not installed";
  QProcess objdump;
  objdump.start(KAVRIN_MINGW_OBJDUMP, {"-p", KAVRIN_LARGE_SET});
  ASSERT_TRUE(objdump.waitForFinished(30000));
  const QString listing = QString::fromLatin1(objdump.readAllStandardOutput());
  EXPECT_TRUE(listing.contains("Resource Directory [.rsrc]")) << listing.toStdString();
  // Ids are printed as six lowercase hex digits, so 12001 is looked for as "ID: 0x002ee1".
  for (int id = 12001; id <= 12018; ++id)
    EXPECT_TRUE(listing.contains(QString("ID: 0x%1").arg(id, 6, 16, QChar('0')))) << id;
}

TEST_F(PieceSetTest, ModuleFromTheGnuToolChainGivesItsSourcePixels) {
  if (QString(KAVRIN_WINDRES).isEmpty() || QString(KAVRIN_MINGW_LD).isEmpty())
    GTEST_SKIP() << "binutils-mingw-w64-x86-64 not installed";
  // Step 1. Source bitmaps in every stored form: 1, 4, 8, 24 and 32 bits, bottom-up and top-down.
  const pieceset::DibFormat formats[] = {{8, false}, {24, false}, {32, false}, {4, false},  {8, true},  {24, true},
                                         {32, true}, {4, true},   {8, false},  {24, false}, {32, true}, {8, true}};
  QList<QRgb> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.append(qRgb(17 * i, 12 * i, 6 * i));
  QString script;
  std::vector<std::pair<uint16_t, QByteArray>> dibs;
  for (int i = 0; i < 18; ++i) {
    QImage image = m_builtIn[static_cast<size_t>(i)];
    // Rows 0..11 use the table. The masks, rows 12..17, are stored at 1 bit, with the odd rows
    // top-down.
    pieceset::DibFormat format = i < 12 ? formats[i] : pieceset::DibFormat{1, i % 2 == 1};
    // A 4-bit bitmap holds at most 16 colours, so the image is first reduced to a fixed 16-entry
    // palette. This changes its pixels.
    if (format.bitsPerPixel == 4) image = image.convertToFormat(QImage::Format_Indexed8, sixteen, Qt::ThresholdDither);
    const QByteArray dib = pieceset::EncodeDib(image, format);
    ASSERT_FALSE(dib.isEmpty()) << i;
    dibs.emplace_back(12001 + i, dib);
    const QString file = m_dir.filePath(QString("%1.bmp").arg(12001 + i));
    WriteFile(file, pieceset::BmpFile(dib));
    script += QString("%1 BITMAP \"%2\"\n").arg(12001 + i).arg(file);
  }
  WriteFile(m_dir.filePath("set.rc"), script.toUtf8());
  // The expected pixels are read back from the written .bmp files rather than taken from
  // m_builtIn, because the 4-bit reduction altered some images.
  const std::vector<QImage> expected = SourceImages(m_dir.path());

  // Step 2. windres compiles the script, ld links a DLL without code.
  QProcess windres;
  windres.start(KAVRIN_WINDRES,
                {"--preprocessor=cpp", "-O", "coff", "-i", m_dir.filePath("set.rc"), "-o", m_dir.filePath("set.o")});
  ASSERT_TRUE(windres.waitForFinished(60000));
  ASSERT_EQ(windres.exitCode(), 0) << windres.readAllStandardError().toStdString();
  QProcess ld;
  // No entry point and stripped symbols, so the DLL holds little besides the resources.
  ld.start(KAVRIN_MINGW_LD, {"--dll", "-e", "0", "-s", "-o", m_dir.filePath("gnu.pcs"), m_dir.filePath("set.o")});
  ASSERT_TRUE(ld.waitForFinished(60000));
  ASSERT_EQ(ld.exitCode(), 0) << ld.readAllStandardError().toStdString();

  UseSet(m_dir.filePath("gnu.pcs"));
  EXPECT_TRUE(m_messages.seen.empty());
  // The bitmaps are the built-in 42-pixel ones, so the square is 46.
  EXPECT_EQ(SquareSize, 46);
  ExpectLoadedImages(expected);

  // Our writer, given the same bitmaps, makes a module that reads the same.
  WriteFile(m_dir.filePath("ours.pcs"), pieceset::ResourceModule(dibs));
  UseSet(m_dir.filePath("ours.pcs"));
  EXPECT_TRUE(m_messages.seen.empty());
  ExpectLoadedImages(expected);
}

// A set far larger than any screen would make a window of thousands of
// pixels and hundreds of megabytes: it is drawn scaled down to the largest
// square the screen can show (the headless screen allows the 64-pixel
// floor), pixel for pixel so that masks stay black and white.
TEST_F(PieceSetTest, AHugeSetIsBoundToTheScreen) {
  std::vector<QImage> huge;
  for (const QImage &image : m_builtIn) huge.push_back(image.scaled(512, 512));
  WriteFile(m_dir.filePath("huge.pcs"), pieceset::ResourceModule(Dibs(huge)));
  UseSet(m_dir.filePath("huge.pcs"));
  EXPECT_TRUE(m_messages.seen.empty());
  // Each 512-pixel image is cut down to MaxPieceSize(), and the square is 4 pixels larger.
  // QImage::scaled without a mode picks pixels rather than blending them, matching the expectation
  // below.
  EXPECT_EQ(SquareSize, MaxPieceSize() + 4);
  EXPECT_LE(MaxPieceSize(), 256);
  for (size_t i = 0; i < PieceImages.size(); ++i) {
    EXPECT_EQ(PieceImages[i].size(), QSize(MaxPieceSize(), MaxPieceSize())) << i;
    EXPECT_EQ(Rgb32(PieceImages[i]), Rgb32(huge[i].scaled(PieceImages[i].size()))) << i;
  }
}

TEST_F(PieceSetTest, SquareSizeFollowsTheWhiteKingImage) {
  std::vector<QImage> small;
  for (const QImage &image : m_builtIn) small.push_back(image.scaled(34, 34));
  WriteFile(m_dir.filePath("small.pcs"), pieceset::ResourceModule(Dibs(small)));
  UseSet(m_dir.filePath("small.pcs"));
  EXPECT_TRUE(m_messages.seen.empty());
  // The images are 34 pixels, so the square is 38 and the board 8 × 38 = 304.
  EXPECT_EQ(SquareSize, 38);
  EXPECT_EQ(8 * SquareSize, 304);
  ExpectLoadedImages(small);
}

TEST_F(PieceSetTest, BareNameIsLookedForInTheProgramFolder) {
  // The process id in the name keeps test runs that happen at the same time from sharing one file.
  const QString name = QString("test-%1.pcs").arg(QCoreApplication::applicationPid());
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
  WriteFile(path, pieceset::ResourceModule(Dibs(m_builtIn)));
  UseSet(name);
  // Removed right after loading, before any check can return early. The set stays in use without
  // its file.
  QFile::remove(path);
  EXPECT_TRUE(m_messages.seen.empty());
  EXPECT_FALSE(PieceModule->IsProgram());
  // The bare name is kept, not the path it was resolved to.
  EXPECT_EQ(ShortStringText(Config.PieceSetFile), name);
}

TEST_F(PieceSetTest, BadFilesAreRefusedWholeAndForgotten) {
  auto dibs = Dibs(m_builtIn);
  auto withoutLast = dibs;
  withoutLast.pop_back();
  auto sixteenBits = dibs;
  // Byte 14 of the header is the bit count, so bitmap 12005 claims 16 bits.
  sixteenBits[4].second[14] = 16;  // a bit depth the reader doesn't take
  const QByteArray good = pieceset::ResourceModule(dibs);
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"text.pcs", "This is a text file, not a piece set.\n"},
      {"empty.pcs", ""},
      {"lacks-12018.pcs", pieceset::ResourceModule(withoutLast)},
      {"bad-bitmap.pcs", pieceset::ResourceModule(sixteenBits)},
      {"truncated.pcs", good.left(good.size() / 2)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(m_dir.filePath("good.pcs"), good);
    // Loading a good set first proves that a refused file also discards a set that was already in
    // use.
    UseSet(m_dir.filePath("good.pcs"));  // a set in use before; it must not survive
    ASSERT_FALSE(PieceModule->IsProgram());

    WriteFile(m_dir.filePath(c.name), c.bytes);
    UseSet(m_dir.filePath(c.name));
    ASSERT_EQ(m_messages.seen.size(), 1u);
    EXPECT_EQ(m_messages.seen[0].caption, "Invalid piece file");
    // Only the first 40 characters of the path are compared, since the message may quote a
    // shortened path.
    EXPECT_TRUE(m_messages.seen[0].text.startsWith("Error: \"" + m_dir.filePath(c.name).left(40)))
        << m_messages.seen[0].text.toStdString();
    EXPECT_TRUE(m_messages.seen[0].text.endsWith("). The built-in pieces are shown instead."))
        << m_messages.seen[0].text.toStdString();
    EXPECT_EQ(m_messages.seen[0].buttons, platform::MessageButtons::Ok);
    // The setting is emptied, so the bad file is not tried again.
    EXPECT_EQ(Config.PieceSetFile.Length, 0);
    EXPECT_TRUE(PieceModule->IsProgram());
    EXPECT_EQ(SquareSize, 46);
    ExpectLoadedImages(m_builtIn);
    m_messages.seen.clear();
  }
  // A file that isn't there at all.
  UseSet(m_dir.filePath("missing.pcs"));
  ASSERT_EQ(m_messages.seen.size(), 1u);
  EXPECT_EQ(m_messages.seen[0].caption, "Invalid piece file");
  EXPECT_EQ(Config.PieceSetFile.Length, 0);
}

// A settings record of random bytes names a "set" of any bytes and length:
// the message quotes a short piece of it and says what is used instead.
TEST_F(PieceSetTest, ARandomSettingsRecordSaysWhatWasWrong) {
  // A fixed seed makes the 20 rounds repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::memset(&Config.PieceSetFile, 0, sizeof(Config.PieceSetFile));
    Config.PieceSetFile.Length = static_cast<uint8_t>(random() % 255 + 1);
    // Bytes 1..255 leave no NUL to end the name early, and the whole Text is filled, so bytes lie
    // beyond Length too.
    for (char &c : Config.PieceSetFile.Text) c = static_cast<char>(random() % 255 + 1);  // a length past it too
    LoadPieceImages();
    ASSERT_EQ(m_messages.seen.size(), 1u) << round;
    const QString text = m_messages.seen[0].text;
    EXPECT_EQ(m_messages.seen[0].caption, "Invalid piece file");
    EXPECT_TRUE(text.startsWith("Error: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("The built-in pieces are shown instead.")) << text.toStdString();
    // The bound shows that the message quotes only a short piece of a name that may be up to 255
    // bytes long.
    EXPECT_LT(text.size(), 200) << text.toStdString();
    EXPECT_TRUE(PieceModule->IsProgram());
    EXPECT_EQ(Config.PieceSetFile.Length, 0);
    m_messages.seen.clear();
  }
}

TEST_F(PieceSetTest, DrawPieceCoversTheSquareWithMaskAndImage) {
  UseSet(QString());
  for (QRgb square : {qRgb(0x40, 0x80, 0x80), qRgb(0x00, 0x40, 0x80), qRgb(255, 255, 255)}) {
    QImage canvas(50, 50, QImage::Format_RGB32);
    canvas.fill(square);
    QPainter painter(&canvas);
    // Draws image 10 through mask 16 with its corner at (2,3). Canvas (x,y) maps to image
    // (x-2,y-3), so (1,3) is outside and keeps the square's colour.
    DrawPiece(painter, QPoint(2, 3), 5, 1);  // Black knight
    painter.end();
    const QImage &image = PieceImages[10], &mask = PieceImages[16];
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 50; ++x) {
        const int u = x - 2, v = y - 3;
        const bool onPiece = u >= 0 && v >= 0 && u < 42 && v < 42 && (mask.pixel(u, v) & 0xFFFFFF) == 0;
        // A white square included among the colours shows that the mask, and not the image, keeps
        // the background.
        ASSERT_EQ(canvas.pixel(x, y), onPiece ? image.pixel(u, v) : square) << x << "," << y;
      }
    }
  }
}

}  // namespace

namespace {

// An empty string means the images are usable. Otherwise the message names the bitmap at fault,
// such as 12004 for image 3 or 12008 for image 7.
TEST(PieceSetBuilder, ChecksWhatTheDrawingReliesOn) {
  std::vector<QImage> images = SourceImages(KAVRIN_PIECES42_DIR);
  EXPECT_EQ(pieceset::CheckPieceImages(images), QString());
  auto smeared = images;
  smeared[3].setPixel(0, 0, qRgb(200, 0, 0));  // outside the bishop, where its mask is white
  EXPECT_TRUE(pieceset::CheckPieceImages(smeared).contains("12004"))
      << pieceset::CheckPieceImages(smeared).toStdString();
  auto mixed = images;
  mixed[7] = mixed[7].scaled(40, 40);
  EXPECT_TRUE(pieceset::CheckPieceImages(mixed).contains("12008"));
  images.pop_back();
  // With 17 images instead of 18 the set is refused.
  EXPECT_FALSE(pieceset::CheckPieceImages(images).isEmpty());
}

}  // namespace
