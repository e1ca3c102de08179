// varenta-export as a separate process on real subject files.
#include "varenta/export/subject_table.h"
#include "varenta/export/tests/csv_reader.h"
#include "varenta/export/tests/export_program.h"

#include "common/testing/child_process.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace varenta::table {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ParseCsv;
using testing::Record;

using testing::CopySubject;
using testing::Export;
using testing::kFixtures;
using testing::Result;
using testing::Write;

std::string Read(const std::string& path) { return common::ReadFile(path); }

// With bom set, the file must begin with the three UTF-8 byte-order-mark bytes, which are cut off
// so the first header field reads file and not the mark followed by file.
std::vector<Record> ReadTable(const std::string& path, bool bom = false)
{
    std::string text = Read(path);
    if (bom) {
        EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
        text.erase(0, 3);
    }
    return ParseCsv(text);
}

// Maps each header name to the cell under it, stopping at the shorter record; a key left out then
// makes f.at throw instead of comparing against an empty string.
std::map<std::string, std::string> Fields(const Record& header, const Record& row)
{
    std::map<std::string, std::string> m;
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i)
        m[header[i]] = row[i];
    return m;
}

// Space-separated numbers: {0, 3, 5, 6, 7, 5, 2, 9} gives "0 3 5 6 7 5 2 9", the form Scores
// builds from the table.
std::string Join(const std::array<int, 8>& v)
{
    std::string s;
    for (int x : v)
        s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

std::string Scores(const std::map<std::string, std::string>& f, const char* suffix)
{
    std::string s;
    // The eight scales in the header's order, each looked up as scale plus suffix (Q_raw, F_raw,
    // ...), so one string comparison checks all eight scores.
    for (const char* scale : {"Q", "F", "Att", "E", "A", "C", "N", "O"})
        s += (s.empty() ? "" : " ") + f.at(std::string(scale) + suffix);
    return s;
}

TEST(Export, FixtureSubjectsAgainstTheScoringExpectations)
{
    testsupport::TempDir dir;
    // UTF-8 without a byte-order mark, so ReadTable below is called without the bom flag.
    Result r = Export(dir.path(), {"-o", "table.csv", "--encoding", "utf-8", kFixtures});
    // 106 (an answer that is no number), 107 (no remarks file) and 108 (age
    // "12a") are left out and named.
    EXPECT_EQ(r.status, 1);
    // Each left-out subject must be named, 107 by its missing remarks file.
    EXPECT_THAT(r.err, HasSubstr("106"));
    EXPECT_THAT(r.err, HasSubstr("107.REM"));
    EXPECT_THAT(r.err, HasSubstr("108"));
    EXPECT_THAT(r.err, HasSubstr("年齢"));

    std::vector<Record> table = ReadTable(dir / "table.csv");
    // Header plus 101 to 105.
    ASSERT_EQ(table.size(), 6u);
    const Record& header = table[0];
    // 23 fixed columns, then one per item: i1 at index 23 through i70 at index 92 (23 + 69).
    ASSERT_EQ(header.size(), 23u + 70u);
    EXPECT_EQ(Record(header.begin(), header.begin() + 23),
              (Record{"file", "name", "sex", "age", "norm_group", "answered", "Q_raw", "Q_t",
                      "F_raw", "F_t", "Att_raw", "Att_t", "E_raw", "E_t", "A_raw", "A_t",
                      "C_raw", "C_t", "N_raw", "N_t", "O_raw", "O_t", "code_type"}));
    EXPECT_EQ(header[23], "i1");
    EXPECT_EQ(header[92], "i70");

    // answer is the value expected in every item column, since each of these subjects gives one
    // answer throughout; only i1 and i70 are checked.
    struct Expected {
        std::string file, name, sex, age, group, answered;
        std::array<int, 8> raw, t;
        std::string code;
        std::string answer;  // every answer
    };
    // Raw scores of all-yes, all-no and all-undecided answers and the norm
    // table values are those of the scoring tests.
    const Expected expected[] = {
        {"101", "山田 太郎", "MALE", "22", "Adlescnt", "70", {0, 3, 5, 6, 7, 5, 2, 9},
         {49, 57, 53, 48, 45, 50, 41, 63}, "5+", "1"},
        {"102", "佐藤 花子", "FEMALE", "23", "Adult1", "70", {0, 5, 5, 6, 5, 7, 10, 3},
         {50, 68, 52, 50, 38, 51, 57, 46}, "2-", "-1"},
        {"103", "高橋", "FEMALE", "151", "none", "70", {70, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}, "1-2-", "0"},
        {"105", "Smith, \"Bob\"", "MALE", "40", "Adult2", "70", {0, 3, 5, 6, 7, 5, 2, 9},
         {49, 62, 51, 52, 43, 42, 40, 59}, "4-", "1"},
    };
    std::map<std::string, std::map<std::string, std::string>> rows;
    std::vector<std::string> order;
    // Each row must have the header's width before it is keyed by file; order keeps the row order
    // so the sorting can be checked.
    for (std::size_t i = 1; i < table.size(); ++i) {
        ASSERT_EQ(table[i].size(), header.size());
        auto f = Fields(header, table[i]);
        order.push_back(f["file"]);
        rows[f["file"]] = f;
    }
    // 104 is in the table although incomplete, and rows come sorted by file.
    EXPECT_EQ(order, (std::vector<std::string>{"101", "102", "103", "104", "105"}));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        const auto& f = rows[e.file];
        EXPECT_EQ(f.at("name"), e.name);
        EXPECT_EQ(f.at("sex"), e.sex);
        EXPECT_EQ(f.at("age"), e.age);
        EXPECT_EQ(f.at("norm_group"), e.group);
        EXPECT_EQ(f.at("answered"), e.answered);
        EXPECT_EQ(Scores(f, "_raw"), Join(e.raw));
        EXPECT_EQ(Scores(f, "_t"), Join(e.t));
        EXPECT_EQ(f.at("code_type"), e.code);
        EXPECT_EQ(f.at("i1"), e.answer);
        EXPECT_EQ(f.at("i70"), e.answer);
    }
    // An incomplete subject: its 25 answers, the rest 0.
    const auto& partial = rows["104"];
    EXPECT_EQ(partial.at("answered"), "25");
    EXPECT_EQ(partial.at("i25"), "1");
    EXPECT_EQ(partial.at("i26"), "0");
    EXPECT_EQ(partial.at("norm_group"), "Adult1");
    // The name with a comma and quotes is quoted in the file itself.
    EXPECT_THAT(Read(dir / "table.csv"), HasSubstr("\r\n105,\"Smith, \"\"Bob\"\"\",MALE,40,"));
}

