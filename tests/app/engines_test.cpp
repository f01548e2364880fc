// The engines behind the window: the UCI protocol read from literal lines, the
// client against a fake engine that misbehaves on purpose and against
// Debian's Stockfish, discovery, the kept choice and the Engine dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>
#include <vector>

#include "ChessTimer.h"
#include "Config.h"
#include "EngineSeat.h"
#include "app_support.h"
#include "dialog_support.h"
#include "engines/EngineDlg.h"
#include "engines/EngineList.h"
#include "engines/Uci.h"
#include "engines/UciEngine.h"
#include "platform/System.h"
#include "quillon.h"
#include "wait_support.h"

using namespace engines;

namespace {

const QString FakeEngine = QStringLiteral(KAVRIN_FAKE_UCI);

EngineEntry Fake(const QString &mode, const QString &name = QStringLiteral("Trouble")) {
  EngineEntry entry;
  entry.name = name;
  entry.commandLine = JoinCommand({FakeEngine}) + QLatin1Char(' ') + mode;
  return entry;
}

// A bound on waiting for an engine that only matters when the program is
// wrong: a loaded machine may take many times the usual time.
constexpr int Patience = 60000;

// Types `text` over what a field holds, as a person does: a click into it,
// everything selected, the text typed.
void TypeInto(QWidget *field, const QString &text) {
  ASSERT_NE(field, nullptr);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

// What an engine said through its signals.
struct Listener {
  explicit Listener(ChessEngine &engine) {
    QObject::connect(&engine, &ChessEngine::ready, [this] { ++readies; });
    QObject::connect(&engine, &ChessEngine::bestMove, [this](const QString &move) { moves << move; });
    QObject::connect(&engine, &ChessEngine::failed, [this](const QString &message) { failures << message; });
    QObject::connect(&engine, &ChessEngine::infoChanged, [this] { ++infos; });
  }
  int readies = 0, infos = 0;
  QStringList moves, failures;
  bool settled() const { return !moves.isEmpty() || !failures.isEmpty(); }
};

// Plays a move given in coordinates into the built-in engine's game.
bool PlayInQuillon(const QString &move) {
  std::vector<MoveRecord> moves(450);
  const MoveRecord any{};
  if (GetValidMoves(&any, moves.data(), 449) != QUILLON_OK) return false;
  for (const MoveRecord &record : moves) {
    if (record.piece == 0) break;
    if (uci::Coordinates(record) == move) return SubmitMove(&record) == QUILLON_OK;
  }
  return false;
}

QString Stockfish() { return QStandardPaths::findExecutable(QStringLiteral("stockfish"), EngineSearchFolders()); }

}  // namespace

// ---- The protocol, line by line ----

TEST(UciLines, InfoLinesGiveTheReadouts) {
  struct Case {
    const char *name, *line;
    int depth;
    qint64 nodes;
    bool hasValue;
    int value;
    QStringList pv;
    QString current;
  };
  const QStringList none;
  const Case cases[] = {
      {"centipawns",
       "info depth 12 seldepth 20 score cp 25 nodes 5000 nps 9 pv e2e4 e7e5 g1f3",
       12,
       5000,
       true,
       60,
       {"e2e4", "e7e5", "g1f3"},
       ""},
      {"mateForUs", "info depth 5 score mate 1 pv d1h5", 5, 0, true, 31744, {"d1h5"}, ""},
      {"mateAgainstUs", "info depth 5 score mate -1 pv e1e2", 5, 0, true, -31616, {"e1e2"}, ""},
      {"matedNow", "info depth 0 score mate 0", 0, 0, true, -32000, none, ""},
      {"boundsKeepTheScore", "info depth 3 score cp -100 upperbound", 3, 0, true, -240, none, ""},
      {"currentMove", "info depth 9 currmove g1f3 currmovenumber 2", 9, 0, false, 0, none, "g1f3"},
      {"hugeNumbersClamped", "info depth 99999999999999999999 nodes -5 score cp 99999999999", 0, 0, true, 20000, none,
       ""},
      {"pvStopsAtGarbage", "info pv e2e4 zz e7e5", 0, 0, false, 0, {"e2e4"}, ""},
      {"stringIsText", "info string depth 7 score cp 900", 0, 0, false, 0, none, ""},
      {"secondLineIgnored", "info depth 7 multipv 2 score cp 5 pv d2d4", 0, 0, false, 0, none, ""},
      {"tabsAndReturns", "info\tdepth 4\tscore cp 100\r", 4, 0, true, 240, none, ""},
  };
  for (const Case &c : cases) {
    SearchInfo info;
    EXPECT_TRUE(uci::ParseInfo(c.line, info)) << c.name;
    EXPECT_EQ(info.depth, c.depth) << c.name;
    EXPECT_EQ(info.nodes, c.nodes) << c.name;
    EXPECT_EQ(info.hasValue, c.hasValue) << c.name;
    EXPECT_EQ(info.value, c.value) << c.name;
    EXPECT_EQ(info.line, c.pv) << c.name;
    EXPECT_EQ(info.currentMove, c.current) << c.name;
    EXPECT_EQ(info.unreadable, "") << c.name;
  }
  SearchInfo info;
  EXPECT_FALSE(uci::ParseInfo("bestmove e2e4", info));

  // A score that says nothing is kept as the fault it is, the rest of the line read.
  for (const char *line : {"info depth 3 score cp nodes 40 pv e2e4", "info depth 3 score mate x nodes 40 pv e2e4",
                           "info depth 3 score nodes 40 pv e2e4", "info depth 3 nodes 40 pv e2e4 score"}) {
    SearchInfo read;
    read.hasValue = true;
    read.value = 77;
    EXPECT_TRUE(uci::ParseInfo(line, read)) << line;
    EXPECT_EQ(read.unreadable, line);
    EXPECT_EQ(read.value, 77) << line << ": the value before stays";
    EXPECT_EQ(read.depth, 3) << line;
    EXPECT_EQ(read.nodes, 40) << line;
    EXPECT_EQ(read.line, QStringList{"e2e4"}) << line;
    uci::ParseInfo("info depth 4 score cp 10", read);
    EXPECT_EQ(read.unreadable, line) << "the first such line is kept";
  }
}

// MultiPV: the second and third lines each in a place of their own, the best
// line's read-outs untouched by them, and lines beyond the third dropped.
TEST(UciLines, FurtherPrincipalLinesKeepTheirOwnPlaces) {
  SearchInfo info;
  for (const char *line : {"info depth 9 multipv 1 score cp 31 nodes 900 nps 4500 pv e2e4 e7e5",
                           "info depth 9 multipv 3 score mate -2 nodes 950 pv g1f3",
                           "info depth 9 multipv 2 score cp 12 nodes 990 nps 9 currmove d2d4 pv d2d4 d7d5",
                           "info depth 9 multipv 4 score cp 1 pv a2a3", "info depth 9 multipv 99999999999999 pv h2h3",
                           "info depth 9 multipv x pv b2b3", "info depth 10 multipv 2 pv c2c4"})
    EXPECT_TRUE(uci::ParseInfo(line, info)) << line;
  EXPECT_EQ(info.depth, 9);
  EXPECT_EQ(info.nodes, 900);
  EXPECT_EQ(info.nps, 4500);
  EXPECT_EQ(info.value, 74);
  EXPECT_EQ(info.line, (QStringList{"e2e4", "e7e5"}));
  EXPECT_EQ(info.currentMove, "");
  ASSERT_EQ(info.otherLines.size(), 2);
  EXPECT_EQ(info.otherLines[0].depth, 10);
  EXPECT_TRUE(info.otherLines[0].hasValue);
  EXPECT_EQ(info.otherLines[0].value, 28) << "kept from its last score";
  EXPECT_EQ(info.otherLines[0].line, QStringList{"c2c4"});
  EXPECT_EQ(info.otherLines[1].value, uci::ValueFromMate(-2));
  EXPECT_EQ(info.otherLines[1].line, QStringList{"g1f3"});

  // Asked for as far as the engine's range allows, and only of one offering it.
  const QList<uci::Option> wide = {*uci::ParseOption("option name MultiPV type spin default 1 min 1 max 500")};
  const QList<uci::Option> narrow = {*uci::ParseOption("option name multipv type spin default 1 min 1 max 2")};
  const QList<uci::Option> single = {*uci::ParseOption("option name MultiPV type spin default 1 min 1 max 1")};
  EXPECT_EQ(uci::LinesCommand(wide, 2), "setoption name MultiPV value 2");
  EXPECT_EQ(uci::LinesCommand(wide, 9), "setoption name MultiPV value 3");
  EXPECT_EQ(uci::LinesCommand(narrow, 3), "setoption name multipv value 2");
  EXPECT_EQ(uci::LinesCommand(wide, 0), "setoption name MultiPV value 1");
  EXPECT_EQ(uci::LinesCommand(single, 2), "");
  EXPECT_EQ(uci::LinesCommand({}, 2), "");
  EXPECT_TRUE(uci::OffersLines(narrow));
  EXPECT_FALSE(uci::OffersLines(single));
}

TEST(UciLines, MateScoresReadAsTheProgramsMateTexts) {
  // The program shows (32064 - |value|) div 256 as the moves to the mate.
  for (int moves = 1; moves <= 26; ++moves) {
    EXPECT_EQ((32064 - uci::ValueFromMate(moves)) / 256, moves) << moves;
    EXPECT_EQ((32064 + uci::ValueFromMate(-moves)) / 256, moves) << moves;
    EXPECT_GT(uci::ValueFromMate(moves), 25000);
    EXPECT_LT(uci::ValueFromMate(-moves), -25000);
  }
  // However far away, a mate stays a mate value and a score never becomes one.
  EXPECT_GT(uci::ValueFromMate(1000000), 20000);
  EXPECT_LT(uci::ValueFromMate(-1000000), -20000);
  EXPECT_LE(uci::ValueFromCentipawns(1000000), 20000);
  EXPECT_GE(uci::ValueFromCentipawns(-1000000), -20000);
}

TEST(UciLines, BestMoveOptionAndName) {
  EXPECT_EQ(uci::ParseBestMove("bestmove e7e8q ponder a2a3"), QStringLiteral("e7e8q"));
  EXPECT_EQ(uci::ParseBestMove("bestmove (none)"), QString());
  EXPECT_EQ(uci::ParseBestMove("bestmove"), QString());
  EXPECT_FALSE(uci::ParseBestMove("info bestmove e2e4").has_value());
  EXPECT_EQ(uci::ParseIdName("id name Stockfish 15.1"), QStringLiteral("Stockfish 15.1"));

  const auto elo = uci::ParseOption("option name UCI_Elo type spin default 1350 min 1350 max 2850");
  ASSERT_TRUE(elo.has_value());
  EXPECT_EQ(elo->name, QStringLiteral("UCI_Elo"));
  EXPECT_EQ(elo->min, 1350);
  EXPECT_EQ(elo->max, 2850);
  const auto skill = uci::ParseOption("option name Skill Level type spin default 20 min 0 max 20");
  ASSERT_TRUE(skill.has_value());
  EXPECT_EQ(skill->name, QStringLiteral("Skill Level"));
  EXPECT_FALSE(uci::ParseOption("option name Hash type spin default 1 min 9 max 2").has_value());
  EXPECT_FALSE(uci::ParseOption("option name type spin").has_value());
  EXPECT_FALSE(uci::ParseOption("option name X type spin default 1 min a max 2").has_value());
}

TEST(UciLines, CommandsTellTheGameAndTheTimeControl) {
  const QStringList moves{"e2e4", "e7e5"};
  EXPECT_EQ(uci::PositionCommand({}, {}), "position startpos");
  EXPECT_EQ(uci::PositionCommand({}, moves), "position startpos moves e2e4 e7e5");
  EXPECT_EQ(uci::PositionCommand("8/8/8/8/8/8/k7/K7 w - - 0 1", {"a1b1"}),
            "position fen 8/8/8/8/8/8/k7/K7 w - - 0 1 moves a1b1");
  // Nothing but a position may reach the engine's input.
  EXPECT_EQ(uci::PositionCommand("8/8/8/8/8/8/k7/K7 w\nquit", {}), QByteArray());
  EXPECT_EQ(uci::PositionCommand({}, {"e2e4\nquit"}), QByteArray());

  EXPECT_EQ(uci::GoCommand(SearchLimits::Clock(60000, 50000, 1000, 2000, 12)),
            "go wtime 60000 btime 50000 winc 1000 binc 2000 movestogo 12");
  EXPECT_EQ(uci::GoCommand(SearchLimits::Clock(-5, 10)), "go wtime 0 btime 10");
  EXPECT_EQ(uci::GoCommand(SearchLimits::MoveTime(1000)), "go movetime 1000");
  EXPECT_EQ(uci::GoCommand(SearchLimits::Depth(6)), "go depth 6");
  EXPECT_EQ(uci::GoCommand(SearchLimits::Infinite()), "go infinite");
}

// The whole go line for each time control and side to move: White has used
// 90 s, Black 40 s, and the side to move's clock runs 2.5 s into its move, so
// a swapped clock, a lost running interval or a wrong period shows.
struct GoRow {
  const char *name;
  uint8_t kind;
  int32_t minutes;  // of the game or of the control period
  int32_t moves;    // of the control period; the depth for MaxDepth
  bool blackToMove;
  const char *go;
  int increment = -1;  // seconds, on clocks that count down; -1: the described clocks
  int movesMade = 0;   // by each side
};

void PrintTo(const GoRow &row, std::ostream *out) { *out << row.name; }

class GoLineTest : public ::testing::TestWithParam<GoRow> {
 protected:
  void SetUp() override {
    platform::SetTickSource([this] { return m_now; });
  }
  void TearDown() override { platform::SetTickSource({}); }
  void Use(TChessTimer &clock, int64_t ms) {
    clock.Start();
    m_now += ms;
    clock.Stop();
  }
  int64_t m_now = 1000000;
};

TEST_P(GoLineTest, TellsTheClocksOfBothSides) {
  const GoRow &row = GetParam();
  TConfig config = Config;
  config.TimeControlKind = row.kind;
  config.GameMinutes = row.minutes;
  config.ControlMinutes = row.minutes;
  config.ControlMoves = row.moves;
  config.MaxDepthPlies = static_cast<uint16_t>(row.moves);
  TChessTimer white, black;
  Use(white, 90000);
  Use(black, 40000);
  TChessTimer &toMove = row.blackToMove ? black : white;
  toMove.Start();
  m_now += 2500;
  const int32_t allowance = 3000;
  const TClockOptions clocks{row.increment >= 0, std::max(row.increment, 0) * 1000};
  EXPECT_EQ(
      uci::GoCommand(TEngineSeat::LimitsOf(config, white, black, allowance, clocks, row.movesMade, row.movesMade)),
      row.go);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(UciLines, GoLineTest, ::testing::Values(
    GoRow{"GameTimeWhite", GameTime, 5, 0, false, "go wtime 207500 btime 260000"},
    GoRow{"GameTimeBlack", GameTime, 5, 0, true, "go wtime 210000 btime 257500"},
    GoRow{"GameTimeSpent", GameTime, 1, 0, false, "go wtime 200 btime 20000"},
    GoRow{"MovesInMinutesWhite", MovesInMinutes, 10, 40, false, "go wtime 507500 btime 560000 movestogo 40"},
    GoRow{"MovesInMinutesBlack", MovesInMinutes, 10, 40, true, "go wtime 510000 btime 557500 movestogo 40"},
    GoRow{"MovesInMinutesNoCount", MovesInMinutes, 2, 0, true, "go wtime 30000 btime 77500"},
    GoRow{"MoveTimeWhite", MoveTime, 0, 0, false, "go movetime 3000"},
    GoRow{"MoveTimeBlack", MoveTime, 0, 0, true, "go movetime 3000"},
    GoRow{"MatchOpponent", MatchOpponent, 0, 0, true, "go movetime 3000"},
    GoRow{"DepthWhite", MaxDepth, 0, 6, false, "go depth 6"},
    GoRow{"DepthBlack", MaxDepth, 0, 12, true, "go depth 12"},
    GoRow{"DepthOutOfRange", MaxDepth, 0, 500, false, "go depth 99"},
    GoRow{"NoLimitWhite", NoLimit, 0, 0, false, "go infinite"},
    GoRow{"NoLimitBlack", NoLimit, 0, 0, true, "go infinite"},
    GoRow{"CountDownWhite", GameTime, 5, 0, false, "go wtime 227500 btime 280000 winc 2000 binc 2000", 2, 10},
    GoRow{"CountDownBlack", GameTime, 5, 0, true, "go wtime 230000 btime 277500 winc 2000 binc 2000", 2, 10},
    GoRow{"CountDownNoIncrement", GameTime, 5, 0, false, "go wtime 207500 btime 260000", 0, 10},
    // Spent: the time as it stands, not a floor the program would spend.
    GoRow{"CountDownSpent", GameTime, 1, 0, false, "go wtime 1 btime 30000 winc 1000 binc 1000", 1, 10},
    GoRow{"CountDownControl", MovesInMinutes, 10, 40, false,
          "go wtime 517500 btime 570000 winc 1000 binc 1000 movestogo 30", 1, 10},
    GoRow{"CountDownNextPeriod", MovesInMinutes, 2, 5, true,
          "go wtime 270000 btime 317500 movestogo 5", 0, 10},
    GoRow{"CountDownIsForClocksOnly", MoveTime, 0, 0, false, "go movetime 3000", 2, 10}),
    [](const ::testing::TestParamInfo<GoRow> &row) { return std::string(row.param.name); });
// clang-format on

TEST(UciLines, SettingsBecomeOptionsWithinTheirRanges) {
  const auto parse = [](std::initializer_list<const char *> lines) {
    QList<uci::Option> options;
    for (const char *line : lines) options << *uci::ParseOption(line);
    return options;
  };
  const QList<uci::Option> elo = parse({"option name Threads type spin default 1 min 1 max 8",
                                        "option name Hash type spin default 16 min 1 max 1024",
                                        "option name UCI_LimitStrength type check default false",
                                        "option name UCI_Elo type spin default 1500 min 1350 max 2850",
                                        "option name Skill Level type spin default 20 min 0 max 20"});
  const QList<uci::Option> skill = parse({"option name Skill Level type spin default 20 min 0 max 20"});
  EngineSettings weak{true, 800, 64, 64};
  EXPECT_EQ(uci::OptionCommands(elo, weak),
            (QList<QByteArray>{"setoption name Threads value 8", "setoption name Hash value 64",
                               "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1350"}));
  EXPECT_EQ(uci::OptionCommands(skill, EngineSettings{true, 5, 0, 0}),
            (QList<QByteArray>{"setoption name Skill Level value 5"}));
  EXPECT_EQ(uci::OptionCommands(elo, EngineSettings{}), QList<QByteArray>{});
  // A review leaves the book of an engine that has one, and asks nothing of one that has none.
  EngineSettings review;
  review.noBook = true;
  EXPECT_EQ(uci::OptionCommands(parse({"option name OwnBook type check default true"}), review),
            QList<QByteArray>{"setoption name OwnBook value false"});
  EXPECT_EQ(uci::OptionCommands(elo, review), QList<QByteArray>{});
  EXPECT_EQ(uci::StrengthOf(elo), uci::StrengthKind::Elo);
  EXPECT_EQ(uci::StrengthOf(skill), uci::StrengthKind::SkillLevel);
  EXPECT_EQ(uci::StrengthOf({}), uci::StrengthKind::None);
}

TEST(UciLines, LineBufferKeepsLinesBounded) {
  uci::LineBuffer buffer;
  EXPECT_TRUE(buffer.add("info dep").isEmpty());
  EXPECT_EQ(buffer.add("th 1\r\nuciok\nread"), (QList<QByteArray>{"info depth 1", "uciok"}));
  EXPECT_EQ(buffer.add("yok\n"), (QList<QByteArray>{"readyok"}));
  // A line longer than any of the protocol keeps only its start, however it arrives.
  const QByteArray chunk(1 << 20, 'x');
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(buffer.add(chunk).isEmpty());
  const QList<QByteArray> lines = buffer.add("tail\nbestmove e2e4\n");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), uci::LineBuffer::MaxLine);
  EXPECT_EQ(lines[1], "bestmove e2e4");
  EXPECT_EQ(buffer.add(QByteArray("a\0b\n", 4)), (QList<QByteArray>{QByteArray("a\0b", 3)}));
}

