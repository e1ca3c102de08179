#include "subject_table.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "varenta/pipeline/score_subject.h"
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
        throw common::ContentError(kAnswerFileKind, AnswerPath(basePath), 1, "性別がありません");
    ReadRemarksInto(state);
    std::optional<int> age = common::ParseWholeNumber(state.Remarks[kAgeLine]);
    if (!age)
        throw BadAge("age is not a whole number");
    state.Age = *age;
    return ScoredSubject(state);
}

Subject ScoredSubject(RunState& state)
{
    Subject subject;
    subject.group = ScoreSubject(state);
    subject.basePath = state.BasePath;
    subject.file = common::FileNameOf(state.BasePath);
    subject.name = state.Remarks[kNameLine];
    subject.sex = state.Sex;
    subject.age = state.Age;
    subject.answered = state.CurrentItem;
    for (int s = 1; s <= kScaleCount; ++s) {
        subject.raw[static_cast<std::size_t>(s - 1)] = state.RawScores[s];
        subject.standard[static_cast<std::size_t>(s - 1)] = state.StandardScores[s];
    }
    subject.codeType = state.CodeType;
    for (int i = 1; i <= kItemCount; ++i)
        subject.answers[static_cast<std::size_t>(i - 1)] = state.Answers[i];
    return subject;
}

void ReadSubjectFilesOnly(const std::string& basePath)
{
    RunState state;
    state.BasePath = basePath;
    LoadAnswerFile(state);
    ReadRemarksInto(state);
}

const std::vector<std::string>& SubjectColumns()
{
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c{"file", "name", "sex", "age", "norm_group", "answered"};
        for (const char* scale : kScaleNames) {
            c.push_back(std::string(scale) + "_raw");
            c.push_back(std::string(scale) + "_t");
        }
        c.push_back("code_type");
        for (int i = 1; i <= kItemCount; ++i)
            c.push_back("i" + std::to_string(i));
        return c;
    }();
    return columns;
}

std::vector<Cell> SubjectCells(const Subject& s)
{
    auto text = [](std::string value, Source source) {
        Cell c;
        c.text = std::move(value);
        c.source = source;
        return c;
    };
    auto number = [](int value) {
        Cell c;
        c.isNumber = true;
        c.number = value;
        return c;
    };
    std::vector<Cell> cells;
    cells.reserve(SubjectColumns().size());
    cells.push_back(text(s.file, Source::kUtf8));
    cells.push_back(text(s.name, Source::kShiftJis));
    cells.push_back(text(s.sex, Source::kShiftJis));
    cells.push_back(number(s.age));
    cells.push_back(text(std::string(NormGroupName(s.group)), Source::kUtf8));
    cells.push_back(number(s.answered));
    for (std::size_t k = 0; k < kScaleCount; ++k) {
        cells.push_back(number(s.raw[k]));
        cells.push_back(number(s.standard[k]));
    }
    cells.push_back(text(s.codeType, Source::kUtf8));
    for (int answer : s.answers)
        cells.push_back(number(answer));
    return cells;
}

void AppendCsvRow(std::string& out, const Subject& s, Encoding encoding)
{
    auto encode = [encoding](const std::string& text, Source source, const char* column) {
        std::optional<std::string> encoded = Encode(text, source, encoding);
        if (!encoded)
            throw Unencodable(column);
        return std::move(*encoded);
    };
    const std::string file = encode(s.file, Source::kUtf8, "file");
    const std::string name = encode(s.name, Source::kShiftJis, "name");
    const std::string sex = encode(s.sex, Source::kShiftJis, "sex");

    auto number = [&out](int value) {
        char buf[16];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
        out += ',';
        out.append(buf, end);
    };
    AppendCsvTextField(out, file);
    out += ',';
    AppendCsvTextField(out, name);
    out += ',';
    AppendCsvTextField(out, sex);
    number(s.age);
    out += ',';
    AppendCsvTextField(out, NormGroupName(s.group));
    number(s.answered);
    for (std::size_t k = 0; k < kScaleCount; ++k) {
        number(s.raw[k]);
        number(s.standard[k]);
    }
    out += ',';
    AppendCsvTextField(out, s.codeType);
    for (int answer : s.answers)
        number(answer);
    out += "\r\n";
}

}  // namespace varenta::table
