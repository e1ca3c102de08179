/*
 * Tests the subject file functions against exact bytes and against each other: parsers get
 * hand-built buffers, writers are checked byte for byte, and written files are read back through
 * the matching reader. The case tables cover the rules that differ from a plain line split: a last
 * answer without a line end, bare CR line ends, cuts that must not split a two-byte character, and
 * name files that are links, folders or pipes. Failures are checked by their fields, not by
 * message text.
 */
#include "common/errors.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/core/subject_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace varenta {
namespace {

namespace fs = std::filesystem;

// Repeats field count times; fields(3, "   1") gives the 12 bytes of three answers as the writer
// lays them out.
std::string fields(int count, const char* field)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += field;
    return s;
}

TEST(AnswerFile, ReadsAsTheQuestionnaireReaderDoes)
{
    // Each case gives the bytes, how many answers must be stored and the sex line. An answer is
    // stored only when something follows it, so 70 answers without a final line end give 69, and
    // more than 70 fields stop at 70.
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t answers;
        std::string sex;
    } cases[] = {
        {"complete", "FEMALE\r\n" + fields(70, "   1") + "\r\n", 70, "FEMALE"},
        {"over several lines", "MALE\r\n" + fields(35, "  -1") + "\r\n" + fields(35, "   0") + "\r\n", 70, "MALE"},
        {"interrupted", "MALE\r\n" + fields(25, "   1") + "\r\n", 25, "MALE"},
        {"no final line break loses the last", "MALE\r\n" + fields(70, "   1"), 69, "MALE"},
        {"empty second line", "MALE\r\n\r\n", 0, "MALE"},
        {"sex line only", "MALE", 0, "MALE"},
        {"more than 70 fields", "X\r\n" + fields(75, "   1") + "\r\n", 70, "X"},
        {"blank separated", "MALE\r\n1 -1 0\r\n", 3, "MALE"},
        // Line ends of any system: a bare CR is a line end like LF.
        {"CR only", "FEMALE\r" + fields(70, "   1") + "\r", 70, "FEMALE"},
        {"LF only", "FEMALE\n" + fields(70, "   1") + "\n", 70, "FEMALE"},
        {"CR only, fields on two lines", "MALE\r" + fields(35, "   1") + "\r" + fields(35, "  -1") + "\r", 70, "MALE"},
    };
    for (const auto& c : cases) {
        AnswerFileContent content = ParseAnswerFile(c.bytes);
        EXPECT_EQ(content.answers.size(), c.answers) << c.name;
        EXPECT_EQ(content.sex, c.sex) << c.name;
    }
    // Answers one per line are read in file order, the line ends separating them like blanks.
    auto spread = ParseAnswerFile("MALE\r\n  -1\r\n   1\r\n   0\r\n   5\r\n");
    EXPECT_EQ(spread.answers, (std::vector<int>{-1, 1, 0, 5}));
}

TEST(AnswerFile, ATokenThatIsNoNumberNamesTheFileLineAndItem)
{
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        const char* problem;
    } cases[] = {
        {"letter", "MALE\r\n   1   x\r\n", 2, "2番目の解答が整数ではありません"},
        {"digits and a letter", "MALE\r\n  1a\r\n", 2, "1番目の解答が整数ではありません"},
        {"on a later line", "MALE\r\n   1\r\n   1\r\n  +-\r\n", 4, "3番目の解答が整数ではありません"},
        {"after bare CRs", "MALE\r   1\r\r   ?\r", 4, "2番目の解答が整数ではありません"},
        // Bytes that are not ASCII (here a Shift-JIS はい) read like any other bad token.
        {"not ASCII", "MALE\r\n   1\x82\xCD\x82\xA2\r\n", 2, "1番目の解答が整数ではありません"},
        {"not even Shift-JIS", "MALE\r\n   1 \xFF\xFE\r\n", 2, "2番目の解答が整数ではありません"},
    };
    for (const auto& c : cases) {
        try {
            ParseAnswerFile(c.bytes, "/d/s.VRT");
            ADD_FAILURE() << c.name << ": read without complaint";
        } catch (const common::ContentError& e) {
            EXPECT_EQ(e.kind(), "解答ファイル") << c.name;
            EXPECT_EQ(e.path(), "/d/s.VRT") << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_EQ(e.problem(), c.problem) << c.name;
        }
    }
}

