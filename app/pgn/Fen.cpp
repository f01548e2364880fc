/*
 * Reads FEN text into a Position, checks that the position could arise in play, writes a Position
 * back as FEN and plays one MoveRecord onto a Position. parseFen runs readFenFields, which only
 * parses the fields, and then checkPosition, which checks the board, the castling and en-passant
 * fields, the counters and finally the checks on the side to move; `position` is assigned only
 * when both pass. Squares are numbered 0 to 63 inside this file and turned into offsets in a Board
 * through boardOffset, with the piece byte at that offset and its colour byte right after it.
 */
#include "Fen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pgn {

namespace {

// The index of a letter is the piece code stored on the board; the '.' at index 0 is refused when
// parsing and never written, since code 0 is skipped as empty.
constexpr std::string_view PieceLetters = ".KQRBNP";

// Squares inside this unit: file + 8 * rank, a1 = 0, h8 = 63.
constexpr int squareOf(int file, int rank) { return rank * 8 + file; }
constexpr int fileOf(int square) { return square % 8; }
constexpr int rankOf(int square) { return square / 8; }

// Both readers go through boardOffset, so a square's piece and colour always come from the same
// pair of bytes.
uint8_t pieceAt(const Board &board, int square) { return board[boardOffset(fileOf(square), rankOf(square))]; }
uint8_t colourAt(const Board &board, int square) { return board[boardOffset(fileOf(square), rankOf(square)) + 1]; }
void put(Board &board, int square, uint8_t piece, uint8_t colour) {
  board[boardOffset(fileOf(square), rankOf(square))] = piece;
  // An emptied square gets colour 0, so two boards holding the same pieces compare equal byte for
  // byte.
  board[boardOffset(fileOf(square), rankOf(square)) + 1] = piece == QUILLON_EMPTY ? 0 : colour;
}
bool holds(const Board &board, int square, uint8_t piece, uint8_t colour) {
  return pieceAt(board, square) == piece && colourAt(board, square) == colour;
}

// For example, square 44 is file 4 and rank 5, which gives "e6".
std::string squareName(int square) {
  return {static_cast<char>('a' + fileOf(square)), static_cast<char>('1' + rankOf(square))};
}
const char *sideName(uint8_t colour) { return colour == QUILLON_WHITE ? "White" : "Black"; }

// The king and rook squares behind each right, in CastlingRight bit order.
struct RightSquares {
  uint8_t right;
  uint8_t colour;
  int king;
  int rook;
  char letter;
};
// squareOf gives the numbers, e.g. the white king on e1 is 4, and the rook for the long right sits
// on a1, 0. The order fixes the order of the letters in writeFen: K, Q, k, q.
constexpr RightSquares Rights[4] = {
    {WhiteShort, QUILLON_WHITE, 4, 7, 'K'},
    {WhiteLong, QUILLON_WHITE, 4, 0, 'Q'},
    {BlackShort, QUILLON_BLACK, 60, 63, 'k'},
    {BlackLong, QUILLON_BLACK, 60, 56, 'q'},
};

// The square a double step skipped, and the square of the pawn that made it.
int enPassantSquare(const Position &p) { return squareOf(p.enPassantFile - 1, p.side == QUILLON_WHITE ? 5 : 2); }
// With enPassantFile 5 (the e-file, counted from 1) and White to move, the skipped square is
// squareOf(4, 5) = 44 (e6) and the black pawn stands on squareOf(4, 4) = 36 (e5). File 0 means no
// square, so callers test it first.
int enPassantPawnSquare(const Position &p) { return squareOf(p.enPassantFile - 1, p.side == QUILLON_WHITE ? 4 : 3); }

// Always returns false, so a caller can write `return fail(...)` in one step.
bool fail(std::string &error, std::string message) {
  error = "Invalid FEN: " + std::move(message);
  return false;
}

// Splits the text into blank-separated fields.
std::vector<std::string_view> fieldsOf(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  // Runs of spaces, tabs and line ends count as one break, and blanks at either end give no empty
  // field.
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    const size_t start = i;
    while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

bool parsePlacement(std::string_view field, Board &board, std::string &error) {
  // The placement begins at rank 8 (index 7) and works down, so each '/' moves to the rank below.
  int rank = 7;
  int file = 0;
  for (const char c : field) {
    if (c == '/') {
      // Each rank must be filled exactly before the slash, e.g. "4P2/" sums to 7 and is refused.
      if (file != 8) return fail(error, "rank " + std::to_string(rank + 1) + " does not have 8 squares");
      if (--rank < 0) return fail(error, "the placement has more than 8 ranks");
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return fail(error, "rank " + std::to_string(rank + 1) + " has more than 8 squares");
    } else {
      // Only ASCII lower case is lifted; the case that was typed then gives the colour, upper case
      // for White.
      const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      const size_t code = PieceLetters.find(upper);
      // Digits 0 and 9 end up here too and are refused as unknown letters.
      if (code == std::string_view::npos || code == 0)
        return fail(error, std::string("unknown piece letter '") + c + "' in the placement");
      if (file >= 8) return fail(error, "rank " + std::to_string(rank + 1) + " has more than 8 squares");
      put(board, squareOf(file, rank), static_cast<uint8_t>(code), c == upper ? QUILLON_WHITE : QUILLON_BLACK);
      ++file;
    }
  }
  // Fewer than 8 ranks leaves `rank` above 0, and a short last rank leaves `file` below 8.
  if (rank != 0 || file != 8) return fail(error, "the placement does not describe 8 ranks of 8 squares");
  return true;
}

// The board must be one the engine holds (SetBoard refuses anything else).
bool checkBoard(const Board &board, std::string &error) {
  // Colour bytes of empty squares are not checked, since put writes 0 there.
  for (int square = 0; square < 64; ++square)
    if (pieceAt(board, square) != QUILLON_EMPTY && colourAt(board, square) > QUILLON_BLACK)
      return fail(error, "the piece on " + squareName(square) + " is neither white nor black");
  for (const uint8_t colour : {QUILLON_WHITE, QUILLON_BLACK}) {
    int kings = 0;
    int pieces = 0;
    for (int square = 0; square < 64; ++square) {
      if (pieceAt(board, square) == QUILLON_EMPTY || colourAt(board, square) != colour) continue;
      // Piece codes above QUILLON_PAWN have no letter in PieceLetters.
      if (pieceAt(board, square) > QUILLON_PAWN) return fail(error, "an unknown piece stands on " + squareName(square));
      ++pieces;
      kings += pieceAt(board, square) == QUILLON_KING;
      // A pawn on the first or last rank is refused whatever its colour.
      if (pieceAt(board, square) == QUILLON_PAWN && (rankOf(square) == 0 || rankOf(square) == 7))
        return fail(error, std::string("a ") + (colour == QUILLON_WHITE ? "white" : "black") + " pawn stands on " +
                               squareName(square));
    }
    const std::string name = colour == QUILLON_WHITE ? "White" : "Black";
    // Exactly one king per side; checkChecks and inCheck search for it.
    if (kings != 1) return fail(error, name + " has " + std::to_string(kings) + " kings instead of one");
    if (pieces > 16) return fail(error, name + " has " + std::to_string(pieces) + " pieces, more than 16");
  }
  return true;
}

// The check rules below see the board as (file, rank) steps.
struct Step {
  int file;
  int rank;
};
constexpr Step Orthogonal[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step Diagonal[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Step KnightJumps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// The square one step from `square`, or -1 off the board.
int stepFrom(int square, Step step) {
  // Off-board steps give -1, which ends each slide in the loops below; without the test the file
  // would wrap onto the next rank.
  const int file = fileOf(square) + step.file;
  const int rank = rankOf(square) + step.rank;
  return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? squareOf(file, rank) : -1;
}

// A queen matches both kinds of line, a rook only straight lines and a bishop only diagonals.
bool movesAlong(uint8_t piece, bool diagonal) {
  return piece == QUILLON_QUEEN || piece == (diagonal ? QUILLON_BISHOP : QUILLON_ROOK);
}
bool isSlider(uint8_t piece) { return movesAlong(piece, false) || movesAlong(piece, true); }

// The pieces of `by` that give check to the king on `king`. A king gives
// none: two kings side by side are the other check rule's fault.
std::vector<int> checkersOf(const Board &board, int king, uint8_t by) {
  // Slides out from the king along each of the eight lines; only the first piece met can check
  // along that line.
  std::vector<int> checkers;
  for (const bool diagonal : {false, true}) {
    for (const Step step : diagonal ? Diagonal : Orthogonal) {
      int square = stepFrom(king, step);
      while (square >= 0 && pieceAt(board, square) == QUILLON_EMPTY) square = stepFrom(square, step);
      if (square >= 0 && colourAt(board, square) == by && movesAlong(pieceAt(board, square), diagonal))
        checkers.push_back(square);
    }
  }
  for (const Step jump : KnightJumps) {
    const int square = stepFrom(king, jump);
    if (square >= 0 && holds(board, square, QUILLON_KNIGHT, by)) checkers.push_back(square);
  }
  // A pawn takes towards the king from one rank behind it, as `by` moves.
  const int behind = by == QUILLON_WHITE ? -1 : 1;
  // For `by` White, the checking pawn stands one rank below the king on a file beside it.
  for (const int file : {-1, 1}) {
    const int square = stepFrom(king, {file, behind});
    if (square >= 0 && holds(board, square, QUILLON_PAWN, by)) checkers.push_back(square);
  }
  // Sorted by square, so the error message names the two squares in a fixed order.
  std::sort(checkers.begin(), checkers.end());
  return checkers;
}

// The empty squares between a checking slider and the king; none for a
// pawn or knight, whose check nothing can block.
std::vector<int> lineBetween(const Board &board, int checker, int king) {
  std::vector<int> squares;
  // A non-slider that checks stands next to the king or a knight's jump away, so no square lies
  // between.
  if (!isSlider(pieceAt(board, checker))) return squares;
  const int files = fileOf(king) - fileOf(checker);
  const int ranks = rankOf(king) - rankOf(checker);
  // The step is the sign of each difference: a rook on a1 checking a king on a5 steps (0, 1) and
  // gives a2, a3 and a4. The checker always lies on a straight or diagonal line to the king, so
  // the loop reaches it.
  const Step step{(files > 0) - (files < 0), (ranks > 0) - (ranks < 0)};
  for (int square = stepFrom(checker, step); square != king; square = stepFrom(square, step)) squares.push_back(square);
  return squares;
}

// Every square the piece on `square` may have come from in the move just
// made (more rather than fewer: a square too many only lets a position pass).
std::vector<int> originsOf(const Board &board, int square) {
  // Only the piece's own kind of move is followed back; a king gives no origins.
  std::vector<int> origins;
  const uint8_t piece = pieceAt(board, square);
  const uint8_t colour = colourAt(board, square);
  // Moving back means rank -1 for White and +1 for Black.
  const int back = colour == QUILLON_WHITE ? -1 : 1;
  const auto add = [&](Step step) {
    const int origin = stepFrom(square, step);
    if (origin >= 0) origins.push_back(origin);
  };
  // A pawn's step, double step and capture (en passant's taken pawn stood on
  // the step's square); a promoted piece's pawn came the same ways.
  const bool promoted = piece != QUILLON_PAWN && rankOf(square) == (colour == QUILLON_WHITE ? 7 : 0);
  // A piece other than a pawn on its side's last rank may have been a pawn a move before, so pawn
  // origins are added for it.
  if (piece == QUILLON_PAWN || promoted) {
    for (const int file : {-1, 0, 1}) add({file, back});
    // Rank index 3 (the fourth rank) for White, or 4 for Black, is where a double step ends, so
    // the start two ranks back is added.
    if (piece == QUILLON_PAWN && rankOf(square) == (colour == QUILLON_WHITE ? 3 : 4)) add({0, 2 * back});
  }
  if (piece == QUILLON_KNIGHT)
    for (const Step jump : KnightJumps) add(jump);
  // A slider may have come from any empty square along its lines, up to the first occupied one.
  for (const bool diagonal : {false, true}) {
    if (!movesAlong(piece, diagonal)) continue;
    for (const Step step : diagonal ? Diagonal : Orthogonal)
      for (int origin = stepFrom(square, step); origin >= 0 && pieceAt(board, origin) == QUILLON_EMPTY;
           origin = stepFrom(origin, step))
        origins.push_back(origin);
  }
  return origins;
}

bool meets(const std::vector<int> &squares, const std::vector<int> &others) {
  // True when any square of the first list also appears in the second.
  return std::any_of(squares.begin(), squares.end(),
                     [&](int square) { return std::find(others.begin(), others.end(), square) != others.end(); });
}

// Whether one move of the side that has just moved can give both checks. A
// pawn's or knight's check is given only by the piece that has just arrived;
// a slider's also by a piece leaving its line. So either one checker arrived
// from the other's line, or an en-passant capture left two lines at once:
// the taking pawn's square and the taken one's. Castling uncovers no line.
bool oneMoveGives(const Board &board, int king, int first, int second) {
  // Each line is empty for a pawn or knight, and then nothing can arrive from it or be uncovered
  // on it.
  const std::vector<int> firstLine = lineBetween(board, first, king);
  const std::vector<int> secondLine = lineBetween(board, second, king);
  // The first case: one checker arrived from a square on the other checker's line, opening that
  // line as it came.
  if (meets(originsOf(board, first), secondLine) || meets(originsOf(board, second), firstLine)) return true;
  const uint8_t mover = colourAt(board, first);
  const int back = mover == QUILLON_WHITE ? -1 : 1;
  // The second case looks for a capturing pawn of the mover on the sixth rank (or the third for
  // Black) whose taken pawn and starting square lie one on each line.
  for (int square = 0; square < 64; ++square) {
    if (!holds(board, square, QUILLON_PAWN, mover) || rankOf(square) != (mover == QUILLON_WHITE ? 5 : 2)) continue;
    // The taken pawn stood one rank back from the taker, on the same file.
    const std::vector<int> taken{stepFrom(square, {0, back})};
    std::vector<int> left;
    // The taker came from one of the two squares diagonally behind it.
    for (const int file : {-1, 1})
      if (const int from = stepFrom(square, {file, back}); from >= 0) left.push_back(from);
    if ((meets(taken, firstLine) && meets(left, secondLine)) || (meets(left, firstLine) && meets(taken, secondLine)))
      return true;
  }
  return false;
}

// No move gives more than two checks, nor two that it cannot give at once.
bool checkChecks(const Position &position, std::string &error) {
  const Board &board = position.board;
  // checkBoard has already found exactly one king of each side, so this search ends.
  int king = 0;
  while (!holds(board, king, QUILLON_KING, position.side)) ++king;
  // The checks come from the side that has just moved, taken as `position.side ^ 1`.
  const std::vector<int> checkers = checkersOf(board, king, position.side ^ 1);
  const std::string side = sideName(position.side);
  if (checkers.size() > 2) {
    // Indexed from three checkers; with three, `count` is 0 and the word is "three".
    static const char *const Counts[] = {"three", "four",   "five",   "six",      "seven",    "eight",   "nine",
                                         "ten",   "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen"};
    const size_t count = checkers.size() - 3;
    error = "Illegal position: " + side + " is in check from " +
            (count < std::size(Counts) ? Counts[count] : std::to_string(checkers.size())) + " pieces";
    return false;
  }
  // Two checks pass only when some single move by the other side could give both.
  if (checkers.size() == 2 && !oneMoveGives(board, king, checkers[0], checkers[1])) {
    error = "Illegal position: " + side + " is in check from " + squareName(checkers[0]) + " and " +
            squareName(checkers[1]) + ", and no single move gives both";
    return false;
  }
  return true;
}

// A counter of at most six digits.
bool parseCounter(std::string_view field, const char *what, int &value, std::string &error) {
  // Six digits at most, so the value stays at or below 999999 and cannot overflow an int; a sign
  // or an empty field is refused.
  if (field.empty() || field.size() > 6 ||
      !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return fail(error, std::string("the ") + what + " '" + excerpt(field) + "' is not a number from 0 to 999999");
  value = 0;
  for (const char c : field) value = value * 10 + (c - '0');
  return true;
}

}  // namespace

// Cuts long text for error messages at 40 characters, counting a UTF-8 lead byte with its
// continuation bytes as one.
std::string excerpt(std::string_view text) {
  constexpr size_t Characters = 40;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte 10xxxxxx goes on the character before it.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // At the 41st character, the text up to it is kept and "…" is added, so a multi-byte character
    // is never split.
    if (++characters > Characters) return std::string(text.substr(0, i)) + "\u2026";
  }
  return std::string(text);
}

// The error from parseFen is not used here.
Position initialPosition() {
  Position position;
  std::string error;
  parseFen(InitialFen, position, error);
  return position;
}

// The clocks and move number are not compared, so the start position with other counters still
// counts as the initial setup.
bool isInitialSetup(const Position &position) {
  const Position initial = initialPosition();
  return position.board == initial.board && position.side == initial.side && position.castling == initial.castling &&
         position.enPassantFile == 0;
}

// Only the fields are read here; whether the position is legal is left to checkPosition. Fields
// after the placement may be left out, and those left out keep the values a default Position
// holds.
bool readFenFields(std::string_view text, Position &position, std::string &error) {
  const std::vector<std::string_view> fields = fieldsOf(text);
  if (fields.empty()) return fail(error, "the text is empty");
  // More than six fields is an error; the seventh is quoted.
  if (fields.size() > 6) return fail(error, "unexpected text '" + excerpt(fields[6]) + "' after the move number");

  // Built in a local, so `position` is left as it was on any failure.
  Position result;
  if (!parsePlacement(fields[0], result.board, error)) return false;

  // Side to move.
  if (fields.size() < 2) return fail(error, "the side to move is missing");
  // Upper case 'W' and 'B' are accepted as well.
  if (fields[1] == "w" || fields[1] == "W")
    result.side = QUILLON_WHITE;
  else if (fields[1] == "b" || fields[1] == "B")
    result.side = QUILLON_BLACK;
  else
    return fail(error, "the side to move must be 'w' or 'b', not '" + excerpt(fields[1]) + "'");

  // Castling: "-" or each of KQkq at most once.
  if (fields.size() > 2 && fields[2] != "-") {
    // Each letter is looked up in Rights, so any order of KQkq is accepted, but not a letter
    // twice.
    for (const char c : fields[2]) {
      const auto right =
          std::find_if(std::begin(Rights), std::end(Rights), [c](const auto &r) { return r.letter == c; });
      if (right == std::end(Rights))
        return fail(error, std::string("unknown castling letter '") + c + "' (only K, Q, k, q or '-')");
      if (result.castling & right->right) return fail(error, std::string("castling letter '") + c + "' given twice");
      result.castling |= right->right;
    }
  }

  // En passant: a square on the rank that a double step of the side not to move passes.
  if (fields.size() > 3 && fields[3] != "-") {
    // The en-passant square lies behind the pawn of the side not to move: rank 6 when White is to
    // move, rank 3 when Black is.
    const std::string_view field = fields[3];
    const char wantedRank = result.side == QUILLON_WHITE ? '6' : '3';
    if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || (field[1] != '3' && field[1] != '6'))
      return fail(error, "the en-passant field '" + excerpt(field) + "' is not '-' or a square on rank 3 or 6");
    // A square on the other rank is refused here with its own message, not with the general one
    // above.
    if (field[1] != wantedRank)
      return fail(error, "the en-passant square " + excerpt(field) + " does not fit " + sideName(result.side) +
                             " to move (it must be on rank " + wantedRank + ")");
    // Stored as a file from 1 to 8, e.g. "e6" gives 5, leaving 0 to mean no square.
    result.enPassantFile = static_cast<uint8_t>(field[0] - 'a' + 1);
  }

  // The clock and move number are checked in the same way, each up to 999999.
  if (fields.size() > 4 && !parseCounter(fields[4], "halfmove clock", result.halfmoveClock, error)) return false;
  if (fields.size() > 5) {
    if (!parseCounter(fields[5], "move number", result.fullmoveNumber, error)) return false;
    // Some programs write 0 for the first move.
    result.fullmoveNumber = std::max(result.fullmoveNumber, 1);
  }
  // Assigned only after every field has passed.
  position = result;
  return true;
}

// Takes any Position, not only one from readFenFields, so fields that the parser could never give
// are checked too.
bool checkPosition(const Position &position, std::string &error) {
  if (!checkBoard(position.board, error)) return false;
  if (position.side > QUILLON_BLACK) return fail(error, "the side to move is neither White nor Black");
  // Any bit outside the four rights fails.
  if (position.castling > (WhiteShort | WhiteLong | BlackShort | BlackLong))
    return fail(error, "the castling rights name no right of either side");
  // Each right needs its king and rook still on their first squares, e.g. 'K' needs the king on e1
  // and a rook on h1.
  for (const RightSquares &r : Rights) {
    if (!(position.castling & r.right)) continue;
    if (!holds(position.board, r.king, QUILLON_KING, r.colour) ||
        !holds(position.board, r.rook, QUILLON_ROOK, r.colour))
      return fail(error, std::string("castling right '") + r.letter + "' needs the " +
                             (r.colour == QUILLON_WHITE ? "white" : "black") + " king on " + squareName(r.king) +
                             " and a rook on " + squareName(r.rook));
  }
  // Done before the squares are worked out, so a file above 8 never reaches squareOf.
  if (position.enPassantFile > 8) return fail(error, "the en-passant file is not one of a to h");
  if (position.enPassantFile != 0) {
    // The pawn that made the double step belongs to the side that has just moved.
    const uint8_t mover = position.side ^ 1;
    const int skipped = enPassantSquare(position);
    // For Black as mover with e6 skipped (44), the start square is 52, e7; both it and the skipped
    // square must be empty.
    const int start = skipped + (mover == QUILLON_WHITE ? -8 : 8);
    if (!holds(position.board, enPassantPawnSquare(position), QUILLON_PAWN, mover) ||
        pieceAt(position.board, skipped) != QUILLON_EMPTY || pieceAt(position.board, start) != QUILLON_EMPTY)
      return fail(error, "the en-passant square " + squareName(skipped) + " needs a " +
                             (mover == QUILLON_WHITE ? "white" : "black") + " pawn on " +
                             squareName(enPassantPawnSquare(position)) + " with " + squareName(skipped) + " and " +
                             squareName(start) + " empty");
  }
  if (position.halfmoveClock < 0 || position.halfmoveClock > 999999 || position.fullmoveNumber < 1 ||
      position.fullmoveNumber > 999999)
    return fail(error, "a move counter lies outside 0 to 999999");
  // Run last, once the board is known to hold one king of each side.
  return checkChecks(position, error);
}

bool parseFen(std::string_view text, Position &position, std::string &error) {
  Position result;
  // Both stages write into `result`, so a failure leaves `position` as it was.
  if (!readFenFields(text, result, error) || !checkPosition(result, error)) return false;
  position = result;
  return true;
}

bool inCheck(const Position &position) {
  // Returns false when the side to move has no king.
  for (int king = 0; king < 64; ++king)
    if (holds(position.board, king, QUILLON_KING, position.side))
      return !checkersOf(position.board, king, position.side ^ 1).empty();
  return false;
}

std::string writePlacement(const Board &board) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t piece = pieceAt(board, squareOf(file, rank));
      // A code that has no letter is written as an empty square.
      if (piece == QUILLON_EMPTY || piece >= PieceLetters.size()) {
        ++empty;
        continue;
      }
      // Empty squares are written as one digit before the next piece, e.g. three empties and then
      // a black knight give "3n".
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = PieceLetters[piece];
      // The letter is upper case for White and lowered for any other colour.
      text += colourAt(board, squareOf(file, rank)) == QUILLON_WHITE ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    if (empty) text += static_cast<char>('0' + empty);
    // No slash after rank 1, the last one written.
    if (rank) text += '/';
  }
  return text;
}

