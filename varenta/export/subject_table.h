#pragma once
// One subject as a row of the research table: read with the subject file
// readers, scored with ScoreSubject, laid out in the table's columns.
#include "varenta/export/table_text.h"
#include "varenta/scoring/scoring.h"
#include "varenta/core/run_state.h"

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varenta::table {

struct Subject {
    std::string basePath;  // native path without extension
    std::string file;      // its base name
    std::string name;      // remarks line 1 (Shift-JIS)
    std::string sex;       // answer file line 1 as it stands (Shift-JIS)
    int age = 0;
    std::optional<NormGroup> group;
    int answered = 0;
    std::array<int, kScaleCount> raw{};       // ?, F, Att, E, A, C, N, O
    std::array<int, kScaleCount> standard{};  // 0 without a norm group
    std::string codeType;
    std::array<int, kItemCount> answers{};    // item 1 first; 0 past `answered`

    bool Complete() const { return answered == kItemCount; }
};

// Remarks line 2 is not a whole number.
class BadAge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads BasePath + ".VRT" and ".REM" and scores the subject (an incomplete
// one too: its missing answers count as undecided). Throws common::IoError,
// common::InputError (answer file) or BadAge.
Subject ReadSubject(const std::string& basePath);

// Scores a loaded run state (BasePath, Sex, Answers, CurrentItem, Remarks,
// Age) and takes the row's values from it.
Subject ScoredSubject(RunState& state);

// Reads the same files with the same readers and nothing more: the
// yardstick of the export's speed.
void ReadSubjectFilesOnly(const std::string& basePath);

// Scale names in scale order as the column names use them.
inline constexpr std::array<const char*, kScaleCount> kScaleNames{
    "Q", "F", "Att", "E", "A", "C", "N", "O"};

// One column of the subject table: its name and how a subject's cell is
// taken, a number or a text (with the encoding its bytes are in). The one
// table of columns (SubjectTable) is walked by every format's header and
// rows, so a column added there reaches the CSV and the workbook alike.
struct SubjectColumn {
    std::string name;
    std::function<int(const Subject&)> number;        // a number column, or
    std::function<std::string(const Subject&)> text;  // a text column
    Source source = Source::kShiftJis;                // where a text's bytes come from

    bool IsNumber() const { return static_cast<bool>(number); }
};

// The columns in table order: file, name, sex, age, norm_group, answered,
// Q_raw, Q_t ... O_raw, O_t, code_type, i1 ... i<kItemCount>.
const std::vector<SubjectColumn>& SubjectTable();

// Their names in the same order (the header of every format).
const std::vector<std::string>& SubjectColumns();

// A cell of a subject's row: a number, or a text with its source encoding.
struct Cell {
    bool isNumber = false;
    int number = 0;
    std::string text;
    Source source = Source::kShiftJis;
};
// One cell per column of SubjectTable.
std::vector<Cell> SubjectCells(const Subject& subject);

// A cell whose text the output encoding cannot hold.
class Unencodable : public std::runtime_error {
public:
    explicit Unencodable(std::string column)
        : std::runtime_error("unencodable " + column), column_(std::move(column)) {}
    const std::string& column() const { return column_; }

private:
    std::string column_;
};

// Appends the subject's CSV record in the output encoding to `out`. Throws
// Unencodable naming the first column that cannot be written, before
// anything is appended.
void AppendCsvRow(std::string& out, const Subject& subject, Encoding encoding);

}  // namespace varenta::table
