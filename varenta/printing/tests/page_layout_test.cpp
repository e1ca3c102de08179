/*
 * Checks the layout rules that turn report lines into printed pages: column widths of text, line
 * wrapping with the Japanese line-breaking rules, page splitting by the report's directives,
 * alignment of score-table rows, shrinking blank runs so a section stays on one page, page design
 * from settings and splitting raw report bytes into lines. Layout functions take and return UTF-32
 * lines, and the helpers here turn them into UTF-8 so that expected values can be written as plain
 * string literals and read in failure output. Each test is table-driven where it can be, with a
 * case name streamed on failure.
 */
#include "varenta/printing/page_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace varenta::printing {
namespace {

using Lines = std::vector<std::u32string>;

// Encodes each code point as one, two or three UTF-8 bytes chosen by its range; for example あ
// (U+3042) is at least 0x800, so it gives 0xE0|3, 0x80|((0x3042>>6)&0x3F) and 0x80|0x02, that is
// E3 81 82.
std::string Utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Converts a whole list of lines so that EXPECT_EQ can compare against vectors of string literals.
std::vector<std::string> Utf8(const Lines& lines)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(Utf8(l));
    return out;
}

TEST(TextColumns, HalfWidthIsOneColumnFullWidthTwo)
{
    EXPECT_EQ(TextColumns(U"abc 1"), 5);
    EXPECT_EQ(TextColumns(U"あ　漢"), 6);
    EXPECT_EQ(TextColumns(U"ｱｲｳ"), 3);  // half-width katakana
    EXPECT_EQ(TextColumns(U"素点　標準得点"), 14);
}

// Each case gives an input line, a column width and the exact lines WrapLine must return.
TEST(WrapLine, FitsWrapsAndFollowsTheLineBreakingRules)
{
    struct Case {
        const char* name;
        std::u32string line;
        int columns;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a line that fits is kept, trailing spaces go", U"  素点　  ", 10, {"  素点"}},
        {"a full-width space at a break goes like a half-width one", U"あいう　え　　お", 6,
         {"あいう", "え", "お"}},
        // Found by fuzzing: the full-width space left alone at the break
        // made a line of the indent only.
        {"no continuation line is the indent alone", U" 範囲にありまし　B", 3,
         {" 範", " 囲", " に", " あ", " り", " ま", " し", " B"}},
        {"a fixed-layout line exactly as wide stays whole", U"----------", 10, {"----------"}},
        {"full-width text breaks at the width", U"あいうえおかきくけこさしす", 10,
         {"あいうえお", "かきくけこ", "さしす"}},
        {"no line starts with 。", U"あいうえ。かきくけこ", 8, {"あいう", "え。かき", "くけこ"}},
        {"no line starts with 」 or 、 either", U"あいう」、かきく", 6, {"あい", "う」、", "かきく"}},
        {"no line starts with a small kana", U"あいうっかき", 6, {"あい", "うっか", "き"}},
        {"no line ends with 「, nor starts with 」", U"あい「うえ」お", 6, {"あい", "「う", "え」お"}},
        {"a full-width indent starts the paragraph's first line only", U"　あいうえおかきくけこ", 8,
         {"　あいう", "えおかき", "くけこ"}},
        {"half-width spaces indent the block, a full-width one its first line",
         U"  　あいうえおかきくけこさ", 10, {"  　あいう", "  えおかき", "  くけこさ"}},
        {"a paragraph does not end in a line of two characters", U"ありますでしょう。", 14,
         {"ありますで", "しょう。"}},
        {"nor of one, and the rules still hold", U"あいうえおかきくけ。", 8,
         {"あいうえ", "おかき", "くけ。"}},
        {"a label line hangs under its value", U"実 施 者：あいうえおかきくけこさしす", 20,
         {"実 施 者：あいうえお", "          かきくけこ", "          さしす"}},
        {"so does an indented one", U"　注：あいうえおかきくけこさ", 14,
         {"　注：あいうえ", "      おかきく", "      けこさ"}},
        {"a colon far into the line is no label", U"あいうえおかき：くけこさしすせそ", 14,
         {"あいうえおか", "き：くけこさし", "すせそ"}},
        {"half-width indent is kept", U"    abc def ghi", 11, {"    abc def", "    ghi"}},
        {"a half-width word is not broken", U"ab 12345 cd", 7, {"ab", "12345", "cd"}},
        {"a word longer than the width is cut", U"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"an indent of half the width is dropped on continuation", U"      abcdefgh", 10,
         {"      abcd", "efgh"}},
        {"empty line", U"", 10, {""}},
    };
    // The case name is streamed so that a failing comparison names the rule that broke.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(WrapLine(c.line, c.columns)), c.expected) << c.name;
}

