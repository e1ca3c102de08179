#pragma once
// Varenta's configuration file (varenta.ini beside the executable).
#include "common/ini_file.h"
#include "varenta/core/run_state.h"

#include <string>
#include <vector>

namespace varenta {

// number_of_letters outside 0..kMaxLineWidth reads as the default 80: a
// negative count or an absurd width would make every separator line
// meaningless (or huge).
inline constexpr int kDefaultLineWidth = 80;
inline constexpr int kMaxLineWidth = 1000;

// The configuration file and the item file, named after the executable.
std::string ConfigPath(const std::string& executableDirectory);
std::string ItemFilePath(const std::string& executableDirectory);

// Reads [Setup], [Page Design] and [Print] into state.settings and [Form] into
// state.form, with the defaults for everything missing. DataDirectory starts
// as the directory setting.
void ReadSettings(RunState& state, const common::IniFile& ini);

// Writes [Form] Left, Top, Width, Height back into the file at path,
// keeping every other section and key.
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
