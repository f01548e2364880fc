// Playing on the board with the mouse: real mouse events sent to the board
// panel, on its own and inside the main window, and the promotion chooser.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BoardMarks.h"
#include "Config.h"
#include "Fen.h"
#include "Kavrin.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"
#include "PromoteDlg.h"
#include "app_support.h"
#include "platform/Cursors.h"
#include "platform/System.h"
#include "quillon.h"
#include "wait_support.h"

namespace {

TSquare Sq(const char *name) { return {static_cast<uint8_t>(name[0] - 'a' + 1), static_cast<uint8_t>(name[1] - '0')}; }

QPoint Centre(const TPaBoard &board, TSquare square) { return board.SquareRect(square).center(); }
QPoint Centre(const TPaBoard &board, const char *square) { return Centre(board, Sq(square)); }

void SetFen(const char *fen) {
  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields(fen, position, fenError)) << fenError << fen;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK) << fen;
}

// A new game and then `moves` ("e2e4 e7e5 ..."), for positions that need their history (en passant).
void PlayFromStart(const std::string &moves) {
  NewGame();
  for (size_t at = 0; at + 4 <= moves.size(); at += 5) {
    MoveRecord move{};
    move.fromFile = static_cast<uint8_t>(moves[at] - 'a' + 1);
    move.fromRank = static_cast<uint8_t>(moves[at + 1] - '0');
    move.toFile = static_cast<uint8_t>(moves[at + 2] - 'a' + 1);
    move.toRank = static_cast<uint8_t>(moves[at + 3] - '0');
    ASSERT_EQ(SubmitMove(&move), QUILLON_OK) << moves.substr(at, 4);
  }
}

// The mouse as a person moves it: presses and releases on the board, moves
// with the left button held while a press is under way.
void Press(TPaBoard &board, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(&board, button, Qt::NoModifier, at);
}
void Release(TPaBoard &board, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseRelease(&board, button, Qt::NoModifier, at);
}
void DragTo(TPaBoard &board, QPoint at) { QTest::mouseMove(&board, at); }
// A move of the pointer with no button down, delivered to the board like the
// window system delivers it.
void Hover(TPaBoard &board, QPoint at) {
  QMouseEvent event(QEvent::MouseMove, at, board.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&board, &event);
}
// Press on one square, drag through the middle to the other, release there.
void DragMove(TPaBoard &board, TSquare from, TSquare to, Qt::MouseButton release = Qt::LeftButton) {
  const QPoint start = Centre(board, from), end = Centre(board, to);
  Press(board, start);
  DragTo(board, (start + end) / 2);
  DragTo(board, end);
  Release(board, end, release);
}

int BoardCursor(const TPaBoard &board) { return platform::CursorNumberOf(board.cursor()); }

// The screen cursor as the program sees it: the override that a drag puts up.
int ScreenCursor() {
  const QCursor *cursor = QGuiApplication::overrideCursor();
  EXPECT_EQ(cursor ? platform::CursorNumberOf(*cursor) : 0, platform::ScreenCursor());
  return platform::ScreenCursor();
}

// Every cell the board shows is the engine's.
void ExpectEngineCells(const TPaBoard &board, const std::string &when = {}) {
  uint8_t cells[QUILLON_BOARD_BYTES];
  GetBoard(cells);
  for (uint8_t file = 1; file <= 8; ++file)
    for (uint8_t rank = 1; rank <= 8; ++rank) {
      const size_t at = static_cast<size_t>((file - 1) * 16 + (rank - 1) * 2);
      const TPiece cell = board.Cell({file, rank});
      const std::string where = std::string(1, static_cast<char>('a' + file - 1)) + std::to_string(rank) + " " + when;
      EXPECT_EQ(cell.piece, cells[at]) << where;
      if (cells[at] != 0) {
        EXPECT_EQ(cell.colour, cells[at + 1]) << where;
      }
    }
}

// A promotion chooser that will be open: what to do in it once it is, and what it showed.
struct ChooserVisit {
  bool opened = false;
  uint8_t side = 255;
  QString title;
  QSize size;
};

// Answers the next chooser by a click on the box of `tag`, or on "Cancel" when tag is 1.
void AnswerChooser(int tag, ChooserVisit &visit) {
  QTimer::singleShot(0, [tag, &visit] {
    auto *chooser = qobject_cast<TPromote *>(QApplication::activeModalWidget());
    if (!chooser) return;
    visit.opened = true;
    visit.side = chooser->Side();
    visit.title = chooser->windowTitle();
    visit.size = chooser->size();
    if (tag == TPromote::NoPromotion)
      QTest::mouseClick(chooser->findChild<QPushButton *>("Cancel"), Qt::LeftButton);
    else
      QTest::mouseClick(chooser->PaintBox(tag), Qt::LeftButton);
  });
}