TEST(Export, StatisticsCountCompleteSubjectsOnly)
{
    testsupport::TempDir dir;
    Result r = Export(dir.path(), {"-o", "table.csv", "--stats", "stats.csv", "--items", "items.csv",
                            kFixtures});
    EXPECT_EQ(r.status, 1);
    // Without --encoding the outputs start with a byte-order mark, which ReadTable with true
    // requires.
    std::vector<Record> stats = ReadTable(dir / "stats.csv", true);
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats[0], (Record{"group", "scale", "n", "mean_raw", "sd_raw", "mean_t", "sd_t",
                                "alpha"}));
    // Rows keyed as group/scale, e.g. all/E or MALE/E; columns 2, 3, 4 and 7 are n, mean_raw,
    // sd_raw and alpha.
    std::map<std::string, Record> byKey;
    for (const Record& row : stats)
        byKey[row[0] + "/" + row[1]] = row;
    // 101, 102, 103 and 105 are complete (104 has 25 answers).
    EXPECT_EQ(byKey["all/E"][2], "4");
    EXPECT_EQ(byKey["MALE/E"][2], "2");
    EXPECT_EQ(byKey["FEMALE/E"][2], "2");
    EXPECT_EQ(byKey["Adlescnt/A"][2], "1");
    EXPECT_EQ(byKey["Adult2/A"][2], "1");
    // A group with no complete subject gets no rows; 103 counts under all and FEMALE but its norm
    // group none has no rows.
    EXPECT_EQ(byKey.count("none/A"), 0u);
    EXPECT_EQ(byKey.count("Adult3/A"), 0u);
    // E raw 6, 6, 0, 6: mean 4.5, sd 3; one subject's group has no sd.
    EXPECT_EQ(byKey["all/E"][3], "4.500000");
    // Sample standard deviation: deviations from 4.5 are 1.5, 1.5, -4.5, 1.5; their squares sum to
    // 27, 27 / (4 - 1) = 9, whose root is 3.
    EXPECT_EQ(byKey["all/E"][4], "3.000000");
    // Adult2 holds only 105, so its sd cell is empty, not 0.
    EXPECT_EQ(byKey["Adult2/E"][4], "");
    EXPECT_EQ(byKey["all/Q"][7], "");
    EXPECT_NE(byKey["all/E"][7], "");

    std::vector<Record> items = ReadTable(dir / "items.csv", true);
    // Header and 60 item rows; the first is item 3 of scale E.
    ASSERT_EQ(items.size(), 1u + 60u);
    EXPECT_EQ(items[0], (Record{"scale", "item", "p", "r_drop", "alpha_drop"}));
    EXPECT_EQ(items[1][0], "E");
    EXPECT_EQ(items[1][1], "3");
    EXPECT_EQ(items[1][2], "0.500000");  // item 3 is scored on "yes": 101 and 105 of four
}

