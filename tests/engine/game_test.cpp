// A whole game and the draw rules, through the library's exports only.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Fen.h"
#include "quillon.h"

namespace {

using Board = std::array<uint8_t, QUILLON_BOARD_BYTES>;

// Each file takes 16 bytes and each square 2, a piece byte and then a colour byte, so e4 (5, 4) is
// at 4*16 + 3*2 = 70, and h8 at 7*16 + 7*2 = 126 is the last square's piece byte.
int Offset(int file, int rank) { return (file - 1) * 16 + (rank - 1) * 2; }

// Gives a copy of the engine's board, so later moves do not change a snapshot the test compares
// against.
Board ReadBoard() {
  Board board;
  GetBoard(board.data());
  return board;
}

// The pieces only: the colour byte of an empty square carries no meaning.
std::string Placement(const Board &board) { return pgn::writePlacement(board) + " w"; }

// Copies both bytes of the square but clears only the source's piece byte, leaving its colour byte
// stale; that is why comparisons go through Placement, which reads pieces only.
void Move(Board &board, uint8_t fromFile, uint8_t fromRank, uint8_t toFile, uint8_t toRank) {
  board[Offset(toFile, toRank)] = board[Offset(fromFile, fromRank)];
  board[Offset(toFile, toRank) + 1] = board[Offset(fromFile, fromRank) + 1];
  board[Offset(fromFile, fromRank)] = QUILLON_EMPTY;
}

// Plays a reported move on our own copy of the board, so that every record
// GetLastMove gives is checked against what GetBoard shows.
void Apply(Board &board, const MoveRecord &move) {
  // The ordinary from-to step runs first, so the fix-ups below work on the board after it: special
  // 1 clears the taken pawn named by extra1, special 2 moves the rook from extra1 to extra2, and
  // special 3 overwrites the arrived pawn with the record's piece.
  Move(board, move.fromFile, move.fromRank, move.toFile, move.toRank);
  if (move.special == 1) board[Offset(move.extra1File, move.extra1Rank)] = QUILLON_EMPTY;
  if (move.special == 2) Move(board, move.extra1File, move.extra1Rank, move.extra2File, move.extra2Rank);
  if (move.special == 3) board[Offset(move.toFile, move.toRank)] = move.piece;
}

// ParseMove of a coordinate pair leaves piece at 0, and the promotion choice is then placed in
// piece, as the game rows pass 2 for h7g8; with the default 0, a promotion move has no choice,
// which the Refused rows show is refused.
MoveRecord Record(const char *text, uint8_t promotion = 0) {
  MoveRecord record{};
  EXPECT_EQ(ParseMove(text, &record), QUILLON_OK) << text;
  record.piece = promotion;
  return record;
}

// Eight bytes hold the longest text the tests expect, "O-O-O" plus its terminator; a failing
// MoveToStr is reported through EXPECT and leaves the text empty.
std::string Text(const MoveRecord &move) {
  char text[8];
  EXPECT_EQ(MoveToStr(&move, text, sizeof text), QUILLON_OK);
  return text;
}

// A failed ASSERT here returns only from Submit, not from the calling test, so the test goes on
// after reporting it.
void Submit(const char *text) {
  const MoveRecord record = Record(text);
  ASSERT_EQ(SubmitMove(&record), QUILLON_OK) << text;
}

// Only the status byte is used and the mate count is thrown away; the tests expect 0 while play
// goes on and 7 once a position has come up the third time.
uint8_t Status() {
  int32_t mateIn = 0;
  return GetChessStatus(&mateIn);
}

// Only the placement and side to move are passed on to SetBoard; as in Submit, a fatal assertion
// ends just this helper.
void SetPosition(const char *fen) {
  pgn::Position position;
  std::string fenError;
  ASSERT_TRUE(pgn::readFenFields(fen, position, fenError)) << fenError;
  ASSERT_EQ(SetBoard(position.side, position.board.data()), QUILLON_OK);
}

// One row per ply: the coordinate input and promotion choice, then what GetLastMove and
// GetChessStatus must report after it.
struct GameMove {
  const char *input;
  uint8_t promotion;
  const char *text;  // MoveToStr of GetLastMove
  uint8_t special, capture, captured;
  uint8_t status;
};

// En passant, a capturing promotion, castling and a mate, move by move.
TEST(Game, AWholeGameThroughTheExports) {
  // The capture codes follow the pieces: the queen chosen with promotion 2 on h7g8 is reported as
  // captured 2 when Nxg8 takes it back, and f5g6 is the en-passant capture (special 1) reporting
  // captured 0.
  const GameMove game[] = {
      {"e2e4", 0, " e4", 0, 0, 0, 0},  {"f7f5", 0, " f5", 0, 0, 0, 0},  {"e4f5", 0, " ef5", 0, 1, 6, 0},
      {"g7g5", 0, " g5", 0, 0, 0, 0},  {"f5g6", 0, " fg6", 1, 1, 0, 0}, {"g8f6", 0, "Nf6", 0, 0, 0, 0},
      {"g6h7", 0, " gh7", 0, 1, 6, 0}, {"h8g8", 0, "Rg8", 0, 0, 0, 0},  {"h7g8", 2, "hg8Q", 3, 1, 3, 0},
      {"f6g8", 0, "Nxg8", 0, 1, 2, 0}, {"g1h3", 0, "Nh3", 0, 0, 0, 0},  {"d7d6", 0, " d6", 0, 0, 0, 0},
      {"f1c4", 0, "Bc4", 0, 0, 0, 0},  {"b8c6", 0, "Nc6", 0, 0, 0, 0},  {"e1g1", 0, "O-O", 2, 0, 0, 0},
      {"c8d7", 0, "Bd7", 0, 0, 0, 0},  {"d1h5", 0, "Qh5", 0, 0, 0, 2},
  };
  NewGame();
  // The test's own board starts as the engine's start position and is then advanced only through
  // Apply.
  Board expected = ReadBoard();
  MoveRecord last;
  GetLastMove(&last);
  // A new game reports a last move whose piece is 0.
  EXPECT_EQ(last.piece, 0);  // the game-start marker
  EXPECT_EQ(Status(), 0);

  // Flipping with XOR 1 follows the convention the take-back test also uses, where white is 0
  // after an even number of plies.
  uint8_t side = QUILLON_WHITE;
  for (const GameMove &row : game) {
    SCOPED_TRACE(row.input);
    const MoveRecord input = Record(row.input, row.promotion);
    EXPECT_EQ(VerifyMove(&input), QUILLON_OK);
    ASSERT_EQ(SubmitMove(&input), QUILLON_OK);
    side ^= 1;
    EXPECT_EQ(GetPlayer(), side);

    // Zeroing first keeps the previous ply's record from passing if GetLastMove wrote nothing.
    std::memset(&last, 0, sizeof last);
    GetLastMove(&last);
    EXPECT_EQ(Text(last), row.text);
    EXPECT_EQ(last.special, row.special);
    EXPECT_EQ(last.capture, row.capture);
    EXPECT_EQ(last.captured, row.captured);
    // The four square bytes follow each other in MoveRecord, so one memcmp checks from and to at
    // once against the submitted input.
    EXPECT_EQ(std::memcmp(&last.fromFile, &input.fromFile, 4), 0);
    Apply(expected, last);
    EXPECT_EQ(Placement(ReadBoard()), Placement(expected));
    EXPECT_EQ(Status(), row.status);
  }

  // En passant named the taken pawn; castling named the rook's squares.
  EXPECT_EQ(Placement(expected), "r2qkbn1/pppbp3/2np4/7Q/2B5/7N/PPPP1PPP/RNB2RK1 w");
  // GetValidMoves writes one terminating record after at most max moves, so a max of 1 needs two
  // records; in a mate the terminator lands in the first.
  MoveRecord none[2];
  const MoveRecord any{};
  EXPECT_EQ(GetValidMoves(&any, none, 1), QUILLON_OK);
  EXPECT_EQ(none[0].piece, 0);  // mate: not a single legal move
}

TEST(Game, ThreefoldRepetitionThroughTheExports) {
  NewGame();
  // The start position comes up after ply 4 and again after ply 8, its third time, so only the
  // last ply gives 7; e2e4 then reaches a new position and status returns to 0.
  const char *moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
  for (size_t i = 0; i < std::size(moves); ++i) {
    Submit(moves[i]);
    EXPECT_EQ(Status(), i + 1 == std::size(moves) ? 7 : 0) << moves[i];
  }
  Submit("e2e4");
  EXPECT_EQ(Status(), 0);
}

// Moves taken back are gone once the game goes on: SubmitMove plays from the
// position on the board, and the history, the repetitions and the book
// follow the game as it was really played.
struct TakeBack {
  const char *name;
  const char *played;  // space-separated coordinate moves from a new game
  int retractions;     // more than were played stops at the start
  const char *then;    // submitted after the take-backs
  const char *game;    // the game as it now stands
  uint8_t status;      // GetChessStatus at the end
};
void PrintTo(const TakeBack &row, std::ostream *out) { *out << row.name; }

// Splits on spaces and drops empty words, so "e2e4  e7e5" gives two words and an empty text gives
// none.
std::vector<std::string> Words(const char *text) {
  std::vector<std::string> words;
  std::string word;
  for (const char *c = text;; ++c) {
    if (*c == ' ' || *c == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == 0) return words;
    } else {
      word += *c;
    }
  }
}

