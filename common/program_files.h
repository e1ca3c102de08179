#pragma once
// Where the programs find their shipped data and keep their settings.
//
// Two layouts, told apart by what lies around the executable:
// - Installed (a prefix such as /usr or /usr/local, or an unpacked
//   package): programs in <prefix>/bin, shipped data in
//   <prefix>/share/varenta. The data directory is found from the
//   executable's own location (a relative step, never a compiled-in
//   prefix), so any prefix works.
// - Portable (the build tree, the demo, a folder copied to a machine): the
//   data lies beside the executable, and so do the settings files, read
//   and written as they always were.
//
// Settings files (varenta.ini, sheetrun.ini, PrintImage.ini) of an
// installed program live in the user's configuration folder,
// "$XDG_CONFIG_HOME/varenta/" ("~/.config/varenta/" by default). A
// settings file that stands beside an installed executable and may be
// written is still used: an administrator can turn an installation into
// a portable one by putting it there.
#include <string>
#include <vector>

namespace common {

// The version of the system ("1.0.0"), as --version prints it.
const char* VarentaVersion();

// The shipped data directory of a program whose executable lies in
// executableDirectory: "<executableDirectory>/../share/varenta" (the step
// from the binary to the data directory of the install layout) when that
// directory exists, otherwise executableDirectory itself.
std::string ProgramDataDirectory(const std::string& executableDirectory);
// The same for the running executable.
std::string ProgramDataDirectory();

// The system's folder in one of the user's base directories:
// "<xdgValue>/varenta" when the variable's value is absolute, else
// "<home>/<homeRelative>/varenta" ("~/.config", "~/.local/state"); empty
// when neither is known.
std::string UserDirectory(const std::string& xdgValue, const std::string& home,
                          const std::string& homeRelative);
// UserDirectory of $XDG_STATE_HOME (~/.local/state) for the running user.
std::string UserStateDirectory();

// mkdir -p; new folders get mode 0700 (they hold the examiner's choices and
// records, nobody else's business). True when path is a folder afterwards.
bool MakeDirectories(const std::string& path);

// What the choice of a settings file depends on.
struct SettingsPlaces {
    std::string executableDirectory;
    std::string dataDirectory;  // ProgramDataDirectory(executableDirectory)
    // "$XDG_CONFIG_HOME/varenta", or "$HOME/.config/varenta" when
    // XDG_CONFIG_HOME is unset, empty or relative; empty when neither is
    // known.
    std::string userDirectory;
    // "<dir>/varenta" for every absolute entry of $XDG_CONFIG_DIRS
    // ("/etc/xdg" when unset or empty), most important first.
    std::vector<std::string> systemDirectories;
};

// The places of the running program, from its location and the
// environment.
SettingsPlaces CurrentSettingsPlaces();

// Whether to give a settings file missing from the user's folder the
// administrator's or the shipped content first.
enum class SettingsSeed { kNone, kFromDefault };

// The settings file fileName ("varenta.ini") that a program uses:
// 1. "<executableDirectory>/fileName" when the program runs portable (its
//    data directory is its executable's), or when that file exists and
//    the user may write it;
// 2. otherwise "<userDirectory>/fileName". The folder is created (mode
//    0700 for a new one) when missing. With kFromDefault a missing file
//    is created from the first "<systemDirectory>/fileName" that exists,
//    else from "<dataDirectory>/fileName"; when the folder or the file
//    cannot be created, the program reads that default file itself (and
//    cannot save into it).
// With no user directory known, the choice is 1. in every case.
std::string ChooseSettingsFile(const SettingsPlaces& places, const std::string& fileName,
                               SettingsSeed seed);
// The same for the running program.
std::string SettingsFilePath(const std::string& fileName, SettingsSeed seed);

}  // namespace common
