#pragma once
// Writes every byte to a file descriptor, resuming after short writes and
// interrupted calls. Throws IoError(IoOperation::kWrite, path, errno) naming path, the
// file as the caller knows it.
#include <string>
#include <string_view>

namespace common {

void WriteAll(int fd, std::string_view bytes, const std::string& path);

}  // namespace common
