#pragma once

// The built-in engine's reasons for a person: the tables of what each piece
// is worth on each square, and the static value term by term, both for the
// game position. The engine builds them on request, which it cannot do while
// it searches; what was fetched is kept per position, so that hovering over
// the board asks it once a piece and a position.

#include <array>
#include <cstdint>
#include <optional>

#include "quillon_ext.h"

namespace reasons {

// One piece's table: the entry of each square, values[(rank - 1) * 8 + file - 1].
struct SquareTable {
  uint8_t colour = 0;
  uint8_t piece = 0;
  std::array<int32_t, 64> values{};
  int32_t pieceValue = 0;
  int32_t lowest = 0;
  int32_t highest = 0;
  friend bool operator==(const SquareTable &, const SquareTable &) = default;
};

class TReasons {
 public:
  // The table of `piece` (QUILLON_KING .. QUILLON_PAWN) of `colour` at the
  // engine's game position; null when the engine refuses (a search runs).
  // Call only while no search runs on another thread.
  const SquareTable *table(uint8_t colour, uint8_t piece);
  // The static value's terms at the game position; nothing when refused.
  std::optional<QuillonEvalTerms> terms();
  // What was fetched for the position the engine stood at the last time it
  // was asked, without asking it: for the time a search runs from there.
  std::optional<QuillonEvalTerms> lastTerms() const { return m_terms; }
  // How often the engine was asked for a table or the terms.
  int requests() const { return m_requests; }

 private:
  // What tells one position from another: the squares, the side to move,
  // the castling rights and the en-passant square.
  struct Key {
    std::array<uint8_t, QUILLON_BOARD_BYTES> board{};
    uint8_t side = 0;
    uint8_t rights = 0;
    uint8_t epFile = 0;
    uint8_t epRank = 0;
    friend bool operator==(const Key &, const Key &) = default;
  };
  // Forgets what belongs to another position than the engine's now.
  void follow();

  std::optional<Key> m_key;
  std::array<std::optional<SquareTable>, 12> m_tables;
  std::optional<QuillonEvalTerms> m_terms;
  int m_requests = 0;
};

}  // namespace reasons
