#include "Config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "BoardMarks.h"
#include "Kavrin.h"
#include "Options.h"
#include "app_support.h"
#include "engines/EngineList.h"

namespace {

QByteArray ConfigBytes() { return QByteArray(reinterpret_cast<const char *>(&Config), sizeof(Config)); }

QByteArray ReadFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The defaults as the file holds them, over an all-zero record.
QByteArray DefaultBytes() {
  TConfig config;
  std::memset(&config, 0, sizeof(config));
  ApplyConfigDefaults(config);
  return QByteArray(reinterpret_cast<const char *>(&config), sizeof(config));
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath("kavrin.cfg");
    SetConfigPath(m_path);
    std::memset(&Config, 0xAB, sizeof(Config));  // LoadConfig must not rely on a clean record
  }
  void TearDown() override { SetConfigPath(OwnConfigPath()); }

  QTemporaryDir m_dir;
  QString m_path;
  MessageLog m_messages;
};

TEST_F(ConfigTest, NoFileGivesTheDefaultsSilentlyAndClosingTheWindowWritesTheRecord) {
  LoadConfig();
  EXPECT_TRUE(m_messages.seen.empty());
  EXPECT_EQ(Config.TimeControlKind, 1);
  EXPECT_EQ(Config.MoveSeconds, 1);
  EXPECT_EQ(Config.GameMinutes, 30);
  EXPECT_EQ(Config.ControlMoves, 40);
  EXPECT_EQ(Config.ControlMinutes, 120);
  EXPECT_EQ(Config.MaxDepthPlies, 0);
  EXPECT_EQ(Config.LightSquareColor, 0x00808040u);  // red 64, green 128, blue 128
  EXPECT_EQ(Config.DarkSquareColor, 0x00804000u);   // red 0, green 64, blue 128
  EXPECT_EQ(Config.AnimateMoves, 1);
  EXPECT_EQ(Config.ShowCoordinates, 1);
  EXPECT_EQ(Config.ToolbarVisible, 1);
  EXPECT_EQ(Config.LastGameMode, 0);
  EXPECT_EQ(Config.PieceSetFile.Length, 0);
  EXPECT_EQ(ConfigBytes(), DefaultBytes());
  // Every byte the defaults don't name is zero, the reserved flags included as listed.
  const QByteArray bytes = ConfigBytes();
  for (int at : {0x029, 0x02A, 0x02B, 0x02E}) EXPECT_EQ(bytes[at], 1) << "offset " << at;

  {
    TKavrin window;
    window.show();
    window.close();
  }
  // The window starts with two people, and the settings remember the mode.
  QByteArray expected = DefaultBytes();
  expected[offsetof(TConfig, LastGameMode)] = ModeTwoPlayers;
  EXPECT_EQ(ReadFile(m_path), expected);
  EXPECT_TRUE(m_messages.seen.empty());
}

