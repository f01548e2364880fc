// PGN and SAN through the real engine: texts as real files write them, the
// faults a reader meets, and games exported, checked by pgn-extract and read
// back.
#include "Pgn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameFile.h"
#include "chs_fixtures.h"
#include "support.h"

namespace {

using records_test::EngineBoard;
using records_test::Play;

// Replays the loaded moves from the load's start on position values only. The result is what the
// engine should hold after loadPgn, which plays the moves into it.
pgn::Position FinalPosition(const pgn::PgnLoad &load) {
  pgn::Position position = load.start;
  for (const MoveRecord &move : load.moves) position = pgn::positionAfter(position, move);
  return position;
}

// Scans a text that must hold exactly one game and loads it. With no game it returns a default
// PgnLoad, so the caller's checks fail rather than read an empty vector; with several games it
// loads only the first.
pgn::PgnLoad LoadOnly(const std::string &text) {
  const std::vector<pgn::PgnEntry> entries = pgn::scanPgn(text);
  EXPECT_EQ(entries.size(), 1u) << text;
  if (entries.empty()) return {};
  return pgn::loadPgn(entries.front());
}

// Texts as real files and web pages write them, each to the position it reaches.
struct HabitRow {
  const char *name;
  const char *text;
  // The FEN the last move reaches, with side, castling, en passant and counters as the loaded game
  // leaves them.
  const char *fen;
  std::vector<std::string> san;  // the moves as they are written back
};

class PgnHabit : public testing::TestWithParam<HabitRow> {};

// A text that real files write must load whole and without a message. The engine then holds the
// final position with the right side to move, and the moves come back in the program's own SAN,
// not as the file wrote them.
TEST_P(PgnHabit, ReachesThePosition) {
  const HabitRow &row = GetParam();
  const pgn::PgnLoad load = LoadOnly(row.text);
  ASSERT_TRUE(load.accepted) << load.message;
  EXPECT_TRUE(load.complete) << load.message;
  EXPECT_EQ(load.message, "");
  const pgn::Position position = FinalPosition(load);
  EXPECT_EQ(pgn::writeFen(position), row.fen);
  EXPECT_EQ(EngineBoard(), position.board);
  EXPECT_EQ(GetPlayer(), position.side);
  EXPECT_EQ(load.san, row.san);
}

// Across the rows, 0-0 becomes O-O, gxh1Q becomes gxh1=Q, the wrong + on e4 is dropped and the
// missing # on Qxf7 is added. "e.p.", NAGs, glyphs, comments and variations leave no trace.
// Coordinate and long forms become short SAN, and a % escape line, the prose and "..." around the
// moves are skipped.
const HabitRow HabitRows[] = {
    {"TagsCommentsNagsGlyphsVariations",
     "[Event \"Club night\"]\n[White \"Smith, \\\"J\\\"\"]\n[Black \"Jones\"]\n\n"
     "1. e4 {best by test} e5 ; a line comment (with a bracket\n"
     "2. Nf3!? $1 (2. Nc3 Nf6 (2... Nc6 {a (note)}) 3. f4) 2... Nc6 $14 3. Bb5 ! a6 ?! *\n",
     "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
     {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}},
    {"CastlingWithZeros",
     "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 0-0 *",
     "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 1 6",
     {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O", "Nf6", "d3", "O-O"}},
    {"PromotionWithAndWithoutEquals",
     "1. a4 h5 2. a5 h4 3. a6 h3 4. axb7 hxg2 5. bxa8=Q gxh1Q *",
     "Qnbqkbnr/p1ppppp1/8/8/8/8/1PPPPP1P/RNBQKBNq w Qk - 0 6",
     {"a4", "h5", "a5", "h4", "a6", "h3", "axb7", "hxg2", "bxa8=Q", "gxh1=Q"}},
    {"WrongCheckSignsAndMate",
     "1. e4+ e5 2. Qh5 Nc6 3. Bc4 Nf6?? 4. Qxf7 1-0",
     "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
     {"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"}},
    {"ByteOrderMarkAndCrlf",
     "\xEF\xBB\xBF[Event \"x\"]\r\n[Site \"y\"]\r\n\r\n1. d4 d5\r\n2. c4 *\r\n",
     "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq c3 0 2",
     {"d4", "d5", "c4"}},
    {"SetUpAndFenTags",
     "[SetUp \"1\"]\n[FEN \"r3k2r/pp3ppp/8/2pP4/8/5N2/PP3PPP/R3K2R w KQkq c6 0 15\"]\n\n15. dxc6 e.p. O-O 16. O-O-O *",
     "r4rk1/pp3ppp/2P5/8/8/5N2/PP3PPP/2KR3R b - - 2 16",
     {"dxc6", "O-O", "O-O-O"}},
    {"BlackMovesFirst",
     "[FEN \"8/1Q6/8/2k5/3Pp3/2K3B1/8/8 b - d3 0 1\"]\n\n1... exd3+ 2. Kxd3 *",
     "8/1Q6/8/2k5/8/3K2B1/8/8 b - - 0 2",
     {"exd3", "Kxd3"}},
    {"EnPassantNote",
     "1. e4 a6 2. e5 d5 3. exd6e.p. *",
     "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3",
     {"e4", "a6", "e5", "d5", "exd6"}},
    {"NumbersAttached",
     "1.e4 e5 2.Nf3 2...Nc6 *",
     "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
     {"e4", "e5", "Nf3", "Nc6"}},
    {"CoordinateAndLongForms",
     "1. e2e4 e7-e5 2. Ng1-f3 Nb8xc6 *",
     "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
     {"e4", "e5", "Nf3", "Nc6"}},
    {"BareMovesNoNumbers",
     "e4 e5 Nf3",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
     {"e4", "e5", "Nf3"}},
    {"ProseAroundAndEscapeLine",
     "%exported by some program\nHere is my game: 1. e4 e5 ... *",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
     {"e4", "e5"}},
    {"Disambiguation",
     "1. Nf3 Nf6 2. Nc3 Nc6 3. Ne4 Ne5 4. Nc3 Nc6 5. Nb5 d6 6. Nbd4 *",
     "r1bqkb1r/ppp1pppp/2np1n2/8/3N4/5N2/PPPPPPPP/R1BQKB1R b KQkq - 1 6",
     {"Nf3", "Nf6", "Nc3", "Nc6", "Ne4", "Ne5", "Nc3", "Nc6", "Nb5", "d6", "Nbd4"}},
};
INSTANTIATE_TEST_SUITE_P(RealWorld, PgnHabit, testing::ValuesIn(HabitRows),
                         [](const auto &row) { return std::string(row.param.name); });

// Faults in a game: the moves before the fault are played, the message names it.
struct FaultRow {
  const char *name;
  const char *text;
  // Whether the game is taken at all; a fault in the moves still leaves it accepted, with the
  // moves before the fault.
  bool accepted;
  // How many moves come before the fault and are kept.
  size_t played;
  const char *message;
};

class PgnFault : public testing::TestWithParam<FaultRow> {};

TEST_P(PgnFault, StopsThereWithItsMessage) {
  const FaultRow &row = GetParam();
  // The engine holds a game with Black to move before loading, so a refused load can be seen to
  // leave it untouched.
  Play("d2d4");
  const pgn::Board before = EngineBoard();
  const pgn::PgnLoad load = LoadOnly(row.text);
  EXPECT_EQ(load.accepted, row.accepted);
  EXPECT_FALSE(load.complete);
  EXPECT_EQ(load.moves.size(), row.played);
  EXPECT_EQ(load.san.size(), row.played);
  EXPECT_EQ(load.message, row.message);
  if (!row.accepted) {
    // The game the engine had stays.
    EXPECT_EQ(EngineBoard(), before);
    EXPECT_EQ(GetPlayer(), QUILLON_BLACK);
  } else {
    // An accepted game replaces the engine's game with the moves before the fault, even though the
    // game is not complete.
    EXPECT_EQ(EngineBoard(), FinalPosition(load).board);
  }
}

// A message names the move by number, side and token as written, then gives the reason. It ends
// with "No move of the game was read." when the fault is on the first move, and with "read up to
// the move before it" otherwise. A FEN tag that cannot be read, or an illegal position, refuses
// the whole game, so no move is played. In the castling row, the FEN's "-" forbids O-O although
// king and rook stand on their squares.
const FaultRow FaultRows[] = {
    {"IllegalMove", "[Event \"x\"]\n\n1. e4 e5 2. Ke3 Nf6 *", true, 2,
     "Move 2 of White (Ke3) could not be played: no legal move matches it. The game was read up to the move before "
     "it."},
    {"FirstMoveIllegal", "1. e5 *", true, 0,
     "Move 1 of White (e5) could not be played: no legal move matches it. No move of the game was read."},
    {"Ambiguous", "1. e4 e5 2. Nc3 Nc6 3. Ne2 *", true, 4,
     "Move 3 of White (Ne2) could not be played: it matches more than one legal move. The game was read up to the "
     "move before it."},
    {"NotAMove", "1. e4 hello 2. d4 *", true, 1,
     "Move 1 of Black (hello) could not be played: it is not a move. The game was read up to the move before it."},
    {"PromotionWithoutPiece", "[FEN \"4k3/P7/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. a8 *", true, 0,
     "Move 1 of White (a8) could not be played: it does not say which piece the pawn becomes. No move of the game "
     "was read."},
    {"BadFenTag", "[FEN \"8/8/8 w\"]\n\n1. e4 *", false, 0,
     "The game's FEN tag cannot be read. Invalid FEN: the placement does not describe 8 ranks of 8 squares."},
    {"IllegalFenPosition", "[FEN \"4k3/8/8/8/8/8/8/4RK2 w - - 0 1\"]\n\n1. Re2 *", false, 0,
     "Illegal position: Black is in check with White to move."},
    {"CastlingTheFenDoesNotAllow", "[FEN \"4k3/8/8/8/8/8/3PPPPP/3QK1NR w - - 0 1\"]\n\n1. Nf3 Kd7 2. O-O *", true, 2,
     "Move 2 of White (O-O) could not be played: no legal move matches it. The game was read up to the move before "
     "it."},
};
INSTANTIATE_TEST_SUITE_P(Malformed, PgnFault, testing::ValuesIn(FaultRows),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(PgnScan, SeveralGamesWithTheirTagsAndMoveCounts) {
  // The second game follows the first without a blank line; the third has no tags.
  const std::string text =
      "[Event \"One\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[Date \"2024.01.02\"]\n\n"
      "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n"
      "[Event \"Two\"]\n[White \"C\"]\n[Black \"D\"]\n[Result \"1/2-1/2\"]\n"
      "1. d4 d5 1/2-1/2\n\n"
      "1. c4 *\n";
  const std::vector<pgn::PgnEntry> games = pgn::scanPgn(text);
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].tag("White"), "A");
  EXPECT_EQ(games[0].tag("Date"), "2024.01.02");
  EXPECT_EQ(games[0].result, "1-0");
  // moves counts plies (7), while moveCount counts full moves: White's fourth move makes 4.
  EXPECT_EQ(games[0].moves.size(), 7u);
  EXPECT_EQ(games[0].moveCount(), 4u);
  EXPECT_EQ(games[1].tag("Event"), "Two");
  EXPECT_EQ(games[1].result, "1/2-1/2");
  EXPECT_EQ(games[1].moves.size(), 2u);
  EXPECT_TRUE(games[2].tags.empty());
  EXPECT_EQ(games[2].moves, std::vector<std::string>{"c4"});
  // A game whose tags follow the previous result with no blank line still loads whole.
  const pgn::PgnLoad second = pgn::loadPgn(games[1]);
  EXPECT_TRUE(second.complete);
  EXPECT_EQ(second.san, (std::vector<std::string>{"d4", "d5"}));
}

// The index of a text keeps what a list of games shows, and each game read
// from it whole is the game a whole reading gives.
TEST(PgnIndex, AgreesWithTheWholeGames) {
  // Each of the five games holds something a reader can trip on. The first has a byte order mark,
  // CRLF, escaped quotes, a repeated White tag, a tag-like text inside a comment and a variation.
  // The second has two tags on one line and the short draw "1/2". The third has no tags, the
  // fourth a comment never closed, and the fifth no result.
  const std::string text =
      "\xEF\xBB\xBF[Event \"One\"]\r\n[White \"Smith, \\\"J\\\"\"]\r\n[Black \"Jones\"]\r\n[White \"second\"]\r\n"
      "[Date \"2024.01.02\"]\r\n\r\n1. e4 {a [Event \"x\"] note} e5 (1... c5 2. Nf3) 2. Nf3 $1 Nc6 1-0\r\n"
      "[Event \"Two\"] [Black \"Ann\"]\n1. d4 d5 1/2\n\n"
      "1. c4 e5 2. Nc3 *\n"
      "[Event \"Four\"]\n\n1. g3 {never closed\n[Event \"Five\"]\n[White \"Bo\"]\n\n1. b3\n";
  // readGameText builds an index of the games, while scanPgn reads every game whole. The loop
  // checks that each index field, and each game rebuilt by read.game(i), agrees with the whole
  // reading.
  const pgn::GameText read = pgn::readGameText(text);
  const std::vector<pgn::PgnEntry> whole = pgn::scanPgn(text);
  ASSERT_EQ(read.games.size(), 5u);
  ASSERT_EQ(whole.size(), 5u);
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE("game " + std::to_string(i));
    const pgn::PgnIndexEntry &entry = read.games[i];
    EXPECT_EQ(read.value(entry.white), whole[i].tag("White"));
    EXPECT_EQ(read.value(entry.black), whole[i].tag("Black"));
    EXPECT_EQ(read.value(entry.date), whole[i].tag("Date"));
    EXPECT_EQ(entry.result, whole[i].result);
    EXPECT_EQ(entry.plies, whole[i].moves.size());
    EXPECT_EQ(entry.note, whole[i].note);
    const pgn::PgnEntry game = read.game(i);
    EXPECT_EQ(game.moves, whole[i].moves);
    EXPECT_EQ(game.result, whole[i].result);
    ASSERT_EQ(game.tags.size(), whole[i].tags.size());
    for (size_t t = 0; t < game.tags.size(); ++t) {
      EXPECT_EQ(game.tags[t].name, whole[i].tags[t].name);
      EXPECT_EQ(game.tags[t].value, whole[i].tags[t].value);
    }
  }
  // Of the two White tags, the first is kept, with its escaped quotes undone.
  EXPECT_EQ(read.value(read.games[0].white), "Smith, \"J\"");
  // Two full moves; the variation's moves are not counted.
  EXPECT_EQ(read.games[0].moveCount(), 2u);
  // The count treats each CRLF as one line break, so the unclosed comment opens on the fourteenth
  // line of the text.
  EXPECT_EQ(read.games[3].note, "The comment opened at line 14 is not closed; the game's moves end there.");
  // An index past the last of the five games gives a game with no moves.
  EXPECT_EQ(read.game(5).moves.size(), 0u);
}

// The index tells how far it has come, in order, up to the whole text.
TEST(PgnIndex, ReportsItsProgress) {
  // Each repeat is 46 bytes: 13 for the tag line and the blank line, and 33 for the moves, the
  // result and two line breaks. The 3 MiB text therefore holds exactly size / 46 games and is long
  // enough for several progress calls.
  std::string text;
  while (text.size() < (3u << 20)) text += "[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n\n";
  std::vector<size_t> done;
  // The callback gets the offset reached and the whole size. The offsets must never go back and
  // must end at the whole size.
  const std::vector<pgn::PgnIndexEntry> games = pgn::indexPgn(text, [&](size_t at, size_t total) {
    EXPECT_EQ(total, text.size());
    done.push_back(at);
  });
  EXPECT_EQ(games.size(), text.size() / 46);
  ASSERT_GE(done.size(), 3u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), text.size());
}

