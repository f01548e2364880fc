/*
 * Tests the board representation, whose per-colour piece lists and 120-entry cell array must
 * mirror each other after NewGame, a FEN load through SetBoard, or direct cell operations. The
 * tests share the global Game and Readouts, so most start from NewGame or LoadFen. SetBoard must
 * either succeed or refuse with a code and leave every field as it was. GetBoard must write back
 * what SetBoard read, including bytes that carry no meaning.
 */
#include "board.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Fen.h"
#include "movegen.h"
#include "quillon.h"
#include "state.h"
#include "support.h"

namespace quillon {
namespace {

using test::LoadFen;
using test::SquareName;
using test::SquareOf;

// Turns a colour's piece list into text such as "Ke1 Qd1 …". The piece code indexes ".KQRBNP", so
// code 1 prints K and an Empty slot prints a dot. Each entry's square is named after the letter.
std::string ListText(uint8_t colour) {
  std::string text;
  for (int i = 0; i <= LastIndex(Game.LastPiece[colour]); ++i) {
    const PieceEntry &entry = Game.PieceList[colour][i];
    if (i) text += ' ';
    text += ".KQRBNP"[entry.piece];
    text += SquareName(entry.square);
  }
  return text;
}

// Both lists agree with the cells, entry for entry and cell for cell.
void ExpectListsMirrorBoard() {
  // Cells 0..119 include a border that OnBoard filters out, so only real squares are checked
  // against the lists.
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square) || Game.Cell(square).piece == Empty) continue;
    const BoardCell &cell = Game.Cell(square);
    // Stops the test before an index of 16 or more is used to reach into the 16-entry list.
    ASSERT_LT(cell.index, 16);
    EXPECT_EQ(Game.PieceList[cell.colour][cell.index].square, square);
    EXPECT_EQ(Game.PieceList[cell.colour][cell.index].piece, cell.piece);
  }
  for (uint8_t colour : {White, Black}) {
    for (int i = 0; i <= LastIndex(Game.LastPiece[colour]); ++i) {
      const PieceEntry &entry = Game.PieceList[colour][i];
      // An Empty entry is a captured slot that still holds its old square, so there is no cell for
      // it to match.
      if (entry.piece == Empty) continue;
      EXPECT_EQ(Game.Cell(entry.square).piece, entry.piece);
      EXPECT_EQ(Game.Cell(entry.square).colour, colour);
      EXPECT_EQ(Game.Cell(entry.square).index, i);
    }
  }
}

TEST(Board, NewGameListsFollowTheScanOrder) {
  NewGame();
  // The lists run king, queen, rooks, bishops, knights, then pawns in outside-in pairs. White's
  // pairs start on the a-file and Black's on the h-file.
  EXPECT_EQ(ListText(White), "Ke1 Qd1 Ra1 Rh1 Bc1 Bf1 Nb1 Ng1 Pa2 Ph2 Pb2 Pg2 Pc2 Pf2 Pd2 Pe2");
  EXPECT_EQ(ListText(Black), "Ke8 Qd8 Rh8 Ra8 Bf8 Bc8 Ng8 Nb8 Ph7 Pa7 Pg7 Pb7 Pf7 Pc7 Pe7 Pd7");
  for (uint8_t colour : {White, Black}) {
    // With eight officers and eight pawns, LastOfficer 7 is the last non-pawn slot and LastPiece
    // 15 is the last slot.
    EXPECT_EQ(Game.LastOfficer[colour], 7);
    EXPECT_EQ(Game.LastPiece[colour], 15);
  }
  EXPECT_EQ(Readouts.MaxDepth, 23);
  EXPECT_EQ(Game.Ply, -1);
  EXPECT_EQ(Game.History(-1), (MoveWord{8, 8, KindNone, 1}));  // the game-start marker
  EXPECT_EQ(Game.BookLimit, 100);
  ExpectListsMirrorBoard();
}

