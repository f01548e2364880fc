// FEN read, written and set up in the engine, checked against the moves the
// engine itself then allows.
#include "Fen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SetUp.h"
#include "quillon_ext.h"
#include "support.h"

namespace {

using records_test::EngineBoard;
using records_test::LegalMoves;
using records_test::Pattern;
using records_test::Play;

pgn::Position Parsed(const std::string &fen) {
  pgn::Position position;
  std::string error;
  EXPECT_TRUE(pgn::parseFen(fen, position, error)) << fen << ": " << error;
  return position;
}

// Games played through the engine from the initial position; the FEN written
// after them (checked once against stockfish's), and the same FEN set up
// again gives the engine the same moves as the game did.
struct GameRow {
  const char *name;
  const char *moves;
  const char *fen;
};

class FenOfGame : public testing::TestWithParam<GameRow> {};

TEST_P(FenOfGame, IsWrittenFromTheMovesAndSetsUpTheSameChoices) {
  const GameRow &row = GetParam();
  const std::vector<MoveRecord> records = Play(row.moves);
  const std::set<std::string> played = LegalMoves();
  pgn::Position position = pgn::initialPosition();
  for (const MoveRecord &move : records) position = pgn::positionAfter(position, move);
  EXPECT_EQ(pgn::writeFen(position), row.fen);
  EXPECT_EQ(position.board, EngineBoard());

  const pgn::SetUpResult setUp = pgn::setUpPosition(Parsed(row.fen));
  EXPECT_TRUE(setUp.accepted) << setUp.message;
  EXPECT_EQ(LegalMoves(), played);
  EXPECT_EQ(EngineBoard(), position.board);
  EXPECT_EQ(GetPlayer(), position.side);
}

const GameRow GameRows[] = {
    {"RookOutAndBack", "e2e4 e7e5 g1f3 b8c6 h1g1 g8f6 g1h1 f8c5",
     "r1bqk2r/pppp1ppp/2n2n2/2b1p3/4P3/5N2/PPPP1PPP/RNBQKB1R w Qkq - 6 5"},
    {"EnPassantSquare", "e2e4 a7a6 e4e5 d7d5", "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
    {"RookTaken", "g2g3 e7e6 f1g2 a7a6 g2b7 a6a5 b7a8", "Bnbqkbnr/2pp1ppp/4p3/p7/8/6P1/PPPPPP1P/RNBQK1NR b KQk - 0 4"},
    {"KingOutAndBack", "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 4 4"},
    {"PromotionsTakeRooks", "a2a4 h7h5 a4a5 h5h4 a5a6 h4h3 a6b7 h3g2 b7a8q g2h1n",
     "Qnbqkbnr/p1ppppp1/8/8/8/8/1PPPPP1P/RNBQKBNn w Qk - 0 6"},
    {"Castled", "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8",
     "rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w - - 6 5"},
};
INSTANTIATE_TEST_SUITE_P(Games, FenOfGame, testing::ValuesIn(GameRows),
                         [](const auto &row) { return std::string(row.param.name); });

// Positions set up from FEN: what the engine then allows, and after a reply
// what the other side may do.
struct SetUpRow {
  const char *name;
  const char *fen;
  std::vector<std::string> allowed;
  std::vector<std::string> refused;
  const char *reply = "";  // a move of the side to move, then the lists below
  std::vector<std::string> allowedAfter = {};
  std::vector<std::string> refusedAfter = {};
};

class FenSetUp : public testing::TestWithParam<SetUpRow> {};

TEST_P(FenSetUp, GivesTheEngineTheFensChoices) {
  const SetUpRow &row = GetParam();
  const pgn::Position position = Parsed(row.fen);
  EXPECT_EQ(pgn::writeFen(position), row.fen);

  const pgn::SetUpResult setUp = pgn::setUpPosition(position);
  ASSERT_TRUE(setUp.accepted) << setUp.message;
  EXPECT_EQ(setUp.message, "");
  EXPECT_EQ(EngineBoard(), position.board);
  EXPECT_EQ(GetPlayer(), position.side);

  const std::set<std::string> legal = LegalMoves();
  for (const std::string &move : row.allowed) EXPECT_TRUE(legal.count(move)) << move;
  for (const std::string &move : row.refused) EXPECT_FALSE(legal.count(move)) << move;
  if (*row.reply == 0) return;
  const MoveRecord reply = Pattern(row.reply);
  ASSERT_EQ(SubmitMove(&reply), QUILLON_OK);
  const std::set<std::string> after = LegalMoves();
  for (const std::string &move : row.allowedAfter) EXPECT_TRUE(after.count(move)) << move;
  for (const std::string &move : row.refusedAfter) EXPECT_FALSE(after.count(move)) << move;
}

const SetUpRow SetUpRows[] = {
    {"OnlyMoveIsEnPassant", "8/1Q6/8/2k5/3Pp3/2K3B1/8/8 b - d3 0 1", {"e4d3"}, {}},
    {"NoRightsWhite", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {"a1b1"}, {"e1g1", "e1c1"}, "a1b1", {}, {"e8g8", "e8c8"}},
    {"NoRightsBlack", "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", {"a8b8"}, {"e8g8", "e8c8"}},
    {"AllRights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}, {}, "h1h2", {"e8g8", "e8c8"}},
    {"SomeRights", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 12 40", {"e1g1"}, {"e1c1"}, "a1b1", {"e8c8"}, {"e8g8"}},
    // No piece of Black could have lost a tempo here: no short history reaches it.
    {"OnlyBlacksRights",
     "r3k2r/p6p/8/8/8/8/P6P/R3K2R w kq - 0 1",
     {"a1b1"},
     {"e1g1", "e1c1"},
     "a1b1",
     {"e8g8", "e8c8"}},
    {"OneRightOfFour",
     "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b q - 0 1",
     {"e8c8"},
     {"e8g8"},
     "e8c8",
     {},
     {"e1g1", "e1c1"}},
    {"RightsAndEnPassant",
     "r3k2r/8/8/8/1pP5/8/8/R3K2R b Qk c3 0 1",
     {"b4c3", "e8g8"},
     {"e8c8"},
     "h8h7",
     {"e1c1"},
     {"e1g1"}},
    {"EnPassantNobodyTakes", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", {"e7e5"}, {}},
    {"EnPassantNotGiven", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", {"d4d3"}, {"d4e3"}},
    // Pinned along the rank: taking would uncover the rook's check.
    {"EnPassantPinned", "8/8/8/K2pP2r/8/8/8/6k1 w - d6 0 1", {"e5e6"}, {"e5d6"}},
    {"EnPassantAnswersTheCheck", "8/8/8/2k5/3Pp3/8/8/3K4 b - d3 0 1", {"e4d3", "c5d4"}, {"e4e3"}},
    // Black is in check: the last move uncovered it, or gave two checks at once.
    {"DiscoveredCheck", "6k1/8/8/8/8/2N5/B7/1N2K2R b - - 0 1", {"g8g7"}, {"g8h8"}, "g8g7", {"h1h2"}, {"e1g1"}},
    {"DoubleCheck", "6k1/4N3/8/8/8/8/B7/1N2K2R b - - 0 1", {"g8g7"}, {"g8h8"}, "g8g7", {"h1h2"}, {"e1g1"}},
    // Two checks a single move gives too: en passant opening two lines at
    // once (dxe6), and a promotion with a capture uncovering the rook (gxf8=Q).
    {"DoubleCheckByEnPassant", "3R3B/8/4P3/8/3k4/8/8/K7 b - - 0 1", {"d4c4", "d4e4"}, {"d4d5", "d4e5", "d4c3"}},
    {"DoubleCheckByPromotion", "5Qk1/8/8/8/8/8/8/K5R1 b - - 0 1", {"g8f8", "g8h7"}, {"g8g7", "g8h8"}},
    // Neither the king nor the rook can have just arrived: every square they
    // could have come from is taken.
    {"KingsideRightGoneWhereNoMoveTookIt", "4k3/8/8/8/8/8/3PPPPP/3QKBNR w - - 0 1", {"g1f3"}, {"e1g1"}},
};
INSTANTIATE_TEST_SUITE_P(Positions, FenSetUp, testing::ValuesIn(SetUpRows),
                         [](const auto &row) { return std::string(row.param.name); });

// Malformed and impossible FENs, each with the fault named.
struct BadRow {
  const char *name;
  const char *fen;
  const char *message;
};

class FenRefused : public testing::TestWithParam<BadRow> {};

TEST_P(FenRefused, NamesTheFault) {
  const BadRow &row = GetParam();
  pgn::Position position = pgn::initialPosition();
  position.halfmoveClock = 77;
  std::string error;
  EXPECT_FALSE(pgn::parseFen(row.fen, position, error));
  EXPECT_EQ(error, row.message);
  EXPECT_EQ(position.halfmoveClock, 77);
}

const BadRow BadRows[] = {
    {"Empty", "  ", "Invalid FEN: the text is empty"},
    {"SevenRanks", "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "Invalid FEN: the placement does not describe 8 ranks of 8 squares"},
    {"NineRanks", "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "Invalid FEN: the placement has more than 8 ranks"},
    {"ShortRank", "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "Invalid FEN: rank 7 does not have 8 squares"},
    {"LongRank", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
     "Invalid FEN: rank 1 has more than 8 squares"},
    {"LongRankByDigits", "rnbqkbnr/pppppppp/44p/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "Invalid FEN: rank 6 has more than 8 squares"},
    {"UnknownLetter", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
     "Invalid FEN: unknown piece letter 'X' in the placement"},
    {"NoWhiteKing", "4k3/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: White has 0 kings instead of one"},
    {"TwoBlackKings", "k3k3/8/8/8/8/8/8/4K3 w - - 0 1", "Invalid FEN: Black has 2 kings instead of one"},
    {"PawnOnLastRank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "Invalid FEN: a white pawn stands on a8"},
    {"SeventeenPieces", "QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/K6k w - - 0 1", "Invalid FEN: White has 17 pieces, more than 16"},
    {"NoSide", "4k3/8/8/8/8/8/8/4K3", "Invalid FEN: the side to move is missing"},
    {"BadSide", "4k3/8/8/8/8/8/8/4K3 x - - 0 1", "Invalid FEN: the side to move must be 'w' or 'b', not 'x'"},
    {"CastlingLetter", "r3k2r/8/8/8/8/8/8/R3K2R w KX - 0 1",
     "Invalid FEN: unknown castling letter 'X' (only K, Q, k, q or '-')"},
    {"CastlingTwice", "r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", "Invalid FEN: castling letter 'K' given twice"},
    {"CastlingWithoutRook", "r3k2r/8/8/8/8/8/8/R3K3 w KQ - 0 1",
     "Invalid FEN: castling right 'K' needs the white king on e1 and a rook on h1"},
    {"CastlingWithoutKing", "r3k2r/8/8/8/8/8/8/R2K3R w Q - 0 1",
     "Invalid FEN: castling right 'Q' needs the white king on e1 and a rook on a1"},
    {"BlackCastlingWithWhiteRook", "R3k2r/8/8/8/8/8/8/4K3 w q - 0 1",
     "Invalid FEN: castling right 'q' needs the black king on e8 and a rook on a8"},
    {"EnPassantRank", "4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1",
     "Invalid FEN: the en-passant field 'e4' is not '-' or a square on rank 3 or 6"},
    {"EnPassantSide", "4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1",
     "Invalid FEN: the en-passant square e3 does not fit White to move (it must be on rank 6)"},
    {"EnPassantNoPawn", "4k3/8/8/8/8/8/8/4K3 b - e3 0 1",
     "Invalid FEN: the en-passant square e3 needs a white pawn on e4 with e3 and e2 empty"},
    {"EnPassantStartTaken", "4k3/8/8/8/4P3/8/4N3/4K3 b - e3 0 1",
     "Invalid FEN: the en-passant square e3 needs a white pawn on e4 with e3 and e2 empty"},
    {"HalfmoveText", "4k3/8/8/8/8/8/8/4K3 w - - x 1",
     "Invalid FEN: the halfmove clock 'x' is not a number from 0 to 999999"},
    {"HugeMoveNumber", "4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999999999999",
     "Invalid FEN: the move number '99999999999999999999' is not a number from 0 to 999999"},
    {"Trailing", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", "Invalid FEN: unexpected text 'extra' after the move number"},
    // No move gives three checks at once, nor two by pieces that cannot be
    // uncovered, nor two where neither checker could have uncovered the other.
    {"TripleCheckRookBishopKnight", "4r2k/8/8/8/1b6/5n2/8/4K3 w - - 0 1",
     "Illegal position: White is in check from three pieces"},
    {"TripleCheckQueenPawnKnight", "k3q3/8/8/3p4/4K3/2n5/8/8 w - - 0 1",
     "Illegal position: White is in check from three pieces"},
    {"TripleCheckOfBlack", "4k3/8/3N4/1B6/8/8/8/K3R3 b - - 0 1",
     "Illegal position: Black is in check from three pieces"},
    {"QuadrupleCheck", "k3q3/8/8/3p4/r3K3/2n5/8/8 w - - 0 1", "Illegal position: White is in check from four pieces"},
    {"TwoKnightsCheck", "7k/8/8/8/8/3n1n2/8/4K3 w - - 0 1",
     "Illegal position: White is in check from d3 and f3, and no single move gives both"},
    {"PawnAndKnightCheck", "8/8/2N5/4k3/3P4/8/8/K7 b - - 0 1",
     "Illegal position: Black is in check from d4 and c6, and no single move gives both"},
    {"TwoRooksNoMoveGives", "4k3/8/8/8/8/8/4r3/r3K2R w K - 0 1",
     "Illegal position: White is in check from a1 and e2, and no single move gives both"},
    {"RookAndBishopNoMoveGives", "4r2k/8/8/b7/8/8/8/4K3 w - - 0 1",
     "Illegal position: White is in check from a5 and e8, and no single move gives both"},
};
INSTANTIATE_TEST_SUITE_P(Malformed, FenRefused, testing::ValuesIn(BadRows),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(FenRead, ShortFormsTakeTheDefaults) {
  // The placement and side alone, as the debug suite writes them; a move number of 0.
  EXPECT_EQ(pgn::writeFen(Parsed("4k3/8/8/8/8/8/8/4K3 b")), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(pgn::writeFen(Parsed("\t4k3/8/8/8/8/8/8/4K3  w  -  -  3  0 \r\n")), "4k3/8/8/8/8/8/8/4K3 w - - 3 1");
  EXPECT_TRUE(pgn::isInitialSetup(Parsed("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5 9")));
}

TEST(FenSetUpEngine, InitialSetupStartsANewGameWithTheBook) {
  Play("e2e4");
  const pgn::SetUpResult setUp = pgn::setUpPosition(Parsed(std::string(pgn::InitialFen)));
  EXPECT_TRUE(setUp.accepted);
  EXPECT_EQ(EngineBoard(), pgn::initialPosition().board);
  MoveRecord last{};
  GetLastMove(&last);
  EXPECT_EQ(last.piece, 0);
  // A book reply reports -1 nodes.
  uint8_t status = 0;
  SetMaxDepth(1);
  Think(2147483647, &status);
  EXPECT_EQ(GetNodes(), -1);
}

TEST(FenSetUpEngine, RefusedPositionKeepsTheGame) {
  Play("e2e4");
  const pgn::Board before = EngineBoard();
  const pgn::SetUpResult setUp = pgn::setUpPosition(Parsed("4k3/8/8/8/8/8/8/4RK2 w - - 0 1"));
  EXPECT_FALSE(setUp.accepted);
  EXPECT_EQ(setUp.message, "Illegal position: Black is in check with White to move.");
  EXPECT_EQ(EngineBoard(), before);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
}

// A position handed over by hand is checked as a FEN would be, before the
// engine hears of it.
TEST(FenSetUpEngine, APositionTheBoardDoesNotAllowKeepsTheGame) {
  Play("e2e4");
  const pgn::Board before = EngineBoard();
  pgn::Position position = Parsed("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
  position.board[pgn::boardOffset(7, 0)] = QUILLON_EMPTY;
  position.castling = pgn::WhiteShort;
  const pgn::SetUpResult setUp = pgn::setUpPosition(position);
  EXPECT_FALSE(setUp.accepted);
  EXPECT_EQ(setUp.message, "Invalid FEN: castling right 'K' needs the white king on e1 and a rook on h1.");
  EXPECT_EQ(EngineBoard(), before);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
}

TEST(FenSetUpEngine, ASetUpPositionCountsOnceForRepetition) {
  // The rights taken away are the set-up position's own; it counts as seen
  // once, so the third occurrence comes after eight plies.
  const pgn::SetUpResult setUp = pgn::setUpPosition(Parsed("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"));
  ASSERT_TRUE(setUp.accepted);
  int32_t mateIn = 0;
  const char *const cycle[] = {"a1b1", "a8b8", "b1a1", "b8a8"};
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(GetChessStatus(&mateIn), 7) << "round " << round;
    for (const char *move : cycle) {
      const MoveRecord record = Pattern(move);
      ASSERT_EQ(SubmitMove(&record), QUILLON_OK) << move;
    }
  }
  EXPECT_EQ(GetChessStatus(&mateIn), 7);
}

TEST(FenSetUpEngine, AnEnPassantChanceMakesTheSetUpPositionAnotherOne) {
  // With d6 open to e5xd6 the first position differs from its returns: the
  // third occurrence of the board comes four plies later than without it.
  int32_t mateIn = 0;
  const char *const cycle[] = {"e1d1", "e8d8", "d1e1", "d8e8"};
  for (const char *fen : {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"}) {
    ASSERT_TRUE(pgn::setUpPosition(Parsed(fen)).accepted);
    std::vector<uint8_t> statuses;
    for (int round = 0; round < 3; ++round) {
      for (const char *move : cycle) {
        const MoveRecord record = Pattern(move);
        ASSERT_EQ(SubmitMove(&record), QUILLON_OK) << move;
      }
      statuses.push_back(GetChessStatus(&mateIn));
    }
    const bool enPassant = std::string(fen).find("d6") != std::string::npos;
    EXPECT_EQ(statuses, (enPassant ? std::vector<uint8_t>{0, 0, 7} : std::vector<uint8_t>{0, 7, 7})) << fen;
  }
}

TEST(FenSetUpEngine, TheHalfmoveClockGoesOnInTheEngine) {
  // 99 plies without progress before the position: one more is the fifty-move draw.
  ASSERT_TRUE(pgn::setUpPosition(Parsed("4k3/8/8/8/8/8/8/R3K3 w Q - 99 80")).accepted);
  int32_t mateIn = 0;
  EXPECT_NE(GetChessStatus(&mateIn), 6);
  const MoveRecord record = Pattern("a1a2");
  ASSERT_EQ(SubmitMove(&record), QUILLON_OK);
  EXPECT_EQ(GetChessStatus(&mateIn), 6);
}

TEST(FenPositionAfter, CountsAndRightsFollowTheMoves) {
  // A capture resets the halfmove clock, Black's move raises the move number.
  const std::vector<MoveRecord> records = Play("g1f3 g8f6 f3g1 f6g8 e2e4 d7d5 e4d5");
  pgn::Position position = pgn::initialPosition();
  std::vector<std::string> fens;
  for (const MoveRecord &move : records) fens.push_back(pgn::writeFen(position = pgn::positionAfter(position, move)));
  EXPECT_EQ(fens[3], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4 3");
  EXPECT_EQ(fens[4], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3");
  EXPECT_EQ(fens[6], "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 4");
  // A record off the board changes nothing.
  MoveRecord junk{};
  junk.fromFile = 9;
  EXPECT_EQ(pgn::positionAfter(position, junk), position);
}

}  // namespace

namespace {

// Random games through the engine: after every ply the FEN written, set up
// afresh, gives the engine exactly the moves the game itself allows, and
// reads back the rights and en-passant square the game left.
TEST(FenRoundTrip, RandomGamesKeepTheEnginesChoices) {
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int game = 0; game < 60; ++game) {
    NewGame();
    pgn::Position position = pgn::initialPosition();
    std::vector<MoveRecord> played;
    for (int ply = 0; ply < 90; ++ply) {
      MoveRecord pattern{};
      std::vector<MoveRecord> moves(451);
      GetValidMoves(&pattern, moves.data(), 450);
      size_t count = 0;
      while (count < moves.size() && moves[count].piece != 0) ++count;
      if (count == 0) break;
      MoveRecord move = moves[next() % count];
      SubmitMove(&move);
      GetLastMove(&move);
      played.push_back(move);
      position = pgn::positionAfter(position, move);
      const std::set<std::string> legal = LegalMoves();
      const std::string fen = pgn::writeFen(position);

      const pgn::SetUpResult setUp = pgn::setUpPosition(Parsed(fen));
      ASSERT_TRUE(setUp.accepted) << fen << ": " << setUp.message;
      EXPECT_EQ(LegalMoves(), legal) << fen;
      EXPECT_EQ(EngineBoard(), position.board) << fen;
      EXPECT_EQ(GetCastlingRights(), position.castling) << fen;
      uint8_t file = 0;
      uint8_t rank = 0;
      GetEnPassantSquare(&file, &rank);
      EXPECT_EQ(file, position.enPassantFile) << fen;
      // Back to the game for the next move.
      NewGame();
      for (const MoveRecord &again : played) ASSERT_EQ(SubmitMove(&again), QUILLON_OK);
    }
  }
}

// Every position one move away from a game's is one a game reaches, so the
// reader must take them all: the two-check rule may refuse only what no move
// gives. The games seek checks, to pass many positions where one move gives
// two (some eighty here, a few by promotion).
TEST(FenRoundTrip, EveryMoveOfRandomGamesLeadsToAPositionItReads) {
  uint32_t seed = 987654321;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int32_t mateIn = 0;
  for (int game = 0; game < 200; ++game) {
    NewGame();
    pgn::Position position = pgn::initialPosition();
    for (int ply = 0; ply < 120; ++ply) {
      MoveRecord pattern{};
      std::vector<MoveRecord> moves(451);
      GetValidMoves(&pattern, moves.data(), 450);
      size_t count = 0;
      while (count < moves.size() && moves[count].piece != 0) ++count;
      if (count == 0) break;
      for (size_t i = 0; i < count; ++i) {
        const std::string fen = pgn::writeFen(pgn::positionAfter(position, moves[i]));
        pgn::Position read;
        std::string error;
        ASSERT_TRUE(pgn::parseFen(fen, read, error)) << fen << " after " << pgn::writeFen(position) << ": " << error;
      }
      // A random move, a capture less often (the pieces stay to give
      // checks); a quarter of the time one that gives check.
      size_t pick = next() % count;
      if (moves[pick].capture && next() % 2) pick = next() % count;
      if (next() % 4 == 0) {
        std::vector<size_t> checks;
        for (size_t i = 0; i < count; ++i) {
          SubmitMove(&moves[i]);
          const uint8_t status = GetChessStatus(&mateIn);
          RetractMove();
          if (status == 1 || status == 2) checks.push_back(i);
        }
        if (!checks.empty()) pick = checks[next() % checks.size()];
      }
      MoveRecord move = moves[pick];
      ASSERT_EQ(SubmitMove(&move), QUILLON_OK);
      GetLastMove(&move);
      position = pgn::positionAfter(position, move);
    }
  }
}

}  // namespace
