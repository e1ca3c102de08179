#include "staged_output.h"

#include "common/write_all.h"

#include <unistd.h>

namespace varenta::table {

namespace {

constexpr std::size_t kFlushSize = 1 << 16;

common::StagedFile Stage(const std::string& path, StagedOutput::Writer writer)
{
    // A table of subjects' names is the owner's alone, like the subject
    // files; a replaced file keeps its permissions.
    if (path == "-")
        return {};
    if (writer == StagedOutput::Writer::kByName)
        return common::StagedFile::ForWriterByName(path);
    return common::StagedFile(path);
}

}  // namespace

StagedOutput::StagedOutput(std::string path, Writer writer)
    : path_(std::move(path)), file_(Stage(path_, writer))
{
}

void StagedOutput::Write(std::string_view bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushSize)
        Flush();
}

void StagedOutput::Flush()
{
    // Taken out of the buffer before writing: bytes whose write failed are
    // never written a second time.
    std::string block;
    block.swap(buffer_);
    if (IsStandardOutput())
        common::WriteAll(STDOUT_FILENO, block, path_);
    else
        file_.Write(block);
}

void StagedOutput::Finish()
{
    Flush();
    if (!IsStandardOutput())
        file_.Finish();
}

void StagedOutput::Commit()
{
    Finish();
    if (!IsStandardOutput())
        file_.Commit();
}

}  // namespace varenta::table