TEST(AnswerFile, WriterLayoutIsExact)
{
    // Each answer takes four columns, right-aligned; with no answers the second line is still
    // written, empty.
    EXPECT_EQ(FormatAnswerFile("MALE", {1, -1, 0}), "MALE\r\n   1  -1   0\r\n");
    EXPECT_EQ(FormatAnswerFile("FEMALE", {}), "FEMALE\r\n\r\n");
    std::string full = FormatAnswerFile("MALE", std::vector<int>(70, 1));
    // 4 bytes of MALE, CR LF, 70 answers of 4 bytes and CR LF: 288 bytes.
    EXPECT_EQ(full.size(), 4u + 2 + 280 + 2);
    // What the writer writes, the reader reads back whole.
    EXPECT_EQ(ParseAnswerFile(full).answers.size(), 70u);
}

TEST(RemarksFile, LinesAreCutAt80BytesWithoutSplittingACharacter)
{
    std::string longLine(100, 'a');
    std::string japanese;
    // 41 two-byte characters make 82 bytes, so the 80-byte cut keeps exactly 40 whole characters.
    for (int i = 0; i < 41; ++i)
        japanese += sjis::FromUtf8("あ");  // 82 bytes
    std::string text = longLine + "\r\n" + japanese + "\r\n" + "7\r\n";
    auto lines = ParseRemarks(text);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], std::string(80, 'a'));
    EXPECT_EQ(lines[1].size(), 80u);  // 40 whole characters
    EXPECT_EQ(lines[2], "7");         // the next line, not byte 81 of the first
    EXPECT_EQ(lines[9], "");

    // With the leading x, the 40th character takes bytes 79 and 80, so an 80-byte cut would split
    // it. The writer drops that character and keeps 79 bytes (x and 39 characters), and the 84
    // compared bytes are those 79, CR LF and "7" CR LF.
    std::string odd = "x" + japanese;  // 83 bytes: the cut falls inside a character
    EXPECT_EQ(FormatRemarks({odd, "7"}).substr(0, 84), "x" + japanese.substr(0, 78) + "\r\n7\r\n");
    // Fewer than ten lines are padded: two given lines leave eight empty ones, each still ending
    // CR LF.
    EXPECT_EQ(FormatRemarks({"Name", "7"}), "Name\r\n7\r\n" + fields(8, "\r\n"));
}

TEST(SubjectFiles, WritersReplaceAtomicallyAndReadersReadBack)
{
    testsupport::WorkDir dir;
    RunState state;
    state.BasePath = dir / "s01";
    state.Sex = "MALE";
    // i % 3 - 1 cycles through 0, 1 and -1, so the file holds zero, positive and negative answers.
    for (int i = 1; i <= 70; ++i)
        state.Answers[i] = i % 3 - 1;
    // Only answers 1 to 29 are written: MALE CR LF (6 bytes), 29 answers of 4 bytes and a closing
    // CR LF, 124 bytes in all.
    WriteAnswerFile(state, 29);
    EXPECT_EQ(common::ReadFile(dir / "s01.VRT").size(), 6u + 29 * 4 + 2);
    state.Remarks[1] = sjis::FromUtf8("山田 花子");
    state.Remarks[2] = "34";
    WriteRemarksFile(state);
    // Subject data is private to its owner.
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(fs::status(dir / "s01.VRT").permissions(), ownerOnly);
    EXPECT_EQ(fs::status(dir / "s01.REM").permissions(), ownerOnly);

    RunState loaded;
    loaded.BasePath = state.BasePath;
    LoadAnswerFile(loaded);
    ReadRemarksInto(loaded);
    // CurrentItem comes back as the count of answers read, and answer 30, never written, reads as
    // 0.
    EXPECT_EQ(loaded.CurrentItem, 29);
    EXPECT_EQ(loaded.Answers[29], state.Answers[29]);
    EXPECT_EQ(loaded.Answers[30], 0);
    EXPECT_EQ(loaded.Remarks[1], state.Remarks[1]);
    EXPECT_EQ(loaded.Remarks[2], "34");
}

