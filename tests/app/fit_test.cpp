// The board follows the window: the main window at several sizes, with the
// built-in pieces and the large set, on whatever screen the run was given
// (CTest runs it again on a 1920 × 1080 screen and at scale factor 2). It
// checks that the square size is the largest that fits, that the mouse lands
// on the square under it, that the pieces are drawn at the pixels they cover,
// and saves a screenshot of each case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "BoardFrame.h"
#include "Config.h"
#include "Kavrin.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"
#include "StauntonPieces.h"
#include "app_support.h"
#include "platform/Cursors.h"
#include "quillon.h"

namespace {

TSquare Sq(const char *name) { return {static_cast<uint8_t>(name[0] - 'a' + 1), static_cast<uint8_t>(name[1] - '0')}; }

enum class Size { Default, Large, Maximised };

struct FitCase {
  const char *name;
  Size size;
  bool largeSet;
};

void PrintTo(const FitCase &row, std::ostream *out) { *out << row.name; }

class BoardFit : public ::testing::TestWithParam<FitCase> {
 protected:
  void SetUp() override {
    ApplyConfigDefaults(Config);
    if (GetParam().largeSet) SetShortStringText(Config.PieceSetFile, KAVRIN_LARGE_SET);
    LoadPieceImages();
    ASSERT_EQ(SquareSize, GetParam().largeSet ? 68 : 46);
    window = std::make_unique<TKavrin>();
    if (GetParam().size == Size::Large) window->resize(1100, 900);
    if (GetParam().size == Size::Maximised)
      window->showMaximized();
    else
      window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    frame = window->findChild<TBoardFrame *>("Frame");
    board = window->Board;
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    window.reset();
    SetShortStringText(Config.PieceSetFile, QString());
    LoadPieceImages();
  }

  MessageLog messages;
  std::unique_ptr<TKavrin> window;
  TBoardFrame *frame = nullptr;
  TPaBoard *board = nullptr;
};

TEST_P(BoardFit, TheBoardFillsTheFrameAndTheMouseFindsItsSquares) {
  const QScreen *screen = window->screen();
  ASSERT_NE(screen, nullptr);
  const qreal ratio = board->devicePixelRatioF();

  // The window opens (and maximises) within the screen, and the largest board that fits is shown, centred.
  // (A set whose smallest window is larger than the screen is left out.)
  const QSize available = screen->availableGeometry().size();
  const QSize least = window->minimumSizeHint() + (window->frameGeometry().size() - window->geometry().size());
  if (GetParam().size != Size::Large && least.width() <= available.width() && least.height() <= available.height()) {
    EXPECT_LE(window->frameGeometry().width(), available.width());
    EXPECT_LE(window->frameGeometry().height(), available.height());
  }
  const int side = std::min(frame->width(), frame->height());
  const int s = board->Square();
  const int margins = 2 * TBoardFrame::BoardMargin;
  EXPECT_GE(s, SquareSize);
  if (s > SquareSize) {
    EXPECT_LE(8 * s + margins, side) << "the board fits";
  }
  EXPECT_GT(8 * (s + 1) + margins, side) << "a square larger would not fit";
  EXPECT_EQ(board->geometry(), frame->BoardArea());
  EXPECT_EQ(board->size(), QSize(8 * s, 8 * s));
  EXPECT_EQ(board->BoardPicture().size(), QSize(8 * s, 8 * s) * ratio);
  if (GetParam().size == Size::Default && !GetParam().largeSet) {
    EXPECT_EQ(s, 46) << "the default window keeps the board of its pieces";
  }
  // Coordinates have room around the board (they are drawn where the margins exceed a letter's height).
  if (side >= 8 * SquareSize + margins) {
    EXPECT_GT((side - 8 * s) / 2 - 4, QFontMetrics(frame->font()).height());
  }

  // Every corner of a square maps back to that square.
  for (const char *name : {"a1", "h1", "a8", "h8", "e4", "d5"}) {
    const QRect rect = board->SquareRect(Sq(name));
    EXPECT_EQ(rect.size(), QSize(s, s)) << name;
    for (const QPoint point : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight(), rect.center()})
      EXPECT_EQ(board->SquareAt(point), Sq(name)) << name << " at " << point.x() << "," << point.y();
  }

  // A real drag: the cursor over a movable piece, the drag image centred on the
  // pointer, the move played where the pointer lets go.
  const QPoint e2 = board->SquareRect(Sq("e2")).center(), e4 = board->SquareRect(Sq("e4")).center();
  QMouseEvent hover(QEvent::MouseMove, e2, board->mapToGlobal(e2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(board, &hover);
  EXPECT_EQ(platform::CursorNumberOf(board->cursor()), platform::CursorHand);
  int drops = 0;
  QObject::connect(board, &TPaBoard::MouseUp, [&drops] { ++drops; });
  QTest::mousePress(board, Qt::LeftButton, Qt::NoModifier, e2);
  EXPECT_EQ(board->DragOrigin(), Sq("e2"));
  EXPECT_EQ(board->DraggedPiece(), (TPiece{QUILLON_PAWN, QUILLON_WHITE}));
  QTest::mouseMove(board, e4);
  EXPECT_EQ(platform::ScreenCursor(), platform::CursorDrag);
  QTest::mouseRelease(board, Qt::LeftButton, Qt::NoModifier, e4);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(board->Cell(Sq("e4")), (TPiece{QUILLON_PAWN, QUILLON_WHITE}));
  EXPECT_EQ(board->Cell(Sq("e2")).piece, QUILLON_EMPTY);

  // The built-in king is drawn at the pixels its square covers: the picture
  // shows the Staunton king drawn at that size, pixel for pixel.
  if (!GetParam().largeSet) {
    const int pixels = static_cast<int>(std::lround((s - 4) * ratio));
    const staunton::PieceBitmaps king = staunton::Render(QUILLON_KING, pixels);
    const QRect e1 = board->SquareRect(Sq("e1"));
    const QPoint at = (QPointF(e1.topLeft() + QPoint(2, 2)) * ratio).toPoint();
    int differ = 0, inside = 0;
    for (int y = 0; y < pixels; ++y)
      for (int x = 0; x < pixels; ++x) {
        if (king.mask.pixel(x, y) != qRgb(0, 0, 0)) continue;
        ++inside;
        if (board->BoardPicture().pixel(at + QPoint(x, y)) != king.white.pixel(x, y)) ++differ;
      }
    EXPECT_GT(inside, pixels * pixels / 5);
    EXPECT_EQ(differ, 0);
  }

  const QString dir = QStringLiteral(KAVRIN_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString name = QStringLiteral("kavrin-fit-%1-%2x%3-scale%4.png")
                           .arg(QString::fromLatin1(GetParam().name))
                           .arg(screen->size().width())
                           .arg(screen->size().height())
                           .arg(ratio);
  EXPECT_TRUE(window->grab().save(QDir(dir).filePath(name)));
}

INSTANTIATE_TEST_SUITE_P(Window, BoardFit,
                         ::testing::Values(FitCase{"Default", Size::Default, false},
                                           FitCase{"Size1100x900", Size::Large, false},
                                           FitCase{"Maximised", Size::Maximised, false},
                                           FitCase{"LargeSetDefault", Size::Default, true},
                                           FitCase{"LargeSet1100x900", Size::Large, true},
                                           FitCase{"LargeSetMaximised", Size::Maximised, true}),
                         [](const ::testing::TestParamInfo<FitCase> &row) { return std::string(row.param.name); });

}  // namespace
