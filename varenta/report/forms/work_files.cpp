/*
 * Names a subject's six work files and clears them away: four are the base path plus a suffix, and
 * two are fixed names in the current directory. DeleteAllFiles empties all six before it deletes
 * any. TakeReportAndClearAway reads the preview report before clearing, so a failed read leaves
 * the files in place.
 */
#include "work_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/errors.h"
#include "common/text_file.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"
#include "varenta/report/report_channel.h"

namespace varenta {

std::array<std::string, 6> WorkFileNames(const std::string& basePath)
{
    const auto beside = [&basePath](std::string_view suffix) {
        return basePath + std::string(suffix);
    };
    return {beside(kRawScoreSuffix),        beside(kStandardScoreSuffix),
            beside(kInterpretationSuffix),  beside(kProfileBitmapSuffix),
            std::string(kPrinterWorkFile), std::string(kPreviewFile)};
}

void DeleteAllFiles(const std::string& basePath)
{
    // An IoError from emptying leaves this loop and the function, so the names after the failing
    // one stay as they were and nothing is deleted.
    const auto names = WorkFileNames(basePath);
    for (const auto& name : names) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            // A link is taken away, never followed: what it points at is
            // not this run's to empty.
            common::RemoveFile(name);
            continue;
        }
        common::CreateEmptyFile(name);
    }
    // The bitmap goes last.
    constexpr std::array<int, 6> kDeleteOrder = {0, 1, 2, 4, 5, 3};
    for (int index : kDeleteOrder) {
        try {
            common::RemoveFile(names[index]);
        } catch (const common::IoError&) {
            // Ignored: the file is empty by now.
        }
    }
}

std::string TakeReportAndClearAway(const std::string& basePath,
                                   const std::function<void(const std::string&)>& report)
{
    std::string bytes;
    try {
        bytes = ReadReportWorkFile(std::string(kPreviewFile));
    } catch (const common::IoError& failure) {
        // True when the failure came after the file was opened; only an open failure with ENOENT
        // or ELOOP goes on to clearing.
        const bool opened = failure.operation() != common::IoOperation::kOpen;
        // ENOENT: no report. ELOOP: a link under the name, removed below.
        if (opened || (failure.error() != ENOENT && failure.error() != ELOOP)) {
            report(messages::DescribeFailure(failure));
            return {};
        }
    } catch (const common::ContentError& failure) {
        report(messages::DescribeFailure(failure));
        return {};
    }
    try {
        // When no report existed, this is reached with empty bytes. A failure here is reported,
        // but the bytes already read are still returned.
        DeleteAllFiles(basePath);
    } catch (const common::IoError& failure) {
        report(messages::DescribeFailure(failure));
    }
    return bytes;
}

}  // namespace varenta
