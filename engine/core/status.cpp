#include "status.h"

#include "history.h"
#include "movegen.h"
#include "moves.h"
#include "quillon.h"

namespace quillon {

namespace {

// Status codes of GetChessStatus.
enum : uint8_t {
  StatusNone = 0,
  StatusCheck = 1,
  StatusCheckmate = 2,
  StatusStalemate = 3,
  StatusResignOffer = 4,
  StatusMateAnnounced = 5,
  StatusFiftyMoves = 6,
  StatusRepetition = 7,
  StatusNoMaterial = 8,
};

// Scores of the last search that mean a forced mate, and the band in which the engine offers to resign.
constexpr int32_t MateAnnounceScore = 29824;
constexpr int32_t MateCountBase = 31872;
constexpr int32_t ResignBelow = -2176;
constexpr int32_t ResignAbove = -25500;

// The castling rights of both sides at the position after GameRecord[end - 1],
// on the present board: inside a run of reversible moves an earlier
// occurrence of the position has the same pieces, so only the moves made
// before it decide which kings and rooks still count as unmoved.
uint8_t CastlingRightsBefore(int end) {
  uint8_t rights = 0;
  const auto unmoved = [end](int square, uint8_t piece, uint8_t colour) {
    const BoardCell &cell = Game.Cell(square);
    if (cell.piece != piece || cell.colour != colour) return false;
    if (Game.ForgottenCastlingSquares & CastlingSquareBit(square)) return false;
    for (int i = end - 1; i >= HistoryLow && Game.History(i).kind != KindNone; --i)
      if (Game.History(i).to == square) return false;
    return true;
  };
  for (uint8_t colour = White; colour <= Black; ++colour) {
    const int base = colour == White ? 0 : 112;
    if (!unmoved(base + 4, King, colour)) continue;
    if (unmoved(base + 0, Rook, colour)) rights |= static_cast<uint8_t>(CastleLong << (2 * colour));
    if (unmoved(base + 7, Rook, colour)) rights |= static_cast<uint8_t>(CastleShort << (2 * colour));
  }
  return rights;
}

// Whether the side to move could take en passant in the position after
// GameRecord[index], which has the present board: only straight after a
// double step, and only by a legal capture.
bool EnPassantPossibleAfter(int index) {
  const MoveWord &last = Game.History(index);
  if (last.kind != Pawn || (last.to - last.from != 32 && last.from - last.to != 32)) return false;
  const uint8_t side = Game.SideToMove;
  for (const int from : {last.to - 1, last.to + 1}) {
    if (!OnBoard(from)) continue;
    const BoardCell &cell = Game.Cell(from);
    if (cell.piece != Pawn || cell.colour != side) continue;
    const MoveWord capture{static_cast<uint8_t>((last.from + last.to) / 2), static_cast<uint8_t>(from), KindEnPassant,
                           Empty};
    if (!LeavesKingInCheck(capture)) return true;
  }
  return false;
}

}  // namespace

uint8_t CountReversiblePlies() {
  // The run ends at the first irreversible move, or at the kind 0 below the oldest move.
  int n = 0;
  while (IsReversible(Game.History(Game.Ply - n))) ++n;
  // Reaching the start of a set-up game, it goes on with the plies before it.
  if (Game.History(Game.Ply - n) == GameStartMarker) n += Game.SetUpReversiblePlies;
  return static_cast<uint8_t>(n);
}

namespace {

void SwapSides() {
  const uint8_t side = Game.SideToMove;
  Game.SideToMove = Game.Opponent;
  Game.Opponent = side;
}

uint8_t CountRepetitionsOnBoard();

}  // namespace

// The search asks about the move it is scoring before it makes it; the
// castling and en passant rights are read off the position after the move,
// so that move is made for the count and taken back.
uint8_t CountRepetitions() {
  const int top = Game.Ply + 1;
  int start = top;
  while (IsReversible(Game.History(start - 1))) --start;
  if (top - 4 < start) return 1;
  const MoveWord last = Game.History(Game.Ply);
  const bool ahead = Game.Cell(last.from).piece != Empty;
  if (ahead) {
    MakeMove(last);
    SwapSides();
  }
  const uint8_t count = CountRepetitionsOnBoard();
  if (ahead) {
    SwapSides();
    UnmakeMove(last);
  }
  return count;
}

namespace {

// Positions are compared by following the moves, not by comparing boards:
// inside a run of reversible moves only officers move and nothing is taken,
// so a window of moves returns to its first position exactly when every
// piece that moved in it stands where it stood before the window.
uint8_t CountRepetitionsOnBoard() {
  const auto to = [](int index) { return static_cast<int>(Game.History(index).to); };
  const auto from = [](int index) { return static_cast<int>(Game.History(index).from); };

  // 1-2. The window [lo, top) and the run [start, top) of reversible moves.
  uint8_t count = 1;
  int top = Game.Ply + 1;
  int lo = top - 4;
  int start = top;
  while (IsReversible(Game.History(start - 1))) --start;

  // 3. A window that reaches below the run of reversible moves cannot repeat.
  if (lo < start) return count;
  const uint8_t rightsNow = CastlingRightsBefore(top);

  for (;;) {
    // 4. Check every move of the window, from the newest down.
    bool restart = false;
    for (int j = top - 1; j >= lo; --j) {
      // 4.1-4.2 A piece that moved on later is checked by that later move.
      const int t = to(j);
      bool movedOn = false;
      for (int k = j + 2; k < top; k += 2) {
        if (from(k) == t) {
          movedOn = true;
          break;
        }
      }
      if (movedOn) continue;

      // 4.3 Follow the piece back through its side's earlier moves until it
      // stands on t again at or before the window's first move.
      int s = from(j);
      int k = j - 2;
      for (;; k -= 2) {
        if (k < start) return count;
        if (to(k) == s) s = from(k);
        if (s == t && k <= lo + 1) break;
      }

      // 4.4 It went further back: widen the window to an even length and start over.
      if (k < lo) {
        lo = k;
        if ((top - lo) % 2 != 0) {
          if (lo == start) return count;
          --lo;
        }
        restart = true;
        break;
      }
    }
    if (restart) continue;

    // 5. The pieces at lo stand as now. It is the same position only with
    // the same rights: castling lost in between, or an en passant capture
    // open at the run's first position, make it another one, and so are all
    // earlier ones.
    if (CastlingRightsBefore(lo) != rightsNow) return count;
    if (lo == start && EnPassantPossibleAfter(start - 1)) return count;
    ++count;
    if (lo - 2 < start) return count;
    top = lo;
    lo -= 2;
  }
}

}  // namespace

}  // namespace quillon

