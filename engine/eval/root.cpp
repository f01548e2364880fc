/*
 * Builds the piece-square tables a search scores with, the root's pawn file masks and the static
 * value of the root position. AnalyseRoot runs the phases in a fixed order. Control values per
 * square, raised round an exposed enemy king, feed the rook and bishop ray sums. PerSquarePhase
 * then writes every on-board entry of every table, so the later phases, which add to or overwrite
 * single entries, must follow it. The material summary is read throughout, so AnalyseMaterial has
 * to run first; the working arrays here are rewritten by each analysis.
 */
#include "root.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "evaluation.h"
#include "movegen.h"
#include "pawns.h"

namespace quillon {

namespace {

// How far a rank or file index lies from the central pair: 3 on an edge, 0 on the d and e files or
// the fourth and fifth ranks.
constexpr int CentreDistance[8] = {3, 2, 1, 0, 0, 1, 2, 3};
// Indexed by White's rank; SquareControlPhase mirrors it for Black and scales it by the game
// stage.
constexpr int AdvanceWeight[8] = {0, 0, 0, 0, 1, 2, 4, 4};
constexpr int PawnFileWeight[8] = {0, 0, 4, 10, 12, 4, 0, 0};
constexpr int PawnRankBonus[8] = {0, 0, 0, 2, 4, 8, 140, 0};
// Indexed by the passed pawn's own relative rank, which is 7 - r in ConnectedAndPassedPawnPhase.
constexpr int PassedPawnBonus[8] = {0, 0, 0, 20, 70, 100, 140, 0};
constexpr int ForkPenalty = -120;
constexpr int CastlingGuard = -120;
constexpr int PawnPressure = 30;
// Every piece but the pawn, king included.
constexpr uint8_t Officers[] = {King, Queen, Rook, Bishop, Knight};

// Directions 0-3 give rook rays and 4-7 bishop rays.
enum RayTable { RookRays = 0, BishopRays = 1 };

// Working data of one analysis.
uint8_t SquareControl[2][CellCount];
uint8_t RayControl[2][2][CellCount];
// Bit f is set when the colour has a pawn on file f of relative rank r; PawnlessFile is 1 where
// the colour has no pawn on that file.
uint8_t PawnRankMask[2][8];
uint8_t PawnlessFile[2][8];

uint8_t &Control(uint8_t colour, int square) { return SquareControl[colour][square - FirstCell]; }
uint8_t &Rays(uint8_t colour, RayTable table, int square) { return RayControl[colour][table][square - FirstCell]; }

// A rank step is 16 and a file step 1, so s + 16 is the square above s.
int Square(int rank, int file) { return rank * 16 + file; }
int RelativeRank(uint8_t colour, int square) { return colour == White ? RankOf(square) : 7 - RankOf(square); }
// The square on a colour's relative rank r and file f.
int RelativeSquare(uint8_t colour, int r, int f) { return Square(colour == White ? r : 7 - r, f); }

bool HasPiece(int square, uint8_t piece, uint8_t colour) {
  const BoardCell &cell = Game.Cell(square);
  return cell.piece == piece && cell.colour == colour;
}
bool HasPawn(int square) { return Game.Cell(square).piece == Pawn; }
bool HasOfficerOf(int square, uint8_t colour) {
  const BoardCell &cell = Game.Cell(square);
  return cell.piece != Empty && cell.piece != Pawn && cell.colour == colour;
}

// Takes a name such as "e4", giving Square(3, 4) = 52; it expects a lowercase file letter and a
// rank digit.
int SquareOf(const char *name) { return Square(name[1] - '1', name[0] - 'a'); }
int32_t &Entry(uint8_t colour, uint8_t piece, const char *square) {
  return PieceSquare(colour, piece, SquareOf(square));
}

// Off-board entries are never read, so additions to them are dropped.
void AddTo(uint8_t colour, uint8_t piece, int square, int amount) {
  if (OnBoard(square)) PieceSquare(colour, piece, square) += amount;
}

// A control value is a centre term, max(0, 16 - 5 * centre distance), plus an advance term,
// multiplied before dividing. Example: White's e6 at stage 47 gets 16 - 5 = 11 plus 2 * 153 / 32 =
// 9, so 20. At stage 0 the advance term is at most 1. Black's values mirror White's by rank.
void SquareControlPhase(int stage) {
  std::memset(SquareControl, 0, sizeof SquareControl);
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      int centre = 16 - 5 * (CentreDistance[rank] + CentreDistance[file]);
      if (centre < 0) centre = 0;
      const int value = centre + AdvanceWeight[rank] * (3 * stage + 12) / 32;
      Control(White, Square(rank, file)) = static_cast<uint8_t>(value);
      Control(Black, Square(7 - rank, file)) = static_cast<uint8_t>(value);
    }
  }
}

