// evalview: what the evaluation believes about a position.
//
//   evalview [FEN]     (default: the initial position)
//
// Prints the material summary and game stage, the piece-square tables of
// both colours as 8 x 8 grids (rank 8 at the top), and the root score, all as
// a search started from this position would see them, and the root score
// divided into its terms as the library's extension gives them.
#include <cstdio>
#include <string>

#include "Fen.h"
#include "evaluation.h"
#include "material.h"
#include "quillon.h"
#include "quillon_ext.h"
#include "root.h"

using namespace quillon;

namespace {

void PrintGrid(const char *title, auto value) {
  std::printf("%s\n", title);
  for (int rank = 7; rank >= 0; --rank) {
    std::printf("  %d", rank + 1);
    for (int file = 0; file < 8; ++file) std::printf(" %5d", value(rank * 16 + file));
    std::printf("\n");
  }
  std::printf("        a     b     c     d     e     f     g     h\n");
}

}  // namespace

int main(int argc, char **argv) {
  std::string text(pgn::InitialFen);
  if (argc > 1) {
    text.clear();
    for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + ' ';
  }
  pgn::Position position;
  std::string error;
  if (!pgn::parseFen(text, position, error)) {
    std::fprintf(stderr, "evalview: %s\n", error.c_str());
    return 2;
  }
  if (const uint8_t result = SetBoard(position.side, position.board.data()); result != QUILLON_OK) {
    std::fprintf(stderr, "evalview: the engine refuses this position (code %d)\n", result);
    return 2;
  }
  // parseFen has checked that the board allows the rights and the square.
  SetCastlingRights(position.castling);
  if (position.enPassantFile != 0) SetEnPassantSquare(position.enPassantFile, position.side == QUILLON_WHITE ? 6 : 3);

  // The search analyses its root with the history seen from ply 0.
  ++Game.Ply;
  AnalyseMaterial();
  AnalyseRoot();
  --Game.Ply;

  static const char *const names[7] = {"", "king", "queen", "rook", "bishop", "knight", "pawn"};
  static const char *const colours[2] = {"White", "Black"};
  std::printf("position      %s\n", pgn::writeFen(position).c_str());
  std::printf("material      White %d (officers %d, pawns %d)   Black %d (officers %d, pawns %d)\n",
              Eval.MaterialSum[White], Eval.OfficerMaterial[White], Eval.PawnCount[White], Eval.MaterialSum[Black],
              Eval.OfficerMaterial[Black], Eval.PawnCount[Black]);
  std::printf("total         %d   difference %d   stronger side %s\n", Eval.MaterialTotal, Eval.MaterialDifference,
              colours[Eval.StrongerSide]);
  std::printf("game stage    %d\n", Eval.GameStage);
  std::printf("tallies       side to move %d, other %d\n", Eval.MaterialTally[1], Eval.MaterialTally[0]);
  std::printf("flags         mating mode %d, no pawns %d, insufficient material %d\n", Eval.MatingMode, Eval.NoPawns,
              Game.InsufficientMaterial);
  std::printf("pawn value    %d\n\n", Eval.PieceValues[Pawn]);

  for (uint8_t colour = White; colour <= Black; ++colour) {
    for (uint8_t piece = King; piece <= Pawn; ++piece) {
      const std::string title = std::string(colours[colour]) + " " + names[piece];
      PrintGrid(title.c_str(), [&](int square) { return PieceSquare(colour, piece, square); });
    }
    std::printf("%s move bonus by list index:", colours[colour]);
    for (int i = 0; i <= 16; ++i) std::printf(" %d", Eval.PieceMoveBonus[colour][i]);
    std::printf("\n\n");
  }
  std::printf("root score    %d (%.2f pawns, from the side to move's view)\n", Eval.RootScore, Eval.RootScore / 240.0);
  // The same value as the library's extension divides it for a person.
  QuillonEvalTerms terms{};
  if (GetEvalTerms(&terms) == QUILLON_OK) {
    for (uint8_t colour = White; colour <= Black; ++colour)
      std::printf("terms %-7s material %d, placement %d, pawn structure %d\n", colours[colour], terms.material[colour],
                  terms.placement[colour], terms.pawnStructure[colour]);
    std::printf("terms value   %d (game stage %d)\n", terms.value, terms.gameStage);
  }
  return 0;
}
