#pragma once

// The options added beside the configuration record, whose layout stays as
// other copies of the program read it: kept in kavrin-options.ini in the
// record's folder. Each is off, or as the program always was, until the
// person changes it.

#include <QString>

#include "ChessTimer.h"

struct TOptions {
  TClockOptions clocks;
  // The dialog at the end of a game ("Don't show this again" turns it off).
  bool showGameEnd = true;
  // Board → "Turn the board for Black": the board turns as Reversed does when
  // the person plays Black against the engine.
  bool turnForBlack = false;
  // Board → "Standard notation": the move list in SAN, as the saved PGN has it.
  bool standardNotation = false;
  // Board → "Show square values": the squares tinted by what the built-in
  // engine's tables say the piece in the hand (or under the mouse) is worth there.
  bool showSquareValues = false;
  // Board → "Analysis panel": open outside Analysis mode too; its values for
  // the side to move instead of White's; the lines of an engine offering
  // MultiPV (1 to 3).
  bool analysisPanel = false;
  bool panelSideToMove = false;
  int analysisLines = 1;
  friend bool operator==(const TOptions &, const TOptions &) = default;
};

// The options in use; read from the file at the first call.
TOptions &Options();
// Reads OptionsPath(); a missing file, or a value that is no number or
// boolean, leaves that option as the program always was.
void LoadOptions();
// False, with the system's words in `error`, when the file cannot be written,
// which then stays as it was.
bool SaveOptions(QString &error);
QString OptionsPath();