TEST(Cursors, OurOwnMonochromeCursorsWithTheirHotSpots) {
  const struct {
    int number;
    QPoint hotSpot;
  } rows[] = {{platform::CursorHand, {8, 14}},
              {platform::CursorDrag, {0, 0}},
              {platform::CursorCross, {16, 16}},
              {platform::CursorQuery, {0, 0}},
              {platform::CursorNoDrop, {2, 2}}};
  for (const auto &row : rows) {
    const QCursor cursor = platform::Cursor(row.number);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << row.number;
    EXPECT_EQ(cursor.hotSpot(), row.hotSpot) << row.number;
    EXPECT_EQ(platform::CursorNumberOf(cursor), row.number);
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32)) << row.number;
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (qAlpha(pixel) == 0) continue;
        ++opaque;
        EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << row.number << " at " << x << "," << y;
      }
    if (row.number == platform::CursorDrag)
      EXPECT_EQ(opaque, 0) << "the dragged piece is the pointer";
    else
      EXPECT_GT(opaque, 40) << row.number;
  }
  // The finger's tip and the tail of the bubble are where they point.
  EXPECT_EQ(platform::Cursor(platform::CursorHand).pixmap().toImage().pixel(8, 14), qRgb(0, 0, 0));
  EXPECT_EQ(platform::Cursor(platform::CursorQuery).pixmap().toImage().pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(platform::Cursor(0).shape(), Qt::ArrowCursor);
  EXPECT_EQ(platform::CursorNumberOf(QCursor(Qt::ArrowCursor)), 0);
  EXPECT_EQ(platform::CursorNumberOf(QCursor(QPixmap(32, 32))), 0) << "not one of ours";
}

class BoardMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&Config, 0, sizeof(Config));
    ApplyConfigDefaults(Config);
    LoadPieceImages();
    NewGame();
    platform::SetBeepHandler([this] { ++beeps; });
    // The board hands its move over as the main window takes it: into the engine.
    QObject::connect(&board, &TPaBoard::MouseUp, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
      handedOver.push_back(board.ChosenMove());
      releasedWith = button;
      submitted = SubmitMove(&board.ChosenMove());
    });
    // The board was made before the pieces were loaded: sized for them now,
    // as after a change of piece set.
    board.ResizeBuffers();
    board.show();
    board.ReloadPosition();
  }
  void TearDown() override {
    platform::SetBeepHandler({});
    std::memset(&Config, 0, sizeof(Config));
  }

  TPaBoard board;
  int beeps = 0;
  std::vector<MoveRecord> handedOver;
  Qt::MouseButton releasedWith = Qt::NoButton;
  uint8_t submitted = 255;
};

