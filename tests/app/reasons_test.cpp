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
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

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

// The tables of White's and Black's pieces, lifted or hovered over, normal
// and reversed: the tint's numbers are evalview's grid for the same position,
// each square tinted by its own entry (the warmest red, the coldest blue),
// and the legend names the piece and gives the range.
TEST_F(ReasonsTest, TheTintIsTheEnginesTableOfThePiece) {
  struct Row {
    const char *name;
    const char *moves;  // played with the mouse first
    const char *square;
    uint8_t colour, piece;
    const char *title;  // the grid's in evalview's output, the legend's start
    bool lift;          // pressed and held, else hovered
    bool reversed;
  };
  const Row rows[] = {
      {"StartLifted", "", "g1", QUILLON_WHITE, QUILLON_KNIGHT, "White knight", true, false},
      {"AfterE4Hovered", "e2e4", "g1", QUILLON_WHITE, QUILLON_KNIGHT, "White knight", false, false},
      {"AfterE4ReversedHovered", "", "g1", QUILLON_WHITE, QUILLON_KNIGHT, "White knight", false, true},
      {"AfterE4E5Lifted", "e7e5", "g1", QUILLON_WHITE, QUILLON_KNIGHT, "White knight", true, false},
      {"BlackKnightHovered", "g1f3", "g8", QUILLON_BLACK, QUILLON_KNIGHT, "Black knight", false, false},
      {"BlackKnightReversedLifted", "", "g8", QUILLON_BLACK, QUILLON_KNIGHT, "Black knight", true, true},
      {"BlackPawnLifted", "", "d7", QUILLON_BLACK, QUILLON_PAWN, "Black pawn", true, false},
      {"BlackKingReversedWhiteToMove", "b8c6", "e8", QUILLON_BLACK, QUILLON_KING, "Black king", false, true},
      {"BlackBishopWhiteToMove", "", "f8", QUILLON_BLACK, QUILLON_BISHOP, "Black bishop", false, false},
      {"WhitePawnWhiteToMove", "", "d2", QUILLON_WHITE, QUILLON_PAWN, "White pawn", false, false},
  };
  Item("SquareValues1")->trigger();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    if (*row.moves) Drag({row.moves});
    if ((Config.BoardReversed != 0) != row.reversed) Item("Reversed1")->trigger();
    // Away from the piece first, so that hovering it takes its table anew.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(board, &leave);
    ASSERT_EQ(board->shownSquareValues(), nullptr) << "the mouse left the board";
    const TSquare from = Sq(row.square);
    const QPoint at = board->SquareRect(from).center();
    if (row.lift) {
      QTest::mousePress(board, Qt::LeftButton, Qt::NoModifier, at);
      ASSERT_EQ(board->DraggedPiece(), (TPiece{row.piece, row.colour}));
      QTest::mouseMove(board, at + QPoint(3, -5));
    } else {
      Hover(*board, from);
    }
    const reasons::SquareTable *shown = board->shownSquareValues();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->colour, row.colour);
    EXPECT_EQ(shown->piece, row.piece);

    const QString fen = EngineFullFen();
    SCOPED_TRACE(fen.toStdString());
    const auto grid = EvalViewGrid(EvalView(fen), QString::fromLatin1(row.title));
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

    // Every square in the tint of its own entry, on the square's own colour:
    // a table read for the other side of the board shows here. The squares
    // under the lifted piece and those marked for the last move are left out.
    int compared = 0;
    for (size_t index = 0; index < 64; ++index) {
      const TSquare tinted = square(index);
      if (board->MarksOf(tinted) != TPaBoard::NoMark) continue;
      if (row.lift && std::abs(tinted.file - from.file) <= 1 && std::abs(tinted.rank - from.rank) <= 1) continue;
      QImage expected(1, 1, board->BoardPicture().format());
      {
        QPainter painter(&expected);
        const bool light = (tinted.file + tinted.rank) % 2 != 0;
        painter.fillRect(0, 0, 1, 1, ColorFromRef(light ? Config.LightSquareColor : Config.DarkSquareColor));
        painter.fillRect(0, 0, 1, 1, TPaBoard::SquareValueTint((*grid)[index], *low, *high));
      }
      const QColor want = expected.pixelColor(0, 0);
      const QColor seen = Shown(tinted);
      EXPECT_TRUE(std::abs(want.red() - seen.red()) <= 2 && std::abs(want.green() - seen.green()) <= 2 &&
                  std::abs(want.blue() - seen.blue()) <= 2)
          << "square " << char('a' + tinted.file - 1) << int(tinted.rank) << ": " << seen.name().toStdString()
          << " shown, " << want.name().toStdString() << " for its entry " << (*grid)[index];
      ++compared;
    }
    EXPECT_GE(compared, 50);

    // The legend: the piece and its range in pawns.
    QLabel *legend = Label("SquareValuesLegend");
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_TRUE(legend->text().startsWith(row.title)) << legend->text().toStdString();
    EXPECT_TRUE(legend->text().endsWith(PanelValueText(*high))) << legend->text().toStdString();
    EXPECT_TRUE(legend->text().contains(PanelValueText(*low) + QStringLiteral(" \u2026 ")))
        << legend->text().toStdString();
    if (row.lift) {
      // The piece goes back home; the tint stays for the piece under the mouse.
      QTest::mouseRelease(board, Qt::LeftButton, Qt::NoModifier, at);
      EXPECT_EQ(board->Cell(from), (TPiece{row.piece, row.colour}));
    }
    if (std::string(row.name) == "AfterE4Hovered") {
      SaveScreenshot(*window, QStringLiteral("square-values"));
    }
  }
  if (Config.BoardReversed) Item("Reversed1")->trigger();
  // Each table was asked of the engine once a position: hovering the pieces
  // again asks nothing.
  const int asked = Requests();
  Hover(*board, Sq("e8"));
  Hover(*board, Sq("d2"));
  Hover(*board, Sq("f8"));
  Hover(*board, Sq("e8"));
  EXPECT_EQ(Requests(), asked);
}

