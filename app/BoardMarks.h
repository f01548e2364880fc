#pragma once

// What the board marks of what just happened: the last move's squares, the
// checked king's square and, while a piece is lifted, where it may go. Off
// unless the user turns them on; kept in a settings file of our own beside
// the configuration record, whose layout stays as other copies of the
// program read it.

#include <QString>

struct TBoardMarks {
  bool lastMove = false;
  bool check = false;
  bool legalMoves = false;
  friend bool operator==(const TBoardMarks &, const TBoardMarks &) = default;
};

// The options in use; read from the file at the first call.
TBoardMarks &BoardMarks();
// Reads the options from BoardSettingsPath(); a missing file or a value that
// is no boolean leaves that option off.
void LoadBoardMarks();
// Writes the options; false, with the system's words in `error`, when the
// file cannot be written, which then stays as it was.
bool SaveBoardMarks(QString &error);
// kavrin-board.ini, in the folder of the configuration record.
QString BoardSettingsPath();
