/*
 * Builds the English diagnostics that IoError and ContentError pass to their base classes, while
 * keeping each part as a field so that callers can phrase their own messages.
 */
#include "errors.h"

#include <cerrno>
#include <cstring>

namespace common {

const char* OperationName(IoOperation operation)
{
    switch (operation) {
    case IoOperation::kOpen:
        return "open";
    case IoOperation::kRead:
        return "read";
    case IoOperation::kCreate:
        return "create";
    case IoOperation::kWrite:
        return "write";
    case IoOperation::kClose:
        return "close";
    case IoOperation::kRename:
        return "rename";
    case IoOperation::kDelete:
        return "delete";
    }
    // Reached only for a value outside the enumerators, since every named case returns.
    return "access";
}

namespace {
std::string describe(IoOperation operation, const std::string& path, int error)
{
    std::string text = std::string(OperationName(operation)) + " failed: " + path;
    // An error of 0 adds no strerror text, so (kWrite, "a.txt", 0) gives "write failed: a.txt".
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}
}  // namespace

// The base class is built before the members, so describe reads path before path_ takes it over.
IoError::IoError(IoOperation operation, std::string path, int error)
    : std::runtime_error(describe(operation, path, error)),
      operation_(operation),
      path_(std::move(path)),
      error_(error)
{
}

namespace {
std::string describeContent(const std::string& kind, const std::string& path, int line,
                            const std::string& problem)
{
    std::string text = kind + " " + path;
    if (line > 0)
        text += " line " + std::to_string(line);
    return text + ": " + problem;
}
}  // namespace

ContentError::ContentError(std::string kind, std::string path, int line, std::string problem)
    : InputError(describeContent(kind, path, line, problem)),
      kind_(std::move(kind)),
      path_(std::move(path)),
      line_(line),
      problem_(std::move(problem))
{
}

}  // namespace common
