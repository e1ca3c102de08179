// varenta-export: research export of subject files (see docs/maintainers.md,
// "Research export").
#include "common/core_dumps.h"
#include "common/out_of_memory.h"
#include "common/program_files.h"
#include "varenta/export/ending_signals.h"
#include "varenta/export/export_messages.h"
#include "varenta/export/export_run.h"

#include <iostream>
#include <string>
#include <vector>

// Only the exact single argument --version prints the version; with any other argument beside it,
// it goes to ParseCommandLine like the rest.
int main(int argc, char** argv)
{
    common::KeepCoreDumpsOff();
    common::EndOnOutOfMemory("varenta-export");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "varenta-export " << common::VarentaVersion() << "\n";
        return 0;
    }
    std::string message;
    std::optional<varenta::table::ExportOptions> options =
        varenta::table::ParseCommandLine(args, message);
    // When parsing fails, the parser's message and then the usage text go to standard error, and
    // the process exits with status 2.
    if (!options) {
        std::cerr << message << varenta::table::export_messages::kUsage;
        return 2;
    }
    // The ending-signal handling is installed only after the options have parsed, so --version and
    // usage errors never involve it; RunExport's return value becomes the exit status.
    varenta::table::RemoveStagedOutputsOnEndingSignals();
    return varenta::table::RunExport(*options, std::cerr);
}
