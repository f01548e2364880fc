// Perft counts of the standard test positions, through the engine's own
// generator, legality test, move making and history.
#include "perft.h"

#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace quillon {
namespace {

// One perft row: the number of positions reached after exactly depth plies from the FEN, counting
// every legal move.
struct PerftCase {
  const char *name;
  const char *fen;
  int depth;
  uint64_t leaves;
};
// Prints a row by its name in gtest output.
void PrintTo(const PerftCase &row, std::ostream *out) { *out << row.name; }

class Perft : public testing::TestWithParam<PerftCase> {};

TEST_P(Perft, CountsTheLeaves) {
  const PerftCase &row = GetParam();
  test::LoadFen(row.fen);
  // Count returns the number of leaves depth plies below the loaded position; Start at depth 2
  // gives 20 * 20 = 400, since each of White's 20 moves allows Black 20 replies.
  EXPECT_EQ(perft::Count(row.depth), row.leaves);
  // The walk leaves the game as it found it.
  EXPECT_EQ(Game.Ply, -1);
  EXPECT_EQ(Game.History(-1).captured, 1);
}

// Names each instance after its row, so a case runs as, for example,
// Quick/Perft.CountsTheLeaves/Start3 and can be picked out with a filter.
std::string RowName(const testing::TestParamInfo<PerftCase> &row) { return row.param.name; }

// The FENs give only the board and the side to move.
constexpr const char *Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";
constexpr const char *Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w";
constexpr const char *Endgame = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w";
constexpr const char *Promotions = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w";
// Promotions with the board flipped and the colours swapped, so its counts must equal those of
// Promotions: 9467 at depth 3 and 422333 at depth 4.
constexpr const char *PromotionsMirrored = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b";
constexpr const char *Talkchess = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w";
constexpr const char *Symmetric = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w";

// Quick enough for every build, the sanitizers' included.
INSTANTIATE_TEST_SUITE_P(
    Quick, Perft,
    testing::Values(PerftCase{"Start1", Start, 1, 20}, PerftCase{"Start2", Start, 2, 400},
                    PerftCase{"Start3", Start, 3, 8902}, PerftCase{"Start4", Start, 4, 197281},
                    PerftCase{"Kiwipete1", Kiwipete, 1, 48}, PerftCase{"Kiwipete2", Kiwipete, 2, 2039},
                    PerftCase{"Kiwipete3", Kiwipete, 3, 97862}, PerftCase{"Endgame4", Endgame, 4, 43238},
                    PerftCase{"Promotions3", Promotions, 3, 9467},
                    PerftCase{"PromotionsMirrored3", PromotionsMirrored, 3, 9467},
                    PerftCase{"Talkchess3", Talkchess, 3, 62379}, PerftCase{"Symmetric3", Symmetric, 3, 89890}),
    RowName);

// A fraction of a second each in a release build.
INSTANTIATE_TEST_SUITE_P(
    Full, Perft,
    testing::Values(PerftCase{"Start5", Start, 5, 4865609}, PerftCase{"Kiwipete4", Kiwipete, 4, 4085603},
                    PerftCase{"Endgame5", Endgame, 5, 674624}, PerftCase{"Promotions4", Promotions, 4, 422333},
                    PerftCase{"PromotionsMirrored4", PromotionsMirrored, 4, 422333},
                    PerftCase{"Talkchess4", Talkchess, 4, 2103487}, PerftCase{"Symmetric4", Symmetric, 4, 3894594}),
    RowName);

// Seconds each: the slow label.
INSTANTIATE_TEST_SUITE_P(
    Deep, Perft,
    testing::Values(PerftCase{"Start6", Start, 6, 119060324}, PerftCase{"Kiwipete5", Kiwipete, 5, 193690690},
                    PerftCase{"Endgame6", Endgame, 6, 11030083}, PerftCase{"Endgame7", Endgame, 7, 178633661},
                    PerftCase{"Promotions5", Promotions, 5, 15833292}, PerftCase{"Talkchess5", Talkchess, 5, 89941194},
                    PerftCase{"Symmetric5", Symmetric, 5, 164075551}),
    RowName);

}  // namespace
}  // namespace quillon
