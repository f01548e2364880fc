/*
 * Fetches the engine's square tables and static-value terms for the game position and keeps them
 * until the position changes. Each request first builds a key of board, side, castling rights and
 * en-passant square; a different key drops everything kept. A refused fetch is not kept, so the
 * next call asks the engine again.
 */
#include "Reasons.h"

#include <algorithm>

namespace reasons {

void TReasons::follow() {
  Key key;
  GetBoard(key.board.data());
  key.side = GetPlayer();
  key.rights = GetCastlingRights();
  GetEnPassantSquare(&key.epFile, &key.epRank);
  if (m_key == key) return;
  m_key = key;
  m_tables.fill(std::nullopt);
  m_terms.reset();
}

const SquareTable *TReasons::table(uint8_t colour, uint8_t piece) {
  if (colour > QUILLON_BLACK || piece < QUILLON_KING || piece > QUILLON_PAWN) return nullptr;
  follow();
  // Six slots per colour, one per piece counted from QUILLON_KING.
  std::optional<SquareTable> &kept = m_tables[static_cast<size_t>(colour * 6 + piece - QUILLON_KING)];
  if (kept) return &*kept;
  SquareTable fetched;
  fetched.colour = colour;
  fetched.piece = piece;
  ++m_requests;
  // On refusal the slot stays empty, and the request is still counted.
  if (GetSquareValues(colour, piece, fetched.values.data(), &fetched.pieceValue) != QUILLON_OK) return nullptr;
  const auto [low, high] = std::minmax_element(fetched.values.begin(), fetched.values.end());
  fetched.lowest = *low;
  fetched.highest = *high;
  kept = fetched;
  return &*kept;
}

std::optional<QuillonEvalTerms> TReasons::terms() {
  follow();
  if (m_terms) return m_terms;
  QuillonEvalTerms fetched{};
  ++m_requests;
  if (GetEvalTerms(&fetched) != QUILLON_OK) return std::nullopt;
  m_terms = fetched;
  return m_terms;
}

}  // namespace reasons
