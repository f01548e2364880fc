// Another engine in the window's seat, driven as a person drives the window:
// Debian's Stockfish playing, analysing and forced by Space, and the fake
// engine misbehaving on purpose, each fault leaving the game as it was with
// the built-in engine taking over.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EngineSeat.h"
#include "GameControl.h"
#include "TimeCtrl.h"
#include "dialog_support.h"
#include "engines/EngineDlg.h"
#include "engines/Uci.h"
#include "engines/UciEngine.h"
#include "platform/System.h"
#include "window_support.h"

using namespace window;
using engines::EngineChoice;
using engines::EngineEntry;
using engines::EngineSettings;

namespace {

const QString FakeEngine = QStringLiteral(KAVRIN_FAKE_UCI);

EngineEntry Fake(const QStringList &arguments, const QString &name = QStringLiteral("Trouble")) {
  return {name, engines::JoinCommand(QStringList{FakeEngine} + arguments), {}, true};
}

QString Stockfish() {
  return QStandardPaths::findExecutable(QStringLiteral("stockfish"), engines::EngineSearchFolders());
}

// An engine's answers wait for these bounds only when the program is wrong:
// a loaded machine or a sanitizer build may take many times the usual time.
constexpr int EngineAnswerMs = 60000;

std::vector<MoveRecord> LegalMoves() {
  std::vector<MoveRecord> moves(450);
  const MoveRecord any{};
  GetValidMoves(&any, moves.data(), 449);
  std::vector<MoveRecord> legal;
  for (const MoveRecord &move : moves) {
    if (move.piece == 0) break;
    legal.push_back(move);
  }
  return legal;
}

}  // namespace

// The window with its engine settings in a folder of its own, so that a
// choice made here reaches no other test.
class SeatTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetConfigPath(folder.filePath("kavrin.cfg"));
    qputenv("KAVRIN_FAKE_LOG", QFile::encodeName(folder.filePath("fake.log")));
  }
  void TearDown() override {
    WindowTest::TearDown();
    qunsetenv("KAVRIN_FAKE_LOG");
  }
  void Choose(const EngineEntry &entry, const EngineSettings &settings = {}) {
    EngineChoice choice;
    choice.added << entry;
    choice.chosen = entry.name;
    choice.settings = settings;
    // A program that cannot start fails at once, and the seat is the built-in engine's again.
    window->Game()->seat()->SetChoice(choice, entry);
  }
  // Stockfish behind a shell loop that writes down each line the program
  // tells it before passing it on, so that a test reads the time it was
  // given rather than timing its answers.
  void ChooseStockfish() {
    if (Stockfish().isEmpty()) GTEST_SKIP() << "stockfish is not installed (scripts/deps.sh installs it)";
    const QString told = folder.filePath("stockfish.log");
    Choose({"stockfish",
            engines::JoinCommand({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                  QStringLiteral("while IFS= read -r line; do printf '%s\\n' \"$line\" >>\"$0\"; "
                                                 "printf '%s\\n' \"$line\"; done | \"$1\""),
                                  told, Stockfish()}),
            {},
            false},
           EngineSettings{true, 1350, 1, 16});
  }
  QStringList ToldStockfish() {
    QFile file(folder.filePath("stockfish.log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // Waits for several ticks of the window's timer, which plays a move whose
  // time is up: whatever was due by now has had its chance.
  void WaitForTheWindowsTimer(int ticks = 4) {
    QSignalSpy timer(window->findChild<QTimer *>("Timer1"), &QTimer::timeout);
    EXPECT_TRUE(WaitFor([&] { return timer.size() >= ticks; }, EngineAnswerMs));
  }
  QStringList Told() {
    QFile file(folder.filePath("fake.log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // The person's move with the mouse, then the engine's answer.
  void PlayAndWaitForAnswer(const char *move, int waitMs = EngineAnswerMs) {
    Drag({move});
    const int after = window->Game()->halfMoveCount();
    ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() > after || window->Game()->gameOver(); }, waitMs))
        << "no answer to " << move;
  }
  QString Warnings() {
    QStringList texts;
    for (const platform::MessageRequest &request : messages.seen)
      if (request.icon == platform::MessageIcon::Warning) texts << request.text;
    return texts.join('|');
  }
  // What the window shows agrees with the built-in engine's game.
  void ExpectInStep() {
    EXPECT_EQ(BoardDifference(*board), "");
    EXPECT_EQ(window->Game()->halfMoveCount(), static_cast<int>(window->Game()->moves().size()));
    EXPECT_EQ(window->Game()->turnSide(), GetPlayer());
  }

  // Kavrin Black against the engine at a second a move: the person plays the
  // legal move `pick` chooses among them, and each answer comes after the
  // engine was given its second, with the window in step after it. (A late
  // answer past the second and the margin shows as a warning.)
  void PlayAgainstTheEngine(int turns, const std::function<size_t(size_t)> &pick) {
    for (int turn = 0; turn < turns && !window->Game()->gameOver(); ++turn) {
      const std::vector<MoveRecord> legal = LegalMoves();
      ASSERT_FALSE(legal.empty());
      const MoveRecord move = legal[pick(legal.size()) % legal.size()];
      if (move.special == 3) AnswerChooser(QUILLON_QUEEN);
      const int before = window->Game()->halfMoveCount();
      DragMove(*board, {move.fromFile, move.fromRank}, {move.toFile, move.toRank});
      ASSERT_EQ(window->Game()->halfMoveCount(), before + 1);
      if (window->Game()->gameOver()) break;
      ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == before + 2 || window->Game()->gameOver(); },
                          EngineAnswerMs))
          << "the engine answers";
      // What is left of its second when the search starts, never more.
      QString gone;
      for (const QString &line : ToldStockfish())
        if (line.startsWith("go")) gone = line;
      const QRegularExpressionMatch movetime = QRegularExpression("^go movetime (\\d+)$").match(gone);
      ASSERT_TRUE(movetime.hasMatch()) << gone.toStdString();
      EXPECT_GT(movetime.captured(1).toInt(), 0) << gone.toStdString();
      EXPECT_LE(movetime.captured(1).toInt(), 1000) << "its second, and no more";
      ExpectInStep();
    }
  }

  QTemporaryDir folder;
};

