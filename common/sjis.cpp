/*
 * Converts between UTF-8 and CP932 through glibc iconv and cuts CP932 text at character
 * boundaries. Every conversion goes through convert. The strict ones throw EncodingError or return
 * nullopt at the first bad byte. The lenient ones put U+FFFD per bad byte, or "?" per bad byte or
 * character. CutBytes and RowEnd only look at lead bytes and convert nothing.
 */
#include "sjis.h"

#include "errors.h"

#include <cerrno>
#include <iconv.h>

namespace sjis {

namespace {

// Converts with glibc iconv. On failure returns false and the offset of the
// offending input byte.
bool convert(const char* to, const char* from, std::string_view in, std::string& out,
             std::size_t& badOffset, bool lenient)
{
    // The converter is opened on every call and closed before each return; when it cannot be
    // opened, InputError is thrown and nothing needs closing.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw common::InputError(std::string("no converter from ") + from + " to " + to);
    out.clear();
    // Four output bytes per input byte plus slack; on E2BIG the buffer doubles and keeps the bytes
    // already written.
    out.resize(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            std::size_t used = static_cast<std::size_t>(outPtr - out.data());
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // Any other error, an invalid byte or an incomplete sequence at the end, writes the
        // replacement and skips exactly one input byte.
        if (lenient) {
            // Show the undecodable byte as U+FFFD and go on after it.
            static const char replacement[] = "\xEF\xBF\xBD";
            if (outLeft < 3) {
                std::size_t used = static_cast<std::size_t>(outPtr - out.data());
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = out.size() - used;
            }
            for (char c : std::string_view(replacement, 3)) {
                *outPtr++ = c;
                --outLeft;
            }
            ++inPtr;
            --inLeft;
            continue;
        }
        // This is the offset of the first byte iconv could not take; the strict callers use it to
        // quote or show that byte.
        badOffset = static_cast<std::size_t>(inPtr - in.data());
        ok = false;
        break;
    }
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    iconv_close(cd);
    return ok;
}

std::string hexByte(unsigned char b)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

}  // namespace

std::string FromUtf8(std::string_view utf8)
{
    std::string out;
    std::size_t bad = 0;
    if (!convert("CP932", "UTF-8", utf8, out, bad, false)) {
        // Name the character that has no CP932 form.
        std::size_t len = 1;
        // The lead byte gives the length of the character to quote: 0xE3 gives 3 bytes, and a
        // continuation byte gives 1. substr clamps a length that runs past the end.
        unsigned char lead = static_cast<unsigned char>(utf8[bad]);
        if (lead >= 0xF0) len = 4;
        else if (lead >= 0xE0) len = 3;
        else if (lead >= 0xC0) len = 2;
        throw common::EncodingError(
            common::EncodingError::kToShiftJis,
            "character not representable in Shift-JIS: \"" + std::string(utf8.substr(bad, len)) +
                "\"");
    }
    return out;
}

std::optional<std::string> TryFromUtf8(std::string_view utf8)
{
    std::string out;
    std::size_t bad = 0;
    if (!convert("CP932", "UTF-8", utf8, out, bad, false))
        return std::nullopt;
    return out;
}

namespace {

// Length in bytes of the well-formed UTF-8 sequence at text[at], 0 if
// there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // Only the lead byte's range and the 10xxxxxx form of the following bytes are checked: bytes
    // E3 81 82 give 3, while bytes C0 80 give 0 because C0 lies outside C2..DF.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

}  // namespace

std::string FromUtf8Lenient(std::string_view utf8)
{
    // Most text converts whole; only on failure is it redone one character at a time.
    if (auto whole = TryFromUtf8(utf8))
        return *whole;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t length = Utf8SequenceLength(utf8, i);
        if (length == 0) {  // a byte that opens no UTF-8 character
            out += '?';
            ++i;
            continue;
        }
        // A well-formed character that iconv still rejects, such as one CP932 lacks, becomes a
        // single "?".
        auto piece = TryFromUtf8(utf8.substr(i, length));
        out += piece ? *piece : "?";
        i += length;
    }
    return out;
}

std::string ToUtf8(std::string_view cp932)
{
    std::string out;
    std::size_t bad = 0;
    if (!convert("UTF-8", "CP932", cp932, out, bad, false))
        throw common::EncodingError(
            common::EncodingError::kFromShiftJis,
            "invalid Shift-JIS byte 0x" + hexByte(static_cast<unsigned char>(cp932[bad])) +
                " at offset " + std::to_string(bad));
    return out;
}

std::string ToUtf8Lenient(std::string_view cp932)
{
    std::string out;
    std::size_t bad = 0;
    convert("UTF-8", "CP932", cp932, out, bad, true);
    return out;
}

std::string_view CutBytes(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = 0;
    while (end < text.size()) {
        // A lead byte is counted together with its trail. With maxBytes 3, the bytes 41 82 A0 82
        // A2 cut to 41 82 A0, because the second pair would end at 5.
        std::size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + width > maxBytes)
            break;
        end += width;
    }
    return text.substr(0, end);
}

std::size_t RowEnd(std::string_view text, std::size_t from, std::size_t rowBytes)
{
    // A start at or past the end gives text.size(), so a loop over the rows ends there.
    if (from >= text.size())
        return text.size();
    return from + CutBytes(text.substr(from), rowBytes).size();
}

}  // namespace sjis
