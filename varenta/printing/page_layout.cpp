#include "page_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace varenta::printing {

namespace {

constexpr char32_t kIdeographicSpace = U'\u3000';

// Line pitch as a multiple of the type size.
constexpr double kLineSpacing = 1.15;

bool IsSpace(char32_t c)
{
    return c == U' ' || c == kIdeographicSpace;
}

// Characters that may not begin a line: closing brackets and quotes,
// punctuation, small kana, the prolonged sound mark and iteration marks.
bool MayNotStartLine(char32_t c)
{
    static constexpr std::u32string_view kChars =
        U"、。，．・：；？！゛゜ヽヾゝゞ々〻ー―‐～…‥"
        U"）〕］｝〉》」』】〙〗’”｠»"
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
        U"ｧｨｩｪｫｬｭｮｯｰ､｡｣･"
        U")]},.:;?!%";
    return kChars.find(c) != std::u32string_view::npos;
}

// Characters that may not end a line: opening brackets and quotes.
bool MayNotEndLine(char32_t c)
{
    static constexpr std::u32string_view kChars = U"（〔［｛〈《「『【〘〖‘“｟«｢([{";
    return kChars.find(c) != std::u32string_view::npos;
}

// Half-width letters and figures form words that are not broken.
bool IsWordChar(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           c == U'.' || c == U',' || c == U'-' || c == U'/' || c == U'\'' || c == U'%';
}

std::u32string_view TrimRight(std::u32string_view text)
{
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The longest prefix of text (at least one character) within `columns`.
std::size_t FittingPrefix(std::u32string_view text, int columns)
{
    int used = 0;
    std::size_t n = 0;
    while (n < text.size() && used + CharColumns(text[n]) <= columns)
        used += CharColumns(text[n++]);
    return std::max<std::size_t>(n, 1);
}

// Where to break text that does not fit: at most `fit` characters go on
// this line. Moves the break back out of a half-width word and past the
// line-breaking rules, but not to `floor` or before it (the first line's
// indent); keeps `fit` where no better break exists.
std::size_t BreakPoint(std::u32string_view text, std::size_t fit, std::size_t floor = 0)
{
    std::size_t b = fit;
    if (b < text.size() && IsWordChar(text[b]) && IsWordChar(text[b - 1])) {
        std::size_t start = b;
        while (start > 0 && IsWordChar(text[start - 1]))
            --start;
        if (!TrimRight(text.substr(0, start)).empty())
            b = start;
    }
    std::size_t ruled = b;
    while (ruled > floor && ruled < text.size() &&
           (MayNotStartLine(text[ruled]) || MayNotEndLine(text[ruled - 1])))
        --ruled;
    if (ruled > floor)
        b = ruled;
    return b;
}

// A break at b that every rule allows: inside the text, after `floor`, not
// inside a half-width word, and by the line-breaking rules.
bool GoodBreak(std::u32string_view text, std::size_t b, std::size_t floor)
{
    return b > floor && b < text.size() && !(IsWordChar(text[b]) && IsWordChar(text[b - 1])) &&
           !MayNotStartLine(text[b]) && !MayNotEndLine(text[b - 1]);
}

std::u32string_view TrimLeft(std::u32string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

// The last line of a Japanese paragraph holds at least this many
// characters: a line of one or two (「う。」) reads as a stray.
constexpr std::size_t kMinLastLineChars = 3;

bool HoldsFullWidth(std::u32string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char32_t c) { return CharColumns(c) == 2; });
}

// A label that opens a line ("実 施 者：", "ファイル："): at most this many
// columns up to and including its full-width colon, with text after it.
constexpr int kMaxLabelColumns = 10;

// The columns of the label at the start of text, or 0.
int LabelColumns(std::u32string_view text)
{
    int columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        columns += CharColumns(text[i]);
        if (columns > kMaxLabelColumns || text[i] == U'。' || text[i] == U'、')
            return 0;
        if (text[i] == U'：')
            return i + 1 < text.size() ? columns : 0;
    }
    return 0;
}

}  // namespace

