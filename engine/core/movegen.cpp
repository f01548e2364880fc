#include "movegen.h"

#include <cstdlib>
#include <cstring>

namespace quillon {

AttackEntry AttackTable[2 * AttackSpan + 1];
uint8_t AttackMaskBytes[256];
uint8_t AttackStepBytes[256];
int32_t KnightPairTable[2 * KnightPairSpan + 1][2];
uint64_t ReachOnEmptyBoard[7][128][4];

namespace {

// Generation builds each move in a local word and appends it from there:
// writing one byte of CurrentMove and at once reading all four back for the
// list would stall the processor on every move. CurrentMove still ends up as
// the step-by-step edits would have left it.
void Append(const MoveWord &move) {
  if (Game.MoveCount >= MoveListSize) return;  // cannot happen with at most 16 pieces a side
  Game.MoveList[++Game.MoveCount] = move;
}

void AppendPromotions(MoveWord &move) {
  for (const uint8_t kind : {KindPromoteQueen, KindPromoteRook, KindPromoteBishop, KindPromoteKnight}) {
    move.kind = kind;
    Append(move);
  }
}

void AppendIfEmpty(MoveWord &move, int to) {
  if (OnBoard(to) && Game.Cell(to).piece == Empty) {
    move.to = static_cast<uint8_t>(to);
    Append(move);
  }
}

void AppendRay(MoveWord &move, int from, int step) {
  for (int to = from + step; OnBoard(to) && Game.Cell(to).piece == Empty; to += step) {
    move.to = static_cast<uint8_t>(to);
    Append(move);
  }
}

bool IsDoubleStep(const MoveWord &move) { return move.kind == Pawn && std::abs(move.to - move.from) >= 32; }

}  // namespace

void BuildAttackTables() {
  std::memset(AttackTable, 0, sizeof AttackTable);
  std::memset(KnightPairTable, 0, sizeof KnightPairTable);

  for (int i = 7; i >= 0; --i) {
    const int dir = Directions[i];
    for (int k = 1; k <= 7; ++k) AttackTable[k * dir + AttackSpan] = {static_cast<uint16_t>(i < 4 ? 12 : 20), dir};
    AttackTable[dir + AttackSpan].mask |= PieceBits[King];
    AttackTable[KnightOffsets[i] + AttackSpan] = {PieceBits[Knight], KnightOffsets[i]};
  }

  for (const int a : KnightOffsets) {
    for (const int b : KnightOffsets) {
      int32_t *slots = KnightPairTable[a + b + KnightPairSpan];
      slots[slots[0] == 0 ? 0 : 1] = a;
    }
  }

  std::memset(AttackMaskBytes, 0, sizeof AttackMaskBytes);
  std::memset(AttackStepBytes, 0, sizeof AttackStepBytes);
  for (int d = -AttackSpan; d <= AttackSpan; ++d) {
    AttackMaskBytes[d & 0xFF] = static_cast<uint8_t>(Attack(d).mask);
    AttackStepBytes[d & 0xFF] = static_cast<uint8_t>(Attack(d).step);
  }

  // Pawns and captured entries (piece 0) reach nothing here.
  std::memset(ReachOnEmptyBoard, 0, sizeof ReachOnEmptyBoard);
  for (int piece = King; piece <= Knight; ++piece)
    for (int from = 0; from < 128; ++from)
      for (int to = 0; to < 128; ++to)
        if (OnBoard(from) && OnBoard(to) && (AttackMaskBytes[(to - from) & 0xFF] & PieceBits[piece]))
          ReachOnEmptyBoard[piece][from][(IsSlider(static_cast<uint8_t>(piece)) ? 2 : 0) + (to >> 6)] |= uint64_t{1}
                                                                                                         << (to & 63);
}

void AttackedSquares::Build() {
  std::memset(Reached, 0, sizeof Reached);
  const auto mark = [this](int square) {
    if (OnBoard(square)) Reached[square] = 1;
  };
  // A slider reaches every square up to and with the first one occupied.
  const auto ray = [this](int from, int step) {
    for (int square = from + step; OnBoard(square); square += step) {
      Reached[square] = 1;
      if (Game.Cell(square).piece != Empty) break;
    }
  };
  for (int i = LastIndex(Game.LastOfficer[Colour]); i >= 0; --i) {
    const PieceEntry &entry = Game.PieceList[Colour][i];
    const int from = entry.square;
    switch (entry.piece) {
      case King:
        for (const int step : Directions) mark(from + step);
        break;
      case Knight:
        for (const int step : KnightOffsets) mark(from + step);
        break;
      case Queen:
        for (const int step : Directions) ray(from, step);
        break;
      case Rook:
        for (int d = 0; d < 4; ++d) ray(from, Directions[d]);
        break;
      case Bishop:
        for (int d = 4; d < 8; ++d) ray(from, Directions[d]);
        break;
      default:  // taken, or a pawn that promoted in the search and came back
        break;
    }
  }
  Built = true;
}

bool IsUnmoved(int square, uint8_t piece, uint8_t colour) {
  const BoardCell &cell = Game.Cell(square);
  if (cell.piece != piece || cell.colour != colour) return false;
  if (Game.ForgottenCastlingSquares & CastlingSquareBit(square)) return false;
  // A piece standing on its start square has moved exactly when some move
  // arrived on that square since the history began.
  for (int i = Game.Ply - 1; i >= HistoryLow && Game.History(i).kind != KindNone; --i)
    if (Game.History(i).to == square) return false;
  return true;
}

uint8_t CastlingRights(uint8_t colour) {
  const int base = colour == White ? 0 : 112;
  uint8_t rights = 0;
  if (IsUnmoved(base + 4, King, colour)) {
    if (IsUnmoved(base + 0, Rook, colour)) rights |= CastleLong;
    if (IsUnmoved(base + 7, Rook, colour)) rights |= CastleShort;
  }
  return rights;
}

bool IsPseudoLegal(const MoveWord &move) {
  const int from = move.from;
  const int to = move.to;
  const uint8_t side = Game.SideToMove;
  const uint8_t enemy = Game.Opponent;

  // 1. Castling: rights, empty path, and no attacked square on the king's way.
  if (move.kind == KindCastling) {
    if (!OnBoard(from) || !OnBoard(to)) return false;
    const bool isShort = from < to;
    if ((CastlingRights(side) & (isShort ? CastleShort : CastleLong)) == 0) return false;
    const int between = (from + to) / 2;
    if (Game.Cell(to).piece != Empty || Game.Cell(between).piece != Empty) return false;
    if (!isShort && Game.Cell(to - 1).piece != Empty) return false;
    return !IsSquareAttacked(enemy, from) && !IsSquareAttacked(enemy, to) && !IsSquareAttacked(enemy, between);
  }

  // 2. En passant: only straight after the double step it answers.
  if (move.kind == KindEnPassant) {
    if (!OnBoard(from)) return false;
    const MoveWord &last = Game.History(Game.Ply - 1);
    if (!IsDoubleStep(last)) return false;
    const BoardCell &cell = Game.Cell(from);
    if (cell.piece != Pawn || cell.colour != side) return false;
    return to == (last.from + last.to) / 2;
  }

  // 3. Promotions are pawn moves from here on.
  if (move.kind > KindEnPassant || move.kind == KindNone) return false;
  const uint8_t piece = move.kind >= KindPromoteQueen ? uint8_t{Pawn} : move.kind;
  if (!OnBoard(from) || !OnBoard(to)) return false;

  // 4. The mover must stand there and the victim must still be the same.
  const BoardCell &origin = Game.Cell(from);
  if (origin.piece != piece || origin.colour != side) return false;
  const BoardCell &target = Game.Cell(to);
  if (target.piece != move.captured) return false;
  if (move.captured != Empty && target.colour != enemy) return false;

  // 5. Pawns: straight moves need an empty square, a double step an empty path.
  if (piece == Pawn) {
    const int distance = std::abs(to - from);
    if (target.piece != Empty && (distance == 16 || distance == 32)) return false;
    if (distance < 32) return true;
    return Game.Cell((from + to) / 2).piece == Empty;
  }

  // 6. Officers by the attack table.
  return OfficerReaches(piece, from, to);
}

void AddMove() { Append(Game.CurrentMove); }

void AddPromotions() {
  MoveWord move = Game.CurrentMove;
  AppendPromotions(move);
  Game.CurrentMove = move;
}

void GenerateCapturesOn(int target) {
  const uint8_t side = Game.SideToMove;
  MoveWord move = Game.CurrentMove;
  move.to = static_cast<uint8_t>(target);
  move.captured = Game.Cell(target).piece;

  const int pawnFrom = target - PawnStep[side] - 1;
  for (const int from : {pawnFrom, pawnFrom + 2}) {
    if (!OnBoard(from)) continue;
    const BoardCell &cell = Game.Cell(from);
    if (cell.piece != Pawn || cell.colour != side) continue;
    move.from = static_cast<uint8_t>(from);
    move.kind = Pawn;
    if (target < 8 || target >= 112)
      AppendPromotions(move);
    else
      Append(move);
  }

  // Taken entries and pawns in the officers' part of the list have no bit in
  // any attack mask, so the one test passes them by.
  for (int i = LastIndex(Game.LastOfficer[side]); i >= 0; --i) {
    const PieceEntry &entry = Game.PieceList[side][i];
    if (!OfficerReaches(entry.piece, entry.square, target)) continue;
    move.from = entry.square;
    move.kind = entry.piece;
    Append(move);
  }
  Game.CurrentMove = move;
}

void GenerateQuietMoves(int from) {
  const uint8_t piece = Game.Cell(from).piece;
  MoveWord move = Game.CurrentMove;
  move.from = static_cast<uint8_t>(from);
  move.kind = piece;
  move.captured = Empty;

  switch (piece) {
    case King:
      for (int i = 7; i >= 0; --i) AppendIfEmpty(move, from + Directions[i]);
      break;
    case Knight:
      for (int i = 7; i >= 0; --i) AppendIfEmpty(move, from + KnightOffsets[i]);
      break;
    case Queen:
      for (int i = 7; i >= 0; --i) AppendRay(move, from, Directions[i]);
      break;
    case Rook:
      for (int i = 3; i >= 0; --i) AppendRay(move, from, Directions[i]);
      break;
    case Bishop:
      for (int i = 7; i >= 4; --i) AppendRay(move, from, Directions[i]);
      break;
    case Pawn: {
      const int step = PawnStep[Game.Cell(from).colour];
      const int to = from + step;
      if (!OnBoard(to) || Game.Cell(to).piece != Empty) break;
      move.to = static_cast<uint8_t>(to);
      if (to < 8 || to >= 112) {
        AppendPromotions(move);
        break;
      }
      Append(move);
      const int twoSteps = to + step;
      if ((from < 24 || from >= 96) && OnBoard(twoSteps) && Game.Cell(twoSteps).piece == Empty) {
        move.to = static_cast<uint8_t>(twoSteps);
        Append(move);
      }
      break;
    }
    default:
      break;
  }
  Game.CurrentMove = move;
}

void GenerateMoves() {
  const uint8_t side = Game.SideToMove;
  const uint8_t enemy = Game.Opponent;
  Game.MoveCount = 0;
  Game.MoveIndex = 0;

  // 1. Captures, grouped by victim; the king is never a victim. A victim no
  // piece attacks adds nothing, though its square is still the candidate's.
  AttackedSquares attacked(side);
  for (int i = 1; i <= LastIndex(Game.LastPiece[enemy]); ++i) {
    const PieceEntry &entry = Game.PieceList[enemy][i];
    if (entry.piece == Empty) continue;
    if (attacked.Covers(entry.square)) {
      GenerateCapturesOn(entry.square);
    } else {
      MoveWord move = Game.CurrentMove;
      move.to = entry.square;
      move.captured = Game.Cell(entry.square).piece;
      Game.CurrentMove = move;
    }
  }

  // 2. Castling, short first.
  for (int longOrShort = 1; longOrShort >= 0; --longOrShort) {
    const MoveWord castle{CastlingSquares[side][longOrShort][0], CastlingSquares[side][longOrShort][1], KindCastling,
                          Empty};
    if (IsPseudoLegal(castle)) {
      Game.CurrentMove = castle;
      AddMove();
    }
  }

  // 3. Quiet moves: pawns first, then the officers in reverse list order.
  for (int i = LastIndex(Game.LastPiece[side]); i >= 0; --i) {
    const PieceEntry &entry = Game.PieceList[side][i];
    if (entry.piece != Empty) GenerateQuietMoves(entry.square);
  }

  // 4. En passant, straight after a double step.
  const MoveWord &last = Game.History(Game.Ply - 1);
  if (IsDoubleStep(last)) {
    MoveWord move = Game.CurrentMove;
    move.kind = KindEnPassant;
    move.captured = Empty;
    move.to = static_cast<uint8_t>((last.from + last.to) / 2);
    for (const int from : {last.to - 1, last.to + 1}) {
      if (!OnBoard(from)) continue;
      const BoardCell &cell = Game.Cell(from);
      if (cell.piece != Pawn || cell.colour != side) continue;
      move.from = static_cast<uint8_t>(from);
      Append(move);
    }
    Game.CurrentMove = move;
  }
}

void NextMove() {
  if (Game.MoveIndex < Game.MoveCount)
    Game.CurrentMove = Game.MoveList[++Game.MoveIndex];
  else
    Game.CurrentMove = NoMove;
}

}  // namespace quillon
