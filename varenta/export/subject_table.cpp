/*
 * Turns a subject's files into a row of the research table. ReadSubject loads the answer file and
 * the remarks into a RunState and requires a sex and a whole-number age. ScoredSubject then scores
 * that state and copies the scores, answers and remark fields into a Subject. SubjectTable is
 * built once, on first use, and fixes each column's name, getter and, for text, the encoding its
 * bytes are in. SubjectColumns and SubjectCells walk that table in the same order, and
 * AppendCsvRow encodes a subject's cells before it appends one CSV record.
 */
#include "subject_table.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "varenta/pipeline/score_subject.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"

#include <charconv>

namespace varenta::table {

Subject ReadSubject(const std::string& basePath)
{
    RunState state;
    state.BasePath = basePath;
    LoadAnswerFile(state);
    // Every answer file the system writes begins with the subject's sex; an
    // empty first line (an empty file among them) is no subject's record.
    if (state.Sex.empty())
        throw common::ContentError(messages::content::kAnswerFile, AnswerPath(basePath), 1,
                                   messages::content::kNoSex);
    ReadRemarksInto(state);
    // Any remarks age line that ParseWholeNumber does not accept ends in BadAge, before any
    // scoring is done.
    std::optional<int> age = common::ParseWholeNumber(state.Remarks[kAgeLine]);
    if (!age)
        throw BadAge("age is not a whole number");
    state.Age = *age;
    return ScoredSubject(state);
}

Subject ScoredSubject(RunState& state)
{
    Subject subject;
    // Scoring comes first because the score fields below are read from the state after it; its
    // result, the norm group, is an optional and may be empty.
    subject.group = ScoreSubject(state);
    subject.basePath = state.BasePath;
    subject.file = common::FileNameOf(state.BasePath);
    subject.name = state.Remarks[kNameLine];
    subject.sex = state.Sex;
    subject.age = state.Age;
    subject.answered = state.CurrentItem;
    // The run state's scales and items are numbered from 1 and the Subject's arrays from 0: scale
    // s goes to raw[s - 1], so scale 1 lands in raw[0].
    for (int s = 1; s <= kScaleCount; ++s) {
        subject.raw[static_cast<std::size_t>(s - 1)] = state.RawScores[s];
        subject.standard[static_cast<std::size_t>(s - 1)] = state.StandardScores[s];
    }
    subject.codeType = state.CodeType;
    for (int i = 1; i <= kItemCount; ++i)
        subject.answers[static_cast<std::size_t>(i - 1)] = state.Answers[i];
    return subject;
}

// Stops after the two readers: there is no sex or age check and no scoring.
void ReadSubjectFilesOnly(const std::string& basePath)
{
    RunState state;
    state.BasePath = basePath;
    LoadAnswerFile(state);
    ReadRemarksInto(state);
}

const std::vector<SubjectColumn>& SubjectTable()
{
    // Built once, on the first call, through a static local. A number column has no text getter
    // and a text column has no number getter, and IsNumber tests exactly this.
    static const std::vector<SubjectColumn> table = [] {
        std::vector<SubjectColumn> t;
        auto text = [&t](std::string name, Source source,
                         std::function<std::string(const Subject&)> cell) {
            t.push_back({std::move(name), nullptr, std::move(cell), source});
        };
        auto number = [&t](std::string name, std::function<int(const Subject&)> cell) {
            t.push_back({std::move(name), std::move(cell), nullptr, Source::kShiftJis});
        };
        text("file", Source::kUtf8, [](const Subject& s) { return s.file; });
        text("name", Source::kShiftJis, [](const Subject& s) { return s.name; });
        text("sex", Source::kShiftJis, [](const Subject& s) { return s.sex; });
        number("age", [](const Subject& s) { return s.age; });
        text("norm_group", Source::kUtf8,
             [](const Subject& s) { return std::string(NormGroupName(s.group)); });
        number("answered", [](const Subject& s) { return s.answered; });
        // Each scale k adds two columns in scale order, the raw score and then the standard score:
        // Q_raw and Q_t for k = 0.
        for (std::size_t k = 0; k < kScaleCount; ++k) {
            number(std::string(kScaleNames[k]) + "_raw", [k](const Subject& s) { return s.raw[k]; });
            number(std::string(kScaleNames[k]) + "_t", [k](const Subject& s) { return s.standard[k]; });
        }
        text("code_type", Source::kUtf8, [](const Subject& s) { return s.codeType; });
        // Item columns are numbered from 1, so column i1 reads answers[0].
        for (std::size_t i = 0; i < static_cast<std::size_t>(kItemCount); ++i)
            number("i" + std::to_string(i + 1), [i](const Subject& s) { return s.answers[i]; });
        return t;
    }();
    return table;
}

const std::vector<std::string>& SubjectColumns()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const SubjectColumn& column : SubjectTable())
            n.push_back(column.name);
        return n;
    }();
    return names;
}

std::vector<Cell> SubjectCells(const Subject& subject)
{
    std::vector<Cell> cells;
    cells.reserve(SubjectTable().size());
    for (const SubjectColumn& column : SubjectTable()) {
        Cell cell;
        // A number cell keeps the default source; a text cell carries its column's source so that
        // it can be encoded later.
        if (column.IsNumber()) {
            cell.isNumber = true;
            cell.number = column.number(subject);
        } else {
            cell.text = column.text(subject);
            cell.source = column.source;
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

void AppendCsvRow(std::string& out, const Subject& subject, Encoding encoding)
{
    // Every text is encoded before the first byte is appended, so a text
    // the encoding cannot hold leaves `out` as it was.
    const std::vector<Cell> cells = SubjectCells(subject);
    const std::vector<SubjectColumn>& table = SubjectTable();
    std::vector<std::string> texts(cells.size());
    // The first pass encodes only the text cells; number cells leave their entry in `texts` empty.
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].isNumber)
            continue;
        std::optional<std::string> encoded = Encode(cells[c].text, cells[c].source, encoding);
        // The first column whose text cannot be encoded is thrown, and nothing has been appended
        // to `out` yet.
        if (!encoded)
            throw Unencodable(table[c].name);
        texts[c] = std::move(*encoded);
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out += ',';
        if (cells[c].isNumber) {
            // 16 chars hold any 32-bit int in decimal, sign included (11 at most).
            char buf[16];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, cells[c].number);
            out.append(buf, end);
        } else {
            // Text fields go through AppendCsvTextField's leading-character guard; numbers are
            // written bare.
            AppendCsvTextField(out, texts[c]);
        }
    }
    // Each record ends in CR LF, the same ending CsvRecord gives the header.
    out += "\r\n";
}

}  // namespace varenta::table
