/*
 * Reads and writes the files of one subject, whose names come from the base path plus a suffix:
 * the answer file, the remarks file and the name file. It also handles the hand-off file, the item
 * file and the report work file. Parsing is kept apart from reading, so the parsers take bytes and
 * the path only for messages. Bad content is raised as common::ContentError, naming the file's
 * kind and the line, for messages::DescribeFailure. Writers build the complete text first and
 * replace the file with common::WriteFileAtomically.
 */
#include "subject_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/bounded_read.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "varenta/core/messages.h"

namespace varenta {

std::string AnswerPath(const std::string& basePath) { return basePath + std::string(kAnswerSuffix); }
std::string RemarksPath(const std::string& basePath) { return basePath + std::string(kRemarksSuffix); }
std::string NameFilePath(const std::string& basePath) { return basePath + std::string(kNameSuffix); }

namespace {

namespace msg = messages::content;

// Every byte up to the space, including tab, CR, LF and NUL, separates answer fields.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The line (1 for the first) on which offset pos lies; CR LF, LF and a bare
// CR each end a line.
int lineAt(std::string_view bytes, std::size_t pos)
{
    int line = 1;
    std::size_t start = 0;
    for (;;) {
        std::size_t next = 0;
        std::size_t end = common::LineEnd(bytes, start, next);
        if (pos <= end || next >= bytes.size())
            return line;
        start = next;
        ++line;
    }
}

}  // namespace

AnswerFileContent ParseAnswerFile(std::string_view bytes, const std::string& path)
{
    AnswerFileContent content;
    std::size_t pos = 0;
    // Only pos is wanted here: it moves past the first line, so the answers are read from the
    // second line on.
    common::LineEnd(bytes, 0, pos);
    content.sex = common::FirstLine(bytes);
    // At most kItemCount answers are kept; any further tokens are ignored.
    while (content.answers.size() < static_cast<std::size_t>(kItemCount)) {
        while (pos < bytes.size() && isBlank(bytes[pos]))
            ++pos;
        if (pos >= bytes.size())
            break;  // nothing left: the read reaches the end of the file
        std::size_t start = pos;
        while (pos < bytes.size() && !isBlank(bytes[pos]))
            ++pos;
        std::string_view token = bytes.substr(start, pos - start);
        auto value = common::ParseWholeNumber(token);
        // The token itself is not quoted: it may be any bytes at all.
        if (!value)
            throw common::ContentError(
                msg::kAnswerFile, path, lineAt(bytes, start),
                msg::AnswerNotWhole(static_cast<int>(content.answers.size()) + 1));
        // Example: "M\r\n   1   1" with no final line end gives one answer. The files written here
        // always end in CR LF, so they lose nothing.
        if (pos >= bytes.size())
            break;  // the file ends right after this field: it is not stored
        content.answers.push_back(*value);
    }
    return content;
}

std::string FormatAnswerFile(std::string_view sex, const std::vector<int>& answers)
{
    std::string out(sex);
    out += common::kCrLf;
    for (int a : answers) {
        std::string field = std::to_string(a);
        // Each value is right-aligned in four columns, so 1 becomes "   1" and -1 becomes "  -1".
        if (field.size() < 4)
            field.insert(0, 4 - field.size(), ' ');
        out += field;
    }
    out += common::kCrLf;
    return out;
}

void WriteAnswerFile(const RunState& state, int count)
{
    std::vector<int> answers;
    // count is capped at kItemCount, which keeps every index inside the 1..kItemCount range that
    // OneBased checks.
    for (int i = 1; i <= count && i <= kItemCount; ++i)
        answers.push_back(state.Answers[i]);
    common::WriteFileAtomically(AnswerPath(state.BasePath), FormatAnswerFile(state.Sex, answers));
}

std::string ReadAnswerFileBytes(const std::string& path)
{
    return common::ReadFileUpTo(path, kAnswerFileMaxBytes, msg::kAnswerFile, common::LinkRule::kFollow);
}

void LoadAnswerFile(RunState& state)
{
    const std::string path = AnswerPath(state.BasePath);
    AnswerFileContent content = ParseAnswerFile(ReadAnswerFileBytes(path), path);
    state.Sex = content.sex;
    int n = 0;
    // Only the first n answers are replaced, and CurrentItem records how many were loaded; n never
    // exceeds kItemCount because the parser caps it.
    for (int a : content.answers)
        state.Answers[++n] = a;
    state.CurrentItem = n;
}

std::vector<std::string> ParseRemarks(std::string_view bytes)
{
    std::vector<std::string> lines = common::SplitLines(bytes);
    // Missing lines become empty ones and lines past the tenth are dropped, so exactly
    // kRemarkLines are returned.
    lines.resize(kRemarkLines);
    for (auto& line : lines)
        line = std::string(sjis::CutBytes(line, kRemarkBytes));
    return lines;
}

std::string FormatRemarks(const std::vector<std::string>& lines)
{
    std::string out;
    // Always exactly kRemarkLines lines, each ending in CR LF, with empty lines for any that are
    // missing.
    for (int i = 0; i < kRemarkLines; ++i) {
        if (static_cast<std::size_t>(i) < lines.size())
            out += sjis::CutBytes(lines[static_cast<std::size_t>(i)], kRemarkBytes);
        out += common::kCrLf;
    }
    return out;
}

void WriteRemarksFile(const RunState& state)
{
    std::vector<std::string> lines(state.Remarks.begin(), state.Remarks.end());
    common::WriteFileAtomically(RemarksPath(state.BasePath), FormatRemarks(lines));
}

std::vector<std::string> ReadRemarksLines(const std::string& path)
{
    common::BoundedReader reader(path, common::LinkRule::kFollow);
    std::vector<std::string> lines;
    std::string line;
    // One byte more than is kept, so that a character cut at the limit is
    // dropped whole.
    while (lines.size() < static_cast<std::size_t>(kRemarkLines) &&
           reader.NextLine(line, static_cast<std::size_t>(kRemarkBytes) + 1))
        lines.emplace_back(sjis::CutBytes(line, kRemarkBytes));
    // Pads a short file with empty lines, so the caller can index all kRemarkLines.
    lines.resize(kRemarkLines);
    return lines;
}

void ReadRemarksInto(RunState& state)
{
    std::vector<std::string> lines = ReadRemarksLines(RemarksPath(state.BasePath));
    for (int i = 1; i <= kRemarkLines; ++i)
        state.Remarks[i] = lines[static_cast<std::size_t>(i - 1)];
}

std::string ParseHandOffBasePath(std::string_view bytes, const std::string& handOffPath)
{
    const std::string line = common::FirstLine(bytes);
    // An empty first line, or an empty file, names no subject.
    if (line.empty())
        throw common::ContentError(msg::kHandOffFile, handOffPath, 1, msg::kNoSubjectFileName);
    // Shift-JIS trail bytes are never control characters, so a byte test
    // suffices.
    if (std::any_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        }))
        throw common::ContentError(msg::kHandOffFile, handOffPath, 1,
                                   msg::kControlCharacterInName);
    try {
        return sjis::ToUtf8(line);
    } catch (const common::EncodingError&) {
        throw common::ContentError(msg::kHandOffFile, handOffPath, 1, msg::kNotShiftJis);
    }
}

