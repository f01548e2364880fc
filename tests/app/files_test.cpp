#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "BoardMarks.h"
#include "Config.h"
#include "GameRecords.h"
#include "IniText.h"
#include "WholeFile.h"
#include "app_support.h"
#include "engines/EngineList.h"

namespace {

QByteArray Read(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void Write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList Entries(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file the program writes, each written through its own entry point
// into a folder of the test's own. `write` returns false and says why when
// the file cannot be written.
struct Writer {
  const char *name;
  const char *file;  // the name it writes in the folder
  std::function<bool(const QString &folder, QString &error)> write;
};

const Writer Writers[] = {
    {"settings record", "kavrin.cfg",
     [](const QString &folder, QString &) {
       SetConfigPath(folder + "/kavrin.cfg");
       const MessageLog messages;
       const bool saved = SaveConfig();
       SetConfigPath(OwnConfigPath());
       return saved && messages.seen.empty();
     }},
    {"board marks", "kavrin-board.ini",
     [](const QString &folder, QString &error) {
       SetConfigPath(folder + "/kavrin.cfg");
       BoardMarks() = {true, false, true};
       const bool saved = SaveBoardMarks(error);
       BoardMarks() = {};
       SetConfigPath(OwnConfigPath());
       return saved;
     }},
    {"engines list", "kavrin-engines.ini",
     [](const QString &folder, QString &error) {
       engines::EngineChoice choice;
       choice.added << engines::EngineEntry{"Mine", "/opt/mine --uci", "/opt", true};
       choice.chosen = "Mine";
       return engines::SaveEngineChoice(choice, error, folder + "/kavrin-engines.ini");
     }},
    {"saved game", "game.pgn",
     [](const QString &folder, QString &error) {
       return files::WriteWhole(folder + "/game.pgn", QByteArray(400, 'g'), error);
     }},
};

void PrintTo(const Writer &writer, std::ostream *out) { *out << writer.name; }

class EveryWriter : public testing::TestWithParam<Writer> {
 protected:
  QTemporaryDir m_dir;
};

// On a full disk the old file is kept byte for byte, the writer says so in
// the system's words, and no temporary file is left beside it.
TEST_P(EveryWriter, AFullDiskKeepsTheOldFileWhole) {
  ASSERT_TRUE(m_dir.isValid());
  const QString path = m_dir.filePath(GetParam().file);
  const QByteArray old(2000, 'o');
  Write(path, old);
  QString error;
  bool written = true;
  {
    const FileSizeLimit full(20);  // less than any of them writes
    ASSERT_TRUE(full.set());
    written = GetParam().write(m_dir.path(), error);
  }
  EXPECT_FALSE(written);
  if (GetParam().file != QLatin1String("kavrin.cfg")) {
    EXPECT_EQ(error, "File too large");
  }
  EXPECT_EQ(Read(path), old);
  EXPECT_EQ(Entries(m_dir.path()), QStringList{GetParam().file});
}

// A folder where the file should be is not the program's to replace.
TEST_P(EveryWriter, AFolderInTheFilesPlaceIsLeftAlone) {
  ASSERT_TRUE(m_dir.isValid());
  const QString path = m_dir.filePath(GetParam().file);
  ASSERT_TRUE(QDir().mkpath(path));
  Write(path + "/inside", "kept");
  QString error;
  EXPECT_FALSE(GetParam().write(m_dir.path(), error));
  EXPECT_EQ(Read(path + "/inside"), "kept");
  EXPECT_EQ(Entries(m_dir.path()), QStringList{GetParam().file});
}

// And without trouble, each writes what its reader reads back.
TEST_P(EveryWriter, WritesWhatIsReadBack) {
  ASSERT_TRUE(m_dir.isValid());
  Write(m_dir.filePath(GetParam().file), QByteArray(5000, 'o'));  // longer than what replaces it
  QString error;
  ASSERT_TRUE(GetParam().write(m_dir.path(), error)) << error.toStdString();
  EXPECT_EQ(Entries(m_dir.path()), QStringList{GetParam().file});
  const QString path = m_dir.filePath(GetParam().file);
  if (GetParam().file == QLatin1String("kavrin-board.ini")) {
    SetConfigPath(m_dir.filePath("kavrin.cfg"));
    LoadBoardMarks();
    EXPECT_EQ(BoardMarks(), (TBoardMarks{true, false, true}));
    BoardMarks() = {};
    SetConfigPath(OwnConfigPath());
  } else if (GetParam().file == QLatin1String("kavrin-engines.ini")) {
    const engines::EngineChoice read = engines::LoadEngineChoice(path);
    ASSERT_EQ(read.added.size(), 1);
    EXPECT_EQ(read.added[0].commandLine, "/opt/mine --uci");
    EXPECT_EQ(read.chosen, "Mine");
  } else if (GetParam().file == QLatin1String("kavrin.cfg")) {
    EXPECT_EQ(Read(path).size(), 364);
  } else {
    EXPECT_EQ(Read(path), QByteArray(400, 'g'));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, EveryWriter, testing::ValuesIn(Writers), [](const auto &row) {
  std::string name = row.param.name;
  for (char &c : name)
    if (c == ' ') c = '_';
  return name;
});

// A new file never takes the place of one of the same name, however new.
TEST(WriteNew, NeverReplacesAFileOfTheSameName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("game.pgn");
  Write(path, "the first");
  QString error;
  EXPECT_EQ(files::WriteNew(path, "the second", error), files::NewFile::NameInUse);
  EXPECT_EQ(Read(path), "the first");
  EXPECT_EQ(Entries(dir.path()), QStringList{"game.pgn"});

  EXPECT_EQ(files::WriteNew(dir.filePath("other.pgn"), "the second", error), files::NewFile::Written);
  EXPECT_EQ(Read(dir.filePath("other.pgn")), "the second");

  {
    const FileSizeLimit full(4);
    ASSERT_TRUE(full.set());
    EXPECT_EQ(files::WriteNew(dir.filePath("third.pgn"), "the third", error), files::NewFile::Failed);
  }
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(Entries(dir.path()), (QStringList{"game.pgn", "other.pgn"}));
}

// Kept games: a name already taken, by another copy of the program in the
// same millisecond or by anything else, is passed over, never written on.
TEST(KeptGameNames, ATakenNameIsPassedOver) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const ScopedEnvironment data("XDG_DATA_HOME", home.path());
  const QString folder = records::KeptGamesFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QDateTime when(QDate(2026, 12, 16), QTime(10, 4, 5, 67), Qt::UTC);
  Write(folder + "/2026-12-16_10-04-05-067.pgn", "first");
  Write(folder + "/2026-12-16_10-04-05-067_02.pgn", "second");
  QString error;
  EXPECT_EQ(records::KeepGame("third", error, when), folder + "/2026-12-16_10-04-05-067_03.pgn");
  EXPECT_EQ(Read(folder + "/2026-12-16_10-04-05-067.pgn"), "first");
  EXPECT_EQ(Read(folder + "/2026-12-16_10-04-05-067_02.pgn"), "second");
  EXPECT_EQ(Read(folder + "/2026-12-16_10-04-05-067_03.pgn"), "third");

  // A folder under the next name is passed over the same way.
  ASSERT_TRUE(QDir().mkpath(folder + "/2026-12-16_10-04-05-067_04.pgn"));
  EXPECT_EQ(records::KeepGame("fourth", error, when), folder + "/2026-12-16_10-04-05-067_05.pgn");

  // A full disk leaves nothing half-written, and says where.
  {
    const FileSizeLimit full(2);
    ASSERT_TRUE(full.set());
    EXPECT_EQ(records::KeepGame("fifth", error, when.addSecs(1)), QString());
  }
  EXPECT_EQ(error, folder + "/2026-12-16_10-04-06-067.pgn: File too large");
  EXPECT_EQ(Entries(folder).size(), 5);
}

// What QSettings reads back from our settings text, however odd the string.
TEST(IniText, QSettingsReadsBackEveryString) {
  const QString strings[] = {"plain",
                             "",
                             "  outer spaces  ",
                             "a, comma; a semicolon = and an equals sign",
                             "\"quoted\" and 'quoted'",
                             R"(C:\Program Files\engine\run.exe --x=\n)",
                             "@Variant(not one)",
                             "@@",
                             "#not a comment",
                             "[not a section]",
                             "tab\there, line\nbreak, return\r",
                             QString::fromUtf8("Schachprogramm \xc3\xbc \xe2\x99\x9e"),
                             QString("\x01"
                                     "abc\x1f"
                                     "0")};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  files::IniText text;
  text.section("engines");
  int i = 0;
  for (const QString &string : strings) text.value(QString::number(++i) + "\\name", string);
  text.value("size", i);
  text.section("choice");
  text.value("limitStrength", true);
  text.value("threads", -3);
  QString error;
  ASSERT_TRUE(files::WriteWhole(dir.filePath("t.ini"), text.text(), error));
  QSettings settings(dir.filePath("t.ini"), QSettings::IniFormat);
  EXPECT_EQ(settings.status(), QSettings::NoError);
  ASSERT_EQ(settings.beginReadArray("engines"), i);
  for (int k = 0; k < i; ++k) {
    settings.setArrayIndex(k);
    EXPECT_EQ(settings.value("name").toString(), strings[k]) << k;
  }
  settings.endArray();
  EXPECT_TRUE(settings.value("choice/limitStrength").toBool());
  EXPECT_EQ(settings.value("choice/threads").toInt(), -3);
}

}  // namespace