// Clears every castling-guard entry first. Runs after SquareControlPhase and before
// RayControlPhase, so the raised values round the enemy king feed the ray sums. At stage 47 the
// raise is (12 * 47 + 24) / 16 = 36 for the root side and /32 = 18 for the other.
void KingZoneAndCastlingGuard(int stage, const uint8_t rights[2]) {
  std::memset(Eval.PieceMoveBonus, 0, sizeof Eval.PieceMoveBonus);
  for (uint8_t colour = White; colour <= Black; ++colour) {
    const uint8_t other = colour ^ 1;
    // An enemy king that can no longer castle short is a target.
    if (!(rights[other] & CastleShort) && stage > 0) {
      const int king = Game.PieceList[other][0].square;
      const int divisor = colour == Game.RootSide ? 16 : 32;
      for (const int dir : Directions) {
        if (OnBoard(king + dir))
          Control(colour, king + dir) = static_cast<uint8_t>(Control(colour, king + dir) + (12 * stage + 24) / divisor);
      }
    }
    // Against a queen, keep the right to castle short while the enemy keeps his.
    if (Eval.HasQueen[other] && (rights[colour] & CastleShort) && (rights[other] & CastleShort)) {
      // Index 0 of a colour's piece list is where its king is read from; the other entry goes to
      // the piece on h1 or h8 (squares 7 and 119).
      Eval.PieceMoveBonus[colour][0] = CastlingGuard;
      Eval.PieceMoveBonus[colour][Game.Cell(colour == White ? 7 : 119).index] = CastlingGuard;
    }
  }
}

// For each square, colour and direction, walks outward summing the colour's control values: in
// full up to and including the first blocker, at half beyond it. A blocker is any piece of either
// colour other than a queen or the ray's own type. A pawn ends the walk after its square is
// counted. Half of each direction's sum is added, so an entry is half the total of its four rays.
void RayControlPhase() {
  std::memset(RayControl, 0, sizeof RayControl);
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square)) continue;
    for (uint8_t colour = White; colour <= Black; ++colour) {
      const uint8_t other = colour ^ 1;
      for (int d = 0; d < 8; ++d) {
        const RayTable table = d < 4 ? RookRays : BishopRays;
        const uint8_t ownType = table == RookRays ? Rook : Bishop;
        int sum = 0;
        bool clear = true;
        for (int s = square + Directions[d]; OnBoard(s); s += Directions[d]) {
          const int value = Control(colour, s);
          sum += clear ? value : value / 2;
          const BoardCell &cell = Game.Cell(s);
          // An enemy king or queen behind a blocker still feels the pressure.
          if (!clear && cell.piece != Empty && cell.colour == other && (cell.piece == King || cell.piece == Queen))
            sum += value;
          // An enemy king or queen behind a blocker counts one and a half times.
          if (cell.piece != Empty && cell.piece != ownType && cell.piece != Queen) clear = false;
          if (cell.piece == Pawn) break;
        }
        Rays(colour, table, square) = static_cast<uint8_t>(Rays(colour, table, square) + sum / 2);
      }
    }
  }
}

