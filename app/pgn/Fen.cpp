#include "Fen.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace pgn {

namespace {

constexpr std::string_view PieceLetters = ".KQRBNP";

// Squares inside this unit: file + 8 * rank, a1 = 0, h8 = 63.
constexpr int squareOf(int file, int rank) { return rank * 8 + file; }
constexpr int fileOf(int square) { return square % 8; }
constexpr int rankOf(int square) { return square / 8; }

uint8_t pieceAt(const Board &board, int square) { return board[boardOffset(fileOf(square), rankOf(square))]; }
uint8_t colourAt(const Board &board, int square) { return board[boardOffset(fileOf(square), rankOf(square)) + 1]; }
void put(Board &board, int square, uint8_t piece, uint8_t colour) {
  board[boardOffset(fileOf(square), rankOf(square))] = piece;
  board[boardOffset(fileOf(square), rankOf(square)) + 1] = piece == QUILLON_EMPTY ? 0 : colour;
}
bool holds(const Board &board, int square, uint8_t piece, uint8_t colour) {
  return pieceAt(board, square) == piece && colourAt(board, square) == colour;
}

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
  const char *wing;
};
constexpr RightSquares Rights[4] = {
    {WhiteShort, QUILLON_WHITE, 4, 7, 'K', "kingside"},
    {WhiteLong, QUILLON_WHITE, 4, 0, 'Q', "queenside"},
    {BlackShort, QUILLON_BLACK, 60, 63, 'k', "kingside"},
    {BlackLong, QUILLON_BLACK, 60, 56, 'q', "queenside"},
};

// The rights the engine grants a board with no history: every king and rook
// on its start square.
uint8_t rightsOfBoard(const Board &board) {
  uint8_t rights = 0;
  for (const RightSquares &r : Rights)
    if (holds(board, r.king, QUILLON_KING, r.colour) && holds(board, r.rook, QUILLON_ROOK, r.colour)) rights |= r.right;
  return rights;
}

// The square a double step skipped, and the square of the pawn that made it.
int enPassantSquare(const Position &p) { return squareOf(p.enPassantFile - 1, p.side == QUILLON_WHITE ? 5 : 2); }
int enPassantPawnSquare(const Position &p) { return squareOf(p.enPassantFile - 1, p.side == QUILLON_WHITE ? 4 : 3); }

bool fail(std::string &error, std::string message) {
  error = "Invalid FEN: " + std::move(message);
  return false;
}