TEST(Board, SetBoardGetBoardRoundTrip) {
  const char *fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b";
  LoadFen(fen);
  pgn::Board board{};
  GetBoard(board.data());
  // The round trip must give back the exact input text, placement and side together.
  EXPECT_EQ(pgn::writePlacement(board) + (GetPlayer() == Black ? " b" : " w"), fen);
  EXPECT_EQ(Game.RootSide, Black);
  // A loaded position gets BookLimit 0, while NewGame gives 100.
  EXPECT_EQ(Game.BookLimit, 0);
  EXPECT_EQ(Game.History(-1).captured, 1);
  EXPECT_EQ(Game.Ply, -1);
  ExpectListsMirrorBoard();
}

TEST(Board, SetBoardAcceptsTheSideToMoveInCheck) {
  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields("4k3/8/8/8/8/8/8/K3r3 w", position, fenError)) << fenError;
  // Only the side to move attacking the enemy king is refused; being in check is accepted.
  EXPECT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
}

struct Refusal {
  const char *name;
  const char *fen;
  uint8_t result;
  int patchOffset = -1;  // a raw byte the FEN cannot express
  uint8_t patchValue = 0;
  uint8_t side = 255;  // overrides the FEN's side when not 255
};
void PrintTo(const Refusal &row, std::ostream *out) { *out << row.name; }

class SetBoardRefusal : public testing::TestWithParam<Refusal> {};

// A refused board leaves the game exactly as it was: position, side, history
// and every other field.
TEST_P(SetBoardRefusal, LeavesTheEngineStateUntouched) {
  const Refusal &refusal = GetParam();
  NewGame();
  SetPlayer(Black);
  Game.MovesPlayed = 7;
  Game.History(-2) = MoveWord{52, 20, Pawn, 0};
  Readouts.Nodes = 1234;
  // The values set just above differ from a fresh game, so a refused SetBoard that reset the game
  // would fail the comparison.
  const EngineState before = Game;

  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields(refusal.fen, position, fenError)) << fenError;
  // The raw board holds two bytes per square and 16 per rank. For d4, rank 3 and file 3 give piece
  // byte 3*16+3*2 = 54 and colour byte 55.
  if (refusal.patchOffset >= 0) position.board[refusal.patchOffset] = refusal.patchValue;
  const uint8_t side = refusal.side == 255 ? position.side : refusal.side;

  EXPECT_EQ(SetBoard(side, position.board.data()), refusal.result);
  EXPECT_TRUE(Game == before);
  EXPECT_EQ(Readouts.Nodes, 1234);
  EXPECT_EQ(GetPlayer(), Black);
}

