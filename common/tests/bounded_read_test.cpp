/*
 * Checks a line reader that caps each line, and a whole-file read that is capped by size, using
 * files written into a temporary directory. The fixture's write helper stores raw bytes under a
 * name and returns the path. Its lines helper drains a BoundedReader opened with links followed,
 * and can also collect the per-line cut flag. The tests compare the reader's line ends with
 * SplitLines, check how an over-long line is shortened, check which non-regular paths the
 * constructor refuses and with which errno, and check that oversized files raise a ContentError.
 */
#include "common/bounded_read.h"
#include "common/errors.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

class BoundedRead : public ::testing::Test {
protected:
    testsupport::TempDir tempDir;

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = tempDir / name;
        // Binary mode keeps CR and LF bytes as given. The temporary stream is destroyed at the end
        // of the statement, so the file is flushed and closed before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The same maxBytes goes to every NextLine call. When cuts is given, it gets one flag per
    // returned line, in step with the result.
    std::vector<std::string> lines(const std::string& path, std::size_t maxBytes,
                                   std::vector<bool>* cuts = nullptr)
    {
        common::BoundedReader reader(path, common::LinkRule::kFollow);
        std::vector<std::string> out;
        std::string line;
        bool cut = false;
        // NextLine overwrites line and cut on each call, and the loop ends on its first false
        // return.
        while (reader.NextLine(line, maxBytes, &cut)) {
            out.push_back(line);
            if (cuts)
                cuts->push_back(cut);
        }
        return out;
    }
};

TEST_F(BoundedRead, LinesEndAsSplitLinesEndsThemWhereverTheBufferBreaks)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A CR LF split over two reads of the buffer must stay one line end.
    const std::string longLine(16383, 'x');
    const Case cases[] = {
        {"empty", ""},
        {"crlf", "a\r\nb\r\n"},
        {"lf and missing end", "a\nb"},
        {"bare cr", "a\rb\r"},
        {"empty lines", "\r\n\r\n"},
        {"mixed", "a\r\rb\n\nc"},
        {"cr lf across buffer", longLine + "\r\nnext\r\n"},
        {"cr at buffer end", longLine + "\rnext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("f", c.bytes);
        // 1 << 20 is 1048576 bytes, which is longer than any line here, so no line is cut and the
        // reader must match SplitLines exactly.
        EXPECT_EQ(lines(path, 1 << 20), common::SplitLines(c.bytes));
    }
}

TEST_F(BoundedRead, ALongLineKeepsItsLimitAndTheRestIsSkipped)
{
    const std::string path = write("f", std::string(100000, 'a') + "\r\nsecond\r\n");
    std::vector<bool> cuts;
    // With a limit of 80, the first line keeps 80 bytes and reports a cut. The other 99920 bytes
    // up to its CR LF are dropped rather than returned as more lines, so "second" comes next,
    // uncut.
    const auto got = lines(path, 80, &cuts);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(80, 'a'));
    EXPECT_EQ(got[1], "second");
    EXPECT_EQ(cuts, (std::vector<bool>{true, false}));
}

TEST_F(BoundedRead, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    const std::string target = write("target", "secret\r\n");
    const std::string link = tempDir / "link";
    const std::string fifo = tempDir / "fifo";
    // The link points to a regular file, so it is refused only under kRefuse, as the last check of
    // this test shows.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        common::LinkRule links;
        int error;
    };
    // Each case must throw IoError from the constructor, reporting kOpen, the path as given, and
    // the errno. A FIFO open that waited for a writer would hang this test.
    const Case cases[] = {
        {"fifo", fifo, common::LinkRule::kFollow, EINVAL},
        {"device", "/dev/zero", common::LinkRule::kFollow, EINVAL},
        {"directory", tempDir.path(), common::LinkRule::kFollow, EISDIR},
        {"refused link", link, common::LinkRule::kRefuse, ELOOP},
        {"missing", tempDir / "none", common::LinkRule::kRefuse, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            common::BoundedReader reader(c.path, c.links);
            ADD_FAILURE() << "opened";
        } catch (const common::IoError& failure) {
            EXPECT_EQ(failure.operation(), common::IoOperation::kOpen);
            EXPECT_EQ(failure.path(), c.path);
            EXPECT_EQ(failure.error(), c.error);
        }
    }
    // The same link under kFollow reads the target's 8 bytes, which are within the 100-byte cap.
    EXPECT_EQ(common::ReadFileUpTo(link, 100, "ファイル", common::LinkRule::kFollow), "secret\r\n");
}

TEST_F(BoundedRead, AFileLargerThanItsFormatIsAContentErrorNamingIt)
{
    const std::string exact = write("exact", std::string(100, 'a'));
    // A file exactly at the limit, 100 bytes against 100, is accepted whole.
    EXPECT_EQ(common::ReadFileUpTo(exact, 100, "解答ファイル", common::LinkRule::kFollow).size(), 100u);
    // A 2 GB sparse file is refused by its size, before anything is read.
    const std::string huge = tempDir / "huge";
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // 2LL << 30 is 2147483648 bytes. Extending with ftruncate writes no data.
        ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);
        ::close(fd);
    }
    // A file one byte over the limit and the sparse file must both give the same ContentError. It
    // carries the kind string passed in, the path, and a problem text that states the 100-byte
    // limit.
    for (const std::string& path : {write("over", std::string(101, 'a')), huge}) {
        SCOPED_TRACE(path);
        try {
            common::ReadFileUpTo(path, 100, "解答ファイル", common::LinkRule::kFollow);
            ADD_FAILURE() << "read";
        } catch (const common::ContentError& failure) {
            EXPECT_EQ(failure.kind(), "解答ファイル");
            EXPECT_EQ(failure.path(), path);
            EXPECT_EQ(failure.problem(), "ファイルが大きすぎます（100バイトまで）");
        }
    }
}

}  // namespace
