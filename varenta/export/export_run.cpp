/*
 * Turns the command line into ExportOptions and runs the export. RunExport lists the subjects,
 * then either only reads each one (read-only), or locks the outputs, rejects conflicts, opens
 * every staged output, and reads each subject into the CSV or workbook table and the group
 * statistics before writing the statistics files. Every output is finished before any is
 * committed, and ending signals are held between the two. A subject that fails is named and left
 * out.
 */
#include "export_run.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "varenta/export/ending_signals.h"
#include "varenta/export/export_messages.h"
#include "varenta/export/group_statistics.h"
#include "varenta/export/output_guard.h"
#include "varenta/export/staged_output.h"
#include "varenta/export/subject_table.h"
#include "varenta/export/xlsx_table.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace varenta::table {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsXlsx(const std::string& path)
{
    std::string lower = path;
    // Lowercased so that "OUT.XLSX" also counts; the unsigned char cast keeps bytes above 127
    // valid for tolower.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return EndsWith(lower, ".xlsx");
}

using export_messages::kNothingWritten;
using export_messages::kOldOutputsKept;

// A message of the system (Shift-JIS) for a UTF-8 terminal or log.
std::string Shown(const std::string& cp932) { return sjis::ToUtf8Lenient(cp932); }

std::string DescribeSubjectFailure(const std::string& basePath, const std::exception& failure)
{
    std::string reason;
    // A bad age is explained with the remarks file's path; any other failure is described by
    // messages::DescribeFailure and converted to UTF-8.
    if (dynamic_cast<const BadAge*>(&failure))
        reason = export_messages::AgeNotWhole(RemarksPath(basePath));
    else
        reason = Shown(messages::DescribeFailure(failure));
    return export_messages::SubjectNotWritten(basePath, reason);
}

// A subject read and scored, or nothing with its reason on `errors`.
std::optional<Subject> ReadOrReport(const std::string& basePath, std::ostream& errors)
{
    // Only these three exception types are reported here; any other leaves this function.
    try {
        return ReadSubject(basePath);
    } catch (const common::IoError& failure) {
        errors << DescribeSubjectFailure(basePath, failure) << "\n";
    } catch (const common::InputError& failure) {
        errors << DescribeSubjectFailure(basePath, failure) << "\n";
    } catch (const BadAge& failure) {
        errors << DescribeSubjectFailure(basePath, failure) << "\n";
    }
    return std::nullopt;
}

std::string ColumnFailure(const std::string& basePath, const std::string& column, Encoding encoding)
{
    // Every encoding other than Shift-JIS, the BOM form included, is named UTF-8; a workbook is
    // passed in as kUtf8.
    const char* name = encoding == Encoding::kShiftJis ? "Shift-JIS" : "UTF-8";
    return export_messages::SubjectNotWritten(basePath, export_messages::ColumnNotHeld(column, name));
}

