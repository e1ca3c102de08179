#pragma once
// The research table as an XLSX workbook (libxlsxwriter): sheet "subjects"
// (one row per subject, the same columns as the CSV), "statistics" (the
// group statistics) and "items" (item statistics). Rows stream to the
// library's temporary files (constant memory); the workbook is assembled
// into the staged output's hidden file at Close.
#include "varenta/export/group_statistics.h"
#include "varenta/export/staged_output.h"
#include "varenta/export/subject_table.h"

#include <cstdint>

struct lxw_workbook;
struct lxw_worksheet;

namespace varenta::table {

class XlsxTable {
public:
    // Throws common::IoError when the workbook cannot be begun.
    explicit XlsxTable(StagedOutput& output);
    ~XlsxTable();
    XlsxTable(const XlsxTable&) = delete;
    XlsxTable& operator=(const XlsxTable&) = delete;

    // Throws Unencodable before writing anything of the row.
    void AddSubject(const Subject& subject);

    // Writes both statistics sheets and assembles the file. Throws
    // common::IoError naming the target.
    void Close(const GroupStatistics& statistics);

private:
    StagedOutput& output_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* subjects_ = nullptr;
    lxw_worksheet* statistics_ = nullptr;
    lxw_worksheet* items_ = nullptr;
    std::uint32_t row_ = 1;
};

}  // namespace varenta::table
