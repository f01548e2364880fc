// The built-in engine's reasons in the window: Board → "Show square values"
// tints the board by the table of the piece in the hand or under the mouse,
// the same table tools/evalview prints; the analysis panel's "Why" gives the
// static value term by term, adding up to its total; while the engine
// searches, the window asks it nothing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "AnalysisPanel.h"
#include "dialog_support.h"
#include "quillon_ext.h"
#include "window_support.h"

using namespace window;

namespace {

// A bound on waiting for the engine that only matters when the program is
// wrong: a loaded machine may take many times the usual time.
constexpr int Patience = 60000;

const QChar Minus(0x2212);

// What `tools/evalview FEN` prints, run as a program.
QString EvalView(const QString &fen) {
  QProcess process;
  process.start(QStringLiteral(KAVRIN_EVALVIEW), fen.split(' ', Qt::SkipEmptyParts));
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromLatin1(process.readAllStandardOutput());
}

// The grid under `title` in evalview's output, values[(rank - 1) * 8 + file - 1];
// nothing when the title or one of its eight ranks is missing.
std::optional<std::array<int32_t, 64>> EvalViewGrid(const QString &output, const QString &title) {
  const QStringList lines = output.split('\n');
  const qsizetype at = lines.indexOf(title);
  if (at < 0 || at + 8 >= lines.size()) return std::nullopt;
  std::array<int32_t, 64> values{};
  for (int row = 0; row < 8; ++row) {
    const QStringList fields = lines[at + 1 + row].split(' ', Qt::SkipEmptyParts);
    const int rank = 8 - row;
    if (fields.size() != 9 || fields[0].toInt() != rank) return std::nullopt;
    for (int file = 1; file <= 8; ++file) values[static_cast<size_t>((rank - 1) * 8 + file - 1)] = fields[file].toInt();
  }
  return values;
}

// evalview's "terms" lines: material, placement and pawn structure of each
// colour, then the value and the game stage.
std::optional<QuillonEvalTerms> EvalViewTerms(const QString &output) {
  QuillonEvalTerms terms{};
  const QRegularExpression colour(
      QStringLiteral("^terms (White|Black)\\s+material (-?\\d+), placement (-?\\d+), pawn structure (-?\\d+)$"),
      QRegularExpression::MultilineOption);
  int seen = 0;
  for (auto match = colour.globalMatch(output); match.hasNext();) {
    const QRegularExpressionMatch line = match.next();
    const int side = line.captured(1) == QLatin1String("White") ? QUILLON_WHITE : QUILLON_BLACK;
    terms.material[side] = line.captured(2).toInt();
    terms.placement[side] = line.captured(3).toInt();
    terms.pawnStructure[side] = line.captured(4).toInt();
    ++seen;
  }
  const QRegularExpressionMatch value =
      QRegularExpression(QStringLiteral("^terms value\\s+(-?\\d+) \\(game stage (\\d+)\\)$"),
                         QRegularExpression::MultilineOption)
          .match(output);
  if (seen != 2 || !value.hasMatch()) return std::nullopt;
  terms.value = value.captured(1).toInt();
  terms.gameStage = value.captured(2).toInt();
  return terms;
}

bool SameTerms(const QuillonEvalTerms &a, const QuillonEvalTerms &b) {
  for (int side = 0; side < 2; ++side)
    if (a.material[side] != b.material[side] || a.placement[side] != b.placement[side] ||
        a.pawnStructure[side] != b.pawnStructure[side])
      return false;
  return a.gameStage == b.gameStage && a.value == b.value;
}

std::string Describe(const QuillonEvalTerms &t) {
  return "material " + std::to_string(t.material[0]) + "/" + std::to_string(t.material[1]) + " placement " +
         std::to_string(t.placement[0]) + "/" + std::to_string(t.placement[1]) + " pawns " +
         std::to_string(t.pawnStructure[0]) + "/" + std::to_string(t.pawnStructure[1]) + " stage " +
         std::to_string(t.gameStage) + " value " + std::to_string(t.value);
}

// A panel's figure in pawns ("+1.25", "−0.40", "0.00").
double Pawns(QString text) {
  text.replace(Minus, QLatin1Char('-'));
  bool number = false;
  const double value = text.toDouble(&number);
  return number ? value : std::nan("");
}

// The engine's game position as a FEN for evalview: the board, the side, the
// castling rights and the en-passant square the engine holds.
QString EngineFullFen() {
  uint8_t rights = GetCastlingRights();
  QString castling;
  if (rights & QUILLON_WHITE_SHORT) castling += 'K';
  if (rights & QUILLON_WHITE_LONG) castling += 'Q';
  if (rights & QUILLON_BLACK_SHORT) castling += 'k';
  if (rights & QUILLON_BLACK_LONG) castling += 'q';
  uint8_t file = 0, rank = 0;
  GetEnPassantSquare(&file, &rank);
  const QString passant = file ? QString(QChar('a' + file - 1)) + QChar('0' + rank) : QStringLiteral("-");
  return QString::fromStdString(EngineFen()) + ' ' + (castling.isEmpty() ? QStringLiteral("-") : castling) + ' ' +
         passant + QStringLiteral(" 0 1");
}

// A move of the pointer with no button down, delivered as the window system delivers it.
void Hover(TPaBoard &board, TSquare square) {
  const QPoint at = board.SquareRect(square).center();
  QMouseEvent event(QEvent::MouseMove, at, board.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&board, &event);
}

class ReasonsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetConfigPath(folder.filePath("kavrin.cfg"));
  }
  void TearDown() override {
    WindowTest::TearDown();
    Options() = {};
  }
  AnalysisPanel *Panel() { return window->findChild<AnalysisPanel *>("AnalysisPanel"); }
  QString WhyText(const char *name) { return Panel()->findChild<QLabel *>(name)->text(); }
  void Paste(const char *fen) {
    QGuiApplication::clipboard()->setText(QString::fromLatin1(fen));
    Item("Paste1")->trigger();
  }
  // The colour the board picture shows at a square's corner, beside its piece.
  QColor Shown(TSquare square) {
    const QPoint corner = board->SquareRect(square).topLeft() + QPoint(1, 1);
    const QImage &picture = board->BoardPicture();
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(QPoint(int(corner.x() * ratio), int(corner.y() * ratio)));
  }
  int Requests() const { return window->Game()->reasonsKept().requests(); }

  QTemporaryDir folder;
};

