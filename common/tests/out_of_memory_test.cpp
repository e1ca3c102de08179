#include "common/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An allocation that cannot be met ends the process with status 1 and the
// Japanese message on standard error, never with an abort.
TEST(OutOfMemory, EndsWithStatusOneAndAJapaneseMessage)
{
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        common::EndOnOutOfMemory("varenta");
        volatile std::size_t huge = std::size_t(1) << 62;
        // Called directly, so the allocation cannot be left out.
        void* p = ::operator new(huge);
        ::_exit(p != nullptr ? 0 : 2);
    }
    ::close(err[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(err[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text, "varenta: メモリが足りないため終了します。\n");
}

}  // namespace
