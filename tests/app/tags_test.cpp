// A game's own tags through the real window: kept from the file or the
// clipboard through Save As, Copy game and the kept games, judged against
// pgn-extract's reading of the same files; edited in Game information; and
// the players' names in the caption and the pictures' tool tips.
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTableWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameChooser.h"
#include "GameInfoDlg.h"
#include "GameRecords.h"
#include "Pgn.h"
#include "window_support.h"
// After the test framework, which it uses.
#include "dialog_support.h"

namespace {

using namespace window;

// The tag section of a PGN text: its lines up to the first blank one.
QStringList TagLines(const QString &text) {
  QStringList lines;
  for (const QString &line : text.split('\n')) {
    if (line.trimmed().isEmpty()) break;
    lines << line;
  }
  return lines;
}

QString Read(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class TagsTest : public WindowTest {
 protected:
  QString Write(const char *name, const QByteArray &text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  // Game → Open... with "PGN files (*.pgn)". The dialogs are the window's
  // own and remember the last file chosen; the typed name replaces it.
  void Open(const QString &path) {
    WhenShown<QFileDialog>([path](QFileDialog &dialog) { ChooseFile(dialog, path, "PGN files (*.pgn)"); });
    Item("Open1")->trigger();
    Activate();
  }
  // Game → Save As..., the file named in the dialog.
  void SaveAs(const QString &path) {
    WhenShown<QFileDialog>([path](QFileDialog &dialog) { ChooseFile(dialog, path); });
    Item("SaveAs1")->trigger();
    Activate();
  }
  void Paste(const QString &text) {
    QGuiApplication::clipboard()->setText(text);
    Key(Qt::Key_V, Qt::ControlModifier);
  }
  QString CopyGame() {
    Key(Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
  }
  // A click on the item of the menu bar's Game menu.
  void ClickInGameMenu(const char *name) {
    QMenu *menu = window->findChild<QMenuBar *>("MainMenu1")->actions().at(0)->menu();
    ASSERT_NO_FATAL_FAILURE(PopUp(*menu));
    QAction *item = menu->findChild<QAction *>(name);
    if (!item) item = Item(name);
    ASSERT_TRUE(menu->actions().contains(item)) << name;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    menu->close();
    Activate();
  }
  // Game → Game information..., with `act` done in the dialog.
  void Information(std::function<void(TGameInfoDlg &)> act) {
    WhenShown<TGameInfoDlg>(std::move(act));
    ClickInGameMenu("GameInformation1");
  }
  QString Tip(const char *picture) { return window->findChild<QWidget *>(picture)->toolTip(); }
  // pgn-extract's own writing of a file's game: its tags, in its order.
  QStringList ExtractedTags(const QString &path) {
    const QString copy = path + ".extracted";
    const std::string command = std::string(KAVRIN_PGN_EXTRACT) + " --quiet -s -o '" + copy.toStdString() + "' '" +
                                path.toStdString() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return TagLines(Read(copy));
  }
  QTemporaryDir dir;
};

// Replaces what a line edit holds as a person would: all of it selected, then typed over.
void TypeInto(QWidget &dialog, const char *name, const QString &text) {
  auto *edit = Child<QLineEdit>(dialog, name);
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

const char *const FoolsMate =
    "[Event \"Club \\\"night\\\"\"]\n[Site \"Oslo\"]\n[Date \"2024.05.??\"]\n[Round \"3\"]\n"
    "[White \"alice\"]\n[Black \"bob\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n";

// Files whose tags come in an order of their own: written back with the
// Seven Tag Roster first and the rest as the file had them.
struct RoundTripRow {
  const char *name;
  const char *text;
  const char *tags;  // the saved file's tag section
  const char *title;
};
void PrintTo(const RoundTripRow &row, std::ostream *out) { *out << row.name; }

class TagsRoundTrip : public TagsTest, public ::testing::WithParamInterface<RoundTripRow> {};

TEST_P(TagsRoundTrip, OpenSaveOpen) {
  const RoundTripRow &row = GetParam();
  Drag({"d2d4"});  // a game played here, replaced by the file's
  const QString original = Write("original.pgn", row.text);
  Open(original);
  ASSERT_TRUE(messages.seen.empty()) << messages.seen.front().text.toStdString();
  EXPECT_EQ(window->windowTitle(), row.title);
  const QString saved = dir.filePath("saved.pgn");
  SaveAs(saved);
  EXPECT_EQ(TagLines(Read(saved)), QString(row.tags).split('\n'));
  // pgn-extract sees the same tags in both files.
  EXPECT_EQ(ExtractedTags(saved), ExtractedTags(original));
  // Opened again and saved again, nothing moves.
  Open(saved);
  const QString again = dir.filePath("again.pgn");
  SaveAs(again);
  EXPECT_EQ(Read(again), Read(saved));
}

const RoundTripRow RoundTripRows[] = {
    {"AnUnusualOrder",
     "[WhiteElo \"2100\"]\n[Black \"bob\"]\n[Event \"Club \\\"night\\\"\"]\n[ECO \"C20\"]\n[Site \"Oslo\"]\n"
     "[White \"alice\"]\n[Annotator \"back\\\\slash\"]\n[Round \"3\"]\n[Date \"2024.05.??\"]\n[Result \"0-1\"]\n"
     "[BlackElo \"1950\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n",
     "[Event \"Club \\\"night\\\"\"]\n[Site \"Oslo\"]\n[Date \"2024.05.??\"]\n[Round \"3\"]\n[White \"alice\"]\n"
     "[Black \"bob\"]\n[Result \"0-1\"]\n[WhiteElo \"2100\"]\n[ECO \"C20\"]\n[Annotator \"back\\\\slash\"]\n"
     "[BlackElo \"1950\"]",
     "Kavrin - alice vs bob"},
    {"FromAPositionWithTagsMissing",
     "[Event \"Study\"]\n[Annotator \"dan\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 40\"]\n[SetUp \"1\"]\n"
     "[White \"eve\"]\n[PlyCount \"2\"]\n[Result \"*\"]\n\n40. e4 Kd7 *\n",
     "[Event \"Study\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"eve\"]\n[Black \"?\"]\n"
     "[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 40\"]\n[Annotator \"dan\"]\n"
     "[PlyCount \"2\"]",
     "Kavrin - eve vs ?"},
};
INSTANTIATE_TEST_SUITE_P(Tags, TagsRoundTrip, ::testing::ValuesIn(RoundTripRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A game from a web page pasted and copied back: its own tags, its names
// shown, and the game kept with them when a new game replaces it.
TEST_F(TagsTest, PastedGameKeepsItsTagsAndShowsItsNames) {
  const QString pasted =
      "[Event \"Rated Blitz game\"]\n[Site \"https://lichess.org/abcdefgh\"]\n[Date \"2024.03.09\"]\n"
      "[Round \"-\"]\n[White \"alice\"]\n[Black \"bob\"]\n[Result \"0-1\"]\n[UTCDate \"2024.03.09\"]\n"
      "[UTCTime \"18:01:02\"]\n[WhiteElo \"1500\"]\n[BlackElo \"1600\"]\n[Variant \"Standard\"]\n"
      "[TimeControl \"180+0\"]\n[ECO \"A00\"]\n[Termination \"Normal\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n";
  Paste(pasted);
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  const QString copied = CopyGame();
  EXPECT_EQ(TagLines(copied), TagLines(pasted));
  EXPECT_TRUE(copied.trimmed().endsWith("Qh4# 0-1")) << copied.toStdString();
  EXPECT_EQ(window->windowTitle(), "Kavrin - alice vs bob");
  for (const char *picture : {"WHand", "Wrook"}) EXPECT_EQ(Tip(picture), "White: alice");
  for (const char *picture : {"BHand", "BRook"}) EXPECT_EQ(Tip(picture), "Black: bob");
  // The names stay the game's whoever plays on.
  Item("KavrinWhite1")->trigger();
  EXPECT_EQ(Tip("Wrook"), "White: alice");
  Key(Qt::Key_Escape);

  Key(Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(window->windowTitle(), "Kavrin");
  EXPECT_EQ(Tip("WHand"), "White: " + records::PersonName());
  EXPECT_EQ(TagLines(CopyGame()).first(), "[Event \"Kavrin game\"]");
  const std::vector<records::RecentGame> kept = records::RecentGames(1);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(TagLines(Read(kept[0].path)), TagLines(pasted));
}

// The kept games hold the tags: a game walked back to its start is kept
// whole with its Result, and a kept game given other tags is kept again.
TEST_F(TagsTest, KeptGamesHoldTheTags) {
  const QTemporaryDir home;
  const ScopedEnvironment data("XDG_DATA_HOME", home.path());
  const auto kept = [] { return records::RecentGames(10); };
  Paste(FoolsMate);
  Key(Qt::Key_Home);
  ASSERT_EQ(window->Game()->halfMoveCount(), 0);
  Key(Qt::Key_N, Qt::AltModifier);
  ASSERT_EQ(kept().size(), 1u);
  EXPECT_EQ(TagLines(Read(kept()[0].path)), TagLines(FoolsMate));
  EXPECT_TRUE(Read(kept()[0].path).trimmed().endsWith("Qh4# 0-1")) << Read(kept()[0].path).toStdString();

  // Game → Recent games → the game, its Event edited, then a new game.
  QMenu *menu = window->findChild<QMenu *>("RecentMenu");
  ASSERT_NO_FATAL_FAILURE(PopUp(*menu));
  QAction *recent = menu->findChild<QAction *>("RecentGame1");
  ASSERT_NE(recent, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(recent).center());
  menu->close();
  Activate();
  ASSERT_EQ(window->Game()->halfMoveCount(), 4);
  EXPECT_EQ(window->windowTitle(), "Kavrin - alice vs bob");
  Information([](TGameInfoDlg &dialog) {
    TypeInto(dialog, "EventEdit", "Club final");
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  Key(Qt::Key_N, Qt::AltModifier);
  ASSERT_EQ(kept().size(), 2u);
  EXPECT_EQ(TagLines(Read(kept()[0].path)).first(), "[Event \"Club final\"]");
  EXPECT_EQ(TagLines(Read(kept()[0].path)).mid(1), TagLines(FoolsMate).mid(1));
}

// Of a file of several games, the one chosen brings its own tags, none of
// the others'.
TEST_F(TagsTest, TheGameChosenBringsItsOwnTags) {
  const QByteArray second =
      "[Event \"Second\"]\n[Site \"?\"]\n[Date \"2024.05.02\"]\n[Round \"2\"]\n"
      "[White \"Cid\"]\n[Black \"Dora\"]\n[Result \"1/2-1/2\"]\n[Opening \"Sicilian\"]\n";
  const QString path = Write("two.pgn",
                             "[Event \"First\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[ECO \"A00\"]\n"
                             "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n" +
                                 second + "\n1. e4 c5 2. Nf3 d6 3. d4 1/2-1/2\n");
  WhenShown<TGameChooser>([](TGameChooser &chooser) {
    QTableView *list = chooser.GameList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    Click(Child<QAbstractButton>(chooser, "OKBtn"));
  });
  Open(path);
  ASSERT_EQ(window->Game()->halfMoveCount(), 5);
  EXPECT_EQ(window->windowTitle(), "Kavrin - Cid vs Dora");
  EXPECT_EQ(TagLines(CopyGame()), TagLines(QString::fromUtf8(second)));
}

// The Result as the game now stands: the opened one's while it is the game
// opened, the board's once it is played on or otherwise.
struct ResultRow {
  const char *name;
  const char *text;
  int undo;
  std::vector<const char *> moves;
  const char *result;
};
void PrintTo(const ResultRow &row, std::ostream *out) { *out << row.name; }

class TagsResult : public TagsTest, public ::testing::WithParamInterface<ResultRow> {};

TEST_P(TagsResult, FollowsTheGameAsPlayed) {
  const ResultRow &row = GetParam();
  Paste(row.text);
  ASSERT_TRUE(messages.seen.empty()) << messages.seen.front().text.toStdString();
  for (int i = 0; i < row.undo; ++i) Item("Undo1")->trigger();
  for (const char *move : row.moves) Drag({move});
  const pgn::PgnEntry copied = pgn::scanPgn(CopyGame().toStdString()).at(0);
  EXPECT_EQ(copied.tag("Result"), row.result);
  EXPECT_EQ(copied.result, row.result);
  // Whatever happens to the moves, the names and the rest stay the game's.
  EXPECT_EQ(copied.tag("White"), "alice");
  EXPECT_EQ(copied.tag("Event"), "Club \"night\"");
  EXPECT_EQ(window->windowTitle(), "Kavrin - alice vs bob");
}

const char *const Resigned =
    "[Event \"Club \\\"night\\\"\"]\n[White \"alice\"]\n[Black \"bob\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 1-0\n";
const char *const Unfinished =
    "[Event \"Club \\\"night\\\"\"]\n[White \"alice\"]\n[Black \"bob\"]\n[Result \"*\"]\n\n1. f3 e5 2. g4 *\n";

const ResultRow ResultRows[] = {
    {"AFinishedGameAsOpened", FoolsMate, 0, {}, "0-1"},
    {"AResignationTheBoardDoesNotShow", Resigned, 0, {}, "1-0"},
    {"AResignedGamePlayedOn", Resigned, 0, {"b8c6"}, "*"},
    {"AnUnfinishedGamePlayedOn", Unfinished, 0, {"b8c6"}, "*"},
    {"AnUnfinishedGamePlayedToMate", Unfinished, 0, {"d8h4"}, "0-1"},
    {"TakenBackAndPlayedOtherwise", FoolsMate, 1, {"b8c6"}, "*"},
    {"TakenBackPastTheEnd", FoolsMate, 3, {"d7d5"}, "*"},
    {"TakenBackAndPlayedTheSame", Resigned, 1, {"d1h5"}, "1-0"},
};
INSTANTIATE_TEST_SUITE_P(Tags, TagsResult, ::testing::ValuesIn(ResultRows),
                         [](const auto &row) { return std::string(row.param.name); });

// Game information on an opened game: the roster edited, its other tags
// shown, and what it takes written safely.
TEST_F(TagsTest, InformationEditsTheRoster) {
  Open(Write("club.pgn", QByteArray(FoolsMate).replace("[Result", "[ECO \"C20\"]\n[WhiteElo \"2100\"]\n[Result")));
  ASSERT_TRUE(messages.seen.empty());
  const QString before = CopyGame();
  EXPECT_EQ(Item("GameInformation1")->text(), "Game &information...");

  // Cancel changes nothing, whatever was typed.
  Information([](TGameInfoDlg &dialog) {
    EXPECT_EQ(Child<QLineEdit>(dialog, "EventEdit")->text(), "Club \"night\"");
    EXPECT_EQ(Child<QLineEdit>(dialog, "DateEdit")->text(), "2024.05.??");
    EXPECT_EQ(Child<QComboBox>(dialog, "ResultBox")->currentText(), "0-1");
    auto *others = Child<QTableWidget>(dialog, "OtherTags");
    ASSERT_EQ(others->rowCount(), 2);
    EXPECT_EQ(others->item(0, 0)->text() + " " + others->item(0, 1)->text(), "ECO C20");
    EXPECT_EQ(others->item(1, 0)->text() + " " + others->item(1, 1)->text(), "WhiteElo 2100");
    EXPECT_EQ(others->editTriggers(), QAbstractItemView::NoEditTriggers);
    TypeInto(dialog, "WhiteEdit", "mallory");
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
  EXPECT_EQ(CopyGame(), before);
  EXPECT_EQ(window->windowTitle(), "Kavrin - alice vs bob");

  // A date of another shape is refused with why, and the dialog stays.
  Information([&](TGameInfoDlg &dialog) {
    for (const char *date : {"2024-05-17", "17.05.2024", "2024.5.17", "2024.05.17 "}) {
      messages.seen.clear();
      TypeInto(dialog, "DateEdit", date);
      Click(Child<QPushButton>(dialog, "OKBtn"));
      ASSERT_EQ(messages.seen.size(), 1u) << date;
      EXPECT_TRUE(messages.seen[0].text.contains("is not a date as PGN writes it")) << date;
      EXPECT_TRUE(messages.seen[0].text.contains("YYYY.MM.DD")) << date;
      EXPECT_TRUE(dialog.isVisible()) << date;
    }
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
  EXPECT_EQ(CopyGame(), before);

  // Typed values with quotes and backslashes, a date and a result: OK.
  messages.seen.clear();
  const QString white = "ann \"the\" \\ best";
  Information([&](TGameInfoDlg &dialog) {
    TypeInto(dialog, "WhiteEdit", white);
    TypeInto(dialog, "DateEdit", "2025.01.??");
    TypeInto(dialog, "RoundEdit", "");
    auto *result = Child<QComboBox>(dialog, "ResultBox");
    result->setFocus();
    QTest::keyClick(result, Qt::Key_Down);  // "1/2-1/2", after "0-1"
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(window->windowTitle(), "Kavrin - " + white + " vs bob");
  EXPECT_EQ(Tip("WHand"), "White: " + white);
  const QString saved = dir.filePath("edited.pgn");
  SaveAs(saved);
  const QStringList expected = {"[Event \"Club \\\"night\\\"\"]",
                                "[Site \"Oslo\"]",
                                "[Date \"2025.01.??\"]",
                                "[Round \"?\"]",
                                "[White \"ann \\\"the\\\" \\\\ best\"]",
                                "[Black \"bob\"]",
                                "[Result \"1/2-1/2\"]",
                                "[ECO \"C20\"]",
                                "[WhiteElo \"2100\"]"};
  EXPECT_EQ(TagLines(Read(saved)), expected);
  EXPECT_TRUE(Read(saved).trimmed().endsWith("Qh4# 1/2-1/2")) << Read(saved).toStdString();
  // pgn-extract reads the escaped values as written, and so does our reader.
  EXPECT_EQ(ExtractedTags(saved).mid(0, 7), expected.mid(0, 7));
  EXPECT_EQ(pgn::scanPgn(Read(saved).toStdString()).at(0).tag("White"), white.toStdString());
}

// Fields left alone give back what the game had, even a value longer than a
// line edit holds or a date of the file's own shape.
TEST_F(TagsTest, InformationLeavesUntouchedFieldsAsTheyWere) {
  const std::string event(40000, 'e');
  Paste(QString::fromStdString("[Event \"" + event +
                               "\"]\n[Date \"17/05/2024\"]\n[White \"alice\"]\n[Black \"bob\"]\n\n1. e4 *\n"));
  ASSERT_TRUE(messages.seen.empty());
  Information([](TGameInfoDlg &dialog) {
    TypeInto(dialog, "WhiteEdit", "ann");
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  EXPECT_TRUE(messages.seen.empty());
  const pgn::PgnEntry copied = pgn::scanPgn(CopyGame().toStdString()).at(0);
  EXPECT_EQ(copied.tag("White"), "ann");
  EXPECT_EQ(copied.tag("Event"), event);
  EXPECT_EQ(copied.tag("Date"), "17/05/2024");
  EXPECT_EQ(window->windowTitle(), "Kavrin - ann vs bob");
}

// A value of a megabyte (as a hostile or broken file gives one) is kept whole
// by Copy game and Save As, and every field shows a cut piece of it: the
// caption, the pictures' tool tips, Game information's fields and its table.
TEST_F(TagsTest, AHugeValueIsKeptWholeAndShownInPart) {
  std::string huge;
  while (huge.size() < (1u << 20)) huge += "word" + std::to_string(huge.size()) + ' ';
  huge.pop_back();
  const QByteArray text = QByteArray::fromStdString("[Event \"" + huge + "\"]\n[Site \"Oslo\"]\n[White \"" + huge +
                                                    "\"]\n[Black \"bob\"]\n[Result \"*\"]\n[Annotator \"" + huge +
                                                    "\"]\n\n1. e4 e5 2. Nf3 *\n");
  Open(Write("huge.pgn", text));
  ASSERT_TRUE(messages.seen.empty());
  ASSERT_EQ(window->Game()->halfMoveCount(), 3);
  const QString start = QString::fromStdString(huge.substr(0, 20));
  EXPECT_TRUE(window->windowTitle().startsWith("Kavrin - " + start)) << window->windowTitle().left(80).toStdString();
  EXPECT_LT(window->windowTitle().size(), 200);
  EXPECT_LT(Tip("WHand").size(), 200);

  const auto whole = [&](const QString &pgnText) {
    const std::vector<pgn::PgnEntry> games = pgn::scanPgn(pgnText.toStdString());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].tag("Event"), huge);
    EXPECT_EQ(games[0].tag("White"), huge);
    EXPECT_EQ(games[0].tag("Annotator"), huge);
    EXPECT_EQ(games[0].tag("Site"), "Oslo");
  };
  QGuiApplication::clipboard()->clear();
  {
    SCOPED_TRACE("Copy game");
    whole(CopyGame());
  }
  const QString saved = dir.filePath("saved.pgn");
  SaveAs(saved);
  {
    SCOPED_TRACE("Save As");
    whole(Read(saved));
  }
  EXPECT_TRUE(messages.seen.empty());

  Information([&](TGameInfoDlg &dialog) {
    for (const char *field : {"EventEdit", "WhiteEdit"}) {
      const QString shown = Child<QLineEdit>(dialog, field)->text();
      EXPECT_TRUE(shown.startsWith(start)) << field;
      EXPECT_LT(shown.size(), 1000) << field << " holds the whole value";
      EXPECT_TRUE(shown.endsWith(QString::fromUtf8("\u2026"))) << field << " does not show it is cut";
    }
    EXPECT_EQ(Child<QLineEdit>(dialog, "SiteEdit")->text(), "Oslo");
    auto *others = Child<QTableWidget>(dialog, "OtherTags");
    ASSERT_EQ(others->rowCount(), 1);
    EXPECT_EQ(others->item(0, 0)->text(), "Annotator");
    EXPECT_TRUE(others->item(0, 1)->text().startsWith(start));
    EXPECT_LT(others->item(0, 1)->text().size(), 1000);
    TypeInto(dialog, "SiteEdit", "Bergen");
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  // The fields left alone keep the whole value.
  const std::vector<pgn::PgnEntry> edited = pgn::scanPgn(CopyGame().toStdString());
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].tag("Site"), "Bergen");
  EXPECT_EQ(edited[0].tag("Event"), huge);
  EXPECT_EQ(edited[0].tag("White"), huge);
  EXPECT_EQ(edited[0].tag("Annotator"), huge);
}

// A game played here has no tags of its own until Game information gives it
// some; a new game, a position set up or another file takes them away again.
TEST_F(TagsTest, NamesGoWithTheirGame) {
  Drag({"e2e4"});
  const QString login = records::PersonName();
  Information([&](TGameInfoDlg &dialog) {
    EXPECT_EQ(Child<QLineEdit>(dialog, "EventEdit")->text(), "Kavrin game");
    EXPECT_EQ(Child<QLineEdit>(dialog, "WhiteEdit")->text(), login);
    EXPECT_EQ(Child<QComboBox>(dialog, "ResultBox")->currentText(), "*");
    Click(Child<QPushButton>(dialog, "OKBtn"));  // nothing changed
  });
  EXPECT_FALSE(window->Game()->hasOwnTags());
  EXPECT_EQ(window->windowTitle(), "Kavrin");
  EXPECT_EQ(Tip("BHand"), "Black: " + login);

  const QString other = Write("other.pgn", "1. d4 d5 *\n");
  const struct {
    const char *name;
    std::function<void()> replace;
    const char *title;
  } rows[] = {
      {"NewGame", [&] { Key(Qt::Key_N, Qt::AltModifier); }, "Kavrin"},
      {"SetUpPosition",
       [&] {
         Item("Boardsetup1")->trigger();
         Item("OKWhitetomove1")->trigger();
       },
       "Kavrin"},
      {"AnotherFile", [&] { Open(other); }, "Kavrin - other.pgn"},
  };
  for (const auto &row : rows) {
    Information([&](TGameInfoDlg &dialog) {
      TypeInto(dialog, "BlackEdit", "Magnus");
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    EXPECT_EQ(window->windowTitle(), "Kavrin - " + login + " vs Magnus") << row.name;
    EXPECT_EQ(Tip("BHand"), "Black: Magnus") << row.name;
    row.replace();
    EXPECT_EQ(window->windowTitle(), row.title) << row.name;
    EXPECT_EQ(Tip("BHand"), "Black: " + login) << row.name;
    EXPECT_EQ(pgn::scanPgn(CopyGame().toStdString()).at(0).tag("Black"), login.toStdString()) << row.name;
  }
}

// A position without tags of its own, as a FEN or as PGN with only SetUp
// and FEN, is a game of this program's from there: its roster, with the
// start written as before.
TEST_F(TagsTest, APositionAloneHasNoTagsOfItsOwn) {
  const char *const fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 40";
  for (const QString &text : {QString(fen), QString("[SetUp \"1\"]\n[FEN \"%1\"]\n\n40. e4 *\n").arg(fen)}) {
    Paste(text);
    ASSERT_TRUE(messages.seen.empty()) << text.toStdString();
    EXPECT_FALSE(window->Game()->hasOwnTags()) << text.toStdString();
    EXPECT_EQ(window->windowTitle(), "Kavrin") << text.toStdString();
    const pgn::PgnEntry copied = pgn::scanPgn(CopyGame().toStdString()).at(0);
    EXPECT_EQ(copied.tag("Event"), "Kavrin game") << text.toStdString();
    EXPECT_EQ(copied.tag("White"), records::PersonName().toStdString()) << text.toStdString();
    EXPECT_EQ(copied.tag("SetUp"), "1") << text.toStdString();
    EXPECT_EQ(copied.tag("FEN"), fen) << text.toStdString();
  }
}

// A date not known: the dialog shows it as PGN writes it, and a date emptied
// is taken, without a word, as one not known, written "????.??.??" and shown
// so again. The Result shown is the game's; the one chosen is kept.
TEST_F(TagsTest, AnEmptyDateIsOneNotKnown) {
  const struct {
    const char *name;
    const char *pasted;  // "" for a game played here
    const char *white;
  } rows[] = {
      {"APastedGameWithoutADate", "[Event \"Club\"]\n[White \"alice\"]\n[Black \"bob\"]\n\n1. e4 e5 *\n", "alice"},
      {"AGamePlayedHere", "", nullptr},
  };
  for (const auto &row : rows) {
    const QString today = QDate::currentDate().toString("yyyy.MM.dd");
    if (*row.pasted) {
      Paste(row.pasted);
    } else {
      Key(Qt::Key_N, Qt::AltModifier);
      Drag({"e2e4", "e7e5"});
    }
    ASSERT_TRUE(messages.seen.empty()) << row.name;
    const QString white = row.white ? QString(row.white) : records::PersonName();
    Information([&](TGameInfoDlg &dialog) {
      const QString date = Child<QLineEdit>(dialog, "DateEdit")->text();
      if (*row.pasted)
        EXPECT_EQ(date, "????.??.??") << row.name;
      else
        EXPECT_TRUE(date == today || date == QDate::currentDate().toString("yyyy.MM.dd")) << date.toStdString();
      auto *result = Child<QComboBox>(dialog, "ResultBox");
      EXPECT_EQ(result->currentText(), "*") << row.name;
      TypeInto(dialog, "DateEdit", "");
      result->setFocus();
      QTest::keyClick(result, Qt::Key_Home);  // "1-0", the first
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    EXPECT_TRUE(messages.seen.empty()) << row.name;
    Information([&](TGameInfoDlg &dialog) {
      EXPECT_EQ(Child<QLineEdit>(dialog, "DateEdit")->text(), "????.??.??") << row.name;
      EXPECT_EQ(Child<QComboBox>(dialog, "ResultBox")->currentText(), "1-0") << row.name;
      Click(Child<QPushButton>(dialog, "CancelBtn"));
    });
    const QString saved = dir.filePath(QString(row.name) + ".pgn");
    SaveAs(saved);
    const pgn::PgnEntry file = pgn::scanPgn(Read(saved).toStdString()).at(0);
    EXPECT_EQ(file.tag("Date"), "????.??.??") << row.name;
    EXPECT_EQ(file.tag("Result"), "1-0") << row.name;
    EXPECT_EQ(file.result, "1-0") << row.name;
    EXPECT_EQ(file.tag("White"), white.toStdString()) << row.name;
    EXPECT_EQ(file.moves.size(), 2u) << row.name;
  }
}

// After a decision Game information shows its result; a Result chosen there
// afterwards is the one kept and written, as for a game ended on the board.
TEST_F(TagsTest, AResultChosenAfterADecision) {
  const struct {
    const char *name, *decision, *hint, *result;
    int down;  // from the first result, "1-0"
    const char *chosen;
  } rows[] = {
      {"Resigned", "Resign1", "Black resigns. White wins.", "1-0", 2, "1/2-1/2"},
      {"Agreed", "OfferDraw1", "Draw agreed.", "1/2-1/2", 1, "0-1"},
  };
  for (const auto &row : rows) {
    Key(Qt::Key_N, Qt::AltModifier);
    Drag({"e2e4"});
    ClickInGameMenu(row.decision);  // asked, and answered Yes
    ASSERT_EQ(Text("LHint"), row.hint) << row.name;
    Information([&](TGameInfoDlg &dialog) {
      auto *result = Child<QComboBox>(dialog, "ResultBox");
      EXPECT_EQ(result->currentText(), QString(row.result)) << row.name;
      result->setFocus();
      QTest::keyClick(result, Qt::Key_Home);
      for (int i = 0; i < row.down; ++i) QTest::keyClick(result, Qt::Key_Down);
      ASSERT_EQ(result->currentText(), QString(row.chosen));
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    Information([&](TGameInfoDlg &dialog) {
      EXPECT_EQ(Child<QComboBox>(dialog, "ResultBox")->currentText(), QString(row.chosen)) << row.name;
      Click(Child<QPushButton>(dialog, "CancelBtn"));
    });
    const QString saved = dir.filePath(QString(row.name) + ".pgn");
    SaveAs(saved);
    const pgn::PgnEntry file = pgn::scanPgn(Read(saved).toStdString()).at(0);
    EXPECT_EQ(file.tag("Result"), row.chosen) << row.name;
    EXPECT_EQ(file.result, row.chosen) << row.name;
    EXPECT_EQ(Text("LHint"), row.hint) << "the board's words stay";
  }
}

TEST(PgnDate, Shapes) {
  const struct {
    const char *date;
    bool valid;
  } rows[] = {{"2024.05.17", true},  {"2024.05.??", true},  {"????.??.??", true},  {"19??.??.??", true},
              {"2024-05-17", false}, {"2024.5.17", false},  {"24.05.17", false},   {"2024.05.17\n", false},
              {"", false},           {"2024.05.1x", false}, {" 2024.05.17", false}};
  for (const auto &row : rows) EXPECT_EQ(records::IsPgnDate(row.date), row.valid) << row.date;
}

}  // namespace
