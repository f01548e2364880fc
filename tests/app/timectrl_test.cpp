// The time controls dialog, opened as the "&Time limits..." command opens it
// and clicked as a person clicks it.
#include "TimeCtrl.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <atomic>
#include <cstring>
#include <thread>

#include "ChessTimer.h"
#include "Config.h"
#include "Fen.h"
#include "Options.h"
#include "app_support.h"
#include "dialog_support.h"
#include "platform/Help.h"
#include "platform/System.h"
#include "quillon.h"

namespace {

constexpr int64_t Now = 500000;

QByteArray ConfigBytes() { return QByteArray(reinterpret_cast<const char *>(&Config), sizeof(Config)); }

// A quiet middlegame, far from the opening book.
// Types `value` over what a spin box holds, as a person does: everything in
// it selected, the number typed.
void TypeInto(QSpinBox *box, int value) {
  ASSERT_NE(box, nullptr);
  box->selectAll();
  QTest::keyClicks(box, QString::number(value));
  EXPECT_EQ(box->value(), value) << box->objectName().toStdString();
}

void SetQuietPosition() {
  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w", position, fenError))
      << fenError;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
}

// Depth of a search that ends by itself at the engine's depth limit.
int SearchedDepth() {
  SetQuietPosition();
  uint8_t status = 0;
  Think(INT32_MAX, &status);
  char text[16] = {};
  int16_t depth = 0;
  GetCurrentMove(text, sizeof(text), &depth);
  return depth;
}

class TimeControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&Config, 0, sizeof(Config));
    ApplyConfigDefaults(Config);
    platform::SetTickSource([] { return Now; });
    SetMaxDepth(-1);
  }
  void TearDown() override {
    platform::SetTickSource({});
    SetMaxDepth(-1);
  }

  QLabel LLimit;  // the main window's label of the time control

  // Opens the dialog, lets `act` work on it and returns whether it was confirmed.
  bool Run(std::function<void(TPagesDlg &)> act, int64_t &deadline) {
    WhenShown<TPagesDlg>(std::move(act));
    LLimit.setText(QStringLiteral("stale"));
    return RunTimeControlsDialog(nullptr, deadline, &LLimit);
  }
  bool Run(std::function<void(TPagesDlg &)> act) {
    int64_t deadline = 0;
    return Run(std::move(act), deadline);
  }
};

TEST_F(TimeControlsTest, ShowsTheDefaultsAndKeepsThemOnOK) {
  const QByteArray before = ConfigBytes();
  EXPECT_TRUE(Run([](TPagesDlg &dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Time controls...");
    EXPECT_EQ(dialog.size(), QSize(358, 369));
    auto *pages = dialog.findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Time Limits");
    EXPECT_EQ(pages->tabText(1), "Clocks");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "BMoveTime")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit1")->value(), 1);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit2")->value(), 30);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit3")->value(), 40);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit4")->value(), 120);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit5")->value(), 0);
    SaveScreenshot(dialog, QStringLiteral("time-controls"));
    Click(Child<QPushButton>(dialog, "OKBtn"));
  }));
  EXPECT_EQ(ConfigBytes(), before);
  EXPECT_EQ(LLimit.text(), "1 sec/move");
}