// "Why" for positions with White and Black to move: the six shares add up to
// the total, which is White's view of the engine's value; the terms are the
// engine's, and evalview's for the first of them; each side's material is
// what its pieces on the board are worth (a pawn 2.40 of the engine's units'
// hundreds: knight 784, bishop 816, rook 1328, queen 2448, a pawn 240); in
// Analysis mode they stay shown while the engine searches.
TEST_F(ReasonsTest, WhyAddsUpToTheEnginesValue) {
  const struct {
    const char *fen;
    const char *whiteMaterial, *blackMaterial;  // as shown, Black's against White
    int weakPawns = -1;                         // the only side with doubled or isolated pawns, when one is
  } rows[] = {
      {"6k1/5pp1/7p/8/8/2N4P/5PP1/6K1 w - - 0 12", "+6.27", "\u22123.00"},  // N + 3P against 3P
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2", "+42.60", "\u221242.60"},
      {"8/2p5/1p1p4/pP1P4/P7/2k5/8/4K3 w - - 0 40", "+3.00", "\u22124.00"},  // 3P against 4P
      {"r3k2r/pp3ppp/2n5/3p4/3P4/2N5/PP3PPP/R3K2R b KQkq - 0 14", "+20.33", "\u221220.33"},
      {"6k1/5ppp/8/8/8/8/1r3PPP/6K1 b - - 0 30", "+3.00", "\u22128.53"},  // 3P against R + 3P
      {"3qk3/8/8/8/8/8/1B1N4/4K3 w - - 0 50", "+6.67", "\u221210.20"},    // B + N against Q
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "+42.60", "\u221242.60"},
      // Doubled isolated c-pawns, White's and then Black's.
      {"4k3/pp4pp/8/8/8/2P5/2P5/4K3 w - - 0 30", "+2.00", "\u22124.00", QUILLON_WHITE},
      {"4k3/2p5/2p5/8/8/8/PP4PP/4K3 b - - 0 30", "+4.00", "\u22122.00", QUILLON_BLACK},
  };
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_FALSE(Panel()->isHidden());
  ASSERT_NE(Panel()->findChild<QGroupBox *>("WhyBox"), nullptr);
  EXPECT_EQ(Panel()->findChild<QGroupBox *>("WhyBox")->title(), "Why");
  bool first = true;
  QuillonEvalTerms firstTerms{};
  QString firstTotal;
  for (const auto &row : rows) {
    const char *fen = row.fen;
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
    EXPECT_EQ(WhyText("WhyMaterialWhite"), QString::fromUtf8(row.whiteMaterial)) << "White's pieces";
    EXPECT_EQ(WhyText("WhyMaterialBlack"), QString::fromUtf8(row.blackMaterial)) << "Black's pieces";
    // Weak pawns cost their side: White's count against White, Black's for White.
    if (row.weakPawns == QUILLON_WHITE) {
      EXPECT_TRUE(WhyText("WhyPawnsWhite").startsWith(Minus)) << WhyText("WhyPawnsWhite").toStdString();
      EXPECT_EQ(WhyText("WhyPawnsBlack"), "0.00");
    } else if (row.weakPawns == QUILLON_BLACK) {
      EXPECT_TRUE(WhyText("WhyPawnsBlack").startsWith('+')) << WhyText("WhyPawnsBlack").toStdString();
      EXPECT_EQ(WhyText("WhyPawnsWhite"), "0.00");
    }
    // Each side's placement is its pieces' entries in the square values, the tables the board tints by.
    int32_t placement[2] = {0, 0};
    for (uint8_t file = 1; file <= 8; ++file)
      for (uint8_t rank = 1; rank <= 8; ++rank) {
        const TPiece piece = board->Cell({file, rank});
        if (piece.piece == 0) continue;
        std::array<int32_t, 64> values{};
        ASSERT_EQ(GetSquareValues(piece.colour, piece.piece, values.data(), nullptr), QUILLON_OK);
        placement[piece.colour] += values[static_cast<size_t>((rank - 1) * 8 + file - 1)];
      }
    EXPECT_EQ(WhyText("WhyPlacementWhite"), PanelValueText(placement[QUILLON_WHITE]));
    EXPECT_EQ(WhyText("WhyPlacementBlack"), PanelValueText(-placement[QUILLON_BLACK]));
    // The stage on the engine's own scale: 47 with every piece on, 0 in a bare endgame.
    EXPECT_EQ(WhyText("WhyStage"), QStringLiteral("%1/47").arg(engine.gameStage));
    if (std::string_view(fen).starts_with("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w")) {
      EXPECT_EQ(WhyText("WhyStage"), "47/47");
    }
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
  Paste(rows[0].fen);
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

// While a position is set up, "Why" shows nothing of the game's position; it
// comes back with the game when the setup is given up.
TEST_F(ReasonsTest, WhyIsEmptyWhileAPositionIsSetUp) {
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_FALSE(Panel()->isHidden());
  Paste("6k1/5pp1/7p/8/8/2N4P/5PP1/6K1 w - - 0 12");
  ASSERT_FALSE(WhyText("WhyTotal").isEmpty());
  const QString total = WhyText("WhyTotal");
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(window->Game()->setupMode());
  for (int tick = 0; tick < 3; ++tick) {
    window->TimerProc();
    for (const char *name : {"WhyTotal", "WhyStage", "WhyMaterialWhite", "WhyPlacementBlack"})
      EXPECT_EQ(WhyText(name), "") << name;
  }
  Item("AbortSetup1")->trigger();
  ASSERT_FALSE(window->Game()->setupMode());
  EXPECT_EQ(WhyText("WhyTotal"), total);
}

}  // namespace
