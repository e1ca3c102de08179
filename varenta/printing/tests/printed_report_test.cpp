// The printer target end to end: the real varenta program scores the sample
// subject unattended and prints it; the PDF beside the subject's files and
// the jobs of a private CUPS scheduler (started here, with a queue whose
// backend keeps each job as a PDF) are read back with poppler's tools.
#include "common/testing/child_process.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool HaveTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Text without any white space: wrapped lines join up again.
std::string Squeezed(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t')
            continue;
        // U+3000 ideographic space (E3 80 80)
        if (c == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            static_cast<unsigned char>(text[i + 2]) == 0x80) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// A private CUPS scheduler in a temporary directory: its own socket, spool
// and state, and one queue "VarentaPDF" whose backend writes each job's
// document (the PDF that Qt sends, unfiltered) to out/job-N.pdf.
class PrivateCups {
public:
    bool Start(std::string& why)
    {
        if (!HaveTool("cupsd") && !fs::exists("/usr/sbin/cupsd")) {
            why = "cupsd is not installed";
            return false;
        }
        if (::geteuid() != 0) {
            why = "a private cupsd with its own backend needs root";
            return false;
        }
        char pattern[] = "/tmp/varenta-cups.XXXXXX";
        if (!::mkdtemp(pattern)) {
            why = "no temporary directory";
            return false;
        }
        root_ = pattern;
        // Filters and backends run as lp: they must reach the directories.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        for (const char* dir : {"spool/tmp", "state", "cache", "log", "bin/backend"})
            fs::create_directories(root_ / dir);
        fs::create_directories(Out());
        fs::permissions(Out(), fs::perms::all);
        for (const char* dir : {"filter", "daemon", "cgi-bin", "notifier", "driver", "monitor"})
            if (fs::exists(fs::path("/usr/lib/cups") / dir))
                fs::create_directory_symlink(fs::path("/usr/lib/cups") / dir, root_ / "bin" / dir);
        const fs::path backend = root_ / "bin/backend/pdfout";
        WriteBytes(backend,
                   "#!/bin/sh\n"
                   "if [ $# -eq 0 ]; then echo 'direct pdfout \"Unknown\" \"PDF file\"'; exit 0; fi\n"
                   "out='" + Out().string() + "'\n"
                   "if [ $# -ge 6 ]; then cp \"$6\" \"$out/job-$1.tmp\"; else cat > \"$out/job-$1.tmp\"; fi\n"
                   "mv \"$out/job-$1.tmp\" \"$out/job-$1.pdf\"\n");
        fs::permissions(backend, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        WriteBytes(root_ / "cupsd.conf",
                   "Listen " + Socket() + "\n"
                   "LogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        WriteBytes(root_ / "cups-files.conf",
                   "ServerRoot " + root_.string() + "\nServerBin " + (root_ / "bin").string() +
                       "\nRequestRoot " + (root_ / "spool").string() + "\nTempDir " +
                       (root_ / "spool/tmp").string() + "\nStateDir " + (root_ / "state").string() +
                       "\nCacheDir " + (root_ / "cache").string() + "\nErrorLog " +
                       (root_ / "log/error_log").string() + "\nAccessLog " +
                       (root_ / "log/access_log").string() + "\nPageLog " +
                       (root_ / "log/page_log").string() +
                       "\nUser lp\nGroup lp\nSystemGroup root\nSandboxing Relaxed\n");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("cupsd", "cupsd", "-f", "-c", (root_ / "cupsd.conf").c_str(), "-s",
                     (root_ / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !fs::exists(Socket()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!fs::exists(Socket())) {
            why = "cupsd did not start: " + ReadBytes(root_ / "log/error_log");
            return false;
        }
        if (!Admin("lpadmin -p VarentaPDF -E -v pdfout:/")) {
            why = "lpadmin could not add the queue";
            return false;
        }
        return true;
    }

    ~PrivateCups()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!root_.empty()) {
            std::error_code ignored;
            fs::remove_all(root_, ignored);
        }
    }

    std::string Socket() const { return (root_ / "cups.sock").string(); }

    // A scheduler that has stopped answering: its socket still takes
    // connections, nothing replies.
    void Freeze() const { ::kill(pid_, SIGSTOP); }
    void Thaw() const { ::kill(pid_, SIGCONT); }
    fs::path Out() const { return root_ / "out"; }

    bool Admin(const std::string& command) const
    {
        return std::system(("CUPS_SERVER=" + Socket() + " " + command + " >/dev/null 2>&1").c_str()) == 0;
    }

    // The first job's PDF, waiting up to 30 seconds for the backend.
    fs::path WaitForJob() const
    {
        for (int i = 0; i < 300; ++i) {
            for (const auto& entry : fs::directory_iterator(Out()))
                if (entry.path().extension() == ".pdf")
                    return entry.path();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

private:
    fs::path root_;
    pid_t pid_ = -1;
};

class PrintedReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cups_ = new PrivateCups;
        if (!cups_->Start(cupsWhy_)) {
            delete cups_;
            cups_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete cups_;
        cups_ = nullptr;
    }

    void SetUp() override
    {
        for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts", "pdfimages"})
            if (!HaveTool(tool))
                GTEST_SKIP() << tool << " (poppler-utils) is not installed";
        install_ = fs::path(dir_.path()) / "install";
        subjects_ = fs::path(dir_.path()) / "subjects";
        work_ = fs::path(dir_.path()) / "work";
        for (const fs::path& d : {install_, subjects_, work_})
            fs::create_directories(d);
        fs::copy_file(VARENTA_PROGRAM, install_ / "varenta");
        fs::copy_file(VARENTA_ITEM_FILE, install_ / "varenta.TXT");
        for (const char* ext : {".VRT", ".REM"})
            fs::copy_file(fs::path(VARENTA_SAMPLE_DIR) / (std::string("sample01") + ext),
                          subjects_ / (std::string("sample01") + ext));
    }

    // Runs varenta unattended on the sample subject with these settings
    // lines; returns its exit status. Standard error lands in stderr_.
    int Run(const std::string& settings, bool withCups = false, const std::string& graphic = "ON",
            const std::string& moreEnv = "")
    {
        WriteBytes(install_ / "varenta.ini", "[Setup]\r\ndirectory=" + subjects_.string() +
                                                 "\r\ngraphic=" + graphic + "\r\n" + settings);
        WriteBytes(work_ / "CARD.$$$", (subjects_ / "sample01").string() + "\r\n");
        // A run that hangs is ended by the guard (status 124).
        // The PDF's font copies go to a cache of the test's own.
        std::string env = "VARENTA_UNATTENDED=1 QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME=" +
                          Quoted(fs::path(dir_.path()) / "cache") + " " + moreEnv + " ";
        // Without a scheduler of its own the program must find no queue at all.
        env += "CUPS_SERVER=" + (withCups && cups_ ? cups_->Socket()
                                                   : (fs::path(dir_.path()) / "no-cups.sock").string()) + " ";
        const int status = std::system(("cd " + Quoted(work_) + " && " + env +
                                        "timeout -s KILL 120 " + Quoted(install_ / "varenta") + " 2>" +
                                        Quoted(fs::path(dir_.path()) / "stderr") + " >/dev/null")
                                           .c_str());
        stderr_ = ReadBytes(fs::path(dir_.path()) / "stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path Pdf() const { return subjects_ / "sample01.pdf"; }

    static std::string Text(const fs::path& pdf, int page = 0)
    {
        std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
        return testsupport::CommandOutput("pdftotext -layout" + range + " " + Quoted(pdf) + " -");
    }

    // The text of every page without its footer line, so that a paragraph
    // running over a page break joins up again.
    static std::string BodyText(const fs::path& pdf)
    {
        static const std::regex footer("[^\n]*\\d+ / \\d+ ページ[^\n]*\n?");
        return std::regex_replace(Text(pdf), footer, "");
    }

    static int Pages(const fs::path& pdf)
    {
        std::smatch m;
        const std::string info = testsupport::CommandOutput("pdfinfo " + Quoted(pdf));
        if (std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")))
            return std::stoi(m[1]);
        return -1;
    }

    // Words of one page with their left and top edges (points).
    struct Word {
        double x;
        double y;
        std::string text;
    };
    static std::vector<Word> Words(const fs::path& pdf, int page)
    {
        const std::string p = std::to_string(page);
        const std::string xml = testsupport::CommandOutput("pdftotext -bbox -f " + p + " -l " + p + " " + Quoted(pdf) + " -");
        static const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
        std::vector<Word> words;
        for (std::sregex_iterator it(xml.begin(), xml.end(), word), end; it != end; ++it)
            words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
        return words;
    }

    // The interpretation's paragraphs (BasePath.AIM holds exactly them).
    std::vector<std::string> Paragraphs() const
    {
        std::vector<std::string> paragraphs;
        std::string aim = ReadBytes(subjects_ / "sample01.AIM");
        std::size_t start = 0;
        while (start < aim.size()) {
            std::size_t end = aim.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = aim.size();
            std::string line = Squeezed(sjis::ToUtf8Lenient(aim.substr(start, end - start)));
            if (line.find("---") == std::string::npos && !line.empty())
                paragraphs.push_back(line);
            start = end + 1;
        }
        return paragraphs;
    }

    testsupport::TempDir dir_;
    fs::path install_, subjects_, work_;
    std::string stderr_;
    static PrivateCups* cups_;
    static std::string cupsWhy_;
};

PrivateCups* PrintedReportTest::cups_ = nullptr;
std::string PrintedReportTest::cupsWhy_;

TEST_F(PrintedReportTest, PdfHoldsTheWholeReportWithTheProfileAndTheFont)
{
    ASSERT_EQ(Run("[Print]\r\nprinter=OFF\r\n"), 0) << stderr_;
    EXPECT_EQ(stderr_.find("印刷"), std::string::npos) << stderr_;
    ASSERT_TRUE(fs::exists(Pdf()));
    EXPECT_EQ(fs::status(Pdf()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Face sheet, profile, interpretation, score tables.
    ASSERT_EQ(Pages(Pdf()), 4);
    const std::string all = Text(Pdf());
    const std::string squeezed = Squeezed(BodyText(Pdf()));
    const std::vector<std::string> paragraphs = Paragraphs();
    ASSERT_GT(paragraphs.size(), 10u);
    for (const std::string& paragraph : paragraphs)
        EXPECT_NE(squeezed.find(paragraph), std::string::npos) << paragraph;
    for (const char* directive : {"\\newpage", "\\skipprint", "\\startprint"})
        EXPECT_EQ(all.find(directive), std::string::npos) << directive;

    // Pages break where the report says.
    const std::string face = Squeezed(Text(Pdf(), 1));
    EXPECT_NE(face.find("被験者の記録"), std::string::npos);
    EXPECT_EQ(face.find("［自動解釈］"), std::string::npos);
    EXPECT_NE(Squeezed(Text(Pdf(), 3)).find("［自動解釈］"), std::string::npos);
    EXPECT_NE(Squeezed(Text(Pdf(), 4)).find("基本尺度"), std::string::npos);

    // The profile is drawn (vector lines and text), not pasted as a picture,
    // on the page after the face sheet; the text chart is not printed.
    const std::string profile = Text(Pdf(), 2);
    EXPECT_NE(profile.find("[ Varenta Profile ]"), std::string::npos);
    EXPECT_NE(profile.find("T-scores"), std::string::npos);
    EXPECT_NE(profile.find("Raw Scores"), std::string::npos);
    EXPECT_EQ(all.find("Raw scores"), std::string::npos);  // the text chart's caption
    // Above the picture the subject as the face sheet names them, below it
    // each scale's letter beside its Japanese name.
    const std::string profileSqueezed = Squeezed(profile);
    for (const char* line : {"氏名：見本花子", "年齢：34歳", "実施日：2026/12/01", "実施者：佐藤一郎",
                             "?不応答", "F頻度", "Att建前", "1E外向性", "2A協調性", "3C良識性",
                             "4N情緒安定性", "5O知的好奇心"})
        EXPECT_NE(profileSqueezed.find(line), std::string::npos) << line << "\n" << profile;
    const std::string images = testsupport::CommandOutput("pdfimages -list " + Quoted(Pdf()));
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;  // header lines only

    // Footer on every page.
    for (int page = 1; page <= 4; ++page) {
        const std::string text = Text(Pdf(), page);
        EXPECT_NE(text.find(std::to_string(page) + " / 4 ページ"), std::string::npos);
        EXPECT_NE(text.find("sample01"), std::string::npos);
    }

    // Fixed-layout lines keep their columns, and 80 columns fill the text
    // width (A4, 80 points side margins). In the score table the raw score
    // of "?" (column 49, after half- and full-width text) stands under the
    // heading "素点" (columns 46 and 47, then 48 and 49).
    const std::vector<Word> scores = Words(Pdf(), 4);
    double headingX = -1, rowY = -1, rawX = -1;
    for (const Word& w : scores) {
        if (w.text == "素点")
            headingX = w.x;
        if (w.text == "不応答")
            rowY = w.y;
    }
    for (const Word& w : scores)
        if (w.text == "4" && std::abs(w.y - rowY) < 1 && rawX < 0)
            rawX = w.x;
    const auto sheet = testsupport::CommandOutput("pdftotext -bbox -f 1 -l 1 " + Quoted(Pdf()) + " -");
    std::smatch rule;
    ASSERT_TRUE(std::regex_search(sheet, rule, std::regex("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>={80}</word>")));
    EXPECT_NEAR(std::stod(rule[1]), 80, 0.5);
    EXPECT_NEAR(std::stod(rule[2]), 595.28 - 80, 0.5);
    const double column = (std::stod(rule[2]) - std::stod(rule[1])) / 80;
    EXPECT_NEAR(headingX, 80 + 46 * column, 0.5);
    EXPECT_NEAR(rawX, 80 + 49 * column, 0.5);
    // The basic table's figures stand in the same columns, although its
    // labels are one byte shorter: E's raw score 8 under that of "?".
    double basicY = -1, basicRawX = -1;
    for (const Word& w : scores)
        if (w.text == "外向性")
            basicY = w.y;
    for (const Word& w : scores)
        if (w.text == "8" && std::abs(w.y - basicY) < 1 && basicRawX < 0)
            basicRawX = w.x;
    EXPECT_NEAR(basicRawX, rawX, 0.5);

    // The Japanese font is embedded, and it is the only font: every
    // character drawn, the profile's included, was in the PDF's copy of it.
    const std::string fonts = testsupport::CommandOutput("pdffonts " + Quoted(Pdf()));
    EXPECT_TRUE(std::regex_search(fonts, std::regex("IPAGothic\\s+CID TrueType\\s+\\S+\\s+yes")))
        << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts;  // two header lines
}

// The PDF's font copy kept in the user's cache: made and kept private by
// the first run, used by the next; a damaged entry is made anew and a cache
// that cannot be written is passed by, the PDF right every time.
TEST_F(PrintedReportTest, TheFontCacheNeverSpoilsOrStopsThePdf)
{
    const fs::path cache = fs::path(dir_.path()) / "cache" / "varenta";
    auto entry = [&cache]() {
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(cache, ignored))
            return e.path();
        return fs::path();
    };
    struct Case {
        const char* name;
        std::function<void()> before;
        std::string env;
        bool kept;    // an entry is there after the run
        bool remade;  // and it is not the one found
    };
    const Case cases[] = {
        {"no cache yet", [&cache] { fs::remove_all(cache); }, "", true, false},
        {"the entry made by the run before", [] {}, "", true, false},
        {"a damaged entry",
         [&entry] {
             std::string bytes = ReadBytes(entry());
             bytes.replace(bytes.size() / 2, 64, std::string(64, 'x'));
             WriteBytes(entry(), bytes);
         },
         "", true, true},
        {"a file where the cache would be", [this] { WriteBytes(fs::path(dir_.path()) / "plain", "x"); },
         "XDG_CACHE_HOME=" + Quoted(fs::path(dir_.path()) / "plain"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const std::string found = entry().empty() ? std::string() : ReadBytes(entry());
        std::error_code ignored;
        fs::remove(Pdf(), ignored);
        ASSERT_EQ(Run("[Print]\r\nprinter=OFF\r\n", false, "ON", c.env), 0) << stderr_;
        EXPECT_EQ(stderr_.find("印刷"), std::string::npos) << stderr_;
        ASSERT_EQ(Pages(Pdf()), 4);
        const std::string text = Squeezed(BodyText(Pdf()));
        for (const std::string& paragraph : Paragraphs())
            EXPECT_NE(text.find(paragraph), std::string::npos) << paragraph;
        const std::string fonts = testsupport::CommandOutput("pdffonts " + Quoted(Pdf()));
        EXPECT_TRUE(std::regex_search(fonts, std::regex("IPAGothic\\s+CID TrueType\\s+\\S+\\s+yes")))
            << fonts;
        EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts;
        if (c.kept) {
            ASSERT_FALSE(entry().empty());
            EXPECT_EQ(fs::status(entry()).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_NE(ReadBytes(entry()), std::string()) << "entry left empty";
        }
        if (!found.empty()) {
            EXPECT_EQ(ReadBytes(entry()) != found, c.remade);
        }
    }
}

TEST_F(PrintedReportTest, TheFaceSheetStaysOnOnePageWhenEveryRecordLineIsFull)
{
    // Every record line but the age holds its 80 bytes (40 full-width
    // characters), so each of them wraps on the printed page.
    auto forty = [](const char* character) {
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += character;
        return text;
    };
    std::string remarks;
    for (int line = 1; line <= 10; ++line)
        remarks += (line == 1 ? forty("名") : line == 2 ? std::string("34") : forty("記")) + "\r\n";
    WriteBytes(subjects_ / "sample01.REM", sjis::FromUtf8(remarks));
    ASSERT_EQ(Run("[Print]\r\nprinter=OFF\r\n"), 0) << stderr_;
    ASSERT_EQ(Pages(Pdf()), 4);
    // The whole face sheet, to its closing rule, on the first page.
    const std::string face = Squeezed(Text(Pdf(), 1));
    EXPECT_NE(face.find("主症状：" + forty("記")), std::string::npos) << face;
    EXPECT_NE(face.find("で分析されました。--------"), std::string::npos) << face;
    const std::string profile = Squeezed(Text(Pdf(), 2));
    EXPECT_NE(profile.find("[VarentaProfile]"), std::string::npos);
    EXPECT_NE(profile.find("氏名：" + forty("名")), std::string::npos) << profile;
}

TEST_F(PrintedReportTest, GraphicOffPrintsTheTextChartInstead)
{
    ASSERT_EQ(Run("[Print]\r\nprinter=OFF\r\n", false, "OFF"), 0) << stderr_;
    ASSERT_EQ(Pages(Pdf()), 4);
    const std::string chart = Text(Pdf(), 2);
    EXPECT_NE(chart.find("Raw scores"), std::string::npos);  // the text chart's caption
    EXPECT_EQ(chart.find("Raw Scores"), std::string::npos);  // the drawing's
    EXPECT_EQ(testsupport::CommandOutput("pdfimages -list " + Quoted(Pdf())).find("image"), std::string::npos);
}

// [Print] and fontname decide which copies are made and in which font.
TEST_F(PrintedReportTest, SettingsDecideTheCopiesAndTheFont)
{
    struct Case {
        const char* name;
        std::string settings;
        bool pdf;
        const char* font;
    };
    const Case cases[] = {
        {"both off: only the work file", "[Print]\r\nprinter=OFF\r\npdf=OFF\r\n", false, ""},
        {"pdf in lower case is not OFF", "[Print]\r\nprinter=OFF\r\npdf=off\r\n", true, "IPAGothic"},
        {"an installed font by name", "fontname=IPAMincho\r\n[Print]\r\nprinter=OFF\r\n", true,
         "IPAMincho"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(Pdf(), ignored);
        EXPECT_EQ(Run(c.settings), 0);
        EXPECT_TRUE(stderr_.find("印刷") == std::string::npos) << stderr_;
        EXPECT_TRUE(fs::exists(work_ / "$$$"));
        ASSERT_EQ(fs::exists(Pdf()), c.pdf);
        if (c.pdf) {
            const std::string fonts = testsupport::CommandOutput("pdffonts " + Quoted(Pdf()));
            EXPECT_TRUE(std::regex_search(fonts, std::regex(std::string(c.font) + "\\s+CID TrueType\\s+\\S+\\s+yes")))
                << fonts;
        }
    }
}

// Settings and files that keep the report from its target: a Japanese
// message on standard error, the rest of the run intact.
TEST_F(PrintedReportTest, BadInputIsReportedAndTheOtherCopyIsStillMade)
{
    struct Case {
        const char* name;
        std::string settings;
        bool pdfBlocked;
        const char* message;  // part of the message on standard error
        bool pdfWritten;
        // 1 where a copy asked for was not made at all; 4 where the PDF is
        // the report's only copy (these are hand-off runs, as sheetrun's)
        int status;
    };
    const Case cases[] = {
        {"absurd page design", "[Page Design]\r\nsidemargin=-5\r\n[Print]\r\nprinter=OFF\r\n",
         false, "[Page Design] の値（sidemargin=-5）", true, 0},
        {"side margins wider than the sheet",
         "[Page Design]\r\nsidemargin=5000\r\n[Print]\r\nprinter=OFF\r\n", false,
         "既定の紙面設計で印刷します", true, 0},
        {"a font that is not installed", "fontname=NoSuchFont\r\n[Print]\r\nprinter=OFF\r\n",
         false, "フォント「NoSuchFont」が見つからないため、IPAGothic で印刷します", true, 0},
        {"the PDF cannot be written", "[Print]\r\nprinter=OFF\r\n", true,
         "報告書の PDF を保存できませんでした", false, 1},
        {"no print queue at all", "[Print]\r\nprinter=\r\n", false,
         "既定のプリンタがないため、報告書を印刷できませんでした", true, 4},
        {"no print queue at all and no PDF", "[Print]\r\nprinter=\r\npdf=OFF\r\n", false,
         "既定のプリンタがないため、報告書を印刷できませんでした", false, 1},
        {"a queue that does not exist", "[Print]\r\nprinter=NoSuchQueue\r\n", false,
         "プリンタ「NoSuchQueue」がないため", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(Pdf(), ignored);
        if (c.pdfBlocked)  // a directory in the PDF's place (root may write anywhere else)
            fs::create_directories(Pdf() / "occupied");
        EXPECT_EQ(Run(c.settings), c.status);
        EXPECT_NE(stderr_.find(c.message), std::string::npos) << stderr_;
        EXPECT_EQ(fs::is_regular_file(Pdf()), c.pdfWritten);
        if (c.pdfWritten) {
            EXPECT_EQ(Pages(Pdf()), 4);
        }
        // The rest of the run: score files and the work file are there.
        EXPECT_TRUE(fs::exists(subjects_ / "sample01.ZSC"));
        EXPECT_TRUE(fs::exists(work_ / "$$$"));
    }
}

TEST_F(PrintedReportTest, PrintsThroughAPrivateCupsQueue)
{
    if (!cups_)
        GTEST_SKIP() << cupsWhy_;
    ASSERT_EQ(Run("[Print]\r\nprinter=VarentaPDF\r\npdf=OFF\r\n", true), 0) << stderr_;
    EXPECT_TRUE(stderr_.find("プリンタ") == std::string::npos) << stderr_;
    EXPECT_FALSE(fs::exists(Pdf()));  // pdf "OFF"
    const fs::path job = cups_->WaitForJob();
    ASSERT_FALSE(job.empty()) << "no job reached the queue's backend";
    EXPECT_EQ(Pages(job), 4);
    const std::string text = Squeezed(BodyText(job));
    for (const std::string& paragraph : Paragraphs())
        EXPECT_NE(text.find(paragraph), std::string::npos) << paragraph;
    EXPECT_NE(Text(job, 2).find("[ Varenta Profile ]"), std::string::npos);
}

TEST_F(PrintedReportTest, AQueueThatRefusesTheJobIsReported)
{
    if (!cups_)
        GTEST_SKIP() << cupsWhy_;
    ASSERT_TRUE(cups_->Admin("lpadmin -p Refusing -E -v pdfout:/"));
    ASSERT_TRUE(cups_->Admin("cupsreject Refusing"));
    // The PDF is the report's only copy: status 4 in a hand-off run.
    EXPECT_EQ(Run("[Print]\r\nprinter=Refusing\r\n", true), 4);
    EXPECT_NE(stderr_.find("プリンタ「Refusing」が印刷を受け付けなかったため"), std::string::npos)
        << stderr_;
    EXPECT_EQ(Pages(Pdf()), 4);  // the PDF is still kept
}

// A scheduler that does not answer costs each exchange's limit, not the
// library's minutes; the PDF is kept and the status tells sheetrun so.
// Told to skip the queue, a run does not ask the scheduler at all.
TEST_F(PrintedReportTest, APrintServiceThatDoesNotAnswerIsToldApartAndCanBeSkipped)
{
    if (!cups_)
        GTEST_SKIP() << cupsWhy_;
    cups_->Freeze();
    struct Thaw {
        PrivateCups* cups;
        ~Thaw() { cups->Thaw(); }
    } thaw{cups_};
    EXPECT_EQ(Run("[Print]\r\nprinter=VarentaPDF\r\n", true), 3) << stderr_;
    EXPECT_NE(stderr_.find("印刷サービスが応答しません"), std::string::npos) << stderr_;
    EXPECT_EQ(stderr_.find("がないため"), std::string::npos) << stderr_;
    EXPECT_EQ(Pages(Pdf()), 4);

    // Skipped on sheetrun's word: the PDF is again the only copy (3).
    fs::remove(Pdf());
    EXPECT_EQ(Run("[Print]\r\nprinter=VarentaPDF\r\n", true, "ON", "VARENTA_SKIP_PRINT_QUEUE=1"), 3)
        << stderr_;
    EXPECT_EQ(stderr_.find("印刷"), std::string::npos) << stderr_;
    EXPECT_EQ(Pages(Pdf()), 4);

    // Without the PDF, the missing print job is a failure like any other.
    EXPECT_EQ(Run("[Print]\r\nprinter=VarentaPDF\r\npdf=OFF\r\n", true), 1) << stderr_;
}

}  // namespace
