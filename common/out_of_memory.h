#pragma once
// A program that cannot get memory ends with a Japanese message and status
// 1, never silently (std::bad_alloc escaping to std::terminate would end it
// with SIGABRT and no word). The readers are bounded by their formats
// (bounded_read.h), so this is the last guard, not the usual path.
namespace common {

// Installs a new-handler that writes "<program>: メモリが足りないため終了
// します。" (UTF-8) to standard error and ends the process with status 1.
// Only async-signal-safe calls are made: nothing more is allocated.
// program must outlive the process (a string literal). Called first thing
// in main of every program.
void EndOnOutOfMemory(const char* program);

}  // namespace common