TEST_F(ConfigTest, ShortFileGivesTheReadMessageAndKeepsWhatWasReadUnderTheDefaults) {
  QByteArray hundred(100, '\0');
  for (int i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<char>(0x80 + i);
  WriteFile(m_path, hundred);

  LoadConfig();
  ASSERT_EQ(m_messages.seen.size(), 1u);
  EXPECT_EQ(m_messages.seen[0].text, "Failed to read configuration file");
  EXPECT_EQ(m_messages.seen[0].caption, "Kavrin");
  EXPECT_EQ(m_messages.seen[0].icon, platform::MessageIcon::Warning);
  EXPECT_EQ(m_messages.seen[0].buttons, platform::MessageButtons::Ok);

  // Expected: the 100 bytes, zeros after them, then the defaults over both.
  TConfig expected;
  std::memset(&expected, 0, sizeof(expected));
  std::memcpy(&expected, hundred.constData(), 100);
  ApplyConfigDefaults(expected);
  EXPECT_EQ(ConfigBytes(), QByteArray(reinterpret_cast<const char *>(&expected), sizeof(expected)));
  EXPECT_EQ(static_cast<uint8_t>(Config.LastGameMode), 0x83);  // read, not a default
  EXPECT_EQ(static_cast<uint8_t>(Config.BoardReversed), 0x80 + 0x2F);
}

TEST_F(ConfigTest, UnreadableFileGivesTheReadMessage) {
  ASSERT_TRUE(QDir().mkpath(m_path));  // a folder where the file should be
  LoadConfig();
  ASSERT_EQ(m_messages.seen.size(), 1u);
  EXPECT_EQ(m_messages.seen[0].text, "Failed to read configuration file");
  EXPECT_EQ(ConfigBytes(), DefaultBytes());
}

TEST_F(ConfigTest, SavedRecordReadsBackByteForByte) {
  // Any bytes at all, out-of-range values and over-long text lengths included.
  for (size_t i = 0; i < sizeof(Config); ++i)
    reinterpret_cast<uint8_t *>(&Config)[i] = static_cast<uint8_t>(i * 37 + 11);
  const QByteArray saved = ConfigBytes();
  ASSERT_TRUE(SaveConfig());
  EXPECT_EQ(ReadFile(m_path), saved);

  std::memset(&Config, 0, sizeof(Config));
  LoadConfig();
  EXPECT_EQ(ConfigBytes(), saved);
  EXPECT_TRUE(m_messages.seen.empty());
}

TEST_F(ConfigTest, SavingReplacesTheFileWholeInsteadOfWritingIntoIt) {
  // A second name for the old file still shows the old bytes after the save:
  // the new record went to a new file that took the old one's place.
  WriteFile(m_path, QByteArray(364, 'x'));
  const QString oldName = m_dir.filePath("old.cfg");
  ASSERT_EQ(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(oldName).constData()), 0);
  LoadConfig();
  Config.SoundMode = 2;
  ASSERT_TRUE(SaveConfig());
  EXPECT_EQ(ReadFile(oldName), QByteArray(364, 'x'));
  EXPECT_EQ(ReadFile(m_path), ConfigBytes());
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left behind";
}

TEST_F(ConfigTest, FailedSaveShowsTheMessageAndLeavesNoFile) {
  SetConfigPath(m_dir.filePath("missing-folder/kavrin.cfg"));
  LoadConfig();
  EXPECT_FALSE(SaveConfig());
  ASSERT_EQ(m_messages.seen.size(), 1u);
  EXPECT_EQ(m_messages.seen[0].text, "Failed to save configuration file");
  EXPECT_EQ(m_messages.seen[0].caption, "Kavrin");
  EXPECT_EQ(m_messages.seen[0].icon, platform::MessageIcon::Warning);
  EXPECT_FALSE(QFile::exists(m_dir.filePath("missing-folder")));
}

TEST_F(ConfigTest, AFullDiskKeepsTheOldFileWholeAndShowsTheSaveMessage) {
  WriteFile(m_path, QByteArray(364, 'x'));
  LoadConfig();
  Config.SoundMode = 2;
  bool saved = true;
  {
    const FileSizeLimit full(100);
    ASSERT_TRUE(full.set());
    saved = SaveConfig();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(m_path), QByteArray(364, 'x'));
  ASSERT_EQ(m_messages.seen.size(), 1u);
  EXPECT_EQ(m_messages.seen[0].text, "Failed to save configuration file");
  EXPECT_EQ(m_messages.seen[0].caption, "Kavrin");
  EXPECT_EQ(m_messages.seen[0].icon, platform::MessageIcon::Warning);
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left behind";
}

