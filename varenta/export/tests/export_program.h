#pragma once
// varenta-export as a separate process on real subject files: the helpers
// its tests share.
#include "common/testing/child_process.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace varenta::table::testing {

inline const std::string kFixtures = VARENTA_EXPORT_FIXTURES;

struct Result {
    int status;  // -1 when it had not ended after the time limit
    std::string out;
    std::string err;
};

// Runs the program with args in the directory cwd; its standard output and
// error are kept apart from cwd.
inline Result Export(const std::string& cwd, std::vector<std::string> args, int timeoutS = 60)
{
    args.insert(args.begin(), VARENTA_EXPORT_PROGRAM);
    testsupport::TempDir logs;
    const std::string out = logs / "stdout.txt", err = logs / "stderr.txt";
    const pid_t pid = testsupport::StartProgram(args, cwd, {}, out, err);
    const int status = testsupport::WaitForProgram(pid, timeoutS);
    return {status, common::ReadFile(out), common::ReadFile(err)};
}

inline void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies fixture subject `from` into dir under `name`.
inline void CopySubject(const std::string& from, const std::string& dir, const std::string& name)
{
    for (const char* ext : {".VRT", ".REM"})
        std::filesystem::copy_file(kFixtures + "/" + from + ext, dir + "/" + name + ext);
}

}  // namespace varenta::table::testing