// ---- The client against the fake engine ----

class FakeEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { NewGame(); }
};

TEST_F(FakeEngineTest, PlaysTellsAndReads) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString log = folder.filePath(QStringLiteral("commands.txt"));
  const ScopedEnvironment logging("KAVRIN_FAKE_LOG", log);
  UciEngine engine(Fake(QStringLiteral("good")));
  engine.setSettings(EngineSettings{true, 2500, 64, 64});
  Listener heard(engine);
  engine.start();
  ASSERT_TRUE(WaitFor([&] { return heard.readies > 0 || !heard.failures.isEmpty(); }, Patience));
  ASSERT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(engine.idName(), QStringLiteral("Fake good"));
  EXPECT_EQ(engine.options().size(), 5);

  engine.setGame({}, {});
  engine.go(SearchLimits::MoveTime(1000));
  ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, Patience));
  ASSERT_EQ(heard.moves, QStringList{"e2e4"});
  const SearchInfo info = engine.info();
  EXPECT_EQ(info.depth, 7);
  EXPECT_EQ(info.nodes, 1234);
  EXPECT_TRUE(info.hasValue);
  EXPECT_EQ(info.value, 60);
  EXPECT_EQ(info.line, (QStringList{"e2e4", "e7e5"}));
  EXPECT_EQ(info.currentMove, QStringLiteral("e2e4"));
  EXPECT_GT(heard.infos, 0);

  // A new search while one runs: the old one is stopped and only the new one's move comes.
  heard.moves.clear();
  engine.setLegalMoves({});
  engine.setGame(QStringLiteral("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), {"e7e5"});
  engine.go(SearchLimits::Infinite());
  engine.go(SearchLimits::Clock(60000, 30000, 1000, 0, 20));
  ASSERT_TRUE(WaitFor([&] { return heard.moves.size() == 1; }, Patience));
  // The stopped search's answer came before the new one's; one search more
  // proves that nothing else was on its way.
  engine.setGame({}, {});
  engine.go(SearchLimits::MoveTime(100));
  ASSERT_TRUE(WaitFor([&] { return heard.moves.size() >= 2; }, Patience));
  EXPECT_EQ(heard.moves.size(), 2) << heard.moves.join(' ').toStdString();

  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray said = file.readAll();
  for (const char *expected : {"uci\n", "setoption name Threads value 8\n", "setoption name Hash value 64\n",
                               "setoption name UCI_LimitStrength value true\n", "setoption name UCI_Elo value 2000\n",
                               "isready\n", "position startpos\ngo movetime 1000\n", "go infinite\nstop\n",
                               "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1 moves e7e5\n"
                               "go wtime 60000 btime 30000 winc 1000 movestogo 20\n"})
    EXPECT_TRUE(said.contains(expected)) << expected << "\nin\n" << said.toStdString();
  EXPECT_FALSE(said.contains("setoption name Style"));
}

struct Fault {
  const char *name;
  EngineEntry entry;
  bool inSearch;  // the fault shows once a search runs, not in the handshake
  SearchLimits limits;
  bool stopAfterStart;
  const char *message;
};

// Test names show the row's name rather than its bytes.
void PrintTo(const Fault &fault, std::ostream *out) { *out << fault.name; }

class EngineFaultTest : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override { NewGame(); }
};

