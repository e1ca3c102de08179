#pragma once
// Typed failures shared by every program of the system.
//
// A stage never ends the process itself: it throws one of these and the top
// of the program (the run driver, a form handler, a test) decides what the
// user sees.
#include "common/messages.h"  // ErrorReason

#include <stdexcept>
#include <string>

namespace common {

// What was being done to a file when it failed.
enum class IoOperation { kOpen, kRead, kCreate, kWrite, kClose, kRename, kDelete };

// The operation's English name ("open", "write") for diagnostics.
const char* OperationName(IoOperation operation);

// A file could not be opened, read, written, closed, renamed or deleted.
// what() is an English diagnostic; operation(), path() and error() (an errno
// value, 0 if none applies) let the caller phrase a Japanese message.
class IoError : public std::runtime_error {
public:
    IoError(IoOperation operation, std::string path, int error);
    IoOperation operation() const { return operation_; }
    const std::string& path() const { return path_; }
    int error() const { return error_; }

private:
    IoOperation operation_;
    std::string path_;
    int error_;
};

// Text that should have been a number, or bytes that are not valid in the
// expected encoding.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that cannot pass between UTF-8 and Shift-JIS: a character that
// Shift-JIS cannot hold (kToShiftJis) or bytes that are not Shift-JIS
// (kFromShiftJis). what() is an English diagnostic.
class EncodingError : public InputError {
public:
    enum Direction { kToShiftJis, kFromShiftJis };
    EncodingError(Direction direction, const std::string& diagnostic)
        : InputError(diagnostic), direction_(direction) {}
    Direction direction() const { return direction_; }

private:
    Direction direction_;
};

// Content of a file that the system cannot use. kind() is the file as the
// user knows it ("解答ファイル"), path() the path it was read from, line()
// the line in question (1 for the first; 0 when the file as a whole is
// meant), problem() what is wrong. kind and problem are Japanese (UTF-8);
// what() joins the four.
class ContentError : public InputError {
public:
    ContentError(std::string kind, std::string path, int line, std::string problem);
    const std::string& kind() const { return kind_; }
    const std::string& path() const { return path_; }
    int line() const { return line_; }
    const std::string& problem() const { return problem_; }

private:
    std::string kind_;
    std::string path_;
    int line_;
    std::string problem_;
};

// A limit of a fixed-size table of the run state was violated: a fault of
// the program, never of the user's data.
class InternalError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace common