TEST_F(SeatTest, ThePlayersMenuChoosesTheEngineAndKeepsTheChoice) {
  EngineChoice start;
  start.added << Fake({"good", "e7e5"}, "Mine");
  window->Game()->seat()->SetChoice(start, {});
  ASSERT_FALSE(window->Game()->seat()->External());
  const auto choose = [&](const QString &caption) {
    WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
      ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, EngineAnswerMs));
      auto *list = Child<QListWidget>(dialog, "EngineList");
      const QList<QListWidgetItem *> rows = list->findItems(caption, Qt::MatchExactly);
      ASSERT_EQ(rows.size(), 1) << caption.toStdString();
      list->setCurrentItem(rows.first());
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    Item("Engine1")->trigger();
  };
  choose("Mine");
  ASSERT_TRUE(window->Game()->seat()->External());
  EXPECT_EQ(engines::LoadEngineChoice().chosen, "Mine") << "kept for the next run";
  // It plays Black at once, and the game record names it as it names itself.
  Item("KavrinBlack2")->trigger();
  PlayAndWaitForAnswer("e2e4");
  EXPECT_EQ(Cell(0, 2), " e5");
  EXPECT_TRUE(window->Game()->gamePgnText().contains("[Black \"Fake good\"]"))
      << window->Game()->gamePgnText().toStdString();
  choose("Quillon (built in)");
  EXPECT_FALSE(window->Game()->seat()->External());
  EXPECT_EQ(engines::LoadEngineChoice().chosen, "");
  EXPECT_EQ(Warnings(), "");
}

// The built-in engine's strength, limited in Players -> Engine...: offered,
// kept for the next run, shown again, and played at: one-ply searches, and
// with the seed held the same answers to the same moves in a new game.
TEST_F(SeatTest, TheBuiltInEngineLimitedInTheDialogPlaysAtItsLevel) {
  const auto edit = [&](const std::function<void(QCheckBox *, QSpinBox *, QLabel *)> &act) {
    WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
      ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, EngineAnswerMs));
      auto *list = Child<QListWidget>(dialog, "EngineList");
      list->setCurrentItem(list->findItems("Quillon (built in)", Qt::MatchExactly).value(0));
      act(Child<QCheckBox>(dialog, "LimitBox"), Child<QSpinBox>(dialog, "StrengthEdit"),
          Child<QLabel>(dialog, "LevelText"));
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    Item("Engine1")->trigger();
  };
  edit([](QCheckBox *limit, QSpinBox *level, QLabel *text) {
    EXPECT_TRUE(limit->isEnabled()) << "offered for the built-in engine";
    EXPECT_FALSE(limit->isChecked());
    EXPECT_FALSE(level->isEnabled()) << "until the strength is limited";
    EXPECT_EQ(level->minimum(), 1);
    EXPECT_EQ(level->maximum(), 10);
    EXPECT_EQ(level->value(), 10);
    EXPECT_EQ(text->text(), "10 \u2014 full strength");
    // On its box: the row is as wide as the dialog, the box and its words are not.
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->height() / 2, limit->height() / 2));
    EXPECT_TRUE(level->isEnabled());
    level->setFocus();
    level->selectAll();
    QTest::keyClicks(level, "1");
    EXPECT_EQ(text->text(), "1 \u2014 beginner");
  });
  EXPECT_FALSE(window->Game()->seat()->External());
  EXPECT_EQ(window->Game()->seat()->Choice().BuiltInLevel(), 1);
  const EngineChoice kept = engines::LoadEngineChoice();
  EXPECT_TRUE(kept.builtInLimit);
  EXPECT_EQ(kept.builtInLevel, 1) << "kept for the next run";
  edit([](QCheckBox *limit, QSpinBox *level, QLabel *text) {
    EXPECT_TRUE(limit->isChecked()) << "shown again as chosen";
    EXPECT_EQ(level->value(), 1);
    EXPECT_EQ(text->text(), "1 \u2014 beginner");
  });

  TEngineSeat::SetLevelSeed(4242);
  Config.TimeControlKind = MoveTime;
  Config.MoveSeconds = 1;
  // The person's moves are picked from the legal ones by their place: the same answers give the same game.
  const auto play = [&] {
    SetFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w");
    window->Game()->ResetGame();
    Item("KavrinBlack2")->trigger();
    QStringList answers;
    for (int turn = 0; turn < 8 && !window->Game()->gameOver(); ++turn) {
      const std::vector<MoveRecord> legal = LegalMoves();
      if (legal.empty()) break;
      const MoveRecord move = legal[static_cast<size_t>(turn * 7) % legal.size()];
      if (move.special == 3) AnswerChooser(QUILLON_QUEEN);
      const int before = window->Game()->halfMoveCount();
      DragMove(*board, {move.fromFile, move.fromRank}, {move.toFile, move.toRank});
      if (window->Game()->gameOver()) break;
      EXPECT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == before + 2 || window->Game()->gameOver(); },
                          EngineAnswerMs))
          << "the engine answers";
      const TEngineSeat::Readout readout = window->Game()->seat()->ReadoutOf(80);
      EXPECT_TRUE(readout.current.startsWith("1:")) << "one ply at level 1: " << readout.current.toStdString();
      ExpectInStep();
      answers << engines::uci::Coordinates(window->Game()->moves().back().move);
    }
    return answers;
  };
  const QStringList first = play();
  EXPECT_GE(first.size(), 4);
  EXPECT_EQ(play(), first) << "the same seed, the same game: " << first.join(' ').toStdString();
  TEngineSeat::SetLevelSeed(0);
  EXPECT_EQ(Warnings(), "");
}

