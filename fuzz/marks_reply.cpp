// The marks reply ("MD0"/"MD1" payload) into a mark table, then copied into
// a caller's buffer of the size its record gives.
//
// Input: rows and columns of the caller's record (one byte each), then the
// payload. The payload sits in a buffer of exactly its length, so a read
// past it is caught.
#include "mark_tables.h"
#include "state.h"
#include "marklink.h"
#include "protocol.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > marklink::kReceiveBufferSize)
        return 0;
    const std::size_t length = size - 2;
    std::unique_ptr<char[]> payload(new char[length ? length : 1]);
    std::memcpy(payload.get(), data + 2, length);

    marklink::MarkTable table;
    if (!marklink::FillMarkTable(table, payload.get(), static_cast<std::int32_t>(length)))
        return 0;
    if (table.rows < 0 || table.columns < 0 ||
        static_cast<std::int64_t>(table.rows) * table.columns >
            static_cast<std::int64_t>(length) * static_cast<std::int64_t>(length) + 1)
        std::abort();

    OmrMarkInfo info{16, data[0], data[1]};
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(data[0]) * data[1]);
    marklink::CopyMarks(table, info, buffer.empty() ? nullptr : buffer.data());
    if (info.rows != table.rows || info.columns != table.columns)
        std::abort();
    return 0;
}