TEST_P(EngineFaultTest, IsReportedWithTheEnginesNameAndNothingBlocks) {
  const Fault &fault = GetParam();
  Heartbeat heart;
  UciEngine engine(fault.entry);
  // Short deadlines only where the fault is that the engine lets them pass:
  // an engine that answers may be slow to on a loaded machine.
  const bool hangs = QString::fromUtf8(fault.message).contains(QLatin1String("in its time"));
  const bool silent = QString::fromUtf8(fault.message).contains(QLatin1String("did not answer"));
  engine.setHandshakeTimeout(silent ? 400 : Patience);
  engine.setMargin(hangs ? 300 : Patience);
  Listener heard(engine);
  engine.start();
  ASSERT_TRUE(WaitFor([&] { return heard.readies > 0 || !heard.failures.isEmpty(); }, Patience));
  if (fault.inSearch) {
    ASSERT_EQ(heard.readies, 1) << heard.failures.join(QLatin1Char('\n')).toStdString();
    engine.setGame({}, {});
    engine.go(fault.limits);
    if (fault.stopAfterStart) {
      ASSERT_TRUE(engine.isSearching());
      engine.stop();
    }
    ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, Patience));
  }
  EXPECT_TRUE(heard.moves.isEmpty());
  ASSERT_EQ(heard.failures.size(), 1);
  const QString message = heard.failures.first();
  EXPECT_TRUE(message.contains(fault.entry.name)) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromUtf8(fault.message))) << message.toStdString();
  EXPECT_FALSE(engine.isReady());
  EXPECT_LT(heart.longestPause(), 1000);
  // Nothing more comes from a failed engine, also once its process has ended.
  EXPECT_TRUE(WaitFor([&] { return engine.findChild<QProcess *>() == nullptr; }, Patience)) << "the process lingers";
  EXPECT_EQ(heard.failures.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    FakeEngine, EngineFaultTest,
    ::testing::Values(
        Fault{"DoesNotStart",
              EngineEntry{"Nowhere", "/nonexistent/engine --uci", {}, false},
              false,
              {},
              false,
              "does not start"},
        Fault{"QuitsAtOnce", Fake(QStringLiteral("quit")), false, {}, false, "quit (exit code 3)"},
        Fault{"NoUciok", Fake(QStringLiteral("silent")), false, {}, false, "did not answer \"uci\""},
        Fault{"NoReadyok", Fake(QStringLiteral("nosync")), false, {}, false, "did not answer \"isready\""},
        Fault{"CrashesMidGame", Fake(QStringLiteral("crash")), true, SearchLimits::MoveTime(200), false, "crashed"},
        Fault{"HangsPastItsTime", Fake(QStringLiteral("hang")), true, SearchLimits::MoveTime(100), false,
              "gave no move in its time"},
        Fault{"HangsPastItsClock", Fake(QStringLiteral("hang")), true, SearchLimits::Clock(200, 100000), false,
              "gave no move in its time"},
        Fault{"IgnoresStop", Fake(QStringLiteral("hang")), true, SearchLimits::Infinite(), true,
              "gave no move in its time"},
        Fault{"PlaysAnIllegalMove", Fake(QStringLiteral("illegal")), true, SearchLimits::MoveTime(100), false,
              "played an illegal move: e2e5"},
        Fault{"PlaysAMoveOfAnotherPosition", Fake(QStringLiteral("good e7e5")), true, SearchLimits::MoveTime(100),
              false, "played an illegal move: e7e5"}),
    [](const ::testing::TestParamInfo<Fault> &row) { return std::string(row.param.name); });