// The level is for play: with the built-in engine at level 1, its own moves
// are one-ply searches, but Space (the engine thinking for the side to move)
// and an analysis search as deep as full strength does.
TEST_F(SeatTest, SpaceAndAnalysisSearchAtFullStrengthWhateverTheLevel) {
  WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
    ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, EngineAnswerMs));
    auto *list = Child<QListWidget>(dialog, "EngineList");
    list->setCurrentItem(list->findItems("Quillon (built in)", Qt::MatchExactly).value(0));
    auto *limit = Child<QCheckBox>(dialog, "LimitBox");
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->height() / 2, limit->height() / 2));
    auto *level = Child<QSpinBox>(dialog, "StrengthEdit");
    level->setFocus();
    level->selectAll();
    QTest::keyClicks(level, "1");
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  Item("Engine1")->trigger();
  Activate();
  ASSERT_EQ(window->Game()->seat()->Choice().BuiltInLevel(), 1);
  Config.TimeControlKind = MoveTime;
  Config.MoveSeconds = 1;
  const auto depth = [&] { return window->Game()->seat()->ReadoutOf(80).current.section(':', 0, 0).toInt(); };
  const auto current = [&] { return window->Game()->seat()->ReadoutOf(80).current.toStdString(); };
  // The engine's own move, as Black, at level 1; then the person's turn.
  const auto engineMoves = [&](int halfMoves) {
    Item("KavrinBlack2")->trigger();
    ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == halfMoves && Idle(); }, EngineAnswerMs));
    EXPECT_EQ(depth(), 1) << "one ply at level 1: " << current();
  };
  // A middle game out of the book, whatever the level plays first: a book
  // move would answer at once, with no depth to show.
  SetFen("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b");
  window->Game()->ResetGame();
  ASSERT_NO_FATAL_FAILURE(engineMoves(1));

  // Space in a game of two players: the engine thinks for White, and a second
  // Space plays what it found.
  Item("Twoplayers2")->trigger();
  Key(Qt::Key_Space);
  EXPECT_TRUE(WaitFor([&] { return depth() >= 4; }, EngineAnswerMs)) << current();
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2 && Idle(); }, EngineAnswerMs));

  ASSERT_NO_FATAL_FAILURE(engineMoves(3));
  Item("Analysis2")->trigger();
  EXPECT_TRUE(WaitFor([&] { return depth() >= 4; }, EngineAnswerMs)) << current();
  Item("Twoplayers2")->trigger();
  EXPECT_TRUE(WaitFor([&] { return Idle(); }, EngineAnswerMs));
  EXPECT_EQ(Warnings(), "");
}

