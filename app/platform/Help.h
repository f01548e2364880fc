#pragma once

// The help window: our own help pages, opened at the section of a help context
// (1 contents, 403 promotion, 501 board setup, 502 time controls, 503 look & feel).

#include <QString>

class QTextBrowser;

namespace platform {

// The help file: a page whose sections carry the anchors "context-<n>".
void SetHelpFile(const QString &url);

// The help pages to use: kavrin.html where the data files are (an installed
// copy, which may be newer), else the copy built into the program.
QString DefaultHelpFile();

// Shows the help window (one for the whole program) at context `context`.
void ShowHelp(int context);

// The help window, or null before the first ShowHelp.
QTextBrowser *HelpWindow();

}  // namespace platform