std::vector<std::string> ReportLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            char other = c == '\r' ? '\n' : '\r';
            i += (i + 1 < bytes.size() && bytes[i + 1] == other) ? 2 : 1;
            continue;
        }
        line += c;
        ++i;
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

int CharColumns(char32_t c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0xFF61 && c <= 0xFF9F)  // half-width katakana
        return 1;
    return 2;
}

int TextColumns(std::u32string_view text)
{
    int columns = 0;
    for (char32_t c : text)
        columns += CharColumns(c);
    return columns;
}

std::vector<std::u32string> WrapLine(std::u32string_view line, int columns)
{
    columns = std::max(columns, 2);
    std::u32string_view text = TrimRight(line);
    if (TextColumns(text) <= columns)
        return {std::u32string(text)};

    // The leading blanks: half-width spaces are the block's indent, kept on
    // every line; from the first full-width space on they indent the first
    // line only (a paragraph's indent). A line that opens with a label
    // hangs its continuation lines under the text after the label.
    std::size_t leadEnd = 0;
    while (leadEnd < text.size() && IsSpace(text[leadEnd]))
        ++leadEnd;
    std::size_t blockEnd = 0;
    while (blockEnd < leadEnd && text[blockEnd] == U' ')
        ++blockEnd;
    const int leadColumns = TextColumns(text.substr(0, leadEnd));
    // At the narrowest width the indent would leave no room for a
    // full-width character: it goes, spaces and all.
    if (2 * leadColumns <= columns && columns - leadColumns < 2) {
        text.remove_prefix(leadEnd);
        leadEnd = blockEnd = 0;
    }
    const int label = LabelColumns(text.substr(leadEnd));
    int hanging = label > 0 ? TextColumns(text.substr(0, leadEnd)) + label : static_cast<int>(blockEnd);
    // An indent of half the width or more, or one that leaves no room for a
    // full-width character, is not repeated: continuation lines start at
    // the margin.
    if (2 * hanging > columns || columns - hanging < 2)
        hanging = 0;
    const std::u32string indent(static_cast<std::size_t>(hanging), U' ');
    const int room = columns - hanging;

    std::vector<std::u32string> lines;
    std::u32string_view rest = text;
    for (bool first = true; !rest.empty(); first = false) {
        std::u32string piece = first ? std::u32string() : indent;
        const int width = first ? columns : room;
        if (TextColumns(rest) <= width) {
            piece += rest;
            lines.push_back(std::move(piece));
            break;
        }
        const std::size_t floor = first ? leadEnd : 0;
        std::size_t b = BreakPoint(rest, FittingPrefix(rest, width), floor);
        // The paragraph's last line would be a stray of one or two
        // characters: more of the line before goes down with it, where the
        // rules allow a break.
        std::u32string_view tail = TrimLeft(rest.substr(b));
        if (TextColumns(tail) <= room && tail.size() < kMinLastLineChars && HoldsFullWidth(tail)) {
            const std::size_t need = kMinLastLineChars - tail.size();
            if (b > need) {
                const std::size_t earlier = BreakPoint(rest, b - need, floor);
                const std::u32string_view longer = TrimLeft(rest.substr(earlier));
                if (earlier < b && GoodBreak(rest, earlier, floor) && TextColumns(longer) <= room &&
                    longer.size() >= kMinLastLineChars)
                    b = earlier;
            }
        }
        piece += TrimRight(rest.substr(0, b));
        lines.push_back(std::move(piece));
        rest.remove_prefix(b);
        // Spaces at the break go, full-width ones too: a continuation line
        // starts with text, never with a space after its indent (nor is it
        // the indent alone).
        rest = TrimLeft(rest);
    }
    return lines;
}

