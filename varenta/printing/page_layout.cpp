#include "page_layout.h"

#include <algorithm>
#include <cmath>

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
// line-breaking rules; keeps `fit` where no better break exists.
std::size_t BreakPoint(std::u32string_view text, std::size_t fit)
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
    while (ruled > 0 && ruled < text.size() &&
           (MayNotStartLine(text[ruled]) || MayNotEndLine(text[ruled - 1])))
        --ruled;
    if (ruled > 0)
        b = ruled;
    return b;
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

    std::size_t indentEnd = 0;
    while (indentEnd < text.size() && IsSpace(text[indentEnd]))
        ++indentEnd;
    std::u32string_view indent = text.substr(0, indentEnd);
    std::u32string_view rest = text.substr(indentEnd);
    // An indent of half the width or more would leave no room: dropped, its
    // spaces printed as text. At the narrowest width an indent would leave
    // no room for a full-width character: it goes, spaces and all.
    if (2 * TextColumns(indent) > columns) {
        indent = {};
        rest = text;
    } else if (columns - TextColumns(indent) < 2) {
        indent = {};
    }
    const int room = columns - TextColumns(indent);

    std::vector<std::u32string> lines;
    while (!rest.empty()) {
        std::u32string piece(indent);
        if (TextColumns(rest) <= room) {
            piece += rest;
            lines.push_back(std::move(piece));
            break;
        }
        const std::size_t b = BreakPoint(rest, FittingPrefix(rest, room));
        piece += TrimRight(rest.substr(0, b));
        lines.push_back(std::move(piece));
        rest.remove_prefix(b);
        // Spaces at the break go, full-width ones too: a continuation line
        // starts with text, never with a space after its indent (nor is it
        // the indent alone).
        while (!rest.empty() && IsSpace(rest.front()))
            rest.remove_prefix(1);
    }
    return lines;
}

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

    const std::u32string newPage(kNewPageDirective.begin(), kNewPageDirective.end());
    const std::u32string skipPrint(kSkipPrintDirective.begin(), kSkipPrintDirective.end());
    const std::u32string startPrint(kStartPrintDirective.begin(), kStartPrintDirective.end());
    bool skipping = false;
    bool firstNewPage = true;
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
            if (!page.lines.empty())
                endPage();
            if (firstNewPage)
                addProfile();
            firstNewPage = false;
            continue;
        }
        for (std::u32string& printed : WrapLine(line, columns)) {
            if (page.lines.size() == perPage)
                endPage();
            page.lines.push_back(std::move(printed));
        }
    }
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
