#pragma once

// Where the program's files live. Beside the program when that folder can be
// written and is not an installation's (a build folder or a portable copy
// keeps everything together);
// otherwise where a Linux desktop keeps them: the settings in the user's
// configuration folder (~/.config/kavrin/), piece sets, the help and the debug
// test suite in the user's data folder (~/.local/share/kavrin/, where a user
// drops new sets) and in the installation's share/kavrin/.
//
// The choices are logged under the category "kavrin.paths"
// (QT_LOGGING_RULES="kavrin.paths.debug=true" shows them).

#include <QString>
#include <QStringList>

namespace platform {

// The name of the program's folders under the desktop's configuration and data folders.
inline constexpr char ProgramFolderName[] = "kavrin";

// The settings file: `besideProgram` when its folder can be written (and its
// mode does not mark it read-only) and is not an installation's bin/ (one with
// share/kavrin beside it), else a file of the same name in the user's
// configuration folder, which is created so that saving can succeed. Where
// neither can be written, saving fails and says so.
QString SettingsFile(const QString &besideProgram);

// The user's data folder (~/.local/share/kavrin), whether it exists or not.
QString UserDataFolder();

// The existing folders that hold data files, in the order a name is looked up:
// the program's folder, the user's data folder, the installation's share/kavrin
// (beside bin/, so a moved installation finds its own), then share/kavrin of
// the desktop's other data folders. Each folder appears once.
QStringList DataFolders();

// The file `name` in the first of DataFolders that holds one; empty when none does.
// A name with a folder in it is not looked up: it is returned as it is.
QString FindDataFile(const QString &name);

// The names of the files in DataFolders that match `nameFilters` (such as
// "*.pcs"), each name once, sorted ignoring case. FindDataFile finds each.
QStringList DataFileNames(const QStringList &nameFilters);

}  // namespace platform