using namespace quillon;

extern "C" {

QUILLON_API uint8_t GetChessStatus(int32_t *mateIn) {
  // 1. No mate announced yet.
  *mateIn = -1;

  // 2. Is there a legal move at all?
  ++Game.Ply;
  GenerateMoves();
  bool anyLegal = false;
  for (NextMove(); Game.CurrentMove.kind != KindNone; NextMove()) {
    if (!LeavesKingInCheck(Game.CurrentMove)) {
      anyLegal = true;
      break;
    }
  }
  --Game.Ply;

  // 3-4. In check or not; without a legal move, mate or stalemate.
  const bool check = IsSquareAttacked(Game.Opponent, Game.PieceList[Game.SideToMove][0].square);
  if (!anyLegal) return check ? StatusCheckmate : StatusStalemate;

  // 5-7. The draw rules; insufficient material is the last search's finding.
  if (Game.InsufficientMaterial) return StatusNoMaterial;
  if (CountReversiblePlies() >= 100) return StatusFiftyMoves;
  if (CountRepetitions() >= 3) return StatusRepetition;

  // 8. A forced mate found by the last search, counted down by 256 a move.
  if (Game.LastScore >= MateAnnounceScore) {
    *mateIn = (MateCountBase - Game.LastScore + 64) / 256;
    return check ? StatusCheck : StatusMateAnnounced;
  }

  // 9. Hopelessly lost, with a choice left, and not told to play on.
  if (Game.LastScore > ResignAbove && Game.LastScore < ResignBelow && Game.LegalRootMoves > 1 && !Game.NoResign)
    return StatusResignOffer;

  // 10. Otherwise the game goes on, in check or not.
  return check ? StatusCheck : StatusNone;
}

QUILLON_API uint8_t GetValidMoves(const MoveRecord *pattern, MoveRecord *moves, int32_t max) {
  // There is no room at all, not even for the closing record.
  if (max < 0) return QUILLON_NO_ROOM;

  // 1-2. The pattern as a move word, and the moves of the position.
  const MoveWord wanted = RecordToMoveWord(*pattern);
  int32_t count = 0;
  ++Game.Ply;
  Game.ResolvedMove = NoMove;
  GenerateMoves();

  // 3. Matching legal moves in generation order, one more than fits at most.
  for (NextMove(); Game.CurrentMove.kind != KindNone && count <= max; NextMove()) {
    const MoveWord &move = Game.CurrentMove;
    if (!MatchesPattern(move, wanted) || LeavesKingInCheck(move)) continue;
    MoveWordToRecord(move, moves[count]);
    ++count;
  }

  // 4-5. The closing zero record overwrites the one too many.
  uint8_t result = QUILLON_OK;
  if (count > max) {
    count = max;
    result = QUILLON_NO_ROOM;
  }
  moves[count] = MoveRecord{};
  --Game.Ply;
  return result;
}

}  // extern "C"
