// The PDF's copy of the report font, against the installed IPA Gothic: the
// copy maps every character asked for to the same outline and advance, and
// a PDF drawn in it looks and reads like one drawn in the installed font
// (poppler's tools read both back); what cannot be copied leaves the
// installed family in place.
#include "common/testing/child_process.h"
#include "common/testing/temp_dir.h"
#include "varenta/printing/page_renderer.h"
#include "varenta/printing/pdf_font.h"
#include "varenta/printing/report_printing.h"

#include <QBuffer>
#include <QFont>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace varenta::printing {
namespace {

const QString kFamily = QStringLiteral("IPAGothic");

bool HaveTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Text without white space, so that layout spacing does not count.
std::string Squeezed(const std::string& text)
{
    return std::regex_replace(text, std::regex("[ \n\r\f\t]|\xE3\x80\x80"), "");
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PdfFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = FontFileOf(kFamily);
        if (!file_)
            GTEST_SKIP() << "IPA Gothic (fonts-ipafont-gothic) is not installed";
    }

    std::optional<FontFile> file_;
};

// Half-width and full-width letters and kana, Kanji, two characters that
// share a glyph in IPA Gothic (～ and 〜), and at the ends the lowest and
// highest character the copy's character map holds (" " and ￥).
const std::u32string kCharacters = U" ~Az09あアｱ漢字被験者～〜￥";

TEST_F(PdfFontTest, TheCopyHasTheInstalledOutlinesAndAdvancesForEveryCharacterAskedFor)
{
    const QByteArray copy = SubsetFont(*file_, kCharacters, QStringLiteral("Varenta Test Copy"));
    ASSERT_FALSE(copy.isEmpty());
    const QRawFont installed = QRawFont::fromFont(QFont(kFamily));
    const QRawFont cut(copy, 100);
    ASSERT_TRUE(installed.isValid());
    ASSERT_TRUE(cut.isValid());
    EXPECT_EQ(cut.familyName(), QStringLiteral("Varenta Test Copy"));
    QRawFont reference = installed;
    reference.setPixelSize(100);

    for (char32_t c : kCharacters) {
        const QString text = QString::fromStdU32String(std::u32string(1, c));
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(cut.supportsCharacter(static_cast<uint>(c)));
        const QList<quint32> cutGlyphs = cut.glyphIndexesForString(text);
        const QList<quint32> referenceGlyphs = reference.glyphIndexesForString(text);
        ASSERT_EQ(cutGlyphs.size(), 1);
        ASSERT_NE(cutGlyphs[0], 0u);
        EXPECT_EQ(cut.advancesForGlyphIndexes(cutGlyphs),
                  reference.advancesForGlyphIndexes(referenceGlyphs));
        EXPECT_EQ(cut.pathForGlyph(cutGlyphs[0]), reference.pathForGlyph(referenceGlyphs[0]));
    }
    // What was not asked for is not there.
    for (char32_t c : {U'B', U'い', U'鬱'})
        EXPECT_FALSE(cut.supportsCharacter(static_cast<uint>(c))) << static_cast<unsigned>(c);
}