TEST_F(TimeControlsTest, ButtonsTextsTagsAndRanges) {
  const struct {
    const char *button, *text;
    uint8_t tag;
  } buttons[] = {
      {"BMoveTime", "&Move time", 1}, {"BGametime", "&Game time", 0},    {"BNoLimit", "&No limit", 3},
      {"BPly", "&Max depth", 4},      {"BControl", "&Control after", 5},
  };
  for (const auto &row : buttons) {
    Config.TimeControlKind = MoveTime;
    EXPECT_TRUE(Run([&row](TPagesDlg &dialog) {
      auto *button = Child<QRadioButton>(dialog, row.button);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), row.text);
      Click(button);
      EXPECT_TRUE(button->isChecked());
      EXPECT_EQ(dialog.Copy().TimeControlKind, row.tag);
      EXPECT_EQ(Config.TimeControlKind, MoveTime) << "only OK stores the kind";
      Click(Child<QPushButton>(dialog, "OKBtn"));
    }));
    EXPECT_EQ(Config.TimeControlKind, row.tag) << row.button;
    EXPECT_EQ(LLimit.text(), TimeControlText(Config)) << row.button;
  }

  const struct {
    const char *spin;
    int minimum, maximum;
  } ranges[] = {
      {"SpinEdit1", 1, 1000}, {"SpinEdit2", 1, 1000}, {"SpinEdit3", 15, 100},
      {"SpinEdit4", 1, 240},  {"SpinEdit5", 0, 23},
  };
  Run([&ranges](TPagesDlg &dialog) {
    for (const auto &row : ranges) {
      auto *spin = Child<QSpinBox>(dialog, row.spin);
      ASSERT_NE(spin, nullptr);
      EXPECT_EQ(spin->minimum(), row.minimum) << row.spin;
      EXPECT_EQ(spin->maximum(), row.maximum) << row.spin;
    }
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
}

TEST_F(TimeControlsTest, KindWithoutButtonShowsNoneAndOKKeepsIt) {
  for (uint8_t kind : {uint8_t{2}, uint8_t{6}, uint8_t{255}}) {
    Config.TimeControlKind = kind;
    EXPECT_TRUE(Run([](TPagesDlg &dialog) {
      for (QRadioButton *button : dialog.findChildren<QRadioButton *>())
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
      Click(Child<QPushButton>(dialog, "OKBtn"));
    }));
    EXPECT_EQ(Config.TimeControlKind, kind);
    EXPECT_EQ(LLimit.text(), kind == MatchOpponent ? "" : "Unknown");
  }
}

TEST_F(TimeControlsTest, ValuesFromTheFileAreBroughtIntoRange) {
  Config.MoveSeconds = 0;
  Config.GameMinutes = 5000;
  Config.ControlMoves = -7;
  Config.ControlMinutes = 241;
  Config.MaxDepthPlies = 40;
  EXPECT_TRUE(Run([](TPagesDlg &dialog) {
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit1")->value(), 1);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit2")->value(), 1000);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit3")->value(), 15);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit4")->value(), 240);
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit5")->value(), 23);
    Click(Child<QPushButton>(dialog, "OKBtn"));
  }));
  EXPECT_EQ(Config.MoveSeconds, 1);
  EXPECT_EQ(Config.GameMinutes, 1000);
  EXPECT_EQ(Config.ControlMoves, 15);
  EXPECT_EQ(Config.ControlMinutes, 240);
  EXPECT_EQ(Config.MaxDepthPlies, 23);
}

TEST_F(TimeControlsTest, TypedValuesAndEmptyEntries) {
  EXPECT_TRUE(Run([](TPagesDlg &dialog) {
    auto *moves = Child<QSpinBox>(dialog, "SpinEdit3");
    auto *minutes = Child<QSpinBox>(dialog, "SpinEdit4");
    auto *seconds = Child<QSpinBox>(dialog, "SpinEdit1");
    Click(Child<QRadioButton>(dialog, "BControl"));
    moves->selectAll();
    QTest::keyClicks(moves, "25");
    minutes->selectAll();
    QTest::keyClicks(minutes, "90");
    seconds->clear();  // nothing is a number: read as the minimum
    Click(Child<QPushButton>(dialog, "OKBtn"));
  }));
  EXPECT_EQ(Config.TimeControlKind, MovesInMinutes);
  EXPECT_EQ(Config.ControlMoves, 25);
  EXPECT_EQ(Config.ControlMinutes, 90);
  EXPECT_EQ(Config.MoveSeconds, 1);
  EXPECT_EQ(LLimit.text(), "25 moves in 90 min");
}