// Pawns on relative ranks 0 and 7 are left out of the file masks. Scanning upward, a file seen
// again becomes doubled, and a third pawn leaves it doubled. The result is entry 0 of
// PawnFileMasks, which move scoring compares against.
void PawnMaskPhase() {
  std::memset(PawnRankMask, 0, sizeof PawnRankMask);
  // memset writes 1 into each byte, so every file starts out pawnless.
  std::memset(PawnlessFile, 1, sizeof PawnlessFile);
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square) || !HasPawn(square)) continue;
    const uint8_t colour = Game.Cell(square).colour;
    PawnlessFile[colour][FileOf(square)] = 0;
    PawnRankMask[colour][RelativeRank(colour, square)] |= static_cast<uint8_t>(1 << FileOf(square));
  }
  for (uint8_t colour = White; colour <= Black; ++colour) {
    PawnMasks masks{0, 0};
    for (int r = 1; r <= 6; ++r) {
      masks.doubled |= PawnRankMask[colour][r] & masks.files;
      masks.files |= PawnRankMask[colour][r];
    }
    Eval.PawnFileMasks[0][colour] = masks;
  }
}

// The stronger side's king scores 128 less 7 per step of Manhattan distance to the other king, and
// 7 more off on an edge; two steps away, off the edge, gives 114.
int MatingKingEntry(uint8_t colour, int rank, int file, int kingDistance) {
  const uint8_t stronger = Eval.StrongerSide;
  if (colour == stronger) {
    // Bring the king to the other one.
    int value = 128 - 7 * kingDistance;
    if (rank == 0 || rank == 7 || file == 0 || file == 7) value -= 7;
    return value;
  }
  // Drive the bare king to the edge, or with bishop and knight to the
  // corner of the bishop's colour.
  const int r = RelativeRank(colour, Square(rank, file));
  int value;
  const bool oneBishopColour = Eval.HasLightBishop[stronger] != Eval.HasDarkBishop[stronger];
  // With bishop and knight and bishops of one square colour, the weaker king is driven toward the
  // corners of that colour. A light-square bishop scores it lowest far from the a1-h8 diagonal,
  // near h1 and a8; a dark one lowest near a1 and h8.
  if (Eval.GameStage == 0 && Eval.NoPawns && oneBishopColour) {
    if (Eval.HasLightBishop[stronger])
      value = 128 - 7 * std::abs(rank - file) - 3 * CentreDistance[r];
    else
      value = 128 - 7 * std::abs(rank + file - 7) - 3 * CentreDistance[r];
  } else {
    // Otherwise the weaker king is driven to any edge: a1 gives 128 - 27 - 21 = 80, then 75 after
    // the rank penalty, while e4 gives 128.
    value = 128 - 9 * CentreDistance[r] - 7 * CentreDistance[file];
  }
  if (rank == 0 || rank == 7) value -= 5;
  return value;
}

