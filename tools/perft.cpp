// perft: counts the legal move paths of a given depth, the engine's
// move-generation benchmark.
//
//   perft [--divide] <depth> [FEN]
//
// The FEN is read in full: its castling rights and en-passant square are
// given to the engine through its extension (missing fields mean "-").
#include "perft.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "Fen.h"
#include "quillon.h"
#include "quillon_ext.h"

namespace {

std::string SquareName(int square) {
  return {static_cast<char>('a' + quillon::FileOf(square)), static_cast<char>('1' + quillon::RankOf(square))};
}

std::string MoveName(const quillon::MoveWord &move) {
  std::string name = SquareName(move.from) + SquareName(move.to);
  if (move.kind >= quillon::KindPromoteQueen && move.kind <= quillon::KindPromoteKnight)
    name += "qrbn"[move.kind - quillon::KindPromoteQueen];
  return name;
}

int Usage() {
  std::fprintf(stderr, "usage: perft [--divide] <depth 1..%d> [FEN]\n", quillon::perft::MaxDepth);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  int arg = 1;
  bool divide = false;
  if (arg < argc && std::string_view(argv[arg]) == "--divide") {
    divide = true;
    ++arg;
  }
  if (arg >= argc) return Usage();

  char *end = nullptr;
  const long depth = std::strtol(argv[arg], &end, 10);
  if (end == argv[arg] || *end != '\0' || depth < 1 || depth > quillon::perft::MaxDepth) return Usage();
  ++arg;

  // The rest of the command line is the position, FEN fields as separate words or as one.
  std::string text;
  for (; arg < argc; ++arg) {
    if (!text.empty()) text += ' ';
    text += argv[arg];
  }
  if (text.empty()) {
    NewGame();
  } else {
    pgn::Position position;
    std::string error;
    if (!pgn::parseFen(text, position, error)) {
      std::fprintf(stderr, "perft: %s\n", error.c_str());
      return 1;
    }
    if (SetBoard(position.side, position.board.data()) != QUILLON_OK) {
      std::fprintf(stderr, "perft: the side to move could take the other king\n");
      return 1;
    }
    // parseFen has checked that the board allows the rights and the square.
    SetCastlingRights(position.castling);
    if (position.enPassantFile != 0) SetEnPassantSquare(position.enPassantFile, position.side == QUILLON_WHITE ? 6 : 3);
  }

  std::function<void(const quillon::MoveWord &, uint64_t)> printRootMove;
  if (divide) {
    printRootMove = [](const quillon::MoveWord &move, uint64_t below) {
      std::printf("%s %llu\n", MoveName(move).c_str(), static_cast<unsigned long long>(below));
    };
  }
  const auto started = std::chrono::steady_clock::now();
  const uint64_t leaves = quillon::perft::Count(static_cast<int>(depth), printRootMove);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("perft %ld: %llu leaves in %.3f s, %.1f million leaves/s\n", depth,
              static_cast<unsigned long long>(leaves), seconds,
              seconds > 0 ? static_cast<double>(leaves) / seconds / 1e6 : 0.0);
  return 0;
}