TEST_F(FakeEngineTest, FloodsAndLongLinesAreReadSafely) {
  for (const char *mode : {"flood g1f3", "long g1f3"}) {
    Heartbeat heart;
    UciEngine engine(Fake(QString::fromLatin1(mode)));
    Listener heard(engine);
    engine.start();
    ASSERT_TRUE(WaitFor([&] { return heard.readies > 0; }, Patience)) << mode;
    engine.setGame({}, {});
    engine.go(SearchLimits::MoveTime(5000));
    ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, 3 * Patience)) << mode;
    EXPECT_EQ(heard.moves, QStringList{"g1f3"}) << mode << heard.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(engine.info().line, (QStringList{"g1f3", "e7e5"})) << mode;
    EXPECT_EQ(engine.info().value, 60) << mode;
    EXPECT_LT(heart.longestPause(), 1000) << mode;
  }
}

// ---- Debian's Stockfish through the client ----

class StockfishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Stockfish().isEmpty()) GTEST_SKIP() << "stockfish is not installed (scripts/deps.sh installs it)";
    NewGame();
  }
  std::unique_ptr<UciEngine> Start(const EngineSettings &settings) {
    auto engine = std::make_unique<UciEngine>(EngineEntry{"Stockfish", JoinCommand({Stockfish()}), {}, false});
    engine->setSettings(settings);
    bool ready = false;
    const QMetaObject::Connection heard =
        QObject::connect(engine.get(), &ChessEngine::ready, [&ready] { ready = true; });
    engine->start();
    EXPECT_TRUE(WaitFor([&] { return ready; }, Patience));
    QObject::disconnect(heard);
    return engine;
  }
};

