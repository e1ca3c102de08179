/*
 * Tests for the preview window's placement file. They check where its path lies, what reading
 * gives for a missing or partly unusable file, and that writing keeps the file's other sections.
 * They also check that a write happens only when a value changed and that writing into a missing
 * directory throws. Each test works in its own TempDir.
 */
#include "varenta/report/forms/preview_placement.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace varenta {
namespace {

using testsupport::TempDir;

TEST(PreviewPlacement, FileLiesInTheGivenDirectory)
{
    EXPECT_EQ(PlacementFilePath("/opt/varenta"), "/opt/varenta/PrintImage.ini");
    // A trailing slash is not doubled in the joined path.
    EXPECT_EQ(PlacementFilePath("/opt/varenta/"), "/opt/varenta/PrintImage.ini");
    EXPECT_EQ(PlacementFilePath("/"), "/PrintImage.ini");
}

TEST(PreviewPlacement, MissingFileGivesTheDefaults)
{
    TempDir dir;
    // A missing file gives the defaults, with the last field false.
    EXPECT_EQ(ReadPlacement(dir / "PrintImage.ini"), (WindowPlacement{0, 0, 680, 530, false}));
}

TEST(PreviewPlacement, RoundTripKeepsTheRestOfTheFile)
{
    TempDir dir;
    const std::string path = dir / "PrintImage.ini";
    common::WriteFileAtomically(path, "[Other]\r\nKey=1\r\n");
    WritePlacement(path, {-20, 35, 900, 700});
    EXPECT_EQ(ReadPlacement(path), (WindowPlacement{-20, 35, 900, 700, true}));
    // The other section survives byte for byte, CR LF included.
    EXPECT_NE(common::ReadFile(path).find("[Other]\r\nKey=1\r\n"), std::string::npos);
}

// Closing the window where it opened leaves the file alone (bytes, inode,
// time); moving it writes the file.
TEST(PreviewPlacement, WrittenOnlyWhenAValueChanged)
{
    TempDir dir;
    const std::string path = dir / "PrintImage.ini";
    // Stored with LF endings only; the unchanged case must still count as equal and leave this
    // text as it is.
    const std::string stored = "[Form]\nLeft=5\nTop=6\nWidth=700\nHeight=500\n";
    const struct {
        const char* name;
        WindowPlacement written;
        bool rewritten;
    } cases[] = {
        {"unchanged", {5, 6, 700, 500}, false},
        {"moved", {5, 60, 700, 500}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::WriteFileAtomically(path, stored);
        // Backdated by ten seconds, so a rewrite within the same second still shows a different
        // modification time.
        std::filesystem::last_write_time(
            path, std::filesystem::last_write_time(path) - std::chrono::seconds(10));
        const auto backdated = std::filesystem::last_write_time(path);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        WritePlacement(path, c.written);

        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // A new inode means the file was replaced by a fresh one; the same inode means it was not
        // touched.
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
        EXPECT_EQ(std::filesystem::last_write_time(path) != backdated, c.rewritten);
        EXPECT_EQ(common::ReadFile(path) != stored, c.rewritten);
        // In both cases reading back gives the written values, with the last field true.
        EXPECT_EQ(ReadPlacement(path), (WindowPlacement{c.written.Left, c.written.Top,
                                                        c.written.Width, c.written.Height, true}));
    }
}

TEST(PreviewPlacement, UnusableValuesGiveTheirDefaults)
{
    TempDir dir;
    const std::string path = dir / "PrintImage.ini";
    common::WriteFileAtomically(path, "[Form]\r\nLeft=12\r\nTop=abc\r\nWidth=0\r\nHeight=-5\r\n");
    // Left=12 is kept, Top "abc" falls back to 0, and Width 0 and Height -5 fall back to 680 and
    // 530, so non-positive sizes count as unusable; the last field is then false.
    EXPECT_EQ(ReadPlacement(path), (WindowPlacement{12, 0, 680, 530, false}));
}

TEST(PreviewPlacement, UnwritableFileThrows)
{
    TempDir dir;
    // The parent directory does not exist, so the write cannot be made and IoError is thrown.
    EXPECT_THROW(WritePlacement(dir / "missing/PrintImage.ini", {}), common::IoError);
}

}  // namespace
}  // namespace varenta