// Each level as a person meets it, chosen in Players -> Engine... and played
// with the depth limit of Options -> Time limits at 6 plies: the depth the
// engine shows, and whether it takes a queen left for nothing. A beginner
// now and then overlooks it, a club player (one ply, no oversights) never
// does, and only level 10 searches all 6 plies.
TEST_F(SeatTest, EachLevelPlaysItsOwnStrength) {
  const auto chooseLevel = [&](int level) {
    WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
      ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }));
      auto *list = Child<QListWidget>(dialog, "EngineList");
      list->setCurrentItem(list->findItems("Quillon (built in)", Qt::MatchExactly).value(0));
      auto *limit = Child<QCheckBox>(dialog, "LimitBox");
      if (!limit->isChecked())
        QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->height() / 2, limit->height() / 2));
      auto *spin = Child<QSpinBox>(dialog, "StrengthEdit");
      spin->setFocus();
      spin->selectAll();
      QTest::keyClicks(spin, QByteArray::number(level).constData());
      Click(Child<QPushButton>(dialog, "OKBtn"));
    });
    Item("Engine1")->trigger();
  };
  WhenShown<TPagesDlg>([](TPagesDlg &dialog) {
    Click(Child<QRadioButton>(dialog, "BPly"));
    auto *plies = Child<QSpinBox>(dialog, "SpinEdit5");
    plies->setFocus();
    plies->selectAll();
    QTest::keyClicks(plies, "6");
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  Item("Timelimits1")->trigger();
  ASSERT_EQ(Config.TimeControlKind, MaxDepth);

  const struct {
    int level;
    int depth;  // as the read-out shows it
  } rows[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 3}, {9, 4}, {10, 6}};
  constexpr int Games = 12;
  int overlooked[11] = {};
  for (const auto &row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    chooseLevel(row.level);
    ASSERT_EQ(window->Game()->seat()->Choice().BuiltInLevel(), row.level);
    for (int game = 0; game < Games; ++game) {
      TEngineSeat::SetLevelSeed(static_cast<uint64_t>(game + 1));
      // Black's knight may take White's queen; the kings stand elsewhere in
      // each game, so that each is a new game with its own seed.
      const char *whiteKings[] = {"K7", "1K6", "2K5", "3K4", "4K3", "5K2", "6K1", "7K"};
      const std::string fen =
          std::string(game < 8 ? "4k3" : "k7") + "/8/5n2/3Q4/8/8/8/" + whiteKings[game % 8] + " b - - 0 1";
      SetFen(fen.c_str());
      window->Game()->ResetGame();
      Item("KavrinBlack2")->trigger();
      ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }));
      const QString current = window->Game()->seat()->ReadoutOf(80).current;
      EXPECT_TRUE(current.startsWith(QString::number(row.depth) + ':')) << current.toStdString();
      if (engines::uci::Coordinates(window->Game()->moves().back().move) != "f6d5") ++overlooked[row.level];
      Item("Twoplayers2")->trigger();
    }
  }
  TEngineSeat::SetLevelSeed(0);
  const std::string counts = [&] {
    std::string text;
    for (int level = 1; level <= 10; ++level) text += std::to_string(overlooked[level]) + ' ';
    return text;
  }();
  EXPECT_GE(overlooked[1], Games / 4) << "a beginner overlooks it often: " << counts;
  EXPECT_GE(overlooked[1], overlooked[2]) << counts;
  EXPECT_GE(overlooked[2], overlooked[3]) << counts;
  EXPECT_GE(overlooked[3], overlooked[4]) << counts;
  EXPECT_GT(overlooked[1], overlooked[4]) << counts;
  for (const int level : {5, 7, 8, 9, 10}) EXPECT_EQ(overlooked[level], 0) << "level " << level << ": " << counts;
  EXPECT_LE(overlooked[6], overlooked[4]) << counts;
  EXPECT_EQ(Warnings(), "");
}

// The settings typed for a UCI engine in Players -> Engine... are what the
// engine is told before it plays, and what the dialog shows the next time.
TEST_F(SeatTest, TheSettingsTypedInTheDialogReachTheEngine) {
  EngineChoice start;
  start.added << Fake({"good", "e7e5"}, "Mine");
  window->Game()->seat()->SetChoice(start, {});
  const auto type = [](QSpinBox *spin, const char *text) {
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
  };
  WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
    ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }));
    auto *list = Child<QListWidget>(dialog, "EngineList");
    list->setCurrentItem(list->findItems("Mine", Qt::MatchExactly).value(0));
    auto *limit = Child<QCheckBox>(dialog, "LimitBox");
    ASSERT_TRUE(limit->isEnabled());
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->height() / 2, limit->height() / 2));
    type(Child<QSpinBox>(dialog, "StrengthEdit"), "1234");
    type(Child<QSpinBox>(dialog, "ThreadsEdit"), "3");
    type(Child<QSpinBox>(dialog, "HashEdit"), "32");
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  Item("Engine1")->trigger();
  ASSERT_TRUE(window->Game()->seat()->External());
  Item("KavrinBlack2")->trigger();
  PlayAndWaitForAnswer("e2e4");
  EXPECT_EQ(Cell(0, 2), " e5");
  const QStringList told = Told();
  for (const char *line : {"setoption name Threads value 3", "setoption name Hash value 32",
                           "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1234"})
    EXPECT_TRUE(told.contains(QString::fromLatin1(line))) << line << '\n' << told.join('\n').toStdString();
  const qsizetype go = told.indexOf(QRegularExpression("^go .*"));
  ASSERT_GE(go, 0);
  EXPECT_LT(told.indexOf("setoption name UCI_Elo value 1234"), go) << "told before it searches";
  window->Game()->StopThinking();
  Item("Twoplayers2")->trigger();
  WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
    ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }));
    EXPECT_EQ(Child<QListWidget>(dialog, "EngineList")->currentItem()->text(), "Mine");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "LimitBox")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(dialog, "StrengthEdit")->value(), 1234);
    EXPECT_EQ(Child<QSpinBox>(dialog, "ThreadsEdit")->value(), 3);
    EXPECT_EQ(Child<QSpinBox>(dialog, "HashEdit")->value(), 32);
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
  Item("Engine1")->trigger();
  EXPECT_EQ(Warnings(), "");
}

