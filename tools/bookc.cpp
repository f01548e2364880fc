// bookc: compiles the opening lines into the engine's 32000-byte book.
//
//   bookc LINES OUTPUT        OUTPUT ending in .cpp: a C++ source that carries
//                             the book as the library resource; else raw bytes
//
// LINES holds one opening line per text line, coordinate moves from the
// initial position ("e2e4", castling as the king's move, "e7e8q"); "?" before
// a move makes it known only: the engine answers it but never chooses it.
// '#' starts a comment line. Each move is stored as its index in the engine's
// own move list of the position, so the engine's generator decides the bytes.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bookcompiler.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: bookc LINES OUTPUT\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream lines(input);
  if (!lines) {
    std::cerr << input << ": cannot be read\n";
    return 1;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!quillon::book::Compile(lines, bytes, error)) {
    std::cerr << input << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(output, std::ios::binary);
  if (output.size() > 4 && output.compare(output.size() - 4, 4, ".cpp") == 0)
    out << quillon::book::AsResourceSource(bytes);
  else
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << output << ": cannot be written\n";
    return 1;
  }
  return 0;
}
