/*
 * Checks the engine's game-status read-outs. CountRepetitions and CountReversiblePlies are checked
 * after moves played from the start. For GetChessStatus, each row loads a position, plays moves
 * and writes into Game the fields a search would leave. Each parameterised row prints and is named
 * by its name field, so a failure reports the row. The fifty-move test builds its 100 plies with
 * FiftyMovesOfRooks, so only the clock, not a repetition, can end the game.
 */
#include "status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillon.h"
#include "state.h"
#include "support.h"

namespace quillon {
namespace {

using test::LoadFen;
using test::Play;

// One row: moves played from the initial position and the count CountRepetitions must give. The
// current position counts itself, so an empty string expects 1.
struct RepetitionCase {
  const char *name;
  const char *moves;
  int repetitions;
};
void PrintTo(const RepetitionCase &row, std::ostream *out) { *out << row.name; }

class Repetitions : public testing::TestWithParam<RepetitionCase> {};

TEST_P(Repetitions, FollowTheMovesBack) {
  NewGame();
  Play(GetParam().moves);
  EXPECT_EQ(CountRepetitions(), GetParam().repetitions);
}

// OnceBack brings both knights home after 4 plies, so the start is seen twice; NotBackYet stops
// one ply before a third. Equal pieces are not enough: CastlingRightsOnlyAtFirst ends on a
// position that matches only the one after ply 6, because after ply 2 castling rights still stood.
// ATriangleReturns matches only the initial position, 12 plies back.
INSTANTIATE_TEST_SUITE_P(
    Status, Repetitions,
    testing::Values(
        RepetitionCase{"NoMoves", "", 1}, RepetitionCase{"ThreeKnightMoves", "g1f3 g8f6 f3g1", 1},
        RepetitionCase{"OnceBack", "g1f3 g8f6 f3g1 f6g8", 2},
        RepetitionCase{"TwiceBack", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", 3},
        RepetitionCase{"NotBackYet", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", 2},
        // The position after 1. e4 e5, found through a window that grows from four to eight moves.
        RepetitionCase{"WindowGrows", "e2e4 e7e5 g1f3 g8f6 f3h4 f6g8 h4f3 g8f6 f3g1 f6g8", 2},
        RepetitionCase{"TwoPiecesEach", "g1f3 g8f6 b1c3 b8c6 f3g1 f6g8 c3b1 c6b8", 2},
        RepetitionCase{"TwoPiecesEachTwice", "g1f3 g8f6 b1c3 b8c6 f3g1 f6g8 c3b1 c6b8 b1c3 b8c6 c3b1 c6b8", 3},
        RepetitionCase{"ATriangleReturns", "g1f3 g8f6 f3h4 f6g8 h4g6 g8f6 g6h4 f6g8 h4f3 g8f6 f3g1 f6g8", 2},
        RepetitionCase{"APawnMoveEndsTheRun", "g1f3 g8f6 f3g1 f6g8 e2e3 e7e6 g1f3 g8f6 f3g1 f6g8", 2},
        RepetitionCase{"ElsewhereNow", "g1f3 g8f6 f3g1 f6g8 g1h3 g8h6", 1},
        RepetitionCase{"CastlingRightsOnlyAtFirst", "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8", 2},
        RepetitionCase{"EnPassantOnlyAtFirst", "e2e4 g8f6 e4e5 d7d5 g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 f3g1 c6b8", 2},
        // Three times the same pieces, but the first time with castling short.
        RepetitionCase{"ARookLeavesItsCorner", "e2e4 e7e5 g1f3 g8f6 h1g1 h8g8 g1h1 g8h8 f3g1 f6g8 g1f3 g8f6", 2}),
    [](const auto &row) { return std::string(row.param.name); });

// After e4 e5 Nf3 Nc6 Bc4 only the three plies after the pawn move count, giving 3. Castling and
// then the capture each bring it to 0, and two quiet moves after that give 2.
TEST(Status, ReversiblePliesCountUntilAPawnMoveCaptureOrCastling) {
  NewGame();
  Play("e2e4 e7e5 g1f3 b8c6 f1c4");
  EXPECT_EQ(CountReversiblePlies(), 3);
  Play("g8f6 e1g1");  // castling is not reversible
  EXPECT_EQ(CountReversiblePlies(), 0);
  Play("f6e4");  // a capture
  EXPECT_EQ(CountReversiblePlies(), 0);
  Play("f1e1 e4f6");
  EXPECT_EQ(CountReversiblePlies(), 2);
}

struct StatusCase {
  const char *name;
  const char *fen;  // nullptr: the game start
  const char *moves;
  // What the last search left behind.
  int32_t lastScore;
  int32_t legalRootMoves;
  uint8_t noResign;
  uint8_t insufficientMaterial;
  uint8_t status;
  int32_t mateIn;
};
void PrintTo(const StatusCase &row, std::ostream *out) { *out << row.name; }

class ChessStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ChessStatus, ReportsTheGameState) {
  const StatusCase &row = GetParam();
  if (row.fen)
    LoadFen(row.fen);
  else
    NewGame();
  Play(row.moves);
  Game.LastScore = row.lastScore;
  Game.LegalRootMoves = row.legalRootMoves;
  Game.NoResign = row.noResign;
  // In the rows, status 8 follows this field alone: BareKingsBeforeASearch has two bare kings with
  // the flag clear and expects 0.
  Game.InsufficientMaterial = row.insufficientMaterial;
  // The copy lets the lines below check that GetChessStatus leaves the ply, the board cells and
  // the game record as it found them.
  const EngineState before = Game;
  // Every row expects mateIn to be written, with -1 where no mate is announced, so a call that
  // left 12345 in place fails.
  int32_t mateIn = 12345;
  EXPECT_EQ(GetChessStatus(&mateIn), row.status);
  EXPECT_EQ(mateIn, row.mateIn);
  EXPECT_EQ(Game.Ply, before.Ply);
  EXPECT_TRUE(std::equal(std::begin(Game.BoardCells), std::end(Game.BoardCells), std::begin(before.BoardCells)));
  EXPECT_TRUE(std::equal(std::begin(Game.GameRecord), std::end(Game.GameRecord), std::begin(before.GameRecord)));
}

// Each longer string adds one more cycle to its shorter twin. The position without the castling
// rights or the en passant capture is then reached a third time, and the rows expect 7 instead of
// 0.
constexpr const char *Knights4 = "g1f3 g8f6 f3g1 f6g8";
constexpr const char *Knights8 = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
constexpr const char *KingWalk8 = "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8";
constexpr const char *KingWalk12 = "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8";
constexpr const char *EnPassantThenKnights = "e2e4 g8f6 e4e5 d7d5 g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 f3g1 c6b8";
constexpr const char *EnPassantThenKnights12 =
    "e2e4 g8f6 e4e5 d7d5 g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 f3g1 c6b8";

// The mate rows step by 256 per move: 31616 (31872 - 256) expects mate in 1, 29824 mate in 8, and
// 29823 announces nothing. A repetition outranks the announcement. A resignation offer needs two
// legal root moves and NoResign clear. -2177 offers, while -2176 and -25500 do not. The offer
// outranks check.
INSTANTIATE_TEST_SUITE_P(
    Status, ChessStatus,
    testing::Values(StatusCase{"Initial", nullptr, "", 0, 0, 0, 0, 0, -1},
                    StatusCase{"Check", nullptr, "e2e4 f7f6 d1h5", 0, 0, 0, 0, 1, -1},
                    StatusCase{"Checkmate", nullptr, "f2f3 e7e5 g2g4 d8h4", 0, 0, 0, 0, 2, -1},
                    StatusCase{"Stalemate", "7k/5Q2/6K1/8/8/8/8/8 b", "", 0, 0, 0, 0, 3, -1},
                    StatusCase{"MateBeatsTheDrawRules", nullptr, "f2f3 e7e5 g2g4 d8h4", 0, 0, 0, 1, 2, -1},
                    StatusCase{"NoMaterialFlag", "8/8/4k3/8/8/3K4/8/8 w", "", 0, 0, 0, 1, 8, -1},
                    StatusCase{"BareKingsBeforeASearch", "8/8/4k3/8/8/3K4/8/8 w", "", 0, 0, 0, 0, 0, -1},
                    StatusCase{"RepetitionTwice", nullptr, Knights4, 0, 0, 0, 0, 0, -1},
                    StatusCase{"RepetitionThrice", nullptr, Knights8, 0, 0, 0, 0, 7, -1},
                    StatusCase{"NoMaterialBeatsRepetition", nullptr, Knights8, 0, 0, 0, 1, 8, -1},
                    // The same pieces are not the same position when castling rights or an
                    // en passant capture were there only the first time.
                    StatusCase{"CastlingRightsOnlyAtFirst", nullptr, KingWalk8, 0, 0, 0, 0, 0, -1},
                    StatusCase{"ThriceWithoutCastlingRights", nullptr, KingWalk12, 0, 0, 0, 0, 7, -1},
                    StatusCase{"EnPassantOnlyAtFirst", nullptr, EnPassantThenKnights, 0, 0, 0, 0, 0, -1},
                    StatusCase{"ThriceWithoutEnPassant", nullptr, EnPassantThenKnights12, 0, 0, 0, 0, 7, -1},
                    StatusCase{"DoubleStepWithNoCaptureRepeats", nullptr,
                               "d2d4 d7d5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", 0, 0, 0, 0, 7, -1},
                    // An en passant capture that would leave the king in check is no right.
                    StatusCase{"PinnedEnPassantRepeats", "8/8/8/8/k4p1R/8/4P3/4K3 w",
                               "e2e4 a4a5 e1d1 a5a4 d1e1 a4a5 e1d1 a5a4 d1e1", 0, 0, 0, 0, 7, -1},
                    StatusCase{"MateInOne", nullptr, "", 31872 - 256, 0, 0, 0, 5, 1},
                    StatusCase{"MateInOneInCheck", nullptr, "e2e4 f7f6 d1h5", 31872 - 256, 0, 0, 0, 1, 1},
                    StatusCase{"MateInEightAtTheThreshold", nullptr, "", 29824, 0, 0, 0, 5, 8},
                    StatusCase{"BelowTheMateThreshold", nullptr, "", 29823, 0, 0, 0, 0, -1},
                    StatusCase{"MateAnnouncedAfterARepetition", nullptr, Knights8, 31872, 0, 0, 0, 7, -1},
                    StatusCase{"ResignationOffer", nullptr, "", -3000, 2, 0, 0, 4, -1},
                    StatusCase{"NoOfferWithASingleMove", nullptr, "", -3000, 1, 0, 0, 0, -1},
                    StatusCase{"NoOfferAfterPlayOn", nullptr, "", -3000, 2, 1, 0, 0, -1},
                    StatusCase{"NoOfferWhenMated", nullptr, "", -25500, 2, 0, 0, 0, -1},
                    StatusCase{"NoOfferAtTheLimit", nullptr, "", -2176, 2, 0, 0, 0, -1},
                    StatusCase{"OfferInCheck", nullptr, "e2e4 f7f6 d1h5", -2177, 2, 0, 0, 4, -1}),
    [](const auto &row) { return std::string(row.param.name); });

// 50 moves a side: two rooks make new positions all the way (no repetition),
// the black king walks b8-a8 and back.
std::vector<std::string> FiftyMovesOfRooks() {
  // The first rook walks this list and turns back at either end. Each turn is instead a step of
  // the other rook along second, so every retraced square comes with the second rook somewhere
  // new.
  const char *path[] = {"c2", "d2", "e2", "f2", "g2", "h2", "h3", "g3", "f3", "e3", "d3", "c3"};
  const char *second[] = {"c5", "c6", "d6", "e6", "f6"};
  std::vector<std::string> moves;
  int at = 0;
  int step = 1;
  int rook = 0;
  const char *king[] = {"b8a8", "a8b8"};
  // Each pass adds two plies, so the loop ends at exactly 100. The 50 white moves make four turns:
  // 11 rook steps per leg plus one turn each, then 2 more steps. The last turn reads second[4],
  // the final entry.
  while (moves.size() < 100) {
    const int next = at + step;
    if (next < 0 || next >= 12) {
      moves.push_back(std::string(second[rook]) + second[rook + 1]);
      ++rook;
      step = -step;
    } else {
      moves.push_back(std::string(path[at]) + path[next]);
      at = next;
    }
    // After the white move the size is odd, so ply 2 takes b8a8, ply 4 a8b8, and so on
    // alternating.
    moves.push_back(king[(moves.size() / 2) % 2]);
  }
  return moves;
}

TEST(Status, FiftyMovesWithoutAdvanceIsADraw) {
  LoadFen("1k6/8/8/2R5/8/8/2R5/7K w");
  const std::vector<std::string> moves = FiftyMovesOfRooks();
  int32_t mateIn = 0;
  for (size_t i = 0; i < moves.size(); ++i) {
    Play(moves[i]);
    const uint8_t status = GetChessStatus(&mateIn);
    // The draw is expected exactly at the 100th ply, not one earlier.
    ASSERT_EQ(status, i + 1 < 100 ? 0 : 6) << "after " << i + 1 << " plies, " << moves[i];
  }
  EXPECT_EQ(CountReversiblePlies(), 100);
  EXPECT_EQ(CountRepetitions(), 1);
}

}  // namespace
}  // namespace quillon
