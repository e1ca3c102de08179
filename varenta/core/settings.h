#pragma once
// Varenta's configuration file: varenta.ini beside the executable (build
// tree, portable folder) or in the user's configuration folder (installed;
// common/program_files.h). Sheetrun reads the same file.
#include "common/ini_file.h"
#include "varenta/core/run_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace varenta {

// number_of_letters outside 0..kMaxLineWidth reads as the default 80: a
// negative count or an absurd width would make every separator line
// meaningless (or huge).
inline constexpr int kDefaultLineWidth = 80;
inline constexpr int kMaxLineWidth = 1000;

// The configuration file beside the executable, and the item file in the
// data directory (common::ProgramDataDirectory: the executable's own
// directory, or share/varenta of an installed program).
std::string ConfigPath(const std::string& executableDirectory);
std::string ItemFilePath(const std::string& dataDirectory);
// The examiner's manual, help/varenta.html in the data directory, for both
// programs' help button (which says so when it is missing).
std::string HelpFilePath(const std::string& dataDirectory);

// The configuration file that the running program (varenta or sheetrun)
// uses: beside the executable when it runs portable or a writable one
// stands there, otherwise "$XDG_CONFIG_HOME/varenta/varenta.ini", made at
// the first start from the administrator's or the shipped default.
std::string ConfigFileOfThisRun();

// Reads [Setup], [Page Design] and [Print] into state.settings and [Form] into
// state.form, with the defaults for everything missing. DataDirectory starts
// as the directory setting.
//
// Case rule: section and key names are matched without regard to case, as
// in every profile file; values are taken as written, so only the upper-case
// words of the shipped varenta.ini are the words ("off" is not "OFF"). Each
// switch is read here, once, into its type:
//   ai         false for "OFF", true for anything else.
//   graphic    On for "ON", Off for "OFF", Neither otherwise.
//   connect    On for "ON", Off for "OFF", Neither otherwise (the main form
//              then keeps its own choice of printer item).
//   onecolumn  true for "TRUE" only ("true" gives the two-column layout).
//   printer    no queue (nullopt) for "OFF", otherwise the queue's name
//              (empty: the default queue).
//   pdf        false for "OFF", true for anything else.
void ReadSettings(RunState& state, const common::IniFile& ini);

// The value of a [Setup] switch as ReadSettings reads it.
Switch ParseSwitch(std::string_view value);

// Writes [Print] printer (a queue's name in Shift-JIS, "" for the system's
// default queue, "OFF" for no print job) into the file at path, keeping
// everything else. Throws common::IoError.
void WriteDefaultPrinter(const std::string& path, const std::optional<std::string>& printer);

// Writes [Form] Left, Top, Width, Height back into the file at path,
// keeping every other section and key. When the four values are those the
// file already holds, it is not written at all (same bytes, same time).
void WriteFormGeometry(const std::string& path, const FormGeometry& geometry);

// [Form] geometry as the other forms read it at creation.
FormGeometry ReadFormGeometry(const common::IniFile& ini);

// The part of a screen that windows may use, in desktop coordinates.
struct ScreenArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Smallest window side that [Form] may give; anything smaller (zero and
// negative values included) reads as the default.
inline constexpr int kMinFormSide = 100;

// [Form] geometry brought back onto the screens (screens[0] the primary):
// a width or height below kMinFormSide takes its default, one larger than
// the primary screen's area is cut to it, and a window that would lie off
// every screen is put in the middle of the primary one. Unchanged when no
// screen is known.
FormGeometry FitOnScreens(FormGeometry geometry, const std::vector<ScreenArea>& screens);

}  // namespace varenta
