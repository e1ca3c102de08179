#pragma once
// Sheetrun's window set up in a test directory: a varenta.ini whose data
// directory is dir, no pause between cards, and a shell script standing in
// for Varenta (say "sleep 0.6" for a slow one, "exit 2" for a failing one).
#include "common/text_file.h"
#include "sheetrun/forms/sheetrun_form.h"

#include <string>
#include <sys/stat.h>

namespace sheetrun::testing {

// readerSettings: more [Reader] lines, each ended by CR LF.
inline forms::ProgramPaths StandInInstallation(const std::string& dir, const std::string& varentaScript,
                                               const std::string& readerSettings = "")
{
    const std::string varenta = dir + "/varenta-stand-in";
    common::WriteFileAtomically(varenta, "#!/bin/sh\n" + varentaScript + "\n");
    ::chmod(varenta.c_str(), 0755);
    common::WriteFileAtomically(dir + "/varenta.ini",
                                "[Setup]\r\ndirectory=" + dir + "\r\n[Reader]\r\ndelaytime=0\r\n" +
                                    readerSettings);
    forms::ProgramPaths paths;
    paths.varentaConfig = dir + "/varenta.ini";
    paths.ownConfig = dir + "/sheetrun.ini";
    paths.varentaProgram = varenta;
    return paths;
}

}  // namespace sheetrun::testing
