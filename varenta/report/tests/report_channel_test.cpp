/*
 * Tests the report channel: each output target writes only its own work file, and the preview file
 * is emptied as soon as it is chosen. A report file that cannot be opened, or a full disk, throws
 * IoError. The number and separator helpers keep their widths.
 */
#include "report_fixture.h"

#include "common/errors.h"
#include "common/testing/full_disk.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/report/report_channel.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varenta {
namespace {

namespace fs = std::filesystem;

TEST(ReportChannel, PrinterChoiceTouchesNoFileAndWritesTheWorkFile)
{
    testsupport::WorkDir dir;
    // The old content is longer than the new report, so the exact comparison below shows the file
    // was truncated rather than overwritten in place.
    common::WriteFileAtomically(dir / "$$$", "old report, longer than the new one\r\n");
    RunState state;
    SelectOutputTarget(state, 0);
    EXPECT_EQ(state.OutputTarget, ReportTarget::Printer);
    EXPECT_FALSE(fs::exists(dir / "VR.$$$"));

    OpenReport(state);
    state.ReportFile.WriteLine("x");
    NewPage(state);
    CloseReport(state);
    EXPECT_EQ(common::ReadFile(dir / "$$$"), "x\r\n\\newpage\r\n");
    EXPECT_FALSE(fs::exists(dir / "VR.$$$"));
}

TEST(ReportChannel, PreviewChoiceEmptiesThePreviewFileAtOnce)
{
    testsupport::WorkDir dir;
    common::WriteFileAtomically(dir / "VR.$$$", "earlier run\r\n");
    RunState state;
    SelectOutputTarget(state, 1);
    EXPECT_EQ(state.OutputTarget, ReportTarget::Preview);
    // SelectOutputTarget empties the file itself, before OpenReport is called.
    EXPECT_EQ(common::ReadFile(dir / "VR.$$$"), "");

    OpenReport(state);
    SkipPrint(state);
    StartPrint(state);
    CloseReport(state);
    EXPECT_EQ(common::ReadFile(dir / "VR.$$$"), "\\skipprint\r\n\\startprint\r\n");
    EXPECT_FALSE(fs::exists(dir / "$$$"));
}

// A report file that cannot be created stops the run before anything is
// written. (A directory in its place: file modes do not stop root.)
TEST(ReportChannel, ReportFileThatCannotBeCreated)
{
    testsupport::WorkDir dir;
    fs::create_directory(dir / "$$$");
    RunState state;
    SelectOutputTarget(state, 0);
    EXPECT_THROW(OpenReport(state), common::IoError);
    EXPECT_FALSE(state.ReportFile.IsOpen());
}

// A full disk shows at the page end of the section that filled it, not
// only when the report is closed.
TEST(ReportChannel, FullDiskFailsAtThePageEnd)
{
    testsupport::WorkDir dir;
    RunState state;
    SelectOutputTarget(state, 0);
    testsupport::FullDisk full;
    OpenReport(state);
    state.ReportFile.WriteLine("face sheet");
    // WriteLine alone only fills the buffer; the flush in NewPage is where the full disk is
    // expected to surface.
    EXPECT_THROW(NewPage(state), common::IoError);
}

TEST(ReportChannel, RightAlignedNeverCutsANumber)
{
    struct Case {
        long long value;
        int width;
        std::string text;
    };
    // Widths of 0 and below, and numbers wider than the width such as 12345 in 4 columns, come
    // back as the bare digits; a minus sign counts toward the width.
    for (const Case& c : std::vector<Case>{{0, 4, "   0"}, {57, 8, "      57"}, {70, 4, "  70"},
                                           {-5, 4, "  -5"}, {12345, 4, "12345"}, {7, 0, "7"},
                                           {7, -3, "7"}, {-1000, 4, "-1000"}})
        EXPECT_EQ(RightAligned(c.value, c.width), c.text) << c.value << "/" << c.width;
}

TEST(ReportChannel, SeparatorLines)
{
    EXPECT_EQ(SeparatorLine(3), "---\r\n");
    EXPECT_EQ(SeparatorLine(5, '='), "=====\r\n");
    EXPECT_EQ(SeparatorLine(0), "\r\n");
    EXPECT_EQ(SeparatorLine(-80), "\r\n");
    // 100 dashes plus CR LF.
    EXPECT_EQ(SeparatorLine(100).size(), 102u);
}

}  // namespace
}  // namespace varenta
