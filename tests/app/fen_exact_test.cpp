// FEN positions pasted into the real window open exactly as written: no
// message, Game → Copy position gives the same text back, counters included,
// and the board allows the castlings and en-passant captures of the FEN and
// no others. The window is reached only through its menus, keys, the mouse
// on the board, the clipboard and the message-box seam.
#include <QClipboard>
#include <QGuiApplication>
#include <ostream>
#include <string>

#include "window_support.h"
// After the test framework, which it uses.
#include "dialog_support.h"

namespace {

using namespace window;

struct ExactRow {
  const char *name;
  const char *fen;
  const char *move = "";   // tried with the mouse after the paste
  const char *after = "";  // the position then; "" when the move must be refused
};
void PrintTo(const ExactRow &row, std::ostream *out) { *out << row.name; }

class FenExact : public WindowTest, public testing::WithParamInterface<ExactRow> {
 protected:
  // Game → Copy position, as a person would take the position out.
  QString CopiedPosition() {
    QGuiApplication::clipboard()->clear();
    Item("CopyPosition1")->trigger();
    return QGuiApplication::clipboard()->text();
  }
};

TEST_P(FenExact, PastedOpensWithNoMessageAndCopiesBackTheSameFen) {
  const ExactRow &row = GetParam();
  QGuiApplication::clipboard()->setText(row.fen);
  Key(Qt::Key_V, Qt::ControlModifier);  // Game → Paste
  for (const auto &seen : messages.seen) ADD_FAILURE() << "message: " << seen.text.toStdString();
  EXPECT_EQ(CopiedPosition().toStdString(), row.fen);
  if (*row.move == 0) return;

  DragMove(*board, row.move);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(CopiedPosition().toStdString(), *row.after ? row.after : row.fen) << row.move;
}

const ExactRow ExactRows[] = {
    // No piece of Black can have lost a tempo: no history of moves reaches it.
    {"WhiteRightsGoneWithKingAndRooksAtHome", "r3k2r/p6p/8/8/8/8/P6P/R3K2R w kq - 0 1", "e1g1"},
    {"WhiteCannotCastleQueenside", "r3k2r/p6p/8/8/8/8/P6P/R3K2R w kq - 0 1", "e1c1"},
    {"BlackRightsGone", "r3k2r/p6p/8/8/8/8/P6P/R3K2R b KQ - 5 20", "e8c8"},
    {"OneRightOfFourUsed", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Q - 3 12", "e1c1",
     "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R b - - 4 12"},
    {"OneRightOfFourTheOtherRefused", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Q - 3 12", "e1g1"},
    {"KingsideOnlyForBlack", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b k - 0 9", "e8g8",
     "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 1 10"},
    {"EnPassantTaken", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6",
     "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
    {"EnPassantOnlyOnTheFensSquare", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5d6"},
    {"EnPassantByBlack", "4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 7", "d4c3", "4k3/8/8/8/8/2p5/8/4K3 w - - 0 8"},
    {"EnPassantPinned", "8/8/8/K2pP2r/8/8/8/6k1 w - d6 0 1", "e5d6"},
    {"EnPassantSquareNobodyCanUse", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {"EnPassantSquareNoPawnBeside", "4k3/8/8/8/3P4/8/8/4K3 b - d3 0 1"},
    {"HighCounters", "4k3/8/8/8/8/8/8/R3K3 w Q - 57 103", "e1c1", "4k3/8/8/8/8/8/8/2KR4 b - - 58 103"},
    {"InCheckWithRightsLeft", "r3k2r/8/8/1B6/8/8/8/R3K2R b KQkq - 1 1", "e8g8"},
};
INSTANTIATE_TEST_SUITE_P(Tricky, FenExact, testing::ValuesIn(ExactRows),
                         [](const auto &row) { return std::string(row.param.name); });

}  // namespace
