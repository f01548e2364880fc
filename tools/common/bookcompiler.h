// The opening-book compiler: opening lines in, the engine's 32000-byte book out.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace quillon::book {

// Compiles the lines into `bytes` (exactly 32000) and returns true, or returns
// false with a message that names the offending line in `error`. Uses the
// engine's own game state to replay every line.
bool Compile(std::istream &lines, std::vector<uint8_t> &bytes, std::string &error);

// The bytes as a C++ source that carries them as the library's book resource.
std::string AsResourceSource(const std::vector<uint8_t> &bytes);

}  // namespace quillon::book