TEST_F(StockfishTest, PlaysALimitedStrengthGameInItsTime) {
  const auto engine = Start(EngineSettings{true, 1350, 1, 16});
  ASSERT_TRUE(engine->isReady());
  ASSERT_EQ(uci::StrengthOf(engine->options()), uci::StrengthKind::Elo);
  EXPECT_TRUE(engine->idName().startsWith(QStringLiteral("Stockfish")));
  Listener heard(*engine);
  QStringList moves;
  for (int ply = 0; ply < 4; ++ply) {
    heard.moves.clear();
    engine->setGame({}, moves);
    QElapsedTimer clock;
    clock.start();
    // One second a move: the first two moves by the clock, which the engine
    // may spend as it likes until the window's deadline stops it, then as a fixed time.
    if (ply < 2) {
      engine->go(SearchLimits::Clock(30000 - ply * 1000, 30000 - ply * 1000, 1000, 1000, 29));
      QTimer::singleShot(1000, engine.get(), &UciEngine::stop);
    } else {
      engine->go(SearchLimits::MoveTime(1000));
    }
    ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, Patience)) << ply;
    ASSERT_EQ(heard.moves.size(), 1) << heard.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(clock.elapsed(), 3000) << ply;
    ASSERT_TRUE(PlayInQuillon(heard.moves.first())) << heard.moves.first().toStdString();
    moves << heard.moves.first();
  }
  EXPECT_TRUE(heard.failures.isEmpty());
}

TEST_F(StockfishTest, AnalysesUntilToldToStop) {
  ASSERT_TRUE(PlayInQuillon(QStringLiteral("f2f3")));
  ASSERT_TRUE(PlayInQuillon(QStringLiteral("e7e5")));
  ASSERT_TRUE(PlayInQuillon(QStringLiteral("g2g4")));
  const auto engine = Start(EngineSettings{});
  Listener heard(*engine);
  engine->setGame({}, {"f2f3", "e7e5", "g2g4"});
  engine->go(SearchLimits::Infinite());
  // Black mates at once: the value is a mate in one and the line starts with it.
  ASSERT_TRUE(WaitFor([&] { return engine->info().hasValue && !engine->info().line.isEmpty(); }, Patience));
  // Searched a hundred plies deep, as only a search without a limit goes: it
  // has had every chance to end, and played nothing.
  ASSERT_TRUE(WaitFor([&] { return engine->info().depth >= 100 || !heard.moves.isEmpty(); }, Patience));
  EXPECT_TRUE(heard.moves.isEmpty()) << "an analysis plays nothing by itself";
  const SearchInfo info = engine->info();
  EXPECT_EQ((32064 - info.value) / 256, 1);
  EXPECT_EQ(info.line.first(), QStringLiteral("d8h4"));
  EXPECT_GT(info.depth, 0);
  engine->stop();
  ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, Patience));
  EXPECT_EQ(heard.moves, QStringList{"d8h4"});

  // An ordinary position: a value in pawns and a line of legal moves.
  NewGame();
  heard.moves.clear();
  engine->setGame({}, {});
  engine->go(SearchLimits::Infinite());
  ASSERT_TRUE(WaitFor([&] { return engine->info().depth >= 8 && !engine->info().line.isEmpty(); }, Patience));
  EXPECT_LT(std::abs(engine->info().value), 240);
  EXPECT_GT(engine->info().nodes, 0);
  EXPECT_TRUE(uci::QuillonLegalMoves().contains(engine->info().line.first()));
  engine->stop();
  ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, Patience));
  EXPECT_EQ(heard.moves.size(), 1);
}

// A search asked for while the one before it is still ending: stopped at
// once it starts when `stop` came in between, dropped by `cancel`.
TEST_F(StockfishTest, AStopOrCancelReachesTheSearchWaitingToStart) {
  const auto engine = Start(EngineSettings{});
  Listener heard(*engine);
  engine->setGame({}, {});
  engine->go(SearchLimits::Infinite());
  engine->go(SearchLimits::Infinite());  // waits for the first one's bestmove
  engine->stop();
  ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, Patience)) << "the waiting search was stopped too";
  EXPECT_EQ(heard.moves.size(), 1);
  EXPECT_FALSE(engine->isSearching());

  heard.moves.clear();
  engine->go(SearchLimits::Infinite());
  engine->go(SearchLimits::Infinite());
  engine->cancel();
  ASSERT_TRUE(WaitFor([&] { return heard.settled(); }, Patience));
  EXPECT_FALSE(engine->isSearching()) << "the waiting one never starts";
  // A search asked for later answers after anything still on its way.
  engine->go(SearchLimits::MoveTime(100));
  ASSERT_TRUE(WaitFor([&] { return heard.moves.size() >= 2 || !heard.failures.isEmpty(); }, Patience));
  EXPECT_EQ(heard.moves.size(), 2) << "only the running search answers";
  EXPECT_TRUE(heard.failures.isEmpty());
}

// ---- Discovery and the kept choice ----

