#pragma once

// The program's cursor table: our own 32 × 32 monochrome cursors from the
// resources, entered under their numbers. The board panel shows them as its
// cursor and, while a piece is dragged, as the screen's cursor.

#include <QCursor>

namespace platform {

enum CursorNumber : int {
  CursorDefault = 0,     // the system arrow
  CursorHand = 101,      // pointing hand: a piece that may be picked up
  CursorDrag = 103,      // invisible: the dragged piece is the pointer
  CursorCross = 104,     // four-headed arrow cross: setup mode, an empty square
  CursorQuery = 105,     // question mark in a speech bubble: the board waits for the engine
  CursorNoDrop = 32767,  // circle with a diagonal bar: not a legal destination
};

// The cursor entered under `number`; 0 and numbers without a cursor give the arrow.
// The table is filled on first use, from the resources.
QCursor Cursor(int number);

// The number under which `cursor` was entered; 0 for the arrow and for any
// cursor that is not in the table.
int CursorNumberOf(const QCursor &cursor);

// The cursor shown over the whole program while a piece is dragged, as its
// number; 0 when the widgets show their own cursors.
int ScreenCursor();
// Shows `number` over the whole program (0 gives the widgets their cursors back).
void SetScreenCursor(int number);

}  // namespace platform