TEST_F(BoardMouse, LiftsOnlyMovablePiecesAndPutsThemBackFromIllegalSquares) {
  // A piece without a legal move beeps; an empty square, a right press and a press off the board do nothing.
  Press(board, Centre(board, "a1"));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(board.DraggedPiece().piece, 0);
  Release(board, Centre(board, "a1"));
  Press(board, Centre(board, "e4"));
  Release(board, Centre(board, "e4"));
  Press(board, Centre(board, "g1"), Qt::RightButton);
  Release(board, Centre(board, "g1"), Qt::RightButton);
  Press(board, {400, 10});
  Release(board, {400, 10});
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(board.DraggedPiece().piece, 0);
  EXPECT_EQ(ScreenCursor(), 0);

  // Hovering: the hand over a piece that may move, the arrow elsewhere.
  Hover(board, Centre(board, "e2"));
  EXPECT_EQ(BoardCursor(board), platform::CursorHand);
  Hover(board, Centre(board, "e7"));
  EXPECT_EQ(BoardCursor(board), 0);
  Hover(board, Centre(board, "a1"));
  EXPECT_EQ(BoardCursor(board), 0);

  // b1 lifts the knight: the board holds the mouse and the piece is the pointer.
  Press(board, Centre(board, "b1"));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(board.DraggedPiece(), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
  EXPECT_EQ(board.Cell(Sq("b1")).piece, 0);
  EXPECT_EQ(QWidget::mouseGrabber(), &board);
  EXPECT_EQ(ScreenCursor(), platform::CursorDrag);
  DragTo(board, Centre(board, "c3"));
  EXPECT_EQ(ScreenCursor(), platform::CursorDrag) << "a legal destination";
  DragTo(board, Centre(board, "d2"));
  EXPECT_EQ(ScreenCursor(), platform::CursorNoDrop) << "a square of its own side";
  DragTo(board, Centre(board, "b1") + QPoint(20, -20));
  EXPECT_EQ(ScreenCursor(), platform::CursorDrag) << "back over the origin";
  DragTo(board, {-200, 100});
  EXPECT_EQ(ScreenCursor(), platform::CursorNoDrop) << "off the board";
  // A second press while dragging changes nothing.
  Press(board, Centre(board, "g1"));
  EXPECT_EQ(board.DraggedPiece(), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));

  // Dropped on d2: the knight goes home, nothing is handed over.
  DragTo(board, Centre(board, "d2"));
  Release(board, Centre(board, "d2"));
  EXPECT_EQ(board.DraggedPiece().piece, 0);
  EXPECT_EQ(board.Cell(Sq("b1")), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
  EXPECT_EQ(board.Cell(Sq("d2")), (TPiece{QUILLON_PAWN, QUILLON_WHITE}));
  EXPECT_TRUE(handedOver.empty());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(ScreenCursor(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(BoardCursor(board), platform::CursorHand) << "d2's pawn may move";
  ExpectEngineCells(board);

  // Dropped back on its origin, or far outside the board: the same.
  for (const QPoint drop : {Centre(board, "b1") + QPoint(-20, 20), QPoint(-300, -300), QPoint(1000, 200)}) {
    Press(board, Centre(board, "b1"));
    DragTo(board, drop);
    Release(board, drop);
    EXPECT_EQ(board.Cell(Sq("b1")), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  }
  EXPECT_TRUE(handedOver.empty());
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
  ExpectEngineCells(board);

  // Dropped on c3: the move is handed over, complete, and the engine takes it.
  DragMove(board, Sq("b1"), Sq("c3"));
  ASSERT_EQ(handedOver.size(), 1u);
  const MoveRecord &move = handedOver[0];
  EXPECT_EQ(move.piece, QUILLON_KNIGHT);
  EXPECT_EQ((TSquare{move.fromFile, move.fromRank}), Sq("b1"));
  EXPECT_EQ((TSquare{move.toFile, move.toRank}), Sq("c3"));
  EXPECT_EQ(submitted, QUILLON_OK);
  EXPECT_EQ(releasedWith, Qt::LeftButton);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  ExpectEngineCells(board);
  // The list is still White's until the window prepares Black's: c3 now has no move.
  EXPECT_EQ(BoardCursor(board), 0);
}

TEST_F(BoardMouse, AnyReleasedButtonDropsThePiece) {
  Press(board, Centre(board, "g1"));
  DragTo(board, Centre(board, "f3"));
  Release(board, Centre(board, "f3"), Qt::RightButton);
  ASSERT_EQ(handedOver.size(), 1u);
  EXPECT_EQ(releasedWith, Qt::RightButton);
  EXPECT_EQ(board.Cell(Sq("f3")), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
  // The left button's own release later finds nothing in the hand.
  Release(board, Centre(board, "f3"));
  EXPECT_EQ(handedOver.size(), 1u);
  ExpectEngineCells(board);
}

TEST_F(BoardMouse, ADisabledBoardShowsTheQuestionAndLiftsNothing) {
  board.SetEnabled(false);
  Hover(board, Centre(board, "e2"));
  EXPECT_EQ(BoardCursor(board), platform::CursorQuery);
  Press(board, Centre(board, "e2"));
  EXPECT_EQ(board.DraggedPiece().piece, 0);
  EXPECT_EQ(beeps, 0);
  Release(board, Centre(board, "e4"));
  EXPECT_TRUE(handedOver.empty());
  board.SetEnabled(true);
  Hover(board, Centre(board, "e2"));
  EXPECT_EQ(BoardCursor(board), platform::CursorHand);
}

TEST_F(BoardMouse, ANewPositionWhileAPieceIsInTheHandPutsItBack) {
  Press(board, Centre(board, "e2"));
  DragTo(board, Centre(board, "e4"));
  // Say a new game starts from the keyboard while the mouse still holds the pawn.
  SetFen("4k3/8/8/8/8/8/4P3/4K3 w");
  board.ReloadPosition();
  EXPECT_EQ(board.DraggedPiece().piece, 0);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(ScreenCursor(), 0);
  Release(board, Centre(board, "e4"));
  EXPECT_TRUE(handedOver.empty());
  ExpectEngineCells(board);
  EXPECT_EQ(board.BoardPicture(), [] {
    TPaBoard fresh;
    fresh.ReloadPosition();
    return fresh.BoardPicture();
  }());
}

// Keeps what the screen shows: every copy of the board picture to the screen, in turn.
// Setup mode: the same gestures edit the position freely, and nothing is handed over.
TEST_F(BoardMouse, SetupModeEditsFreely) {
  board.SetSetupMode(true);
  board.SetSetupPiece(QUILLON_QUEEN, QUILLON_BLACK);
  Press(board, Centre(board, "e4"));
  Release(board, Centre(board, "e4"));
  EXPECT_EQ(board.Cell({5, 4}), (TPiece{QUILLON_QUEEN, QUILLON_BLACK}));

  board.SetSetupPiece(QUILLON_PAWN, QUILLON_WHITE);
  Press(board, Centre(board, "a4"));
  Release(board, Centre(board, "a4"));
  EXPECT_EQ(board.Cell({1, 4}), (TPiece{QUILLON_PAWN, QUILLON_WHITE}));
  const TPiece a1 = board.Cell({1, 1});
  Press(board, Centre(board, "a3"));  // empty: a pawn there is fine
  Release(board, Centre(board, "a3"));
  board.LiftPiece({1, 3});
  board.LiftPiece({1, 1});
  Press(board, Centre(board, "a1"));  // no pawn on the first rank
  Release(board, Centre(board, "a1"));
  EXPECT_EQ(board.Cell({1, 1}).piece, QUILLON_EMPTY);
  board.PlacePiece({1, 1}, a1);

  // The right button removes anything but a king.
  Press(board, Centre(board, "e1"), Qt::RightButton);
  Release(board, Centre(board, "e1"), Qt::RightButton);
  EXPECT_EQ(board.Cell({5, 1}).piece, QUILLON_KING);
  Press(board, Centre(board, "d1"), Qt::RightButton);
  Release(board, Centre(board, "d1"), Qt::RightButton);
  EXPECT_EQ(board.Cell({4, 1}).piece, QUILLON_EMPTY);

  // Dragging: no legality; onto a king or off the board the rules of setup apply.
  DragMove(board, {2, 1}, {5, 5});  // the knight to e5
  EXPECT_EQ(board.Cell({5, 5}), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
  EXPECT_EQ(board.Cell({2, 1}).piece, QUILLON_EMPTY);
  DragMove(board, {5, 5}, {5, 8});  // onto the other king: back to e5
  EXPECT_EQ(board.Cell({5, 5}), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
  EXPECT_EQ(board.Cell({5, 8}).piece, QUILLON_KING);
  const QPoint outside(-300, -300);
  Press(board, Centre(board, "h1"));
  DragTo(board, outside);
  Release(board, outside);
  EXPECT_EQ(board.Cell({8, 1}).piece, QUILLON_EMPTY);  // a rook dragged off leaves the board
  Press(board, Centre(board, "e1"));
  DragTo(board, outside);
  Release(board, outside);
  EXPECT_EQ(board.Cell({5, 1}).piece, QUILLON_KING);  // a king comes back
  EXPECT_TRUE(handedOver.empty());
  EXPECT_EQ(beeps, 0);

  // Cursors: a piece 101, an empty square 104.
  Hover(board, Centre(board, "e5"));
  EXPECT_EQ(BoardCursor(board), platform::CursorHand);
  Hover(board, Centre(board, "c4"));
  EXPECT_EQ(BoardCursor(board), platform::CursorCross);
}

class ScreenBoard : public TPaBoard {
 public:
  QImage screen;
  // What the screen may show after the next copy; anything else is a flicker.
  QImage expected;
  int copies = 0;
  int wrong = 0;

  QRect DragRect(QPoint centre) const { return DragRectAt(centre); }

 protected:
  void paintEvent(QPaintEvent *event) override {
    TPaBoard::paintEvent(event);
    if (screen.isNull()) screen = BoardPicture();
    {
      QPainter painter(&screen);
      painter.setClipRegion(event->region());
      painter.drawImage(QPoint(0, 0), BoardPicture());
    }
    ++copies;
    if (!expected.isNull() && screen != expected) ++wrong;
  }
};

TEST_F(BoardMouse, TheDraggedPieceIsOnTheScreenInEveryCopy) {
  for (const bool legal : {false, true}) {
    SCOPED_TRACE(legal ? "legal drop" : "illegal drop");
    NewGame();
    ScreenBoard shown;
    shown.show();
    shown.ReloadPosition();
    QApplication::processEvents();
    const QImage start = shown.BoardPicture();
    TPaBoard without;
    without.ReloadPosition();
    without.LiftPiece(Sq("g1"));
    const auto withKnightAt = [&](QPoint centre) {
      QImage picture = without.BoardPicture();
      QPainter painter(&picture);
      DrawPiece(painter, shown.DragRect(centre).topLeft(), QUILLON_KNIGHT, QUILLON_WHITE);
      return picture;
    };

    const QPoint g1 = Centre(shown, "g1");
    std::vector<QPoint> path{g1 + QPoint(5, 7)};
    for (int step = 1; step <= 12; ++step) path.push_back(g1 + QPoint(-4 * step, -7 * step));
    shown.copies = 0;
    for (size_t i = 0; i < path.size(); ++i) {
      shown.expected = withKnightAt(path[i]);
      if (i == 0)
        Press(shown, path[i]);
      else
        DragTo(shown, path[i]);
    }
    const QPoint drop = legal ? Centre(shown, "f3") + QPoint(9, -13) : Centre(shown, "e2") + QPoint(-15, 11);
    shown.expected = withKnightAt(drop);
    DragTo(shown, drop);
    TPaBoard after;
    after.ReloadPosition();
    if (legal) after.PlacePiece(Sq("f3"), after.LiftPiece(Sq("g1")));
    shown.expected = legal ? after.BoardPicture() : start;
    Release(shown, drop);
    EXPECT_EQ(shown.copies, static_cast<int>(path.size()) + 2) << "one copy for each step of the mouse";
    EXPECT_EQ(shown.wrong, 0);
    EXPECT_EQ(shown.screen, shown.expected);
  }
}

// A special move made by dragging, and what the board and the engine show after it.
struct SpecialDrop {
  const char *name;
  const char *position;  // a FEN, or the moves from the start
  const char *from, *to;
  int chooser;  // 0 none expected, 1 Cancel, 2..5 the piece clicked
  bool animate;
  bool played;
  std::vector<std::pair<const char *, TPiece>> cells;  // what stands where afterwards
};

void PrintTo(const SpecialDrop &row, std::ostream *out) { *out << row.name; }

class SpecialDropTest : public BoardMouse, public ::testing::WithParamInterface<SpecialDrop> {};

TEST_P(SpecialDropTest, BoardAndEngineAgree) {
  const SpecialDrop &row = GetParam();
  Config.AnimateMoves = row.animate ? 1 : 0;
  if (std::strchr(row.position, '/'))
    SetFen(row.position);
  else
    PlayFromStart(row.position);
  board.ReloadPosition();
  uint8_t before[QUILLON_BOARD_BYTES];
  GetBoard(before);
  const uint8_t mover = GetPlayer();

  ChooserVisit visit;
  if (row.chooser != 0) AnswerChooser(row.chooser, visit);
  DragMove(board, Sq(row.from), Sq(row.to));

  EXPECT_EQ(visit.opened, row.chooser != 0);
  if (visit.opened) {
    EXPECT_EQ(visit.side, mover) << "the pieces of the side to move";
    EXPECT_EQ(visit.title, "Choose promote...");
    EXPECT_EQ(visit.size, QSize(202, 222));
  }
  ASSERT_EQ(handedOver.size(), row.played ? 1u : 0u);
  if (row.played) {
    EXPECT_EQ(submitted, QUILLON_OK);
    if (row.chooser != 0) {
      EXPECT_EQ(handedOver[0].piece, row.chooser) << "the record carries the new piece";
      MoveRecord last{};
      GetLastMove(&last);
      EXPECT_EQ(last.piece, row.chooser);
      EXPECT_EQ(last.special, 3);
    }
  } else {
    // Nothing was made: the engine's position is as it was, the board shows it.
    uint8_t after[QUILLON_BOARD_BYTES];
    GetBoard(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
    EXPECT_EQ(GetPlayer(), mover);
  }
  for (const auto &[square, piece] : row.cells) {
    // An empty cell keeps a colour byte that means nothing.
    if (piece.piece == 0)
      EXPECT_EQ(board.Cell(Sq(square)).piece, 0) << square;
    else
      EXPECT_EQ(board.Cell(Sq(square)), piece) << square;
  }
  ExpectEngineCells(board);
  TPaBoard fresh;
  fresh.ReloadPosition();
  EXPECT_EQ(board.BoardPicture(), fresh.BoardPicture()) << "nothing else drawn";
  EXPECT_EQ(board.DraggedPiece().piece, 0);
}

constexpr TPiece None{};
constexpr TPiece WK{QUILLON_KING, 0}, WR{QUILLON_ROOK, 0}, WN{QUILLON_KNIGHT, 0}, WP{QUILLON_PAWN, 0};
constexpr TPiece WQ{QUILLON_QUEEN, 0};
constexpr TPiece BK{QUILLON_KING, 1}, BR{QUILLON_ROOK, 1}, BP{QUILLON_PAWN, 1}, BN{QUILLON_KNIGHT, 1};
constexpr TPiece BB{QUILLON_BISHOP, 1};

const char *const Italian = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq";
const char *const LongBlack = "r3k3/8/8/8/8/8/8/4K3 b q";
const char *const EnPassant = "e2e4 a7a6 e4e5 d7d5";
const char *const Seventh = "r6k/1P6/8/8/8/8/8/4K3 w";
const char *const BlackSecond = "4k3/8/8/8/8/8/6p1/4K2R b";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Board, SpecialDropTest, ::testing::Values(
    SpecialDrop{"CastlingShort", Italian, "e1", "g1", 0, false, true, {{"g1", WK}, {"f1", WR}, {"h1", None}, {"e1", None}}},
    SpecialDrop{"CastlingShortSliding", Italian, "e1", "g1", 0, true, true, {{"g1", WK}, {"f1", WR}, {"h1", None}}},
    SpecialDrop{"CastlingLongBlackSliding", LongBlack, "e8", "c8", 0, true, true, {{"c8", BK}, {"d8", BR}, {"a8", None}}},
    SpecialDrop{"EnPassant", EnPassant, "e5", "d6", 0, false, true, {{"d6", WP}, {"d5", None}, {"e5", None}}},
    SpecialDrop{"PromotionToKnight", Seventh, "b7", "b8", QUILLON_KNIGHT, false, true, {{"b8", WN}, {"b7", None}}},
    SpecialDrop{"CapturePromotionToQueen", Seventh, "b7", "a8", QUILLON_QUEEN, false, true, {{"a8", WQ}, {"b7", None}}},
    SpecialDrop{"BlackCapturePromotionToBishop", BlackSecond, "g2", "h1", QUILLON_BISHOP, false, true, {{"h1", BB}, {"g2", None}}},
    SpecialDrop{"BlackPromotionToKnight", BlackSecond, "g2", "g1", QUILLON_KNIGHT, false, true, {{"g1", BN}}},
    SpecialDrop{"PromotionCancelled", Seventh, "b7", "b8", TPromote::NoPromotion, false, false, {{"b7", WP}, {"b8", None}}},
    SpecialDrop{"CapturePromotionCancelled", Seventh, "b7", "a8", TPromote::NoPromotion, false, false, {{"b7", WP}, {"a8", BR}}},
    SpecialDrop{"BlackPromotionCancelled", BlackSecond, "g2", "h1", TPromote::NoPromotion, false, false, {{"g2", BP}, {"h1", WR}}}),
    [](const ::testing::TestParamInfo<SpecialDrop> &row) { return std::string(row.param.name); });
// clang-format on

// The chooser on its own.
class PromoteDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&Config, 0, sizeof(Config));
    ApplyConfigDefaults(Config);
    LoadPieceImages();
    NewGame();
  }
  void TearDown() override {
    SetShortStringText(Config.PieceSetFile, QString());
    LoadPieceImages();
  }
  // Opens a chooser, lets `act` work in it, and gives its result.
  static int Run(const std::function<void(TPromote &)> &act) {
    TPromote chooser(GetPlayer());
    QTimer::singleShot(0, &chooser, [&] { act(chooser); });
    return chooser.exec();
  }
};

TEST_F(PromoteDialog, FormAndResults) {
  TPromote chooser(GetPlayer());
  EXPECT_EQ(chooser.windowTitle(), "Choose promote...");
  EXPECT_EQ(chooser.size(), QSize(202, 222));
  EXPECT_FALSE(chooser.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  const struct {
    const char *name;
    QRect place;
    int tag;
  } boxes[] = {{"PaintBox1", {16, 9, 80, 80}, 2},
               {"PaintBox2", {105, 9, 80, 80}, 3},
               {"PaintBox3", {16, 96, 80, 80}, 4},
               {"PaintBox4", {105, 96, 80, 80}, 5}};
  for (const auto &box : boxes) {
    QWidget *widget = chooser.findChild<QWidget *>(box.name);
    ASSERT_NE(widget, nullptr) << box.name;
    EXPECT_EQ(widget->geometry(), box.place) << box.name;
    EXPECT_EQ(chooser.PaintBox(box.tag), widget) << box.name;
    // Any button on a box ends the dialog with the box's piece.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
      EXPECT_EQ(Run([&](TPromote &open) { QTest::mousePress(open.PaintBox(box.tag), button); }), box.tag) << box.name;
  }
  auto *cancel = chooser.findChild<QPushButton *>("Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "Cancel");
  EXPECT_EQ(cancel->geometry(), QRect(41, 190, 121, 25));
  EXPECT_EQ(Run([](TPromote &open) { QTest::mouseClick(open.findChild<QPushButton *>("Cancel"), Qt::LeftButton); }),
            TPromote::NoPromotion);
  EXPECT_EQ(Run([](TPromote &open) { QTest::keyClick(&open, Qt::Key_Escape); }), TPromote::NoPromotion);
}

// What a box shows: a 3-D frame and its piece centred, in the given colour.
QImage ExpectedBox(const TPromote &chooser, int tag, int colour) {
  QImage picture(80, 80, QImage::Format_RGB32);
  picture.fill(chooser.palette().color(QPalette::Button));
  QPainter painter(&picture);
  painter.setPen(chooser.palette().color(QPalette::Light));
  painter.drawLine(0, 0, 79, 0);
  painter.drawLine(0, 0, 0, 79);
  painter.setPen(Qt::black);
  painter.drawLine(0, 79, 79, 79);
  painter.drawLine(79, 0, 79, 79);
  const int offset = (80 - PieceImages[0].width()) / 2;
  DrawPiece(painter, {offset, offset}, tag, colour);
  return picture;
}

TEST_F(PromoteDialog, BoxesShowTheirPieceCentredInTheColourToMove) {
  SetFen("4k3/8/8/8/8/8/8/4K3 b");
  for (const bool large : {false, true}) {
    if (large) {
      SetShortStringText(Config.PieceSetFile, KAVRIN_LARGE_SET);
      LoadPieceImages();
      ASSERT_EQ(PieceImages[0].width(), 64) << "pieces at (8, 8)";
    }
    TPromote chooser(GetPlayer());
    chooser.show();
    EXPECT_EQ(chooser.Side(), QUILLON_BLACK);
    for (int tag = 2; tag <= 5; ++tag) {
      const QImage shown = chooser.PaintBox(tag)->grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(shown, ExpectedBox(chooser, tag, QUILLON_BLACK)) << "tag " << tag << (large ? " large" : "");
      EXPECT_EQ(shown.pixel(0, 0), chooser.palette().color(QPalette::Light).rgb());
      EXPECT_EQ(shown.pixel(79, 79), qRgb(0, 0, 0));
    }
  }
}

// A bound on waiting for the engine's answer that only matters when the
// program is wrong: a loaded machine may take many times the usual time.
constexpr int Patience = 60000;

class WindowMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyConfigDefaults(Config);
    LoadPieceImages();
    Config.TimeControlKind = MoveTime;
    Config.MoveSeconds = 0;  // 200 ms a move
    window = std::make_unique<TKavrin>();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    board = window->Board;
    QObject::connect(board, &TPaBoard::MouseUp, [this] { ++drops; });
  }
  void TearDown() override {
    window->Game()->StopThinking();
    window.reset();
  }
  QString Cell(int row, int column) {
    const QTableWidgetItem *item = window->findChild<QTableWidget *>("StringGrid1")->item(row, column);
    return item ? item->text() : QString();
  }
  // The user's turn: the engine has moved (or the game is over) and no search runs.
  bool UsersTurn() const {
    return ThreadFinished == 1 && window->Game()->deadline() == 0 && (window->Game()->gameOver() || board->Enabled());
  }

  MessageLog messages;
  std::unique_ptr<TKavrin> window;
  TPaBoard *board = nullptr;
  int drops = 0;
};

TEST_F(WindowMouse, ADroppedMoveIsPlayedListedAndAnswered) {
  window->findChild<QAction *>("KavrinBlack2")->trigger();
  DragMove(*board, Sq("g1"), Sq("h3"));
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(Cell(0, 1), "Nh3");
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  // The engine thinks: the board asks the user to wait and lifts nothing.
  EXPECT_FALSE(board->Enabled());
  Hover(*board, Centre(*board, "e2"));
  EXPECT_EQ(BoardCursor(*board), platform::CursorQuery);
  Press(*board, Centre(*board, "e2"));
  EXPECT_EQ(board->DraggedPiece().piece, 0);
  Release(*board, Centre(*board, "e4"));

  ASSERT_TRUE(WaitFor([&] { return UsersTurn() && window->Game()->halfMoveCount() == 2; }, Patience));
  EXPECT_FALSE(Cell(0, 2).isEmpty());
  ExpectEngineCells(*board);
  EXPECT_TRUE(board->Enabled());
  Hover(*board, Centre(*board, "e2"));
  EXPECT_EQ(BoardCursor(*board), platform::CursorHand);
}

TEST_F(WindowMouse, TheLibraryButtonShowsTheChooserAndIgnoresIt) {
  // The engine's side to move becomes Black behind the game's back: the
  // chooser takes the game's side (White), not the engine's.
  SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b");
  ChooserVisit visit;
  AnswerChooser(QUILLON_QUEEN, visit);
  auto *library = window->findChild<QToolButton *>("SpeedButton2");
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(library->isEnabled());
  EXPECT_EQ(library->toolTip(), "Library");
  library->click();
  EXPECT_TRUE(visit.opened);
  EXPECT_EQ(visit.side, QUILLON_WHITE);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_EQ(drops, 0);
  ExpectEngineCells(*board);
}

TEST_F(WindowMouse, APromotionIsPlayedAsChosenAndACancelledOneNotAtAll) {
  SetFen("r6k/1P6/8/8/8/8/8/4K3 w");
  window->Game()->ResetGame();
  ChooserVisit cancelled;
  AnswerChooser(TPromote::NoPromotion, cancelled);
  DragMove(*board, Sq("b7"), Sq("a8"));
  EXPECT_TRUE(cancelled.opened);
  EXPECT_EQ(drops, 0);
  EXPECT_EQ(window->Game()->halfMoveCount(), 0);
  EXPECT_TRUE(Cell(0, 1).isEmpty());
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
  ExpectEngineCells(*board, "after the cancel");
  EXPECT_EQ(board->Cell(Sq("a8")), (TPiece{QUILLON_ROOK, QUILLON_BLACK}));

  ChooserVisit chosen;
  AnswerChooser(QUILLON_KNIGHT, chosen);
  DragMove(*board, Sq("b7"), Sq("a8"));
  EXPECT_TRUE(chosen.opened);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(board->ChosenMove().piece, QUILLON_KNIGHT);
  MoveRecord last{};
  GetLastMove(&last);
  EXPECT_EQ(last.piece, QUILLON_KNIGHT);
  EXPECT_EQ(last.special, 3);
  EXPECT_EQ(window->Game()->halfMoveCount(), 1);
  EXPECT_FALSE(Cell(0, 1).isEmpty());
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  EXPECT_EQ(board->Cell(Sq("a8")), (TPiece{QUILLON_KNIGHT, QUILLON_WHITE}));
  ExpectEngineCells(*board, "after the knight");
}

// The 64 cells by file and rank, a1 first, as in the engine's buffer.
using Cells = std::array<TPiece, 64>;

Cells ShownCells(const TPaBoard &board) {
  Cells cells{};
  for (uint8_t i = 0; i < 64; ++i)
    cells[i] = board.Cell({static_cast<uint8_t>(i / 8 + 1), static_cast<uint8_t>(i % 8 + 1)});
  return cells;
}

Cells EngineCells() {
  uint8_t buffer[QUILLON_BOARD_BYTES];
  GetBoard(buffer);
  Cells cells{};
  for (size_t i = 0; i < 64; ++i) cells[i] = {buffer[2 * i], buffer[2 * i + 1]};
  return cells;
}

TPiece &At(Cells &cells, uint8_t file, uint8_t rank) { return cells[static_cast<size_t>((file - 1) * 8 + rank - 1)]; }

// The position before `move` (a record from GetLastMove), worked back from the one after it.
void TakeBack(Cells &cells, const MoveRecord &move) {
  TPiece &to = At(cells, move.toFile, move.toRank);
  const uint8_t mover = to.colour, other = static_cast<uint8_t>(mover ^ 1);
  At(cells, move.fromFile, move.fromRank) = {move.special == 3 ? uint8_t{QUILLON_PAWN} : move.piece, mover};
  to = move.special != 1 && move.capture ? TPiece{move.captured, other} : TPiece{};
  if (move.special == 1) At(cells, move.extra1File, move.extra1Rank) = {QUILLON_PAWN, other};
  if (move.special == 2) {
    At(cells, move.extra1File, move.extra1Rank) = {QUILLON_ROOK, mover};
    At(cells, move.extra2File, move.extra2Rank) = {};
  }
}

// Empty cells keep a colour byte that means nothing.
void ExpectSame(const Cells &shown, const Cells &engine, const std::string &when) {
  for (size_t i = 0; i < 64; ++i) {
    ASSERT_EQ(shown[i].piece, engine[i].piece) << when << " square " << i;
    if (shown[i].piece != 0) {
      ASSERT_EQ(shown[i].colour, engine[i].colour) << when << " square " << i;
    }
  }
}

// A whole game against the engine, the user's moves all made with the mouse:
// after every move the board shows the engine's position.
TEST_F(WindowMouse, AWholeGameAgainstTheEngine) {
  window->findChild<QAction *>("KavrinBlack2")->trigger();
  std::mt19937 random(11);
  int userMoves = 0, promotions = 0;
  // What the board showed right after the user's last move.
  std::optional<Cells> afterUser;
  while (true) {
    ASSERT_TRUE(WaitFor([&] { return UsersTurn(); }, Patience)) << "after user move " << userMoves;
    QString game = QStringLiteral("before user move %1:").arg(userMoves + 1);
    for (int row = 0; row <= userMoves / 2; ++row) game += ' ' + Cell(row, 1) + ' ' + Cell(row, 2);
    const std::string when = game.toStdString();
    ASSERT_NO_FATAL_FAILURE(ExpectSame(ShownCells(*board), EngineCells(), when));
    // The user's last move: the engine's position before its answer, or as it
    // stands when nothing answered it (the game ended, or the engine resigned).
    if (afterUser) {
      Cells before = EngineCells();
      if (window->Game()->halfMoveCount() == 2 * userMoves) {
        MoveRecord answer{};
        GetLastMove(&answer);
        TakeBack(before, answer);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSame(*afterUser, before, "after the user's move, " + when));
    }
    if (window->Game()->gameOver() || userMoves == 200) break;

    std::vector<MoveRecord> legal;
    for (int i = 0; i < LegalMoveRoom && board->LegalMoves()[i].piece != 0; ++i)
      legal.push_back(board->LegalMoves()[i]);
    ASSERT_FALSE(legal.empty());
    // A greedy user: a promotion first, then the biggest capture, else any move.
    const auto worth = [](const MoveRecord &m) {
      static constexpr int Values[7] = {0, 0, 9, 5, 3, 3, 1};
      return m.special == 3 ? 10 : m.capture ? Values[m.captured % 7] + (m.special == 1) : 0;
    };
    std::shuffle(legal.begin(), legal.end(), random);
    const MoveRecord move =
        *std::max_element(legal.begin(), legal.end(), [&](auto &a, auto &b) { return worth(a) < worth(b); });
    ChooserVisit visit;
    const int piece = 2 + static_cast<int>(random() % 4);
    if (move.special == 3) {
      AnswerChooser(piece, visit);
      ++promotions;
    }
    const int before = drops;
    DragMove(*board, {move.fromFile, move.fromRank}, {move.toFile, move.toRank});
    ASSERT_EQ(drops, before + 1) << when;
    if (move.special == 3) {
      ASSERT_TRUE(visit.opened);
      EXPECT_EQ(visit.side, QUILLON_WHITE);
    }
    ++userMoves;
    afterUser = ShownCells(*board);
  }
  EXPECT_TRUE(window->Game()->gameOver()) << userMoves << " moves";
  EXPECT_TRUE(WaitFor([&] { return ThreadFinished == 1; }, Patience));
  ExpectEngineCells(*board, "at the end");
  std::cout << "[ game     ] " << userMoves << " user moves, " << promotions << " promotions, "
            << window->findChild<QLabel *>("CheckL")->text().toStdString() << "\n";
}

// While a piece is in the hand, a dot on each square it may go to, with
// "Show legal &moves while dragging" on; nothing with it off, and nothing left
// once the piece is down.
struct LiftedPiece {
  const char *name;
  std::function<void()> setUp;
  const char *lifted;
  std::vector<const char *> destinations;
};

void PrintTo(const LiftedPiece &row, std::ostream *out) { *out << row.name; }

class DestinationDots : public BoardMouse, public ::testing::WithParamInterface<std::tuple<LiftedPiece, bool>> {
 protected:
  void TearDown() override {
    BoardMarks() = {};
    BoardMouse::TearDown();
  }
};

TEST_P(DestinationDots, ShowWhereTheLiftedPieceMayGo) {
  const auto &[row, on] = GetParam();
  BoardMarks() = {true, true, on};
  row.setUp();
  board.ReloadPosition();
  const QImage before = board.grab().toImage();
  const QPoint origin = Centre(board, row.lifted);
  Press(board, origin);
  ASSERT_EQ(board.DraggedPiece().piece != 0, true);
  // What the screen shows, as well as the picture behind it.
  const QImage screen = board.grab().toImage();
  for (uint8_t file = 1; file <= 8; ++file)
    for (uint8_t rank = 1; rank <= 8; ++rank) {
      const TSquare square{file, rank};
      if (square == Sq(row.lifted)) continue;
      const std::string name{char('a' + file - 1), char('0' + rank)};
      const bool dot = on && std::any_of(row.destinations.begin(), row.destinations.end(),
                                         [&](const char *to) { return Sq(to) == square; });
      EXPECT_EQ((board.MarksOf(square) & TPaBoard::DestinationMark) != 0, dot) << name;
      const QPoint centre = Centre(board, square);
      EXPECT_EQ(screen.pixel(centre) != before.pixel(centre), dot) << name;
      EXPECT_EQ(board.BoardPicture().pixel(centre), screen.pixel(centre)) << name;
    }
  // Put back: the board is as it was.
  Release(board, origin);
  EXPECT_EQ(board.grab().toImage(), before);
}

void StartPosition() { NewGame(); }
void ItalianOpening() { PlayFromStart("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"); }
void EnPassantOpen() { PlayFromStart("e2e4 a7a6 e4e5 d7d5"); }
void PawnThatMayTake() { PlayFromStart("e2e4 d7d5"); }

INSTANTIATE_TEST_SUITE_P(
    Board, DestinationDots,
    ::testing::Combine(::testing::Values(LiftedPiece{"Knight", StartPosition, "g1", {"f3", "h3"}},
                                         LiftedPiece{"KingThatMayCastle", ItalianOpening, "e1", {"e2", "f1", "g1"}},
                                         LiftedPiece{"PawnThatMayTakeEnPassant", EnPassantOpen, "e5", {"e6", "d6"}},
                                         LiftedPiece{"PawnThatMayTake", PawnThatMayTake, "e4", {"e5", "d5"}}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<LiftedPiece, bool>> &row) {
      return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "On" : "Off");
    });

TEST_F(BoardMouse, NoDestinationDotsInSetupMode) {
  BoardMarks() = {true, true, true};
  board.SetSetupMode(true);
  const QImage before = board.grab().toImage();
  Press(board, Centre(board, "g1"));
  ASSERT_NE(board.DraggedPiece().piece, 0);
  EXPECT_EQ(board.MarksOf(Sq("f3")), TPaBoard::NoMark);
  const QImage screen = board.grab().toImage();
  EXPECT_EQ(screen.pixel(Centre(board, "f3")), before.pixel(Centre(board, "f3")));
  Release(board, Centre(board, "g1"));
  board.SetSetupMode(false);
  BoardMarks() = {};
}

}  // namespace