// On a full disk the choice still takes effect for this run; the file of the
// last run stays whole, and the person is told where and why.
TEST_F(SeatTest, AChoiceThatCannotBeKeptSaysSo) {
  const QString path = engines::EngineSettingsPath();
  EngineChoice start;
  start.added << Fake({"good", "e7e5"}, "Mine");
  QString error;
  ASSERT_TRUE(engines::SaveEngineChoice(start, error));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray old = file.readAll();
  file.close();
  window->Game()->seat()->SetChoice(start, {});
  std::optional<FileSizeLimit> full;  // from the click on OK until the dialog has done
  WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
    ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, EngineAnswerMs));
    auto *list = Child<QListWidget>(dialog, "EngineList");
    const QList<QListWidgetItem *> rows = list->findItems("Mine", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    list->setCurrentItem(rows.first());
    full.emplace(10);
    ASSERT_TRUE(full->set());
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  Item("Engine1")->trigger();
  full.reset();
  EXPECT_TRUE(window->Game()->seat()->External());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
  EXPECT_EQ(Warnings(), "The engine choice could not be saved to " + path + ": File too large");
}

// A program chosen in the middle of a game does not inherit the built-in
// engine's last score: its resignation offer, once declined, is asked again
// after the person's move only while the built-in engine plays.
TEST_F(SeatTest, AProgramChosenMidGameStartsWithoutTheBuiltInScore) {
  QStringList asked;
  const platform::MessageBoxHandler previous =
      platform::SetMessageBoxHandler([&asked](const platform::MessageRequest &request) {
        asked << request.caption;
        return platform::MessageResult::No;
      });
  EngineChoice start;
  start.added << Fake({"hang"}, "Mine");
  window->Game()->seat()->SetChoice(start, {});
  SetFen("4k3/8/8/8/8/8/8/Q3K3 b");
  window->Game()->ResetGame();
  Item("KavrinBlack2")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 1 && Idle(); }, EngineAnswerMs));
  ASSERT_EQ(asked, QStringList{"Kavrin gives up."}) << "the built-in engine offers, and the offer is declined";
  WhenShown<engines::EngineDlg>([&](engines::EngineDlg &dialog) {
    ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, EngineAnswerMs));
    auto *list = Child<QListWidget>(dialog, "EngineList");
    list->setCurrentItem(list->findItems("Mine", Qt::MatchExactly).value(0));
    Click(Child<QPushButton>(dialog, "OKBtn"));
  });
  Item("Engine1")->trigger();
  ASSERT_TRUE(window->Game()->seat()->External());
  asked.clear();
  Drag({"e1e2"});
  EXPECT_EQ(asked, QStringList{}) << "no offer the program did not make";
  EXPECT_EQ(window->Game()->halfMoveCount(), 2) << "the game is kept";
  window->Game()->StopThinking();
  platform::SetMessageBoxHandler(previous);
}

// The game's real history and the time control, in the protocol's words.
// The go command in full, from the window's own clocks: the person takes 7 s
// for 2. Nf3, so a swapped clock or a lost interval shows in the numbers.
TEST_F(SeatTest, TheProgramIsToldTheGameAndTheTimeControl) {
  int64_t now = 5000000;
  platform::SetTickSource([&now] { return now; });
  struct Row {
    uint8_t kind;
    int32_t value;
    const char *go;
  } rows[] = {{MoveTime, 4, "go movetime 4000"},
              {GameTime, 5, "go wtime 293000 btime 300000"},
              {MovesInMinutes, 40, "go wtime 593000 btime 600000 movestogo 40"},
              {MaxDepth, 6, "go depth 6"},
              {MatchOpponent, 0, "go movetime 7000"}};
  Choose(Fake({"good", "e7e5,b8c6"}));
  ASSERT_TRUE(window->Game()->seat()->External());
  Item("KavrinBlack2")->trigger();
  for (const Row &row : rows) {
    Config.TimeControlKind = row.kind;
    if (row.kind == MoveTime) Config.MoveSeconds = row.value;
    if (row.kind == GameTime) Config.GameMinutes = row.value;
    if (row.kind == MovesInMinutes) Config.ControlMinutes = 10, Config.ControlMoves = row.value;
    if (row.kind == MaxDepth) Config.MaxDepthPlies = static_cast<uint16_t>(row.value);
    Item("NewGame1")->trigger();
    PlayAndWaitForAnswer("d2d4");
    const qsizetype before = Told().size();
    now += 7000;
    PlayAndWaitForAnswer("g1f3");
    const QStringList told = Told();
    ASSERT_GE(told.size(), before + 2) << row.go;
    EXPECT_EQ(told[before], "position startpos moves d2d4 e7e5 g1f3") << row.go;
    EXPECT_EQ(told[before + 1], row.go);
  }
  platform::SetTickSource({});
  // From a set-up position the FEN comes first, then the moves since.
  Config.TimeControlKind = MoveTime;
  Choose(Fake({"good", "e8d8"}));
  SetFen("4k3/8/8/8/8/8/4P3/4K3 w");
  window->Game()->ResetGame();
  PlayAndWaitForAnswer("e2e4");
  const QStringList told = Told();
  ASSERT_GE(told.size(), 2);
  EXPECT_EQ(told[told.size() - 2], "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4");
  ExpectInStep();
}