// Only the four square bytes, so the comparison ignores capture and special fields GetLastMove
// fills in.
std::array<uint8_t, 4> Squares(const MoveRecord &move) {
  return {move.fromFile, move.fromRank, move.toFile, move.toRank};
}

class TakeBacks : public testing::TestWithParam<TakeBack> {};

TEST_P(TakeBacks, ThenTheGameGoesOnFromTheBoard) {
  const TakeBack &row = GetParam();
  NewGame();
  // The expected game is played once from a new game to record the placement after each ply, index
  // 0 being the start.
  std::vector<std::string> positions{Placement(ReadBoard())};
  for (const std::string &move : Words(row.game)) {
    Submit(move.c_str());
    positions.push_back(Placement(ReadBoard()));
  }

  NewGame();
  for (const std::string &move : Words(row.played)) Submit(move.c_str());
  // Every retraction must succeed, even past the start, as the PastTheStart row retracts four
  // times after a single move.
  for (int i = 0; i < row.retractions; ++i) EXPECT_EQ(RetractMove(), QUILLON_OK);
  for (const std::string &move : Words(row.then)) {
    Submit(move.c_str());
    MoveRecord last{};
    GetLastMove(&last);
    const MoveRecord given = Record(move.c_str());
    EXPECT_EQ(Squares(last), Squares(given)) << move;  // the move was made, and it is the newest
  }
  EXPECT_EQ(Placement(ReadBoard()), positions.back());
  // positions holds one entry more than plies were made, so an even ply count means white (0) is
  // to move.
  EXPECT_EQ(GetPlayer(), (positions.size() - 1) % 2);
  EXPECT_EQ(Status(), row.status);

  // Taking everything back walks through the real game only, down to its start.
  for (size_t i = positions.size() - 1; i > 0; --i) {
    // Walking back must reach each recorded position of the real game in turn; moves taken back
    // before cannot reappear.
    RetractMove();
    EXPECT_EQ(Placement(ReadBoard()), positions[i - 1]) << "move " << i;
  }
  // One retraction more, at the start, must leave the start position in place.
  RetractMove();
  EXPECT_EQ(Placement(ReadBoard()), positions.front());
}

