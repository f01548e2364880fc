// Where the settings and the data files are found: beside the program when
// its folder can be written, else in the desktop's folders.
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <cstring>

#include "Config.h"
#include "Kavrin.h"
#include "PieceSets.h"
#include "app_support.h"
#include "platform/Help.h"
#include "quillon.h"

namespace {

// Creates an empty file at path, making any missing parent folders first; opening WriteOnly
// truncates a file that is already there. A failed ASSERT here ends only this helper, not the
// calling test.
void Touch(const QString &path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A folder nobody may write, made writable again when the test ends so it can be removed.
class ReadOnlyFolder {
 public:
  // Leaves read and execute for owner, group and others but no write bit, so only the superuser
  // can still create entries inside. The result of mkpath is not checked.
  explicit ReadOnlyFolder(const QString &path) : m_path(path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
  }
  ~ReadOnlyFolder() {
    // Owner read, write and execute are enough for QTemporaryDir to delete the folder and its
    // contents afterwards.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // Not copyable, so only one object restores the permissions of a given folder.
  ReadOnlyFolder(const ReadOnlyFolder &) = delete;
  ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

 private:
  QString m_path;
};

// One row of the parameterised test: which folders exist, whether the program folder may be
// written, and the expected outcome. The name becomes the test's suffix.
struct SettingsCase {
  const char *name;
  bool programFolderExists;
  bool programFolderWritable;
  bool installed;  // share/kavrin lies beside the program's folder
  // True when SettingsFile must return the candidate beside the program unchanged.
  bool settingsBesideProgram;
};

class SettingsFileTest : public ::testing::TestWithParam<SettingsCase> {
 protected:
  // A fresh folder for each instance. It holds both the program folder bin and the config folder
  // used as XDG_CONFIG_HOME.
  QTemporaryDir m_dir;
};

TEST_P(SettingsFileTest, BesideTheProgramOnlyInAWritableFolderOfItsOwn) {
  const SettingsCase &c = GetParam();
  ASSERT_TRUE(m_dir.isValid());
  // The desktop settings folder is moved into the temporary folder, so the expected path is
  // config/kavrin/kavrin.cfg under it.
  const ScopedEnvironment config("XDG_CONFIG_HOME", m_dir.filePath("config"));
  const QString program = m_dir.filePath("bin");
  if (c.programFolderExists) QDir().mkpath(program);
  // share/kavrin beside bin marks an installed program. The rows show that settings then never go
  // beside the program, even when its folder can be written.
  if (c.installed) QDir().mkpath(m_dir.filePath("share/kavrin"));
  std::unique_ptr<ReadOnlyFolder> readOnly;
  // Held in a pointer, so the permissions are restored at the end of the test. It is made only for
  // a folder that exists.
  if (c.programFolderExists && !c.programFolderWritable) readOnly = std::make_unique<ReadOnlyFolder>(program);

  const QString beside = program + "/kavrin.cfg";
  const QString chosen = platform::SettingsFile(beside);
  if (c.settingsBesideProgram) {
    EXPECT_EQ(chosen, beside);
    // When the settings stay beside the program, the desktop folder must not be created as a side
    // effect.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("config/kavrin")));
  } else {
    EXPECT_EQ(chosen, m_dir.filePath("config/kavrin/kavrin.cfg"));
    // The folder is made, so that the first save succeeds.
    EXPECT_TRUE(QFileInfo(m_dir.filePath("config/kavrin")).isDir());
    // Saving a freshly reset record proves that the folder SettingsFile made is enough for a first
    // save without any message.
    SetConfigPath(chosen);
    std::memset(&Config, 0, sizeof(Config));
    ApplyConfigDefaults(Config);
    MessageLog messages;
    EXPECT_TRUE(SaveConfig());
    EXPECT_TRUE(messages.seen.empty());
    // The path is restored before the size check, so later tests never save into this temporary
    // folder.
    SetConfigPath(OwnConfigPath());
    EXPECT_EQ(QFileInfo(chosen).size(), 364);
  }
}

// Only a writable, existing program folder with no share/kavrin beside it keeps the settings
// beside the program. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Places, SettingsFileTest,
                         ::testing::Values(SettingsCase{"WritableProgramFolder", true, true, false, true},
                                           SettingsCase{"ReadOnlyProgramFolder", true, false, false, false},
                                           SettingsCase{"MissingProgramFolder", false, false, false, false},
                                           SettingsCase{"WritableInstalledProgram", true, true, true, false},
                                           SettingsCase{"ReadOnlyInstalledProgram", true, false, true, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// With both folders read-only, SettingsFile still picks the desktop path, and the failure shows up
// only at save time, as a single message.
TEST(SettingsFile, NeitherPlaceWritableStillReportsTheFailedSave) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const ReadOnlyFolder program(dir.filePath("bin"));
  const ReadOnlyFolder config(dir.filePath("config"));
  const ScopedEnvironment variable("XDG_CONFIG_HOME", dir.filePath("config"));
  const QString chosen = platform::SettingsFile(dir.filePath("bin/kavrin.cfg"));
  EXPECT_EQ(chosen, dir.filePath("config/kavrin/kavrin.cfg"));

  // The superuser makes folders in read-only ones all the same; without it the save cannot succeed.
  QDir().rmdir(dir.filePath("config/kavrin"));
  SetConfigPath(chosen);
  MessageLog messages;
  const bool saved = SaveConfig();
  // Restored before the checks because the ASSERT below may return early and would otherwise leave
  // later tests pointed at this folder.
  SetConfigPath(OwnConfigPath());
  EXPECT_FALSE(saved);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "Failed to save configuration file");
  EXPECT_EQ(messages.seen[0].caption, "Kavrin");
}

// Data files: beside the program, the user's, the installed ones; each name once.
class DataFilesTest : public ::testing::Test {
 protected:
  // Gives a user folder under XDG_DATA_HOME and two system folders under XDG_DATA_DIRS, each with
  // a kavrin subfolder. The "missing" entry is never created, so lookups must skip it.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_user = m_dir.filePath("home/kavrin");
    m_first = m_dir.filePath("first/kavrin");
    m_second = m_dir.filePath("second/kavrin");
    m_dataHome = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", m_dir.filePath("home"));
    // The second data folder is named twice, the way a link or a repeated entry reaches it.
    m_dataDirs = std::make_unique<ScopedEnvironment>(
        "XDG_DATA_DIRS", m_dir.filePath("first") + ':' + m_dir.filePath("missing") + ':' + m_dir.filePath("second") +
                             ':' + m_dir.filePath("second/../second"));
  }

  QTemporaryDir m_dir;
  QString m_user, m_first, m_second;
  // The environment overrides are held by pointer because they are set in SetUp. They are restored
  // when the fixture is destroyed.
  std::unique_ptr<ScopedEnvironment> m_dataHome, m_dataDirs;
};

// The program folder comes first, then the user's, then each XDG_DATA_DIRS entry in order. The
// missing folder is dropped, and so is second/../second, which repeats second.
TEST_F(DataFilesTest, FoldersComeInLookUpOrderEachOnce) {
  QDir().mkpath(m_user);
  QDir().mkpath(m_first);
  QDir().mkpath(m_second);
  EXPECT_EQ(platform::DataFolders(), QStringList({QCoreApplication::applicationDirPath(), m_user, m_first, m_second}));
  EXPECT_EQ(platform::UserDataFolder(), m_user);
}

// Names match case-sensitively: Installed.pcs is found in first and installed.pcs in second.
// Staunton64.pcs exists in both the user's folder and the program folder, and the program folder
// wins.
TEST_F(DataFilesTest, ANameIsFoundInTheFirstFolderThatHoldsIt) {
  Touch(m_user + "/Mine.pcs");
  Touch(m_user + "/Shared.pcs");
  Touch(m_first + "/Shared.pcs");
  Touch(m_first + "/Installed.pcs");
  Touch(m_second + "/installed.pcs");
  Touch(m_second + "/notes.txt");
  Touch(m_user + "/Staunton64.pcs");  // also beside the test program

  EXPECT_EQ(platform::FindDataFile("Mine.pcs"), m_user + "/Mine.pcs");
  EXPECT_EQ(platform::FindDataFile("Shared.pcs"), m_user + "/Shared.pcs");
  EXPECT_EQ(platform::FindDataFile("Installed.pcs"), m_first + "/Installed.pcs");
  EXPECT_EQ(platform::FindDataFile("installed.pcs"), m_second + "/installed.pcs");
  EXPECT_EQ(platform::FindDataFile("Staunton64.pcs"), QCoreApplication::applicationDirPath() + "/Staunton64.pcs");
  // An unknown name and an empty name both give an empty string.
  EXPECT_EQ(platform::FindDataFile("Nowhere.pcs"), QString());
  EXPECT_EQ(platform::FindDataFile(""), QString());
  // A name with a folder is taken as it is, and a path never climbs out of the data folders.
  EXPECT_EQ(platform::FindDataFile("/elsewhere/Set.pcs"), "/elsewhere/Set.pcs");
  // Returned unchanged, even though, resolved from the user's folder, it would reach the Mine.pcs
  // made above.
  EXPECT_EQ(platform::FindDataFile("../kavrin/Mine.pcs"), "../kavrin/Mine.pcs");

  // Each name is listed once, ordered case-insensitively, and notes.txt is left out by the filter.
  // Broken.pcs is not made by this test.
  EXPECT_EQ(platform::DataFileNames({"*.pcs"}),
            QStringList({"Broken.pcs", "Installed.pcs", "installed.pcs", "Mine.pcs", "Shared.pcs", "Staunton64.pcs"}));
}

// The help pages and the debug test suite are found as the piece sets are.
TEST_F(DataFilesTest, TheHelpPagesInstalledWinOverTheBuiltInCopy) {
  // With no kavrin.html in any data folder, the resource copy is the default.
  EXPECT_EQ(platform::DefaultHelpFile(), "qrc:/help/kavrin.html");
  Touch(m_first + "/kavrin.html");
  QFile page(m_first + "/kavrin.html");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><body><h1 id=\"context-503\">Installed pages</h1></body></html>");
  page.close();
  EXPECT_EQ(platform::DefaultHelpFile(), QUrl::fromLocalFile(m_first + "/kavrin.html").toString());

  // The help file is set back to the resource copy at the end, so later tests don't open a page
  // that is deleted together with m_dir.
  platform::SetHelpFile(platform::DefaultHelpFile());
  platform::ShowHelp(503);
  ASSERT_NE(platform::HelpWindow(), nullptr);
  EXPECT_EQ(platform::HelpWindow()->source().toLocalFile(), m_first + "/kavrin.html");
  EXPECT_TRUE(platform::HelpWindow()->toPlainText().contains("Installed pages"));
  platform::HelpWindow()->close();
  platform::SetHelpFile(QStringLiteral("qrc:/help/kavrin.html"));
}

// The suite's second line names mine00001. Seeing it in LLimit after the click proves the file in
// the user's data folder was the one read.
TEST_F(DataFilesTest, TheFirstDebugButtonOpensTheSuiteOfTheUsersDataFolder) {
  Touch(m_user + "/kavrin-suite.txt");
  QFile suite(m_user + "/kavrin-suite.txt");
  ASSERT_TRUE(suite.open(QIODevice::WriteOnly));
  suite.write("svfe 4k3/8/8/8/8/8/4P3/4K3 b\nsrch mine00001 a pawn ending\n");
  suite.close();

  std::memset(&Config, 0, sizeof(Config));
  ApplyConfigDefaults(Config);
  LoadPieceImages();
  // Anything the window saves goes into the temporary folder, not into the test program's own
  // settings.
  SetConfigPath(m_dir.filePath("kavrin.cfg"));
  MessageLog messages;
  {
    TKavrin window;
    window.show();
    window.findChild<QToolButton *>("SpeedButton5")->click();
    EXPECT_EQ(window.findChild<QLabel *>("LLimit")->text(), "mine00001");
    EXPECT_EQ(GetPlayer(), 1);
    // Stops the thinking started by the button before the window is destroyed at the end of the
    // block.
    window.Game()->StopThinking();
  }
  SetConfigPath(OwnConfigPath());
  EXPECT_TRUE(messages.seen.empty());
}

}  // namespace
