/*
 * Turns raw link bytes into one printable line each and appends it to a file named by the local
 * date. A 256-entry table built at compile time by MakeEntry gives each byte's text, and
 * RenderLogLine puts a timing prefix before the entries. TrafficLog::Write reads the monotonic
 * tick and the local time, then WriteAt works out the gap since the last timed line, looks up the
 * file path again only when the date changes, and passes the line to AppendLine, which opens,
 * writes and closes the file for each line. lastTick_, date_ and filePath_ carry state from one
 * call to the next.
 */
#include "traffic_log.h"

#include "common/program_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marklink {
namespace {

using Entry = std::array<char, 6>;  // at most 5 characters and a terminator

// Indexed by byte value 0x00 to 0x1F; the longest names are five characters, which is why an Entry
// holds six.
constexpr const char* kControlNames[32] = {
    "[NUL]", "[SOH]", "[STX]", "[ETX]", "[EOT]", "[ENQ]", "[ACK]", "[BEL]",
    "[BS]",  "[HT]",  "[LF]",  "[VT]",  "[FF]",  "[CR]",  "[SO]",  "[SI]",
    "[DLE]", "[DC1]", "[DC2]", "[DC3]", "[DC4]", "[NAK]", "[SYN]", "[ETB]",
    "[CAN]", "[EM]",  "[SUB]", "[ESC]", "[FS]",  "[GS]",  "[RS]",  "[US]",
};

constexpr Entry HexEntry(unsigned byte)
{
    constexpr char digits[] = "0123456789abcdef";
    // High nibble, then low nibble: 0xFF gives "[ff]". The two zeros after the bracket end the
    // string.
    return Entry{'[', digits[byte >> 4], digits[byte & 0xF], ']', 0, 0};
}

constexpr Entry MakeEntry(unsigned byte)
{
    // Value-initialised, so the positions after a copied name stay zero and end the string.
    Entry entry{};
    if (byte < 0x20) {
        const char* name = kControlNames[byte];
        for (int i = 0; name[i] != 0; ++i)
            entry[i] = name[i];
    } else if (byte == '[') {
        // Brackets are rewritten so that a literal bracket in the traffic never looks like the
        // start of an entry.
        entry = Entry{'[', '<', ']', 0, 0, 0};
    } else if (byte == ']') {
        entry = Entry{'[', '>', ']', 0, 0, 0};
    } else if (byte <= 0x7E) {
        entry[0] = static_cast<char>(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF && byte != 0xA5) {
        // Half-width katakana of Shift-JIS pass through as they are.
        entry[0] = static_cast<char>(byte);
    } else {
        // Reached for 0x7F, 0x80 to 0xA0, 0xA5 and 0xE0 to 0xFF.
        entry = HexEntry(byte);
    }
    return entry;
}

constexpr std::array<Entry, 256> MakeTable()
{
    std::array<Entry, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
        table[i] = MakeEntry(i);
    return table;
}

// Built at compile time, so LogEntry only indexes it.
constexpr std::array<Entry, 256> kEntries = MakeTable();

void AppendLine(const std::string& path, const std::string& line)
{
    // The log holds every mark of every card read (a subject's number, age,
    // sex and answers), so it is created for its owner only. Whatever else
    // stands at its name (a link, a pipe that would hold the open, a
    // device) is left alone and the line dropped.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kLogFileMode);
    // Any open failure drops the line, including O_NOFOLLOW refusing a symbolic link at the name.
    if (fd < 0)
        return;  // the log never disturbs the traffic it records
    struct stat info{};
    // The check runs on the descriptor already opened, so the object tested is the one written to.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string withEnd = line + "\n";
        // A short or failed write is not retried. O_APPEND puts each line at the current end of
        // the file.
        [[maybe_unused]] ssize_t written = ::write(fd, withEnd.data(), withEnd.size());
    }
    ::close(fd);
}

}  // namespace

std::string_view LogEntry(std::uint8_t byte)
{
    // The view ends at the first zero in the entry: a printable byte gives length 1, and "[CR]"
    // gives length 4.
    return std::string_view(kEntries[byte].data());
}