// Writes every on-board entry of every table for both colours, replacing whatever an earlier
// analysis left. kd is the Manhattan distance to the enemy king.
void PerSquarePhase(int stage) {
  const uint8_t root = Game.RootSide;
  const uint8_t notRoot = root ^ 1;
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square)) continue;
    const int rank = RankOf(square);
    const int file = FileOf(square);
    const int cd = CentreDistance[rank] + CentreDistance[file];
    for (uint8_t colour = White; colour <= Black; ++colour) {
      const uint8_t other = colour ^ 1;
      const int r = RelativeRank(colour, square);
      const int otherKing = Game.PieceList[other][0].square;
      const int kd = std::abs(rank - RankOf(otherKing)) + std::abs(file - FileOf(otherKing));

      // In mating mode only the king's table is non-zero.
      if (Eval.MatingMode) {
        for (uint8_t piece = Queen; piece <= Pawn; ++piece) PieceSquare(colour, piece, square) = 0;
        PieceSquare(colour, King, square) = MatingKingEntry(colour, rank, file, kd);
        continue;
      }

      const int rr = Rays(colour, RookRays, square);
      const int bb = Rays(colour, BishopRays, square);

      int king;
      // An ending king wants the centre, nearby pawns of either colour (6 each) and an advanced
      // rank; White's king on e4 with no pawns about scores 52 + 9 = 61.
      if (stage == 0) {
        king = 52 - 5 * cd;
        for (const int dir : Directions)
          if (OnBoard(square + dir) && HasPawn(square + dir)) king += 6;
        const int ahead = square + PawnStep[colour];
        if (OnBoard(ahead) && HasPawn(ahead)) king += Game.Cell(ahead).colour == colour ? 3 : -3;
        if (r >= 3 && r <= 6) king += 3 * r;
      } else {
        // Otherwise the king is judged by the files, read for the root and non-root sides rather
        // than own and enemy. It scores 10 when the non-root side has a pawn on the file and -10
        // when it has none, and 5 less when the root side has none; h1 and h8 are fixed at -5.
        king = PawnlessFile[notRoot][file] ? -10 : 10;
        if (PawnlessFile[root][file]) king -= 5;
        if (square == 7 || square == 119) king = -5;
      }

      // With the stage above 10, a rook's reach counts half on relative ranks 2-4. A file without
      // pawns of its own side or of the non-root side adds 12 once the stage exceeds 2.
      int rook = stage > 10 && r >= 2 && r <= 4 ? rr / 2 : rr;
      if (stage > 2 && PawnlessFile[colour][file] && PawnlessFile[notRoot][file]) rook += 12;

      // While the stage exceeds 10, a bishop loses 25 on its back rank or on a file where the root
      // side has no pawn.
      const int bishop = stage > 10 && (r == 0 || PawnlessFile[root][file]) ? bb - 25 : bb;

      int knight;
      if (stage == 0) {
        // 8 in a corner, 32 in the centre.
        knight = 32 - 4 * cd;
      } else {
        knight = 0;
        // Otherwise a knight scores the control values of the squares it reaches from here, less
        // 16 per edge and 4 per step from the centre.
        for (const int offset : KnightOffsets)
          if (OnBoard(square + offset)) knight += Control(colour, square + offset);
        if (rank == 0 || rank == 7) knight -= 16;
        if (file == 0 || file == 7) knight -= 16;
        knight -= 4 * cd;
      }
      // On b4, g4, b5 and g5 a knight is worth what a bishop is, less 15.
      if ((file == 1 || file == 6) && (rank == 3 || rank == 4)) knight = bishop - 15;

      // Pawn entry for relative ranks 1-6: White's e4 is 12 * 5 + 2 - 12 = 50, and a rook's-file
      // pawn on the seventh is 140 - 12 = 128. In the ending, a pawn facing an enemy pawn two
      // squares ahead gets 0.
      int pawn = 0;
      if (r != 0 && r != 7) {
        pawn = PawnFileWeight[file] * (r + 2) + PawnRankBonus[r] - 12;
        const int twoAhead = square + 2 * PawnStep[colour];
        if (stage == 0 && OnBoard(twoAhead) && HasPiece(twoAhead, Pawn, other)) pawn = 0;
      }

      PieceSquare(colour, King, square) = king;
      // A queen gets a quarter of its rook and bishop reach together.
      PieceSquare(colour, Queen, square) = (rr + bb) / 4;
      PieceSquare(colour, Rook, square) = rook;
      PieceSquare(colour, Bishop, square) = bishop;
      PieceSquare(colour, Knight, square) = knight;
      PieceSquare(colour, Pawn, square) = pawn;
    }
  }
}

// For each pawn whose step square is empty, looks at the two squares that step would attack. The
// scan runs from high squares down and both sets and subtracts entries, so where two pawns reach
// one square the result follows that order. Example: White pawn on e4 with e5 empty and a Black
// knight on f6 gives Black's officers, king included, -120 on d6.
void PawnForkPhase() {
  for (int square = 119; square >= 0; --square) {
    if (!OnBoard(square) || !HasPawn(square)) continue;
    const uint8_t colour = Game.Cell(square).colour;
    const uint8_t other = colour ^ 1;
    const int d = PawnStep[colour];
    const int right = square + 2 * d + 1;
    const int left = square + 2 * d - 1;
    // Skipped when either target square is off the board.
    if (!OnBoard(right) || !OnBoard(left) || Game.Cell(square + d).piece != Empty) continue;
    // One step would attack both squares: a piece on one makes the other a fork square.
    for (const auto &[occupied, target] : {std::pair{right, left}, std::pair{left, right}}) {
      if (HasOfficerOf(occupied, other)) {
        for (const uint8_t piece : Officers) PieceSquare(other, piece, target) = ForkPenalty;
      } else {
        // Without an enemy piece on the first square, the enemy queen, rook and knight, but not
        // the bishop, lose 15 on the second.
        for (const uint8_t piece : {Queen, Rook, Knight}) PieceSquare(other, piece, target) -= 15;
      }
    }
  }
}

