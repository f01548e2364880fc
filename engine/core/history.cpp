#include "history.h"

#include <utility>

#include "movegen.h"
#include "moves.h"

namespace quillon {

namespace {

// Square of a record's (file, rank), each 1..8; 8 (off the board) when absent.
int RecordSquare(uint8_t file, uint8_t rank) {
  if (file < 1 || file > 8 || rank < 1 || rank > 8) return 8;
  return (file - 1) + 16 * (rank - 1);
}

void SquareToRecord(int square, uint8_t &file, uint8_t &rank) {
  if (!OnBoard(square)) {
    file = rank = 0;
    return;
  }
  file = static_cast<uint8_t>(FileOf(square) + 1);
  rank = static_cast<uint8_t>(RankOf(square) + 1);
}

// The castling squares a move arrived on or left, the rook's too for castling.
uint8_t CastlingSquaresTouched(const MoveWord &move) {
  if (move.kind == KindNone) return 0;
  uint8_t bits = CastlingSquareBit(move.to) | CastlingSquareBit(move.from);
  if (move.kind == KindCastling) bits |= CastlingSquareBit(RookCastlingSquares(move.to).rookFrom);
  return bits;
}

// True when every entry from the newest move (entry 0 while a game move is
// being recorded) down to `index` holds a move: only then was the move at
// `index` played in this game. Below the first kind 0 lie moves of no account,
// such as taken-back moves that RebaseHistory did not overwrite.
bool IsInPlayedHistory(int index) {
  for (int k = 0; k >= index; --k)
    if (Game.History(k).kind == KindNone) return false;
  return true;
}

}  // namespace

void ResetHistory() {
  Game.Ply = -1;
  Game.History(-1) = NoMove;
}

void ShiftHistory() {
  --Game.Ply;
  // Entry -123 is the oldest move kept; it is the one that falls out now.
  if (IsInPlayedHistory(HistoryLow + 1))
    Game.ForgottenCastlingSquares |= CastlingSquaresTouched(Game.History(HistoryLow + 1));
  for (int k = HistoryLow; k <= -1; ++k) Game.History(k) = Game.History(k + 1);
  Game.History(HistoryLow) = NoMove;
}

void RebaseHistory() {
  const int ply = Game.Ply;
  if (ply >= -1) return;
  for (int k = ply; k >= HistoryLow; --k) Game.History(k - ply - 1) = Game.History(k);
  Game.Ply = -1;
}

void GameMakeMove(const MoveWord &move) {
  Game.LineIsCurrent = 0;
  ++Game.Ply;
  ++Game.MovesPlayed;
  MakeMove(move);
  std::swap(Game.SideToMove, Game.Opponent);
  Game.RootSide = Game.SideToMove;
}

void GameUnmakeMove(const MoveWord &move) {
  Game.LineIsCurrent = 0;
  std::swap(Game.SideToMove, Game.Opponent);
  Game.RootSide = Game.SideToMove;
  UnmakeMove(move);
  --Game.MovesPlayed;
  --Game.Ply;
}

MoveWord RecordToMoveWord(const MoveRecord &record) {
  // 1-2. The squares, and the piece on the first.
  const int from = record.fromFile != 0 ? RecordSquare(record.fromFile, record.fromRank) : 8;
  const int to = record.toFile != 0 ? RecordSquare(record.toFile, record.toRank) : 8;
  const BoardCell &origin = Game.Cell(from);
  uint8_t kind = origin.piece;

  // 3. A king's two-square step is castling.
  const int distance = to > from ? to - from : from - to;
  if (kind == King && distance == 2) kind = KindCastling;

  // 4. A pawn reaching the edge needs the promotion choice of byte 0. The
  // absent square (8) counts as a first-rank square here.
  if (origin.piece == Pawn && (to > 105 || to < 16)) {
    if (record.piece >= Queen && record.piece <= Knight) kind = static_cast<uint8_t>(record.piece + 6);
  }

  // 5-6. A diagonal pawn step onto an empty square is en passant. Files are
  // compared as square mod 16, so the absent square lies on no pawn's file.
  const uint8_t captured = Game.Cell(to).piece;
  if (kind == Pawn && captured == Empty && (to & 0x0F) != (from & 0x0F)) kind = KindEnPassant;
  return MoveWord{static_cast<uint8_t>(to), static_cast<uint8_t>(from), kind, captured};
}

void MoveWordToRecord(const MoveWord &move, MoveRecord &record) {
  record.piece = move.kind <= Pawn ? move.kind : static_cast<uint8_t>(move.kind - 6);
  SquareToRecord(move.from, record.fromFile, record.fromRank);
  SquareToRecord(move.to, record.toFile, record.toRank);
  record.captured = move.captured;
  record.capture = move.captured != Empty ? 1 : 0;
  if (move.kind <= Pawn) {
    record.special = 0;
  } else if (move.kind == KindCastling) {
    const RookSquares rook = RookCastlingSquares(move.to);
    record.special = 2;
    SquareToRecord(rook.rookFrom, record.extra1File, record.extra1Rank);
    SquareToRecord(rook.rookTo, record.extra2File, record.extra2Rank);
  } else if (move.kind == KindEnPassant) {
    record.capture = 1;
    record.special = 1;
    SquareToRecord(EnPassantVictim(move), record.extra1File, record.extra1Rank);
  } else {
    record.special = 3;
  }
}

bool MatchesPattern(const MoveWord &move, const MoveWord &pattern) {
  // A piece code as kind also matches that piece's promotion; 6 matches en passant, 1 castling.
  const bool kind = pattern.kind == move.kind || pattern.kind == KindNone || move.kind == pattern.kind + 6;
  return kind && (pattern.from == move.from || !OnBoard(pattern.from)) &&
         (pattern.to == move.to || !OnBoard(pattern.to));
}

uint8_t LookUpMove(const MoveWord &pattern) {
  // 1. The moves of the position, one ply up.
  ++Game.Ply;
  Game.ResolvedMove = NoMove;
  GenerateMoves();

  // 2-4. Ambiguity is judged on pseudo-legal moves; a pawn move beats a piece
  // move to the same square, as in algebraic notation.
  bool found = false;
  for (NextMove(); Game.CurrentMove.kind != KindNone; NextMove()) {
    const MoveWord &move = Game.CurrentMove;
    if (!MatchesPattern(move, pattern)) continue;
    if (!found) {
      found = true;
      Game.ResolvedMove = move;
      if (move.from == pattern.from && move.to == pattern.to) break;
      continue;
    }
    const bool movePawn = move.kind == Pawn;
    const bool resolvedPawn = Game.ResolvedMove.kind == Pawn;
    if (movePawn && !resolvedPawn) {
      Game.ResolvedMove = move;
    } else if (movePawn == resolvedPawn) {
      --Game.Ply;
      return QUILLON_AMBIGUOUS;
    }
  }

  // 5. Back down; a move not found, or leaving the king in check, is refused.
  --Game.Ply;
  if (!found) return QUILLON_NO_MATCH;
  if (LeavesKingInCheck(Game.ResolvedMove)) return QUILLON_KING_IN_CHECK;
  return QUILLON_OK;
}

}  // namespace quillon

