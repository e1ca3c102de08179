/*
 * Installs a new-handler that writes the program name and a fixed message to standard error with
 * plain write calls, then ends the process with _exit(1).
 */
#include "out_of_memory.h"

#include "common/messages.h"

#include <cstring>
#include <new>
#include <unistd.h>

namespace common {

namespace {

const char* programName = "";

void writeAll(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        // A failed or empty write gives up instead of looping forever.
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

[[noreturn]] void outOfMemory()
{
    writeAll(programName);
    writeAll(messages::kOutOfMemory);
    ::_exit(1);
}

}  // namespace

void EndOnOutOfMemory(const char* program)
{
    programName = program;
    std::set_new_handler(outOfMemory);
}

}  // namespace common