// The program's score gives the read-out and, once its move is played, the
// game status's words, as the built-in engine's value does.
struct ScoreRow {
  const char *name, *score, *value, *check;
  bool offers;
};

void PrintTo(const ScoreRow &row, std::ostream *out) { *out << row.name; }

class SeatScoreTest : public SeatTest, public ::testing::WithParamInterface<ScoreRow> {};

TEST_P(SeatScoreTest, AnnouncesMatesAndOffersToResign) {
  const ScoreRow &row = GetParam();
  Choose(Fake({"good", "e7e5", row.score}));
  Item("KavrinBlack2")->trigger();
  PlayAndWaitForAnswer("e2e4");
  ASSERT_TRUE(WaitFor([&] { return Idle(); }, EngineAnswerMs));
  EXPECT_EQ(Text("LValue"), row.value);
  EXPECT_EQ(Text("CheckL"), row.check);
  const bool asked = !messages.seen.empty() && messages.seen.front().caption == "Kavrin gives up.";
  EXPECT_EQ(asked, row.offers);
  if (row.offers) {
    // Accepted: the move is taken back and the engine's side has resigned.
    EXPECT_TRUE(window->Game()->gameOver());
    EXPECT_EQ(Text("LHint"), " Black resigns. White wins.");
    EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  } else {
    EXPECT_EQ(Cell(0, 2), " e5");
  }
  ExpectInStep();
}

INSTANTIATE_TEST_SUITE_P(SeatScores, SeatScoreTest,
                         ::testing::Values(ScoreRow{"Level", "cp 0", "==", "", false},
                                           ScoreRow{"Pawn", "cp 100", "0.94", "", false},
                                           ScoreRow{"MateInThree", "mate 3", "Mate_3", " Mate in 2", false},
                                           ScoreRow{"Mated", "mate -3", "-Mate_3", "", false},
                                           ScoreRow{"NinePawnsDown", "cp -910", "", "Game Over.", true},
                                           ScoreRow{"NotQuiteNine", "cp -900", "-8.44", "", false}),
                         [](const ::testing::TestParamInfo<ScoreRow> &row) { return std::string(row.param.name); });

// ---- Faults: a message naming the engine, the game kept, the built-in engine on ----

struct FaultRow {
  const char *name;
  QStringList arguments;  // of the fake engine; empty: a program that does not exist
  const char *says;       // part of the message
};

void PrintTo(const FaultRow &row, std::ostream *out) { *out << row.name; }

class SeatFaultTest : public SeatTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(SeatFaultTest, TheBuiltInEngineTakesOverAndTheGameIsKept) {
  const FaultRow &row = GetParam();
  const EngineEntry entry = row.arguments.isEmpty()
                                ? EngineEntry{"Trouble", QDir::temp().filePath("no-such-engine-here"), {}, true}
                                : Fake(row.arguments);
  Item("KavrinBlack2")->trigger();
  Choose(entry);
  const Heartbeat heartbeat;
  Drag({"e2e4"});
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2; }, EngineAnswerMs))
      << "the built-in engine answers";
  EXPECT_EQ(Warnings().count("Trouble"), 1) << Warnings().toStdString();
  EXPECT_TRUE(Warnings().contains(row.says)) << Warnings().toStdString();
  EXPECT_FALSE(window->Game()->seat()->External());
  EXPECT_EQ(Cell(0, 1), " e4") << "the person's move is kept";
  EXPECT_LT(heartbeat.longestPause(), 1000) << "nothing held up the window";
  ExpectInStep();
  // And the game goes on with the built-in engine.
  PlayAndWaitForAnswer("d2d4");
  EXPECT_EQ(window->Game()->halfMoveCount(), 4);
  ExpectInStep();
}

INSTANTIATE_TEST_SUITE_P(SeatFaults, SeatFaultTest,
                         ::testing::Values(FaultRow{"DoesNotStart", {}, "does not start"},
                                           FaultRow{"NeverSaysUciok", {"silent"}, "did not answer \"uci\""},
                                           FaultRow{"CrashesMidGame", {"crash"}, "crashed"},
                                           FaultRow{"Hangs", {"hang"}, "gave no move in its time"},
                                           FaultRow{"PlaysAnIllegalMove", {"illegal"}, "illegal move: e2e5"}),
                         [](const ::testing::TestParamInfo<FaultRow> &row) { return std::string(row.param.name); });

// A flood of info and lines longer than any of the protocol are read safely:
// no fault, and the move is played.
TEST_F(SeatTest, FloodsAndLongLinesAreNoFault) {
  // Time enough to read it all, also in a sanitizer build on a loaded machine.
  Config.MoveSeconds = 120;
  for (const char *mode : {"flood", "long"}) {
    Choose(Fake({mode, "e7e5"}));
    Item("KavrinBlack2")->trigger();
    Item("NewGame1")->trigger();
    const Heartbeat heartbeat;
    PlayAndWaitForAnswer("e2e4", 180000);
    EXPECT_EQ(Cell(0, 2), " e5") << mode;
    EXPECT_EQ(Warnings(), "") << mode;
    EXPECT_TRUE(window->Game()->seat()->External()) << mode;
    EXPECT_LT(heartbeat.longestPause(), 1000) << mode;
    ExpectInStep();
  }
}