// Files in the styles of the wild (the fuzzer's first inputs too): every game
// is found, listed with its tags, and read whole to its last move.
struct CorpusRow {
  const char *file;
  std::vector<size_t> plies;  // of each game
  const char *firstWhite;
};
// Prints the row as its file name in gtest's messages.
void PrintTo(const CorpusRow &row, std::ostream *out) { *out << row.file; }

class RealWorldFile : public testing::TestWithParam<CorpusRow> {};

TEST_P(RealWorldFile, EveryGameReadsWhole) {
  const CorpusRow &row = GetParam();
  // Binary mode keeps the file's bytes, CRLF and byte order mark included, as the reader would get
  // them from a file.
  std::ifstream in(std::string(KAVRIN_RECORDS_CORPUS) + "/" + row.file, std::ios::binary);
  ASSERT_TRUE(in) << row.file;
  std::stringstream bytes;
  bytes << in.rdbuf();
  const pgn::GameText read = pgn::readGameText(bytes.str());
  ASSERT_EQ(read.kind, pgn::GameText::Kind::Pgn) << read.error;
  ASSERT_EQ(read.games.size(), row.plies.size());
  // The Latin-1 file's name is expected in the file's own bytes, not converted.
  EXPECT_EQ(read.value(read.games[0].white), row.firstWhite);
  for (size_t i = 0; i < read.games.size(); ++i) {
    SCOPED_TRACE("game " + std::to_string(i));
    EXPECT_EQ(read.games[i].plies, row.plies[i]);
    EXPECT_EQ(read.games[i].note, "");
    // Every game in these files must also load into the engine whole, with as many moves as the
    // index counted.
    const pgn::PgnLoad load = pgn::loadPgn(read.game(i));
    EXPECT_TRUE(load.accepted && load.complete) << load.message;
    EXPECT_EQ(load.moves.size(), row.plies[i]);
  }
}