// A folder of programs named like the packages' engines.
class EngineFolder {
 public:
  EngineFolder() {
    add(QStringLiteral("stockfish"), QStringLiteral("good"));
    add(QStringLiteral("gnuchess"), QStringLiteral("needflag"));  // UCI only with --uci
    for (const char *silent : {"fruit", "toga2", "glaurung"})
      add(QString::fromLatin1(silent), QStringLiteral("silent"));
    // Named as engines, but none: a link to a pipe with an execute bit, and a folder.
    const QByteArray pipe = QFile::encodeName(m_dir.filePath(QStringLiteral("pipe")));
    ::mkfifo(pipe.constData(), 0700);
    QFile::link(m_dir.filePath(QStringLiteral("pipe")), m_dir.filePath(QStringLiteral("ethereal-chess")));
  }
  // Only the engines given, by name and the fake's behaviour.
  explicit EngineFolder(std::initializer_list<std::pair<const char *, const char *>> engines) {
    for (const auto &[name, mode] : engines) add(QString::fromLatin1(name), QString::fromLatin1(mode));
  }
  QString path() const { return m_dir.path(); }

 private:
  void add(const QString &name, const QString &mode) {
    QFile script(m_dir.filePath(name));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexec " + JoinCommand({FakeEngine}).toUtf8() + ' ' + mode.toUtf8() + " \"$@\"\n");
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QTemporaryDir m_dir;
};

TEST(EngineDiscovery, KeepsTheCandidatesThatAnswer) {
  const EngineFolder folder;
  const QList<EngineEntry> candidates = EngineProbe::InstalledCandidates({folder.path()});
  ASSERT_EQ(candidates.size(), 5);
  EXPECT_EQ(candidates[1].name, QStringLiteral("gnuchess"));
  EXPECT_TRUE(candidates[1].commandLine.endsWith(QStringLiteral(" --uci")));

  Heartbeat heart;
  EngineProbe probe;
  QStringList found, rejected;
  bool finished = false;
  QObject::connect(&probe, &EngineProbe::found, [&](const FoundEngine &engine) { found << engine.entry.name; });
  QObject::connect(&probe, &EngineProbe::rejected,
                   [&](const EngineEntry &entry, const QString &) { rejected << entry.name; });
  QObject::connect(&probe, &EngineProbe::finished, [&] { finished = true; });
  probe.start(candidates, 1000);
  // Every candidate's program is started before the first has answered.
  int started = 0;
  for (const QProcess *process : probe.findChildren<QProcess *>())
    started += process->state() != QProcess::NotRunning ? 1 : 0;
  EXPECT_EQ(started, candidates.size()) << "the candidates are probed at once";
  ASSERT_TRUE(WaitFor([&] { return finished; }, Patience));
  found.sort();
  rejected.sort();
  EXPECT_EQ(found, (QStringList{"gnuchess", "stockfish"}));
  EXPECT_EQ(rejected, (QStringList{"fruit", "glaurung", "toga2"}));
  EXPECT_LT(heart.longestPause(), 1000);

  if (!Stockfish().isEmpty()) {
    bool listed = false;
    for (const EngineEntry &entry : EngineProbe::InstalledCandidates()) listed = listed || entry.name == "stockfish";
    EXPECT_TRUE(listed) << "the games folder is searched too";
  }
}

TEST(EngineChoiceFile, IsKeptBesideTheSettingsRecord) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString record = folder.filePath(QStringLiteral("kavrin.cfg"));
  SetConfigPath(record);
  EXPECT_EQ(EngineSettingsPath(), folder.filePath(QStringLiteral("kavrin-engines.ini")));
  SetConfigPath(OwnConfigPath());

  const QString path = folder.filePath(QStringLiteral("kavrin-engines.ini"));
  EXPECT_EQ(LoadEngineChoice(path), EngineChoice{});
  EngineChoice choice;
  choice.added << EngineEntry{"My engine", "\"/opt/my engine/run\" --uci", "/opt/my engine", true};
  choice.chosen = QStringLiteral("My engine");
  choice.settings = EngineSettings{true, 1600, 2, 128};
  choice.builtInLimit = true;
  choice.builtInLevel = 3;
  QString error;
  ASSERT_TRUE(SaveEngineChoice(choice, error, path)) << error.toStdString();
  EXPECT_EQ(LoadEngineChoice(path), choice);

  // The built-in engine's level: a file from before it plays at full
  // strength, one out of range at the nearest level.
  struct LevelRow {
    const char *text;
    bool limit;
    int level;
  } levelRows[] = {{"[choice]\nengine=\nlimitStrength=true\nstrength=5\n", false, 10},
                   {"[choice]\nquillonLimitStrength=true\nquillonLevel=0\n", true, 1},
                   {"[choice]\nquillonLimitStrength=true\nquillonLevel=99\n", true, 10},
                   {"[choice]\nquillonLimitStrength=false\nquillonLevel=4\n", false, 4},
                   {"[choice]\nquillonLimitStrength=true\nquillonLevel=seven\n", true, 10}};
  for (const LevelRow &row : levelRows) {
    // A file of its own for each: the settings reader keeps what it read of a path.
    const QString rowPath = folder.filePath(QString::number(&row - levelRows) + QStringLiteral(".ini"));
    QFile file(rowPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(row.text);
    file.close();
    const EngineChoice read = LoadEngineChoice(rowPath);
    EXPECT_EQ(read.builtInLimit, row.limit) << row.text;
    EXPECT_EQ(read.builtInLevel, row.level) << row.text;
    EXPECT_EQ(read.BuiltInLevel(), row.limit ? row.level : 10) << row.text;
  }
  EXPECT_EQ(QProcess::splitCommand(choice.added[0].commandLine), (QStringList{"/opt/my engine/run", "--uci"}));

  // Damaged files read as far as they make sense.
  for (const QByteArray &damaged :
       {QByteArray("\x00\xff garbage [[[ = = \n"), QByteArray("[choice]\nthreads=-7\nhash=999999999999\n"),
        QByteArray("[engines]\nsize=99999999\n1\\name=x\n")}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    const EngineChoice read = LoadEngineChoice(path);
    EXPECT_GE(read.settings.threads, 0);
    EXPECT_LE(read.added.size(), 100);
  }
}

// ---- The dialog ----