TEST(SubjectFiles, HandOffNameAndItemFiles)
{
    testsupport::WorkDir dir;
    WriteHandOffFile("CARD.$$$", dir / "データ/001", 3);
    EXPECT_EQ(common::ReadFile("CARD.$$$"),
              sjis::FromUtf8(dir / "データ/001") + "\r\n3\r\n");
    EXPECT_EQ(ReadHandOffBasePath("CARD.$$$"), dir / "データ/001");

    // A missing name file reads as an empty string, not nullopt; the 90-byte first line below is
    // cut to 80 bytes and the second line is ignored.
    EXPECT_EQ(ReadNameFile(dir / "none"), "");
    common::WriteFileAtomically(dir / "n.TXT", std::string(90, 'n') + "\r\nsecond\r\n");
    EXPECT_EQ(ReadNameFile(dir / "n"), std::string(80, 'n'));

    std::string items;
    // 69 lines are one short of the 70 items needed, so loading must fail with a ContentError that
    // gives the count found.
    for (int i = 1; i <= 69; ++i)
        items += std::to_string(i) + " item\r\n";
    common::WriteFileAtomically(dir / "items.TXT", items);
    try {
        LoadItemFile(dir / "items.TXT");
        ADD_FAILURE() << "69 items accepted";
    } catch (const common::ContentError& e) {
        EXPECT_EQ(e.kind(), "項目ファイル");
        EXPECT_EQ(e.path(), dir / "items.TXT");
        EXPECT_EQ(e.problem(), "項目が69行しかありません（70行必要です）");
    }
    common::WriteFileAtomically(dir / "items.TXT", items + "70 last\r\n");
    // The item list is one-based: list[1] is the first line, with its line end removed.
    auto list = LoadItemFile(dir / "items.TXT");
    EXPECT_EQ(list[1], "1 item");
    EXPECT_EQ(list[70], "70 last");
    EXPECT_THROW(LoadItemFile(dir / "missing.TXT"), common::IoError);

    // A hand-off file of bytes that are not Shift-JIS names itself.
    common::WriteFileAtomically("CARD.$$$", "\xFF\xFF\r\n1\r\n");
    try {
        ReadHandOffBasePath("CARD.$$$");
        ADD_FAILURE() << "garbage hand-off file read";
    } catch (const common::ContentError& e) {
        EXPECT_EQ(e.kind(), "引き継ぎファイル");
        EXPECT_EQ(e.line(), 1);
    }
}

// A name file in a data directory that others may write: only a regular
// file is read; a link (even to a readable file) or anything else is
// ignored, and a pipe does not make the read wait.
TEST(SubjectFiles, ANameFileThatIsALinkOrNotARegularFileIsIgnored)
{
    testsupport::WorkDir dir;
    common::WriteFileAtomically(dir / "secret", "first line of another file\r\n");
    // make puts something at the name file's path, and read is the expected result. A regular file
    // gives its first line and nothing there gives "". A link (even to a readable file), a
    // dangling link, a folder or a pipe gives nullopt.
    struct Case {
        const char* name;
        std::function<void(const std::string& nameFile)> make;
        std::optional<std::string> read;
    } cases[] = {
        {"a regular file", [](const std::string& f) { common::WriteFileAtomically(f, "Yamada\r\n"); }, "Yamada"},
        {"none", [](const std::string&) {}, ""},
        {"a link to a readable file",
         [&](const std::string& f) { std::filesystem::create_symlink(dir / "secret", f); }, std::nullopt},
        {"a dangling link", [](const std::string& f) { std::filesystem::create_symlink("absent", f); }, std::nullopt},
        {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); }, std::nullopt},
        {"a pipe", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, std::nullopt},
    };
    // n gives each case its own base path, so what an earlier case made never stands under a later
    // case's name.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = dir / ("s" + std::to_string(++n));
        c.make(NameFilePath(base));
        EXPECT_EQ(ReadNameFile(base), c.read);
    }
}

// Files written on a system whose lines end with a bare CR (or LF) read
// like the system's own CR LF files.
TEST(SubjectFiles, BareCrAndLfLineEndsReadLikeCrLf)
{
    testsupport::WorkDir dir;
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' && end[1] == 0 ? "CR" : end[0] == '\n' ? "LF" : "CR LF");
        RunState state;
        state.BasePath = dir / "s";
        common::WriteFileAtomically(dir / "s.VRT", "FEMALE" + std::string(end) + fields(70, "  -1") + end);
        common::WriteFileAtomically(dir / "s.REM", "Name" + std::string(end) + "41" + end);
        LoadAnswerFile(state);
        ReadRemarksInto(state);
        EXPECT_EQ(state.Sex, "FEMALE");
        // The last answer ends with the same line end as the rest, so all 70 are stored.
        EXPECT_EQ(state.CurrentItem, 70);
        EXPECT_EQ(state.Answers[70], -1);
        EXPECT_EQ(state.Remarks[1], "Name");
        EXPECT_EQ(state.Remarks[2], "41");

        std::string items;
        for (int i = 1; i <= 70; ++i)
            items += std::to_string(i) + " item" + end;
        common::WriteFileAtomically(dir / "items.TXT", items);
        EXPECT_EQ(LoadItemFile(dir / "items.TXT")[70], "70 item");

        common::WriteFileAtomically("CARD.$$$", sjis::FromUtf8(dir / "s") + end + "1" + end);
        EXPECT_EQ(ReadHandOffBasePath("CARD.$$$"), dir / "s");
        common::WriteFileAtomically(dir / "s.TXT", "Yamada" + std::string(end) + "x" + end);
        EXPECT_EQ(ReadNameFile(dir / "s"), "Yamada");
    }
}

}  // namespace
}  // namespace varenta
