#pragma once

// The debug positions behind the three caption-less tool buttons: positions
// read one by one from a test-suite text file, or the built-in position.
//
// A test suite is a text file in which a line holding the keyword "svfe"
// gives a position (svfe rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w) and
// the next line beginning with "srch" names it (its characters 6 to 14).
// Other lines are skipped. No Qt here, so the fuzz target can build it.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "quillon.h"

// Ranks 8 to 1, one blank between them, "-" for an empty square: the
// position after 1. e4 e5 2. Nf3, Black to move.
inline constexpr char BuiltInPosition[] = "rnbqkbnr pppp-ppp -------- ----p--- ----P--- -----N-- PPPP-PPP RNBQKB-R";

// The suite shipped beside the program.
inline constexpr char TestSuiteFileName[] = "kavrin-suite.txt";

// The next-test button's message when the suite has no further test.
inline constexpr char NextTestFailedText[] = "NextTest failed";
inline constexpr char NextTestFailedCaption[] = "##";

// K 1, Q 2, R 3, B 4, N 5, P 6 in either case; 0 for any other character.
uint8_t PieceCodeOf(char letter);

class TTestSuite {
 public:
  TTestSuite() = default;
  ~TTestSuite() { CloseTestSuite(); }
  TTestSuite(const TTestSuite &) = delete;
  TTestSuite &operator=(const TTestSuite &) = delete;

  // Fills ParsedBoard and ParsedSide from the text after the line's "svfe":
  // the placement of ranks 8 to 1 separated by "/" (letters for pieces, upper
  // case White, digits 1 to 8 for empty squares; letters other than KQRBNP
  // leave the square empty), blanks, then "w" or "b" in either case. False on
  // a line without the keyword, an unknown character, a piece placed off the
  // board or a missing side; ParsedBoard may then be half filled.
  bool ParsePositionLine(std::string_view line);

  // Opens the suite and reads its first test; false if it cannot be opened
  // (or is not a plain file) or holds no test.
  bool OpenTestSuite(const std::string &path);
  // The same for a stream already open; the suite closes it.
  bool OpenTestSuite(std::FILE *stream);
  // Reads the next position line and the identifier after it. False at the
  // end of the suite (which closes it) and on a position line that cannot be
  // parsed (the suite stays open, the next call goes on after that line).
  bool NextTest();
  void CloseTestSuite();
  bool IsOpen() const { return m_file != nullptr; }

  // Fills ParsedBoard from a board text in the form of BuiltInPosition, with
  // ParsedSide 1 (Black to move). False on a character other than a blank,
  // "-" or one of KQRBNP in either case, or a text that ends early.
  bool LoadBuiltInPosition(std::string_view text = BuiltInPosition);

  // SetBoard with what was parsed: 0 when the engine took the position.
  uint8_t SetParsedPosition() const { return SetBoard(ParsedSide, ParsedBoard.data()); }

  std::array<uint8_t, QUILLON_BOARD_BYTES> ParsedBoard{};
  uint8_t ParsedSide = 0;
  std::string TestId;  // at most nine characters

 private:
  std::FILE *m_file = nullptr;
};