TEST_F(TimeControlsTest, CancelStoresNothing) {
  const QByteArray before = ConfigBytes();
  int64_t deadline = NoDeadline;
  EXPECT_FALSE(Run(
      [](TPagesDlg &dialog) {
        Click(Child<QRadioButton>(dialog, "BGametime"));
        TypeInto(Child<QSpinBox>(dialog, "SpinEdit2"), 5);
        Click(Child<QPushButton>(dialog, "CancelBtn"));
      },
      deadline));
  EXPECT_EQ(ConfigBytes(), before);
  EXPECT_EQ(deadline, NoDeadline);
  EXPECT_EQ(LLimit.text(), "1 sec/move") << "refreshed on Cancel too";

  // Escape is Cancel too.
  EXPECT_FALSE(Run([](TPagesDlg &dialog) {
    Click(Child<QRadioButton>(dialog, "BNoLimit"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }));
  EXPECT_EQ(ConfigBytes(), before);
}

// The clocks page: counting down and the increment, off at first, kept in a
// file of our own beside the record, which stays byte for byte as it was.
TEST_F(TimeControlsTest, TheClocksPageIsKeptBesideTheRecord) {
  QTemporaryDir dir;
  SetConfigPath(dir.filePath("kavrin.cfg"));
  LoadOptions();
  const QByteArray before = ConfigBytes();
  EXPECT_TRUE(Run([](TPagesDlg &dialog) {
    ClickTab(dialog.findChild<QTabWidget *>(), "Clocks");
    auto *box = Child<QCheckBox>(dialog, "CountDownBox");
    auto *increment = Child<QSpinBox>(dialog, "IncrementEdit");
    EXPECT_EQ(box->text(), "Clocks count &down");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(increment->isEnabled()) << "an increment needs clocks that count down";
    EXPECT_EQ(increment->value(), 0);
    EXPECT_EQ(increment->maximum(), MaxIncrementSeconds);
    Click(box);
    EXPECT_TRUE(increment->isEnabled());
    TypeInto(increment, 3);
    SaveScreenshot(dialog, QStringLiteral("time-controls-clocks"));
    Click(Child<QPushButton>(dialog, "OKBtn"));
  }));
  EXPECT_EQ(ConfigBytes(), before);
  EXPECT_EQ(Options().clocks, (TClockOptions{true, 3000}));
  Options() = {};
  LoadOptions();
  EXPECT_EQ(Options().clocks, (TClockOptions{true, 3000})) << "read back at the next start";

  // Cancel keeps nothing of the page.
  EXPECT_FALSE(Run([](TPagesDlg &dialog) {
    ClickTab(dialog.findChild<QTabWidget *>(), "Clocks");
    Click(Child<QCheckBox>(dialog, "CountDownBox"));
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  }));
  LoadOptions();
  EXPECT_EQ(Options().clocks, (TClockOptions{true, 3000}));
  Options() = {};
  SetConfigPath(OwnConfigPath());
}

// The increment as the options file holds it: seconds, with tenths where a
// benchmark wrote them, within the page's range; anything else leaves none.
TEST_F(TimeControlsTest, TheIncrementIsReadInItsRange) {
  QTemporaryDir dir;
  SetConfigPath(dir.filePath("kavrin.cfg"));
  const struct {
    const char *text;
    int32_t ms;
  } rows[] = {{"2", 2000}, {"0.1", 100}, {" 1.5 ", 1500}, {"-5", 0}, {"1e9", MaxIncrementSeconds * 1000},
              {"nan", 0},  {"inf", 0},   {"abc", 0},      {"", 0},   {"3,5", 0}};
  int folder = 0;
  for (const auto &row : rows) {
    // A folder each: QSettings may keep a file it read within the same second.
    QDir(dir.path()).mkdir(QString::number(++folder));
    SetConfigPath(dir.filePath(QStringLiteral("%1/kavrin.cfg").arg(folder)));
    QFile file(OptionsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("[Clocks]\nCountDown=true\nIncrementSeconds=") + row.text + '\n');
    file.close();
    LoadOptions();
    EXPECT_EQ(Options().clocks.incrementMs, row.ms) << row.text;
  }
  // A tenth is written back as it was read.
  Options().clocks.incrementMs = 100;
  QString error;
  ASSERT_TRUE(SaveOptions(error)) << error.toStdString();
  LoadOptions();
  EXPECT_EQ(Options().clocks.incrementMs, 100);
  Options() = {};
  SetConfigPath(OwnConfigPath());
}

// What a confirmed or cancelled dialog does to a search that runs or is wanted.
struct DeadlineCase {
  const char *name;
  int64_t before;
  const char *button;
  bool confirm;
  int64_t after;
};

void PrintTo(const DeadlineCase &row, std::ostream *out) { *out << row.name; }

class DeadlineTest : public TimeControlsTest, public ::testing::WithParamInterface<DeadlineCase> {};

TEST_P(DeadlineTest, FollowsTheNewKind) {
  const DeadlineCase &row = GetParam();
  int64_t deadline = row.before;
  EXPECT_EQ(Run(
                [&row](TPagesDlg &dialog) {
                  Click(Child<QRadioButton>(dialog, row.button));
                  Click(Child<QPushButton>(dialog, row.confirm ? "OKBtn" : "CancelBtn"));
                },
                deadline),
            row.confirm);
  EXPECT_EQ(deadline, row.after);
}

INSTANTIATE_TEST_SUITE_P(TimeControls, DeadlineTest,
                         ::testing::Values(
                             // The engine thinks for its move: no limit lifts the deadline; a timed kind keeps it.
                             DeadlineCase{"NoLimitDuringEngineMove", 123456, "BNoLimit", true, NoDeadline},
                             DeadlineCase{"GameTimeDuringEngineMove", 123456, "BGametime", true, 123456},
                             // Analysis or Think: a timed kind ends the search now, so its move is played.
                             DeadlineCase{"MoveTimeDuringAnalysis", NoDeadline, "BMoveTime", true, Now},
                             DeadlineCase{"MaxDepthDuringAnalysis", NoDeadline, "BPly", true, Now},
                             DeadlineCase{"ControlDuringAnalysis", NoDeadline, "BControl", true, Now},
                             DeadlineCase{"NoLimitDuringAnalysis", NoDeadline, "BNoLimit", true, NoDeadline},
                             // No search, or no confirmation: nothing changes.
                             DeadlineCase{"NoSearch", 0, "BNoLimit", true, 0},
                             DeadlineCase{"NoSearchTimed", 0, "BMoveTime", true, 0},
                             DeadlineCase{"CancelDuringAnalysis", NoDeadline, "BMoveTime", false, NoDeadline},
                             DeadlineCase{"CancelDuringEngineMove", 123456, "BNoLimit", false, 123456}),
                         [](const ::testing::TestParamInfo<DeadlineCase> &row) { return row.param.name; });

TEST_F(TimeControlsTest, DepthLimitFollowsTheKindEvenOnCancel) {
  Config.TimeControlKind = MaxDepth;
  Config.MaxDepthPlies = 2;
  // Cancel re-applies the stored limit.
  EXPECT_FALSE(Run([](TPagesDlg &dialog) {
    EXPECT_TRUE(Child<QRadioButton>(dialog, "BPly")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(dialog, "SpinEdit5")->value(), 2);
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  }));
  EXPECT_EQ(SearchedDepth(), 2);
  EXPECT_EQ(LLimit.text(), "2 Ply limit");

  // OK with a new depth.
  EXPECT_TRUE(Run([](TPagesDlg &dialog) {
    auto *plies = Child<QSpinBox>(dialog, "SpinEdit5");
    plies->selectAll();
    QTest::keyClicks(plies, "3");
    Click(Child<QPushButton>(dialog, "OKBtn"));
  }));
  EXPECT_EQ(Config.MaxDepthPlies, 3);
  EXPECT_EQ(SearchedDepth(), 3);

  // Depth 0 is "as deep as the engine goes", like every other kind: the
  // search then passes depth 3 and is stopped from outside.
  for (const char *button : {"BPly", "BMoveTime"}) {
    EXPECT_TRUE(Run([button](TPagesDlg &dialog) {
      TypeInto(Child<QSpinBox>(dialog, "SpinEdit5"), 0);
      Click(Child<QRadioButton>(dialog, button));
      Click(Child<QPushButton>(dialog, "OKBtn"));
    }));
    SetQuietPosition();
    std::atomic<bool> finished = false;
    std::thread search([&finished] {
      uint8_t status = 0;
      Think(INT32_MAX, &status);
      finished = true;
    });
    int16_t depth = 0;
    for (int i = 0; i < 6000 && depth <= 3 && !finished; ++i) {
      char text[16] = {};
      GetCurrentMove(text, sizeof(text), &depth);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (!finished) AbortSearch();
    search.join();
    EXPECT_GT(depth, 3) << button;
  }
}

TEST_F(TimeControlsTest, ConfirmedDuringASearchReachesIt) {
  // An analysis search runs without a deadline and without a depth limit.
  SetQuietPosition();
  std::atomic<bool> finished = false;
  std::thread search([&finished] {
    uint8_t status = 0;
    Think(INT32_MAX, &status);
    finished = true;
  });
  int64_t deadline = NoDeadline;
  // A depth limit of one ply chosen meanwhile ends it by itself, and the
  // deadline tells the window to play its move.
  EXPECT_TRUE(Run(
      [](TPagesDlg &dialog) {
        Click(Child<QRadioButton>(dialog, "BPly"));
        TypeInto(Child<QSpinBox>(dialog, "SpinEdit5"), 1);
        Click(Child<QPushButton>(dialog, "OKBtn"));
      },
      deadline));
  EXPECT_EQ(deadline, Now);
  // Up to a minute, a bound that only matters when the limit is lost.
  for (int i = 0; i < 6000 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(finished) << "the depth limit did not reach the running search";
  while (!finished) AbortSearch();
  search.join();
}

TEST_F(TimeControlsTest, F1OpensTheHelpAtTheTimeControls) {
  Run([](TPagesDlg &dialog) {
    // Keys reach the window the user works in: the dialog, once it is active.
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
  ASSERT_NE(platform::HelpWindow(), nullptr);
  EXPECT_EQ(platform::HelpWindow()->source().fragment(), "context-502");
  platform::HelpWindow()->close();
}

}  // namespace