// Runs only when the stage exceeds 0, after PerSquarePhase; the trapped-piece rules set entries
// outright rather than adding to them.
void OpeningKnowledgePhase() {
  Entry(White, Knight, "g5") -= 30;
  Entry(Black, Knight, "g4") -= 30;
  Entry(Black, Queen, "c7") += 10;
  Entry(White, Queen, "c2") += 10;
  Entry(Black, Bishop, "g7") = Entry(White, Knight, "c3") + 30;
  Entry(White, Bishop, "g3") = Entry(Black, Knight, "c7") + 30;

  // Pieces that take a rook's pawn get trapped behind the pawns.
  const int p = Eval.PieceValues[Pawn];
  const auto pawns = [](uint8_t colour, const char *a, const char *b) {
    return HasPiece(SquareOf(a), Pawn, colour) && HasPiece(SquareOf(b), Pawn, colour);
  };
  // The penalty is this analysis's pawn value, so a trapped bishop or knight costs a pawn; a
  // bishop on h2 or h7 costs only half.
  if (pawns(White, "b2", "c2")) Entry(Black, Bishop, "a2") = -p;
  if (pawns(White, "b2", "a3")) Entry(Black, Knight, "a2") = -p;
  if (pawns(Black, "b7", "c7")) Entry(White, Bishop, "a7") = -p;
  if (pawns(Black, "b7", "a6")) Entry(White, Knight, "a7") = -p;
  if (pawns(White, "g2", "f2")) Entry(Black, Bishop, "h2") = -p / 2;
  if (pawns(White, "g2", "h3")) Entry(Black, Knight, "h2") = -p;
  if (pawns(Black, "g7", "f7")) Entry(White, Bishop, "h7") = -p / 2;
  if (pawns(Black, "g7", "h6")) Entry(White, Knight, "h7") = -p;
}

// queenAgainstPawn needs a tally of 9 for the root's mover and 16 for the other, as a lone queen
// against a lone pawn gives. Index 0 of the piece list is skipped. Effects add up pawn by pawn,
// and AddTo drops off-board targets.
void PawnAttackPhase(int stage) {
  const bool queenAgainstPawn = Eval.MaterialTally[1] == 9 && Eval.MaterialTally[0] == 16;
  for (uint8_t colour = White; colour <= Black; ++colour) {
    const uint8_t other = colour ^ 1;
    const int d = PawnStep[colour];
    for (int i = 1; i <= LastIndex(Game.LastPiece[colour]); ++i) {
      const PieceEntry &entry = Game.PieceList[colour][i];
      if (entry.piece != Pawn) continue;
      const int s = entry.square;
      // Outside the ending, the enemy rook, bishop and knight lose 30 on each square the pawn
      // attacks.
      if (stage > 0) {
        for (const int attacked : {s + d - 1, s + d + 1})
          for (const uint8_t piece : {Rook, Bishop, Knight}) AddTo(other, piece, attacked, -PawnPressure);
        continue;
      }
      // Endgame: blockade the pawn and attack it; help it on its way.
      if (OnBoard(s + d)) {
        // Enemy officers gain 30 on the pawn's stop square and on its own square, and the queen 60
        // more with queenAgainstPawn; the owner's officers gain 30 two squares ahead.
        for (const uint8_t piece : Officers) {
          AddTo(other, piece, s + d, PawnPressure);
          AddTo(other, piece, s, PawnPressure);
        }
        if (queenAgainstPawn) AddTo(other, Queen, s + d, 2 * PawnPressure);
      }
      if (OnBoard(s + 2 * d))
        for (const uint8_t piece : Officers) AddTo(colour, piece, s + 2 * d, PawnPressure);
    }
  }
}

