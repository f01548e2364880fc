#include "history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "movegen.h"
#include "moves.h"
#include "quillon.h"
#include "state.h"
#include "support.h"

namespace quillon {
namespace {

using test::GenerateAtGamePosition;
using test::LoadFen;
using test::MoveName;
using test::Play;
using test::Record;
using test::SquareOf;

// The position part of the state, which make/unmake must restore exactly.
// LastOfficer is left out: a promotion raises it for good.
struct Position {
  std::vector<BoardCell> cells;
  std::vector<PieceEntry> lists;
  uint8_t lastPiece[2];
  uint8_t side;
  friend bool operator==(const Position &, const Position &) = default;
};

Position Take() {
  Position position{{std::begin(Game.BoardCells), std::end(Game.BoardCells)}, {}, {}, Game.SideToMove};
  for (const auto &list : Game.PieceList) position.lists.insert(position.lists.end(), std::begin(list), std::end(list));
  position.lastPiece[0] = Game.LastPiece[0];
  position.lastPiece[1] = Game.LastPiece[1];
  return position;
}

// Every kind of move, captures of every kind of victim, promotions with and
// without capture, both castlings and en passant come back cell for cell.
TEST(History, MakeAndUnmakeRestoreCellsAndListsExactly) {
  struct Case {
    const char *fen;
    const char *lastDoubleStep;  // a pawn's double step that led here, for en passant
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w", nullptr},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b", "a2a4"},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b", nullptr},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w", nullptr},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.fen);
    LoadFen(row.fen);
    if (row.lastDoubleStep) {
      const int from = SquareOf(std::string(row.lastDoubleStep, 2));
      const int to = SquareOf(std::string(row.lastDoubleStep + 2, 2));
      test::SetLastMove(MoveWord{static_cast<uint8_t>(to), static_cast<uint8_t>(from), Pawn, Empty});
    }
    const Position before = Take();
    for (const MoveWord &move : GenerateAtGamePosition()) {
      MakeMove(move);
      EXPECT_NE(Take(), before) << MoveName(move);
      UnmakeMove(move);
      EXPECT_EQ(Take(), before) << MoveName(move);
    }
  }
}

TEST(History, LeavesKingInCheckTestsTheKingWhereItEndsUp) {
  LoadFen("4k3/8/8/8/1b6/8/3N4/r3K3 w");  // the d2 knight is pinned, the king is in check from a1
  const auto move = [](const char *from, const char *to, uint8_t kind) {
    return MoveWord{static_cast<uint8_t>(SquareOf(to)), static_cast<uint8_t>(SquareOf(from)), kind,
                    Game.Cell(SquareOf(to)).piece};
  };
  EXPECT_TRUE(LeavesKingInCheck(move("e1", "f1", King)));  // along the rank
  EXPECT_FALSE(LeavesKingInCheck(move("e1", "e2", King)));
  EXPECT_TRUE(LeavesKingInCheck(move("e1", "d1", King)));    // still on the rank: the rook covers d1
  EXPECT_TRUE(LeavesKingInCheck(move("d2", "b1", Knight)));  // blocks the rook but leaves the pin
  EXPECT_EQ(Game.SideToMove, White);
  EXPECT_EQ(Game.Ply, -1);
}

struct LookUpCase {
  const char *name;
  const char *fen;    // nullptr: the game start
  const char *moves;  // played first
  MoveRecord record;
  uint8_t result;
  const char *resolved;  // MoveName of the resolved move when the result is 0
};
void PrintTo(const LookUpCase &row, std::ostream *out) { *out << row.name; }

constexpr MoveRecord To(uint8_t file, uint8_t rank) { return MoveRecord{0, 0, 0, file, rank, 0, 0, 0, 0, 0, 0, 0}; }
constexpr MoveRecord FromTo(uint8_t ff, uint8_t fr, uint8_t tf, uint8_t tr, uint8_t piece = 0) {
  return MoveRecord{piece, ff, fr, tf, tr, 0, 0, 0, 0, 0, 0, 0};
}

class LookUp : public testing::TestWithParam<LookUpCase> {};

TEST_P(LookUp, ResolvesARecordToOneMove) {
  const LookUpCase &row = GetParam();
  if (row.fen)
    LoadFen(row.fen);
  else
    NewGame();
  Play(row.moves);
  const EngineState before = Game;
  EXPECT_EQ(VerifyMove(&row.record), row.result);
  if (row.result == QUILLON_OK) {
    EXPECT_EQ(MoveName(Game.ResolvedMove), row.resolved);
  }
  // Only the scratch list and the resolved move may change, and LastOfficer,
  // which the legality test of a promotion raises for good.
  EngineState after = Game;
  std::copy(std::begin(before.LastOfficer), std::end(before.LastOfficer), after.LastOfficer);
  after.ResolvedMove = before.ResolvedMove;
  after.CurrentMove = before.CurrentMove;
  after.MoveCount = before.MoveCount;
  after.MoveIndex = before.MoveIndex;
  std::copy(std::begin(before.MoveList), std::end(before.MoveList), after.MoveList);
  EXPECT_TRUE(after == before);
}