// A bar on standard error, only when it is a terminal and the work has
// taken more than a second; redrawn at most ten times a second.
class ProgressBar {
public:
    explicit ProgressBar(std::size_t total)
        : total_(total), start_(Clock::now()), last_(start_), terminal_(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar()
    {
        // Ends the line that the bar's carriage returns kept reusing, so later output starts on a
        // line of its own.
        if (shown_)
            std::fputs("\n", stderr);
    }

    void Update(std::size_t done)
    {
        // A zero total would divide by zero below, so an empty run draws nothing.
        if (!terminal_ || total_ == 0)
            return;
        const auto now = Clock::now();
        // Silent for the first second; after that it draws at most every 100 ms, but the final
        // count always draws, so the bar ends full.
        if (now - start_ < std::chrono::seconds(1) || (shown_ && now - last_ < std::chrono::milliseconds(100) && done != total_))
            return;
        last_ = now;
        shown_ = true;
        constexpr int kWidth = 40;
        // The multiplication comes before the division so the fraction is not cut to zero: 50 of
        // 200 done gives 40 * 50 / 200 = 10 '#' and 30 '.'.
        const int filled = static_cast<int>(kWidth * done / total_);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\r[%s] %zu / %zu", bar.c_str(), done, total_);
        std::fflush(stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    Clock::time_point start_, last_;
    bool terminal_;
    bool shown_ = false;
};

// The CSV form of the tables.
void WriteCsv(StagedOutput& out, Encoding encoding, const std::vector<std::string>& header)
{
    out.Write(Preamble(encoding));
    out.Write(CsvRecord(header));
}

std::string OptionalDecimal(const std::optional<double>& v) { return v ? Decimal(*v) : std::string(); }

void WriteStatisticsCsv(StagedOutput& out, Encoding encoding, const GroupStatistics& statistics)
{
    WriteCsv(out, encoding, GroupStatistics::ScaleColumns());
    // The fields follow ScaleColumns' order; the two must change together.
    for (const ScaleStatistics& s : statistics.ScaleRows())
        out.Write(CsvRecord({s.group, s.scale, std::to_string(s.n), OptionalDecimal(s.meanRaw),
                             OptionalDecimal(s.sdRaw), OptionalDecimal(s.meanT),
                             OptionalDecimal(s.sdT), OptionalDecimal(s.alpha)}));
}

void WriteItemsCsv(StagedOutput& out, Encoding encoding, const GroupStatistics& statistics)
{
    WriteCsv(out, encoding, GroupStatistics::ItemColumns());
    for (const ItemStatistics& s : statistics.ItemRows())
        out.Write(CsvRecord({s.scale, std::to_string(s.item), OptionalDecimal(s.p),
                             OptionalDecimal(s.rDrop), OptionalDecimal(s.alphaDrop)}));
}

}  // namespace

std::optional<ExportOptions> ParseCommandLine(const std::vector<std::string>& args,
                                              std::string& message)
{
    ExportOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and advances i past it, so the loop skips it; at
        // the end of args it sets message instead. Thus "-o -" takes "-" as the output.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                message = export_messages::ValueMissingAfter(a);
                return false;
            }
            target = args[++i];
            return true;
        };
        if (a == "-o" || a == "--output") {
            if (!value(options.output)) return std::nullopt;
        } else if (a == "--stats") {
            if (!value(options.statsPath)) return std::nullopt;
        } else if (a == "--items") {
            if (!value(options.itemsPath)) return std::nullopt;
        } else if (a == "--encoding") {
            std::string name;
            if (!value(name)) return std::nullopt;
            std::optional<Encoding> encoding = ParseEncoding(name);
            if (!encoding) {
                message = export_messages::EncodingNotOffered(name);
                return std::nullopt;
            }
            options.encoding = *encoding;
        } else if (a == "--read-only") {
            options.readOnly = true;
        } else if (a.size() > 1 && a[0] == '-') {
            message = export_messages::UnknownOption(a);
            return std::nullopt;
        } else {
            options.inputs.push_back(a);
        }
    }
    if (options.inputs.empty()) {
        message = export_messages::kNoInput;
        return std::nullopt;
    }
    // Read-only runs write nothing, so only they may leave the output out.
    if (options.output.empty() && !options.readOnly) {
        message = export_messages::kNoOutput;
        return std::nullopt;
    }
    return options;
}