TEST(EngineDialog, ListsChoosesAddsAndRemoves) {
  const EngineFolder folder;
  EngineChoice choice;
  choice.added << Fake(QStringLiteral("good"), QStringLiteral("Mine"))
               << Fake(QStringLiteral("silent"), QStringLiteral("Broken"));
  choice.added[0].userAdded = choice.added[1].userAdded = true;
  EngineDlg dialog(choice, nullptr, {folder.path()});
  dialog.show();
  auto *list = Child<QListWidget>(dialog, "EngineList");
  auto *limit = Child<QCheckBox>(dialog, "LimitBox");
  auto *strength = Child<QSpinBox>(dialog, "StrengthEdit");
  auto *threads = Child<QSpinBox>(dialog, "ThreadsEdit");
  auto *hash = Child<QSpinBox>(dialog, "HashEdit");
  auto *remove = Child<QPushButton>(dialog, "RemoveBtn");
  ASSERT_TRUE(list && limit && strength && threads && hash && remove);
  // The silent ones are given up only after the generous time a probe has.
  ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, Patience));
  const auto captions = [&] {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
  };
  EXPECT_EQ(captions(),
            (QStringList{"Quillon (built in)", "Fake good", "Fake needflag", "Mine", "Broken (no answer)"}));

  // The built-in engine offers its level and none of the other settings.
  list->setCurrentRow(0);
  EXPECT_TRUE(limit->isEnabled());
  EXPECT_EQ(strength->maximum(), 10);
  EXPECT_FALSE(threads->isEnabled());
  EXPECT_FALSE(hash->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  list->setCurrentRow(1);
  EXPECT_TRUE(limit->isEnabled());
  EXPECT_FALSE(strength->isEnabled());
  EXPECT_EQ(strength->minimum(), 1000);
  EXPECT_EQ(strength->maximum(), 2000);
  EXPECT_EQ(threads->maximum(), 8);
  EXPECT_FALSE(remove->isEnabled()) << "found engines are not the user's to remove";

  // Remove an added engine; add one through the Add dialog.
  list->setCurrentRow(4);
  ASSERT_TRUE(remove->isEnabled());
  Click(remove);
  EXPECT_EQ(list->count(), 4);
  WhenShown<AddEngineDlg>([](AddEngineDlg &add) {
    TypeInto(Child<QLineEdit>(add, "NameEdit"), QStringLiteral("Mine"));
    TypeInto(Child<QLineEdit>(add, "CommandEdit"), Fake(QStringLiteral("good")).commandLine);
    TypeInto(Child<QLineEdit>(add, "FolderEdit"), QDir::tempPath());
    EXPECT_EQ(Child<QLineEdit>(add, "FolderEdit")->text(), QDir::tempPath());
    Click(Child<QPushButton>(add, "OKBtn"));
  });
  Click(Child<QPushButton>(dialog, "AddBtn"));
  ASSERT_TRUE(WaitFor([&] { return captions().contains(QStringLiteral("Mine (2)")); }, Patience));
  EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Mine (2)"));

  // Choose it, weaker, and keep the choice on OK.
  QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(6, limit->height() / 2));
  EXPECT_TRUE(strength->isEnabled());
  TypeInto(strength, QStringLiteral("1200"));
  TypeInto(threads, QStringLiteral("2"));
  EXPECT_EQ(strength->value(), 1200);
  EXPECT_EQ(threads->value(), 2);
  Click(Child<QPushButton>(dialog, "OKBtn"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const EngineChoice chosen = dialog.choice();
  EXPECT_EQ(chosen.chosen, QStringLiteral("Mine (2)"));
  EXPECT_EQ(chosen.settings, (EngineSettings{true, 1200, 2, 16}));
  ASSERT_EQ(chosen.added.size(), 2);
  EXPECT_EQ(chosen.added[1].folder, QDir::tempPath());
  EXPECT_EQ(dialog.chosenEntry().name, QStringLiteral("Mine (2)"));
}

// The fields of the row shown, as a person moves the selection between the
// built-in engine and a UCI engine and back: each row shows its own label,
// range and values, a level typed for the built-in engine is still there
// when the person comes back to it, OK keeps what the rows showed last, and
// Cancel keeps nothing of it.
TEST(EngineDialog, EachRowShowsItsOwnFieldsAndOnlyOKKeepsThem) {
  const EngineFolder folder;
  EngineChoice given;
  given.added << Fake(QStringLiteral("good"), QStringLiteral("Mine"));
  given.added[0].userAdded = true;
  given.chosen = QStringLiteral("Mine");
  given.settings = EngineSettings{true, 1200, 2, 64};
  given.builtInLimit = true;
  given.builtInLevel = 3;

  struct Shown {
    const char *label;
    int minimum, maximum, value;
    bool limitChecked, strengthEnabled;
    const char *levelText;  // nullptr: hidden
    int threads, hash;      // -1: not offered
  };
  const Shown mine{"Elo:", 1000, 2000, 1200, true, true, nullptr, 2, 64};
  const auto expectShown = [](EngineDlg &dialog, const Shown &shown, const char *where) {
    SCOPED_TRACE(where);
    auto *strength = Child<QSpinBox>(dialog, "StrengthEdit");
    EXPECT_EQ(QString(Child<QLabel>(dialog, "StrengthLabel")->text()).remove(QLatin1Char('&')),
              QString::fromLatin1(shown.label));
    EXPECT_EQ(strength->minimum(), shown.minimum);
    EXPECT_EQ(strength->maximum(), shown.maximum);
    EXPECT_EQ(strength->value(), shown.value);
    EXPECT_EQ(strength->isEnabled(), shown.strengthEnabled);
    EXPECT_EQ(Child<QCheckBox>(dialog, "LimitBox")->isChecked(), shown.limitChecked);
    auto *levelText = Child<QLabel>(dialog, "LevelText");
    EXPECT_EQ(levelText->isVisible(), shown.levelText != nullptr);
    if (shown.levelText) {
      EXPECT_EQ(levelText->text(), QString::fromUtf8(shown.levelText));
    }
    for (const auto &[name, value] : {std::pair{"ThreadsEdit", shown.threads}, std::pair{"HashEdit", shown.hash}}) {
      auto *spin = Child<QSpinBox>(dialog, name);
      EXPECT_EQ(spin->isEnabled(), value >= 0) << name;
      if (value >= 0) {
        EXPECT_EQ(spin->value(), value) << name;
      }
    }
  };
  const auto clickRow = [](EngineDlg &dialog, const QString &caption) {
    auto *list = Child<QListWidget>(dialog, "EngineList");
    const QList<QListWidgetItem *> rows = list->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << caption.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows.first()).center());
    ASSERT_EQ(list->currentItem(), rows.first()) << caption.toStdString();
  };
  const auto type = [](QSpinBox *spin, const char *text) {
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
  };

  // The same moves between the rows, then OK or Cancel.
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    EngineDlg dialog(given, nullptr, {folder.path()});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }));
    expectShown(dialog, mine, "the chosen engine, as it was kept");
    clickRow(dialog, "Quillon (built in)");
    expectShown(dialog, {"Level:", 1, 10, 3, true, true, "3 \u2014 casual player", -1, -1}, "the built-in engine");
    type(Child<QSpinBox>(dialog, "StrengthEdit"), "7");
    expectShown(dialog, {"Level:", 1, 10, 7, true, true, "7 \u2014 tournament player", -1, -1}, "a level typed");
    clickRow(dialog, "Fake good");
    expectShown(dialog, mine, "another UCI engine, with the kept settings");
    clickRow(dialog, "Quillon (built in)");
    expectShown(dialog, {"Level:", 1, 10, 7, true, true, "7 \u2014 tournament player", -1, -1},
                "the built-in engine again, with the level typed");
    // Its box unticked: the greyed field shows the level that then applies,
    // full strength; ticked again, the level typed is back.
    auto *limit = Child<QCheckBox>(dialog, "LimitBox");
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->height() / 2, limit->height() / 2));
    expectShown(dialog, {"Level:", 1, 10, 10, false, false, "10 \u2014 full strength", -1, -1}, "unlimited");
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->height() / 2, limit->height() / 2));
    expectShown(dialog, {"Level:", 1, 10, 7, true, true, "7 \u2014 tournament player", -1, -1}, "limited again");
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->height() / 2, limit->height() / 2));
    expectShown(dialog, {"Level:", 1, 10, 10, false, false, "10 \u2014 full strength", -1, -1}, "unlimited again");
    clickRow(dialog, "Mine");
    expectShown(dialog, mine, "the chosen engine again");
    type(Child<QSpinBox>(dialog, "StrengthEdit"), "1500");
    type(Child<QSpinBox>(dialog, "HashEdit"), "128");
    clickRow(dialog, "Quillon (built in)");
    expectShown(dialog, {"Level:", 1, 10, 10, false, false, "10 \u2014 full strength", -1, -1},
                "the built-in engine once more");
    clickRow(dialog, "Mine");
    expectShown(dialog, {"Elo:", 1000, 2000, 1500, true, true, nullptr, 2, 128}, "the values typed, still there");
    Click(Child<QPushButton>(dialog, ok ? "OKBtn" : "CancelBtn"));
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    const EngineChoice kept = dialog.choice();
    EXPECT_EQ(kept.chosen, QStringLiteral("Mine"));
    EXPECT_EQ(kept.builtInLimit, !ok);
    EXPECT_EQ(kept.builtInLevel, ok ? 7 : 3);
    EXPECT_EQ(kept.BuiltInLevel(), ok ? 10 : 3) << "the level in force";
    EXPECT_EQ(kept.settings, ok ? (EngineSettings{true, 1500, 2, 128}) : given.settings)
        << kept.settings.strength << " " << kept.settings.hashMb;
  }

  // OK on the built-in engine's row chooses it at the level shown.
  EngineDlg dialog(given, nullptr, {folder.path()});
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }));
  clickRow(dialog, "Fake good");
  clickRow(dialog, "Quillon (built in)");
  type(Child<QSpinBox>(dialog, "StrengthEdit"), "2");
  clickRow(dialog, "Mine");
  clickRow(dialog, "Quillon (built in)");
  expectShown(dialog, {"Level:", 1, 10, 2, true, true, "2 \u2014 novice", -1, -1}, "before OK");
  Click(Child<QPushButton>(dialog, "OKBtn"));
  EXPECT_EQ(dialog.choice().chosen, QString());
  EXPECT_EQ(dialog.choice().BuiltInLevel(), 2);
}

