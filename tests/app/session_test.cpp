// Long random sessions against the real main window, headless: a person who
// does anything at any moment, also while the engine thinks. After every
// action, and whenever the engine's move lands, what the window shows must be
// the engine's game.
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <iostream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "Color.h"
#include "GameChooser.h"
#include "TimeCtrl.h"
#include "window_support.h"
// After the test framework, which it uses.
#include "dialog_support.h"

namespace {

using namespace window;

struct SessionCase {
  uint32_t seed;
  int actions;
};
void PrintTo(const SessionCase &row, std::ostream *out) { *out << "seed " << row.seed; }

class Session : public WindowTest, public ::testing::WithParamInterface<SessionCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    random.seed(GetParam().seed);
    NewGame();
    gameFile = WriteFile(files, "game.chs", fixtures::GameFile(fixtures::Play(fixtures::WholeGameMoves).records, 1));
    NewGame();
    positionFile = WriteFile(files, "position.chs", fixtures::PositionFile(fixtures::EngineBoard(), 1));
    mateFile = WriteFile(files, "mate.pgn", fixtures::GameFile(fixtures::Play("f2f3 e7e5 g2g4 d8h4").records, 1));
    textFiles = {WriteText("game.pgn", "[White \"A\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *\n"),
                 WriteText("position.fen", "r3k2r/pp3ppp/8/3pP3/8/8/PP3PPP/R3K2R w KQkq d6 0 20\n"),
                 WriteText("broken.pgn", "1. d4 d5 2. c4 dxc4 3. Qxh7 *\n"),
                 WriteText("two.pgn", "1. f3 e5 2. g4 Qh4# 0-1\n\n1. c4 c5 2. Nc3 Nc6 *\n")};
    NewGame();
    window->Game()->ResetGame();
  }

  QString WriteText(const char *name, const char *text) {
    QFile file(files.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  }

  int Pick(int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); }

  // What a person can do; each returns a short description for the log.
  std::string Act() {
    switch (Pick(30)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
        return LegalDrag();
      case 5:
        return IllegalDrag();
      case 6:
      case 7:
        Key(Qt::Key_Space);
        return "Space";
      case 8: {
        static const char *const modes[] = {"KavrinBlack2", "KavrinWhite1", "Demo2",       "Twoplayers2", "Analysis2",
                                            "KavrinBlack1", "KavrinBlack",  "Twoplayers1", "Analysis1"};
        const char *mode = modes[Pick(9)];
        Item(mode)->trigger();
        return mode;
      }
      case 9:
        Key(Qt::Key_Escape);
        return "Esc";
      case 10:
        Key(Qt::Key_D, Qt::AltModifier);
        return "Alt+D";
      case 11:
        Key(Qt::Key_N, Qt::AltModifier);
        return "Alt+N";
      case 12:
        return SetupMode();
      case 13:
        return TimeControl(Pick(2) == 0);
      case 14: {
        const int which = Pick(4);
        const QString path = which == 0   ? gameFile
                             : which == 1 ? positionFile
                             : which == 2 ? mateFile
                                          : files.filePath("missing.chs");
        DropFile(*window, path);
        return "drop " + QFileInfo(path).fileName().toStdString();
      }
      case 15: {
        const char *button = Pick(2) ? "SpeedButton8" : "SpeedButton7";
        window->findChild<QToolButton *>(button)->click();
        return button;
      }
      case 16:
        Item(Pick(2) ? "Reversed1" : "Toolbar1")->trigger();
        return "Board menu";
      case 17: {
        if (window->Board->SetupMode()) return "no look & feel";
        WhenShown<TChooseColorDlg>([this](TChooseColorDlg &dialog) {
          Click(Child<QAbstractButton>(dialog, Pick(2) ? "OKBtn" : "CancelBtn"));
        });
        Item("Look1")->trigger();
        return "Look & feel";
      }
      case 18: {
        // The Move menu opened with the mouse, its item clicked.
        QMenu *menu = nullptr;
        for (QObject *object : Item("Forcemove1")->associatedObjects())
          if (auto *owner = qobject_cast<QMenu *>(object)) menu = owner;
        if (menu && Item("Forcemove1")->isEnabled()) {
          PopUp(*menu);
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Item("Forcemove1")).center());
          menu->close();
        }
        return "Move menu";
      }
      case 19:
        Key(Qt::Key_Backspace);
        return "Undo";
      case 20:
        Key(Qt::Key_Backspace, Qt::ControlModifier);
        return "Redo";
      case 21: {
        const QString path = textFiles[static_cast<size_t>(Pick(4))];
        // The file of two games asks which one; the person picks one or none.
        if (path.endsWith("two.pgn")) {
          if (window->Board->SetupMode()) return "no drop";
          const bool ok = Pick(3) != 0;
          const int row = Pick(2);
          WhenShown<TGameChooser>([ok, row](TGameChooser &chooser) {
            QTableView *list = chooser.GameList();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 0)).center());
            Click(Child<QAbstractButton>(chooser, ok ? "OKBtn" : "CancelBtn"));
          });
        }
        DropFile(*window, path);
        return "drop " + QFileInfo(path).fileName().toStdString();
      }
      case 22: {
        static const char *const texts[] = {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 40", "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 *",
                                            "no game in these words"};
        QGuiApplication::clipboard()->setText(texts[Pick(3)]);
        Key(Qt::Key_V, Qt::ControlModifier);
        return "paste";
      }
      case 23: {
        // A click on a listed move, as the mouse gives it.
        const int count = window->Game()->halfMoveCount();
        if (count == 0) return "no move to click";
        const int half = Pick(count);
        const QRect cell = Moves()->visualItemRect(Moves()->item(half / 2, 1 + half % 2));
        if (!cell.isValid() || !Moves()->viewport()->rect().contains(cell.center())) return "move not in view";
        QTest::mouseClick(Moves()->viewport(), Qt::LeftButton, {}, cell.center());
        return "click move " + std::to_string(half + 1);
      }
      case 24:
        Key(Pick(2) ? Qt::Key_Home : Qt::Key_End);
        return "Home or End";
      default: {
        const int wait = Pick(300);
        Settle(wait);
        return "wait " + std::to_string(wait);
      }
    }
  }

  std::string LegalDrag() {
    std::vector<MoveRecord> legal;
    for (int i = 0; i < LegalMoveRoom && board->LegalMoves()[i].piece != 0; ++i)
      legal.push_back(board->LegalMoves()[i]);
    if (legal.empty() || window->Board->SetupMode()) return "no move";
    // Promotions and castling first when there are any, a person likes them.
    std::vector<MoveRecord> special;
    for (const MoveRecord &move : legal)
      if (move.special == 2 || move.special == 3) special.push_back(move);
    const MoveRecord move = !special.empty() && Pick(2)
                                ? special[static_cast<size_t>(Pick(static_cast<int>(special.size())))]
                                : legal[static_cast<size_t>(Pick(static_cast<int>(legal.size())))];
    if (move.special == 3) AnswerChooser(Pick(5) == 0 ? TPromote::NoPromotion : 2 + Pick(4));
    DragMove(*board, {move.fromFile, move.fromRank}, {move.toFile, move.toRank});
    return std::string("drag ") + static_cast<char>('a' + move.fromFile - 1) + std::to_string(move.fromRank) +
           static_cast<char>('a' + move.toFile - 1) + std::to_string(move.toRank);
  }

  std::string IllegalDrag() {
    const TSquare from{static_cast<uint8_t>(1 + Pick(8)), static_cast<uint8_t>(1 + Pick(8))};
    const TSquare to{static_cast<uint8_t>(1 + Pick(8)), static_cast<uint8_t>(1 + Pick(8))};
    if (window->Board->SetupMode()) return "no drag";
    DragMove(*board, from, to);
    return "any drag";
  }

  // Into setup mode, or out of it: other actions come while it is on.
  std::string SetupMode() {
    if (!window->Board->SetupMode()) {
      if (Pick(2))
        Key(Qt::Key_S, Qt::ControlModifier);
      else
        window->findChild<QToolButton *>("SpeedButton3")->click();
      if (Pick(2)) return "setup";
    }
    if (Pick(3) == 0) Item("Flipcolors1")->trigger();
    if (Pick(4) == 0) {
      // A few pieces off the board with the right button.
      for (int i = 0; i < 3; ++i) {
        const QPoint at =
            board->SquareRect({static_cast<uint8_t>(1 + Pick(8)), static_cast<uint8_t>(1 + Pick(8))}).center();
        QTest::mouseClick(board, Qt::RightButton, {}, at);
      }
    }
    switch (Pick(3)) {
      case 0:
        Key(Qt::Key_Escape);
        return "setup, aborted";
      case 1:
        Item("OKWhitetomove1")->trigger();
        break;
      default:
        Item("OKBlacktomove1")->trigger();
        break;
    }
    if (window->Board->SetupMode()) Key(Qt::Key_Escape);  // refused: the person gives up
    return "setup, accepted";
  }

  std::string TimeControl(bool byButton) {
    if (!byButton && window->Board->SetupMode()) return "no time limits";
    static const char *const kinds[] = {"BMoveTime", "BNoLimit", "BPly", "BGametime", "BControl"};
    const char *kind = kinds[Pick(5)];
    const bool ok = Pick(4) != 0;
    WhenShown<TPagesDlg>([kind, ok](TPagesDlg &dialog) {
      Click(Child<QRadioButton>(dialog, kind));
      // Short moves: the field clicked, what it holds selected and typed over.
      for (const auto &[name, value] : {std::pair{"SpinEdit1", "1"}, {"SpinEdit5", "2"}, {"SpinEdit2", "1"}})
        if (auto *spin = dialog.findChild<QSpinBox *>(name); spin && spin->isEnabled()) {
          Click(spin);
          QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(spin, value);
          EXPECT_EQ(spin->cleanText(), value) << name;
        }
      Click(Child<QAbstractButton>(dialog, ok ? "OKBtn" : "CancelBtn"));
    });
    if (byButton)
      window->findChild<QToolButton *>("SpeedButton4")->click();
    else
      Key(Qt::Key_T, Qt::ControlModifier);
    return std::string("time ") + kind + (ok ? " OK" : " cancel");
  }

  // Lets the window run for `milliseconds`, checking it whenever a move lands.
  void Settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    do {
      const int moves = window->Game()->halfMoveCount();
      QTest::qWait(5);
      if (window->Game()->halfMoveCount() > moves) {
        std::ostringstream when;
        when << "a move landed, after " << recent;
        Check(when.str());
        // In a game being played the side to move's clock runs; in analysis none does.
        if (!window->Game()->gameOver() && window->Game()->mode() != ModeAnalysis) {
          ASSERT_TRUE(window->Game()->clock(window->Game()->turnSide()).Running()) << "a move landed and no clock runs";
        } else if (!window->Game()->gameOver()) {
          ASSERT_FALSE(window->Game()->clock(0).Running() || window->Game()->clock(1).Running())
              << "a clock runs in analysis";
        }
      }
    } while (timer.elapsed() < milliseconds);
  }

  // Everything the window shows agrees with the engine.
  void Check(const std::string &after) {
    ASSERT_LE(SearchThreadsPeak, 1) << "two searches at once, after " << after;
    const bool setup = window->Board->SetupMode();
    const bool over = window->Game()->gameOver();
    const bool running[2] = {window->Game()->clock(0).Running(), window->Game()->clock(1).Running()};
    ASSERT_FALSE(running[0] && running[1]) << "both clocks run, after " << after;
    if (setup || over) {
      ASSERT_FALSE(running[0] || running[1]) << (setup ? "setup" : "game over") << ", a clock runs, after " << after;
    }
    if (running[0] || running[1]) {
      ASSERT_TRUE(running[window->Game()->turnSide()]) << "the clock of the side not to move runs, after " << after;
    }
    const uint8_t mode = window->Game()->mode();
    const bool engineToMove = mode == ModeDemo || (mode == ModeKavrinBlack && window->Game()->turnSide() == 1) ||
                              (mode == ModeKavrinWhite && window->Game()->turnSide() == 0);
    // Looking through the game (a click in the list, Home, End) runs no clock,
    // and the engine waits for the person's move or Space.
    const bool looking = window->Game()->looking();
    if (looking) {
      ASSERT_FALSE(running[0] || running[1]) << "a clock runs while the game is looked through, after " << after;
    }
    // (A search without deadline for the engine's move, after "No limit" was
    // chosen, may end by itself: its move then waits for Space.)
    if (!setup && !over && engineToMove && !looking && !window->Game()->haveFoundMove()) {
      ASSERT_NE(window->Game()->deadline(), 0) << "the engine is to move and does not think, after " << after;
      ASSERT_FALSE(board->Enabled()) << "the board takes moves on the engine's turn, after " << after;
    }
    if (ThreadFinished == 0) return;  // the engine's position is its search's now
    if (!setup) {
      ASSERT_EQ(window->Game()->turnSide(), GetPlayer()) << "after " << after;
      ASSERT_EQ(BoardDifference(*board), "")
          << "the board differs from the engine's " << EngineFen() << ", after " << after;
      ASSERT_EQ(Shown("W_ind"), GetPlayer() == 0) << "after " << after;
      ASSERT_EQ(Shown("B_ind"), GetPlayer() == 1) << "after " << after;
      if (!engineToMove && !over) {
        ASSERT_TRUE(board->Enabled()) << "the person's turn, and the board takes no move, after " << after;
      }
      ASSERT_NO_FATAL_FAILURE(CheckMoveList(after));
    }
  }

  // The list is the game's: each new entry is the move the engine played
  // last, entries once written stay as they were, nothing stands beyond the
  // last, and the side to move follows the number of moves listed.
  void CheckMoveList(const std::string &after) {
    const int count = window->Game()->halfMoveCount();
    const auto cell = [&](int half) {
      const QTableWidgetItem *item = Moves()->item(half / 2, 1 + half % 2);
      return item ? item->text() : QString();
    };
    if (count == 0) listStart = GetPlayer();
    if (count > 0) {
      MoveRecord move{};
      GetLastMove(&move);
      char text[16] = {};
      MoveToStr(&move, text, 12);
      int32_t mateIn = 0;
      const uint8_t status = GetChessStatus(&mateIn);
      const QString expected = QString::fromLatin1(text) + (status == 1 ? "+" : status == 2 ? "#" : "");
      // A piece that another of its kind could have replaced is told apart by
      // its file, its rank or its square, after its letter.
      QStringList told = {expected};
      if (move.piece != QUILLON_PAWN && move.special == 0) {
        const QString file(QChar('a' + move.fromFile - 1)), rank(QChar('0' + move.fromRank));
        for (const QString &which : {file, rank, file + rank}) told << QString(expected).insert(1, which);
      }
      ASSERT_TRUE(told.contains(cell(count - 1)))
          << cell(count - 1).toStdString() << " for " << expected.toStdString()
          << ": the last move listed is not the last move played, after " << after;
    }
    if (count >= static_cast<int>(listed.size()) && count <= static_cast<int>(listed.size()) + 1) {
      for (int half = 0; half < static_cast<int>(listed.size()) && half < count; ++half)
        ASSERT_EQ(cell(half).toStdString(), listed[static_cast<size_t>(half)].toStdString())
            << "half-move " << half + 1 << " changed, after " << after;
    }
    listed.clear();
    for (int half = 0; half < count; ++half) listed.push_back(cell(half));
    ASSERT_TRUE(cell(count).isEmpty()) << "a move listed beyond the last, after " << after;
    if (listStart <= 1) {
      ASSERT_EQ(GetPlayer(), (listStart + count) % 2) << "the list and the side to move disagree, after " << after;
    }
  }

  // What the list showed at the last check, and the side to move before its first move.
  std::vector<QString> listed;
  int listStart = 0;
  std::string recent;  // the last actions, for the messages
  std::mt19937 random;
  QTemporaryDir files;
  QString gameFile, positionFile, mateFile;
  std::vector<QString> textFiles;
};

