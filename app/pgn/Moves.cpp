/*
 * Works out the moves of the side to move from a Position's board alone, then checks each one for
 * legality. pseudoLegalMoves builds the engine-style records from the pieces' rules and includes
 * castling. legalMovesOf keeps a record only if, once positionAfter applies it, the mover's king
 * is not attacked. findMove matches "e2e4"-style text against such a list. sanLine repeats these
 * steps along a line of moves and passes each move, with its check or mate mark, to sanOf. Squares
 * are 0-based while scanning the board and 1-based in the records.
 */
#include "Moves.h"

#include <cstdlib>

#include "San.h"

namespace pgn {

namespace {

// A file and rank offset, applied repeatedly by sliders and once by knights and kings.
struct Step {
  int file, rank;
};

constexpr Step KnightSteps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step KingSteps[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr Step RookSteps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr Step BishopSteps[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
uint8_t pieceAt(const Board &board, int file, int rank) { return board[boardOffset(file, rank)]; }
uint8_t colourAt(const Board &board, int file, int rank) { return board[boardOffset(file, rank) + 1]; }
// onBoard is tested first, so boardOffset is never computed for an off-board square.
bool holds(const Board &board, int file, int rank, uint8_t piece, uint8_t colour) {
  return onBoard(file, rank) && pieceAt(board, file, rank) == piece && colourAt(board, file, rank) == colour;
}

// Whether a piece of `by` attacks the square, whatever stands on it.
bool attacked(const Board &board, int file, int rank, uint8_t by) {
  // A pawn of `by` attacks forward, so it stands one rank behind the square.
  const int behind = by == QUILLON_WHITE ? -1 : 1;
  // For `by` White, square e4 (4,3) is attacked by a White pawn on d3 (3,2) or f3 (5,2).
  if (holds(board, file - 1, rank + behind, QUILLON_PAWN, by) ||
      holds(board, file + 1, rank + behind, QUILLON_PAWN, by))
    return true;
  for (const Step &s : KnightSteps)
    if (holds(board, file + s.file, rank + s.rank, QUILLON_KNIGHT, by)) return true;
  for (const Step &s : KingSteps)
    if (holds(board, file + s.file, rank + s.rank, QUILLON_KING, by)) return true;
  // Each ray runs outward over empty squares to the first occupied one. That piece attacks only if
  // it is of `by` and is the ray's slider or a queen, so a piece in between blocks the attack.
  const auto slides = [&](const Step(&steps)[4], uint8_t piece) {
    for (const Step &s : steps) {
      int f = file + s.file, r = rank + s.rank;
      while (onBoard(f, r) && pieceAt(board, f, r) == QUILLON_EMPTY) f += s.file, r += s.rank;
      if (onBoard(f, r) && colourAt(board, f, r) == by &&
          (pieceAt(board, f, r) == piece || pieceAt(board, f, r) == QUILLON_QUEEN))
        return true;
    }
    return false;
  };
  return slides(RookSteps, QUILLON_ROOK) || slides(BishopSteps, QUILLON_BISHOP);
}

// Only the first king of `colour` in file-then-rank order is tested; with no king the answer is
// false.
bool kingAttacked(const Board &board, uint8_t colour) {
  for (int file = 0; file < 8; ++file)
    for (int rank = 0; rank < 8; ++rank)
      if (holds(board, file, rank, QUILLON_KING, colour)) return attacked(board, file, rank, colour ^ 1);
  return false;
}

// Value-initialised, so capture, special and the extra squares stay zero unless a caller sets
// them; coordinates shift to 1-based.
MoveRecord record(uint8_t piece, int fromFile, int fromRank, int toFile, int toRank) {
  MoveRecord move{};
  move.piece = piece;
  move.fromFile = static_cast<uint8_t>(fromFile + 1);
  move.fromRank = static_cast<uint8_t>(fromRank + 1);
  move.toFile = static_cast<uint8_t>(toFile + 1);
  move.toRank = static_cast<uint8_t>(toRank + 1);
  return move;
}

// The moves of the side to move that obey the pieces' rules, the mover's
// king perhaps left in check; castling is checked in full here.
std::vector<MoveRecord> pseudoLegalMoves(const Position &p) {
  std::vector<MoveRecord> moves;
  const Board &b = p.board;
  const uint8_t us = p.side, them = p.side ^ 1;
  // Marks a capture from whatever stands on the target, so callers must only pass squares that are
  // empty or hold an enemy piece.
  const auto add = [&](uint8_t piece, int ff, int fr, int tf, int tr) {
    MoveRecord move = record(piece, ff, fr, tf, tr);
    const uint8_t target = pieceAt(b, tf, tr);
    if (target != QUILLON_EMPTY) {
      move.capture = 1;
      move.captured = target;
    }
    moves.push_back(move);
  };
  // A square a piece may go to: empty, or the other side's.
  const auto open = [&](int f, int r) {
    return onBoard(f, r) && (pieceAt(b, f, r) == QUILLON_EMPTY || colourAt(b, f, r) == them);
  };
  const int forward = us == QUILLON_WHITE ? 1 : -1;
  // startRank and lastRank are 0-based: White pawns start on rank 1 and promote on rank 7, Black's
  // on 6 and 0.
  const int startRank = us == QUILLON_WHITE ? 1 : 6, lastRank = us == QUILLON_WHITE ? 7 : 0;
  for (int f = 0; f < 8; ++f)
    for (int r = 0; r < 8; ++r) {
      const uint8_t piece = pieceAt(b, f, r);
      if (piece == QUILLON_EMPTY || colourAt(b, f, r) != us) continue;
      switch (piece) {
        case QUILLON_PAWN: {
          const auto pawnTo = [&](int tf, int tr) {
            if (tr != lastRank) {
              add(QUILLON_PAWN, f, r, tf, tr);
              return;
            }
            // One record per promotion piece, with `piece` holding the new piece and special 3, as
            // the engine lists them.
            for (uint8_t promoted : {QUILLON_QUEEN, QUILLON_ROOK, QUILLON_BISHOP, QUILLON_KNIGHT}) {
              add(promoted, f, r, tf, tr);
              moves.back().special = 3;
            }
          };
          const int r1 = r + forward;
          if (!onBoard(f, r1)) break;
          if (pieceAt(b, f, r1) == QUILLON_EMPTY) {
            pawnTo(f, r1);
            // The double step is tried only when the single step is empty. From startRank the
            // second square is always on the board (White: 1→2→3).
            if (r == startRank && pieceAt(b, f, r1 + forward) == QUILLON_EMPTY) pawnTo(f, r1 + forward);
          }
          for (const int tf : {f - 1, f + 1}) {
            if (!onBoard(tf, r1)) continue;
            if (pieceAt(b, tf, r1) != QUILLON_EMPTY && colourAt(b, tf, r1) == them) {
              pawnTo(tf, r1);
            } else if (p.enPassantFile == tf + 1 && r1 == (us == QUILLON_WHITE ? 5 : 2) &&
                       pieceAt(b, tf, r1) == QUILLON_EMPTY && holds(b, tf, r, QUILLON_PAWN, them)) {
              MoveRecord move = record(QUILLON_PAWN, f, r, tf, r1);
              move.capture = 1;
              move.special = 1;
              move.extra1File = move.toFile;
              move.extra1Rank = move.fromRank;
              moves.push_back(move);
            }
          }
          break;
        }
        case QUILLON_KNIGHT:
          for (const Step &s : KnightSteps)
            if (open(f + s.file, r + s.rank)) add(piece, f, r, f + s.file, r + s.rank);
          break;
        case QUILLON_KING:
          for (const Step &s : KingSteps)
            if (open(f + s.file, r + s.rank)) add(piece, f, r, f + s.file, r + s.rank);
          break;
        // Rooks, bishops and queens; a queen uses both step sets. A code that is none of these
        // produces no moves.
        default: {
          const auto slide = [&](const Step(&steps)[4]) {
            for (const Step &s : steps)
              for (int tf = f + s.file, tr = r + s.rank; open(tf, tr); tf += s.file, tr += s.rank) {
                add(piece, f, r, tf, tr);
                if (pieceAt(b, tf, tr) != QUILLON_EMPTY) break;
              }
          };
          if (piece == QUILLON_ROOK || piece == QUILLON_QUEEN) slide(RookSteps);
          if (piece == QUILLON_BISHOP || piece == QUILLON_QUEEN) slide(BishopSteps);
          break;
        }
      }
    }

  // Castling: the right, king and rook at home, the squares between empty,
  // and the king neither in check nor passing or reaching an attacked square.
  const int home = us == QUILLON_WHITE ? 0 : 7;
  const uint8_t shortRight = us == QUILLON_WHITE ? WhiteShort : BlackShort;
  const uint8_t longRight = us == QUILLON_WHITE ? WhiteLong : BlackLong;
  // The king must stand on file e of its home rank and not be in check, before any side is tried.
  if (holds(b, 4, home, QUILLON_KING, us) && !attacked(b, 4, home, them)) {
    const auto castle = [&](uint8_t right, int rookFile, int kingTo, int rookTo, std::initializer_list<int> empty,
                            std::initializer_list<int> safe) {
      if (!(p.castling & right) || !holds(b, rookFile, home, QUILLON_ROOK, us)) return;
      for (const int f : empty)
        if (pieceAt(b, f, home) != QUILLON_EMPTY) return;
      for (const int f : safe)
        if (attacked(b, f, home, them)) return;
      MoveRecord move = record(QUILLON_KING, 4, home, kingTo, home);
      move.special = 2;
      move.extra1File = static_cast<uint8_t>(rookFile + 1);
      move.extra1Rank = static_cast<uint8_t>(home + 1);
      move.extra2File = static_cast<uint8_t>(rookTo + 1);
      move.extra2Rank = static_cast<uint8_t>(home + 1);
      moves.push_back(move);
    };
    // Short castling: the rook goes h→f and the king e→g; f and g must be empty and unattacked.
    // For long castling b, c and d must be empty, but only d and c, which the king crosses and
    // reaches, must be safe.
    castle(shortRight, 7, 6, 5, {5, 6}, {5, 6});
    castle(longRight, 0, 2, 3, {1, 2, 3}, {3, 2});
  }
  return moves;
}

// The move of `legal` that the coordinate text names.
std::optional<MoveRecord> findMove(const std::vector<MoveRecord> &legal, std::string_view coordinates) {
  // Text is accepted only as four square characters plus an optional promotion letter. Castling is
  // matched as the king's move, for example "e1g1".
  if (coordinates.size() != 4 && coordinates.size() != 5) return std::nullopt;
  const auto inRange = [](char c, char low, char high) { return c >= low && c <= high; };
  if (!inRange(coordinates[0], 'a', 'h') || !inRange(coordinates[1], '1', '8') || !inRange(coordinates[2], 'a', 'h') ||
      !inRange(coordinates[3], '1', '8'))
    return std::nullopt;
  uint8_t promoted = 0;
  if (coordinates.size() == 5) {
    const size_t at = std::string_view("qrbn").find(coordinates[4]);
    if (at == std::string_view::npos) return std::nullopt;
    // The letter's position in "qrbn" is added to QUILLON_QUEEN; for example, 'n' at index 3 gives
    // QUILLON_QUEEN + 3.
    promoted = static_cast<uint8_t>(QUILLON_QUEEN + at);
  }
  for (const MoveRecord &move : legal) {
    if (move.fromFile != coordinates[0] - 'a' + 1 || move.fromRank != coordinates[1] - '0' ||
        move.toFile != coordinates[2] - 'a' + 1 || move.toRank != coordinates[3] - '0')
      continue;
    // A promotion record matches only text with a letter for that same piece, and a letter never
    // matches a non-promotion. So "e7e8" finds nothing when the pawn promotes.
    if ((move.special == 3) != (promoted != 0) || (promoted != 0 && move.piece != promoted)) continue;
    return move;
  }
  return std::nullopt;
}

}  // namespace

std::vector<MoveRecord> legalMovesOf(const Position &position) {
  std::vector<MoveRecord> legal;
  for (const MoveRecord &move : pseudoLegalMoves(position))
    if (!kingAttacked(positionAfter(position, move).board, position.side)) legal.push_back(move);
  return legal;
}

std::optional<MoveRecord> legalMoveOf(const Position &position, std::string_view coordinates) {
  return findMove(legalMovesOf(position), coordinates);
}

// Each step recomputes the legal moves, because sanOf needs the full list of the position the move
// is made from.
std::string sanLine(const Position &start, const std::vector<std::string> &coordinates, size_t maxMoves) {
  std::string text;
  Position position = start;
  for (size_t i = 0; i < coordinates.size() && i < maxMoves; ++i) {
    const std::vector<MoveRecord> legal = legalMovesOf(position);
    const std::optional<MoveRecord> move = findMove(legal, coordinates[i]);
    // A move that is not found ends the line there; the moves already written are kept.
    if (!move) break;
    const Position after = positionAfter(position, *move);
    CheckMark mark = CheckMark::None;
    // Mate is a check after which the side to move has no legal move. A position with no moves but
    // no check gets no mark.
    if (inCheck(after)) mark = legalMovesOf(after).empty() ? CheckMark::Mate : CheckMark::Check;
    // A number before each move of White's, and before the line's first move
    // when it is Black's.
    if (position.side == QUILLON_WHITE) {
      if (!text.empty()) text += ' ';
      text += std::to_string(position.fullmoveNumber) + ". ";
    } else if (text.empty()) {
      text += std::to_string(position.fullmoveNumber) + "... ";
    } else {
      text += ' ';
    }
    text += sanOf(*move, legal, mark);
    // Advancing here carries the side and fullmoveNumber from positionAfter into the next move's
    // numbering.
    position = after;
  }
  return text;
}

}  // namespace pgn
