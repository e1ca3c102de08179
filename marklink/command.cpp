/*
 * Shared steps behind every exported command: run one exchange, record its result as the last
 * error, check the reply and decode its payload. Run, RunText and RunData send the command. Every
 * exchange overwrites State().lastError, even on success. Expect and Malformed also set
 * State().resync when a reply is rejected. Query chains RunText with Expect, and the Set variants
 * turn the exchange result into 1 / 0. A Reply copies the payload length when it is constructed,
 * so it must be created after the exchange whose payload it reads.
 */
#include "command.h"

#include <climits>
#include <cstdarg>
#include <cstring>

#include "marklink.h"
#include "protocol.h"
#include "state.h"

namespace marklink::command {

// The length is copied here and not read again, so a Reply built before an exchange keeps the
// older length.
Reply::Reply()
    : data_(reinterpret_cast<const char*>(State().payload)), length_(State().payloadLength)
{
}

std::int32_t Reply::Number(int offset, int count, bool hexadecimal) const
{
    // No bounds check against length_ happens here; callers rely on an earlier Expect minimum to
    // keep offset + count inside the payload.
    return _OMR_ChangeStringToInt(data_ + offset, count, hexadecimal ? 1 : 0);
}

std::optional<std::int32_t> Reply::Parse(int offset, int count, bool hexadecimal) const
{
    const std::int32_t value = Number(offset, count, hexadecimal);
    // Only INT32_MIN counts as failure; zero and negative results pass through as numbers.
    if (value == INT32_MIN)
        return std::nullopt;
    return value;
}

std::int32_t Refuse(std::int32_t failureValue)
{
    // Only the last error changes: no exchange is made and the resync flag is left as it was.
    State().lastError = OMR_ERR_PARAMETER;
    return failureValue;
}

bool Run(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The va_list is used by exactly one exchange and ended right after it.
    const std::int32_t result = ExchangeV(kReceiveBufferSize, format, args);
    va_end(args);
    // Success stores OMR_NORMAL too, so the last error always describes the latest exchange.
    State().lastError = result;
    return result == OMR_NORMAL;
}

bool RunText(std::string_view text)
{
    const std::int32_t result = ExchangeText(text);
    State().lastError = result;
    return result == OMR_NORMAL;
}

bool RunData(const char* code, const void* data, std::int32_t length)
{
    const std::int32_t result = ExchangeData(code, data, length);
    State().lastError = result;
    return result == OMR_NORMAL;
}

bool Expect(std::int32_t minimumLength, std::string_view echo)
{
    const Reply reply;
    // The echo-size test keeps memcmp inside the payload. A negative length, meaning a reply
    // shorter than its header, fails any nonnegative minimum. For example, Expect(17, "3,") needs
    // 17 payload characters that begin with "3,". An INT_MIN minimum with an empty echo accepts
    // any reply.
    const bool fits = reply.Length() >= minimumLength && reply.Length() >= static_cast<std::int32_t>(echo.size()) &&
                      (echo.empty() || std::memcmp(reply.Data(), echo.data(), echo.size()) == 0);
    if (!fits) {
        State().lastError = OMR_ERR_RESPONSE;
        State().resync = true;
    }
    return fits;
}

std::int32_t Malformed(std::int32_t failureValue)
{
    State().lastError = OMR_ERR_RESPONSE;
    State().resync = true;
    return failureValue;
}

std::int32_t Set(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::int32_t result = ExchangeV(kReceiveBufferSize, format, args);
    va_end(args);
    State().lastError = result;
    // Same steps as Run, but with the integer 1 / 0 that set functions return.
    return result == OMR_NORMAL ? 1 : 0;
}

}  // namespace marklink::command

namespace marklink::command {

std::int32_t SetText(std::string_view text)
{
    return RunText(text) ? 1 : 0;
}

std::int32_t SetData(const char* code, const void* data, std::int32_t length)
{
    return RunData(code, data, length) ? 1 : 0;
}

std::int32_t SetChoice(std::int32_t value, std::initializer_list<Choice> choices)
{
    // The first entry with a matching value wins. A value matching no entry is refused without any
    // exchange.
    for (const Choice& choice : choices) {
        if (choice.value == value)
            return SetText(choice.command);
    }
    return Refuse(0);
}

bool Query(const char* command, std::int32_t minimumLength, std::string_view echo)
{
    // Expect runs only after a successful exchange, so an exchange error is never overwritten by
    // the reply error.
    return RunText(command) && Expect(minimumLength, echo);
}

std::int32_t SwitchQuery(const char* command, std::int32_t minimumLength, int offset)
{
    if (!Query(command, minimumLength))
        return -1;
    const char value = Reply().At(offset);
    // A payload "x,1" with offset 2 gives 1. A character such as "2" there gives -1, but leaves
    // the last error as OMR_NORMAL.
    return value == '1' ? 1 : value == '0' ? 0 : -1;
}

std::int32_t ReplyLength()
{
    // This length counts the echo and the status pairs, so it is larger than Reply::Length by the
    // header size.
    return State().replyLength;
}

void CopyText(char* destination)
{
    const LibraryState& state = State();
    // The destination must hold replyLength bytes, which is more than the payload. A reply length
    // of zero or less leaves it untouched.
    if (state.replyLength > 0)
        std::strncpy(destination, reinterpret_cast<const char*>(state.payload), static_cast<std::size_t>(state.replyLength));
}

std::int32_t CopyPayloadFrom(int offset, void* destination)
{
    const Reply reply;
    // For a 10-byte payload and offset 6, 4 bytes are copied. With an offset at or past the end,
    // or a negative payload length, nothing is written.
    const std::int32_t count = reply.Length() - offset;
    if (count <= 0)
        return 0;
    std::memcpy(destination, reply.Data() + offset, static_cast<std::size_t>(count));
    return count;
}

}  // namespace marklink::command