std::optional<int> TableHeadingEnd(std::u32string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && line[start] == U' ')
        ++start;
    if (start < kMinTableHeaderIndent || start == line.size())
        return std::nullopt;
    if (std::any_of(line.begin(), line.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; }))
        return std::nullopt;
    std::size_t end = start;
    while (end < line.size() && !IsSpace(line[end]))
        ++end;
    return TextColumns(line.substr(0, end));
}

std::optional<std::u32string> AlignedTableRow(std::u32string_view row, int headingEnd)
{
    auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    // From the right: a bar of stars, the second figure, the first.
    std::size_t end = row.size();
    while (end > 0 && (row[end - 1] == U'*' || row[end - 1] == U' '))
        --end;
    std::size_t pos = end;
    while (pos > 0 && isDigit(row[pos - 1]))
        --pos;
    if (pos == end || pos == 0 || row[pos - 1] != U' ')
        return std::nullopt;
    while (pos > 0 && row[pos - 1] == U' ')
        --pos;
    const std::size_t firstEnd = pos;
    while (pos > 0 && isDigit(row[pos - 1]))
        --pos;
    const std::size_t firstStart = pos;
    if (firstStart == firstEnd || firstStart == 0 || !IsSpace(row[firstStart - 1]))
        return std::nullopt;
    // Before the filler, a label.
    if (TrimRight(row.substr(0, firstStart)).empty())
        return std::nullopt;
    const int shift = headingEnd - TextColumns(row.substr(0, firstEnd));
    std::u32string aligned(row.substr(0, firstStart));
    if (shift > 0) {
        aligned.append(static_cast<std::size_t>(shift), U' ');
    } else {
        // Half-width spaces of the filler go, one always stays.
        for (int n = -shift; n > 0 && aligned.size() >= 2 && aligned.back() == U' ' &&
                             IsSpace(aligned[aligned.size() - 2]);
             --n)
            aligned.pop_back();
    }
    aligned += row.substr(firstStart);
    return aligned;
}