// In RepetitionsOfTheRealGame, e2e4 is taken back to the start position's second occurrence, and
// four more knight moves bring its third, so the status is 7.
INSTANTIATE_TEST_SUITE_P(
    Game, TakeBacks,
    testing::Values(TakeBack{"OneMove", "e2e4 e7e5", 1, "c7c5 g1f3", "e2e4 c7c5 g1f3", 0},
                    TakeBack{"SeveralInARow", "e2e4 e7e5 g1f3 b8c6 f1b5", 3, "d2d4 e5d4", "e2e4 e7e5 d2d4 e5d4", 0},
                    TakeBack{"BackToTheStart", "e2e4 e7e5 g1f3", 3, "d2d4", "d2d4", 0},
                    TakeBack{"PastTheStart", "e2e4", 4, "g1f3 d7d5", "g1f3 d7d5", 0},
                    TakeBack{"TakenBackMovesAreNoRepetitions", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", 7,
                             "b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1", "b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1", 0},
                    TakeBack{"RepetitionsOfTheRealGame", "g1f3 g8f6 f3g1 f6g8 e2e4", 1, "g1f3 g8f6 f3g1 f6g8",
                             "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", 7}),
    [](const auto &row) { return std::string(row.param.name); });

// The book follows the game as it now stands: 1. e4 e5 taken back, 1... c5
// 2. Nf3 is a Sicilian the book knows.
TEST(Game, TheBookFollowsTheGameAfterATakeBack) {
  NewGame();
  Submit("e2e4");
  Submit("e7e5");
  RetractMove();
  Submit("c7c5");
  Submit("g1f3");
  // The book reply comes without search, and GetNodes then reports -1; the depth is kept low for
  // the later search.
  SetMaxDepth(2);
  uint8_t status = 0;
  Think(INT32_MAX, &status);
  EXPECT_EQ(GetNodes(), -1);  // a book reply, no search
  EXPECT_EQ(ForceMove(), QUILLON_OK);
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
  const Board board = ReadBoard();
  // Offset(3, 5) is c5: black's book move is played on the board of 1. e4 c5 2. Nf3, with no pawn
  // left on e5 from the retracted line.
  EXPECT_EQ(board[Offset(3, 5)], QUILLON_PAWN);   // c5
  EXPECT_EQ(board[Offset(5, 5)], QUILLON_EMPTY);  // no e5
  // And a search once the game has left the book.
  Submit("a2a4");
  Think(INT32_MAX, &status);
  EXPECT_GT(GetNodes(), 0);
  EXPECT_EQ(ForceMove(), QUILLON_OK);
  EXPECT_EQ(GetPlayer(), QUILLON_WHITE);
}