TEST_F(ReasonsTest, TheMenuItemIsOffAndKept) {
  QAction *item = Item("SquareValues1");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Show &square values");
  EXPECT_TRUE(item->isCheckable());
  // Off, as the window always was: hovering and lifting tint nothing.
  Hover(*board, Sq("g1"));
  EXPECT_EQ(board->shownSquareValues(), nullptr);
  EXPECT_EQ(Requests(), 0) << "the engine was asked while the tint is off";
  item->trigger();
  EXPECT_TRUE(Options().showSquareValues);
  LoadOptions();
  EXPECT_TRUE(Options().showSquareValues) << "not kept in the options file";
  item->trigger();
  EXPECT_EQ(board->shownSquareValues(), nullptr);
  LoadOptions();
  EXPECT_FALSE(Options().showSquareValues);
}

// The White knight's table, lifted from g1 or hovered over, normal and
// reversed: the tint's numbers are evalview's grid for the same position, the
// warmest square red, the coldest blue, and the legend gives the range.
TEST_F(ReasonsTest, TheTintIsTheEnginesTableOfThePiece) {
  struct Row {
    const char *name;
    const char *moves;  // played with the mouse first
    bool lift;          // pressed and held, else hovered
    bool reversed;
  };
  const Row rows[] = {
      {"StartLifted", "", true, false},
      {"AfterE4Hovered", "e2e4", false, false},
      {"AfterE4ReversedHovered", "", false, true},
      {"AfterE4E5Lifted", "e7e5", true, false},
  };
  Item("SquareValues1")->trigger();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    if (*row.moves) Drag({row.moves});
    if ((Config.BoardReversed != 0) != row.reversed) Item("Reversed1")->trigger();
    // Away from g1 first, so that hovering it takes its table anew.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(board, &leave);
    ASSERT_EQ(board->shownSquareValues(), nullptr) << "the mouse left the board";
    const QPoint g1 = board->SquareRect(Sq("g1")).center();
    if (row.lift) {
      QTest::mousePress(board, Qt::LeftButton, Qt::NoModifier, g1);
      ASSERT_EQ(board->DraggedPiece(), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
      QTest::mouseMove(board, g1 + QPoint(3, -5));
    } else {
      Hover(*board, Sq("g1"));
    }
    const reasons::SquareTable *shown = board->shownSquareValues();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->colour, QUILLON_WHITE);
    EXPECT_EQ(shown->piece, QUILLON_KNIGHT);

    const QString fen = EngineFullFen();
    SCOPED_TRACE(fen.toStdString());
    const auto grid = EvalViewGrid(EvalView(fen), QStringLiteral("White knight"));
    ASSERT_TRUE(grid.has_value()) << "no grid from evalview";
    EXPECT_EQ(shown->values, *grid);

    // The warmest and coldest squares, in the tint's colours.
    const auto square = [](size_t index) {
      return TSquare{static_cast<uint8_t>(index % 8 + 1), static_cast<uint8_t>(index / 8 + 1)};
    };
    const auto [low, high] = std::minmax_element(grid->begin(), grid->end());
    ASSERT_LT(*low, *high);
    const QColor warm = Shown(square(size_t(high - grid->begin())));
    const QColor cold = Shown(square(size_t(low - grid->begin())));
    EXPECT_GT(warm.red(), warm.blue() + 60) << warm.name().toStdString();
    EXPECT_GT(cold.blue(), cold.red() + 60) << cold.name().toStdString();
    EXPECT_EQ(TPaBoard::SquareValueTint(*high, *low, *high).hue(), 0);
    EXPECT_EQ(TPaBoard::SquareValueTint(*low, *low, *high).hue(), 240);

    // The legend: the piece and its range in pawns.
    QLabel *legend = Label("SquareValuesLegend");
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_TRUE(legend->text().startsWith("White knight")) << legend->text().toStdString();
    EXPECT_TRUE(legend->text().endsWith(PanelValueText(*high))) << legend->text().toStdString();
    EXPECT_TRUE(legend->text().contains(PanelValueText(*low) + QStringLiteral(" \u2026 ")))
        << legend->text().toStdString();
    if (row.lift) {
      // The piece goes back home; the tint stays for the piece under the mouse.
      QTest::mouseRelease(board, Qt::LeftButton, Qt::NoModifier, g1);
      EXPECT_EQ(board->Cell(Sq("g1")), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
    }
    if (std::string(row.name) == "AfterE4Hovered") {
      SaveScreenshot(*window, QStringLiteral("square-values"));
    }
  }
  if (Config.BoardReversed) Item("Reversed1")->trigger();
  // Each table was asked of the engine once a position: hovering the knight
  // again asks nothing.
  const int asked = Requests();
  Hover(*board, Sq("b1"));
  Hover(*board, Sq("g1"));
  Hover(*board, Sq("b1"));
  EXPECT_EQ(Requests(), asked);
}