TEST(Export, NoCompleteSubjectGivesStatisticsWithNZero)
{
    testsupport::TempDir dir;
    fs::create_directory(dir / "partial");
    CopySubject("104", dir / "partial", "104");  // 25 answers
    Result r = Export(dir.path(), {"-o", "table.csv", "--stats", "stats.csv", "partial"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Record> table = ReadTable(dir / "table.csv", true);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].size(), SubjectColumns().size());
    std::vector<Record> stats = ReadTable(dir / "stats.csv", true);
    // Three group rows for each of the eight scales, each with n 0 and an empty mean_raw.
    ASSERT_EQ(stats.size(), 1u + 3u * 8u);
    for (std::size_t i = 1; i < stats.size(); ++i) {
        EXPECT_EQ(stats[i][2], "0");
        EXPECT_EQ(stats[i][3], "");
    }
}

TEST(Export, InputsAreSortedByFileAndTakenOnce)
{
    testsupport::TempDir dir;
    fs::create_directory(dir / "x");
    fs::create_directory(dir / "y");
    // b is made before a and the inputs name y before x, so a, b, c shows sorting by file, not by
    // creation or argument order.
    CopySubject("101", dir / "x", "b");
    CopySubject("101", dir / "x", "a");
    CopySubject("102", dir / "y", "c");
    // Neither a file of another extension nor a .VRT link pointing nowhere is a subject or an
    // error: status stays 0.
    Write(dir / "x/notes.txt", "not a subject");
    fs::create_symlink(dir / "x/gone", dir / "x/dangling.VRT");
    // -o - writes the table to standard output; x/a.VRT is also found inside x and counts once.
    Result r = Export(dir.path(), {"-o", "-", "--encoding", "utf-8", "y/c", "x", "x/a.VRT"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Record> table = ParseCsv(r.out);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1][0], "a");
    EXPECT_EQ(table[2][0], "b");
    EXPECT_EQ(table[3][0], "c");

    // A missing input anywhere in the list ends with 1 and is named.
    Result missing = Export(dir.path(), {"-o", "-", "x", "nothing-here"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("nothing-here"));
}

// Shards of one programme read into separate data directories: a subject
// number found in two of them is named with its directories, nothing is
// written and the export ends with 1; the same directory or file named
// twice is no second subject.
TEST(Export, ASubjectNumberInTwoDirectoriesIsNamedAndNothingIsWritten)
{
    testsupport::TempDir dir;
    for (const char* shard : {"s1", "s2", "s3"})
        fs::create_directory(dir / shard);
    CopySubject("101", dir / "s1", "7");
    CopySubject("102", dir / "s1", "8");
    CopySubject("105", dir / "s2", "7");
    CopySubject("101", dir / "s2", "9");
    CopySubject("102", dir / "s3", "7");
    CopySubject("102", dir / "s3", "8");
    // In the last two cases s1, its absolute path and a file in it are one directory, giving
    // header plus 7 and 8; s1 with s2/9 gives header plus 7, 8 and 9.
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        int status;
        std::vector<std::string> named;  // lines of standard error
        std::size_t rows = 0;            // of the table written, header included
    } cases[] = {
        {"two shards", {"s1", "s2"}, 1, {"被験者番号 7 が 2 つのデータディレクトリにあります（s1、s2）。"}},
        {"a shard and a file of another",
         {"s1", "s2/7.VRT"},
         1,
         {"被験者番号 7 が 2 つのデータディレクトリにあります（s1、s2）。"}},
        {"three shards, two numbers",
         {"s1", "s2", "s3"},
         1,
         {"被験者番号 7 が 3 つのデータディレクトリにあります（s1、s2、s3）。",
          "被験者番号 8 が 2 つのデータディレクトリにあります（s1、s3）。"}},
        {"one shard named twice", {"s1", dir / "s1", "s1/7"}, 0, {}, 3},
        {"shards without a common number", {"s1", "s2/9"}, 0, {}, 4},
    };
    // table.csv gets the same old bytes before each case, so a refused case can show it wrote
    // nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(dir / "table.csv", "old table");
        std::vector<std::string> args{"-o", "table.csv"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        const Result r = Export(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const std::string& line : c.named)
            EXPECT_THAT(r.err, HasSubstr(line));
        if (c.status == 0) {
            // A success writes nothing at all to standard error.
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(ReadTable(dir / "table.csv", true).size(), c.rows);
        } else {
            EXPECT_THAT(r.err, HasSubstr("何も書き出していません。"));
            EXPECT_EQ(Read(dir / "table.csv"), "old table");
        }
    }
}