std::string writeFen(const Position &position) {
  std::string text = writePlacement(position.board);
  text += position.side == QUILLON_WHITE ? " w " : " b ";
  // The rights come after "-" only when there are none, so the field is either "-" or letters in
  // KQkq order.
  if (position.castling == 0) text += '-';
  for (const RightSquares &r : Rights)
    if (position.castling & r.right) text += r.letter;
  text += ' ';
  // A file outside 1 to 8 is written as "-" and not as a square.
  if (position.enPassantFile >= 1 && position.enPassantFile <= 8)
    text += squareName(enPassantSquare(position));
  else
    text += '-';
  text += ' ' + std::to_string(position.halfmoveClock) + ' ' + std::to_string(position.fullmoveNumber);
  return text;
}

// Returns `before` unchanged when any square the move uses lies off the board.
Position positionAfter(const Position &before, const MoveRecord &move) {
  const auto onBoard = [](uint8_t file, uint8_t rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; };
  if (!onBoard(move.fromFile, move.fromRank) || !onBoard(move.toFile, move.toRank)) return before;
  // A special of 1 or 2 uses the first extra square, and 2 also uses the second.
  const bool twoSquares = move.special == 1 || move.special == 2;
  if (twoSquares && !onBoard(move.extra1File, move.extra1Rank)) return before;
  if (move.special == 2 && !onBoard(move.extra2File, move.extra2Rank)) return before;

  // The new board is a copy, while pieces are read from `before`, so squares already changed here
  // are never read back.
  Position after = before;
  const int from = squareOf(move.fromFile - 1, move.fromRank - 1);
  const int to = squareOf(move.toFile - 1, move.toRank - 1);
  const uint8_t piece = pieceAt(before.board, from);
  const uint8_t colour = colourAt(before.board, from);
  // A special of 1 counts as a capture even though `to` was empty.
  const bool capture = pieceAt(before.board, to) != QUILLON_EMPTY || move.special == 1;

  put(after.board, from, QUILLON_EMPTY, 0);
  // A special of 3 puts `move.piece` on the target in place of the piece that moved.
  put(after.board, to, move.special == 3 ? move.piece : piece, colour);
  // A special of 1 also empties the square the first extra field names.
  if (move.special == 1) put(after.board, squareOf(move.extra1File - 1, move.extra1Rank - 1), QUILLON_EMPTY, 0);
  if (move.special == 2) {
    // A special of 2 moves the piece on the first extra square to the second one, in the mover's
    // colour.
    const int rookFrom = squareOf(move.extra1File - 1, move.extra1Rank - 1);
    const int rookTo = squareOf(move.extra2File - 1, move.extra2Rank - 1);
    put(after.board, rookTo, pieceAt(before.board, rookFrom), colour);
    // The rook square is left alone when the rook did not move, or when `to` is that square, where
    // the moved piece now stands.
    if (rookFrom != rookTo && rookFrom != to) put(after.board, rookFrom, QUILLON_EMPTY, 0);
  }

  // A king or rook that leaves its square, or a piece taken there, ends the right.
  for (const RightSquares &r : Rights)
    if (from == r.king || from == r.rook || to == r.king || to == r.rook) after.castling &= ~r.right;

  // Only a pawn's two-rank move sets the en-passant file, e.g. e2 to e4 gives 5; any other move
  // clears it.
  const bool pawn = piece == QUILLON_PAWN;
  after.enPassantFile =
      pawn && std::abs(rankOf(to) - rankOf(from)) == 2 ? static_cast<uint8_t>(fileOf(from) + 1) : uint8_t{0};
  // Pawn moves and captures reset the clock to 0; every other move adds one.
  after.halfmoveClock = pawn || capture ? 0 : before.halfmoveClock + 1;
  // The move number goes up only after Black's move.
  if (before.side == QUILLON_BLACK) ++after.fullmoveNumber;
  // The side to move flips between the two colours through `^ 1`.
  after.side = before.side ^ 1;
  return after;
}

}  // namespace pgn
