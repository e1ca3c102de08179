#pragma once
// Clearing away the work and score files of a run (DeleteAllFiles).
//
// After the preview window has taken the report in, nothing of the run is
// meant to remain: not the score files, the interpretation file and the
// profile bitmap beside the subject's answer file, nor the report work files
// "$$$" and "VR.$$$" in the current directory.
#include <array>
#include <functional>
#include <string>

namespace varenta {

// The six files in the order they are handled: basePath + ".RAW", ".ZSC",
// ".AIM", "_basic.bmp", then "$$$" and "VR.$$$" (relative, so in the current
// directory). With an empty basePath the first four are bare endings in the
// current directory, as at program start.
std::array<std::string, 6> WorkFileNames(const std::string& basePath);

// First empties every one of the six files (creating the missing ones
// empty; a symbolic link under one of the names is deleted at once, its
// target left alone; a FIFO or anything else but a regular file is refused
// as a file that cannot be emptied), then deletes them: .RAW, .ZSC, .AIM, "$$$", "VR.$$$" and the
// bitmap last. A file that cannot be emptied throws common::IoError at once
// and every file after it, and every deletion, is left undone, so a file
// that is in the way keeps the others as they were. A failed deletion is
// ignored.
void DeleteAllFiles(const std::string& basePath);

// Takes in the report an earlier stage left in "VR.$$$" (current directory)
// and then clears the work files away (DeleteAllFiles). Returns the report's
// bytes, "" when there is none (a symbolic link under the name is no report
// of this program's and is removed with the others). A report that exists
// but cannot be read (not a regular file, too large, unreadable) is handed
// to report and nothing is cleared away, so it is not lost unseen; a work
// file that cannot be emptied is handed to report as well. Messages are
// Shift-JIS.
//
// At program start (basePath still empty) this is the whole clean-up: it
// needs no window, and the report read is dropped.
std::string TakeReportAndClearAway(const std::string& basePath,
                                   const std::function<void(const std::string&)>& report);

}  // namespace varenta