TEST(Export, TextsThatTheEncodingCannotHoldNameSubjectAndColumn)
{
    testsupport::TempDir dir;
    fs::create_directory(dir / "d");
    CopySubject("101", dir / "d", "ok");
    CopySubject("101", dir / "d", "名前\xF0\x9F\x98\x80");  // a file name outside Shift-JIS
    // broken starts as a good copy; its remarks file is then overwritten.
    CopySubject("101", dir / "d", "broken");
    // Remarks line 1 ends in half a double-byte character.
    Write(dir / "d/broken.REM", "Ta\x8E\r\n30\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");

    // In Shift-JIS both bad subjects are left out, each named with its column: file for the one
    // whose file name Shift-JIS cannot hold, name for broken.
    Result sjis = Export(dir.path(), {"-o", "t.csv", "--encoding", "shift-jis", "d"});
    EXPECT_EQ(sjis.status, 1);
    EXPECT_THAT(sjis.err, HasSubstr("名前\xF0\x9F\x98\x80"));
    EXPECT_THAT(sjis.err, HasSubstr("列 file"));
    EXPECT_THAT(sjis.err, HasSubstr("broken"));
    EXPECT_THAT(sjis.err, HasSubstr("列 name"));
    std::vector<Record> table = ReadTable(dir / "t.csv");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1][0], "ok");
    EXPECT_EQ(table[1][1], "\x8E\x52\x93\x63\x20\x91\xBE\x98\x59");  // 山田 太郎 in Shift-JIS

    // In the default encoding the file name can be written, so no file column is named; broken
    // still fails because its name bytes are not valid Shift-JIS, leaving header, ok and the other
    // subject.
    Result utf8 = Export(dir.path(), {"-o", "u.csv", "d"});
    EXPECT_EQ(utf8.status, 1);
    EXPECT_THAT(utf8.err, HasSubstr("broken"));
    EXPECT_THAT(utf8.err, Not(HasSubstr("列 file")));
    EXPECT_EQ(ReadTable(dir / "u.csv", true).size(), 3u);
}

TEST(Export, CrOnlyLineEndsNeverBreakTheTable)
{
    testsupport::TempDir dir;
    fs::create_directory(dir / "d");
    CopySubject("101", dir / "d", "crlf");
    // Fixture 101's answers and remarks with every CR LF turned into CR: the inner loop erases the
    // LF after the first remaining CR LF until none is left.
    std::string answers = Read(kFixtures + "/101.VRT"), remarks = Read(kFixtures + "/101.REM");
    for (std::string* text : {&answers, &remarks})
        for (std::size_t at; (at = text->find("\r\n")) != std::string::npos;)
            text->erase(at + 1, 1);
    Write(dir / "d/cr.VRT", answers);
    Write(dir / "d/cr.REM", remarks);
    Result r = Export(dir.path(), {"-o", "t.csv", "d"});
    // Whatever the readers make of a CR-only subject, it is one well-formed
    // row or a message naming it.
    std::vector<Record> table = ReadTable(dir / "t.csv", true);
    // Every row, the header included, must have exactly the column count, so a lone CR never
    // splits or shortens a record.
    for (const Record& row : table)
        EXPECT_EQ(row.size(), SubjectColumns().size());
    // Either outcome passes: three rows (header, crlf, cr) with status 0, or two rows with cr
    // named and status 1.
    const bool exported = table.size() == 3u;
    EXPECT_TRUE(exported || (table.size() == 2u && r.err.find("cr") != std::string::npos))
        << r.err;
    EXPECT_EQ(r.status, exported ? 0 : 1);
}