// "Why" for positions with White and Black to move: the six shares add up to
// the total, which is White's view of the engine's value; the terms are the
// engine's, and evalview's for the first of them; in Analysis mode they stay
// shown while the engine searches.
TEST_F(ReasonsTest, WhyAddsUpToTheEnginesValue) {
  const char *const fens[] = {
      "6k1/5pp1/7p/8/8/2N4P/5PP1/6K1 w - - 0 12",
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2",
      "8/2p5/1p1p4/pP1P4/P7/2k5/8/4K3 w - - 0 40",
      "r3k2r/pp3ppp/2n5/3p4/3P4/2N5/PP3PPP/R3K2R b KQkq - 0 14",
  };
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_FALSE(Panel()->isHidden());
  ASSERT_NE(Panel()->findChild<QGroupBox *>("WhyBox"), nullptr);
  EXPECT_EQ(Panel()->findChild<QGroupBox *>("WhyBox")->title(), "Why");
  bool first = true;
  QuillonEvalTerms firstTerms{};
  QString firstTotal;
  for (const char *fen : fens) {
    SCOPED_TRACE(fen);
    Paste(fen);
    ASSERT_TRUE(window->Game()->engineFree());
    QuillonEvalTerms engine{};
    ASSERT_EQ(GetEvalTerms(&engine), QUILLON_OK);
    ASSERT_TRUE(Panel()->whyTerms().has_value());
    EXPECT_TRUE(SameTerms(*Panel()->whyTerms(), engine)) << Describe(*Panel()->whyTerms()) << " | " << Describe(engine);
    if (first) {
      const auto viewed = EvalViewTerms(EvalView(QString::fromLatin1(fen)));
      ASSERT_TRUE(viewed.has_value()) << "no terms from evalview";
      EXPECT_TRUE(SameTerms(*viewed, engine)) << Describe(*viewed) << " | " << Describe(engine);
      firstTerms = engine;
      firstTotal = PanelValueText(GetPlayer() == QUILLON_WHITE ? engine.value : -engine.value);
      first = false;
    }
    // White's view: Black's shares count against.
    const int32_t white = GetPlayer() == QUILLON_WHITE ? engine.value : -engine.value;
    EXPECT_EQ(WhyText("WhyTotal"), PanelValueText(white));
    EXPECT_EQ(WhyText("WhyMaterialWhite"), PanelValueText(engine.material[QUILLON_WHITE]));
    EXPECT_EQ(WhyText("WhyMaterialBlack"), PanelValueText(-engine.material[QUILLON_BLACK]));
    EXPECT_EQ(WhyText("WhyStage"), QStringLiteral("%1/255").arg(engine.gameStage));
    double sum = 0;
    for (const char *name : {"WhyMaterialWhite", "WhyMaterialBlack", "WhyPawnsWhite", "WhyPawnsBlack",
                             "WhyPlacementWhite", "WhyPlacementBlack"}) {
      const double share = Pawns(WhyText(name));
      ASSERT_FALSE(std::isnan(share)) << name << ": " << WhyText(name).toStdString();
      sum += share;
    }
    // Each figure rounded to hundredths: six of them may miss by three.
    EXPECT_NEAR(sum, Pawns(WhyText("WhyTotal")), 0.031);
  }

  // Analysis mode opens the panel on a position it has not shown yet; the
  // terms are fetched before the search and stay shown while the engine is busy.
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Panel()->isHidden());
  Paste(fens[0]);
  Item("Analysis2")->trigger();
  ASSERT_FALSE(Panel()->isHidden());
  ASSERT_TRUE(WaitFor([&] { return !window->Game()->engineFree(); }, Patience));
  ASSERT_TRUE(WaitFor([&] { return WhyText("PanelDepth").toInt() >= 3; }, Patience));
  ASSERT_TRUE(Panel()->whyTerms().has_value());
  EXPECT_TRUE(SameTerms(*Panel()->whyTerms(), firstTerms)) << Describe(*Panel()->whyTerms());
  EXPECT_EQ(WhyText("WhyTotal"), firstTotal);
  Key(Qt::Key_Escape);
}