// Checks widths, odd ones included, where a full-width character could land on the last single
// column, and fails if any wrapped line is wider than its width.
TEST(WrapLine, NoPrintedLineIsWiderThanTheWidth)
{
    const std::u32string paragraph =
        U"　この検査結果は、おそらく信頼してよいと考えられます。「実際の姿」が正確に描かれ、"
        U"70項目の回答（はい・いいえ）から、現在の心の状態も反映されています。";
    for (int columns : {8, 9, 20, 33, 80})
        for (const auto& line : WrapLine(paragraph, columns))
            EXPECT_LE(TextColumns(line), columns) << Utf8(line);
}

// A one-space indent at width 2 would leave a single column, too narrow for a full-width
// character.
TEST(WrapLine, AnIndentLeavesRoomForAFullWidthCharacter)
{
    // At the narrowest width (2, and anything below counts as 2) a
    // one-space indent would leave one column: a full-width character after
    // it would stick out, so the indent goes.
    for (int columns : {0, 1, 2}) {
        // Widths 0 and 1 must behave exactly as width 2, so the same four lines are expected for
        // each.
        const auto lines = WrapLine(U" 漢字かな", columns);
        EXPECT_EQ(Utf8(lines), (std::vector<std::string>{"漢", "字", "か", "な"})) << columns;
        for (const auto& line : lines)
            EXPECT_LE(TextColumns(line), 2) << Utf8(line);
    }
    // Where a full-width character fits beside it, the indent stays.
    EXPECT_EQ(Utf8(WrapLine(U" 漢字か", 3)), (std::vector<std::string>{" 漢", " 字", " か"}));
}

// One LayOutPages scenario: the input lines, the lines a page holds, whether a profile page is
// placed, and the expected pages.
struct PageCase {
    const char* name;
    Lines lines;
    int linesPerPage;
    bool profile;
    // A profile page carries no text lines, so it is expected as the single marker "<profile>".
    std::vector<std::vector<std::string>> expected;  // "<profile>" for the profile page
};

// Reduces laid-out pages to comparable strings, replacing a profile page by the marker and
// converting other pages' lines to UTF-8.
std::vector<std::vector<std::string>> Pages(const std::vector<PrintedPage>& pages)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& p : pages)
        out.push_back(p.profile ? std::vector<std::string>{"<profile>"} : Utf8(p.lines));
    return out;
}

// Covers the directives \newpage, \skipprint and \startprint, where the profile page goes,
// sections longer than a sheet, and blank pages that are dropped.
TEST(LayOutPages, HonoursTheDirectivesAndPlacesTheProfile)
{
    const PageCase cases[] = {
        {"no directives", {U"a", U"b"}, 50, false, {{"a", "b"}}},
        {"nothing", {}, 50, false, {}},
        {"sections, the last newpage makes no blank sheet",
         {U"face", U"\\newpage", U"body", U"", U"\\newpage"}, 50, false, {{"face"}, {"body", ""}}},
        {"chart framed for the graphic profile, profile after the face sheet",
         {U"face", U"\\newpage", U"\\skipprint", U"chart", U"\\newpage", U"\\startprint", U"text",
          U"\\newpage", U"scores", U"\\newpage"},
         50, true, {{"face"}, {"<profile>"}, {"text"}, {"scores"}}},
        {"printer target stream without the chart",
         {U"face", U"\\newpage", U"text", U"\\newpage"}, 50, true,
         {{"face"}, {"<profile>"}, {"text"}}},
        {"without any newpage the profile comes last", {U"a"}, 50, true, {{"a"}, {"<profile>"}}},
        {"skipprint without startprint leaves out the rest",
         {U"a", U"\\skipprint", U"b", U"\\newpage", U"c"}, 50, false, {{"a"}}},
        {"a section longer than a sheet runs on", {U"1", U"2", U"3", U"4", U"5"}, 2, false,
         {{"1", "2"}, {"3", "4"}, {"5"}}},
        {"wrapped lines count as lines", {U"あいうえおかきくけこさしすせそたち"}, 1, false,
         {{"あいうえおかきくけこさしすせ"}, {"そたち"}}},
        {"a page of blank lines is not printed",
         {U"a", U"\\newpage", U"", U"", U"\\newpage", U"b"}, 50, false, {{"a"}, {"b"}}},
        {"only whole lines are directives", {U"\\newpage ", U" \\skipprint", U"\\NEWPAGE"}, 50,
         false, {{"\\newpage", " \\skipprint", "\\NEWPAGE"}}},
    };
    // Every case is laid out at 28 columns, so the 17 full-width characters of the wrapped-line
    // case make a line of 14 and one of 3, two lines on two one-line pages.
    for (const auto& c : cases)
        EXPECT_EQ(Pages(LayOutPages(c.lines, 28, c.linesPerPage, c.profile)), c.expected) << c.name;
}

