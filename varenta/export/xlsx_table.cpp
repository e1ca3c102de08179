/*
 * Writes the research table as an XLSX workbook through libxlsxwriter, at the staged output's
 * staging path. The constructor creates the workbook and its three sheets, each with a header in
 * row 0. AddSubject then appends one row to "subjects" per call, counting rows in row_. Close
 * fills "statistics" and "items" from GroupStatistics and builds the file. Every failure is
 * reported as a common::IoError that names the target path, not the staging path.
 */
#include "xlsx_table.h"

#include "common/errors.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace varenta::table {

namespace {

void WriteHeader(lxw_worksheet* sheet, const std::vector<std::string>& columns)
{
    // Row 0 holds the header, so data rows in both AddSubject and Close start at row 1.
    for (std::size_t c = 0; c < columns.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c].c_str(), nullptr);
}

void WriteOptional(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::optional<double>& v)
{
    // An absent value, such as alpha for a scale with no key, leaves the cell blank.
    if (v)
        worksheet_write_number(sheet, row, col, *v, nullptr);
}

// The library reports its failures in English on standard error (naming
// the staged file); the export says what failed in its own words instead.
class LibraryMessagesSilenced {
public:
    // saved_ keeps a copy of standard error for the destructor. If dup fails, nothing is
    // redirected, because there would be nothing to restore.
    LibraryMessagesSilenced() : saved_(::dup(STDERR_FILENO))
    {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        // After dup2, standard error refers to /dev/null on its own, so this extra descriptor can
        // go.
        if (null >= 0)
            ::close(null);
    }
    // Puts the original standard error back and closes the copy; this only applies when the
    // constructor could make one.
    ~LibraryMessagesSilenced()
    {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    LibraryMessagesSilenced(const LibraryMessagesSilenced&) = delete;
    LibraryMessagesSilenced& operator=(const LibraryMessagesSilenced&) = delete;

private:
    int saved_;
};

}  // namespace

XlsxTable::XlsxTable(StagedOutput& output) : output_(output)
{
    lxw_workbook_options options{};
    // In constant-memory mode, rows are flushed to temporary files as they are written, so memory
    // does not grow with the number of subjects. Each sheet must therefore be written top to
    // bottom.
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(output_.StagingPath().c_str(), &options);
    if (!workbook_)
        throw common::IoError(common::IoOperation::kCreate, output_.Path(), errno);
    subjects_ = workbook_add_worksheet(workbook_, "subjects");
    statistics_ = workbook_add_worksheet(workbook_, "statistics");
    items_ = workbook_add_worksheet(workbook_, "items");
    if (!subjects_ || !statistics_ || !items_)
        throw common::IoError(common::IoOperation::kCreate, output_.Path(), errno);
    WriteHeader(subjects_, SubjectColumns());
    WriteHeader(statistics_, GroupStatistics::ScaleColumns());
    WriteHeader(items_, GroupStatistics::ItemColumns());
}

// Close clears workbook_ before closing, so a closed workbook is never freed here.
XlsxTable::~XlsxTable()
{
    // Unclosed (a failure): the library's temporary files go, the staged
    // output's hidden file is removed with it.
    if (workbook_)
        lxw_workbook_free(workbook_);
}

void XlsxTable::AddSubject(const Subject& subject)
{
    // Cells follow SubjectTable's column order, so index c also names the column reported by
    // Unencodable.
    std::vector<Cell> cells = SubjectCells(subject);
    // Text cells are UTF-8 in a workbook; convert them all before writing.
    std::vector<std::string> texts(cells.size());
    // All text is converted first, so an unencodable cell throws before any cell of the row is
    // written.
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].isNumber)
            continue;
        std::optional<std::string> utf8 = Encode(cells[c].text, cells[c].source, Encoding::kUtf8);
        if (!utf8)
            throw Unencodable(SubjectTable()[c].name);
        texts[c] = std::move(*utf8);
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const lxw_col_t col = static_cast<lxw_col_t>(c);
        lxw_error written = LXW_NO_ERROR;
        if (cells[c].isNumber)
            written = worksheet_write_number(subjects_, row_, col, cells[c].number, nullptr);
        else if (!texts[c].empty())
            written = worksheet_write_string(subjects_, row_, col, texts[c].c_str(), nullptr);
        // The rows go to the library's temporary file as they come; a
        // failure there (a full disk) ends the export.
        if (written != LXW_NO_ERROR)
            throw common::IoError(common::IoOperation::kWrite, output_.Path(),
                                  errno != 0 ? errno : EIO);
    }
    // row_ moves on only after the whole row is written.
    ++row_;
}

void XlsxTable::Close(const GroupStatistics& statistics)
{
    lxw_row_t row = 1;
    for (const ScaleStatistics& s : statistics.ScaleRows()) {
        worksheet_write_string(statistics_, row, 0, s.group.c_str(), nullptr);
        worksheet_write_string(statistics_, row, 1, s.scale.c_str(), nullptr);
        worksheet_write_number(statistics_, row, 2, static_cast<double>(s.n), nullptr);
        WriteOptional(statistics_, row, 3, s.meanRaw);
        WriteOptional(statistics_, row, 4, s.sdRaw);
        WriteOptional(statistics_, row, 5, s.meanT);
        WriteOptional(statistics_, row, 6, s.sdT);
        WriteOptional(statistics_, row, 7, s.alpha);
        ++row;
    }
    row = 1;
    for (const ItemStatistics& s : statistics.ItemRows()) {
        worksheet_write_string(items_, row, 0, s.scale.c_str(), nullptr);
        worksheet_write_number(items_, row, 1, s.item, nullptr);
        WriteOptional(items_, row, 2, s.p);
        WriteOptional(items_, row, 3, s.rDrop);
        WriteOptional(items_, row, 4, s.alphaDrop);
        ++row;
    }
    // workbook_close frees the workbook, so the member is cleared first. The destructor then
    // cannot free it again, even when this method throws.
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    lxw_error closed = LXW_NO_ERROR;
    int error = 0;
    {
        LibraryMessagesSilenced quiet;
        // Cleared so the code read next comes from the close, not from an earlier call. It is read
        // inside the scope, before the destructor's dup2 and close can change errno.
        errno = 0;
        closed = workbook_close(workbook);
        error = errno;
    }
    if (closed != LXW_NO_ERROR)
        throw common::IoError(common::IoOperation::kWrite, output_.Path(), error != 0 ? error : EIO);
}

}  // namespace varenta::table
