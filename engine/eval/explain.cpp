// The engine's reasons, for a person: the tables and the static value a
// search started at the game position would build. The analysis runs on the
// engine's own state, which a search reads later (the stage of the last
// search sets the next one's repeat penalty, the material flags the status),
// so everything it writes is put back before the call returns.
#include <cstring>
#include <memory>

#include "evaluation.h"
#include "material.h"
#include "pawns.h"
#include "quillon_ext.h"
#include "root.h"
#include "state.h"

namespace quillon {

namespace {

// What the two analyses write that outlives them.
struct SavedAnalysis {
  Evaluation eval;
  int32_t tables[2][7][CellCount];
  uint8_t insufficientMaterial;
  int32_t ply;
};

// Runs the root analysis of the game position, hands the result to `read`,
// and leaves the engine as it was.
template <typename Read>
void WithRootAnalysis(Read read) {
  const auto saved = std::make_unique<SavedAnalysis>();
  std::memcpy(&saved->eval, &Eval, sizeof Eval);
  std::memcpy(saved->tables, Game.PieceSquareTable, sizeof saved->tables);
  saved->insufficientMaterial = Game.InsufficientMaterial;
  saved->ply = Game.Ply;
  // The search analyses its root at ply 0.
  Game.Ply = 0;
  AnalyseMaterial();
  AnalyseRoot();
  read();
  Game.Ply = saved->ply;
  Game.InsufficientMaterial = saved->insufficientMaterial;
  std::memcpy(Game.PieceSquareTable, saved->tables, sizeof saved->tables);
  std::memcpy(&Eval, &saved->eval, sizeof Eval);
}

}  // namespace

}  // namespace quillon

using namespace quillon;

extern "C" {

QUILLON_API uint8_t GetEvalTerms(QuillonEvalTerms *terms) {
  if (terms == nullptr) return QUILLON_BAD_REQUEST;
  if (Readouts.Searching.load()) return QUILLON_SEARCH_RUNNING;
  WithRootAnalysis([terms] {
    QuillonEvalTerms found{};
    for (uint8_t colour = White; colour <= Black; ++colour) {
      const PawnMasks &pawns = Eval.PawnFileMasks[0][colour];
      found.pawnStructure[colour] = PawnStructurePenalty(pawns.files, pawns.doubled);
    }
    // Material at the values the static value counts: a lone pawn was
    // raised to a rook's after the material sums were made.
    for (int square = 0; square <= 119; ++square) {
      if (!OnBoard(square)) continue;
      const BoardCell &cell = Game.Cell(square);
      if (cell.piece == Empty) continue;
      found.placement[cell.colour] += PieceSquare(cell.colour, cell.piece, square);
      if (cell.piece != King) found.material[cell.colour] += Eval.PieceValues[cell.piece];
    }
    found.gameStage = Eval.GameStage;
    found.value = Eval.RootScore;
    *terms = found;
  });
  return QUILLON_OK;
}

QUILLON_API uint8_t GetSquareValues(uint8_t colour, uint8_t piece, int32_t *values, int32_t *pieceValue) {
  if (colour > Black || piece < King || piece > Pawn || values == nullptr) return QUILLON_BAD_REQUEST;
  if (Readouts.Searching.load()) return QUILLON_SEARCH_RUNNING;
  WithRootAnalysis([&] {
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file) values[rank * 8 + file] = PieceSquare(colour, piece, rank * 16 + file);
    if (pieceValue != nullptr) *pieceValue = Eval.PieceValues[piece];
  });
  return QUILLON_OK;
}

}  // extern "C"