// Without a search there is no verdict on the material yet.
TEST(Game, BareKingsAfterACaptureAreNoDrawBeforeASearch) {
  // The rook on e2 stands next to the white king, the position before the capture reporting status
  // 1.
  SetPosition("4k3/8/8/8/8/8/4r3/4K3 w");
  EXPECT_EQ(Status(), 1);
  Submit("e1e2");
  EXPECT_EQ(Status(), 0);
}

// A refused record and the result both VerifyMove and SubmitMove must return for it.
struct Refusal {
  const char *name;
  const char *fen;
  MoveRecord record;
  uint8_t result;
};
void PrintTo(const Refusal &row, std::ostream *out) { *out << row.name; }

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, ChangesNothing) {
  const Refusal &row = GetParam();
  SetPosition(row.fen);
  // Every FEN has a white pawn on h2, so this first move succeeds and gives black the move and a
  // last move to compare.
  const MoveRecord first = Record("h2h3");
  ASSERT_EQ(SubmitMove(&first), QUILLON_OK);
  const Board board = ReadBoard();
  MoveRecord before{};
  GetLastMove(&before);

  // Neither the check nor the submit may touch the board, the side to move or the last move
  // record.
  EXPECT_EQ(VerifyMove(&row.record), row.result);
  EXPECT_EQ(SubmitMove(&row.record), row.result);
  EXPECT_EQ(ReadBoard(), board);
  EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  MoveRecord after{};
  GetLastMove(&after);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  // e8d8 is open in every row's position, showing the game still takes moves.
  Submit("e8d8");  // the game goes on as before
}