// The rows cover attacks on the enemy king, king counts, more than 16 pieces, pawns on a back
// rank, and piece, colour or side codes out of range.
INSTANTIATE_TEST_SUITE_P(
    Board, SetBoardRefusal,
    testing::Values(Refusal{"SideToMoveAttacksKing", "4k3/8/8/8/8/8/8/K3R3 w", QUILLON_ATTACKS_KING},
                    Refusal{"PawnAttacksKing", "8/8/8/3k4/4P3/8/8/K7 w", QUILLON_ATTACKS_KING},
                    Refusal{"NoWhiteKing", "4k3/8/8/8/8/8/8/4R3 w", QUILLON_BAD_BOARD},
                    Refusal{"TwoBlackKings", "4k2k/8/8/8/8/8/8/4K3 w", QUILLON_BAD_BOARD},
                    Refusal{"SeventeenWhitePieces", "4k3/8/8/8/8/1PPPPPPP/PPPPPPPP/RNBQKBNR w", QUILLON_BAD_BOARD},
                    Refusal{"WhitePawnOnFirstRank", "4k3/8/8/8/8/8/8/P3K3 w", QUILLON_BAD_BOARD},
                    Refusal{"BlackPawnOnEighthRank", "p3k3/8/8/8/8/8/8/4K3 w", QUILLON_BAD_BOARD},
                    Refusal{"PieceCodeSeven", "4k3/8/8/8/8/8/8/4K3 w", QUILLON_BAD_BOARD, 3 * 16 + 3 * 2, 7},
                    Refusal{"ColourTwoOnAPiece", "4k3/8/8/8/3R4/8/8/4K3 w", QUILLON_BAD_BOARD, 3 * 16 + 3 * 2 + 1, 2},
                    Refusal{"SideTwo", "4k3/8/8/8/8/8/8/4K3 w", QUILLON_BAD_BOARD, -1, 0, 2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Board, EmptySquaresKeepTheirColourByte) {
  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields("4k3/8/8/8/8/8/8/4K3 w", position, fenError)) << fenError;
  position.board[3 * 16 + 3 * 2 + 1] = 9;  // d4: empty, colour byte means nothing
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
  std::array<uint8_t, 128> board{};
  GetBoard(board.data());
  EXPECT_EQ(board[3 * 16 + 3 * 2], 0);
  EXPECT_EQ(board[3 * 16 + 3 * 2 + 1], 9);
}

TEST(Board, SetPlayerChangesOnlyTheSides) {
  NewGame();
  const EngineState before = Game;
  EXPECT_EQ(SetPlayer(Black), QUILLON_OK);
  EXPECT_EQ(Game.SideToMove, Black);
  EXPECT_EQ(Game.Opponent, White);
  EXPECT_EQ(Game.RootSide, White);
  EngineState expected = before;
  expected.SideToMove = Black;
  expected.Opponent = White;
  EXPECT_TRUE(Game == expected);

  // An unknown colour still returns QUILLON_OK but changes nothing.
  EXPECT_EQ(SetPlayer(2), QUILLON_OK);  // no such colour: ignored
  EXPECT_TRUE(Game == expected);
}

TEST(Board, CellOperationsKeepListsAndCellsInStep) {
  NewGame();
  // A capture: the victim's slot keeps its square and comes back on PutPiece.
  const int d7 = SquareOf("d7");
  const uint8_t slot = Game.Cell(d7).index;
  // RemovePiece empties the cell but keeps the slot's square, so PutPiece on the same square finds
  // and reuses that slot.
  RemovePiece(d7);
  EXPECT_EQ(Game.Cell(d7).piece, Empty);
  EXPECT_EQ(Game.PieceList[Black][slot], (PieceEntry{static_cast<uint8_t>(d7), Empty}));
  PutPiece(Pawn, Black, d7);
  EXPECT_EQ(Game.Cell(d7).index, slot);
  EXPECT_EQ(Game.PieceList[Black][slot], (PieceEntry{static_cast<uint8_t>(d7), Pawn}));

  // A castling rook's move.
  const int h1 = SquareOf("h1");
  const int f1 = SquareOf("f1");
  // The bishop on f1 is removed first so the swap moves the rook into an empty cell. SwapCells
  // must also update the rook's list entry.
  RemovePiece(f1);
  SwapCells(f1, h1);
  EXPECT_EQ(Game.Cell(f1).piece, Rook);
  EXPECT_EQ(Game.PieceList[White][Game.Cell(f1).index].square, f1);
  ExpectListsMirrorBoard();

  // Promoting the pawn in entry 12 pulls LastOfficer up over entries 8..11.
  const int square = Game.PieceList[White][12].square;
  PromotePiece(Queen, square);
  EXPECT_EQ(Game.LastOfficer[White], 12);
  EXPECT_EQ(Game.PieceList[White][12].piece, Queen);
  for (int i = 8; i < 12; ++i) EXPECT_EQ(Game.PieceList[White][i].piece, Pawn);
  PromotePiece(Pawn, square);
  EXPECT_EQ(Game.LastOfficer[White], 12);  // never lowered again
}

}  // namespace
}  // namespace quillon