// ---- Debian's Stockfish ----

// Kavrin Black with a weakened Stockfish at a second a move, from a position
// it mates in a few moves whatever the person does.
TEST_F(SeatTest, StockfishPlaysAGameToItsEnd) {
  ChooseStockfish();
  Config.TimeControlKind = MoveTime;
  Config.MoveSeconds = 1;
  SetFen("8/8/8/8/8/6q1/P4k2/7K w");
  window->Game()->ResetGame();
  Item("KavrinBlack2")->trigger();
  PlayAgainstTheEngine(40, [](size_t) { return size_t{0}; });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Text("LHint"), "Checkmate! Black wins.");
  EXPECT_EQ(Text("CheckL"), "Game Over.");
  EXPECT_EQ(Warnings(), "");
  EXPECT_TRUE(window->Game()->seat()->External());
}

TEST_F(SeatTest, StockfishAnalysesEveryNewPosition) {
  ChooseStockfish();
  const QRegularExpression value(QStringLiteral("^(==|-?\\d+\\.\\d\\d|-?Mate_\\d+)$"));
  const auto analysing = [&] {
    return WaitFor(
        [&] {
          return window->Game()->seat()->Searching() && value.match(Text("LValue")).hasMatch() &&
                 !Text("LHint").isEmpty() && !Text("LNodes").isEmpty();
        },
        EngineAnswerMs);
  };
  Item("Analysis2")->trigger();
  ASSERT_TRUE(analysing()) << Text("LValue").toStdString();
  // The line is in the program's notation: its first move is one of the position's.
  QStringList texts;
  for (const MoveRecord &move : LegalMoves()) {
    char text[34] = {};
    MoveToStr(&move, text, 12);
    texts << QString::fromLatin1(text);
  }
  const QString first = Text("LHint").left(Text("LHint").indexOf(' ', 1));
  EXPECT_TRUE(texts.contains(first)) << Text("LHint").toStdString();
  EXPECT_TRUE(QRegularExpression("^\\d+:.+").match(Text("CurLabel")).hasMatch()) << Text("CurLabel").toStdString();
  EXPECT_TRUE(SaveScreenshot(*window, QStringLiteral("window-stockfish-analysis")));
  // Restarted after a move, a take-back and a replay.
  int started = window->Game()->searchesStarted();
  Drag({"e2e4"});
  EXPECT_GT(window->Game()->searchesStarted(), started);
  ASSERT_TRUE(analysing());
  started = window->Game()->searchesStarted();
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_GT(window->Game()->searchesStarted(), started);
  ASSERT_TRUE(analysing());
  started = window->Game()->searchesStarted();
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_GT(window->Game()->searchesStarted(), started);
  ASSERT_TRUE(analysing());
  ExpectInStep();
  EXPECT_EQ(Warnings(), "");
}

TEST_F(SeatTest, SpaceThinksAndForcesStockfishsMove) {
  ChooseStockfish();
  // Without a limit the program thinks until Space.
  Config.TimeControlKind = NoLimit;
  Item("KavrinBlack2")->trigger();
  Drag({"e2e4"});
  ASSERT_TRUE(WaitFor([&] { return !Text("LNodes").isEmpty(); }, EngineAnswerMs));
  WaitForTheWindowsTimer();
  EXPECT_EQ(window->Game()->halfMoveCount(), 1) << "still thinking";
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 2; }, EngineAnswerMs)) << "Space forces the move";
  ExpectInStep();
  // On the person's turn Space thinks for them, and again plays what it found.
  Item("Twoplayers2")->trigger();
  Key(Qt::Key_Space);
  ASSERT_TRUE(
      WaitFor([&] { return window->Game()->seat()->Searching() && !Text("LNodes").isEmpty(); }, EngineAnswerMs));
  Key(Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() == 3; }, EngineAnswerMs));
  ExpectInStep();
  EXPECT_EQ(Warnings(), "");
}

// A whole game from the start at a second a move: the person's moves are
// drawn at random from the legal ones, so the weakened Stockfish wins soon.
class SlowSeatTest : public SeatTest {};

TEST_F(SlowSeatTest, StockfishPlaysAWholeGame) {
  ChooseStockfish();
  Config.TimeControlKind = MoveTime;
  Config.MoveSeconds = 1;
  Item("KavrinBlack2")->trigger();
  uint32_t seed = 20;
  PlayAgainstTheEngine(150, [&seed](size_t) {
    seed = seed * 1103515245u + 12345u;
    return size_t{seed >> 16};
  });
  EXPECT_TRUE(window->Game()->gameOver());
  EXPECT_EQ(Warnings(), "");
}

