// The search's staged generators against a brute-force reference: together
// they try every legal move once, the quiet checks are the direct checks, and
// GivesCheck and AttackerOfSquare agree with the attacks on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "generators_probe.h"
#include "history.h"
#include "movegen.h"
#include "moves.h"
#include "search.h"
#include "support.h"

namespace quillon {
namespace {

using test::GenerateAtGamePosition;
using test::Join;
using test::LoadFen;
using test::MoveName;
using test::SetLastMove;
using test::SquareOf;

// Does the piece on `from` attack `target`? Walked out square by square,
// without the engine's tables.
bool Attacks(int from, int target) {
  const BoardCell &cell = Game.Cell(from);
  const int files = FileOf(target) - FileOf(from);
  const int ranks = RankOf(target) - RankOf(from);
  const int df = std::abs(files), dr = std::abs(ranks);
  switch (cell.piece) {
    case Pawn:
      return ranks == (cell.colour == White ? 1 : -1) && df == 1;
    case Knight:
      return (df == 1 && dr == 2) || (df == 2 && dr == 1);
    case King:
      return std::max(df, dr) == 1;
    case Queen:
    case Rook:
    case Bishop: {
      const bool straight = (df == 0) != (dr == 0);
      const bool diagonal = df == dr && df != 0;
      if (!(cell.piece == Rook ? straight : cell.piece == Bishop ? diagonal : straight || diagonal)) return false;
      const int step = (ranks > 0) - (ranks < 0);
      const int fileStep = (files > 0) - (files < 0);
      for (int square = from + 16 * step + fileStep; square != target; square += 16 * step + fileStep)
        if (Game.Cell(square).piece != Empty) return false;
      return true;
    }
    default:
      return false;
  }
}

std::vector<int> Attackers(int target, uint8_t colour) {
  std::vector<int> found;
  for (int square = 0; square < 128; ++square) {
    if (!OnBoard(square) || square == target) continue;
    const BoardCell &cell = Game.Cell(square);
    if (cell.piece != Empty && cell.colour == colour && Attacks(square, target)) found.push_back(square);
  }
  return found;
}

int KingOf(uint8_t colour) { return Game.PieceList[colour][0].square; }

bool LeavesOwnKingSafe(const MoveWord &move) {
  MakeMove(move);
  const bool safe = Attackers(KingOf(Game.SideToMove), Game.Opponent).empty();
  UnmakeMove(move);
  return safe;
}

std::vector<MoveWord> Legal(const std::vector<MoveWord> &moves) {
  std::vector<MoveWord> legal;
  for (const MoveWord &move : moves)
    if (LeavesOwnKingSafe(move)) legal.push_back(move);
  return legal;
}

std::vector<MoveWord> Sorted(std::vector<MoveWord> moves) {
  std::sort(moves.begin(), moves.end(), [](const MoveWord &a, const MoveWord &b) {
    return std::tie(a.from, a.to, a.kind, a.captured) < std::tie(b.from, b.to, b.kind, b.captured);
  });
  return moves;
}

struct Position {
  const char *name;
  const char *fen;
  const char *lastMove;  // a pawn's double step that led here, for en passant
};
void PrintTo(const Position &row, std::ostream *out) { *out << row.name; }

// Checks, double checks, pins, en passant, castling through attacks, promotions.
const Position Positions[] = {
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w", nullptr},
    {"EnPassantAfterADoubleStep", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b", "a2a4"},
    {"PromotionsAndCaptures", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b", nullptr},
    {"PromotionCapturesWithCheck", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w", nullptr},
    {"KnightCheck", "4k3/8/8/8/8/5n2/6P1/4K2R w", nullptr},
    {"DoubleCheck", "4k3/8/8/8/8/5n2/3P4/r3K2R w", nullptr},
    {"CheckWithAPinnedBlocker", "4k3/4r3/8/8/1b6/8/2BN4/R3K3 w", nullptr},
    {"PawnCheckAnsweredEnPassant", "4k3/8/8/3pP3/4K3/8/8/8 w", "d7d5"},
    {"EnPassantAlongAPinnedRank", "8/8/8/KPp4r/8/8/8/4k3 w", "c7c5"},
    {"CastlingThroughAnAttack", "4k3/8/8/8/8/8/5r2/R3K2R w", nullptr},
    {"CastlingPastAnAttackedRookSquare", "1r2k3/8/8/8/8/8/8/R3K2R w", nullptr},
    {"PromotionAgainstAKnight", "8/1P6/8/8/8/5n2/6k1/K7 w", nullptr},
    {"PromotionOntoARook", "3r4/2P5/8/8/8/8/6k1/K7 w", nullptr},
    {"DiscoveredChecks", "4k3/8/8/3p4/4P3/8/2N5/4R1KB w", nullptr},
    {"QuietChecksOfEveryPiece", "3k4/8/2P5/8/3N4/8/1PQ5/R3KB2 w", nullptr},
    {"Italian", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w", nullptr},
    {"BlackToMoveWithChecks", "r3k2r/8/8/8/3q4/3p4/1b3n2/R3K2R b", nullptr},
};

class Generators : public testing::TestWithParam<Position> {
 protected:
  void SetUp() override {
    const Position &row = GetParam();
    LoadFen(row.fen);
    if (row.lastMove) {
      const int from = SquareOf(std::string(row.lastMove).substr(0, 2));
      const int to = SquareOf(std::string(row.lastMove).substr(2, 2));
      SetLastMove({static_cast<uint8_t>(to), static_cast<uint8_t>(from), Pawn, Empty});
    }
    pseudoLegal = GenerateAtGamePosition();
    legal = Legal(pseudoLegal);
    // The generators work at the search's ply 0, where the game's last move is ply -1.
    Game.Ply = 0;
    Search.NodeStack = stack;
    stack[0] = NodeRecord{};
    stack[0].Depth = 8;
    Search.MaxPly = LastPly;
    const std::vector<int> checkers = Attackers(KingOf(Game.SideToMove), Game.Opponent);
    Search.InCheckFrom[0] = checkers.empty()       ? NotInCheck
                            : checkers.size() == 1 ? static_cast<uint8_t>(checkers[0])
                                                   : DoubleCheck;
    ProbeTried.clear();
  }
  void TearDown() override {
    Game.Ply = -1;
    Search.NodeStack = nullptr;
  }

  bool InCheck() const { return Search.InCheckFrom[0] != NotInCheck; }

  // The tried moves are moves of the position; the legal ones among them are
  // `expected`, each once.
  void ExpectTried(const std::vector<MoveWord> &expected) {
    for (const MoveWord &move : ProbeTried)
      EXPECT_NE(std::find(pseudoLegal.begin(), pseudoLegal.end(), move), pseudoLegal.end())
          << MoveName(move) << " is no move of the position";
    EXPECT_EQ(Join(Sorted(Legal(ProbeTried))), Join(Sorted(expected)));
    std::vector<MoveWord> tried = Sorted(ProbeTried);
    EXPECT_EQ(std::adjacent_find(tried.begin(), tried.end()), tried.end()) << "a move tried twice";
  }

  NodeRecord stack[NodeStackSize];
  std::vector<MoveWord> pseudoLegal;
  std::vector<MoveWord> legal;
};

// A full node's stages: captures of every attacked piece, castling, quiet
// moves (promotions among them) and en passant; in check the evasions alone.
TEST_P(Generators, TogetherTryEveryLegalMoveOnce) {
  if (InCheck()) {
    ProbeTryEvasions();
  } else {
    const uint8_t enemy = Game.Opponent;
    for (int i = 1; i <= LastIndex(Game.LastPiece[enemy]); ++i) {
      const PieceEntry &entry = Game.PieceList[enemy][i];
      if (entry.piece != Empty && IsSquareAttacked(Game.SideToMove, entry.square)) ProbeTryCapturesOn(entry.square);
    }
    ProbeTryCastling();
    ProbeTryQuietMoves();
    ProbeTryEnPassant();
  }
  ExpectTried(legal);
}

// Direct checks by a quiet move of a knight, bishop, rook, queen or a pawn's
// single step; discovered checks, castling, promotions and double steps are
// left to the other stages.
TEST_P(Generators, QuietChecksAreTheDirectChecks) {
  if (InCheck()) GTEST_SKIP() << "quiet checks are tried only when not in check";
  std::vector<MoveWord> expected;
  const int enemyKing = KingOf(Game.Opponent);
  for (const MoveWord &move : legal) {
    const bool officer = move.kind >= Queen && move.kind <= Knight;
    const bool singleStep = move.kind == Pawn && std::abs(move.to - move.from) == 16 && move.to >= 8 && move.to < 112;
    if (move.captured != Empty || !(officer || singleStep)) continue;
    MakeMove(move);
    if (Attacks(move.to, enemyKing)) expected.push_back(move);
    UnmakeMove(move);
  }
  ProbeTryQuietChecks();
  ExpectTried(expected);
}

TEST_P(Generators, PushesToTheSeventhRank) {
  std::vector<MoveWord> expected;
  for (const MoveWord &move : legal) {
    const int rank = RankOf(move.to);
    if (move.kind == Pawn && move.captured == Empty && std::abs(move.to - move.from) == 16 &&
        rank == (Game.SideToMove == White ? 6 : 1))
      expected.push_back(move);
  }
  ProbeTryPushesToSeventh();
  ExpectTried(expected);
}

// The pawn the search keeps as standing on its seventh rank promotes straight
// ahead, to each of the four pieces.
TEST_P(Generators, PromotionPushOfTheSeventhRankPawn) {
  const int seventh = Game.SideToMove == White ? 6 : 1;
  for (int file = 0; file < 8; ++file) {
    const int square = 16 * seventh + file;
    const BoardCell &cell = Game.Cell(square);
    if (cell.piece != Pawn || cell.colour != Game.SideToMove) continue;
    SCOPED_TRACE(test::SquareName(square));
    std::vector<MoveWord> expected;
    for (const MoveWord &move : legal)
      if (move.from == square && move.kind >= KindPromoteQueen && move.kind <= KindPromoteKnight &&
          move.captured == Empty)
        expected.push_back(move);
    Search.SeventhRankPawn[0] = static_cast<uint8_t>(square);
    ProbeTried.clear();
    ProbeTryPromotionPush();
    ExpectTried(expected);
  }
  Search.SeventhRankPawn[0] = NoSquare;
  ProbeTried.clear();
  ProbeTryPromotionPush();
  EXPECT_TRUE(ProbeTried.empty());
}

// GivesCheck names the checker, or DoubleCheck, as the board after the move
// shows it. Two rules of its own: a pawn that ends on the king's file without
// attacking the king gives no check at all, and a castling, promotion or en
// passant move that checks twice may name one checker only.
TEST_P(Generators, GivesCheckAgreesWithTheBoard) {
  Game.Ply = -1;
  const int enemyKing = KingOf(Game.Opponent);
  for (const MoveWord &move : legal) {
    SCOPED_TRACE(MoveName(move));
    Game.CandidateMove = move;
    GivesCheck();
    const uint8_t reported = Search.CheckFrom;
    MakeMove(move);
    const std::vector<int> checkers = Attackers(enemyKing, Game.SideToMove);
    const bool pawnOnTheKingsFile =
        move.kind == Pawn && FileOf(move.to) == FileOf(enemyKing) && !Attacks(move.to, enemyKing);
    UnmakeMove(move);
    if (pawnOnTheKingsFile) {
      EXPECT_EQ(reported, NotInCheck);
    } else if (checkers.empty()) {
      EXPECT_EQ(reported, NotInCheck);
    } else if (checkers.size() == 1) {
      EXPECT_EQ(reported, checkers[0]);
    } else if (move.kind >= KindCastling) {
      EXPECT_TRUE(reported == DoubleCheck || std::find(checkers.begin(), checkers.end(), reported) != checkers.end())
          << int(reported);
    } else {
      EXPECT_EQ(reported, DoubleCheck);
    }
  }
}

TEST_P(Generators, AttackerOfSquareAgreesWithTheBoard) {
  for (int square = 0; square < 128; ++square) {
    if (!OnBoard(square)) continue;
    for (const uint8_t colour : {White, Black}) {
      const std::vector<int> attackers = Attackers(square, colour);
      const uint8_t found = AttackerOfSquare(square, colour);
      if (attackers.empty()) {
        EXPECT_EQ(found, NoSquare) << test::SquareName(square) << " colour " << int(colour);
      } else {
        EXPECT_NE(std::find(attackers.begin(), attackers.end(), found), attackers.end())
            << test::SquareName(square) << " colour " << int(colour) << " gave " << int(found);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Search, Generators, testing::ValuesIn(Positions),
                         [](const auto &row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillon
