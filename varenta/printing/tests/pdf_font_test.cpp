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
#include <fcntl.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
    // The copies PdfFontFamily keeps go to a cache of the tests' own.
    static void SetUpTestSuite()
    {
        cacheHome_ = new testsupport::TempDir;
        ::setenv("XDG_CACHE_HOME", cacheHome_->path().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete cacheHome_;
        cacheHome_ = nullptr;
    }

    void SetUp() override
    {
        file_ = FontFileOf(kFamily);
        if (!file_)
            GTEST_SKIP() << "IPA Gothic (fonts-ipafont-gothic) is not installed";
    }

    std::optional<FontFile> file_;
    static testsupport::TempDir* cacheHome_;
};

testsupport::TempDir* PdfFontTest::cacheHome_ = nullptr;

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

mode_t Mode(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The copy is kept in the cache private to its owner, read back while it
// holds the characters asked for, and made anew, for them and the ones it
// held, when it does not.
TEST_F(PdfFontTest, TheCopyIsKeptPrivateInTheCacheAndReused)
{
    testsupport::TempDir dir;
    const std::string cache = dir / "cache/varenta";  // neither directory there yet

    const std::optional<FontCopy> first = CopyOfFont(*file_, U"あいう", cache);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->source, CopySource::kMade);
    EXPECT_EQ(first->characters, U"あいう");
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        entries.push_back(entry.path().string());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Mode(cache), 0700u);
    EXPECT_EQ(Mode(entries[0]), 0600u);

    const std::optional<FontCopy> again = CopyOfFont(*file_, U"ういう", cache);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->source, CopySource::kCache);
    EXPECT_EQ(again->font, first->font);
    EXPECT_EQ(again->family, first->family);

    const std::optional<FontCopy> more = CopyOfFont(*file_, U"えお", cache);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->source, CopySource::kMade);
    EXPECT_EQ(more->characters, U"あいうえお");
    EXPECT_NE(more->family, first->family);
    const std::optional<FontCopy> fromGrown = CopyOfFont(*file_, U"おあ", cache);
    ASSERT_TRUE(fromGrown);
    EXPECT_EQ(fromGrown->source, CopySource::kCache);
    const QRawFont font(fromGrown->font, 20);
    for (char32_t c : std::u32string(U"あいうえお"))
        EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(c)));
}

// A damaged, stale or planted entry is not used: the copy is made anew and
// kept again (where the cache can keep it), and it is right.
TEST_F(PdfFontTest, ADamagedOrStaleCacheEntryIsMadeAnew)
{
    testsupport::TempDir dir;
    // A font file of the test's own, so that it can be changed.
    const std::string fontPath = dir / "font.ttf";
    std::filesystem::copy_file(file_->path, fontPath);
    const FontFile font{fontPath, file_->index};
    const std::string cache = dir / "cache";
    auto entry = [&cache]() {
        for (const auto& e : std::filesystem::directory_iterator(cache))
            return e.path().string();
        return std::string();
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& entryPath)> damage;
        CopySource remade;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) - 100); },
         CopySource::kMade},
        {"a byte of the font changed",
         [](const std::string& p) {
             std::string bytes = ReadBytes(p);
             bytes[bytes.size() - 5000] ^= 0x20;
             WriteBytes(p, bytes);
         },
         CopySource::kMade},
        {"a character changed",
         [](const std::string& p) {
             std::string bytes = ReadBytes(p);
             // The characters stand just before the magic line.
             bytes[bytes.rfind("Varenta PDF font") - 4] ^= 0x01;
             WriteBytes(p, bytes);
         },
         CopySource::kMade},
        {"not an entry at all", [](const std::string& p) { WriteBytes(p, "junk"); }, CopySource::kMade},
        {"the font file touched since",
         [&fontPath](const std::string&) {
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ::utimensat(AT_FDCWD, fontPath.c_str(), times, 0);
         },
         CopySource::kMade},
        {"a link in its place",
         [&dir](const std::string& p) {
             WriteBytes(dir / "elsewhere", "");
             std::filesystem::remove(p);
             std::filesystem::create_symlink(dir / "elsewhere", p);
         },
         CopySource::kMadeNotKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(cache);
        ASSERT_TRUE(CopyOfFont(font, U"被験者", cache));
        const std::string path = entry();
        ASSERT_FALSE(path.empty());
        c.damage(path);
        const std::optional<FontCopy> copy = CopyOfFont(font, U"被験者", cache);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->source, c.remade);
        const QRawFont made(copy->font, 20);
        ASSERT_TRUE(made.isValid());
        for (char32_t ch : std::u32string(U"被験者"))
            EXPECT_TRUE(made.supportsCharacter(static_cast<uint>(ch)));
        if (c.remade == CopySource::kMade) {
            const std::optional<FontCopy> reread = CopyOfFont(font, U"被験者", cache);
            ASSERT_TRUE(reread);
            EXPECT_EQ(reread->source, CopySource::kCache);
            EXPECT_EQ(reread->font, copy->font);
        } else {
            EXPECT_TRUE(ReadBytes(dir / "elsewhere").empty());  // not written through
        }
    }
}

// A cache that cannot be made or written: the copy all the same.
TEST_F(PdfFontTest, ACacheThatCannotBeWrittenStillGivesTheCopy)
{
    testsupport::TempDir dir;
    WriteBytes(dir / "file", "a file where the cache's directories would be");
    struct Case {
        const char* name;
        std::string cache;
    };
    const Case cases[] = {
        {"a file in the cache directory's place", dir / "file"},
        {"a file in its parent's place", dir / "file/varenta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FontCopy> copy = CopyOfFont(*file_, U"検査", c.cache);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->source, CopySource::kMadeNotKept);
        EXPECT_TRUE(QRawFont(copy->font, 20).supportsCharacter(U'検'));
    }
    const std::optional<FontCopy> noCache = CopyOfFont(*file_, U"検査", "");
    ASSERT_TRUE(noCache);
    EXPECT_EQ(noCache->source, CopySource::kMadeNotKept);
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