std::string RenderLogLine(LogKind kind, std::uint32_t elapsedMs, const void* bytes, std::size_t length)
{
    std::string line;
    line.reserve(1024);
    if (kind == LogKind::kUntimed) {
        // Sixteen characters, the same width as a timed prefix.
        line = "[             ];";
    } else {
        char prefix[48];
        const char mark = kind == LogKind::kReceived ? '>' : kind == LogKind::kSent ? '<' : kind == LogKind::kEvent ? '*' : ';';
        // "[+" (2), a 10-wide number (10), "ms]" (3) and the mark (1) add up to 16; for example
        // 1234 received gives "[+      1234ms]>".
        std::snprintf(prefix, sizeof prefix, "[+%10ldms]%c", static_cast<long>(std::min(elapsedMs, kLogElapsedCap)), mark);
        line = prefix;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::size_t rendered = 0;
    // The limit is checked before each byte, so the last entry can go past it: at 1001 characters,
    // a "[ff]" entry brings the total to 1005.
    for (std::size_t i = 0; i < length && rendered < kLogRenderLimit; ++i) {
        std::string_view entry = LogEntry(data[i]);
        line += entry;
        rendered += entry.size();
    }
    return line;
}

std::string LogFileName(const std::optional<std::string>& executableDirectory, const std::tm& localDate)
{
    char date[48];
    // tm_year counts from 1900, so % 100 leaves two digits; tm_mon is zero-based, hence +1.
    std::snprintf(date, sizeof date, "%02d%02d%02d", localDate.tm_year % 100, localDate.tm_mon + 1, localDate.tm_mday);
    if (!executableDirectory)
        return std::string("Log_") + date + ".log";
    // Without a directory the name is relative, so the file lands in the working directory.
    return *executableDirectory + "/marklink_" + date + ".log";
}

std::optional<std::string> ExecutableDirectory()
{
    char path[4096];
    // readlink does not add a terminator; the explicit length is used instead, and one byte of the
    // buffer is held back.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::nullopt;
    std::string executable(path, static_cast<std::size_t>(length));
    auto slash = executable.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    // For an executable directly under "/", slash is 0, and "/" is kept rather than an empty
    // string.
    return executable.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> ChooseLogDirectory(const std::optional<std::string>& executableDirectory,
                                              bool executableDirectoryWritable,
                                              const std::string& stateDirectory)
{
    // When the state directory is unknown, the executable's directory is returned even if it is
    // not writable, and may be nullopt.
    if ((executableDirectory && executableDirectoryWritable) || stateDirectory.empty())
        return executableDirectory;
    return stateDirectory;
}

std::optional<std::string> LogDirectory()
{
    const std::optional<std::string> executable = ExecutableDirectory();
    const bool writable = executable && ::access(executable->c_str(), W_OK) == 0;
    // The folder is created only when the state directory wins; the executable's own directory is
    // never created.
    const std::optional<std::string> chosen =
        ChooseLogDirectory(executable, writable, common::UserStateDirectory());
    // A state folder that cannot be made only costs the log its lines.
    if (chosen && chosen != executable)
        common::MakeDirectories(*chosen);
    return chosen;
}

// findDirectory_ runs only when the first line is written and again when the date changes.
TrafficLog::TrafficLog(DirectoryFinder findDirectory) : findDirectory_(std::move(findDirectory)) {}

void TrafficLog::Write(LogKind kind, const void* bytes, std::size_t length)
{
    // The 64-bit millisecond count is cut to 32 bits; WriteAt's unsigned subtraction keeps the
    // gaps right across the wrap.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // A millisecond tick counter that wraps like a 32-bit one.
    const auto tick = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
    std::time_t wall = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&wall, &local);
    WriteAt(kind, bytes, length, tick, local);
}

void TrafficLog::WriteAt(LogKind kind, const void* bytes, std::size_t length, std::uint32_t tickMs, const std::tm& local)
{
    std::uint32_t elapsed = 0;
    if (kind != LogKind::kUntimed) {
        // Unsigned arithmetic: lastTick_ 0xFFFFFF00 followed by a tickMs of 0x100 gives 0x200 (512
        // ms). The first timed line measures from 0, so it renders the capped raw tick. Untimed
        // lines leave lastTick_ alone.
        elapsed = tickMs - lastTick_;
        lastTick_ = tickMs;
    }
    std::string line = RenderLogLine(kind, elapsed, bytes, length);

    char date[48];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    // An empty filePath_ forces the first lookup. After that the directory is looked up again only
    // when the date changes, so a directory that becomes writable during the day is used from the
    // next date on.
    if (filePath_.empty() || std::strncmp(date, date_, sizeof date_) != 0) {
        std::memcpy(date_, date, sizeof date_ - 1);
        date_[sizeof date_ - 1] = 0;
        filePath_ = LogFileName(findDirectory_(), local);
    }
    // Each line reopens the file, so a file removed between lines is created again.
    AppendLine(filePath_, line);
}

}  // namespace marklink