// Clock games at 3 s + 0.1 s a side, counting down, against Debian's
// stockfish at full strength: the test moves for the person with stockfish's
// answers, given the person's clock as it stands, and the program changes
// colour each game. Its side must never run out of time.
class SlowClockTest : public SlowSeatTest {
 protected:
  void PlayClockGames(int games) {
    if (Stockfish().isEmpty()) GTEST_SKIP() << "stockfish is not installed (scripts/deps.sh installs it)";
    Config.TimeControlKind = GameTime;
    Options().clocks = {true, 100, 3000};
    engines::UciEngine opponent({"stockfish", engines::JoinCommand({Stockfish()}), {}, false});
    opponent.setSettings({false, 0, 1, 16});
    opponent.start();
    ASSERT_TRUE(WaitFor([&] { return opponent.isReady(); }, EngineAnswerMs)) << "stockfish starts";
    QSignalSpy answers(&opponent, &engines::ChessEngine::bestMove);
    QObject::connect(&opponent, &engines::ChessEngine::failed,
                     [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    const auto left = [&](int side) {
      return TimeLeft(Config, Options().clocks, window->Game()->clock(side), window->Game()->movesMade(side));
    };
    int lost = 0, drawn = 0, won = 0, personOutOfTime = 0;
    int64_t leastLeft = 3000;
    for (int game = 0; game < games; ++game) {
      const uint8_t program = game % 2 ? QUILLON_BLACK : QUILLON_WHITE;
      Item("NewGame1")->trigger();
      Item(program == QUILLON_WHITE ? "KavrinWhite1" : "KavrinBlack2")->trigger();
      while (!window->Game()->gameOver() && window->Game()->halfMoveCount() < 400) {
        const int before = window->Game()->halfMoveCount();
        // The controller's turn: the engine's own side to move changes as its search goes.
        if (window->Game()->turnSide() == program) {
          ASSERT_TRUE(WaitFor([&] { return window->Game()->halfMoveCount() > before || window->Game()->gameOver(); },
                              EngineAnswerMs))
              << "game " << game << ": the program moves";
          if (window->Game()->halfMoveCount() > before) leastLeft = std::min(leastLeft, left(program));
          continue;
        }
        QStringList moves;
        for (const GameControl::PlayedMove &played : window->Game()->moves())
          moves << engines::uci::Coordinates(played.move);
        opponent.setGame({}, moves);
        answers.clear();
        // A time a move of its own: stockfish's planning at such a short clock,
        // with the test between it and the window, would lose the person's
        // side on time too often to leave long games.
        const int64_t mine = left(program ^ 1);
        opponent.go(
            engines::SearchLimits::MoveTime(std::clamp<int64_t>(mine / 30 + 40, 10, std::max<int64_t>(mine / 4, 10))));
        ASSERT_TRUE(WaitFor([&] { return !answers.isEmpty() || window->Game()->gameOver(); }, EngineAnswerMs))
            << "game " << game << ": stockfish answers";
        if (window->Game()->gameOver()) break;
        const QString answer = answers.first().first().toString();
        std::optional<MoveRecord> chosen;
        for (const MoveRecord &move : LegalMoves())
          if (engines::uci::Coordinates(move) == answer) chosen = move;
        ASSERT_TRUE(chosen.has_value()) << answer.toStdString();
        if (chosen->special == 3) AnswerChooser(QUILLON_QUEEN);
        DragMove(*board, {chosen->fromFile, chosen->fromRank}, {chosen->toFile, chosen->toRank});
        ASSERT_EQ(window->Game()->halfMoveCount(), before + 1) << "game " << game << ": " << answer.toStdString();
      }
      // A search cut off by the end of the game answers late; that answer
      // must not be taken for one of the next game.
      if (opponent.isSearching()) opponent.cancel();
      ASSERT_TRUE(WaitFor([&] { return !opponent.isSearching(); }, EngineAnswerMs));
      const QString over = Text("LHint");
      const bool onTime = window->Game()->lastStatus() == StatusLostOnTime;
      const bool programsFlag = onTime && over.startsWith(program == QUILLON_WHITE ? "White" : "Black");
      EXPECT_FALSE(programsFlag) << "game " << game << ": " << over.toStdString() << '\n'
                                 << window->Game()->gamePgnText().toStdString();
      if (onTime && !programsFlag) ++personOutOfTime;
      const QByteArray result = window->Game()->gamePgnText();
      const bool whiteWon = result.contains("[Result \"1-0\"]"), blackWon = result.contains("[Result \"0-1\"]");
      if (!whiteWon && !blackWon)
        ++drawn;
      else if (whiteWon == (program == QUILLON_WHITE))
        ++won;
      else
        ++lost;
    }
    std::printf(
        "%d games at 3 s + 0.1 s against stockfish: %d won, %d drawn, %d lost; the person's side out of "
        "time %d times; the least the program had left after a move: %lld ms\n",
        games, won, drawn, lost, personOutOfTime, static_cast<long long>(leastLeft));
    EXPECT_LE(personOutOfTime, games / 4) << "the test's own side ran out of time too often for the games to tell";
    EXPECT_EQ(Warnings(), "");
  }
};

TEST_F(SlowClockTest, TheBuiltInEngineKeepsItsTime) { PlayClockGames(20); }

TEST_F(SlowClockTest, AUciEngineKeepsItsTime) {
  Choose({"quillon-uci", engines::JoinCommand({QStringLiteral(KAVRIN_QUILLON_UCI)}), {}, false});
  ASSERT_TRUE(window->Game()->seat()->External());
  PlayClockGames(20);
}
