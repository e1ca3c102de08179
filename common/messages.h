#pragma once
// The texts the shared floor shows, in every program (Japanese, UTF-8): the
// reasons for failed system calls, the file larger than its format allows,
// the end for want of memory. Each program's own texts stand in its
// catalogue and build on these.
#include <cstddef>
#include <string>

namespace common {

// The system's reason for a failed file operation in the user's words: no
// such file, permission denied, disk full, read-only file system, is a
// directory, name too long, and a few more; any other error number gets a
// general text with the number. Never the C library's English text.
std::string ErrorReason(int error);

namespace messages {

// The problem of a file larger than its format allows:
// "ファイルが大きすぎます（<maxBytes>バイトまで）".
std::string FileTooLarge(std::size_t maxBytes);

// Written after "<program>" by the new-handler (a plain array: nothing may
// be allocated there).
inline constexpr char kOutOfMemory[] = ": メモリが足りないため終了します。\n";

}  // namespace messages

}  // namespace common