// free keeps the files on which, and beside which, the colour has no pawn on any relative rank
// below r. beside marks squares next to an own pawn on rank r, or diagonally ahead of one on r -
// 1. aheadLeft and aheadRight mark squares that guard an own pawn on r + 1. The casts drop shifts
// past the board.
void ConnectedAndPassedPawnPhase(int stage) {
  for (uint8_t colour = White; colour <= Black; ++colour) {
    const uint8_t other = colour ^ 1;
    uint8_t free = 255;
    for (int r = 1; r <= 6; ++r) {
      const uint8_t cur = PawnRankMask[colour][r];
      const uint8_t prev = PawnRankMask[colour][r - 1];
      const uint8_t next = PawnRankMask[colour][r + 1];
      free &= static_cast<uint8_t>(~(prev | prev << 1 | prev >> 1));
      const uint8_t beside = static_cast<uint8_t>(cur << 1 | cur >> 1 | prev << 1 | prev >> 1);
      const uint8_t aheadLeft = static_cast<uint8_t>(next << 1);
      const uint8_t aheadRight = static_cast<uint8_t>(next >> 1);
      for (int f = 0; f < 8; ++f) {
        const int q = RelativeSquare(colour, r, f);
        const uint8_t bit = static_cast<uint8_t>(1 << f);
        int bonus = 0;
        if (bit & beside) bonus += 8;
        if (bit & aheadLeft) bonus += 8;
        if (bit & aheadRight) bonus += 8;
        // Example with White pawns on e3 and d4 and the stage above 0: d4 gets 8 for e3 behind it
        // plus 6 for holding a pawn, 14; e3 gets 8 for guarding d4 plus 6, also 14.
        if (HasPiece(q, Pawn, colour) && stage > 0) bonus += 6;
        PieceSquare(colour, Pawn, q) += bonus;
        // Nothing of ours ahead on this file or beside it: an enemy pawn here would be passed.
        if ((bit & free) && (stage == 0 || other != Game.RootSide))
          PieceSquare(other, Pawn, q) += PassedPawnBonus[7 - r];
      }
    }
  }
}

void CentreAndBlockersPhase(int stage) {
  // The centre pawn entries are copied from the start squares plus a bonus; d3 and d6 come after
  // d4 and d5 so they read the new values.
  Entry(White, Pawn, "e4") = Entry(White, Pawn, "e2") + 40;
  Entry(Black, Pawn, "e5") = Entry(Black, Pawn, "e7") + 40;
  Entry(White, Pawn, "d4") = Entry(White, Pawn, "d2") + 30;
  Entry(Black, Pawn, "d5") = Entry(Black, Pawn, "d7") + 30;
  Entry(White, Pawn, "d3") = Entry(White, Pawn, "d4") - 20;
  Entry(Black, Pawn, "d6") = Entry(Black, Pawn, "d5") - 20;

  // Heavy pieces behind the knight's pawn stay shut in.
  if (stage > 0 && HasPawn(SquareOf("b2"))) {
    // These rules set entries outright, and a pawn of either colour on b2, a3 or a2 counts.
    Entry(White, Rook, "b1") = -26;
    if (HasPawn(SquareOf("a3"))) Entry(White, Rook, "a2") = -32;
    if (HasPawn(SquareOf("a2"))) Entry(White, Rook, "a1") = 0;
    Entry(White, Queen, "b1") = -26;
    if (HasPawn(SquareOf("a3"))) Entry(White, Queen, "a2") = -26;
    if (HasPawn(SquareOf("a2"))) Entry(White, Queen, "a1") = 0;
  }
  if (stage > 0 && HasPawn(SquareOf("b7"))) {
    Entry(Black, Rook, "b8") = -26;
    if (HasPawn(SquareOf("a7"))) Entry(Black, Rook, "a8") = 0;
    if (HasPawn(SquareOf("a6"))) Entry(Black, Rook, "a7") = -32;
    Entry(Black, Queen, "b8") = -26;
    if (HasPawn(SquareOf("a7"))) Entry(Black, Queen, "a8") = 0;
    if (HasPawn(SquareOf("a6"))) Entry(Black, Queen, "a7") = -26;
  }

  // Minor pieces in front of the unmoved centre pawns block them.
  for (const char *name : {"d2", "e2"}) {
    const int s = SquareOf(name);
    if (!HasPiece(s, Pawn, White)) continue;
    // s + 16 is d3 or e3; for Black, s - 16 is d6 or e6.
    PieceSquare(White, Bishop, s + 16) -= 40;
    PieceSquare(White, Knight, s + 16) -= 40;
  }
  for (const char *name : {"d7", "e7"}) {
    const int s = SquareOf(name);
    if (!HasPiece(s, Pawn, Black)) continue;
    PieceSquare(Black, Bishop, s - 16) -= 40;
    PieceSquare(Black, Knight, s - 16) -= 40;
  }

  // Keep the pawns in front of a castled king.
  if (stage > 0) {
    const auto kingOn = [](const char *a, const char *b) {
      return Game.Cell(SquareOf(a)).piece == King || Game.Cell(SquareOf(b)).piece == King;
    };
    // A king on g1 or h1 makes White's pawn on g3 cost 14, and on g4 or h4 cost 40.
    if (kingOn("g1", "h1")) {
      Entry(White, Pawn, "g3") -= 14;
      Entry(White, Pawn, "g4") -= 40;
      Entry(White, Pawn, "h4") -= 40;
    }
    if (kingOn("g8", "h8")) {
      Entry(Black, Pawn, "g6") -= 14;
      Entry(Black, Pawn, "g5") -= 40;
      Entry(Black, Pawn, "h5") -= 40;
    }
  }
}

}  // namespace

