// The profile (ini) reader and its write-back on any file: the text reads
// back as it was written, and writing one key gives that key the written
// value while every other key the system reads keeps its value.
//
// Input: one byte choosing the key, one choosing integer or text, then the
// value's bytes up to the first zero byte, then the file.
#include "common/ini_file.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace {

struct Key {
    const char* section;
    const char* key;
};

// Keys the programs read and write back, and a few spelled otherwise.
const Key kKeys[] = {
    {"Setup", "directory"}, {"Setup", "number_of_letters"}, {"Setup", "ai"},
    {"Form", "Left"},       {"Form", "Top"},                {"Form", "Width"},
    {"Form", "Height"},     {"Reader", "port"},             {"Reader", "baudrate"},
    {"Page Design", "onecolumn"}, {"setup", "DIRECTORY"},   {"Form", "left"},
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

bool Writable(std::string_view value)
{
    // A value the writer can keep: one line, no blank at either end (those
    // are trimmed away on reading, as in every profile file).
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    if (!value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                           value.back() == ' ' || value.back() == '\t'))
        return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const Key& target = kKeys[data[0] % kKeyCount];
    const bool integer = (data[1] & 1) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t zero = rest.find('\0');
    const std::string_view value = rest.substr(0, zero);
    const std::string_view file = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);

    common::IniFile ini = common::IniFile::Parse(file);
    const std::string text = ini.Text();
    if (common::IniFile::Parse(text).Text() != text)
        std::abort();

    std::optional<std::string> before[kKeyCount];
    for (std::size_t i = 0; i < kKeyCount; ++i)
        before[i] = ini.Value(kKeys[i].section, kKeys[i].key);

    std::string written;
    if (integer) {
        int number = 0;
        std::memcpy(&number, value.data(), std::min(value.size(), sizeof number));
        ini.WriteInteger(target.section, target.key, number);
        written = std::to_string(number);
    } else {
        if (!Writable(value))
            return 0;
        ini.WriteString(target.section, target.key, value);
        written = std::string(value);
    }

    const common::IniFile reread = common::IniFile::Parse(ini.Text());
    const auto same = [](const char* a, const char* b) { return strcasecmp(a, b) == 0; };
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const std::optional<std::string> now = reread.Value(kKeys[i].section, kKeys[i].key);
        if (same(kKeys[i].section, target.section) && same(kKeys[i].key, target.key)) {
            if (now != written)
                std::abort();
        } else if (now != before[i]) {
            std::abort();
        }
    }
    return 0;
}