// Only piece and squares are set; a zero file or rank leaves that part unfixed, as Pattern(5, 2,
// 0, 0) matches every move from e2.
constexpr MoveRecord Pattern(uint8_t ff, uint8_t fr, uint8_t tf, uint8_t tr, uint8_t piece = 0) {
  return MoveRecord{piece, ff, fr, tf, tr, 0, 0, 0, 0, 0, 0, 0};
}

// Ambiguous names only d3, which the knights on c5 and e5 can both reach; PinnedKnight leaves the
// e-file open to the rook on e4.
INSTANTIATE_TEST_SUITE_P(
    Game, Refused,
    testing::Values(Refusal{"NoSuchMove", "4k3/8/8/8/8/8/7P/4K3 w", Pattern(5, 8, 5, 6), QUILLON_NO_MATCH},
                    Refusal{"WhitesPiece", "4k3/8/8/8/8/8/7P/4K3 w", Pattern(5, 1, 5, 2), QUILLON_NO_MATCH},
                    Refusal{"PromotionWithoutAChoice", "4k3/8/8/8/8/8/1p5P/4K3 w", Pattern(2, 2, 2, 1),
                            QUILLON_NO_MATCH},
                    Refusal{"IntoCheck", "4k3/8/8/8/8/8/5R1P/4K3 w", Pattern(5, 8, 6, 8), QUILLON_KING_IN_CHECK},
                    Refusal{"PinnedKnight", "4k3/4n3/8/8/4R3/8/7P/K7 w", Pattern(5, 7, 6, 5), QUILLON_KING_IN_CHECK},
                    Refusal{"Ambiguous", "4k3/8/8/2n1n3/8/8/7P/4K3 w", Pattern(0, 0, 4, 3), QUILLON_AMBIGUOUS},
                    Refusal{"AmbiguousFromTheKing", "4k3/8/8/8/8/8/7P/4K3 w", Pattern(5, 8, 0, 0), QUILLON_AMBIGUOUS}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Game, GetValidMovesHonoursMaxAndEndsWithAZeroRecord) {
  NewGame();
  const MoveRecord any{};
  MoveRecord moves[450];
  // Filling with 0xEE shows exactly which records GetValidMoves writes.
  std::memset(moves, 0xEE, sizeof moves);
  EXPECT_EQ(GetValidMoves(&any, moves, 449), QUILLON_OK);
  std::string texts;
  int count = 0;
  for (; moves[count].piece != 0; ++count) texts += Text(moves[count]) + ",";
  EXPECT_EQ(count, 20);
  EXPECT_EQ(texts, " e3, e4, d3, d4, f3, f4, c3, c4, g3, g4, b3, b4, h3, h4, a3, a4,Nh3,Nf3,Nc3,Na3,");
  const MoveRecord zero{};
  EXPECT_EQ(std::memcmp(&moves[20], &zero, sizeof zero), 0);
  EXPECT_EQ(moves[21].piece, 0xEE);

  // Exactly as many as allowed fit; one fewer does not.
  EXPECT_EQ(GetValidMoves(&any, moves, 20), QUILLON_OK);
  EXPECT_EQ(moves[20].piece, 0);
  std::memset(moves, 0xEE, sizeof moves);
  // Nineteen moves are written, the last the knight at index 18, then the zero record at 19;
  // nothing beyond it is touched.
  EXPECT_EQ(GetValidMoves(&any, moves, 19), QUILLON_NO_ROOM);
  EXPECT_EQ(moves[18].piece, QUILLON_KNIGHT);
  EXPECT_EQ(std::memcmp(&moves[19], &zero, sizeof zero), 0);
  EXPECT_EQ(moves[20].piece, 0xEE);

  std::memset(moves, 0xEE, sizeof moves);
  EXPECT_EQ(GetValidMoves(&any, moves, 0), QUILLON_NO_ROOM);
  EXPECT_EQ(std::memcmp(&moves[0], &zero, sizeof zero), 0);
  EXPECT_EQ(moves[1].piece, 0xEE);
  const MoveRecord nothing = Pattern(5, 2, 5, 5);
  // Nothing matches e2 to e5, so a max of 0 still succeeds.
  EXPECT_EQ(GetValidMoves(&nothing, moves, 0), QUILLON_OK);
  EXPECT_EQ(moves[0].piece, 0);
  std::memset(moves, 0xEE, sizeof moves);
  // A negative max writes nothing, not even before the given pointer.
  EXPECT_EQ(GetValidMoves(&any, moves + 1, -1), QUILLON_NO_ROOM);
  EXPECT_EQ(moves[0].piece, 0xEE);  // nothing written before the array

  const MoveRecord e2e4 = Pattern(5, 2, 5, 4);
  EXPECT_EQ(GetValidMoves(&e2e4, moves, 449), QUILLON_OK);
  EXPECT_EQ(Text(moves[0]), " e4");
  EXPECT_EQ(moves[1].piece, 0);

  // Only legal moves: the pinned knight has none.
  SetPosition("4k3/4r3/8/8/8/8/4N3/4K3 w");
  const MoveRecord knight = Pattern(5, 2, 0, 0);
  EXPECT_EQ(GetValidMoves(&knight, moves, 449), QUILLON_OK);
  EXPECT_EQ(moves[0].piece, 0);
}

struct Notation {
  MoveRecord move;
  const char *text;
};

TEST(Game, MoveToStrWritesTheCompactNotation) {
  // Record bytes run piece, from file and rank, to file and rank, capture, captured, special, then
  // extra1 and extra2 squares, as the castling rows name the rook's h1 to f1 and a8 to d8.
  const Notation cases[] = {
      {{6, 5, 2, 5, 4, 0, 0, 0, 0, 0, 0, 0}, " e4"},  {{5, 7, 1, 6, 3, 0, 0, 0, 0, 0, 0, 0}, "Nf3"},
      {{5, 6, 3, 5, 5, 1, 6, 0, 0, 0, 0, 0}, "Nxe5"}, {{1, 5, 1, 6, 2, 1, 6, 0, 0, 0, 0, 0}, "Kxf2"},
      {{6, 4, 4, 5, 5, 1, 6, 0, 0, 0, 0, 0}, " de5"}, {{6, 4, 5, 5, 6, 1, 0, 1, 5, 5, 0, 0}, " de6"},
      {{2, 5, 7, 5, 8, 0, 0, 3, 0, 0, 0, 0}, "e8Q"},  {{2, 4, 7, 5, 8, 1, 4, 3, 0, 0, 0, 0}, "de8Q"},
      {{1, 5, 1, 7, 1, 0, 0, 2, 8, 1, 6, 1}, "O-O"},  {{1, 5, 8, 3, 8, 0, 0, 2, 1, 8, 4, 8}, "O-O-O"},
      {{6, 5, 2, 5, 4, 0, 0, 7, 0, 0, 0, 0}, ""},
  };
  for (const Notation &row : cases) EXPECT_EQ(Text(row.move), row.text);

  char text[8] = "junk";
  // With a length of 5, " e4" is refused and the buffer is left empty.
  EXPECT_EQ(MoveToStr(&cases[0].move, text, 5), QUILLON_NO_ROOM);
  EXPECT_STREQ(text, "");
  std::strcpy(text, "junk");
  const MoveRecord none{};
  EXPECT_EQ(MoveToStr(&none, text, sizeof text), QUILLON_NO_ROOM);
  EXPECT_STREQ(text, "");
  // Piece 9 is outside the letters and is refused.
  const MoveRecord unknownPiece{9, 5, 2, 5, 4, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(MoveToStr(&unknownPiece, text, sizeof text), QUILLON_NO_ROOM);
  EXPECT_EQ(MoveToStr(&cases[0].move, text, 0), QUILLON_NO_ROOM);
}

struct Parsed {
  const char *text;
  uint8_t result;
  uint8_t piece, fromFile, fromRank, toFile, toRank;
};

TEST(Game, ParseMoveReadsSquaresAndPieceLetters) {
  // Failing rows expect result 7; "Xf3" and " f3" still fill the target square before the letter
  // is refused.
  const Parsed cases[] = {
      {"e4", 0, 0, 0, 0, 5, 4},  {"e2e4", 0, 0, 5, 2, 5, 4}, {"E2E4", 0, 0, 5, 2, 5, 4},  {"Nf3", 0, 5, 0, 0, 6, 3},
      {"nf3", 0, 5, 0, 0, 6, 3}, {"Kh8", 0, 1, 0, 0, 8, 8},  {"e2e9", 7, 0, 5, 2, 0, 0},  {"i2e4", 7, 0, 0, 0, 0, 0},
      {"Xf3", 7, 0, 0, 0, 6, 3}, {" f3", 7, 0, 0, 0, 6, 3},  {"e2-e4", 7, 0, 0, 0, 0, 0}, {"", 7, 0, 0, 0, 0, 0},
      {"e", 7, 0, 0, 0, 0, 0},   {"e0", 7, 0, 0, 0, 0, 0},   {"Nf9", 7, 5, 0, 0, 0, 0},
  };
  for (const Parsed &row : cases) {
    SCOPED_TRACE(std::string("'") + row.text + "'");
    MoveRecord move;
    std::memset(&move, 0xEE, sizeof move);
    EXPECT_EQ(ParseMove(row.text, &move), row.result);
    EXPECT_EQ(move.piece, row.piece);
    EXPECT_EQ(move.fromFile, row.fromFile);
    // A rank is checked only where its file is expected to be set.
    if (row.fromFile) {
      EXPECT_EQ(move.fromRank, row.fromRank);
    }
    EXPECT_EQ(move.toFile, row.toFile);
    if (row.toFile) {
      EXPECT_EQ(move.toRank, row.toRank);
    }
    // Bytes 5 to 11, capture through extra2, must stay as filled even when parsing fails.
    for (int i = 5; i < 12; ++i) EXPECT_EQ(reinterpret_cast<const uint8_t *>(&move)[i], 0xEE) << "byte " << i;
  }
}

TEST(Game, SetNotationReplacesThePieceLetters) {
  // The letter at each index is the one for that piece code, so knight 5 prints 'S' and pawn 6
  // prints 'B'.
  SetNotation("-KDTLSB");
  const MoveRecord knight{5, 7, 1, 6, 3, 0, 0, 0, 0, 0, 0, 0};
  const MoveRecord pawn{6, 5, 2, 5, 4, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Text(knight), "Sf3");
  EXPECT_EQ(Text(pawn), "Be4");
  MoveRecord parsed{};
  EXPECT_EQ(ParseMove("Sf3", &parsed), QUILLON_OK);
  EXPECT_EQ(parsed.piece, QUILLON_KNIGHT);
  EXPECT_EQ(ParseMove("Nf3", &parsed), QUILLON_BAD_TEXT);
  // A new game keeps the letters.
  NewGame();
  EXPECT_EQ(Text(knight), "Sf3");
  // The default letters are restored, since a new game keeps them and later tests expect "Nf3" and
  // " e4".
  SetNotation(" KQRBN ");
  EXPECT_EQ(Text(knight), "Nf3");
}

}  // namespace