// Splits the text into blank-separated fields.
std::vector<std::string_view> fieldsOf(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    const size_t start = i;
    while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

bool parsePlacement(std::string_view field, Board &board, std::string &error) {
  int rank = 7;
  int file = 0;
  for (const char c : field) {
    if (c == '/') {
      if (file != 8) return fail(error, "rank " + std::to_string(rank + 1) + " does not have 8 squares");
      if (--rank < 0) return fail(error, "the placement has more than 8 ranks");
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return fail(error, "rank " + std::to_string(rank + 1) + " has more than 8 squares");
    } else {
      const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      const size_t code = PieceLetters.find(upper);
      if (code == std::string_view::npos || code == 0)
        return fail(error, std::string("unknown piece letter '") + c + "' in the placement");
      if (file >= 8) return fail(error, "rank " + std::to_string(rank + 1) + " has more than 8 squares");
      put(board, squareOf(file, rank), static_cast<uint8_t>(code), c == upper ? QUILLON_WHITE : QUILLON_BLACK);
      ++file;
    }
  }
  if (rank != 0 || file != 8) return fail(error, "the placement does not describe 8 ranks of 8 squares");
  return true;
}

// The board must be one the engine holds (SetBoard refuses anything else).
bool checkBoard(const Board &board, std::string &error) {
  for (const uint8_t colour : {QUILLON_WHITE, QUILLON_BLACK}) {
    int kings = 0;
    int pieces = 0;
    for (int square = 0; square < 64; ++square) {
      if (pieceAt(board, square) == QUILLON_EMPTY || colourAt(board, square) != colour) continue;
      ++pieces;
      kings += pieceAt(board, square) == QUILLON_KING;
      if (pieceAt(board, square) == QUILLON_PAWN && (rankOf(square) == 0 || rankOf(square) == 7))
        return fail(error, std::string("a ") + (colour == QUILLON_WHITE ? "white" : "black") + " pawn stands on " +
                               squareName(square));
    }
    const std::string name = colour == QUILLON_WHITE ? "White" : "Black";
    if (kings != 1) return fail(error, name + " has " + std::to_string(kings) + " kings instead of one");
    if (pieces > 16) return fail(error, name + " has " + std::to_string(pieces) + " pieces, more than 16");
  }
  return true;
}

// A counter of at most six digits.
bool parseCounter(std::string_view field, const char *what, int &value, std::string &error) {
  if (field.empty() || field.size() > 6 ||
      !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return fail(error, std::string("the ") + what + " '" + std::string(field) + "' is not a number from 0 to 999999");
  value = 0;
  for (const char c : field) value = value * 10 + (c - '0');
  return true;
}

}  // namespace

Position initialPosition() {
  Position position;
  std::string error;
  parseFen(InitialFen, position, error);
  return position;
}

bool isInitialSetup(const Position &position) {
  const Position initial = initialPosition();
  return position.board == initial.board && position.side == initial.side && position.castling == initial.castling &&
         position.enPassantFile == 0;
}

bool parseFen(std::string_view text, Position &position, std::string &error) {
  const std::vector<std::string_view> fields = fieldsOf(text);
  if (fields.empty()) return fail(error, "the text is empty");
  if (fields.size() > 6) return fail(error, "unexpected text '" + std::string(fields[6]) + "' after the move number");

  Position result;
  if (!parsePlacement(fields[0], result.board, error)) return false;
  if (!checkBoard(result.board, error)) return false;

  // Side to move.
  if (fields.size() < 2) return fail(error, "the side to move is missing");
  if (fields[1] == "w" || fields[1] == "W")
    result.side = QUILLON_WHITE;
  else if (fields[1] == "b" || fields[1] == "B")
    result.side = QUILLON_BLACK;
  else
    return fail(error, "the side to move must be 'w' or 'b', not '" + std::string(fields[1]) + "'");

  // Castling: "-" or each of KQkq at most once.
  if (fields.size() > 2 && fields[2] != "-") {
    for (const char c : fields[2]) {
      const auto right =
          std::find_if(std::begin(Rights), std::end(Rights), [c](const auto &r) { return r.letter == c; });
      if (right == std::end(Rights))
        return fail(error, std::string("unknown castling letter '") + c + "' (only K, Q, k, q or '-')");
      if (result.castling & right->right) return fail(error, std::string("castling letter '") + c + "' given twice");
      if (!holds(result.board, right->king, QUILLON_KING, right->colour) ||
          !holds(result.board, right->rook, QUILLON_ROOK, right->colour))
        return fail(error, std::string("castling right '") + c + "' needs the " +
                               (right->colour == QUILLON_WHITE ? "white" : "black") + " king on " +
                               squareName(right->king) + " and a rook on " + squareName(right->rook));
      result.castling |= right->right;
    }
  }

  // En passant: the square behind a pawn of the side that has just moved.
  if (fields.size() > 3 && fields[3] != "-") {
    const std::string_view field = fields[3];
    const char wantedRank = result.side == QUILLON_WHITE ? '6' : '3';
    if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || (field[1] != '3' && field[1] != '6'))
      return fail(error, "the en-passant field '" + std::string(field) + "' is not '-' or a square on rank 3 or 6");
    if (field[1] != wantedRank)
      return fail(error, "the en-passant square " + std::string(field) + " does not fit " + sideName(result.side) +
                             " to move (it must be on rank " + wantedRank + ")");
    result.enPassantFile = static_cast<uint8_t>(field[0] - 'a' + 1);
    const uint8_t mover = result.side ^ 1;
    const int skipped = enPassantSquare(result);
    const int start = skipped + (mover == QUILLON_WHITE ? -8 : 8);
    if (!holds(result.board, enPassantPawnSquare(result), QUILLON_PAWN, mover) ||
        pieceAt(result.board, skipped) != QUILLON_EMPTY || pieceAt(result.board, start) != QUILLON_EMPTY)
      return fail(error, "the en-passant square " + std::string(field) + " needs a " +
                             (mover == QUILLON_WHITE ? "white" : "black") + " pawn on " +
                             squareName(enPassantPawnSquare(result)) + " with " + squareName(skipped) + " and " +
                             squareName(start) + " empty");
  }

  if (fields.size() > 4 && !parseCounter(fields[4], "halfmove clock", result.halfmoveClock, error)) return false;
  if (fields.size() > 5) {
    if (!parseCounter(fields[5], "move number", result.fullmoveNumber, error)) return false;
    // Some programs write 0 for the first move.
    result.fullmoveNumber = std::max(result.fullmoveNumber, 1);
  }
  position = result;
  return true;
}