TEST_P(Session, TheWindowStaysInStep) {
  std::vector<std::string> log;
  int landed = 0;
  for (int action = 0; action < GetParam().actions; ++action) {
    const int before = window->Game()->halfMoveCount();
    // A person clicks on the window after a dialog before using its keys.
    ASSERT_NO_FATAL_FAILURE(Activate());
    log.push_back(Act());
    if (log.size() > 12) log.erase(log.begin());
    // A list that may have begun again: what it held and its first side are
    // learnt anew (unless the engine is already thinking, as soon as it is seen empty).
    for (const char *restart : {"Alt+N", "setup", "drop", "SpeedButton", "paste"})
      if (log.back().rfind(restart, 0) == 0) {
        listed.clear();
        listStart = 2;
      }
    if (HasFatalFailure()) return;
    std::ostringstream actions;
    for (const std::string &entry : log) actions << entry << "; ";
    recent = actions.str();
    Settle(Pick(40));
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(Check("action " + std::to_string(action) + " (" + recent + ")"));
    landed += window->Game()->halfMoveCount() != before;
    if (HasFatalFailure()) return;
  }
  window->Game()->StopThinking();
  std::cout << "[ session  ] seed " << GetParam().seed << ": " << GetParam().actions << " actions, "
            << window->Game()->searchesStarted() << " searches, " << landed << " actions changed the list\n";
}

// The seeds stay: a fault one of them found keeps it in the list once mended.
INSTANTIATE_TEST_SUITE_P(Session, Session,
                         ::testing::Values(SessionCase{1, 60}, SessionCase{2, 60}, SessionCase{3, 60},
                                           SessionCase{4, 60}, SessionCase{5, 60}),
                         [](const auto &row) { return "Seed" + std::to_string(row.param.seed); });

INSTANTIATE_TEST_SUITE_P(LongSession, Session,
                         ::testing::Values(SessionCase{101, 1500}, SessionCase{102, 1500}, SessionCase{103, 1500},
                                           SessionCase{104, 1500}),
                         [](const auto &row) { return "Seed" + std::to_string(row.param.seed); });

}  // namespace