INSTANTIATE_TEST_SUITE_P(
    History, LookUp,
    testing::Values(
        LookUpCase{"FromAndTo", nullptr, "", FromTo(5, 2, 5, 4), QUILLON_OK, "e2e4"},
        LookUpCase{"BareDestination", nullptr, "", To(5, 4), QUILLON_OK, "e2e4"},
        LookUpCase{"BareDestinationPrefersThePawn", nullptr, "", To(6, 3), QUILLON_OK, "f2f3"},
        LookUpCase{"FromAloneOfAKnightIsAmbiguous", nullptr, "", FromTo(7, 1, 0, 0), QUILLON_AMBIGUOUS, ""},
        LookUpCase{"EveryPieceReachesDTwo", nullptr, "d2d4 d7d5 g1f3 g8f6", To(4, 2), QUILLON_AMBIGUOUS, ""},
        LookUpCase{"PawnCaptureBeatsTheKnight", "4k3/8/8/8/8/5n2/4P3/K5N1 w", "", To(6, 3), QUILLON_OK, "e2f3"},
        LookUpCase{"TwoPawnCapturesAreAmbiguous", "4k3/8/8/8/8/5n2/4P1P1/K7 w", "", To(6, 3), QUILLON_AMBIGUOUS, ""},
        // The second candidate is pinned, yet it still makes the record ambiguous.
        LookUpCase{"AmbiguityBeforeLegality", "4k3/4r3/8/1N6/8/8/4N3/4K3 w", "", To(4, 4), QUILLON_AMBIGUOUS, ""},
        LookUpCase{"PinnedPiece", "4k3/4r3/8/8/8/8/4N3/4K3 w", "", FromTo(5, 2, 4, 4), QUILLON_KING_IN_CHECK, ""},
        LookUpCase{"NoSuchMove", nullptr, "", FromTo(5, 2, 5, 5), QUILLON_NO_MATCH, ""},
        LookUpCase{"OpponentsPiece", nullptr, "", FromTo(5, 7, 5, 5), QUILLON_NO_MATCH, ""},
        LookUpCase{"SquareOffTheBoardMeansAny", nullptr, "", FromTo(9, 2, 5, 4), QUILLON_OK, "e2e4"},
        LookUpCase{"PromotionNeedsAChoice", "4k3/1P6/8/8/8/8/8/4K3 w", "", FromTo(2, 7, 2, 8), QUILLON_NO_MATCH, ""},
        LookUpCase{"PromotionToQueen", "4k3/1P6/8/8/8/8/8/4K3 w", "", FromTo(2, 7, 2, 8, Queen), QUILLON_OK, "b7b8q"},
        LookUpCase{"PromotionToKnight", "4k3/1P6/8/8/8/8/8/4K3 w", "", FromTo(2, 7, 2, 8, Knight), QUILLON_OK, "b7b8n"},
        LookUpCase{"CastlingAsTheKingsMove", "4k3/8/8/8/8/8/8/4K2R w", "", FromTo(5, 1, 7, 1), QUILLON_OK, "e1g1"},
        LookUpCase{"EnPassantFromTheDiagonal", "4k3/8/8/8/1p6/8/P7/4K3 w", "a2a4", FromTo(2, 4, 1, 3), QUILLON_OK,
                   "b4a3"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(History, SubmitMoveRecordsTheMoveAndPushesTheHistoryDown) {
  NewGame();
  Play("e2e4 e7e5");
  EXPECT_EQ(MoveName(Game.History(-1)), "e7e5");
  EXPECT_EQ(MoveName(Game.History(-2)), "e2e4");
  EXPECT_EQ(Game.History(-3), (MoveWord{8, 8, KindNone, 1}));  // the game-start marker
  EXPECT_EQ(Game.MovesPlayed, 2);
  EXPECT_EQ(Game.SideToMove, White);
  EXPECT_EQ(Game.RootSide, White);
}

// Captures come back to their old list entries, promoted pawns become pawns
// again, castling and en passant are undone, all by RetractMove.
TEST(History, RetractMoveRestoresEachEarlierPosition) {
  NewGame();
  const char *moves[] = {"e2e4", "d7d5",  "e4d5", "g8f6", "f1b5", "c7c6", "d5c6", "d8d7", "c6b7",
                         "d7b5", "b7a8q", "e7e5", "g1f3", "e5e4", "d2d4", "e4d3", "e1g1", "b8c6"};
  std::vector<Position> positions;
  for (const char *move : moves) {
    positions.push_back(Take());
    Play(move);
  }
  EXPECT_EQ(Game.PieceList[White][15].piece, Queen);  // the e-pawn's entry, promoted on a8
  EXPECT_EQ(Game.LastOfficer[White], 15);
  for (size_t i = positions.size(); i-- > 0;) {
    EXPECT_EQ(RetractMove(), QUILLON_OK);
    EXPECT_EQ(Take(), positions[i]) << "before " << moves[i];
  }
  EXPECT_EQ(Game.Ply, -1 - static_cast<int>(positions.size()));
  EXPECT_EQ(Game.MovesPlayed, 0);
  // Nothing is left to take back: only the search read-outs are cleared.
  const Position start = Take();
  const int ply = Game.Ply;
  EXPECT_EQ(RetractMove(), QUILLON_OK);
  EXPECT_EQ(Take(), start);
  EXPECT_EQ(Game.Ply, ply);
}

TEST(History, RetractMoveClearsWhatTheLastSearchSaid) {
  NewGame();
  Play("e2e4");
  Game.LastScore = 500;
  Game.HintMove = Game.History(-1);
  Game.InsufficientMaterial = 1;
  Readouts.Nodes = 1234;
  Readouts.MainLineValue = 77;
  Readouts.MainLine[0] = PackMove(Game.History(-1));
  Readouts.SearchStatus = 3;
  RetractMove();
  EXPECT_EQ(Game.LastScore, 0);
  EXPECT_EQ(Game.HintMove, NoMove);
  EXPECT_EQ(Game.InsufficientMaterial, 0);
  EXPECT_EQ(Readouts.Nodes, 0);
  EXPECT_EQ(Readouts.MainLineValue, 0);
  EXPECT_EQ(UnpackMove(Readouts.MainLine[0]), NoMove);
  EXPECT_EQ(Readouts.SearchStatus, 0);
}

// After take-backs SubmitMove re-bases the history as a search would: the
// taken-back moves are gone and the new move is the newest.
TEST(History, SubmitMoveAfterTakeBacksDropsTheTakenBackMoves) {
  NewGame();
  Play("e2e4 e7e5 g1f3");
  RetractMove();
  RetractMove();
  const Position afterRetracting = Take();
  const MoveRecord illegal = Record("d7d4");
  EXPECT_EQ(SubmitMove(&illegal), QUILLON_NO_MATCH);
  EXPECT_EQ(Take(), afterRetracting);  // a refused move keeps the take-backs as they are
  EXPECT_EQ(Game.Ply, -3);

  const MoveRecord d5 = Record("d7d5");
  EXPECT_EQ(SubmitMove(&d5), QUILLON_OK);
  EXPECT_EQ(Game.Ply, -1);
  EXPECT_EQ(Game.MovesPlayed, 2);
  EXPECT_EQ(Game.SideToMove, White);
  EXPECT_EQ(MoveName(Game.History(-1)), "d7d5");
  EXPECT_EQ(MoveName(Game.History(-2)), "e2e4");
  EXPECT_EQ(Game.History(-3).kind, KindNone);
  EXPECT_EQ(Game.History(-3).captured, 1);  // the GameStartMarker
}

TEST(History, RecordAndMoveWordConvertBothWays) {
  struct Case {
    MoveWord move;
    MoveRecord record;
  };
  const auto square = [](const char *name) { return static_cast<uint8_t>(SquareOf(name)); };
  const Case cases[] = {
      {{square("e4"), square("e2"), Pawn, Empty}, {6, 5, 2, 5, 4, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
      {{square("f2"), square("e1"), King, Pawn}, {1, 5, 1, 6, 2, 1, 6, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
      {{square("g1"), square("e1"), KindCastling, Empty}, {1, 5, 1, 7, 1, 0, 0, 2, 8, 1, 6, 1}},
      {{square("c8"), square("e8"), KindCastling, Empty}, {1, 5, 8, 3, 8, 0, 0, 2, 1, 8, 4, 8}},
      {{square("d6"), square("e5"), KindEnPassant, Empty}, {6, 5, 5, 4, 6, 1, 0, 1, 4, 5, 0xEE, 0xEE}},
      {{square("a8"), square("b7"), KindPromoteKnight, Rook}, {5, 2, 7, 1, 8, 1, 3, 3, 0xEE, 0xEE, 0xEE, 0xEE}},
      {NoMove, {0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(MoveName(row.move));
    MoveRecord record;
    std::memset(&record, 0xEE, sizeof record);
    MoveWordToRecord(row.move, record);
    EXPECT_EQ(std::memcmp(&record, &row.record, sizeof record), 0);
  }

  // Back from a record, on a board that has those pieces.
  LoadFen("r3k3/1P6/8/4Pp2/8/8/5p2/4K2R w");
  const MoveRecord promotion = {3, 2, 7, 1, 8, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RecordToMoveWord(promotion), (MoveWord{square("a8"), square("b7"), KindPromoteRook, Rook}));
  const MoveRecord castling = {0, 5, 1, 7, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RecordToMoveWord(castling), (MoveWord{square("g1"), square("e1"), KindCastling, Empty}));
  const MoveRecord enPassant = {0, 5, 5, 6, 6, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RecordToMoveWord(enPassant), (MoveWord{square("f6"), square("e5"), KindEnPassant, Empty}));
  const MoveRecord capture = {0, 5, 1, 6, 2, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RecordToMoveWord(capture), (MoveWord{square("f2"), square("e1"), King, Pawn}));
  const MoveRecord anything = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RecordToMoveWord(anything), (MoveWord{8, 8, KindNone, Empty}));
}

// 130 more moves push the rook's return to h1 (and black's to a8) out of the
// 123-move window; the rooks must still count as moved.
TEST(History, CastlingRightsOutliveTheHistoryWindow) {
  NewGame();
  Play("h2h4 a7a5 h1h3 a8a6 h3h1 a6a8 g1f3 g8f6 f3g1 f6g8");
  for (int i = 0; i < 30; ++i) Play("b1c3 b8c6 c3b1 c6b8");
  EXPECT_EQ(Game.MovesPlayed, 130);
  EXPECT_EQ(Game.History(HistoryLow), NoMove);
  for (int i = HistoryLow; i <= -1; ++i) {
    EXPECT_NE(Game.History(i).to, SquareOf("h1"));
    EXPECT_NE(Game.History(i).captured, 1) << "the game-start marker is still in the window at " << i;
  }
  ++Game.Ply;
  EXPECT_EQ(CastlingRights(White), CastleLong);
  EXPECT_EQ(CastlingRights(Black), CastleShort);
  --Game.Ply;

  // A new game and a set-up position start without a past.
  LoadFen("r3k2r/8/8/8/8/8/8/R3K2R w");
  ++Game.Ply;
  EXPECT_EQ(CastlingRights(White), CastleLong | CastleShort);
  EXPECT_EQ(CastlingRights(Black), CastleLong | CastleShort);
  --Game.Ply;
  Game.ForgottenCastlingSquares = 0xFF;
  NewGame();
  EXPECT_EQ(Game.ForgottenCastlingSquares, 0);
}

// Moves that were taken back never happened, and a set-up position has no
// past: when stale entries of such moves reach the bottom of the window they
// must not cost the rooks their castling.
TEST(History, StaleEntriesLeaveCastlingAlone) {
  NewGame();
  Play("h2h4 h7h5 h1h2 h8h7 h2h1 h7h8");
  for (int i = 0; i < 24; ++i) Play("b1c3 b8c6 c3b1 c6b8");
  for (int i = 0; i < 100; ++i) RetractMove();
  RebaseHistory();
  ASSERT_EQ(MoveName(Game.History(-1)), "h7h5");
  for (int i = 0; i < 31; ++i) Play("g1f3 g8f6 f3g1 f6g8");
  ++Game.Ply;
  EXPECT_EQ(CastlingRights(White), CastleLong | CastleShort);
  EXPECT_EQ(CastlingRights(Black), CastleLong | CastleShort);
  --Game.Ply;

  NewGame();
  Play("h2h4 h7h5 h1h2 h8h7 h2h1 h7h8");
  LoadFen("rn2k2r/8/8/8/8/8/8/R3K1NR w");
  for (int i = 0; i < 31; ++i) Play("g1f3 b8c6 f3g1 c6b8");
  ++Game.Ply;
  EXPECT_EQ(CastlingRights(White), CastleLong | CastleShort);
  EXPECT_EQ(CastlingRights(Black), CastleLong | CastleShort);
  --Game.Ply;
}

TEST(History, KingMovesThatFellOutOfTheWindowStillCount) {
  LoadFen("r3k2r/8/8/8/8/8/8/R3K2R w");
  Play("e1e2 e8e7 e2e1 e7e8");
  for (int i = 0; i < 31; ++i) Play("a1a2 a8a7 a2a1 a7a8");
  ++Game.Ply;
  EXPECT_EQ(CastlingRights(White), 0);
  EXPECT_EQ(CastlingRights(Black), 0);
  --Game.Ply;
  const std::vector<MoveWord> moves = GenerateAtGamePosition();
  for (const MoveWord &move : moves) EXPECT_NE(move.kind, KindCastling) << MoveName(move);
}

}  // namespace
}  // namespace quillon