int RunExport(const ExportOptions& options, std::ostream& errors)
{
    bool failed = false;
    // CollectSubjects is handed errors and failed, so it can report listing problems there and
    // mark the run failed.
    const SubjectList subjects = CollectSubjects(options.inputs, errors, failed);

    // Read-only mode takes no lock and opens no output; a subject's failure is reported and the
    // loop goes on, and any failure, listing included, gives status 1.
    if (options.readOnly) {
        ProgressBar progress(subjects.size());
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            try {
                ReadSubjectFilesOnly(subjects.BasePath(i));
            } catch (const std::exception& failure) {
                errors << DescribeSubjectFailure(subjects.BasePath(i), failure) << "\n";
                failed = true;
            }
            progress.Update(i + 1);
        }
        return failed ? 1 : 0;
    }

    // Any listing problem stops the run before outputs are locked or opened.
    if (failed) {
        errors << kNothingWritten << "\n";
        return 1;
    }
    const std::vector<std::string> outputs{options.output, options.statsPath, options.itemsPath};
    // The lock lives until RunExport returns, so it covers staging and every commit.
    OutputLock lock(outputs, errors);
    // This check runs under the lock and before any subject is read; status 2 means nothing was
    // read or written.
    if (std::optional<std::string> conflict = FindOutputConflict(outputs, subjects)) {
        errors << *conflict << "\n" << kNothingWritten << "\n";
        return 2;
    }

    // Every output is opened before the first subject is read, so a
    // target that cannot be written stops the run before any work.
    const bool xlsx = options.output != "-" && IsXlsx(options.output);
    // Each output is built in place in its optional, so the pointers in staged stay valid; staged
    // holds them in commit order: table, stats, items.
    std::optional<StagedOutput> table, stats, items;
    std::vector<StagedOutput*> staged;
    try {
        // The table is written by name when the output ends in .xlsx and otherwise as a stream;
        // "-" always takes the stream.
        staged.push_back(&table.emplace(options.output, xlsx ? StagedOutput::Writer::kByName
                                                             : StagedOutput::Writer::kStream));
        if (!options.statsPath.empty())
            staged.push_back(&stats.emplace(options.statsPath));
        if (!options.itemsPath.empty())
            staged.push_back(&items.emplace(options.itemsPath));

        std::unique_ptr<XlsxTable> workbook;
        if (xlsx)
            workbook = std::make_unique<XlsxTable>(*table);
        else
            WriteCsv(*table, options.encoding, SubjectColumns());

        GroupStatistics statistics;
        ProgressBar progress(subjects.size());
        std::string row;
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            const std::string basePath = subjects.BasePath(i);
            // A subject that cannot be read is reported inside ReadOrReport and left out; the loop
            // goes on, and the outputs are still committed, with status 1.
            if (std::optional<Subject> subject = ReadOrReport(basePath, errors)) {
                try {
                    if (workbook)
                        workbook->AddSubject(*subject);
                    else {
                        // The row buffer is cleared and reused for each subject.
                        row.clear();
                        AppendCsvRow(row, *subject, options.encoding);
                        table->Write(row);
                    }
                    // A subject is counted only after its row was accepted, so one dropped for an
                    // unencodable field is missing from the statistics too.
                    statistics.Add(*subject);
                } catch (const Unencodable& bad) {
                    errors << ColumnFailure(basePath, bad.column(),
                                            xlsx ? Encoding::kUtf8 : options.encoding)
                           << "\n";
                    failed = true;
                }
            } else {
                failed = true;
            }
            progress.Update(i + 1);
        }

        // The statistics files need every subject, so they are written only after the loop.
        if (stats)
            WriteStatisticsCsv(*stats, options.encoding, statistics);
        if (items)
            WriteItemsCsv(*items, options.encoding, statistics);
        if (workbook)
            workbook->Close(statistics);
        // Every output complete and synced before the first replaces its
        // old file; from here on an ending signal waits for the end.
        for (StagedOutput* output : staged)
            output->Finish();
        // Signals are blocked only after every Finish has succeeded, so an interrupt before this
        // point still discards the staged files.
        HoldEndingSignals();
    } catch (const common::IoError& failure) {
        // No Commit has run on this path, so every old output is still in place.
        errors << Shown(messages::DescribeFailure(failure)) << "\n"
               << export_messages::kExportStopped << kOldOutputsKept << "\n";
        return 1;
    }
    // Only renames are left, which need no space. Should one fail all the
    // same, say which outputs are new and which are not.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        try {
            // Commits run in staged order; if output i fails, those before it are new, and it and
            // the rest are old. E.g. with table, stats and items and the stats commit failing, the
            // table is listed as new, and stats and items as old.
            staged[i]->Commit();
        } catch (const common::IoError& failure) {
            errors << Shown(messages::DescribeFailure(failure)) << "\n";
            for (std::size_t k = 0; k < staged.size(); ++k)
                errors << staged[k]->Path() << (k < i ? export_messages::kOutputIsNew : export_messages::kOutputIsOld);
            return 1;
        }
    }
    // Subjects left out still give status 1 even though the outputs were replaced.
    return failed ? 1 : 0;
}

}  // namespace varenta::table