std::string writeFen(const Position &position) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t piece = pieceAt(position.board, squareOf(file, rank));
      if (piece == QUILLON_EMPTY || piece >= PieceLetters.size()) {
        ++empty;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = PieceLetters[piece];
      text += colourAt(position.board, squareOf(file, rank)) == QUILLON_WHITE ? letter
                                                                              : static_cast<char>(letter - 'A' + 'a');
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += position.side == QUILLON_WHITE ? " w " : " b ";
  if (position.castling == 0) text += '-';
  for (const RightSquares &r : Rights)
    if (position.castling & r.right) text += r.letter;
  text += ' ';
  if (position.enPassantFile >= 1 && position.enPassantFile <= 8)
    text += squareName(enPassantSquare(position));
  else
    text += '-';
  text += ' ' + std::to_string(position.halfmoveClock) + ' ' + std::to_string(position.fullmoveNumber);
  return text;
}

Position positionAfter(const Position &before, const MoveRecord &move) {
  const auto onBoard = [](uint8_t file, uint8_t rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; };
  if (!onBoard(move.fromFile, move.fromRank) || !onBoard(move.toFile, move.toRank)) return before;
  const bool twoSquares = move.special == 1 || move.special == 2;
  if (twoSquares && !onBoard(move.extra1File, move.extra1Rank)) return before;
  if (move.special == 2 && !onBoard(move.extra2File, move.extra2Rank)) return before;

  Position after = before;
  const int from = squareOf(move.fromFile - 1, move.fromRank - 1);
  const int to = squareOf(move.toFile - 1, move.toRank - 1);
  const uint8_t piece = pieceAt(before.board, from);
  const uint8_t colour = colourAt(before.board, from);
  const bool capture = pieceAt(before.board, to) != QUILLON_EMPTY || move.special == 1;

  put(after.board, from, QUILLON_EMPTY, 0);
  put(after.board, to, move.special == 3 ? move.piece : piece, colour);
  if (move.special == 1) put(after.board, squareOf(move.extra1File - 1, move.extra1Rank - 1), QUILLON_EMPTY, 0);
  if (move.special == 2) {
    const int rookFrom = squareOf(move.extra1File - 1, move.extra1Rank - 1);
    const int rookTo = squareOf(move.extra2File - 1, move.extra2Rank - 1);
    put(after.board, rookTo, pieceAt(before.board, rookFrom), colour);
    if (rookFrom != rookTo && rookFrom != to) put(after.board, rookFrom, QUILLON_EMPTY, 0);
  }

  // A king or rook that leaves its square, or a piece taken there, ends the right.
  for (const RightSquares &r : Rights)
    if (from == r.king || from == r.rook || to == r.king || to == r.rook) after.castling &= ~r.right;

  const bool pawn = piece == QUILLON_PAWN;
  after.enPassantFile =
      pawn && std::abs(rankOf(to) - rankOf(from)) == 2 ? static_cast<uint8_t>(fileOf(from) + 1) : uint8_t{0};
  after.halfmoveClock = pawn || capture ? 0 : before.halfmoveClock + 1;
  if (before.side == QUILLON_BLACK) ++after.fullmoveNumber;
  after.side = before.side ^ 1;
  return after;
}

// ---------------------------------------------------------------------------
// Setting a position up in the engine.
//
// The engine counts a king or rook as moved when some move since the game
// began arrived on its square, and allows en passant only right after the
// double step. So a right the FEN lacks is taken away by a move that arrives
// on the king's or rook's square, and an en-passant square is made by playing
// the double step. The position before those moves (the prepared position)
// is the FEN's board with each of the pieces that move standing one move
// back; the other side's moves in between are further such steps back
// ("waiting moves") of its pieces. No piece steps out and back, so no
// position of the preparation repeats the FEN's board; and the last move is,
// where possible, a capture of an extra piece placed on the mover's square,
// so the engine's fifty-move and repetition counts start afresh at the FEN.