// What cannot be copied: nothing, and the PDF keeps the installed family.
TEST_F(PdfFontTest, AFontThatCannotBeCopiedLeavesTheInstalledFamily)
{
    testsupport::TempDir dir;
    WriteBytes(dir / "broken.ttf", "not a font at all");
    struct Case {
        const char* name;
        FontFile file;
    };
    const Case cases[] = {
        {"no such file", {dir / "missing.ttf", 0}},
        {"not a font", {dir / "broken.ttf", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SubsetFont(c.file, kCharacters, QStringLiteral("X")).isEmpty());
    }
    EXPECT_FALSE(FontFileOf(QStringLiteral("No Such Family")).has_value());
    EXPECT_EQ(PdfFontFamily(QStringLiteral("No Such Family"), kCharacters),
              QStringLiteral("No Such Family"));
}

TEST_F(PdfFontTest, OneCopyServesEveryPdfWithTheSameCharacters)
{
    const QString first = PdfFontFamily(kFamily, U"あいう");
    EXPECT_NE(first, kFamily);
    EXPECT_EQ(PdfFontFamily(kFamily, U"ういあ"), first);  // order and repeats do not matter
    EXPECT_EQ(PdfFontFamily(kFamily, U"あいうあ"), first);
    const QString second = PdfFontFamily(kFamily, U"あいうえ");
    EXPECT_NE(second, first);
    EXPECT_NE(second, kFamily);
    EXPECT_TRUE(QFont(first).exactMatch());
}

// A report page drawn through RenderPdf (in the copy) and drawn straight in
// the installed family: the same picture at 150 dpi, the same text read
// back, one embedded IPA Gothic in both.
TEST_F(PdfFontTest, APdfInTheCopyLooksAndReadsLikeOneInTheInstalledFont)
{
    for (const char* tool : {"pdftotext", "pdffonts", "pdftoppm"})
        if (!HaveTool(tool))
            GTEST_SKIP() << tool << " (poppler-utils) is not installed";
    RunState state;
    state.BasePath = "/subjects/sample01";
    state.settings.graphic = Switch::Off;
    const std::vector<std::u32string> lines = {
        U"================================================================================",
        U"  被験者の記録      氏名  山田 太郎          性別  男性      年齢  35",
        U"青年期（12～22歳）、成人前期（23～39歳）の年齢期ごとに標準化した。",
        U"  ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 !\"#$%&'()*+,-./",
        U"\\newpage",
        U"  ｱｲｳｴｵ ｶﾅ  ￥1,000  ―‥…※〒→",
    };
    const std::optional<PrintJob> job = PrepareJob(state, lines, [](const std::string&) {});
    ASSERT_TRUE(job);
    ASSERT_EQ(job->fontFamily, kFamily);

    const std::optional<std::string> viaCopy = RenderPdf(*job);
    ASSERT_TRUE(viaCopy);
    QByteArray direct;
    {
        QBuffer buffer(&direct);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(job->fileName);
        writer.setCreator(QStringLiteral("Varenta"));
        writer.setResolution(1200);
        ASSERT_TRUE(RenderReport(writer, *job).ok);
    }
    testsupport::TempDir dir;
    WriteBytes(dir / "copy.pdf", *viaCopy);
    WriteBytes(dir / "installed.pdf", direct.toStdString());

    for (const char* name : {"copy", "installed"}) {
        SCOPED_TRACE(name);
        const std::string fonts =
            testsupport::CommandOutput("pdffonts '" + (dir / name) + ".pdf'");
        // One font: the lines under the header's rule.
        static const std::regex one("\n-+[ -]+\nIPAGothic\\s+CID TrueType\\s+\\S+\\s+yes[^\n]*\n$");
        EXPECT_TRUE(std::regex_search(fonts, one)) << fonts;
        testsupport::CommandOutput("pdftoppm -r 150 -gray '" + (dir / name) + ".pdf' '" +
                                   (dir / name) + "'");
    }
    for (const char* page : {"-1.pgm", "-2.pgm"}) {
        SCOPED_TRACE(page);
        const std::string copyPage = ReadBytes(dir / (std::string("copy") + page));
        ASSERT_FALSE(copyPage.empty());
        EXPECT_TRUE(copyPage == ReadBytes(dir / (std::string("installed") + page)));
    }

    auto text = [&dir](const char* name) {
        return testsupport::CommandOutput("pdftotext -layout '" + (dir / name) + "' -");
    };
    const std::string copyText = text("copy.pdf");
    const std::string installedText = text("installed.pdf");
    for (const std::u32string& line : lines) {
        if (line == U"\\newpage")
            continue;
        const std::string utf8 = Squeezed(QString::fromStdU32String(line).toStdString());
        // The copy's text reads back as the report's own characters; the
        // installed font gives a character that shares a glyph with another
        // (～ U+FF5E and 〜 U+301C) the lower code point.
        EXPECT_NE(Squeezed(copyText).find(utf8), std::string::npos) << utf8 << "\n" << copyText;
    }
    EXPECT_NE(installedText.find("青年期（12〜22歳）"), std::string::npos) << installedText;
}

}  // namespace
}  // namespace varenta::printing