TEST(Export, AFailedOutputLeavesEveryOldFileAsItWas)
{
    testsupport::TempDir dir;
    Write(dir / "table.csv", "old table");
    // The statistics cannot be written: the table is not replaced either.
    Result r = Export(dir.path(), {"-o", "table.csv", "--stats", "no-such-dir/s.csv", kFixtures});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("no-such-dir/s.csv"));
    // table.csv keeps its old bytes although it alone could have been written.
    EXPECT_EQ(Read(dir / "table.csv"), "old table");
    // Nothing half-written is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"table.csv"}));

    // A directory in the output's place.
    fs::create_directory(dir / "out.csv");
    // An output path that is a directory ends with 1 and is named.
    Result d = Export(dir.path(), {"-o", "out.csv", kFixtures});
    EXPECT_EQ(d.status, 1);
    EXPECT_THAT(d.err, HasSubstr("out.csv"));
}

TEST(Export, UsageErrorsEndWithStatus2)
{
    testsupport::TempDir dir;
    // No -o, no input, an unknown encoding and an unknown option: each is a usage error with
    // status 2 and the usage text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kFixtures}, {"-o", "t.csv"},
          {"-o", "t.csv", "--encoding", "latin-1", kFixtures}, {"--bogus", kFixtures}}) {
        Result r = Export(dir.path(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr("使い方"));
    }
}

TEST(Export, WorkbookReadBack)
{
    testsupport::TempDir dir;
    // Status 1 as in the CSV runs: the three bad fixtures are left out.
    Result r = Export(dir.path(), {"-o", "table.xlsx", kFixtures});
    EXPECT_EQ(r.status, 1);
    // Runs unzip -p on one workbook member into member.xml and returns its text; a nonzero unzip
    // status fails the test for that member.
    auto unzip = [&](const std::string& member) {
        const std::string out = dir / "member.xml";
        Result u{testsupport::WaitForProgram(
                     testsupport::StartProgram({"/usr/bin/unzip", "-p", "table.xlsx", member},
                                               dir.path(), {}, out, dir / "unzip.err"),
                     60),
                 Read(out), ""};
        EXPECT_EQ(u.status, 0) << member;
        return u.out;
    };
    const std::string workbook = unzip("xl/workbook.xml");
    EXPECT_THAT(workbook, HasSubstr("name=\"subjects\""));
    EXPECT_THAT(workbook, HasSubstr("name=\"statistics\""));
    EXPECT_THAT(workbook, HasSubstr("name=\"items\""));

    // The first sheet holds the subjects; texts are inline strings, so they can be searched as <t>
    // elements.
    const std::string subjects = unzip("xl/worksheets/sheet1.xml");
    EXPECT_THAT(subjects, HasSubstr("<t>file</t>"));
    EXPECT_THAT(subjects, HasSubstr("<t>code_type</t>"));
    EXPECT_THAT(subjects, HasSubstr("<t>山田 太郎</t>"));
    EXPECT_THAT(subjects, HasSubstr("<t>Smith, \"Bob\"</t>"));
    EXPECT_THAT(subjects, HasSubstr("<t>Adlescnt</t>"));
    // Row 2 (subject 101): age 22 in D2, O_t 63 in V2, as numbers.
    EXPECT_THAT(subjects, HasSubstr("<c r=\"D2\"><v>22</v></c>"));
    EXPECT_THAT(subjects, HasSubstr("<c r=\"V2\"><v>63</v></c>"));
    EXPECT_THAT(subjects, HasSubstr("<c r=\"W2\" t=\"inlineStr\"><is><t>5+</t></is></c>"));
    // Rows 1 to 6 are the header and five subjects, so a cell in row 7 would mean an extra row.
    EXPECT_THAT(subjects, Not(HasSubstr("r=\"A7\"")));  // five subjects below the header

    const std::string statistics = unzip("xl/worksheets/sheet2.xml");
    EXPECT_THAT(statistics, HasSubstr("<t>alpha</t>"));
    EXPECT_THAT(statistics, HasSubstr("<t>Adult2</t>"));
    // On the statistics sheet row 2 is all/Q and column D is mean_raw.
    EXPECT_THAT(statistics, HasSubstr("<c r=\"D2\"><v>17.5</v></c>"));  // all/Q mean raw: (0+0+70+0)/4
}

