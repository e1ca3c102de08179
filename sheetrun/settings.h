#pragma once
// Sheetrun's settings: Varenta's configuration file, beside the executable
// or in the user's configuration folder when installed ([Setup] directory,
// ai, graphic, connect; [Reader] delaytime, readertype, port, baudrate),
// and Sheetrun's own file ([Form] geometry).
//
// Decisions:
// - [Setup] directory defaults to "" (the current directory) on Linux.
// - A negative delaytime reads as 0; a value that is not a whole number
//   gives the default 10000.
// - [Reader] port: empty (the default) for the USB reader; otherwise the
//   serial device the reader is attached to ("/dev/ttyUSB0"), opened at
//   [Reader] baudrate (default 9600; a value that is not a whole number
//   gives the default, one that is no standard rate makes the open fail).
// - [Reader] varentatimeout: seconds an unattended run waits for one
//   varenta before ending it (default 120); a value below 1 or not a
//   whole number gives the default, so an unattended run always has a
//   limit. Attended runs wait as long as varenta runs.
#include "varenta/core/run_state.h"

#include <string>

namespace sheetrun {

inline constexpr int kDefaultDelayMs = 10000;
inline constexpr int kDefaultBaudRate = 9600;
inline constexpr int kDefaultVarentaTimeoutSeconds = 120;

struct ReaderSettings {
    int delaytime = kDefaultDelayMs;
    // Read and kept, never used: the files of older installations name the
    // reader's type here, but the type is not needed to read a card (every
    // reader delivers the same 25 x 12 grid through the device library). The
    // setting stays so that those files read as before.
    std::string readertype = "KR7700";
    std::string port;  // empty: USB
    int baudrate = kDefaultBaudRate;
    // Seconds an unattended run lets one varenta take before ending it.
    int varentatimeout = kDefaultVarentaTimeoutSeconds;
};

// "<dir>/varenta.ini" and "<dir>/sheetrun.ini".
std::string VarentaConfigPath(const std::string& executableDirectory);
std::string OwnConfigPath(const std::string& executableDirectory);
// The files the running sheetrun uses: varenta's (the one varenta uses,
// varenta::ConfigFileOfThisRun) and its own, by the same rule
// (common/program_files.h).
std::string OwnConfigFileOfThisRun();

// Reads both files into state (settings, DataDirectory, form) and reader.
// Returns false when Varenta's configuration file does not exist (the
// defaults are then used). Throws common::IoError when Varenta's file
// exists but cannot be read; Sheetrun's own file that cannot be read gives
// the default geometry.
bool ReadSheetrunSettings(varenta::RunState& state, ReaderSettings& reader,
                          const std::string& varentaConfig, const std::string& ownConfig);

}  // namespace sheetrun