// Control values as the last analysis left them, king-zone raises included.
uint8_t SquareControlOf(uint8_t colour, int square) { return Control(colour, square); }

// Needs AnalyseMaterial's summary of the same position first; StrongerSide is set again from
// MaterialDifference.
void AnalyseRoot() {
  const int stage = Eval.GameStage;
  const uint8_t rights[2] = {CastlingRights(White), CastlingRights(Black)};

  // 1. Stronger side.
  Eval.StrongerSide = Eval.MaterialDifference >= 0 ? White : Black;
  // 2. What controlling each square is worth.
  SquareControlPhase(stage);
  // 3. The enemy king's zone, and the castling guard.
  KingZoneAndCastlingGuard(stage, rights);
  // 4. The reach of rooks and bishops.
  RayControlPhase();
  // 5. Pawn masks, and the root's pawn file masks.
  PawnMaskPhase();
  // 6. Every entry of every table.
  PerSquarePhase(stage);
  // 7. Squares a pawn step would fork.
  if (stage > 10) PawnForkPhase();
  // 8. Opening knowledge and trapped pieces.
  if (stage > 0) OpeningKnowledgePhase();
  // 9. Pawn attacks and blockades.
  PawnAttackPhase(stage);
  // 10. Doubled and isolated pawns of the root.
  const PawnMasks &own = Eval.PawnFileMasks[0][Game.RootSide];
  const PawnMasks &theirs = Eval.PawnFileMasks[0][Game.RootSide ^ 1];
  // RootScore is taken from the root side's view: its structure penalty minus the enemy's, then,
  // in step 13, each piece's value plus its table entry, added for the root side and subtracted
  // for the other, so the kings' values cancel. Steps 11 and 12 come before step 13 so that their
  // entries count.
  Eval.RootScore = PawnStructurePenalty(own.files, own.doubled) - PawnStructurePenalty(theirs.files, theirs.doubled);
  // 11. Connected and passed pawns.
  ConnectedAndPassedPawnPhase(stage);
  // 12. Centre pawns and the pieces that block them.
  CentreAndBlockersPhase(stage);
  // 13. The static value of the root.
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square)) continue;
    const BoardCell &cell = Game.Cell(square);
    if (cell.piece == Empty) continue;
    const int32_t value = Eval.PieceValues[cell.piece] + PieceSquare(cell.colour, cell.piece, square);
    Eval.RootScore += cell.colour == Game.RootSide ? value : -value;
  }
}

}  // namespace quillon
