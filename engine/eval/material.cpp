#include "material.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "evaluation.h"

namespace quillon {

Evaluation Eval;

void AnalyseMaterial() {
  // 1-2. Fresh values, sums and flags.
  std::memcpy(Eval.PieceValues, BasePieceValues, sizeof Eval.PieceValues);
  for (int colour = 0; colour < 2; ++colour) {
    Eval.HasQueen[colour] = Eval.HasLightBishop[colour] = Eval.HasDarkBishop[colour] = 0;
    Eval.MaterialSum[colour] = Eval.OfficerMaterial[colour] = 0;
    Eval.PawnCount[colour] = 0;
  }
  uint8_t tally[2] = {0, 0};
  Eval.NoPawns = 1;

  // 3. Every piece but the kings.
  for (int square = 0; square <= 119; ++square) {
    if (!OnBoard(square)) continue;
    const BoardCell &cell = Game.Cell(square);
    if (cell.piece == Empty || cell.piece == King) continue;
    const uint8_t colour = cell.colour;
    Eval.MaterialSum[colour] += Eval.PieceValues[cell.piece];
    tally[colour] = static_cast<uint8_t>(tally[colour] + TallyWeights[cell.piece]);
    if (cell.piece == Pawn) {
      Eval.NoPawns = 0;
      ++Eval.PawnCount[colour];
      continue;
    }
    Eval.OfficerMaterial[colour] += Eval.PieceValues[cell.piece];
    if (cell.piece == Queen) Eval.HasQueen[colour] = 1;
    if (cell.piece == Bishop) {
      if ((RankOf(square) + FileOf(square)) % 2)
        Eval.HasLightBishop[colour] = 1;
      else
        Eval.HasDarkBishop[colour] = 1;
    }
  }

  // 4. Balance.
  Eval.MaterialDifference = Eval.MaterialSum[White] - Eval.MaterialSum[Black];
  Eval.MaterialTotal = Eval.MaterialSum[White] + Eval.MaterialSum[Black];
  Eval.StrongerSide = Eval.MaterialDifference >= 0 ? White : Black;

  // 5. At most a minor piece a side: bare minors cannot win, and a lone pawn
  // is worth as much as a rook to the side that can queen it.
  const int16_t rook = Eval.PieceValues[Rook];
  if (Eval.OfficerMaterial[White] < rook && Eval.OfficerMaterial[Black] < rook) {
    Game.InsufficientMaterial = Eval.NoPawns;
    if (Eval.PawnCount[White] + Eval.PawnCount[Black] == 1) Eval.PieceValues[Pawn] = rook;
  }

  // 6. Stage: 47 at the start, 0 from a total of 8447 down.
  Eval.GameStage = static_cast<uint8_t>(std::min(255, std::max(0, Eval.MaterialTotal - 8192) / 256));

  // 7. Tallies: entry 1 the side to move at the root, entry 0 the other.
  Eval.MaterialTally[1] = tally[Game.RootSide];
  Eval.MaterialTally[0] = tally[Game.RootSide ^ 1];
  Eval.TallyAfterMove[0] = Eval.MaterialTally[0];

  // 8. A won ending against a bare or nearly bare king.
  const int difference = std::abs(Eval.MaterialDifference);
  const int weaker = (Eval.MaterialTotal - difference) / 2;
  Eval.MatingMode = weaker <= 2 * BasePieceValues[Bishop] && difference >= rook ? 1 : 0;
}

}  // namespace quillon
