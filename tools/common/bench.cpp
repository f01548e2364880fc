/*
 * Runs a fixed list of positions through the engine and sums their node counts. For each position
 * it parses the board and side, passes them to SetBoard, sets the depth, calls Think with
 * INT32_MAX as its limit and reads GetNodes. Only the set depth, not a short time limit, bounds
 * each search. It also counts the positions that ran, timing the whole loop with a steady clock.
 * The engine's depth limit is shared state, so Run resets it once all the positions are done.
 */
#include "bench.h"

#include <chrono>

#include "Fen.h"
#include "quillon.h"

namespace quillon::bench {

namespace {

// Openings, middlegames and endings; positions with checks, pins and promotions.
constexpr const char *Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w",
    "2r3k1/pp2rppp/2n5/3p4/3P4/2P1BN2/P4PPP/R4RK1 b",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w",
    "rnb2k1r/pp1Pbppp/2p5/q7/2B5/8/PPPQNnPP/RNB1K2R w",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b",
    "3r1rk1/p1q2ppp/1pn1p3/2p1P3/2P2P2/1P1R4/PBQ3PP/3R2K1 b",
    "6k1/pp3ppp/4p3/2P5/1P1r4/P3K3/6PP/3R4 w",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
    "8/8/4k3/3p4/3P4/4K3/8/8 w",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w",
    "4k3/8/8/8/8/8/4P3/4K3 w",
    "8/8/8/4k3/8/8/8/3QK3 w",
    "8/8/8/8/4k3/8/8/R3K3 w",
    "8/8/3k4/8/8/3K4/8/2B1N3 w",
    "8/6k1/8/8/8/8/1p6/6K1 b",
    "8/P5k1/8/8/8/8/6Kp/8 w",
    "5rk1/5ppp/8/8/8/8/5PPP/3R2K1 w",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w",
    "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w",
    "4r1k1/5ppp/8/8/1q6/8/5PPP/R2Q2K1 w",
};

}  // namespace

Result Run(int depth, const std::function<void(int, const std::string &, int32_t)> &report) {
  Result result;
  const auto start = std::chrono::steady_clock::now();
  int index = 0;
  for (const char *text : Positions) {
    // The index advances before the parse, so a skipped position still uses up its number in what
    // report hears.
    ++index;
    // The board and side alone, as the signature was first taken: every king
    // and rook at home may castle.
    pgn::Position position;
    std::string error;
    // A position that fails to parse, or that the engine refuses, is skipped entirely: it adds to
    // neither nodes nor positions.
    if (!pgn::parseFen(text, position, error) || SetBoard(position.side, position.board.data()) != QUILLON_OK) continue;
    SetMaxDepth(depth);
    uint8_t status = 0;
    Think(INT32_MAX, &status);
    const int32_t nodes = GetNodes();
    result.nodes += nodes;
    ++result.positions;
    if (report) report(index, text, nodes);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The depth returns to 23, the most bench accepts, so later searches in the same process are not
  // held to the bench depth.
  SetMaxDepth(23);
  return result;
}

}  // namespace quillon::bench
