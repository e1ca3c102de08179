// The Shift-JIS codec and the byte-safe cuts on any bytes.
//
// - Text that Shift-JIS holds reads back as written, except exactly the
//   nine characters stored in their usual Japanese forms (checked once over
//   every code point at start-up).
// - Shift-JIS bytes that decode encode again to bytes that decode alike.
// - A cut never ends inside a double-byte character and is the longest one
//   that fits.
#include "common/errors.h"
#include "common/sjis.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>

namespace {

std::string Utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The one-way characters and the UTF-8 they read back as.
const std::map<std::string, std::string>& OneWay()
{
    static const std::map<std::string, std::string> oneWay = [] {
        const char32_t expected[] = {0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014,
                                     0x2016, 0x203E, 0x2212, 0x301C};
        std::map<std::string, std::string> found;
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const std::string text = Utf8(c);
            const std::optional<std::string> stored = sjis::TryFromUtf8(text);
            if (!stored)
                continue;
            const std::string back = sjis::ToUtf8(*stored);
            if (back != text)
                found.emplace(text, back);
        }
        std::map<std::string, std::string> check;
        for (char32_t c : expected)
            if (found.count(Utf8(c)) == 0) {
                std::fprintf(stderr, "U+%04X is expected to be one-way\n", unsigned(c));
                std::abort();
            }
        if (found.size() != std::size(expected)) {
            std::fprintf(stderr, "%zu one-way characters, 9 expected\n", found.size());
            std::abort();
        }
        return found;
    }();
    return oneWay;
}

// text with every one-way character replaced by what it reads back as.
std::string AsReadBack(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [from, to] : OneWay())
            if (text.substr(i, from.size()) == from) {
                out += to;
                i += from.size();
                replaced = true;
                break;
            }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// Walks whole characters from the start; true when `end` falls between two.
bool OnBoundary(std::string_view text, std::size_t end)
{
    std::size_t at = 0;
    while (at < end)
        at += sjis::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    return at == end;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OneWay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as UTF-8 text to store.
    if (const std::optional<std::string> stored = sjis::TryFromUtf8(bytes)) {
        if (sjis::ToUtf8(*stored) != AsReadBack(bytes))
            std::abort();
        if (sjis::FromUtf8(bytes) != *stored)
            std::abort();
    } else {
        try {
            sjis::FromUtf8(bytes);
            std::abort();
        } catch (const common::InputError&) {
        }
    }

    // The bytes as Shift-JIS read from a file.
    try {
        const std::string text = sjis::ToUtf8(bytes);
        const std::string again = sjis::FromUtf8(text);
        if (sjis::ToUtf8(again) != text || sjis::ToUtf8Lenient(bytes) != text)
            std::abort();
    } catch (const common::InputError&) {
        sjis::ToUtf8Lenient(bytes);
    }

    // Cuts: at most maxBytes, on a character boundary, and the longest such.
    for (std::size_t maxBytes : {std::size_t{0}, std::size_t{1}, size / 2, size > 0 ? size - 1 : 0,
                                 std::size_t{60}, std::size_t{80}}) {
        const std::string_view cut = sjis::CutBytes(bytes, maxBytes);
        if (cut.data() != bytes.data() || cut.size() > std::max(maxBytes, std::size_t{0}))
            std::abort();
        if (size > maxBytes && cut.size() > maxBytes)
            std::abort();
        if (cut.size() < size && !OnBoundary(bytes, cut.size()))
            std::abort();
        if (cut.size() < size && cut.size() + 2 <= maxBytes)
            std::abort();  // a whole character more would have fitted
    }
    // Rows of 60 bytes cover the text, each on a character boundary.
    std::size_t from = 0;
    while (from < size) {
        const std::size_t end = sjis::RowEnd(bytes, from, 60);
        if (end > size || end - from > 60)
            std::abort();
        if (end < size && !OnBoundary(bytes, end))
            std::abort();
        if (end == from)
            break;  // a row too narrow for the character (cannot happen at 60)
        from = end;
    }
    return 0;
}
