// The extension through the shared library, as Kavrin and quillon-uci call
// it: castling rights and the en-passant square of a set-up position.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Fen.h"
#include "quillon.h"
#include "quillon_ext.h"

namespace {

void Load(const char *text) {
  pgn::Position position;
  std::string error;
  ASSERT_TRUE(pgn::readFenFields(text, position, error)) << error;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK) << text;
}

std::string Name(const MoveRecord &move) {
  return {static_cast<char>('a' + move.fromFile - 1), static_cast<char>('0' + move.fromRank),
          static_cast<char>('a' + move.toFile - 1), static_cast<char>('0' + move.toRank)};
}

// The legal moves in the engine's coordinate notation, sorted.
std::vector<std::string> Legal() {
  std::vector<MoveRecord> moves(257);
  const MoveRecord any{};
  EXPECT_EQ(GetValidMoves(&any, moves.data(), 256), QUILLON_OK);
  std::vector<std::string> names;
  for (const MoveRecord &move : moves) {
    if (move.piece == 0) break;
    names.push_back(Name(move) + (move.special == 2 ? " castles" : move.special == 1 ? " e.p." : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Has(const std::vector<std::string> &moves, const std::string &move) {
  return std::find(moves.begin(), moves.end(), move) != moves.end();
}

MoveRecord Coordinates(const char *text) {
  MoveRecord move{};
  EXPECT_EQ(ParseMove(text, &move), QUILLON_OK) << text;
  return move;
}

struct EnPassant {
  uint8_t file = 0, rank = 0;
  bool operator==(const EnPassant &) const = default;
};
EnPassant EnPassantSquare() {
  EnPassant square;
  EXPECT_EQ(GetEnPassantSquare(&square.file, &square.rank), QUILLON_OK);
  return square;
}

// Everything a caller can see of the game position.
struct Seen {
  std::array<uint8_t, QUILLON_BOARD_BYTES> board{};
  uint8_t side = 0;
  uint8_t rights = 0;
  EnPassant enPassant;
  std::vector<std::string> legal;
  bool operator==(const Seen &) const = default;
};
Seen Look() {
  Seen seen;
  GetBoard(seen.board.data());
  seen.side = GetPlayer();
  seen.rights = GetCastlingRights();
  seen.enPassant = EnPassantSquare();
  seen.legal = Legal();
  return seen;
}

// Every one of the sixteen sets of rights, with either side to move: the
// engine reports the set and castles exactly where the set allows.
TEST(Extension, EveryCastlingRightIsSetAndRemovedPerCorner) {
  for (const char *fen : {"r3k2r/8/8/8/8/8/8/R3K2R w", "r3k2r/8/8/8/8/8/8/R3K2R b"}) {
    for (uint8_t rights = 0; rights < 16; ++rights) {
      SCOPED_TRACE(std::string(fen) + ", rights " + std::to_string(rights));
      Load(fen);
      ASSERT_EQ(GetCastlingRights(), 15);
      ASSERT_EQ(SetCastlingRights(rights), QUILLON_OK);
      EXPECT_EQ(GetCastlingRights(), rights);
      const std::vector<std::string> moves = Legal();
      const bool white = GetPlayer() == QUILLON_WHITE;
      const uint8_t shortRight = white ? QUILLON_WHITE_SHORT : QUILLON_BLACK_SHORT;
      const uint8_t longRight = white ? QUILLON_WHITE_LONG : QUILLON_BLACK_LONG;
      EXPECT_EQ(Has(moves, white ? "e1g1 castles" : "e8g8 castles"), (rights & shortRight) != 0);
      EXPECT_EQ(Has(moves, white ? "e1c1 castles" : "e8c8 castles"), (rights & longRight) != 0);
    }
  }
}

// The rights set are the game's: moves take away more, a take-back returns
// to the set-up position with its rights, and a later call sets them anew.
TEST(Extension, RightsLastThroughTheGameAndItsTakeBacks) {
  Load("r3k2r/8/8/8/8/8/8/R3K2R w");
  ASSERT_EQ(SetCastlingRights(QUILLON_WHITE_SHORT | QUILLON_BLACK_LONG), QUILLON_OK);
  ASSERT_EQ(SetCastlingRights(QUILLON_WHITE_LONG | QUILLON_BLACK_SHORT | QUILLON_BLACK_LONG), QUILLON_OK);
  const Seen start = Look();
  EXPECT_EQ(start.rights, QUILLON_WHITE_LONG | QUILLON_BLACK_SHORT | QUILLON_BLACK_LONG);

  const MoveRecord rookMove = Coordinates("a1a2");
  ASSERT_EQ(SubmitMove(&rookMove), QUILLON_OK);
  EXPECT_EQ(GetCastlingRights(), QUILLON_BLACK_SHORT | QUILLON_BLACK_LONG);
  const MoveRecord kingMove = Coordinates("e8d8");
  ASSERT_EQ(SubmitMove(&kingMove), QUILLON_OK);
  EXPECT_EQ(GetCastlingRights(), 0);
  EXPECT_EQ(SetCastlingRights(0), QUILLON_NOT_SET_UP);

  ASSERT_EQ(RetractMove(), QUILLON_OK);
  ASSERT_EQ(RetractMove(), QUILLON_OK);
  EXPECT_TRUE(Look() == start);
  // Taken back to the start, the position is the set-up one again.
  ASSERT_EQ(SetCastlingRights(QUILLON_WHITE_SHORT), QUILLON_OK);
  EXPECT_EQ(GetCastlingRights(), QUILLON_WHITE_SHORT);
}

// The square of a double step: the capture is offered, the square read back,
// and (0, 0) takes it away again.
TEST(Extension, AnEnPassantSquareOffersTheCapture) {
  Load("4k3/8/8/3pP3/8/8/8/4K3 w");
  EXPECT_FALSE(Has(Legal(), "e5d6 e.p."));
  EXPECT_TRUE(EnPassantSquare() == EnPassant{});

  ASSERT_EQ(SetEnPassantSquare(4, 6), QUILLON_OK);
  EXPECT_TRUE(Has(Legal(), "e5d6 e.p."));
  EXPECT_TRUE((EnPassantSquare() == EnPassant{4, 6}));

  ASSERT_EQ(SetEnPassantSquare(0, 0), QUILLON_OK);
  EXPECT_FALSE(Has(Legal(), "e5d6 e.p."));
  EXPECT_TRUE(EnPassantSquare() == EnPassant{});

  // Black to move takes on rank 3.
  Load("4k3/8/8/8/4pP2/8/8/4K3 b");
  ASSERT_EQ(SetEnPassantSquare(6, 3), QUILLON_OK);
  EXPECT_TRUE(Has(Legal(), "e4f3 e.p."));
}

// The double step was never played: nothing takes it back, the last move is
// none, and the capture is there again once the game is taken back to its start.
TEST(Extension, TheDoubleStepBeforeASetUpPositionIsNoMoveOfTheGame) {
  Load("4k3/8/8/3pP3/8/8/8/4K3 w");
  ASSERT_EQ(SetEnPassantSquare(4, 6), QUILLON_OK);
  const Seen start = Look();

  MoveRecord last{};
  ASSERT_EQ(GetLastMove(&last), QUILLON_OK);
  EXPECT_EQ(last.piece, 0);
  ASSERT_EQ(RetractMove(), QUILLON_OK);
  EXPECT_TRUE(Look() == start);

  const MoveRecord capture = Coordinates("e5d6");
  ASSERT_EQ(SubmitMove(&capture), QUILLON_OK);
  ASSERT_EQ(GetLastMove(&last), QUILLON_OK);
  EXPECT_EQ(last.special, 1);
  EXPECT_TRUE(EnPassantSquare() == EnPassant{});
  EXPECT_EQ(SetEnPassantSquare(5, 3), QUILLON_NOT_SET_UP);
  ASSERT_EQ(RetractMove(), QUILLON_OK);
  EXPECT_TRUE(Look() == start);

  // A king move instead: the capture is gone for good.
  const MoveRecord kingMove = Coordinates("e1d1");
  ASSERT_EQ(SubmitMove(&kingMove), QUILLON_OK);
  const MoveRecord reply = Coordinates("e8e7");
  ASSERT_EQ(SubmitMove(&reply), QUILLON_OK);
  EXPECT_FALSE(Has(Legal(), "e5d6 e.p."));
}

// A double step played in the game is the game position's en-passant square,
// whether or not a pawn can take there.
TEST(Extension, APlayedDoubleStepIsReadBack) {
  NewGame();
  const MoveRecord step = Coordinates("e2e4");
  ASSERT_EQ(SubmitMove(&step), QUILLON_OK);
  EXPECT_TRUE((EnPassantSquare() == EnPassant{5, 3}));
  const MoveRecord knight = Coordinates("g8f6");
  ASSERT_EQ(SubmitMove(&knight), QUILLON_OK);
  EXPECT_TRUE(EnPassantSquare() == EnPassant{});
  EXPECT_EQ(GetCastlingRights(), 15);
}

uint8_t Status() {
  int32_t mateIn = 0;
  return GetChessStatus(&mateIn);
}
constexpr uint8_t FiftyMoves = 6;

// The halfmove clock counts on into the game: the hundredth reversible ply
// is the fifty-move draw, a pawn move or a capture starts the count again,
// and taking back returns to the count of the set-up position.
TEST(Extension, TheHalfmoveClockCountsTowardsTheFiftyMoveRule) {
  Load("4k3/p7/8/8/8/8/8/R3K3 w");
  ASSERT_EQ(SetHalfmoveClock(99), QUILLON_OK);
  EXPECT_NE(Status(), FiftyMoves);
  const MoveRecord rookMove = Coordinates("a1b1");
  ASSERT_EQ(SubmitMove(&rookMove), QUILLON_OK);
  EXPECT_EQ(Status(), FiftyMoves);
  EXPECT_EQ(SetHalfmoveClock(0), QUILLON_NOT_SET_UP);
  ASSERT_EQ(RetractMove(), QUILLON_OK);
  EXPECT_NE(Status(), FiftyMoves);

  ASSERT_EQ(SetHalfmoveClock(98), QUILLON_OK);
  ASSERT_EQ(SubmitMove(&rookMove), QUILLON_OK);
  EXPECT_NE(Status(), FiftyMoves);
  const MoveRecord pawnMove = Coordinates("a7a6");
  ASSERT_EQ(SubmitMove(&pawnMove), QUILLON_OK);
  const MoveRecord back = Coordinates("b1a1");
  ASSERT_EQ(SubmitMove(&back), QUILLON_OK);
  EXPECT_NE(Status(), FiftyMoves);

  // A count past the rule's is the rule's; a new set-up starts from none.
  Load("4k3/p7/8/8/8/8/8/R3K3 w");
  ASSERT_EQ(SetHalfmoveClock(5000), QUILLON_OK);
  EXPECT_EQ(Status(), FiftyMoves);
  Load("4k3/p7/8/8/8/8/8/R3K3 w");
  EXPECT_NE(Status(), FiftyMoves);
}

struct Refusal {
  const char *name;
  const char *fen;
  uint8_t rights = 15;  // SetCastlingRights when `file` is 255
  uint8_t file = 255;   // else SetEnPassantSquare(file, rank)
  uint8_t rank = 0;
  uint8_t result = QUILLON_BAD_RIGHTS;
  const char *played = "";  // moves made (and taken back when `retracted`) before the call
  bool retracted = false;
};
void PrintTo(const Refusal &row, std::ostream *out) { *out << row.name; }

class ExtensionRefusal : public testing::TestWithParam<Refusal> {};

// A refused call answers its code and changes nothing the caller can see.
TEST_P(ExtensionRefusal, ChangesNothing) {
  const Refusal &row = GetParam();
  Load(row.fen);
  ASSERT_EQ(SetCastlingRights(GetCastlingRights() & QUILLON_WHITE_LONG), QUILLON_OK);
  std::string moves = row.played;
  int made = 0;
  for (size_t at = 0; at < moves.size();) {
    const size_t end = std::min(moves.find(' ', at), moves.size());
    const MoveRecord move = Coordinates(moves.substr(at, end - at).c_str());
    ASSERT_EQ(SubmitMove(&move), QUILLON_OK);
    ++made;
    at = end + 1;
  }
  if (!row.retracted) {
    const Seen before = Look();
    EXPECT_EQ(row.file == 255 ? SetCastlingRights(row.rights) : SetEnPassantSquare(row.file, row.rank), row.result);
    EXPECT_TRUE(Look() == before);
    return;
  }
  // Made and taken back: the set-up position again, where the call is allowed.
  for (int i = 0; i < made; ++i) ASSERT_EQ(RetractMove(), QUILLON_OK);
  EXPECT_EQ(row.file == 255 ? SetCastlingRights(row.rights) : SetEnPassantSquare(row.file, row.rank), row.result);
}

INSTANTIATE_TEST_SUITE_P(
    Extension, ExtensionRefusal,
    testing::Values(Refusal{"RightWithoutTheKingAtHome", "r3k2r/8/8/8/8/8/8/R4K1R w", QUILLON_WHITE_SHORT},
                    Refusal{"RightWithoutTheRookAtHome", "r3k2r/8/8/8/8/8/8/R3K1R1 w", QUILLON_WHITE_SHORT},
                    Refusal{"RightWithTheOtherColoursRook", "r3k2r/8/8/8/8/8/8/R3K2r w", QUILLON_WHITE_SHORT},
                    Refusal{"BlackRightWithoutItsRook", "1r2k2r/8/8/8/8/8/8/R3K2R w", QUILLON_BLACK_LONG},
                    Refusal{"BitAboveFifteen", "r3k2r/8/8/8/8/8/8/R3K2R w", 16},
                    Refusal{"RightsAfterAMove", "r3k2r/8/8/8/8/8/8/R3K2R w", QUILLON_WHITE_LONG, 255, 0,
                            QUILLON_NOT_SET_UP, "h1h2"},
                    Refusal{"RightsAfterAMoveTakenBack", "r3k2r/8/8/8/8/8/8/R3K2R w", QUILLON_WHITE_SHORT, 255, 0,
                            QUILLON_OK, "h1h2", true},
                    Refusal{"EnPassantOnTheWrongRank", "4k3/8/8/3pP3/8/8/8/4K3 w", 0, 4, 3},
                    Refusal{"EnPassantOffTheBoard", "4k3/8/8/3pP3/8/8/8/4K3 w", 0, 9, 6},
                    Refusal{"EnPassantRankWithoutFile", "4k3/8/8/3pP3/8/8/8/4K3 w", 0, 0, 6},
                    Refusal{"EnPassantWithNoPawnThatStepped", "4k3/8/8/4P3/8/8/8/4K3 w", 0, 4, 6},
                    Refusal{"EnPassantBehindTheOwnPawn", "4k3/8/8/3PP3/8/8/8/4K3 w", 0, 4, 6},
                    Refusal{"EnPassantSquareOccupied", "4k3/8/3n4/3pP3/8/8/8/4K3 w", 0, 4, 6},
                    Refusal{"EnPassantStartOccupied", "4k3/3n4/8/3pP3/8/8/8/4K3 w", 0, 4, 6},
                    Refusal{"EnPassantAfterAMove", "4k3/8/8/3pP3/8/8/8/4K3 w", 0, 4, 6, QUILLON_NOT_SET_UP,
                            "e1d1 e8d8"}),
    [](const auto &row) { return std::string(row.param.name); });

}  // namespace