const CorpusRow CorpusRows[] = {
    {"twic.pgn", {40, 37, 32}, "Lindqvist,E"},
    {"chessbase.pgn", {40}, "Horvat, Goran"},
    {"lichess.pgn", {26, 20}, "sven_tampere"},
    {"setup.pgn", {20, 7}, "Endgame"},
    {"variations.pgn", {22}, "A"},
    {"crlf-bom.pgn", {37}, "Moreau,L"},
    {"latin1.pgn", {32}, "M\xFCller, J\xF6rg"},
    {"forum-paste.txt", {20}, ""},
};
// gtest names take only letters, digits and underscores, so crlf-bom.pgn becomes crlf_bom_pgn.
INSTANTIATE_TEST_SUITE_P(Corpus, RealWorldFile, testing::ValuesIn(CorpusRows), [](const auto &row) {
  std::string name = row.param.file;
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// Where one game ends and the next begins, and what a reader skips: games
// without a result token, comments and variations inside each other, result
// tokens and tag-like lines inside them, and texts that stop mid-comment.
struct ScanRow {
  const char *name;
  const char *text;
  std::vector<std::string> results;             // one per game
  std::vector<std::vector<std::string>> moves;  // the main line of each game
};

class PgnScanSplit : public testing::TestWithParam<ScanRow> {};

TEST_P(PgnScanSplit, FindsEachGameAndItsMainLine) {
  const ScanRow &row = GetParam();
  const std::vector<pgn::PgnEntry> games = pgn::scanPgn(row.text);
  ASSERT_EQ(games.size(), row.results.size());
  for (size_t i = 0; i < games.size(); ++i) {
    EXPECT_EQ(games[i].result, row.results[i]) << "game " << i;
    EXPECT_EQ(games[i].moves, row.moves[i]) << "game " << i;
    const pgn::PgnLoad load = pgn::loadPgn(games[i]);
    // Besides the split, each game's main line must load whole, so the moves the scanner kept are
    // playable.
    EXPECT_TRUE(load.complete) << "game " << i << ": " << load.message;
  }
}

// A tag section starts a new game even without a result before it. A result token ends a game, so
// "1. e4 1-0\n1. d4" is two games, and "1/2" is read as "1/2-1/2". A game with no result gets "*".
// Brackets, parentheses and result tokens inside comments, variations and ; comments are skipped,
// and an unclosed comment or variation ends the main line where it opens.
const ScanRow ScanRows[] = {
    {"TaggedGamesWithoutResults",
     "[Event \"A\"]\n\n1. e4 e5\n\n[Event \"B\"]\n\n1. d4 d5 2. c4\n",
     {"*", "*"},
     {{"e4", "e5"}, {"d4", "d5", "c4"}}},
    {"LastGameWithoutResult", "1. e4 1-0\n1. d4\n", {"1-0", "*"}, {{"e4"}, {"d4"}}},
    {"ShortDrawToken", "1. e4 1/2\n1. c4 0-1", {"1/2-1/2", "0-1"}, {{"e4"}, {"c4"}}},
    {"CommentsAndVariationsNested",
     "1. e4 (1. d4 {a ) inside} d5 (1... Nf6 ; a ) here\n2. c4 (2. Nf3 (2. g3)))) 1... e5 {a ( inside} 2. Nf3 *",
     {"*"},
     {{"e4", "e5", "Nf3"}}},
    {"ResultTokensInsideCommentAndVariation",
     "1. e4 {1-0 would be too soon} e5 (1... c5 2. Nf3 0-1) 2. Nf3 ; 1-0\n1/2-1/2",
     {"1/2-1/2"},
     {{"e4", "e5", "Nf3"}}},
    {"TagLikeLineInAComment", "[Event \"A\"]\n\n1. e4 {\n[Event \"not a tag\"]\n} e5 *", {"*"}, {{"e4", "e5"}}},
    {"UnclosedComment", "1. e4 e5 {never closed 2. Nf3", {"*"}, {{"e4", "e5"}}},
    {"UnclosedVariation", "1. e4 (1. d4 d5 2. c4", {"*"}, {{"e4"}}},
};
INSTANTIATE_TEST_SUITE_P(Games, PgnScanSplit, testing::ValuesIn(ScanRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A comment or variation left open ends at the next tag section: the game
// after it is read whole, and the game it is in says where it was opened.
struct UnclosedRow {
  const char *name;
  const char *text;
  std::vector<std::string> firstMoves;
  const char *note;
  std::vector<std::string> secondMoves;
};
void PrintTo(const UnclosedRow &row, std::ostream *out) { *out << row.name; }

class PgnUnclosed : public testing::TestWithParam<UnclosedRow> {};

// The first game keeps the moves before the open comment or variation and carries a note naming
// its line; loading it is still complete, with the note as its message. The second game, after the
// tag section the open text ran into, reads whole with no note.
TEST_P(PgnUnclosed, EndsAtTheNextTagSection) {
  const UnclosedRow &row = GetParam();
  const pgn::GameText read = pgn::readGameText(row.text);
  ASSERT_EQ(read.games.size(), 2u) << read.error;
  EXPECT_EQ(read.game(0).moves, row.firstMoves);
  EXPECT_EQ(read.games[0].note, row.note);
  EXPECT_EQ(read.game(1).moves, row.secondMoves);
  EXPECT_EQ(read.games[1].note, "");
  const pgn::PgnLoad first = pgn::loadPgn(read.game(0));
  EXPECT_TRUE(first.complete);
  EXPECT_EQ(first.message, row.note);
  const pgn::PgnLoad second = pgn::loadPgn(read.game(1));
  EXPECT_TRUE(second.complete && second.message.empty()) << second.message;
  EXPECT_EQ(second.san, row.secondMoves);
}

const UnclosedRow UnclosedRows[] = {
    {"Comment",
     "[Event \"A\"]\n\n1. e4 {never closed e5 2. Nf3\n\n[Event \"B\"]\n[White \"Ann\"]\n\n1. d4 {fine} d5 2. c4 *\n",
     {"e4"},
     "The comment opened at line 3 is not closed; the game's moves end there.",
     {"d4", "d5", "c4"}},
    {"CommentWithCrLfAndNoBraceAfter",
     "[Event \"A\"]\r\n\r\n1. e4 e5\r\n2. Nf3 {never\r\nclosed\r\n[Event \"B\"]\r\n\r\n1. d4 d5 *\r\n",
     {"e4", "e5", "Nf3"},
     "The comment opened at line 4 is not closed; the game's moves end there.",
     {"d4", "d5"}},
    {"Variation",
     "[Event \"A\"]\n\n1. e4 (1. d4 d5 e5 2. Nf3\n[Event \"B\"]\n\n1. c4 e5 *",
     {"e4"},
     "The variation opened at line 3 is not closed; the game's moves end there.",
     {"c4", "e5"}},
    {"CommentInsideAVariation",
     "[Event \"A\"]\n\n1. e4 e5\n2. Nf3 (2. d4 {oops d5) Nc6\n\n[Event \"B\"]\n1. c4 {} e5 *",
     {"e4", "e5", "Nf3"},
     "The comment opened at line 4 is not closed; the game's moves end there. The variation opened at line 4 is not "
     "closed; the game's moves end there.",
     {"c4", "e5"}},
    {"GameWithoutTags",
     "1. e4 e5 {oops\n[Event \"B\"]\n1. d4 *",
     {"e4", "e5"},
     "The comment opened at line 1 is not closed; the game's moves end there.",
     {"d4"}},
};
INSTANTIATE_TEST_SUITE_P(Games, PgnUnclosed, testing::ValuesIn(UnclosedRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A reviewed game as files hold it: each move's [%eval] in its comment, the
// assessment as a NAG or a glyph on the move, the better line as a
// variation; the notes line up with the moves, and a game without any has none.
TEST(PgnScan, ReadsEachMovesEvalAssessmentAndAlternative) {
  // Four games: one fully annotated, one with no notes, one with values at the edges, and one
  // whose values carry a depth after a comma and whose first comment stands before any move.
  const std::vector<pgn::PgnEntry> games = pgn::scanPgn(
      "[White \"a\"]\n\n1. e4 { [%eval 0.31] } e5 {[%eval 0.28][%clk 0:05:00]} 2. Nf3 $1 Nc6?! 3. Bc4 "
      "{ a comment without a value } Bc5 4. c3 {[%eval 0.4]} Qg5 $4 {[%eval 5.62]} (4... Nf6 {good} 5. d4 "
      "(5. Ng5) exd4 $2) (4... d6) 5. Nxg5 {[%eval #-3]} 1-0\n\n"
      "[White \"b\"]\n\n1. d4 d5 *\n\n"
      "[White \"c\"]\n\n1. d4 {[%eval 123456789012345]} d5?? { [%eval\n-0.5 ] } *\n\n"
      "[White \"d\"]\n\n{[%eval 0.17,20]} 1. e4 {[%eval 0.31,18]} e5 {[%eval #-3,12]} 2. Nf3 {[%eval -1.05]} *\n");
  ASSERT_EQ(games.size(), 4u);
  const pgn::PgnEntry &game = games[0];
  ASSERT_EQ(game.moves.size(), 9u);
  // Notes run one per main-line ply, even where a ply has nothing attached.
  ASSERT_EQ(game.notes.size(), 9u);
  // Per ply, [%clk] and comments without [%eval] give no value. $1 gives NAG 1 and the ?! glyph
  // NAG 6, and a mate score such as #-3 stays as text. The alternative is only the first
  // variation's main line, so (5. Ng5) inside it and the second variation (4... d6) are left out.
  const struct {
    size_t ply;
    const char *eval;
    int nag;
    std::vector<std::string> alternative;
  } rows[] = {{0, "0.31", 0, {}}, {1, "0.28", 0, {}}, {2, "", 1, {}},    {3, "", 6, {}},
              {4, "", 0, {}},     {5, "", 0, {}},     {6, "0.4", 0, {}}, {7, "5.62", 4, {"Nf6", "d4", "exd4"}},
              {8, "#-3", 0, {}}};
  for (const auto &row : rows) {
    EXPECT_EQ(game.notes[row.ply].eval, row.eval) << row.ply;
    EXPECT_EQ(game.notes[row.ply].nag, row.nag) << row.ply;
    EXPECT_EQ(game.notes[row.ply].alternative, row.alternative) << row.ply;
  }
  EXPECT_TRUE(games[1].notes.empty());
  // A value too long to be one is none; a line break inside the command is a blank.
  ASSERT_EQ(games[2].notes.size(), 2u);
  EXPECT_EQ(games[2].notes[0].eval, "");
  EXPECT_EQ(games[2].notes[1].eval, "-0.5");
  EXPECT_EQ(games[2].notes[1].nag, 4);
  // The depth some programs write after the value is no part of it.
  EXPECT_EQ(games[3].startEval, "0.17");
  ASSERT_EQ(games[3].notes.size(), 3u);
  EXPECT_EQ(games[3].notes[0].eval, "0.31");
  EXPECT_EQ(games[3].notes[1].eval, "#-3");
  EXPECT_EQ(games[3].notes[2].eval, "-1.05");
}

TEST(PgnScan, TextWithoutAGameHoldsNone) {
  // Blank text, prose, and a lone comment or variation hold no game.
  for (const char *text : {"", "   \r\n", "Just some words about chess.", "{only a comment}", "(1. e4)"})
    EXPECT_TRUE(pgn::scanPgn(text).empty()) << text;
  // A tag alone is a game, with no moves.
  EXPECT_EQ(pgn::scanPgn("[Event \"x\"]").size(), 1u);
}

// Opened files and pasted texts: FEN or PGN by the content.
struct TextRow {
  const char *name;
  std::string text;
  pgn::GameText::Kind kind;
  const char *error;
};

class GameTextKind : public testing::TestWithParam<TextRow> {};

TEST_P(GameTextKind, IsToldByTheContent) {
  const TextRow &row = GetParam();
  const pgn::GameText read = pgn::readGameText(row.text);
  EXPECT_EQ(read.kind, row.kind);
  EXPECT_EQ(read.error, row.error);
  // Games are listed only for PGN, never for a FEN or a refused text.
  EXPECT_EQ(read.games.empty(), row.kind != pgn::GameText::Kind::Pgn);
}

// A byte order mark, leading blanks and CRLF around a FEN still make it a FEN. A FEN with a fault
// gives no kind and the FEN's own error, rather than being tried as PGN. The binary row passes its
// length (24) so the NUL byte stays in the text, which is then refused as not text.
const TextRow TextRows[] = {
    {"FenLine", "\xEF\xBB\xBF  r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1\r\n", pgn::GameText::Kind::Fen, ""},
    {"FenWithFault", "r3k2r/8/8/8/8/8/8/R3K2R w Kz - 0 1\n", pgn::GameText::Kind::None,
     "Invalid FEN: unknown castling letter 'z' (only K, Q, k, q or '-')."},
    {"PgnGame", "[Event \"x\"]\n\n1. e4 *\n", pgn::GameText::Kind::Pgn, ""},
    {"PgnWithFenTag", "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 *\n", pgn::GameText::Kind::Pgn, ""},
    {"Prose", "Nothing to see here.\n", pgn::GameText::Kind::None,
     "The text holds neither a FEN position nor a PGN game."},
    {"Binary", std::string("Kavrin stored game\0\x01\x02 e4", 24), pgn::GameText::Kind::None,
     "The file is not a text: it holds neither a FEN position nor a PGN game."},
};
INSTANTIATE_TEST_SUITE_P(Texts, GameTextKind, testing::ValuesIn(TextRows),
                         [](const auto &row) { return std::string(row.param.name); });

// Printable junk, the same every run: words, digits, brackets and signs.
std::string Junk(size_t size) {
  // The blanks and line breaks listed several times come up more often, since each position of the
  // alphabet is drawn alike.
  static constexpr std::string_view Alphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789       \n\n.,-+=/*![]\"#:?";
  std::string text;
  text.reserve(size);
  // A fixed start state gives the same text every run.
  uint32_t state = 12345;
  while (text.size() < size) {
    // A linear congruential step that wraps modulo 2^32 through uint32_t. The high bits are used
    // because the low bits of such a generator repeat with short periods.
    state = state * 1664525u + 1013904223u;
    text += Alphabet[(state >> 16) % Alphabet.size()];
  }
  return text;
}

// Pasted or opened text is a game only when it looks like one: a tag section,
// or movetext that starts a game and holds nothing but movetext. Each row
// lists the main lines read; none means the text is refused.
struct PastedRow {
  const char *name;
  std::string text;
  std::vector<std::vector<std::string>> games;
};
void PrintTo(const PastedRow &row, std::ostream *out) { *out << row.name; }

class PastedText : public testing::TestWithParam<PastedRow> {};

// A refused text gets the same error whatever it looked like; an accepted one lists each game's
// main line as written.
TEST_P(PastedText, IsAGameOnlyWhenItLooksLikeOne) {
  const PastedRow &row = GetParam();
  const pgn::GameText read = pgn::readGameText(row.text);
  if (row.games.empty()) {
    EXPECT_EQ(read.kind, pgn::GameText::Kind::None);
    EXPECT_EQ(read.error, "The text holds neither a FEN position nor a PGN game.");
    return;
  }
  ASSERT_EQ(read.kind, pgn::GameText::Kind::Pgn) << read.error;
  ASSERT_EQ(read.games.size(), row.games.size());
  for (size_t i = 0; i < read.games.size(); ++i) EXPECT_EQ(read.game(i).moves, row.games[i]) << "game " << i;
}

// Refused are numbered lists, a lone score, a single move quoted in a letter, JSON, bracketed
// references and 10 MiB of random characters. Accepted are numbered or bare movetext, comments and
// variations inside it, and a game between prose (the 12.Nf3 in the prose is not taken). Any
// tagged text is accepted too, even with a word among its moves or no moves. A glyph stays on its
// token (a6!?), while $1 after Bb5 is not part of it.
const PastedRow PastedRows[] = {
    {"MeetingNotes",
     "Meeting notes [draft]: 1. budget for 2027\n2. a4 paper and toner\n3. the website (ask Ben)\n",
     {}},
    {"FinalScore", "Final score was 1-0 for the home team.", {}},
    {"LetterWithAMove",
     "Dear Anna,\n\nthanks for the game. I think 12.Nf3 was my mistake; after it the knight was lost.\n\nBest, Tom\n",
     {}},
    {"EmailWithAnOpening", "Hi Bob,\n\nas I said on Friday, 1. e4 is the best move by test.\n\nCheers, Al\n", {}},
    {"ShoppingList", "Shopping list:\n1. eggs\n2. milk (2 l)\n3. a4 paper, 500 sheets\n4. e4 cables\n", {}},
    {"Json", "[{\"white\": \"Anna\", \"black\": \"Tom\", \"result\": \"1-0\"},\n {\"moves\": \"e4 e5\"}]\n", {}},
    {"ReferenceList",
     "References\n[1] Nimzowitsch, A. My System. 1925.\n[2] Euwe, M. Judgment and Planning in Chess, p. 12.\n",
     {}},
    {"TenMegabytesOfJunk", Junk(10 << 20), {}},
    {"NumberedTaglessGame", "1. e4 e5 2. Nf3 *", {{"e4", "e5", "Nf3"}}},
    {"BareMoves", "e4 e5 Nf3", {{"e4", "e5", "Nf3"}}},
    {"TaglessGameWithComments",
     "1. e4 {the king's pawn} e5 2. Nf3 {develops; 1-0 is far} Nc6 (2... d6 {Philidor}) 3. Bb5 $1 a6!? *",
     {{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6!?"}}},
    {"GameAfterProse",
     "I played 12.Nf3 yesterday and lost. Here is the game:\n\n1. e4 c5 2. Nf3 1-0\nThat was it.",
     {{"e4", "c5", "Nf3"}}},
    {"TaggedGameWithAWordInItsMoves", "[Event \"x\"]\n\n1. e4 hello *", {{"e4", "hello"}}},
    {"TagSectionAlone", "[Event \"x\"]\n[White \"Ann\"]\n", {{}}},
};
INSTANTIATE_TEST_SUITE_P(Texts, PastedText, testing::ValuesIn(PastedRows),
                         [](const auto &row) { return std::string(row.param.name); });

// A message quotes at most 40 characters of a token or field, however long
// it is in the file, and marks the cut with "…"; a UTF-8 letter is not split.
struct HugeRow {
  const char *name;
  std::string text;
  const char *message;  // "" where only the length is checked
};
void PrintTo(const HugeRow &row, std::ostream *out) { *out << row.name; }

class HugeToken : public testing::TestWithParam<HugeRow> {};

TEST_P(HugeToken, IsQuotedShort) {
  const HugeRow &row = GetParam();
  const pgn::GameText read = pgn::readGameText(row.text);
  // The message to check depends on the kind: a PGN game's is the load message of its first game,
  // and a refused text's is its error. A FEN that reads gives an empty message, which no row may
  // produce.
  const std::string message = read.kind == pgn::GameText::Kind::Pgn    ? pgn::loadPgn(read.game(0)).message
                              : read.kind == pgn::GameText::Kind::None ? read.error
                                                                       : "";
  EXPECT_NE(message.find("…"), std::string::npos) << message;
  // However long the token, the whole message stays within 200 bytes.
  EXPECT_LE(message.size(), 200u) << message;
  // Rows with an empty message check only the cut mark and the length.
  if (*row.message) {
    EXPECT_EQ(message, row.message);
  }
}

const std::string Mega(1 << 20, 'N');
// 100 letters é, each two bytes in UTF-8, 200 bytes in all.
const std::string Accents = [] {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "é";
  return text;
}();

// The quoted move is cut after 40 characters: 40 N of a million, or 40 é (80 bytes) of 100, never
// half a letter.
const HugeRow HugeRows[] = {
    {"Move", "[Event \"x\"]\n\n1. " + Mega + " e5 *",
     "Move 1 of White (NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN…) could not be played: it is not a move. No move of "
     "the "
     "game was read."},
    {"MoveOfLetters", "[Event \"x\"]\n\n1. e4 " + Accents + " *",
     "Move 1 of Black (éééééééééééééééééééé"
     "éééééééééééééééééééé…) "
     "could not be played: it is not a move. The game was read up to the move before it."},
    {"FenTagValue", "[Event \"x\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1 " + Mega + "\"]\n\n1. Kd2 *", ""},
    {"FenSideToMove", "4k3/8/8/8/8/8/8/4K3 " + Mega + " - - 0 1\n", ""},
    {"FenEnPassant", "4k3/8/8/8/8/8/8/4K3 w - " + Mega + " 0 1\n", ""},
    {"FenCounter", "4k3/8/8/8/8/8/8/4K3 w - - " + std::string(1 << 20, '7') + " 1\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Messages, HugeToken, testing::ValuesIn(HugeRows),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(Excerpt, CutsAfterFortyCharacters) {
  EXPECT_EQ(pgn::excerpt(""), "");
  // Exactly 40 characters are quoted whole with no mark; 41 lose the last one and gain "…".
  EXPECT_EQ(pgn::excerpt(std::string(40, 'a')), std::string(40, 'a'));
  EXPECT_EQ(pgn::excerpt(std::string(41, 'a')), std::string(40, 'a') + "…");
  // Forty letters of two bytes each, the forty-first not begun.
  EXPECT_EQ(pgn::excerpt(Accents), Accents.substr(0, 80) + "…");
}

TEST(PgnExport, RosterSetUpNumbersAndLines) {
  pgn::PgnGame game;
  game.tags = {{"White", "Quillon"},
               {"Black", "anna"},
               {"TimeControl", "40/7200"},
               {"Event", "Kavrin game"},
               {"Annotator", "back\\slash \"quote\"\nnewline"}};
  std::string error;
  // The game starts with Black to move at move 30, with three halfmoves already counted.
  ASSERT_TRUE(pgn::parseFen("4k3/8/8/8/8/8/8/R3K3 b Q - 3 30", game.start, error));
  // 24 plies, alternating Kd7 and Ra2, beginning with Black's move.
  for (int i = 0; i < 24; ++i) game.san.push_back(i % 2 ? "Ra2" : "Kd7");
  game.result = "1/2-1/2";
  const std::string text = pgn::exportPgn(game);
  const std::string head =
      "[Event \"Kavrin game\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"Quillon\"]\n"
      "[Black \"anna\"]\n[Result \"1/2-1/2\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 b Q - 3 30\"]\n"
      "[Annotator \"back\\\\slash \\\"quote\\\" newline\"]\n[TimeControl \"40/7200\"]\n\n30... Kd7 31. Ra2 Kd7";
  // Only the head is compared; the movetext runs on over further lines.
  EXPECT_EQ(text.substr(0, head.size()), head);
  std::istringstream lines(text);
  // Every line, tags and movetext alike, stays within 79 characters.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  // With Black first at 30..., odd plies are White's. The 24th ply (index 23) is White's move 30 +
  // 12 = 42, and the result follows it, then a blank line.
  EXPECT_NE(text.find("42. Ra2 1/2-1/2\n\n"), std::string::npos) << text;
}

// A game's own tags: the others in the order given, names the reader would
// not take back left out, and any value read back as it was given (a control
// character as a blank).
TEST(PgnExport, OwnTagsInTheirOrderAndReadBack) {
  // The value given for White and Annotator, and what the reader must find. Only the line break
  // and the tab change, each into a blank.
  const struct {
    const char *given, *readBack;
  } values[] = {{"plain", "plain"},
                {"say \"hi\"", "say \"hi\""},
                {"trailing \\", "trailing \\"},
                {"\\\"", "\\\""},
                {"] [Black \"x\"]", "] [Black \"x\"]"},
                {"{ not a comment } ; nor this", "{ not a comment } ; nor this"},
                {"two\nlines\ttab", "two lines tab"},
                {"", ""}};
  for (const auto &row : values) {
    pgn::PgnGame game;
    // Keeps the non-roster tags in the order given instead of the order export would choose.
    game.othersInOrder = true;
    // Left out on export are the names with a blank, a leading digit, a bracket or no characters,
    // and the second White. The Result value is replaced by the game's own result.
    game.tags = {{"White", row.given},
                 {"Zeta", "1"},
                 {"Annotator", row.given},
                 {"Bad Name", "x"},
                 {"9Lives", "x"},
                 {"Black", "bob"},
                 {"Alpha", "2"},
                 {"Result", "nonsense"},
                 {"White", "again"},
                 {"Tag]", "x"},
                 {"", "x"}};
    game.result = "0-1";
    const std::string text = pgn::exportPgn(game);
    const std::vector<pgn::PgnEntry> entries = pgn::scanPgn(text);
    ASSERT_EQ(entries.size(), 1u) << text;
    std::vector<std::string> names;
    for (const pgn::Tag &tag : entries[0].tags) names.push_back(tag.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Event", "Site", "Date", "Round", "White", "Black", "Result", "Zeta",
                                               "Annotator", "Alpha"}))
        << text;
    // An empty value of the roster is one not known.
    EXPECT_EQ(entries[0].tag("White"), *row.given ? row.readBack : "?") << text;
    EXPECT_EQ(entries[0].tag("Annotator"), row.readBack) << text;
    EXPECT_EQ(entries[0].tag("Result"), "0-1") << text;
    EXPECT_EQ(entries[0].result, "0-1") << text;
  }
}

// The result token of every game status, with either side to move: only the
// ends of a game give a result, and a mate is won by the side that moved.
// A review written as files write one, and read back the same: NAG, the
// value in a comment, the better line as a variation, Black's move numbered
// again after them, and every line within the limit.
TEST(PgnExport, NotesAfterTheirMovesReadBackTheSame) {
  pgn::PgnGame game;
  game.san = {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "c3", "Qg5", "Nxg5"};
  game.notes.resize(game.san.size());
  // Ply i's comment carries the value 0.i, so ply 0 reads back "0.0".
  for (size_t i = 0; i < game.san.size(); ++i) game.notes[i].comment = "[%eval 0." + std::to_string(i) + "]";
  game.notes[6].comment = "[%eval 0.40]";
  // The fields in order are NAG 4, the comment, and the better line written out as movetext.
  game.notes[7] = {4, "[%eval 5.62]", "4... Nf6 5. d4 exd4 6. cxd4 Bb4+ 7. Bd2 Bxd2+ 8. Nbxd2 d5 9. exd5 Nxd5 10. O-O"};
  // A } inside a comment would close it early; export writes it as ), as the check below expects.
  game.notes[8] = {0, "[%eval #-3] a } inside", ""};
  game.result = "1-0";
  const std::string text = pgn::exportPgn(game);
  std::string flat = text;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  // After White's move and its comment, Black's move is numbered 4... again, and its variation
  // also begins with 4....
  EXPECT_NE(flat.find("4. c3 {[%eval 0.40]} 4... Qg5 $4 {[%eval 5.62]} (4... Nf6 5. d4"), std::string::npos) << text;
  EXPECT_NE(flat.find("10. O-O) 5. Nxg5 {[%eval #-3] a ) inside} 1-0"), std::string::npos) << text;
  EXPECT_EQ(text.find(".\n"), std::string::npos) << "a move number on the line of its move\n" << text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

  const std::vector<pgn::PgnEntry> read = pgn::scanPgn(text);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].moves, game.san);
  ASSERT_EQ(read[0].notes.size(), game.san.size());
  EXPECT_EQ(read[0].notes[0].eval, "0.0");
  EXPECT_EQ(read[0].notes[7].eval, "5.62");
  EXPECT_EQ(read[0].notes[7].nag, 4);
  // The variation's twelve moves, Nf6 through O-O, come back as the alternative without move
  // numbers.
  EXPECT_EQ(read[0].notes[7].alternative.size(), 12u);
  EXPECT_EQ(read[0].notes[7].alternative.front(), "Nf6");
  EXPECT_EQ(read[0].notes[8].eval, "#-3");
  EXPECT_EQ(read[0].result, "1-0");
}

// A mate with White to move means Black gave it, so the result is 0-1. A draw status gives 1/2-1/2
// whoever moves. Statuses that end nothing, and 9, give "*".
TEST(PgnExport, ResultOfEveryStatus) {
  const struct {
    const char *name;
    uint8_t status;
    const char *whiteToMove, *blackToMove;
  } rows[] = {
      {"none", 0, "*", "*"},
      {"check", 1, "*", "*"},
      {"checkmate", 2, "0-1", "1-0"},
      {"stalemate", 3, "1/2-1/2", "1/2-1/2"},
      {"resignation offer", 4, "*", "*"},
      {"mate announced", 5, "*", "*"},
      {"fifty moves", 6, "1/2-1/2", "1/2-1/2"},
      {"repetition", 7, "1/2-1/2", "1/2-1/2"},
      {"no material", 8, "1/2-1/2", "1/2-1/2"},
      {"out of range", 9, "*", "*"},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(pgn::resultOfStatus(row.status, QUILLON_WHITE), row.whiteToMove) << row.name;
    EXPECT_EQ(pgn::resultOfStatus(row.status, QUILLON_BLACK), row.blackToMove) << row.name;
  }
}

// A folder of this test process's own under the temporary folder, made once:
// the same test may run at the same time in another build or checkout.
// It goes when the process ends.
const std::string &OwnFolder() {
  // A local static is built on the first call only, so every test shares one folder, and its
  // destructor runs at exit.
  struct Folder {
    Folder() {
      std::string pattern = testing::TempDir() + "/kavrin-records-XXXXXX";
      // mkdtemp replaces XXXXXX with unique characters and creates the folder. If it fails, path
      // stays empty and each call records the failure below.
      if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      // The error_code form of remove_all reports failure instead of throwing from a destructor.
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Folder folder;
  EXPECT_FALSE(folder.path.empty()) << "no folder of its own under " << testing::TempDir();
  return folder.path;
}

// Runs pgn-extract on a file; returns what it printed (errors and warnings)
// and writes its own copy of the games to `copy`.
std::string PgnExtract(const std::string &file, const std::string &copy) {
  const std::string log = file + ".log";
  // The paths are single-quoted for the shell. Standard output and error both go to the log, so an
  // empty log means pgn-extract said nothing.
  const std::string command =
      std::string(KAVRIN_PGN_EXTRACT) + " --quiet -s -o '" + copy + "' '" + file + "' >'" + log + "' 2>&1";
  // A nonzero exit status fails the test as well.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A game exported, accepted by pgn-extract without a word, written back by it
// with the same moves (it writes its own SAN, check signs included), and read
// back by our reader to the same moves.
void ExportCheckAndReadBack(const std::string &name, const pgn::Position &start,
                            const std::vector<MoveRecord> &records) {
  // The result comes from the engine's status, so the engine must hold the game of records when
  // this is called; each caller plays it there first. pgn-extract's copy must have the same moves,
  // so our SAN equals its own, and the same result. Our reader then loads our text, which plays it
  // into the engine again.
  SCOPED_TRACE(name);
  pgn::PgnGame game;
  game.tags = {{"Event", "Kavrin game"}, {"Site", "testhost"}, {"Date", "2026.12.16"},
               {"Round", "-"},           {"White", "Quillon"}, {"Black", "tester"}};
  game.start = start;
  game.san = pgn::sanOfGame(start, records);
  ASSERT_EQ(game.san.size(), records.size());
  int32_t mateIn = 0;
  game.result = pgn::resultOfStatus(GetChessStatus(&mateIn), GetPlayer());
  const std::string text = pgn::exportPgn(game);

  // Each file goes into the process's own folder, so runs at the same time do not clash.
  const std::string file = OwnFolder() + "/" + name + ".pgn";
  std::ofstream(file, std::ios::binary) << text;
  const std::string copy = file + ".copy";
  EXPECT_EQ(PgnExtract(file, copy), "");
  const std::vector<pgn::PgnEntry> theirs = pgn::scanPgn(ReadFile(copy));
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0].moves, game.san);
  EXPECT_EQ(theirs[0].result, game.result);

  const std::vector<pgn::PgnEntry> ours = pgn::scanPgn(text);
  ASSERT_EQ(ours.size(), 1u);
  const pgn::PgnLoad load = pgn::loadPgn(ours[0]);
  ASSERT_TRUE(load.accepted && load.complete) << load.message;
  EXPECT_EQ(load.start, start);
  EXPECT_EQ(load.san, game.san);
  ASSERT_EQ(load.moves.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records_test::Coordinates(load.moves[i]), records_test::Coordinates(records[i])) << i;
}

// Castling, en passant, a capturing promotion and a mate by double check.
const char *const PlayedGame =
    "e2e4 f7f5 e4e5 d7d5 e5d6 e8f7 d6c7 g8f6 c7d8q b8c6 g1f3 h7h6 f1c4 e7e6 e1g1 c6d8 f3e5 f7e8 c4b5 c8d7 e5d7 "
    "f6d7 d1h5 e8e7 b2b3 g7g5 h5g6 e7d6 c1b2 d6c7 b2h8 a7a6 b5e2 a8b8 h8c3 f5f4 e2g4 d8c6 g6e6 b8d8 c3f6 d7f6 "
    "e6f6 d8d7 f6f5 d7d8 f5f6 a6a5 a2a4 d8d7 b1c3 f8g7 f6e6 d7d2 c3b5 c7b6 a1d1 d2d1 f1d1 g7e5 g4h5 f4f3 h5f3 "
    "e5b8 e6e3 b6a6 f3e2 b8h2 g1h1 h2g1 b5c7";

TEST(PgnRoundTrip, GamePlayedThroughTheEngine) {
  const std::vector<MoveRecord> records = Play(PlayedGame);
  int32_t mateIn = 0;
  // Status 2 is checkmate, the status ResultOfEveryStatus scores as a win.
  ASSERT_EQ(GetChessStatus(&mateIn), 2);
  ExportCheckAndReadBack("played", pgn::initialPosition(), records);
  // The mate by double check, and the check and capture signs.
  const std::vector<std::string> san = pgn::sanOfGame(pgn::initialPosition(), records);
  EXPECT_EQ(san.back(), "Nc7#");
  // Ply 4 is e5d6, the en passant capture; ply 8 is the capturing promotion c7d8q; ply 14 is the
  // castling e1g1.
  EXPECT_EQ(san[4], "exd6");
  EXPECT_EQ(san[8], "cxd8=Q");
  EXPECT_EQ(san[14], "O-O");
}

TEST(PgnRoundTrip, GameFromASetUpPosition) {
  pgn::Position start;
  std::string error;
  // Castling is open on both sides and c6 can be taken en passant, which the first move d5c6 does.
  ASSERT_TRUE(pgn::parseFen("r3k2r/pp3ppp/8/2pP4/8/5N2/PP3PPP/R3K2R w KQkq c6 0 15", start, error));
  ASSERT_TRUE(pgn::setUpPosition(start).accepted);
  std::vector<MoveRecord> records;
  std::istringstream moves(
      "d5c6 e8g8 e1c1 a8c8 c1b1 c8c6 h1e1 f7f6 d1d2 h7h6 b2b3 a7a6 b1b2 h6h5 f3h4 c6c5 h4g6 f8f7 g6e7 g8h7 e7d5 "
      "h7h6 d5b6 c5c7 e1d1 g7g6 d2d3");
  for (std::string move; moves >> move;) {
    // The pattern holds only what the move string says; GetLastMove returns the full record the
    // engine made of it.
    const MoveRecord pattern = records_test::Pattern(move);
    ASSERT_EQ(SubmitMove(&pattern), QUILLON_OK) << move;
    records.emplace_back();
    GetLastMove(&records.back());
  }
  ExportCheckAndReadBack("setup", start, records);
}

TEST(PgnRoundTrip, GameFromAnOldFile) {
  // The old reader plays the file into the engine; its moves go out as PGN.
  const fixtures::PlayedGame played = fixtures::Play(fixtures::WholeGameMoves);
  // Every move of the fixture game was taken by the old reader.
  ASSERT_TRUE(played.refused.empty());
  const fixtures::Bytes bytes = fixtures::GameFile(played.records, 5);
  GameFileContent content;
  std::string error;
  ASSERT_TRUE(ParseGameFile(bytes.data(), bytes.size(), content, error)) << error;
  std::vector<MoveRecord> listed;
  // ApplyGameFile hands the stored moves to the callback; the flag it passes is not needed here.
  ApplyGameFile(content, [&](const MoveRecord &move, bool) { listed.push_back(move); });
  ASSERT_EQ(listed.size(), played.records.size());
  ExportCheckAndReadBack("oldfile", pgn::initialPosition(), listed);
}

TEST(PgnRoundTrip, CheckHiddenByTheRepetitionStatus) {
  // A perpetual check: the third time round the engine reports the
  // repetition, not the check, and the sign must still come out.
  pgn::Position start;
  std::string error;
  ASSERT_TRUE(pgn::parseFen("7k/8/8/8/8/8/8/K2Q4 w - - 0 1", start, error));
  pgn::setUpPosition(start);
  std::vector<MoveRecord> records;
  std::istringstream moves("d1d4 h8h7 d4d3 h7h8 d3d4 h8h7 d4d3 h7h8 d3d4");
  for (std::string move; moves >> move;) {
    const MoveRecord pattern = records_test::Pattern(move);
    ASSERT_EQ(SubmitMove(&pattern), QUILLON_OK) << move;
    records.emplace_back();
    GetLastMove(&records.back());
  }
  int32_t mateIn = 0;
  // After Qd4+ at plies 1, 5 and 9, the same position stands for the third time, and status 7 is
  // repetition.
  ASSERT_EQ(GetChessStatus(&mateIn), 7);
  const std::vector<std::string> san = pgn::sanOfGame(start, records);
  // sanOfGame finds each check itself, so every queen move keeps its + even though the engine's
  // last status says repetition.
  EXPECT_EQ(san, (std::vector<std::string>{"Qd4+", "Kh7", "Qd3+", "Kh8", "Qd4+", "Kh7", "Qd3+", "Kh8", "Qd4+"}));
  // The engine has the whole game again, repetitions included.
  EXPECT_EQ(GetChessStatus(&mateIn), 7);
}

}  // namespace