namespace {

// One preparatory move: `piece` of `colour` goes from `from` to `to`, taking
// `taken` (of the other colour) when that is not empty.
struct Step {
  uint8_t colour = 0;
  uint8_t piece = 0;
  int from = 0;
  int to = 0;
  uint8_t taken = QUILLON_EMPTY;
};

// A move the preparation needs: a step back of the piece on `square`
// (-1: any piece of `colour` whose step back keeps the rights wanted); with
// `doubleStep`, the double step that made the en-passant square; with
// `closing`, the move that gave the check the side to move is in.
struct Role {
  uint8_t colour = 0;
  int square = -1;
  bool doubleStep = false;
  bool closing = false;
};

// Bounds the engine calls a set-up makes, whatever the position.
constexpr int MaxTrials = 1500;

class Preparation {
 public:
  explicit Preparation(const Position &position) : m_position(position) { findClosingMoves(); }

  // Tries to reach the position with the engine granting `rights` and, if
  // `doubleStep`, en passant on the FEN's square. On success the engine
  // stands at the position and `steps` holds what was played.
  bool reach(uint8_t rights, bool doubleStep, std::vector<Step> &steps) {
    const uint8_t granted = rightsOfBoard(m_position.board);
    const uint8_t toLose = granted & ~rights;
    if (toLose == 0 && !doubleStep) {
      steps.clear();
      return SetBoard(m_position.side, m_position.board.data()) == QUILLON_OK;
    }
    // Each colour loses its rights through moves onto some of its king and
    // rook squares; try the smallest sets of squares first.
    std::vector<std::vector<int>> choices[2];
    for (const uint8_t colour : {QUILLON_WHITE, QUILLON_BLACK})
      choices[colour] = squareChoices(colour, granted, toLose);
    for (const std::vector<int> &white : choices[QUILLON_WHITE]) {
      for (const std::vector<int> &black : choices[QUILLON_BLACK]) {
        std::vector<Role> roles;
        for (const int square : white) roles.push_back({QUILLON_WHITE, square, false});
        for (const int square : black) roles.push_back({QUILLON_BLACK, square, false});
        if (doubleStep) roles.push_back({static_cast<uint8_t>(m_position.side ^ 1), -1, true});
        if (search(roles, rights, steps)) return true;
        if (m_trials >= MaxTrials) return false;
      }
    }
    return false;
  }

 private:
  // When the side to move is in check, the last preparatory move must be one
  // that gave it: a step back of the checking piece, or of a piece that
  // stood on the checking line (a discovered check); for a double check, a
  // step back of either checker from the other's line. m_closing holds these
  // steps; m_checker is the square of a single checker, else -1.
  void findClosingMoves() {
    const uint8_t other = m_position.side ^ 1;
    const auto checks = [&](const Board &board) { return SetBoard(other, board.data()) == QUILLON_ATTACKS_KING; };
    if (!checks(m_position.board)) return;
    m_inCheck = true;
    std::vector<int> pieces;
    int king = -1;
    for (int square = 0; square < 64; ++square) {
      if (pieceAt(m_position.board, square) == QUILLON_EMPTY || colourAt(m_position.board, square) != other) continue;
      pieces.push_back(square);
    }
    for (int square = 0; square < 64; ++square)
      if (holds(m_position.board, square, QUILLON_KING, m_position.side)) king = square;
    const auto without = [&](std::initializer_list<int> squares) {
      Board board = m_position.board;
      for (const int square : squares) put(board, square, QUILLON_EMPTY, 0);
      return board;
    };
    // Kings give no check, and a board without one is no position at all.
    std::vector<int> attackers;
    for (const int square : pieces)
      if (pieceAt(m_position.board, square) != QUILLON_KING) attackers.push_back(square);
    std::vector<int> checkers;
    for (const int square : attackers)
      if (!checks(without({square}))) checkers.push_back(square);
    if (checkers.size() == 1) {
      m_checker = checkers.front();
      addStepsBack(m_checker, nullptr);
      const std::vector<int> line = between(m_checker, king);
      for (const int square : pieces)
        if (square != m_checker) addStepsBack(square, &line);
      return;
    }
    if (!checkers.empty()) return;
    for (size_t a = 0; a < attackers.size(); ++a) {
      for (size_t b = a + 1; b < attackers.size(); ++b) {
        if (checks(without({attackers[a], attackers[b]}))) continue;
        const std::vector<int> lineOfA = between(attackers[a], king);
        const std::vector<int> lineOfB = between(attackers[b], king);
        addStepsBack(attackers[a], &lineOfB);
        addStepsBack(attackers[b], &lineOfA);
        return;
      }
    }
  }