// Rows under the first heading line have their figures moved to line up with it, whether they
// stand one column short or too far right.
TEST(LayOutPages, AlignsTheFiguresOfTableRowsUnderTheFirstHeading)
{
    // The two score tables: headings at column 46, labels of 46 and 45
    // columns (the second table's figures stood one column further left).
    const std::u32string header = std::u32string(46, U' ') + U"素点　標準得点";
    const std::u32string validity = U"         F       頻度          　  　　　　　    4      64    ******";
    const std::u32string basic = U"         E      外向性　　          　　　　    8      53    *****";
    const std::u32string wide = U"         X      広い見出し　　　　　　　　　　      7      50    *****";
    struct Case {
        const char* name;
        Lines lines;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a row of the first table stays", {header, validity}, {Utf8(header), Utf8(validity)}},
        {"a row one column short moves right",
         {header, basic},
         {Utf8(header), "         E      外向性　　          　　　　     8      53    *****"}},
        {"a row too far right moves left, keeping a space",
         {header, wide},
         {Utf8(header), "         X      広い見出し　　　　　　　　　　   7      50    *****"}},
        {"an empty line ends the table",
         {header, U"", basic},
         {Utf8(header), "", Utf8(basic)}},
        {"lines that are no rows are left alone",
         {header, U" 80|-----|-----| 80", U"     Code: 5+"},
         {Utf8(header), " 80|-----|-----| 80", "     Code: 5+"}},
        {"without a heading line nothing moves", {U"T-scores", basic}, {"T-scores", Utf8(basic)}},
    };
    // Each case is small enough for one page at 80 columns and 50 lines, so only the first page's
    // lines are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pages = LayOutPages(c.lines, 80, 50, false);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(Utf8(pages[0].lines), c.expected);
    }
}

