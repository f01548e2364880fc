/*
 * Checks the move generator and its attack tests against the global Game state that LoadFen,
 * NewGame and SetLastMove prepare. The generated list must match a fixed order to the move,
 * castling must follow rights, path and attacks, and IsPseudoLegal must accept exactly the officer
 * moves the generator lists. Attack tables are checked by their entries, and the quick attack
 * tests are compared with playing each move out, three plies deep. Calls that read the history run
 * with Game.Ply raised by one, and each test lowers it again so the next starts from the loaded
 * position.
 */
#include "movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "moves.h"
#include "quillon.h"
#include "state.h"
#include "support.h"

namespace quillon {
namespace {

using test::GenerateAtGamePosition;
using test::Join;
using test::LoadFen;
using test::MoveName;
using test::SetLastMove;
using test::SquareName;
using test::SquareOf;

// Builds a pawn move that captures nothing; MoveWord takes the target square first and the origin
// second, so the arguments appear swapped in the braces.
MoveWord PawnMove(const char *from, const char *to) {
  return MoveWord{static_cast<uint8_t>(SquareOf(to)), static_cast<uint8_t>(SquareOf(from)), Pawn, Empty};
}

// One row of the exact-order test: moves is the whole expected list, space separated, compared as
// one string with Join of the generated moves.
struct ExactList {
  const char *name;
  const char *fen;       // nullptr: the game start
  const char *lastFrom;  // a pawn move that led here, or nullptr
  const char *lastTo;
  const char *moves;
};
// Lets gtest print a row by its name rather than as raw bytes.
void PrintTo(const ExactList &row, std::ostream *out) { *out << row.name; }

class GenerateMovesOrder : public testing::TestWithParam<ExactList> {};

// The order is the opening book's file format: it must match to the move.
TEST_P(GenerateMovesOrder, ListsEveryMoveInItsFixedPlace) {
  const ExactList &row = GetParam();
  if (row.fen)
    LoadFen(row.fen);
  else
    NewGame();
  // En passant depends on the move before: the same board with d7-d5 as last move lists e5d6 at
  // the end, with d6-d5 it does not.
  if (row.lastFrom) SetLastMove(PawnMove(row.lastFrom, row.lastTo));
  EXPECT_EQ(Join(GenerateAtGamePosition()), row.moves);
}

// In the initial row the pawns come from the centre outwards (e, d, f, c, g, b, h, a), each single
// step before its double step, and the knight moves follow.
INSTANTIATE_TEST_SUITE_P(
    MoveGen, GenerateMovesOrder,
    testing::Values(
        ExactList{"InitialPosition", nullptr, nullptr, nullptr,
                  "e2e3 e2e4 d2d3 d2d4 f2f3 f2f4 c2c3 c2c4 g2g3 g2g4 b2b3 b2b4 h2h3 h2h4 a2a3 a2a4 "
                  "g1h3 g1f3 b1c3 b1a3"},
        // Captures by victim in list order, promotions queen first, then quiet moves.
        ExactList{"PromotionCaptures", "r1r4k/1P6/8/8/8/8/8/K7 w", nullptr, nullptr,
                  "b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n b7b8q b7b8r b7b8b b7b8n a1b2 a1a2 a1b1"},
        ExactList{"CastlingShortBeforeLong", "r3k2r/8/8/8/8/8/8/R3K2R w", nullptr, nullptr,
                  "h1h8 a1a8 e1g1 e1c1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1g1 h1f1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 "
                  "a1b1 a1c1 a1d1 e1d2 e1f2 e1e2 e1d1 e1f1"},
        ExactList{"EnPassantComesLast", "4k3/8/8/3pP3/8/8/8/4K3 w", "d7", "d5", "e5e6 e1d2 e1f2 e1e2 e1d1 e1f1 e5d6"},
        ExactList{"BlackEnPassantOnBothSides", "4k3/8/8/8/3pPp2/8/8/4K3 b", "e2", "e4",
                  "d4d3 f4f3 e8f7 e8d7 e8e7 e8d8 e8f8 d4e3 f4e3"},
        ExactList{"NoEnPassantAfterASingleStep", "4k3/8/8/3pP3/8/8/8/4K3 w", "d6", "d5",
                  "e5e6 e1d2 e1f2 e1e2 e1d1 e1f1"},
        ExactList{"BlackPawnsPromoteAndDoubleStep", "4k3/p7/8/8/8/8/7p/4K3 b", nullptr, nullptr,
                  "h2h1q h2h1r h2h1b h2h1n a7a6 a7a5 e8f7 e8d7 e8e7 e8d8 e8f8"}),
    [](const auto &row) { return std::string(row.param.name); });

// isShort and isLong say whether a castling move to the g-file or c-file square of the mover's
// back rank is expected.
struct CastlingCase {
  const char *name;
  const char *fen;
  bool isShort;
  bool isLong;
};
void PrintTo(const CastlingCase &row, std::ostream *out) { *out << row.name; }

class CastlingConditions : public testing::TestWithParam<CastlingCase> {};

TEST_P(CastlingConditions, FollowTheRightsPathAndAttacks) {
  const CastlingCase &row = GetParam();
  LoadFen(row.fen);
  const std::vector<MoveWord> moves = GenerateAtGamePosition();
  // Only moves of KindCastling count, so a plain king step to g1 or c1 would not satisfy has.
  auto has = [&](const char *to) {
    return std::any_of(moves.begin(), moves.end(),
                       [&](const MoveWord &m) { return m.kind == KindCastling && m.to == SquareOf(to); });
  };
  const bool white = Game.SideToMove == White;
  EXPECT_EQ(has(white ? "g1" : "g8"), row.isShort);
  EXPECT_EQ(has(white ? "c1" : "c8"), row.isLong);
}

INSTANTIATE_TEST_SUITE_P(
    MoveGen, CastlingConditions,
    testing::Values(CastlingCase{"BothFree", "r3k2r/8/8/8/8/8/8/R3K2R w", true, true},
                    CastlingCase{"BlackBothFree", "r3k2r/8/8/8/8/8/8/R3K2R b", true, true},
                    CastlingCase{"KingInCheck", "4k3/4r3/8/8/8/8/8/R3K2R w", false, false},
                    CastlingCase{"PassesAnAttackedSquare", "4kr2/8/8/8/8/8/8/R3K2R w", false, true},
                    CastlingCase{"LandsOnAnAttackedSquare", "4k1r1/8/8/8/8/8/8/R3K2R w", false, true},
                    CastlingCase{"LongPathAttacked", "3rk3/8/8/8/8/8/8/R3K2R w", true, false},
                    CastlingCase{"BOneOccupied", "4k3/8/8/8/8/8/8/RN2K2R w", true, false},
                    CastlingCase{"BOneAttackedDoesNotMatter", "1r2k3/8/8/8/8/8/8/R3K2R w", true, true},
                    CastlingCase{"PathBlockedShort", "4k3/8/8/8/8/8/8/R3K1NR w", false, true},
                    CastlingCase{"KingOffItsSquare", "4k3/8/8/8/8/8/8/R4K1R w", false, false},
                    CastlingCase{"RookMissing", "4k3/8/8/8/8/8/8/4K2R w", true, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Castling rights come from the history, not from where the rooks stand: with no move recorded
// both rights hold, and a recorded rook move from h2 to h1 removes the short one although a rook
// is on h1 again.
TEST(MoveGen, AMoveOntoTheRookSquareRemovesItsCastlingForGood) {
  LoadFen("4k3/8/8/8/8/8/8/R3K2R w");
  ++Game.Ply;  // history tests look at the position after GameRecord[Ply - 1]
  EXPECT_EQ(CastlingRights(White), CastleLong | CastleShort);
  --Game.Ply;
  // The rook went to h2 and came back: the history's arrival on h1 counts.
  SetLastMove(MoveWord{static_cast<uint8_t>(SquareOf("h1")), static_cast<uint8_t>(SquareOf("h2")), Rook, Empty});
  ++Game.Ply;
  EXPECT_EQ(CastlingRights(White), CastleLong);
  --Game.Ply;
}

// Every generated move is accepted by IsPseudoLegal, and every officer move
// IsPseudoLegal accepts is generated, exactly once.
TEST(MoveGen, GeneratorAndPseudoLegalityAgree) {
  const char *positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w",
      "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w",  // more than 200 moves
  };
  for (const char *fen : positions) {
    SCOPED_TRACE(fen);
    LoadFen(fen);
    const std::vector<MoveWord> generated = GenerateAtGamePosition();
    // Raised so IsPseudoLegal sees the loaded position as the one after the latest history entry,
    // as in the castling-rights test above; lowered again at the end of each position.
    ++Game.Ply;
    std::set<std::tuple<int, int, int>> officerMoves;
    for (const MoveWord &move : generated) {
      EXPECT_TRUE(IsPseudoLegal(move)) << MoveName(move);
      // Only King to Knight kinds enter the set, because the exhaustive sweep below builds moves
      // of those kinds alone; each must be added once, so a duplicate fails.
      if (move.kind >= King && move.kind <= Knight) {
        EXPECT_TRUE(officerMoves.emplace(move.from, move.to, move.kind).second) << "twice: " << MoveName(move);
      }
    }
    size_t accepted = 0;
    // Tries every pair of distinct squares that OnBoard accepts with each officer kind, taking
    // captured from the target cell so the move fits the board as it stands.
    for (int from = 0; from < 120; ++from) {
      for (int to = 0; to < 120; ++to) {
        if (!OnBoard(from) || !OnBoard(to) || from == to) continue;
        for (uint8_t kind = King; kind <= Knight; ++kind) {
          const MoveWord move{static_cast<uint8_t>(to), static_cast<uint8_t>(from), kind, Game.Cell(to).piece};
          // Moves that would capture a king are left out of the count.
          if (move.captured == King || !IsPseudoLegal(move)) continue;
          ++accepted;
          EXPECT_TRUE(officerMoves.count({from, to, kind})) << "not generated: " << MoveName(move);
        }
      }
    }
    // Every accepted move was generated and no generated officer move was listed twice, so equal
    // counts mean the two sets are the same.
    EXPECT_EQ(accepted, officerMoves.size());
    --Game.Ply;
  }
}

TEST(MoveGen, KeepsEveryMoveOfACrowdedPosition) {
  LoadFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w");
  const std::vector<MoveWord> moves = GenerateAtGamePosition();
  // 218 legal moves, plus the king's steps into check that only legality removes.
  EXPECT_GE(moves.size(), 218u);
  // The returned list and Game.MoveCount agree, so a list this long is kept whole.
  EXPECT_EQ(moves.size(), Game.MoveCount);
}

TEST(MoveGen, PseudoLegalRefusesStaleStoredMoves) {
  LoadFen("4k3/8/8/3p4/8/8/8/3RK3 w");
  const auto move = [](const char *from, const char *to, uint8_t kind, uint8_t captured) {
    return MoveWord{static_cast<uint8_t>(SquareOf(to)), static_cast<uint8_t>(SquareOf(from)), kind, captured};
  };
  ++Game.Ply;
  // With captured matching the pawn on d5 the stored move still fits; each line below changes one
  // field and must be refused.
  EXPECT_TRUE(IsPseudoLegal(move("d1", "d5", Rook, Pawn)));
  EXPECT_FALSE(IsPseudoLegal(move("d1", "d5", Rook, Empty)));   // the square is taken now
  EXPECT_FALSE(IsPseudoLegal(move("d1", "d5", Rook, Knight)));  // the victim changed
  EXPECT_FALSE(IsPseudoLegal(move("d1", "d6", Rook, Empty)));   // the pawn blocks the file
  EXPECT_FALSE(IsPseudoLegal(move("d1", "d5", Queen, Pawn)));   // no queen stands there
  EXPECT_FALSE(IsPseudoLegal(move("d1", "d5", KindNone, Pawn)));
  EXPECT_FALSE(IsPseudoLegal(move("d1", "d5", 13, Pawn)));
  EXPECT_FALSE(IsPseudoLegal(move("e1", "g1", KindCastling, Empty)));  // no rook on h1
  --Game.Ply;
}

TEST(MoveGen, AttacksStopAtTheFirstPiece) {
  LoadFen("3rk3/8/8/8/3q4/8/8/3RK3 w");
  EXPECT_TRUE(IsSquareAttacked(White, SquareOf("d4")));
  EXPECT_FALSE(IsSquareAttacked(White, SquareOf("d5")));  // behind the queen
  EXPECT_TRUE(IsSquareAttacked(Black, SquareOf("d1")));
  EXPECT_TRUE(IsSquareAttacked(Black, SquareOf("a1")));  // the queen's diagonal
  EXPECT_TRUE(PieceAttacks(Rook, White, SquareOf("d1"), SquareOf("d4")));
  EXPECT_FALSE(PieceAttacks(Rook, White, SquareOf("d1"), SquareOf("d8")));
  EXPECT_TRUE(PieceAttacks(Pawn, White, SquareOf("e4"), SquareOf("d5")));
  EXPECT_FALSE(PieceAttacks(Pawn, White, SquareOf("e4"), SquareOf("e5")));
  EXPECT_TRUE(PieceAttacks(Pawn, Black, SquareOf("e5"), SquareOf("f4")));
}

TEST(MoveGen, AttackTablesHoldTheirGeometry) {
  // Attack is indexed by the difference between two squares: mask holds the bits of the piece
  // kinds that can attack across it and step the unit step to walk; -51 is three diagonal steps of
  // -17, open to queen and bishop.
  EXPECT_EQ(Attack(1).mask, PieceBits[King] | PieceBits[Queen] | PieceBits[Rook]);
  EXPECT_EQ(Attack(7).mask, PieceBits[Queen] | PieceBits[Rook]);
  EXPECT_EQ(Attack(-17 * 3).mask, PieceBits[Queen] | PieceBits[Bishop]);
  EXPECT_EQ(Attack(-17 * 3).step, -17);
  EXPECT_EQ(Attack(33).mask, PieceBits[Knight]);
  EXPECT_EQ(Attack(49).mask, 0);  // a1 to b4: no piece covers it
  // The byte tables hold the same data indexed by the difference taken modulo 256, so -1 sits at
  // 255 and -80 at 176.
  EXPECT_EQ(AttackMaskBytes[-1 & 0xFF], Attack(-1).mask);
  EXPECT_EQ(static_cast<int8_t>(AttackStepBytes[-16 * 5 & 0xFF]), -16);
  for (int i = 120; i <= 136; ++i) EXPECT_EQ(AttackMaskBytes[i], 0);
  // Two knight steps: +14 then +18 reach +32, as do +18 then +14 (slot 2).
  EXPECT_EQ(KnightPair(32)[0], 14);
  EXPECT_EQ(KnightPair(32)[1], 18);
  EXPECT_EQ(KnightPair(1)[0], 0);
}

// The attack tests that spare making moves (the king's safety after a plain
// move, the walked-out and the empty-board reach of a whole colour) must give
// what playing the move out and asking IsSquareAttacked gives, on every
// square and for every move of positions three plies deep.
struct AttackPosition {
  const char *name;
  const char *fen;
};
void PrintTo(const AttackPosition &row, std::ostream *out) { *out << row.name; }

class AttackTestsAgree : public testing::TestWithParam<AttackPosition> {};

// Plays the move, asks whether Game.Opponent attacks the king held in entry 0 of Game.SideToMove's
// piece list, and takes the move back: the reference the quick test is measured against.
bool KingAttackedOnceMade(const MoveWord &move) {
  MakeMove(move);
  const bool attacked = IsSquareAttacked(Game.Opponent, Game.PieceList[Game.SideToMove][0].square);
  UnmakeMove(move);
  return attacked;
}

// Compares, for both colours and every on-board square, AttackedSquares and SquaresInReach with
// IsSquareAttacked, then checks LeavesKingInCheck against KingAttackedOnceMade for each generated
// move and recurses one ply deeper into it until depth reaches 1; path names the moves played so
// far for failure messages.
void CompareAttackTests(int depth, const std::string &path) {
  for (const uint8_t colour : {uint8_t{White}, uint8_t{Black}}) {
    AttackedSquares walked(colour);
    SquaresInReach inReach(colour);
    for (int square = 0; square < 128; ++square) {
      if (!OnBoard(square)) continue;
      const bool attacked = IsSquareAttacked(colour, square);
      ASSERT_EQ(walked.Covers(square), attacked) << path << " colour " << int{colour} << " " << SquareName(square);
      ASSERT_EQ(inReach.Covers(square), attacked) << path << " colour " << int{colour} << " " << SquareName(square);
    }
  }
  ++Game.Ply;
  GenerateMoves();
  // The list is copied because the recursion generates into Game.MoveList again; its entries start
  // at index 1.
  const std::vector<MoveWord> moves(Game.MoveList + 1, Game.MoveList + 1 + Game.MoveCount);
  for (const MoveWord &move : moves) {
    ASSERT_EQ(LeavesKingInCheck(move), KingAttackedOnceMade(move)) << path << " " << MoveName(move);
    if (depth <= 1) continue;
    // Recorded in the history before MakeMove so the deeper level sees it as the last move, as en
    // passant and castling rights need.
    Game.History(Game.Ply) = move;
    MakeMove(move);
    // The explicit swap makes the other side the mover below and is undone before UnmakeMove, so
    // the move is taken back with the sides it was made with.
    std::swap(Game.SideToMove, Game.Opponent);
    CompareAttackTests(depth - 1, path + " " + MoveName(move));
    std::swap(Game.SideToMove, Game.Opponent);
    UnmakeMove(move);
    // Once an assertion has failed the remaining moves are skipped, but Ply is still lowered on
    // the way out.
    if (testing::Test::HasFatalFailure()) break;
  }
  --Game.Ply;
}

TEST_P(AttackTestsAgree, WithTheMovePlayedOut) {
  LoadFen(GetParam().fen);
  // A full copy of the state, so the board and piece lists can be compared after the walk.
  const EngineState before = Game;
  CompareAttackTests(3, GetParam().name);
  // The board and the lists come back as they were.
  EXPECT_TRUE(std::equal(std::begin(Game.BoardCells), std::end(Game.BoardCells), std::begin(before.BoardCells)));
  EXPECT_TRUE(std::equal(&Game.PieceList[0][0], &Game.PieceList[0][0] + 32, &before.PieceList[0][0]));
}

INSTANTIATE_TEST_SUITE_P(
    MoveGen, AttackTestsAgree,
    testing::Values(AttackPosition{"Initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"},
                    AttackPosition{"CastlingPinsAndEnPassant",
                                   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w"},
                    AttackPosition{"RookAndKingsOnOneRank", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w"},
                    AttackPosition{"PromotionsBothWays", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b"},
                    AttackPosition{"KnightCheckAndPromotion", "rnb2k1r/pp1Pbppp/2p5/q7/2B5/8/PPPQNnPP/RNB1K2R w"},
                    AttackPosition{"KingInCheckOnItsFile", "r3k2r/8/8/8/4q3/8/3P4/R3K2R w"},
                    AttackPosition{"KingBetweenTwoSliders", "4k3/8/8/8/r3K2q/8/8/8 w"}));

}  // namespace
}  // namespace quillon