  // The squares strictly between two squares on a rank, file or diagonal.
  static std::vector<int> between(int from, int to) {
    std::vector<int> squares;
    const int df = fileOf(to) - fileOf(from);
    const int dr = rankOf(to) - rankOf(from);
    if (from == to || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))) return squares;
    const int sf = (df > 0) - (df < 0);
    const int sr = (dr > 0) - (dr < 0);
    for (int f = fileOf(from) + sf, r = rankOf(from) + sr; f != fileOf(to) || r != rankOf(to); f += sf, r += sr)
      squares.push_back(squareOf(f, r));
    return squares;
  }

  // Adds the steps back of the piece on `square` (only from `allowed`
  // squares, when given) to m_closing.
  void addStepsBack(int square, const std::vector<int> *allowed) {
    const uint8_t piece = pieceAt(m_position.board, square);
    const uint8_t colour = colourAt(m_position.board, square);
    std::vector<int> origins;
    if (piece == QUILLON_PAWN) {
      // One step straight back, or a capture from either side.
      const int from = square + (colour == QUILLON_WHITE ? -8 : 8);
      if (rankOf(from) == 0 || rankOf(from) == 7) return;
      for (const int side : {0, -1, 1}) {
        const int file = fileOf(from) + side;
        if (file >= 0 && file < 8 && pieceAt(m_position.board, squareOf(file, rankOf(from))) == QUILLON_EMPTY)
          origins.push_back(squareOf(file, rankOf(from)));
      }
    } else {
      origins = stepsBack(piece, square);
    }
    for (const int from : origins)
      if (!allowed || std::find(allowed->begin(), allowed->end(), from) != allowed->end())
        m_closing.push_back({colour, piece, from, square});
  }

  // The sets of the colour's king and rook squares whose being arrived on
  // takes away exactly the rights in `toLose`, smallest first.
  std::vector<std::vector<int>> squareChoices(uint8_t colour, uint8_t granted, uint8_t toLose) const {
    const RightSquares &shortRight = Rights[colour * 2];
    const RightSquares &longRight = Rights[colour * 2 + 1];
    const uint8_t mine = static_cast<uint8_t>((shortRight.right | longRight.right) & granted);
    const uint8_t lose = toLose & mine;
    std::vector<std::vector<int>> choices;
    if (lose == 0) return {{}};
    const int candidates[3] = {shortRight.king, shortRight.rook, longRight.rook};
    for (int mask = 1; mask < 8; ++mask) {
      std::vector<int> squares;
      uint8_t lost = 0;
      for (int i = 0; i < 3; ++i) {
        if (!(mask & (1 << i))) continue;
        squares.push_back(candidates[i]);
        if (i == 0) lost |= mine;
        if (i == 1) lost |= shortRight.right & mine;
        if (i == 2) lost |= longRight.right & mine;
      }
      if (lost == lose) choices.push_back(squares);
    }
    std::stable_sort(choices.begin(), choices.end(), [](const auto &a, const auto &b) { return a.size() < b.size(); });
    return choices;
  }

  // The squares from which `piece` on `square` could have arrived there by a
  // quiet move, on the FEN's board.
  std::vector<int> stepsBack(uint8_t piece, int square) const {
    static constexpr int KingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static constexpr int KnightSteps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
    std::vector<int> origins;
    const int file = fileOf(square);
    const int rank = rankOf(square);
    const auto empty = [&](int f, int r) {
      return f >= 0 && f < 8 && r >= 0 && r < 8 && pieceAt(m_position.board, squareOf(f, r)) == QUILLON_EMPTY;
    };
    if (piece == QUILLON_KING || piece == QUILLON_KNIGHT) {
      for (const auto &d : piece == QUILLON_KING ? KingSteps : KnightSteps)
        if (empty(file + d[0], rank + d[1])) origins.push_back(squareOf(file + d[0], rank + d[1]));
      return origins;
    }
    const bool straight = piece == QUILLON_ROOK || piece == QUILLON_QUEEN;
    const bool diagonal = piece == QUILLON_BISHOP || piece == QUILLON_QUEEN;
    for (int i = 0; i < 8; ++i) {
      if ((i < 4 && !straight) || (i >= 4 && !diagonal)) continue;
      for (int f = file + KingSteps[i][0], r = rank + KingSteps[i][1]; empty(f, r);
           f += KingSteps[i][0], r += KingSteps[i][1])
        origins.push_back(squareOf(f, r));
    }
    return origins;
  }

  // The squares that must not be arrived on, so the rights in `rights` stay.
  static bool keepsRights(int square, uint8_t rights) {
    for (const RightSquares &r : Rights)
      if ((rights & r.right) && (square == r.king || square == r.rook)) return false;
    return true;
  }

  std::vector<Step> candidatesFor(const Role &role, uint8_t rights) const {
    std::vector<Step> steps;
    const Board &board = m_position.board;
    if (role.doubleStep) {
      const int to = enPassantPawnSquare(m_position);
      steps.push_back({role.colour, QUILLON_PAWN, to + (role.colour == QUILLON_WHITE ? -16 : 16), to});
      return steps;
    }
    if (role.closing) {
      for (const Step &step : m_closing)
        if (keepsRights(step.to, rights)) steps.push_back(step);
      return steps;
    }
    for (int square = 0; square < 64; ++square) {
      if (role.square >= 0 && square != role.square) continue;
      const uint8_t piece = pieceAt(board, square);
      if (piece == QUILLON_EMPTY || piece == QUILLON_PAWN || colourAt(board, square) != role.colour) continue;
      if (role.square < 0 && !keepsRights(square, rights)) continue;
      for (const int from : stepsBack(piece, square)) steps.push_back({role.colour, piece, from, square});
    }
    return steps;
  }

  // Chooses a step for every role (and waiting moves so the sides alternate
  // and the FEN's side is to move at the end) and plays each choice.
  bool search(std::vector<Role> roles, uint8_t rights, std::vector<Step> &result) {
    const uint8_t mover = m_position.side;  // to move at the end
    const uint8_t last = mover ^ 1;         // made the last preparatory move
    const bool doubleStep = !roles.empty() && roles.back().doubleStep;
    // In check, the last move gave the check; after a double step the engine
    // finds out whether that did.
    if (m_inCheck && !doubleStep) {
      const auto checker =
          std::find_if(roles.begin(), roles.end(), [&](const Role &r) { return r.square == m_checker; });
      if (checker != roles.end()) roles.erase(checker);
      roles.push_back(Role{last, -1, false, true});
    }
    int moves[2] = {0, 0};
    for (const Role &role : roles) ++moves[role.colour];
    // The side that moves last needs as many moves as the other or one more.
    while (moves[last] < moves[mover]) {
      roles.insert(roles.begin(), Role{last, -1, false});
      ++moves[last];
    }
    while (moves[last] > moves[mover] + 1) {
      roles.insert(roles.begin(), Role{mover, -1, false});
      ++moves[mover];
    }
    std::vector<std::vector<Step>> candidates;
    for (const Role &role : roles) {
      candidates.push_back(candidatesFor(role, rights));
      if (candidates.back().empty()) return false;
    }
    std::vector<Step> chosen;
    return choose(roles, candidates, rights, chosen, result);
  }

  bool choose(const std::vector<Role> &roles, const std::vector<std::vector<Step>> &candidates, uint8_t rights,
              std::vector<Step> &chosen, std::vector<Step> &result) {
    if (m_trials >= MaxTrials) return false;
    if (chosen.size() == roles.size()) return play(chosen, rights, result);
    for (const Step &step : candidates[chosen.size()]) {
      // Each piece steps back once, to a square no other step uses.
      const bool clash = std::any_of(chosen.begin(), chosen.end(), [&](const Step &other) {
        return other.to == step.to || other.from == step.from || other.to == step.from || other.from == step.to;
      });
      if (clash) continue;
      chosen.push_back(step);
      if (choose(roles, candidates, rights, chosen, result)) return true;
      chosen.pop_back();
      if (m_trials >= MaxTrials) return false;
    }
    return false;
  }

  // Orders the chosen steps so the sides alternate with the last mover last,
  // and plays them; the last step is tried first as a capture.
  bool play(const std::vector<Step> &chosen, uint8_t rights, std::vector<Step> &result) {
    // The engine will count every square arrived on as moved from.
    uint8_t left = rightsOfBoard(m_position.board);
    for (const Step &step : chosen)
      for (const RightSquares &r : Rights)
        if (step.to == r.king || step.to == r.rook) left &= ~r.right;
    if (left != rights) return false;
    const uint8_t last = m_position.side ^ 1;
    std::vector<Step> bySide[2];
    for (const Step &step : chosen) bySide[step.colour].push_back(step);
    std::vector<Step> sequence;
    const size_t rounds = bySide[last].size();
    const bool lastStarts = bySide[last].size() > bySide[last ^ 1].size();
    for (size_t i = 0, j = 0; i < rounds; ++i) {
      if (!lastStarts || i > 0) sequence.push_back(bySide[last ^ 1][j++]);
      sequence.push_back(bySide[last][i]);
    }
    // A capture needs room for one more piece of the side to move. A pawn
    // move resets the counts itself; a pawn's step sideways must capture.
    int moverPieces = 0;
    for (int square = 0; square < 64; ++square)
      moverPieces +=
          pieceAt(m_position.board, square) != QUILLON_EMPTY && colourAt(m_position.board, square) == (last ^ 1);
    const Step &closing = sequence.back();
    const bool pawn = closing.piece == QUILLON_PAWN;
    const bool pawnCapture = pawn && fileOf(closing.from) != fileOf(closing.to);
    if ((!pawn || pawnCapture) && moverPieces < 16) {
      for (const uint8_t taken : {QUILLON_KNIGHT, QUILLON_BISHOP, QUILLON_ROOK, QUILLON_QUEEN}) {
        sequence.back().taken = taken;
        if (playSequence(sequence)) {
          result = sequence;
          return true;
        }
        if (m_trials >= MaxTrials) return false;
      }
      sequence.back().taken = QUILLON_EMPTY;
    }
    if (pawnCapture || !playSequence(sequence)) return false;
    result = sequence;
    return true;
  }

  bool playSequence(const std::vector<Step> &sequence) {
    ++m_trials;
    Board prepared = m_position.board;
    for (auto step = sequence.rbegin(); step != sequence.rend(); ++step) {
      put(prepared, step->from, step->piece, step->colour);
      put(prepared, step->to, step->taken, step->colour ^ 1);
    }
    if (SetBoard(sequence.front().colour, prepared.data()) != QUILLON_OK) return false;
    for (const Step &step : sequence) {
      MoveRecord record{};
      record.piece = QUILLON_QUEEN;
      record.fromFile = static_cast<uint8_t>(fileOf(step.from) + 1);
      record.fromRank = static_cast<uint8_t>(rankOf(step.from) + 1);
      record.toFile = static_cast<uint8_t>(fileOf(step.to) + 1);
      record.toRank = static_cast<uint8_t>(rankOf(step.to) + 1);
      if (SubmitMove(&record) != QUILLON_OK) return false;
      MoveRecord made{};
      GetLastMove(&made);
      if (made.fromFile != record.fromFile || made.fromRank != record.fromRank || made.toFile != record.toFile ||
          made.toRank != record.toRank || made.special != 0)
        return false;
    }
    Board reached{};
    GetBoard(reached.data());
    for (int square = 0; square < 64; ++square) {
      if (pieceAt(reached, square) != pieceAt(m_position.board, square)) return false;
      if (pieceAt(reached, square) != QUILLON_EMPTY && colourAt(reached, square) != colourAt(m_position.board, square))
        return false;
    }
    return GetPlayer() == m_position.side;
  }

  const Position &m_position;
  bool m_inCheck = false;
  int m_checker = -1;
  std::vector<Step> m_closing;
  int m_trials = 0;
};

