/*
 * Tests of the board panel and the frame around it, run against the engine's real game state. Each
 * test starts from default options, the default piece images and a new game. Positions are built
 * either by playing moves with SubmitMove or by handing SetBoard a whole board. A board takes the
 * position in through ReloadPosition, or through ShowMove after a move. The tests then compare the
 * board's cells with GetBoard and its pictures with the pixels expected, with a freshly reloaded
 * board, or with a grab of the widget. Config, BoardMarks and the piece images are process-wide,
 * so SetUp and TearDown reset them around every test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BoardFrame.h"
#include "BoardMarks.h"
#include "Config.h"
#include "Kavrin.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"
#include "quillon.h"

namespace {

// All three channels are equal, so the colour comes out the same whichever byte ColorFromRef reads
// as red.
constexpr uint32_t GrayLight = 0x00C0C0C0;  // the "gray" preset: 192, 192, 192
constexpr uint32_t GrayDark = 0x00808080;   // 128, 128, 128

// Reads only the first two characters, as a file letter and a rank digit counted from 1: "e4"
// gives file 5, rank 4.
TSquare Sq(const char *name) { return {static_cast<uint8_t>(name[0] - 'a' + 1), static_cast<uint8_t>(name[1] - '0')}; }

// A move for SubmitMove: from and to by name, `promotion` the new piece.
MoveRecord Move(const char *from, const char *to, uint8_t promotion = 0) {
  // Zero-initialised, so every field not set below, including special and the extra squares, is 0.
  MoveRecord move{};
  // The piece field carries the promotion piece; it stays 0 for every other move.
  move.piece = promotion;
  move.fromFile = Sq(from).file;
  move.fromRank = Sq(from).rank;
  move.toFile = Sq(to).file;
  move.toRank = Sq(to).rank;
  return move;
}

struct Placed {
  const char *square;
  uint8_t piece, colour;
};

// The engine's board layout has two bytes per square, piece then colour, with 16 bytes per file.
// Squares not listed stay 0, which is empty.
void SetPosition(uint8_t side, const std::vector<Placed> &pieces) {
  uint8_t board[QUILLON_BOARD_BYTES] = {};
  for (const Placed &p : pieces) {
    const TSquare square = Sq(p.square);
    // For example, e4 is file 5, rank 4, so its piece goes at (5-1)*16 + (4-1)*2 = 70 and its
    // colour at 71.
    board[(square.file - 1) * 16 + (square.rank - 1) * 2] = p.piece;
    board[(square.file - 1) * 16 + (square.rank - 1) * 2 + 1] = p.colour;
  }
  ASSERT_EQ(SetBoard(side, board), QUILLON_OK);
}

void PlayMoves(const std::vector<MoveRecord> &moves) {
  // A rejected move ends the loop, because the fatal assertion returns from this helper.
  for (const MoveRecord &move : moves) ASSERT_EQ(SubmitMove(&move), QUILLON_OK);
}

// Turns a colour from Config into the QRgb that QImage::pixel returns, so the two can be compared
// directly.
QRgb Rgb(uint32_t colorRef) { return ColorFromRef(colorRef).rgb(); }

// Records every frame of the drag drawing; `onFrame` may look at the board right after it.
class RecordingBoard : public TPaBoard {
 public:
  // The centre handed to MoveDragImage, and the piece being dragged at that moment.
  struct Frame {
    QPoint centre;
    TPiece piece;
  };
  std::vector<Frame> frames;
  // Called after the base class has drawn the frame and after the frame is recorded, so
  // frames.size() already counts this one: it is 1 at the first frame.
  std::function<void(RecordingBoard &, QPoint)> onFrame;

  // Public so the test lambdas can work out where a frame's piece was drawn.
  QRect DragRect(QPoint centre) const { return DragRectAt(centre); }

 protected:
  // Drawing first, recording second, then the callback: the order lets onFrame inspect a picture
  // that already shows the frame it is told about.
  void MoveDragImage(QPoint centre, bool withPiece) override {
    TPaBoard::MoveDragImage(centre, withPiece);
    frames.push_back({centre, DraggedPiece()});
    if (onFrame) onFrame(*this, centre);
  }
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zeroing first means options left behind by an earlier test cannot survive unless the
    // defaults set them. LoadPieceImages then sets the process-wide SquareSize from the default
    // set, and NewGame puts the engine at the start position.
    std::memset(&Config, 0, sizeof(Config));
    ApplyConfigDefaults(Config);
    LoadPieceImages();
    NewGame();
  }
  void TearDown() override { std::memset(&Config, 0, sizeof(Config)); }

  // Every cell as the engine has it.
  static void ExpectEngineCells(const TPaBoard &board) {
    // Only the piece byte is compared on every square. The colour byte is compared only where a
    // piece stands, because an emptied square can keep its old colour byte, as the lift test
    // shows.
    uint8_t cells[QUILLON_BOARD_BYTES];
    GetBoard(cells);
    for (uint8_t file = 1; file <= 8; ++file) {
      for (uint8_t rank = 1; rank <= 8; ++rank) {
        const size_t at = static_cast<size_t>((file - 1) * 16 + (rank - 1) * 2);
        const TPiece cell = board.Cell({file, rank});
        EXPECT_EQ(cell.piece, cells[at]) << "file " << int(file) << " rank " << int(rank);
        if (cells[at] != 0) {
          EXPECT_EQ(cell.colour, cells[at + 1]) << "file " << int(file) << " rank " << int(rank);
        }
      }
    }
  }

  // The picture a board freshly loaded from the engine shows.
  static QImage FreshPicture() {
    // A board that has done nothing except load the engine's position. A board whose picture
    // equals this one has no leftover drag image or trail.
    TPaBoard fresh;
    fresh.ReloadPosition();
    return fresh.BoardPicture();
  }
};

TEST_F(BoardTest, BuiltInGeometryAndSquareAt) {
  TPaBoard board;
  // The built-in set has 46-pixel squares, so the board measures 8 * 46 = 368 pixels.
  ASSERT_EQ(SquareSize, 46);
  EXPECT_EQ(board.BoardPixelSize(), 368);
  EXPECT_EQ(board.size(), QSize(368, 368));
  EXPECT_EQ(board.BoardPicture().size(), QSize(368, 368));

  struct Row {
    const char *name;
    QPoint point;
    TSquare normal, reversed;
  };
  // Points up to 45 pixels left of or below the board still map to the edge square; 46 pixels out
  // gives NoSquare. There is no such slack to the right or above: x 368 or y -1 is already off the
  // board. The e4 point 185,185 falls in column 4 and row 4 from the top. That is e4 normally, and
  // d5 reversed (file 8-4, rank 4+1).
  const Row rows[] = {
      {"a1 corner", {0, 367}, Sq("a1"), Sq("h8")},       {"h8 corner", {367, 0}, Sq("h8"), Sq("a1")},
      {"10 left of a1", {-10, 360}, Sq("a1"), Sq("h8")}, {"45 left of a1", {-45, 360}, Sq("a1"), Sq("h8")},
      {"46 left of a1", {-46, 360}, NoSquare, NoSquare}, {"10 below a1", {10, 378}, Sq("a1"), Sq("h8")},
      {"46 below a1", {10, 414}, NoSquare, NoSquare},    {"right of h1", {368, 360}, NoSquare, NoSquare},
      {"above a8", {10, -1}, NoSquare, NoSquare},        {"e4", {4 * 46 + 1, 4 * 46 + 1}, Sq("e4"), Sq("d5")},
  };
  for (const Row &row : rows) {
    Config.BoardReversed = 0;
    EXPECT_EQ(board.SquareAt(row.point), row.normal) << row.name;
    Config.BoardReversed = 1;
    EXPECT_EQ(board.SquareAt(row.point), row.reversed) << row.name << " reversed";
  }

  Config.BoardReversed = 0;
  // Rank 1 lies at the bottom, 7 * 46 = 322 pixels down. Reversed, e4 moves to column 3 and row 3,
  // which gives 138,138.
  EXPECT_EQ(board.SquareRect(Sq("a1")), QRect(0, 322, 46, 46));
  EXPECT_EQ(board.SquareRect(Sq("h8")), QRect(322, 0, 46, 46));
  Config.BoardReversed = 1;
  EXPECT_EQ(board.SquareRect(Sq("a1")), QRect(322, 0, 46, 46));
  EXPECT_EQ(board.SquareRect(Sq("e4")), QRect(138, 138, 46, 46));

  // Every square's rectangle maps back to the square, in both orientations.
  for (uint8_t reversed = 0; reversed <= 1; ++reversed) {
    Config.BoardReversed = reversed;
    for (uint8_t file = 1; file <= 8; ++file) {
      for (uint8_t rank = 1; rank <= 8; ++rank) {
        const QRect rect = board.SquareRect({file, rank});
        EXPECT_EQ(board.SquareAt(rect.topLeft()), (TSquare{file, rank}));
        EXPECT_EQ(board.SquareAt(rect.bottomRight()), (TSquare{file, rank}));
      }
    }
  }
}

TEST_F(BoardTest, NewPieceSetResizesTheBoard) {
  TBoardFrame frame;
  // The frame is the board's parent widget and deletes it.
  TPaBoard *board = new TPaBoard(&frame);
  frame.resize(600, 600);
  board->ReloadPosition();

  // Switching to the large set changes SquareSize to 68 and the board to 8 * 68 = 544 pixels. The
  // frame centres it in 600 pixels at (600 - 544) / 2 = 28. The slack beside the board grows with
  // the square too: 67 pixels still reach a1, 68 do not.
  SetShortStringText(Config.PieceSetFile, KAVRIN_LARGE_SET);
  LoadPieceImages();
  ASSERT_EQ(SquareSize, 68) << "the 64-pixel set";
  board->ResizeBuffers();
  frame.AlignControls();
  EXPECT_EQ(board->BoardPixelSize(), 544);
  EXPECT_EQ(board->geometry(), QRect(28, 28, 544, 544));
  EXPECT_EQ(board->BoardPicture().size(), QSize(544, 544));
  EXPECT_EQ(board->SquareRect(Sq("a1")), QRect(0, 476, 68, 68));
  EXPECT_EQ(board->SquareAt({-67, 543}), Sq("a1"));
  EXPECT_EQ(board->SquareAt({-68, 543}), NoSquare);
  // The picture holds the position already, in the new size.
  EXPECT_EQ(board->BoardPicture().pixel(1, 542), Rgb(Config.DarkSquareColor));
  EXPECT_NE(board->BoardPicture().pixel(34, 510), Rgb(Config.DarkSquareColor)) << "the rook on a1";

  // SquareSize belongs to the whole process, so the default set is loaded again before the test
  // ends.
  SetShortStringText(Config.PieceSetFile, QString());
  LoadPieceImages();
}

TEST_F(BoardTest, ReloadMirrorsTheEngineAndPaintsTheConfiguredColours) {
  RecordingBoard board;
  // Shown so that grab below goes through a real paint.
  board.show();
  board.ReloadPosition();
  ExpectEngineCells(board);
  EXPECT_EQ(board.Cell(Sq("e1")), (TPiece{QUILLON_KING, QUILLON_WHITE}));
  EXPECT_EQ(board.Cell(Sq("d8")), (TPiece{QUILLON_QUEEN, QUILLON_BLACK}));

  // The legal moves of White at the start, closed by a zero record.
  int count = 0;
  while (count < LegalMoveRoom && board.LegalMoves()[count].piece != 0) ++count;
  EXPECT_EQ(count, 20);
  EXPECT_EQ(board.ChosenMove().piece, 0);
  EXPECT_FALSE(board.SetupMode());
  EXPECT_EQ(board.SetupPiece(), QUILLON_PAWN);
  EXPECT_EQ(board.SetupColour(), QUILLON_WHITE);

  // a1 is dark in the bottom-left corner, h1 light; reversed, a1 is top right.
  for (const auto &[light, dark] :
       {std::pair{Config.LightSquareColor, Config.DarkSquareColor}, {GrayLight, GrayDark}}) {
    Config.LightSquareColor = light;
    Config.DarkSquareColor = dark;
    for (uint8_t reversed = 0; reversed <= 1; ++reversed) {
      Config.BoardReversed = reversed;
      const QImage screen = board.grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(screen, board.BoardPicture()) << "the paint copies the picture";
      // The points lie one pixel inside the corner squares. a1 is dark and h1 light. e4 is light
      // too ((file + rank) odd) and empty at the start, so its centre shows the plain square
      // colour.
      const QPoint a1 = reversed ? QPoint(366, 1) : QPoint(1, 366);
      const QPoint h1 = reversed ? QPoint(1, 1) : QPoint(366, 366);
      const QPoint e4 = board.SquareRect(Sq("e4")).center();
      EXPECT_EQ(screen.pixel(a1), Rgb(dark));
      EXPECT_EQ(screen.pixel(h1), Rgb(light));
      EXPECT_EQ(screen.pixel(e4), Rgb(light));
    }
  }
}

TEST_F(BoardTest, SlidingPieceIsAlwaysOnTopOfAWholeBoard) {
  for (uint8_t reversed = 0; reversed <= 1; ++reversed) {
    Config.BoardReversed = reversed;
    // The orientation is set before the boards are built, so both of them draw in it.
    NewGame();
    // What the board shows under the knight while it travels: the start with g1 empty.
    TPaBoard without;
    without.ReloadPosition();
    without.LiftPiece(Sq("g1"));
    const QImage under = without.BoardPicture();

    RecordingBoard board;
    board.show();
    board.ReloadPosition();
    int checked = 0;
    board.onFrame = [&](RecordingBoard &self, QPoint centre) {
      // Each expected frame is the board with g1 empty plus the knight drawn once at the drag
      // rectangle. The picture therefore never keeps an earlier position of the knight, and never
      // shows it on g1.
      QImage expected = under;
      {
        QPainter painter(&expected);
        DrawPiece(painter, self.DragRect(centre).topLeft(), QUILLON_KNIGHT, QUILLON_WHITE);
      }
      ASSERT_EQ(self.BoardPicture(), expected) << "frame " << self.frames.size();
      // A paint from outside in mid-slide (an exposed window) keeps the knight on top.
      if (self.frames.size() % 16 == 1) {
        ASSERT_EQ(self.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        ++checked;
      }
    };
    board.SlideMove(QUILLON_KNIGHT, Sq("g1"), Sq("f3"));
    // At 2 pixels a frame, the 92 pixels up take 46 frames and the 46 pixels across take 23, 69 in
    // all.
    EXPECT_EQ(board.frames.size(), 69u) << "92 pixels up and 46 across, 2 a frame";
    EXPECT_GT(checked, 0);
    // Up the board first: towards the top normally, towards the bottom reversed.
    const int firstStep = board.frames[0].centre.y() - board.SquareRect(Sq("g1")).center().y() - 1;
    EXPECT_EQ(firstStep, reversed ? 2 : -2);
    EXPECT_EQ(board.Cell(Sq("f3")), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
    EXPECT_EQ(board.Cell(Sq("g1")).piece, 0);
  }
}

TEST_F(BoardTest, PlaceAndLiftRedrawOneSquareAndKeepTheColourByte) {
  TPaBoard board;
  board.ReloadPosition();
  const QImage before = board.BoardPicture();
  EXPECT_EQ(board.LiftPiece(Sq("d8")), (TPiece{QUILLON_QUEEN, QUILLON_BLACK}));
  // Lifting clears only the piece byte; the colour byte stays black.
  EXPECT_EQ(board.Cell(Sq("d8")), (TPiece{0, QUILLON_BLACK}));
  board.PlacePiece(Sq("e4"), {QUILLON_QUEEN, QUILLON_BLACK});
  const QImage after = board.BoardPicture();
  const QRect d8 = board.SquareRect(Sq("d8")), e4 = board.SquareRect(Sq("e4"));
  // Every pixel outside the two squares touched must be unchanged, so PlacePiece and LiftPiece
  // redraw one square each.
  for (int y = 0; y < 368; ++y)
    for (int x = 0; x < 368; ++x)
      if (!d8.contains(x, y) && !e4.contains(x, y)) {
        ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
      }
  // Offset 23,23 is the middle of a 46-pixel square. d8 is dark ((4 + 8) is even) and now empty,
  // while on light e4 the queen covers the middle.
  EXPECT_EQ(after.pixel(d8.topLeft() + QPoint(23, 23)), Rgb(Config.DarkSquareColor)) << "d8 empty";
  EXPECT_NE(after.pixel(e4.topLeft() + QPoint(23, 23)), Rgb(Config.LightSquareColor)) << "a queen on e4";

  // Squares that are none change nothing.
  board.PlacePiece(NoSquare, {QUILLON_KING, QUILLON_WHITE});
  board.PlacePiece({9, 1}, {QUILLON_KING, QUILLON_WHITE});
  EXPECT_EQ(board.LiftPiece({0, 3}), TPiece{});
  EXPECT_EQ(board.BoardPicture(), after);
}

TEST_F(BoardTest, DisabledBoardStillTakesTheMouseAndIsNotRepainted) {
  // Counts paint events reaching the board, to show that disabling causes none.
  class CountingBoard : public TPaBoard {
   public:
    int paints = 0;

   protected:
    void paintEvent(QPaintEvent *event) override {
      ++paints;
      TPaBoard::paintEvent(event);
    }
  };
  QWidget window;
  CountingBoard *board = new CountingBoard;
  board->setParent(&window);
  window.show();
  board->ReloadPosition();
  // Lets the first paints after show and reload happen before the count is cleared.
  QApplication::processEvents();
  board->paints = 0;

  // SetEnabled is the board's own flag, separate from QWidget's enabled state: the board stops
  // accepting moves, yet mouse events still reach it.
  board->SetEnabled(false);
  QApplication::processEvents();
  EXPECT_FALSE(board->Enabled());
  EXPECT_TRUE(board->isEnabled()) << "the widget itself stays enabled, so mouse events reach it";
  EXPECT_EQ(board->paints, 0);

  // Even a change of the window's own enabled state repaints nothing.
  window.setEnabled(false);
  window.setEnabled(true);
  QApplication::processEvents();
  EXPECT_EQ(board->paints, 0);
  // With WA_OpaquePaintEvent Qt erases no background first, so the board's picture is drawn over
  // the whole area.
  EXPECT_TRUE(board->testAttribute(Qt::WA_OpaquePaintEvent)) << "no background erase";
}

// The frame as the main window has it, with the board in its middle.
class FrameTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    m_board = new TPaBoard(&m_frame);
    m_board->ReloadPosition();
  }
  // Resizes and shows the frame each time, so the layout and the coordinate check run again at the
  // new size before the grab.
  QImage Grab(QSize size) {
    m_frame.resize(size);
    m_frame.show();
    return m_frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of the frame that are neither its face nor its bevels: the coordinates.
  int CoordinatePixels(const QImage &image, QRgb colour) const {
    // The board and the 3-pixel bevels around it are left out, so only the coordinate text in the
    // margins is counted.
    const QRect board = m_frame.BoardArea().adjusted(-3, -3, 3, 3);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (!board.contains(x, y) && image.pixel(x, y) == colour) ++count;
    return count;
  }

  TBoardFrame m_frame;
  TPaBoard *m_board = nullptr;
};

TEST_F(FrameTest, CentresTheBoardAndDrawsTheBevelsAroundIt) {
  // A 474 by 450 frame centres the 368-pixel board at (474 - 368) / 2 = 53 and (450 - 368) / 2 =
  // 41.
  const QImage image = Grab({474, 450});
  const QRect area = m_frame.BoardArea();
  EXPECT_EQ(area, QRect(53, 41, 368, 368));
  EXPECT_EQ(m_board->geometry(), area);

  const QRgb light = m_frame.palette().color(QPalette::Light).rgb();
  const QRgb dark = m_frame.palette().color(QPalette::Dark).rgb();
  ASSERT_NE(light, dark);
  // Raised outer edge of the frame.
  EXPECT_EQ(image.pixel(0, 100), light);
  EXPECT_EQ(image.pixel(473, 100), dark);
  // Around the board: raised 3 pixels out, lowered inside it.
  const int middle = area.top() + 100;
  // Around the board the outermost pixel ring is raised (light left and top, dark right) and the
  // ring inside it is lowered. That is why the bottom's inner pixel, 2 below, is light.
  EXPECT_EQ(image.pixel(area.left() - 3, middle), light);
  EXPECT_EQ(image.pixel(area.left() - 2, middle), dark);
  EXPECT_EQ(image.pixel(area.right() + 3, middle), dark);
  EXPECT_EQ(image.pixel(area.right() + 2, middle), light);
  EXPECT_EQ(image.pixel(area.left() + 100, area.top() - 3), light);
  EXPECT_EQ(image.pixel(area.left() + 100, area.bottom() + 2), light);
  // The board itself is the board panel's picture.
  EXPECT_EQ(image.copy(area), m_board->BoardPicture());
}

TEST_F(FrameTest, CoordinatesOnlyWhenAskedAndWhenThereIsRoom) {
  // The coordinates are drawn in white with a grey shadow; the shadow colour is the one counted,
  // since white can also appear in the bevels.
  const QRgb white = qRgb(255, 255, 255);
  const QRgb grey = TBoardFrame::CoordinateShadow;
  Config.ShowCoordinates = 1;
  const QImage shown = Grab({474, 450});
  EXPECT_GT(CoordinatePixels(shown, white), 100);
  EXPECT_GT(CoordinatePixels(shown, grey), 100);
  // The letters stand below the board, the digits to its left.
  const QRect area = m_frame.BoardArea();
  // A 30-pixel strip starting 4 pixels below the board, and a 36-pixel strip ending 4 pixels left
  // of it.
  const QImage below = shown.copy(area.left(), area.bottom() + 4, area.width(), 30);
  const QImage left = shown.copy(area.left() - 40, area.top(), 36, area.height());
  EXPECT_GT(CoordinatePixels(below, grey), 0);
  EXPECT_GT(CoordinatePixels(left, grey), 0);

  Config.BoardReversed = 1;
  EXPECT_NE(Grab({474, 450}), shown) << "the coordinates turn with the board";
  Config.BoardReversed = 0;

  Config.ShowCoordinates = 0;
  EXPECT_EQ(CoordinatePixels(Grab({474, 450}), grey), 0);

  // Margins smaller than a letter leave no room: nothing is drawn.
  Config.ShowCoordinates = 1;
  // A frame tight wide has margins of (tight - 368) / 2 = h + 4 pixels, and nothing is drawn. Two
  // pixels more gives h + 5 and the coordinates appear. A short margin in either direction
  // suppresses all of them, not only the letters or only the digits.
  const int h = QFontMetrics(m_frame.font()).height();
  const int tight = 368 + 2 + 2 * (h + 3);
  EXPECT_EQ(CoordinatePixels(Grab({tight, 474}), grey), 0);
  EXPECT_EQ(CoordinatePixels(Grab({474, tight}), grey), 0);
  EXPECT_GT(CoordinatePixels(Grab({tight + 2, tight + 2}), grey), 0);
}

TEST_F(FrameTest, SavesScreenshotsInDefaultAndGrayColours) {
  // For a person to look at: the start position as the program shows it.
  ASSERT_TRUE(QDir().mkpath(KAVRIN_SCREENSHOT_DIR));
  const QImage standard = Grab({474, 450});
  EXPECT_TRUE(standard.save(QDir(KAVRIN_SCREENSHOT_DIR).filePath("board-default.png")));
  Config.LightSquareColor = GrayLight;
  Config.DarkSquareColor = GrayDark;
  const QImage gray = Grab({474, 450});
  EXPECT_TRUE(gray.save(QDir(KAVRIN_SCREENSHOT_DIR).filePath("board-gray.png")));
  Config.BoardReversed = 1;
  EXPECT_TRUE(Grab({474, 450}).save(QDir(KAVRIN_SCREENSHOT_DIR).filePath("board-gray-reversed.png")));
  EXPECT_NE(standard, gray);
}

TEST_F(BoardTest, MainWindowShowsTheInitialPosition) {
  Config.ShowCoordinates = 1;
  // The game is moved on first: the e2 pawn and e8 king found later show that the window started a
  // new game of its own.
  PlayMoves({Move("e2", "e4")});  // the window starts a new game
  TKavrin window;
  window.show();
  QApplication::processEvents();
  // The window's frame and board are found by their object names, so the board must be a child of
  // the frame and fill its board area.
  auto *frame = window.findChild<TBoardFrame *>("Frame");
  auto *board = window.findChild<TPaBoard *>("Board");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->parentWidget(), frame);
  EXPECT_EQ(board->geometry(), frame->BoardArea());
  EXPECT_EQ(board->Cell(Sq("e2")), (TPiece{QUILLON_PAWN, QUILLON_WHITE}));
  EXPECT_EQ(board->Cell(Sq("e8")), (TPiece{QUILLON_KING, QUILLON_BLACK}));
  ASSERT_TRUE(QDir().mkpath(KAVRIN_SCREENSHOT_DIR));
  EXPECT_TRUE(window.grab().save(QDir(KAVRIN_SCREENSHOT_DIR).filePath("kavrin-window.png")));
}

// A move as the engine plays it, shown on a board that showed the position before.
struct ShownMove {
  // The special values the engine reports in these rows are 0 for an ordinary move, 1 en passant,
  // 2 castling and 3 promotion.
  const char *name;
  std::function<void()> setUp;  // the position before the move
  MoveRecord move;
  uint8_t special;
  bool knightPath;  // the slide goes vertically first
};

// gtest prints the row's name in failure messages, instead of the struct's bytes.
void PrintTo(const ShownMove &row, std::ostream *out) { *out << row.name; }

class ShowMoveTest : public BoardTest, public ::testing::WithParamInterface<std::tuple<ShownMove, bool>> {};

TEST_P(ShowMoveTest, LeavesTheEngineBoardAndSlidesOnlyWhenAnimated) {
  const auto &[row, animate] = GetParam();
  Config.AnimateMoves = animate ? 1 : 0;
  row.setUp();
  RecordingBoard board;
  board.show();
  board.ReloadPosition();

  // The board was loaded before the move, so ShowMove must carry it from the old position to the
  // engine's new one by itself. The mover is read from the board before that.
  ASSERT_EQ(SubmitMove(&row.move), QUILLON_OK);
  MoveRecord played{};
  GetLastMove(&played);
  ASSERT_EQ(played.special, row.special);
  const TPiece mover = board.Cell({played.fromFile, played.fromRank});
  board.ShowMove(played);

  // The cells are the engine's, the picture shows nothing but them.
  ExpectEngineCells(board);
  EXPECT_EQ(board.DraggedPiece().piece, 0);
  EXPECT_EQ(board.BoardPicture(), FreshPicture());
  if (!animate) {
    EXPECT_TRUE(board.frames.empty()) << "pieces jump";
    return;
  }

  // The moving piece's frames come first, 2 pixels a frame, from centre to centre.
  ASSERT_FALSE(board.frames.empty());
  // The same one-pixel offset as the recorded frame centres.
  const QPoint start = board.SquareRect({played.fromFile, played.fromRank}).center() + QPoint(1, 1);
  const QPoint end = board.SquareRect({played.toFile, played.toRank}).center() + QPoint(1, 1);
  QPoint previous = start;
  size_t i = 0;
  bool leftColumn = false;
  // The leading frames that carry the mover are the move's own slide. Each frame may step at most
  // 2 pixels along each axis.
  for (; i < board.frames.size() && board.frames[i].piece == mover; ++i) {
    const QPoint at = board.frames[i].centre;
    EXPECT_LE(std::abs(at.x() - previous.x()), 2);
    EXPECT_LE(std::abs(at.y() - previous.y()), 2);
    if (at.x() != start.x()) leftColumn = true;
    // For a knight, once x has left the start column y must already equal the target's y, so the
    // vertical leg comes first.
    if (row.knightPath && leftColumn) {
      EXPECT_EQ(at.y(), end.y()) << "vertically first";
    }
    if (!row.knightPath && std::abs(end.x() - start.x()) == std::abs(end.y() - start.y())) {
      EXPECT_EQ(std::abs(at.x() - start.x()), std::abs(at.y() - start.y())) << "diagonally";
    }
    previous = at;
  }
  ASSERT_GT(i, 0u);
  EXPECT_EQ(board.frames[i - 1].centre, end);
  const int distance = std::max(std::abs(end.x() - start.x()), std::abs(end.y() - start.y()));
  if (!row.knightPath) {
    // A straight or diagonal slide of n pixels takes n / 2 frames; d2 to d4 is 92 pixels, 46
    // frames. A promoting pawn slides as the pawn.
    EXPECT_EQ(i, static_cast<size_t>(distance / 2));
  }

  // Then the castling rook slides; nothing else moves.
  if (row.special == 2) {
    const QPoint rookEnd = board.SquareRect({played.extra2File, played.extra2Rank}).center() + QPoint(1, 1);
    ASSERT_GT(board.frames.size(), i);
    EXPECT_EQ(board.frames[i].piece, (TPiece{QUILLON_ROOK, mover.colour}));
    EXPECT_EQ(board.frames.back().centre, rookEnd);
  } else {
    EXPECT_EQ(i, board.frames.size());
  }
}

// After these six moves f1 and g1 are empty, so White can castle short.
void ItalianCastling() {
  NewGame();
  PlayMoves(
      {Move("e2", "e4"), Move("e7", "e5"), Move("g1", "f3"), Move("b8", "c6"), Move("f1", "c4"), Move("g8", "f6")});
}

void LongCastlingForBlack() {
  SetPosition(QUILLON_BLACK, {{"e1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"a8", QUILLON_ROOK, 1}});
}

// Black's d5 is a double step beside the pawn on e5, so exd6 en passant is legal on the next move.
void EnPassantReady() {
  NewGame();
  PlayMoves({Move("e2", "e4"), Move("a7", "a6"), Move("e4", "e5"), Move("d7", "d5")});
}

// The b7 pawn can promote by pushing to b8 or by taking the rook on a8.
void PawnOnSeventh() {
  SetPosition(QUILLON_WHITE,
              {{"e1", QUILLON_KING, 0}, {"h5", QUILLON_KING, 1}, {"b7", QUILLON_PAWN, 0}, {"a8", QUILLON_ROOK, 1}});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Board, ShowMoveTest, ::testing::Combine(::testing::Values(
    ShownMove{"KnightG1F3", [] { NewGame(); }, Move("g1", "f3"), 0, true},
    ShownMove{"BlackKnightB8C6", [] { NewGame(); PlayMoves({Move("e2", "e4")}); }, Move("b8", "c6"), 0, true},
    ShownMove{"PawnDoubleStep", [] { NewGame(); }, Move("d2", "d4"), 0, false},
    ShownMove{"CastlingShort", ItalianCastling, Move("e1", "g1"), 2, false},
    ShownMove{"CastlingLongBlack", LongCastlingForBlack, Move("e8", "c8"), 2, false},
    ShownMove{"EnPassant", EnPassantReady, Move("e5", "d6"), 1, false},
    ShownMove{"PromotionToQueen", PawnOnSeventh, Move("b7", "b8", QUILLON_QUEEN), 3, false},
    ShownMove{"CapturePromotionToKnight", PawnOnSeventh, Move("b7", "a8", QUILLON_KNIGHT), 3, false}),
    ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ShownMove, bool>> &row) {
      // For example "KnightG1F3Sliding" or "EnPassantJumping".
      return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "Sliding" : "Jumping");
    });
// clang-format on

// What the board marks after a move, by the options on: a row's move is
// played into the engine and shown as the engine's move is shown, and a
// second board takes the same position as after a move of the user.
struct MarkedMove {
  const char *name;
  std::function<void()> setUp;  // the position before the move
  MoveRecord move;
  // The move is marked on the board both as shown after a move and as reloaded afterwards; the
  // rows expect only from and to to be tinted.
  std::vector<const char *> lastMove;  // the squares tinted as the last move
  const char *checked;                 // the checked king's square, or null
};

void PrintTo(const MarkedMove &row, std::ostream *out) { *out << row.name; }

// Options as bits: 1 last move, 2 check; the layout: reversed with larger squares.
class MarksTest : public BoardTest, public ::testing::WithParamInterface<std::tuple<MarkedMove, int, bool>> {
 protected:
  // BoardMarks is process-wide, so it is cleared before Config.
  void TearDown() override {
    BoardMarks() = {};
    BoardTest::TearDown();
  }
};

// After f3, e5 and g4, Qd8-h4 checks the king on e1.
void FoolsMateReady() {
  NewGame();
  PlayMoves({Move("f2", "f3"), Move("e7", "e5"), Move("g2", "g4")});
}

void CaptureReady() {
  NewGame();
  PlayMoves({Move("e2", "e4"), Move("d7", "d5")});
}

std::string MarksRowName(const ::testing::TestParamInfo<std::tuple<MarkedMove, int, bool>> &row) {
  // Indexed by the options value 0 to 3: bit 1 the last move, bit 2 check.
  static const char *const names[] = {"NoMarks", "LastMove", "Check", "Both"};
  return std::string(std::get<0>(row.param).name) + names[std::get<1>(row.param)] +
         (std::get<2>(row.param) ? "Reversed60" : "");
}

void PawnOnSeventhKingOnH8() {
  SetPosition(QUILLON_WHITE, {{"e1", QUILLON_KING, 0}, {"h8", QUILLON_KING, 1}, {"b7", QUILLON_PAWN, 0}});
}

// A set-up position as a row's `setUp`: the two kings are always there.
std::function<void()> Setup(uint8_t side, std::vector<Placed> pieces) {
  return [=] { SetPosition(side, pieces); };
}

TEST_P(MarksTest, MarksTheLastMoveAndTheCheckedKing) {
  const auto &[row, options, reversed] = GetParam();
  BoardMarks() = {(options & 1) != 0, (options & 2) != 0, true};
  Config.BoardReversed = reversed ? 1 : 0;
  row.setUp();
  TPaBoard shown;
  // The reversed layout also uses 60-pixel squares, so the marks are checked away from the default
  // geometry.
  if (reversed) shown.SetSquareSize(60);
  shown.ReloadPosition();
  ASSERT_EQ(SubmitMove(&row.move), QUILLON_OK);
  MoveRecord played{};
  ASSERT_EQ(GetLastMove(&played), QUILLON_OK);
  shown.ShowMove(played);
  // A second board loaded only after the move: the marks must be the same as on the board that
  // watched the move.
  TPaBoard reloaded;
  if (reversed) reloaded.SetSquareSize(60);
  reloaded.ReloadPosition();

  for (const TPaBoard *board : {&shown, &reloaded}) {
    for (uint8_t file = 1; file <= 8; ++file)
      for (uint8_t rank = 1; rank <= 8; ++rank) {
        const TSquare square{file, rank};
        const std::string name{char('a' + file - 1), char('0' + rank)};
        int expected = TPaBoard::NoMark;
        if ((options & 1) &&
            std::any_of(row.lastMove.begin(), row.lastMove.end(), [&](const char *last) { return Sq(last) == square; }))
          expected |= TPaBoard::LastMoveMark;
        // A check mark appears only on the checked king's square. In the CheckBy rows a pawn with
        // the king beside it, a blocked rook and a bishop on the king's file give no mark, while a
        // knight move that uncovers a rook marks once.
        if ((options & 2) && row.checked && Sq(row.checked) == square) expected |= TPaBoard::CheckMark;
        EXPECT_EQ(board->MarksOf(square), expected) << name << (board == &shown ? " shown" : " reloaded");
        // The picture agrees: a tinted square's corner is no longer the plain square colour.
        const QRect rect = board->SquareRect(square);
        // Light squares are those with file + rank odd: a1 (2) is dark, h1 (9) light.
        const QRgb plain = Rgb((file + rank) % 2 != 0 ? Config.LightSquareColor : Config.DarkSquareColor);
        const QRgb corner = board->BoardPicture().pixel(rect.topLeft() + QPoint(1, 1));
        EXPECT_EQ(corner != plain, expected != TPaBoard::NoMark) << name;
        if (expected & TPaBoard::CheckMark) {
          // The check tint must be clearly red, with red above green by more than 60, and not
          // merely differ from the plain colour.
          EXPECT_GT(qRed(corner), qGreen(corner) + 60) << name;
        }
      }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Board, MarksTest, ::testing::Combine(::testing::Values(
    MarkedMove{"Capture", CaptureReady, Move("e4", "d5"), {"e4", "d5"}, nullptr},
    MarkedMove{"Castling", ItalianCastling, Move("e1", "g1"), {"e1", "g1"}, nullptr},
    MarkedMove{"EnPassant", EnPassantReady, Move("e5", "d6"), {"e5", "d6"}, nullptr},
    MarkedMove{"Check", FoolsMateReady, Move("d8", "h4"), {"d8", "h4"}, "e1"},
    MarkedMove{"Promotion", PawnOnSeventh, Move("b7", "b8", QUILLON_QUEEN), {"b7", "b8"}, nullptr},
    MarkedMove{"PromotionWithCheck", PawnOnSeventhKingOnH8, Move("b7", "b8", QUILLON_QUEEN), {"b7", "b8"}, "h8"},
    MarkedMove{"PromotionToKnight", PawnOnSeventhKingOnH8, Move("b7", "b8", QUILLON_KNIGHT), {"b7", "b8"}, nullptr}),
    ::testing::Values(0, 1, 2, 3), ::testing::Bool()), MarksRowName);

// Every kind of piece that gives check, a pawn of each colour, checks from
// near and far, one through a line left open, and moves that stand next to
// the king or on its line without checking it.
INSTANTIATE_TEST_SUITE_P(CheckBy, MarksTest, ::testing::Combine(::testing::Values(
    MarkedMove{"BlackPawn", Setup(QUILLON_BLACK, {{"e1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"d3", QUILLON_PAWN, 1}}),
               Move("d3", "d2"), {"d3", "d2"}, "e1"},
    MarkedMove{"WhitePawn", Setup(QUILLON_WHITE, {{"e1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"f6", QUILLON_PAWN, 0}}),
               Move("f6", "f7"), {"f6", "f7"}, "e8"},
    MarkedMove{"PawnBehindTheKing", Setup(QUILLON_WHITE, {{"e1", QUILLON_KING, 0}, {"e5", QUILLON_KING, 1}, {"d5", QUILLON_PAWN, 0}}),
               Move("d5", "d6"), {"d5", "d6"}, nullptr},
    MarkedMove{"Knight", Setup(QUILLON_WHITE, {{"e1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"b5", QUILLON_KNIGHT, 0}}),
               Move("b5", "d6"), {"b5", "d6"}, "e8"},
    MarkedMove{"BlackKnight", Setup(QUILLON_BLACK, {{"e1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"h4", QUILLON_KNIGHT, 1}}),
               Move("h4", "f3"), {"h4", "f3"}, "e1"},
    MarkedMove{"Bishop", Setup(QUILLON_WHITE, {{"e1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"f1", QUILLON_BISHOP, 0}}),
               Move("f1", "b5"), {"f1", "b5"}, "e8"},
    MarkedMove{"RookFromAfar", Setup(QUILLON_WHITE, {{"a1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"h1", QUILLON_ROOK, 0}}),
               Move("h1", "e1"), {"h1", "e1"}, "e8"},
    MarkedMove{"BlackRookAlongTheRank", Setup(QUILLON_BLACK, {{"h1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"a8", QUILLON_ROOK, 1}}),
               Move("a8", "a1"), {"a8", "a1"}, "h1"},
    MarkedMove{"RookBlocked", Setup(QUILLON_WHITE, {{"a1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"h1", QUILLON_ROOK, 0}, {"e7", QUILLON_PAWN, 1}}),
               Move("h1", "e1"), {"h1", "e1"}, nullptr},
    MarkedMove{"BishopOnARookLine", Setup(QUILLON_WHITE, {{"a1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"c3", QUILLON_BISHOP, 0}}),
               Move("c3", "e5"), {"c3", "e5"}, nullptr},
    MarkedMove{"Queen", Setup(QUILLON_BLACK, {{"e1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"d8", QUILLON_QUEEN, 1}}),
               Move("d8", "d2"), {"d8", "d2"}, "e1"},
    MarkedMove{"DoubleCheck", Setup(QUILLON_WHITE, {{"a1", QUILLON_KING, 0}, {"e8", QUILLON_KING, 1}, {"e1", QUILLON_ROOK, 0}, {"e4", QUILLON_KNIGHT, 0}}),
               Move("e4", "d6"), {"e4", "d6"}, "e8"}),
    ::testing::Values(2, 3), ::testing::Bool()), MarksRowName);
// clang-format on

}  // namespace