// An engine slow to answer on a busy machine (here: some seconds before its
// handshake, longer than a quick probe would wait) is listed as soon as it
// answers, while the dialog says it is still looking; an engine that fails is
// not listed, and the dialog tells why.
TEST(EngineDialog, WaitsForASlowEngineAndTellsWhyAnotherFailed) {
  const EngineFolder folder{{"stockfish", "slow"}, {"fruit", "quit"}};
  EngineDlg dialog(EngineChoice{}, nullptr, {folder.path()});
  dialog.show();
  auto *list = Child<QListWidget>(dialog, "EngineList");
  auto *status = Child<QLabel>(dialog, "StatusLabel");
  ASSERT_TRUE(list && status);
  const QString looking = QString::fromUtf8("looking for engines\u2026");
  EXPECT_TRUE(status->text().startsWith(looking)) << status->text().toStdString();
  ASSERT_TRUE(WaitFor([&] { return status->text().contains("The engine fruit quit"); }, 60000))
      << status->text().toStdString();
  EXPECT_EQ(list->count(), 1) << "nothing but the built-in engine yet";
  ASSERT_TRUE(WaitFor([&] { return list->count() == 2; }, 60000)) << status->text().toStdString();
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("Fake slow"));
  ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, 60000));
  EXPECT_FALSE(status->text().contains(looking)) << status->text().toStdString();
  EXPECT_TRUE(status->text().contains("The engine fruit quit")) << status->text().toStdString();
  EXPECT_EQ(list->count(), 2);
}

// The Add engine dialog as the Add button opens it: each label shows its caption
// with the letter underlined, not an ampersand, and Alt with that letter puts the
// cursor in the label's field.
TEST(EngineDialog, AddDialogLabelsLeadToTheirFieldsByTheirLetters) {
  const struct {
    const char *caption;  // as shown
    Qt::Key letter;
    const char *field;
  } rows[] = {
      {"Name:", Qt::Key_N, "NameEdit"},
      {"Command line:", Qt::Key_C, "CommandEdit"},
      {"Working folder:", Qt::Key_W, "FolderEdit"},
  };
  const QTemporaryDir noEngines;
  EngineDlg dialog(EngineChoice{}, nullptr, {noEngines.path()});
  dialog.show();
  WhenShown<AddEngineDlg>([&rows](AddEngineDlg &add) {
    add.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&add));
    auto *cancel = Child<QPushButton>(add, "CancelBtn");
    for (const auto &row : rows) {
      QLabel *label = nullptr;
      for (QLabel *candidate : add.findChildren<QLabel *>())
        if (QString(candidate->text()).remove(QLatin1Char('&')) == QLatin1String(row.caption)) label = candidate;
      ASSERT_NE(label, nullptr) << row.caption;
      // A label draws an ampersand as a character only when no field takes its letter.
      QLabel plain(QString::fromLatin1(row.caption));
      plain.setFont(label->font());
      EXPECT_EQ(label->sizeHint().width(), plain.sizeHint().width()) << row.caption << " shows its '&'";

      cancel->setFocus();
      QTest::keyClick(&add, row.letter, Qt::AltModifier);
      EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(add, row.field)) << row.caption;
    }
    Click(cancel);
  });
  Click(Child<QPushButton>(dialog, "AddBtn"));
  EXPECT_TRUE(dialog.choice().added.isEmpty());
}

TEST(EngineDialog, ShowsTheInstalledEngines) {
  if (Stockfish().isEmpty()) GTEST_SKIP() << "stockfish is not installed (scripts/deps.sh installs it)";
  EngineChoice choice;
  choice.chosen = QStringLiteral("stockfish");
  choice.settings = EngineSettings{true, 1500, 1, 16};
  EngineDlg dialog(choice);
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.probed(); }, Patience));
  auto *list = Child<QListWidget>(dialog, "EngineList");
  ASSERT_TRUE(list && list->currentItem());
  EXPECT_TRUE(list->currentItem()->text().startsWith(QStringLiteral("Stockfish")))
      << list->currentItem()->text().toStdString();
  EXPECT_TRUE(Child<QCheckBox>(dialog, "LimitBox")->isChecked());
  EXPECT_EQ(Child<QSpinBox>(dialog, "StrengthEdit")->value(), 1500);
  EXPECT_EQ(Child<QLabel>(dialog, "StrengthLabel")->text(), QStringLiteral("Elo:"));
  EXPECT_TRUE(SaveScreenshot(dialog, QStringLiteral("engine")));
  EXPECT_EQ(dialog.chosenEntry().name, QStringLiteral("stockfish"));
}