// The engine thinking, on its own move or in an analysis: hovering and lifting
// show no tint, the engine is asked nothing, nothing breaks; once it is free
// again hovering shows the tint.
TEST_F(ReasonsTest, NothingIsAskedOfTheEngineWhileItSearches) {
  // Out of the opening book, so that the analysis searches.
  Paste("6k1/5pp1/7p/8/8/2N4P/5PP1/6K1 w - - 0 12");
  Item("SquareValues1")->trigger();
  Config.MoveSeconds = 60;
  struct Row {
    const char *name, *mode;
  };
  const Row rows[] = {{"KavrinToMove", "KavrinWhite1"}, {"Analysis", "Analysis2"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(board, &leave);
    Item(row.mode)->trigger();
    ASSERT_TRUE(WaitFor([&] { return !window->Game()->engineFree(); }, Patience));
    const int asked = Requests();
    for (const char *square : {"c3", "g1", "f7", "g8", "h2", "c3"}) {
      Hover(*board, Sq(square));
      EXPECT_EQ(board->shownSquareValues(), nullptr) << square;
    }
    // A piece pressed on during the analysis (the person may move then).
    const QPoint from = board->SquareRect(Sq("h3")).center();
    QTest::mousePress(board, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(board, from + QPoint(2, -4));
    EXPECT_EQ(board->shownSquareValues(), nullptr);
    QTest::mouseRelease(board, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(Requests(), asked) << "the engine was asked during its search";
    EXPECT_FALSE(Label("SquareValuesLegend")->isVisible());
    EXPECT_FALSE(window->Game()->engineFree()) << "the search ended before the test was done";
    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return window->Game()->engineFree(); }, Patience));
    // Black's king stays on g8 whatever White played.
    Hover(*board, Sq("g8"));
    ASSERT_NE(board->shownSquareValues(), nullptr);
    EXPECT_EQ(board->shownSquareValues()->piece, QUILLON_KING);
    EXPECT_EQ(board->shownSquareValues()->colour, QUILLON_BLACK);
    EXPECT_TRUE(Label("SquareValuesLegend")->isVisible());
  }
}

}  // namespace