using namespace quillon;

extern "C" {

QUILLON_API uint8_t SubmitMove(const MoveRecord *move) {
  // 1. Nothing changes unless the record names exactly one legal move.
  const uint8_t result = LookUpMove(RecordToMoveWord(*move));
  if (result != QUILLON_OK) return result;

  // 2. After take-backs the game goes on from the position on the board: the
  // taken-back moves are dropped, as a search would drop them. A search that
  // owns the position (Ply 0 or above) is left alone.
  if (Game.Ply < -1) RebaseHistory();
  if (Game.Ply != -1) {
    ClearHintAndScore();
    return QUILLON_OK;
  }

  // 3. The move enters the game.
  Game.History(0) = Game.ResolvedMove;
  Readouts.RootMove.store(PackMove(Game.ResolvedMove), std::memory_order_relaxed);
  GameMakeMove(Game.ResolvedMove);
  ShiftHistory();
  return QUILLON_OK;
}

QUILLON_API uint8_t VerifyMove(const MoveRecord *move) { return LookUpMove(RecordToMoveWord(*move)); }

QUILLON_API uint8_t RetractMove(void) {
  // 1. What the last search said no longer applies.
  Readouts.Nodes = 0;
  Readouts.MainLineValue = 0;
  Readouts.MainLine[0] = PackMove(NoMove);
  Game.InsufficientMaterial = 0;
  ClearHintAndScore();
  Readouts.SearchStatus = 0;

  // 2. No redo: the move stays in its entry until something overwrites it.
  const MoveWord last = Game.History(Game.Ply);
  if (last.kind != KindNone && !IsSetUpStep(last)) GameUnmakeMove(last);
  return QUILLON_OK;
}

QUILLON_API uint8_t GetLastMove(MoveRecord *move) {
  const MoveWord &last = Game.History(Game.Ply);
  MoveWordToRecord(IsSetUpStep(last) ? GameStartMarker : last, *move);
  return QUILLON_OK;
}

}  // extern "C"