std::string ReadHandOffBasePath(const std::string& handOffPath)
{
    // Unlike the answer, remarks and item files, a link at the hand-off path is refused.
    common::BoundedReader reader(handOffPath, common::LinkRule::kRefuse);
    std::string line;
    bool cut = false;
    reader.NextLine(line, kHandOffLineMaxBytes, &cut);
    // An over-long line is rejected rather than used cut short, since a truncated path would name
    // another file.
    if (cut)
        throw common::ContentError(msg::kHandOffFile, handOffPath, 1,
                                   msg::NameTooLong(kHandOffLineMaxBytes));
    return ParseHandOffBasePath(line, handOffPath);
}

void WriteHandOffFile(const std::string& handOffPath, const std::string& basePath, int cardNumber)
{
    // Two CR LF lines, the Shift-JIS base path and the card number, which is the form
    // ReadHandOffBasePath reads; the file is created for its owner only and a link in its place is
    // refused.
    common::WriteFileAtomically(
        handOffPath, common::JoinCrLfLines({sjis::FromUtf8(basePath), std::to_string(cardNumber)}),
        common::NewFileAccess::kOwnerOnly, common::LinkRule::kRefuse);
}

std::optional<std::string> ReadNameFile(const std::string& basePath)
{
    const std::string path = NameFilePath(basePath);
    // Opened without following a link and without waiting on a pipe; what
    // was opened is then checked, so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing name file gives an empty name, a link refused by O_NOFOLLOW gives nullopt, and
        // any other failure throws.
        if (errno == ENOENT)
            return std::string();
        if (errno == ELOOP)
            return std::nullopt;
        throw common::IoError(common::IoOperation::kOpen, path, errno);
    }
    struct stat st {};
    // A directory, FIFO or device is not read and gives nullopt; O_NONBLOCK lets the open itself
    // return at once for a FIFO.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    common::BoundedReader reader(fd, path);
    std::string line;
    // As with the remarks, only the first line is taken, read one byte past kRemarkBytes and then
    // cut.
    reader.NextLine(line, static_cast<std::size_t>(kRemarkBytes) + 1);
    return std::string(sjis::CutBytes(line, kRemarkBytes));
}

std::string ReadReportWorkFile(const std::string& path)
{
    return common::ReadFileUpTo(path, kReportMaxBytes, msg::kReportWorkFile, common::LinkRule::kRefuse);
}

ItemTexts LoadItemFile(const std::string& path)
{
    common::BoundedReader reader(path, common::LinkRule::kFollow);
    std::vector<std::string> lines;
    std::string line;
    bool cut = false;
    // Reading stops after kItemCount lines, so extra lines are never read.
    while (lines.size() < static_cast<std::size_t>(kItemCount) &&
           reader.NextLine(line, kItemLineMaxBytes, &cut)) {
        if (cut)
            throw common::ContentError(msg::kItemFile, path, static_cast<int>(lines.size()) + 1,
                                       msg::LineTooLong(kItemLineMaxBytes));
        lines.push_back(line);
    }
    if (lines.size() < static_cast<std::size_t>(kItemCount))
        throw common::ContentError(msg::kItemFile, path, 0, msg::TooFewItems(lines.size(), kItemCount));
    ItemTexts items;
    // The lines move into item positions 1..kItemCount, so item n is line n of the file.
    for (int item = 1; item <= kItemCount; ++item)
        items[item] = std::move(lines[static_cast<std::size_t>(item - 1)]);
    return items;
}

}  // namespace varenta