// The sheet is 17 lines with blank runs of 3, 2 and 4 before its \newpage.
TEST(LayOutPages, ASectionJustTooLongShortensItsBlankLinesToStayOnOnePage)
{
    // A face sheet in small: rules, runs of blank lines, a closing rule,
    // then "\newpage".
    const Lines sheet = {U"====", U"", U"", U"", U"title", U"", U"", U"date", U"----",
                         U"name", U"----", U"", U"", U"", U"", U"intro", U"----", U"\\newpage",
                         U"next"};
    struct Case {
        const char* name;
        int linesPerPage;
        std::vector<std::vector<std::string>> expected;
    };
    // At 16 lines one blank goes from the run of 4; at 10 seven of the nine blanks go, leaving
    // runs of 0, 1 and 1; at 8 all nine go; at 7 even the 8 non-blank lines do not fit, so the
    // sheet runs on unchanged over pages of 7.
    const Case cases[] = {
        {"it fits as it is", 17,
         {{"====", "", "", "", "title", "", "", "date", "----", "name", "----", "", "", "", "",
           "intro", "----"},
          {"next"}}},
        {"one line too many: the longest run gives one up, the closing rule stays", 16,
         {{"====", "", "", "", "title", "", "", "date", "----", "name", "----", "", "", "",
           "intro", "----"},
          {"next"}}},
        {"the runs shrink evenly, the first of equal runs first", 10,
         {{"====", "title", "", "date", "----", "name", "----", "", "intro", "----"}, {"next"}}},
        {"down to none", 8, {{"====", "title", "date", "----", "name", "----", "intro", "----"}, {"next"}}},
        {"too long even without blank lines: it runs on unchanged", 7,
         {{"====", "", "", "", "title", "", ""},
          {"date", "----", "name", "----", "", "", ""},
          {"", "intro", "----"},
          {"next"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pages(LayOutPages(sheet, 28, c.linesPerPage, false)), c.expected) << c.name;
}

// Default settings give an A4 page of 595.28 by 841.89 points with 80-point side margins, text
// starting 80 points down, 200 points of height taken in all above and below the text, and the
// footer 60 points above the bottom edge.
TEST(DesignPage, DefaultsAreA4InPointsAndAbsurdValuesFallBack)
{
    const Settings defaults;
    const PageDesign design = DesignPage(defaults);
    EXPECT_TRUE(design.refused.empty());
    EXPECT_DOUBLE_EQ(design.frame.textLeft, 80);
    EXPECT_NEAR(design.frame.textWidth, 595.28 - 160, 1e-9);
    EXPECT_DOUBLE_EQ(design.frame.textTop, 80);
    EXPECT_NEAR(design.frame.textHeight, 841.89 - 80 - 120, 1e-9);
    EXPECT_NEAR(design.frame.footerTop, 841.89 - 60, 1e-9);

    struct Case {
        const char* name;
        // A pointer to an int member of Settings lets one loop set a different field in each case.
        int Settings::*key;
        int value;
        std::string refused;
    };
    const Case cases[] = {
        {"negative margin", &Settings::sidemargin, -5, "sidemargin=-5"},
        {"side margins wider than the sheet", &Settings::sidemargin, 400, "sidemargin=400"},
        {"top margin past the page", &Settings::topmargin, 900, "topmargin=900"},
        {"negative footer", &Settings::footheight, -1, "footheight=-1"},
        {"column gap wider than the sheet", &Settings::columnsep, 100000, "columnsep=100000"},
    };
    // Each absurd value must be named in refused as key=value, and the frame must fall back to the
    // default design.
    for (const Case& c : cases) {
        Settings s;
        s.*c.key = c.value;
        const PageDesign d = DesignPage(s);
        ASSERT_FALSE(d.refused.empty()) << c.name;
        EXPECT_NE(std::find(d.refused.begin(), d.refused.end(), c.refused), d.refused.end()) << c.name;
        // For these two keys the refused list must hold that one entry and nothing more.
        if (c.key == &Settings::sidemargin || c.key == &Settings::columnsep) {
            EXPECT_EQ(d.refused.size(), 1u) << c.name;  // only the value at fault is named
        }
        EXPECT_DOUBLE_EQ(d.frame.textLeft, design.frame.textLeft) << c.name;
        EXPECT_DOUBLE_EQ(d.frame.textHeight, design.frame.textHeight) << c.name;
    }
}

// The em is the width of a full-width character, so 80 half-width columns span em*80/2; the check
// expects default settings to give 80 print columns that exactly fill the text width.
TEST(BodyText, ColumnsFillTheTextWidth)
{
    Settings s;
    const PageFrame frame = DesignPage(s).frame;
    const TextMetrics m = BodyText(frame, PrintColumns(s));
    EXPECT_NEAR(m.em * 80 / 2, frame.textWidth, 1e-9);
    // The face sheet (about 50 lines with its wrapped paragraphs) fits a page.
    EXPECT_GE(m.linesPerPage, 50);
    // An explicit column count is taken as is, while 0 falls back to kMinPrintColumns.
    s.number_of_letters = 100;
    EXPECT_EQ(PrintColumns(s), 100);
    s.number_of_letters = 0;
    EXPECT_EQ(PrintColumns(s), kMinPrintColumns);
}

// The report file is split as raw bytes at CR LF, LF CR, lone LF and lone CR, and empty input
// gives no lines at all.
TEST(ReportLines, SplitsAtEveryKindOfLineEnd)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        // Paragraphs of a type description are separated by LF CR.
        {"para one\n\rpara two\r\n", {"para one", "para two"}},
        {"lf\nonly\rcr", {"lf", "only", "cr"}},
        // A Shift-JIS character whose second byte is a backslash stays whole.
        {"\x95\x5c\r\n\\newpage\r\n", {"\x95\x5c", "\\newpage"}},
    };
    // The bytes themselves are streamed on failure, as the cases carry no names.
    for (const auto& c : cases)
        EXPECT_EQ(ReportLines(c.bytes), c.expected) << c.bytes;
}

}  // namespace
}  // namespace varenta::printing
