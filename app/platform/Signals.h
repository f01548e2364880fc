#pragma once

// Ending the program from outside (a desktop session that logs out, `kill`,
// Ctrl+C in a terminal): the first SIGTERM, SIGINT or SIGHUP closes every
// window as their close buttons would, so the main window saves the settings
// on its way out; a second one ends the program at once.

namespace platform {

// Installs the handlers; call once, after the QApplication exists. Returns false
// when they could not be installed (the signals then keep their default action).
bool CloseWindowsOnTermination();

// True once such a signal came: the windows close without asking anything,
// and a program not yet in its main event loop does not enter it.
bool TerminationRequested();

}  // namespace platform
