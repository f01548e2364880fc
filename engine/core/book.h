// The opening book: a preorder tree of moves, one byte a node, each move
// stored as its index in GenerateMoves' list of the position it is played in.
#pragma once

#include <cstdint>

namespace quillon {

inline constexpr int BookSize = 32000;
inline constexpr uint8_t BookHasChildren = 0x40;
inline constexpr uint8_t BookLastSibling = 0x80;
inline constexpr uint8_t BookIndexMask = 0x3F;
inline constexpr uint8_t BookMarker = 0x3F;  // candidates before it, known-only replies after

extern const uint8_t *OpeningBook;  // null when the library carries no book

void LoadBook();
void ReleaseBook();

void BookSkipSubtree();
void BookStepBack();
void BookFirstSibling();
void BookNextSibling(bool forChoice);
void BookFindPosition();
// Plays the chosen book reply into the main line; false when the book names
// no move of this position, which a book built for this engine never does.
bool BookChooseMove();

// The book's random choice, 0..16; a test can put its own source in place
// (nullptr restores the default, re-seeded from the time of day each draw).
using BookRandomSource = int (*)();
void SetBookRandomSource(BookRandomSource source);

}  // namespace quillon