// The column letters of a workbook cell reference ("AB12" -> 27, zero-based).
std::size_t ColumnIndex(const std::string& reference)
{
    // Base 26 with A as 1, stopping at the first non-letter: "AB12" gives 1, then 1 × 26 + 2 = 28,
    // minus 1 is 27; cellPattern always captures at least one letter, so index is at least 1 here.
    std::size_t index = 0;
    for (char c : reference) {
        if (c < 'A' || c > 'Z')
            break;
        index = index * 26 + static_cast<std::size_t>(c - 'A' + 1);
    }
    return index - 1;
}

// One table of columns, walked by every format: each CSV record of each
// encoding and each workbook row has exactly the table's cells, in its
// order and of its types.
TEST(Export, EveryFormatHasExactlyTheColumnTablesCells)
{
    testsupport::TempDir dir;
    // Each SubjectTable entry has a name and IsNumber; SubjectColumns, the header, must have as
    // many entries.
    const std::vector<SubjectColumn>& columns = SubjectTable();
    ASSERT_EQ(SubjectColumns().size(), columns.size());
    for (const char* encoding : {"utf-8", "utf-8-bom", "shift-jis"}) {
        SCOPED_TRACE(encoding);
        // The status is not checked: the left-out fixture subjects make these runs end with 1.
        Export(dir.path(), {"-o", "t.csv", "--encoding", encoding, kFixtures});
        std::vector<Record> table = ReadTable(dir / "t.csv", std::string(encoding) == "utf-8-bom");
        ASSERT_EQ(table.size(), 6u);
        EXPECT_EQ(table[0], SubjectColumns());
        for (const Record& row : table)
            EXPECT_EQ(row.size(), columns.size());
    }

    Export(dir.path(), {"-o", "t.xlsx", kFixtures});
    const std::string sheet = testsupport::CommandOutput(
        "unzip -p '" + (dir / "t.xlsx") + "' xl/worksheets/sheet1.xml");
    // One match per <row> with its number and inner text; cellPattern captures a cell's column
    // letters and whether it carries t="inlineStr", the mark of a text cell.
    static const std::regex rowPattern("<row r=\"(\\d+)\"[^>]*>(.*?)</row>");
    static const std::regex cellPattern("<c r=\"([A-Z]+)\\d+\"( t=\"inlineStr\")?>");
    int rows = 0;
    for (std::sregex_iterator r(sheet.begin(), sheet.end(), rowPattern), end; r != end; ++r) {
        ++rows;
        const std::string cells = (*r)[2];
        std::vector<std::size_t> seen;
        for (std::sregex_iterator c(cells.begin(), cells.end(), cellPattern); c != end; ++c) {
            const std::size_t col = ColumnIndex((*c)[1]);
            ASSERT_LT(col, columns.size()) << "row " << (*r)[1];
            seen.push_back(col);
            // Below the header, a cell's type is its column's.
            if ((*r)[1] != "1") {
                EXPECT_EQ((*c)[2].matched, !columns[col].IsNumber()) << columns[col].name;
            }
        }
        // Row 1 names every column, so its cell count must equal the column count.
        if ((*r)[1] == "1") {
            EXPECT_EQ(seen.size(), columns.size());
        }
        // Number cells are always there; a text cell only when not empty.
        for (std::size_t col = 0; col < columns.size(); ++col) {
            if (columns[col].IsNumber()) {
                EXPECT_NE(std::find(seen.begin(), seen.end(), col), seen.end())
                    << "row " << (*r)[1] << " " << columns[col].name;
            }
        }
    }
    // Header plus the five fixture subjects that are exported.
    EXPECT_EQ(rows, 6);
}

}  // namespace
}  // namespace varenta::table