// Whether a pawn of the side to move stands beside the pawn that has just
// made the double step, so that en passant is a real possibility.
bool enPassantMatters(const Position &position) {
  if (position.enPassantFile == 0) return false;
  const int pawn = enPassantPawnSquare(position);
  for (const int file : {fileOf(pawn) - 1, fileOf(pawn) + 1})
    if (file >= 0 && file < 8 && holds(position.board, squareOf(file, rankOf(pawn)), QUILLON_PAWN, position.side))
      return true;
  return false;
}

}  // namespace

SetUpResult setUpPosition(const Position &position) {
  SetUpResult result;
  result.played = position;
  if (isInitialSetup(position)) {
    NewGame();
    result.accepted = result.exact = true;
    return result;
  }

  // The board itself first: if the engine refuses it the old game stays.
  const uint8_t answer = SetBoard(position.side, position.board.data());
  if (answer != QUILLON_OK) {
    result.message = answer == QUILLON_ATTACKS_KING
                         ? std::string("Illegal position: ") + sideName(position.side ^ 1) + " is in check with " +
                               sideName(position.side) + " to move."
                         : "The engine cannot hold this position (code " + std::to_string(answer) + ").";
    return result;
  }
  result.accepted = true;

  // Every way of falling short, nearest first: each right the engine cannot
  // take away costs 2, a missing en-passant capture 2, a missing en-passant
  // square that no pawn could use 1.
  const uint8_t granted = rightsOfBoard(position.board);
  const uint8_t extra = granted & ~position.castling;
  const bool wantsDoubleStep = position.enPassantFile != 0;
  const bool doubleStepMatters = enPassantMatters(position);
  struct Goal {
    uint8_t rights;
    bool doubleStep;
    int cost;
  };
  std::vector<Goal> goals;
  for (uint8_t kept = 0; kept < 16; ++kept) {
    if ((kept & extra) != kept) continue;
    for (const bool doubleStep : {true, false}) {
      if (doubleStep && !wantsDoubleStep) continue;
      int cost = 2 * std::popcount(kept);
      if (wantsDoubleStep && !doubleStep) cost += doubleStepMatters ? 2 : 1;
      goals.push_back({static_cast<uint8_t>(position.castling | kept), doubleStep, cost});
    }
  }
  std::stable_sort(goals.begin(), goals.end(), [](const Goal &a, const Goal &b) { return a.cost < b.cost; });

  Preparation preparation(position);
  std::vector<Step> steps;
  Goal reached{granted, false, -1};
  for (const Goal &goal : goals) {
    if (preparation.reach(goal.rights, goal.doubleStep, steps)) {
      reached = goal;
      break;
    }
  }
  if (reached.cost < 0) {
    // The bare board, which the engine accepted above, is always reachable.
    SetBoard(position.side, position.board.data());
    steps.clear();
    reached.cost = 2 * std::popcount(extra) + (wantsDoubleStep ? (doubleStepMatters ? 2 : 1) : 0);
  }

  result.preparatoryPlies = static_cast<int>(steps.size());
  int counted = 0;
  for (const Step &step : steps) counted = step.piece == QUILLON_PAWN || step.taken != QUILLON_EMPTY ? 0 : counted + 1;
  result.countedPreparatoryPlies = counted;

  std::string differences;
  for (const RightSquares &r : Rights) {
    if (!(reached.rights & r.right & ~position.castling)) continue;
    differences += std::string(differences.empty() ? "" : "; ") + sideName(r.colour) + " may still castle " + r.wing;
  }
  if (wantsDoubleStep && !reached.doubleStep && doubleStepMatters)
    differences += std::string(differences.empty() ? "" : "; ") + "no en-passant capture on " +
                   squareName(enPassantSquare(position)) + " is possible";
  result.played.castling = reached.rights;
  if (wantsDoubleStep && !reached.doubleStep && doubleStepMatters) result.played.enPassantFile = 0;
  result.exact = differences.empty();
  if (!result.exact) result.message = "The engine cannot set up this position exactly: " + differences + ".";
  return result;
}

}  // namespace pgn