// The same on a real full file system, where the machine allows a tiny one
// to be mounted (as root); elsewhere the file size limit above stands in.
TEST_F(ConfigTest, AFullFileSystemKeepsTheOldFile) {
  const QString mountPoint = m_dir.filePath("tiny");
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  const QByteArray point = QFile::encodeName(mountPoint);
  if (::geteuid() != 0 || ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  const QString path = mountPoint + "/kavrin.cfg";
  WriteFile(path, QByteArray(364, 'x'));
  {
    // Fill what is left.
    QFile filler(mountPoint + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size()) {
    }
  }
  SetConfigPath(path);
  LoadConfig();
  Config.SoundMode = 2;
  const bool saved = SaveConfig();
  const QByteArray after = ReadFile(path);
  const int files = static_cast<int>(QDir(mountPoint).entryList(QDir::Files).size());
  ::umount(point.constData());
  EXPECT_FALSE(saved);
  EXPECT_EQ(after, QByteArray(364, 'x'));
  ASSERT_EQ(m_messages.seen.size(), 1u);
  EXPECT_EQ(m_messages.seen[0].text, "Failed to save configuration file");
  EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

// ---- Something other than a settings file in its place ----

namespace {

struct Odd {
  const char *name;
  const char *file;  // the settings file's name
  bool link;         // a link to the odd thing rather than the thing itself
  bool device;       // a device node rather than a pipe
};

void PrintTo(const Odd &row, std::ostream *out) { *out << row.name; }

mode_t TypeAt(const QString &path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

}  // namespace

class OddSettingsFile : public ConfigTest, public ::testing::WithParamInterface<Odd> {};

// A pipe or a device where a settings file should be, or a link to one (as a
// dotfile manager makes it): the program starts with the defaults without
// blocking, says which file it could not use, and closing leaves the thing
// as it was.
TEST_P(OddSettingsFile, StartsWithTheDefaultsAndIsLeftAlone) {
  const Odd &row = GetParam();
  const QString path = m_dir.filePath(QString::fromLatin1(row.file));
  const QString pipe = m_dir.filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // A device node of the test's own (the null device's numbers), never a
  // system one: a program at fault would replace it by a plain file.
  const QString device = m_dir.filePath("null");
  if (row.device && ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device node can be made here (not root)";
  const QString odd = row.device ? device : pipe;
  if (row.link) {
    ASSERT_TRUE(QFile::link(odd, path));
  } else if (!row.device) {
    ASSERT_EQ(::rename(QFile::encodeName(pipe).constData(), QFile::encodeName(path).constData()), 0);
  }
  const mode_t type = TypeAt(path);

  PipeWatch rescue(QFile::encodeName(row.link ? pipe : path));
  LoadConfig();
  LoadBoardMarks();
  LoadOptions();
  const engines::EngineChoice choice = engines::LoadEngineChoice();
  {
    TKavrin window;
    window.show();
    window.close();
  }
  // The odd file's own writer, as a change of its settings calls it.
  QString error;
  const QLatin1String file(row.file);
  const bool saved = file == QLatin1String("kavrin.cfg")           ? SaveConfig()
                     : file == QLatin1String("kavrin-board.ini")   ? SaveBoardMarks(error)
                     : file == QLatin1String("kavrin-options.ini") ? SaveOptions(error)
                                                                   : engines::SaveEngineChoice(choice, error);
  EXPECT_FALSE(rescue.Finish()) << "a reader blocked on the pipe";

  EXPECT_FALSE(saved) << "the " << row.file << " was written over";
  EXPECT_EQ(TypeAt(path), type) << "the " << row.file << " is as it was";
  if (row.link) {
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), odd);
  }
  EXPECT_EQ(BoardMarks(), TBoardMarks{});
  EXPECT_EQ(Options(), TOptions{});
  EXPECT_EQ(choice, engines::EngineChoice{});
  bool named = false;
  for (const platform::MessageRequest &message : m_messages.seen)
    named = named || (message.text.contains(QDir::toNativeSeparators(path)) && message.text.contains("default"));
  EXPECT_TRUE(named) << "no message names " << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Settings, OddSettingsFile,
                         ::testing::Values(Odd{"RecordAPipe", "kavrin.cfg", false, false},
                                           Odd{"RecordALinkToAPipe", "kavrin.cfg", true, false},
                                           Odd{"RecordALinkToADevice", "kavrin.cfg", true, true},
                                           Odd{"BoardAPipe", "kavrin-board.ini", false, false},
                                           Odd{"BoardALinkToADevice", "kavrin-board.ini", true, true},
                                           Odd{"OptionsAPipe", "kavrin-options.ini", false, false},
                                           Odd{"OptionsALinkToAPipe", "kavrin-options.ini", true, false},
                                           Odd{"EnginesAPipe", "kavrin-engines.ini", false, false},
                                           Odd{"EnginesALinkToADevice", "kavrin-engines.ini", true, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// A record kept elsewhere and linked: it is read through the link and
// written where the link points, the link staying a link.
TEST_F(ConfigTest, ALinkedRecordIsWrittenWhereTheLinkPoints) {
  ASSERT_TRUE(QDir().mkpath(m_dir.filePath("dotfiles")));
  const QString target = m_dir.filePath("dotfiles/kavrin.cfg");
  WriteFile(target, DefaultBytes());
  // Relative, through a second link, as dotfile managers make them.
  ASSERT_TRUE(QFile::link("dotfiles/kavrin.cfg", m_dir.filePath("middle.cfg")));
  ASSERT_EQ(::symlink("middle.cfg", QFile::encodeName(m_path).constData()), 0);
  LoadConfig();
  EXPECT_TRUE(m_messages.seen.empty());
  EXPECT_EQ(ConfigBytes(), DefaultBytes());
  {
    TKavrin window;
    window.show();
    window.close();
  }
  EXPECT_EQ(TypeAt(m_path), static_cast<mode_t>(S_IFLNK));
  EXPECT_EQ(TypeAt(m_dir.filePath("middle.cfg")), static_cast<mode_t>(S_IFLNK));
  QByteArray expected = DefaultBytes();
  expected[offsetof(TConfig, LastGameMode)] = ModeTwoPlayers;
  EXPECT_EQ(ReadFile(target), expected);
  EXPECT_EQ(QDir(m_dir.filePath("dotfiles")).entryList(QDir::Files).size(), 1) << "no temporary file is left";
  EXPECT_TRUE(m_messages.seen.empty());
}

TEST(ConfigPath, FollowsTheProgramFileName) {
  const struct {
    const char *program, *config;
  } cases[] = {
      {"/opt/chess/CHESS.EXE", "/opt/chess/CHESS.cfg"},  // only the last three characters change
      {"/usr/bin/kavrin", "/usr/bin/kavrin.cfg"},        // not "kavcfg"
      {"/home/a.b/kavrin", "/home/a.b/kavrin.cfg"},      // a dot in a folder name doesn't count
      {"/x/prog.bin", "/x/prog.cfg"},
      {"/x/kavrin.program", "/x/kavrin.program.cfg"},
      {"/x/a.b", "/x/a.b.cfg"},
      {"relative/kavrin", "relative/kavrin.cfg"},
  };
  for (const auto &c : cases) EXPECT_EQ(ConfigPathFor(c.program), QString(c.config)) << c.program;
}

TEST(ConfigFields, TextFieldsStayWithinTheirHundredBytes) {
  TShortString field;
  std::memset(&field, 'a', sizeof(field));
  field.Length = 255;  // only a damaged file has this
  EXPECT_EQ(ShortStringText(field), QString(100, 'a'));

  SetShortStringText(field, QString(150, 'b'));
  EXPECT_EQ(field.Length, 100);
  EXPECT_EQ(ShortStringText(field), QString(100, 'b'));

  // 99 ASCII bytes and a two-byte character: the character doesn't fit and is left out whole.
  SetShortStringText(field, QString(99, 'c') + QChar(0xE9));
  EXPECT_EQ(field.Length, 99);
  SetShortStringText(field, QStringLiteral("Staunton64.pcs"));
  EXPECT_EQ(field.Length, 14);
  EXPECT_EQ(ShortStringText(field), "Staunton64.pcs");
}

TEST(ConfigFields, TimeFieldsDoNotOverflow) {
  TConfig config{};
  config.GameMinutes = 2147483647;
  config.ControlMinutes = 100000;
  config.MoveSeconds = 2147483647;
  EXPECT_EQ(GameMilliseconds(config), int64_t{2147483647} * 60000);
  EXPECT_EQ(ControlPeriodMilliseconds(config), int64_t{6000000000});
  EXPECT_EQ(MoveMilliseconds(config), int64_t{2147483647000});
}

}  // namespace
