#pragma once

// The main window as a person drives it in the window tests: the mouse on the
// board, keys, menus, drops, and what the window shows compared with the engine.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>

#include "Config.h"
#include "Fen.h"
#include "Kavrin.h"
#include "MyPanelBoard.h"
#include "Options.h"
#include "PieceSets.h"
#include "PromoteDlg.h"
#include "app_support.h"
#include "chs_fixtures.h"
#include "platform/System.h"
#include "quillon.h"
#include "wait_support.h"

namespace window {

inline TSquare Sq(const char *name) {
  return {static_cast<uint8_t>(name[0] - 'a' + 1), static_cast<uint8_t>(name[1] - '0')};
}

// Press on one square, drag through the middle to the other, release there.
inline void DragMove(TPaBoard &board, TSquare from, TSquare to) {
  const QPoint start = board.SquareRect(from).center(), end = board.SquareRect(to).center();
  QTest::mousePress(&board, Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(&board, (start + end) / 2);
  QTest::mouseMove(&board, end);
  QTest::mouseRelease(&board, Qt::LeftButton, Qt::NoModifier, end);
}
inline void DragMove(TPaBoard &board, const char *move) { DragMove(board, Sq(move), Sq(move + 2)); }

// Answers the next promotion chooser with the box of `tag`, or "Cancel" for NoPromotion.
inline void AnswerChooser(int tag) {
  QTimer::singleShot(0, [tag] {
    auto *chooser = qobject_cast<TPromote *>(QApplication::activeModalWidget());
    if (!chooser) return;
    if (tag == TPromote::NoPromotion)
      QTest::mouseClick(chooser->findChild<QPushButton *>("Cancel"), Qt::LeftButton);
    else
      QTest::mouseClick(chooser->PaintBox(tag), Qt::LeftButton);
  });
}

inline void SetFen(const char *fen) {
  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields(fen, position, fenError)) << fenError << fen;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK) << fen;
}

inline std::string EngineFen() {
  pgn::Board board{};
  GetBoard(board.data());
  return pgn::writePlacement(board) + (GetPlayer() == QUILLON_WHITE ? " w" : " b");
}

// The square the board shows differs from the engine's; empty when none does.
inline std::string BoardDifference(const TPaBoard &board) {
  uint8_t cells[QUILLON_BOARD_BYTES];
  GetBoard(cells);
  for (uint8_t file = 1; file <= 8; ++file)
    for (uint8_t rank = 1; rank <= 8; ++rank) {
      const size_t at = static_cast<size_t>((file - 1) * 16 + (rank - 1) * 2);
      const TPiece shown = board.Cell({file, rank});
      if (shown.piece != cells[at] || (shown.piece != 0 && shown.colour != cells[at + 1]))
        return {static_cast<char>('a' + file - 1), static_cast<char>('0' + rank)};
    }
  return {};
}

inline QString WriteFile(const QTemporaryDir &dir, const char *name, const fixtures::Bytes &bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
  return path;
}

// A file dropped on the window, as the desktop drops it: enter, then drop.
inline void DropFile(QWidget &window, const QString &path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at = window.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
}

// Opens `menu` as a click on its title does, and waits until it is shown.
inline void PopUp(QMenu &menu) {
  menu.popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, 30000)) << "the menu never showed";
}

// The main window with fast engine moves (200 ms each), shown and active.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyConfigDefaults(Config);
    LoadPieceImages();
    Config.TimeControlKind = MoveTime;
    Config.MoveSeconds = 0;  // 200 ms a move
    Arrange();
    SearchThreadsPeak = 0;
    SetConfigPath(OwnConfigPath());
    // The options added beside the record as they first are, but for the
    // dialog at a game's end, which the tests of it turn on (see app_main.cpp).
    Options() = {};
    Options().showGameEnd = false;
    window = std::make_unique<TKavrin>();
    window->show();
    ASSERT_NO_FATAL_FAILURE(Activate());
    board = window->Board;
  }
  void TearDown() override {
    window->Game()->StopThinking();
    window.reset();
    if (m_ticksAhead != 0) platform::SetTickSource({});
    EXPECT_LE(SearchThreadsPeak, 1) << "two searches ran at once";
  }
  // Settings as read at start-up, before the window exists.
  virtual void Arrange() {}

  QAction *Item(const char *name) { return window->findChild<QAction *>(name); }
  QLabel *Label(const char *name) { return window->findChild<QLabel *>(name); }
  QString Text(const char *name) { return Label(name)->text(); }
  bool Shown(const char *name) { return !window->findChild<QWidget *>(name)->isHidden(); }
  QTableWidget *Moves() { return window->findChild<QTableWidget *>("StringGrid1"); }
  QString Cell(int row, int column) {
    const QTableWidgetItem *item = Moves()->item(row, column);
    return item ? item->text() : QString();
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.get(), static_cast<Qt::Key>(key), modifiers);
  }
  // Moves with the mouse on the board, each checked to have been taken.
  void Drag(std::initializer_list<const char *> moves) {
    for (const char *move : moves) {
      const int before = window->Game()->halfMoveCount();
      DragMove(*board, move);
      ASSERT_EQ(window->Game()->halfMoveCount(), before + 1) << move << " was not played";
    }
  }
  bool Idle() const { return ThreadFinished == 1 && window->Game()->deadline() == 0; }

  // A person clicks on the window (after a dialog, or another window) and
  // looks that it is the active one before using its keys. What the desktop
  // said before the click is heard first, so that no late word of a closed
  // dialog takes the window's activation away again.
  void Activate() {
    ASSERT_TRUE(WaitFor(
        [&] {
          QCoreApplication::processEvents();
          if (QApplication::activeWindow() == window.get()) return true;
          window->activateWindow();
          return false;
        },
        30000))
        << "the window never became active";
  }
  // Waits for `count` ticks of the window's own timer, which looks at the
  // clocks and the read-outs on each: what the window does by itself between
  // a person's actions has had its chance by then.
  void TimerTicks(int count) {
    auto *timer = window->findChild<QTimer *>("Timer1");
    ASSERT_NE(timer, nullptr);
    QSignalSpy ticks(timer, &QTimer::timeout);
    ASSERT_TRUE(WaitFor([&] { return ticks.size() >= count; }, 30000)) << "the window's timer stopped";
  }
  // The engine's search is under way, far enough for the read-outs to show a
  // move of it (or already over).
  static bool SearchUnderWay() {
    char text[32] = {};
    int16_t depth = 0;
    GetCurrentMove(text, 30, &depth);
    return depth >= 1 || ThreadFinished != 0;
  }
  // Time passes on the program's clock (platform::TickCount) without the
  // test waiting for it. Only while no search runs, whose deadline it would
  // bring nearer.
  void TimePasses(int64_t ms) {
    m_ticksAhead += ms;
    platform::SetTickSource([this] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + m_ticksAhead;
    });
  }

  MessageLog messages;
  std::unique_ptr<TKavrin> window;
  TPaBoard *board = nullptr;

 private:
  int64_t m_ticksAhead = 0;
};

}  // namespace window