namespace {

bool IsBlank(const std::u32string& line)
{
    return TrimRight(line).empty();
}

// Takes blank lines out of a block until it is `excess` lines shorter or
// has none left: one line at a time from the longest run of blank lines
// (the first of equal runs), so the runs shrink evenly.
void Compact(std::vector<std::u32string>& block, std::size_t excess)
{
    while (excess > 0) {
        std::size_t bestStart = 0, bestLength = 0;
        for (std::size_t i = 0; i < block.size();) {
            if (!IsBlank(block[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < block.size() && IsBlank(block[j]))
                ++j;
            if (j - i > bestLength) {
                bestStart = i;
                bestLength = j - i;
            }
            i = j;
        }
        if (bestLength == 0)
            return;
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(bestStart));
        --excess;
    }
}

}  // namespace

std::vector<PrintedPage> LayOutPages(const std::vector<std::u32string>& lines, int columns,
                                     int linesPerPage, bool withProfile)
{
    const std::size_t perPage = static_cast<std::size_t>(std::max(linesPerPage, 1));
    std::vector<PrintedPage> pages;
    PrintedPage page;
    bool profileDone = !withProfile;
    auto endPage = [&] {
        bool blank = std::all_of(page.lines.begin(), page.lines.end(),
                                 [](const std::u32string& l) { return l.empty(); });
        if (!blank)
            pages.push_back(std::move(page));
        page = {};
    };
    auto addProfile = [&] {
        if (profileDone)
            return;
        profileDone = true;
        PrintedPage profile;
        profile.profile = true;
        pages.push_back(std::move(profile));
    };
    // The printed lines up to the next "\newpage". A block a few lines too
    // long for one page, that fits once its blank lines are shortened, is
    // kept on one page: no sheet carries only its closing rule.
    std::vector<std::u32string> block;
    auto endBlock = [&] {
        const std::size_t blanks = static_cast<std::size_t>(std::count_if(block.begin(), block.end(), IsBlank));
        if (block.size() > perPage && block.size() - blanks <= perPage)
            Compact(block, block.size() - perPage);
        for (std::u32string& printed : block) {
            if (page.lines.size() == perPage)
                endPage();
            page.lines.push_back(std::move(printed));
        }
        block.clear();
    };

    const std::u32string newPage(kNewPageDirective.begin(), kNewPageDirective.end());
    const std::u32string skipPrint(kSkipPrintDirective.begin(), kSkipPrintDirective.end());
    const std::u32string startPrint(kStartPrintDirective.begin(), kStartPrintDirective.end());
    bool skipping = false;
    bool firstNewPage = true;
    std::optional<int> headingEnd;  // inside a table: where its first heading ends
    for (const std::u32string& line : lines) {
        if (line == startPrint) {
            skipping = false;
            continue;
        }
        if (skipping)
            continue;
        if (line == skipPrint) {
            skipping = true;
            continue;
        }
        if (line == newPage) {
            endBlock();
            if (!page.lines.empty())
                endPage();
            if (firstNewPage)
                addProfile();
            firstNewPage = false;
            headingEnd.reset();
            continue;
        }
        std::optional<std::u32string> row;
        if (headingEnd)
            row = AlignedTableRow(line, *headingEnd);
        headingEnd = row ? headingEnd : TableHeadingEnd(line);
        for (std::u32string& printed : WrapLine(row ? *row : line, columns))
            block.push_back(std::move(printed));
    }
    endBlock();
    if (!page.lines.empty())
        endPage();
    addProfile();
    return pages;
}

PageDesign DesignPage(const Settings& settings, double pageWidth, double pageHeight)
{
    struct Value {
        const char* key;
        int value;
    };
    const Value values[] = {
        {"sidemargin", settings.sidemargin}, {"topmargin", settings.topmargin},
        {"headsep", settings.headsep},       {"headheight", settings.headheight},
        {"footskip", settings.footskip},     {"footheight", settings.footheight},
        {"columnsep", settings.columnsep},
    };
    auto frameOf = [&](const Settings& s) {
        PageFrame f;
        f.pageWidth = pageWidth;
        f.pageHeight = pageHeight;
        f.textLeft = s.sidemargin;
        f.textWidth = pageWidth - 2.0 * s.sidemargin;
        f.textTop = double(s.topmargin) + s.headheight + s.headsep;
        f.footerHeight = s.footheight;
        f.footerTop = pageHeight - s.topmargin - s.footheight;
        f.textHeight = f.footerTop - s.footskip - f.textTop;
        return f;
    };

    PageDesign design;
    for (const Value& v : values)
        if (v.value < 0)
            design.refused.push_back(std::string(v.key) + "=" + std::to_string(v.value));
    PageFrame frame = frameOf(settings);
    auto refuse = [&](std::string_view key) {
        for (const Value& v : values)
            if (key == v.key)
                design.refused.push_back(std::string(v.key) + "=" + std::to_string(v.value));
    };
    if (design.refused.empty()) {
        // Each value alone is possible; together they must leave room.
        if (frame.textWidth < kMinTextWidth)
            refuse("sidemargin");
        if (settings.columnsep > pageWidth)
            refuse("columnsep");
        if (frame.textHeight < kMinTextHeight)
            for (std::string_view key : {"topmargin", "headsep", "headheight", "footskip", "footheight"})
                refuse(key);
    }
    design.frame = design.refused.empty() ? frame : frameOf(Settings{});
    return design;
}

int PrintColumns(const Settings& settings)
{
    return std::max(settings.number_of_letters, kMinPrintColumns);
}

TextMetrics BodyText(const PageFrame& frame, int columns)
{
    TextMetrics m;
    m.em = 2.0 * frame.textWidth / std::max(columns, 1);
    m.linePitch = m.em * kLineSpacing;
    m.linesPerPage = std::max(1, static_cast<int>(std::floor(frame.textHeight / m.linePitch)));
    return m;
}

}  // namespace varenta::printing
