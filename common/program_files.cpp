/*
 * Finds where a program's shipped data and settings live. ProgramDataDirectory climbs from the
 * executable's folder by the build's relative step and falls back to that folder.
 * CurrentSettingsPlaces gathers that folder together with the XDG user and system folders from the
 * environment. ChooseSettingsFile then picks the settings file and may seed it by copying, with
 * MakeDirectories creating the user folder along the way.
 */
#include "common/program_files.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/text_file.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// Set by the build from the install layout (GNUInstallDirs): the step from
// the directory of the programs to the shipped data, and the version.
#ifndef VARENTA_DATA_FROM_BIN
#define VARENTA_DATA_FROM_BIN "../share/varenta"
#endif
#ifndef VARENTA_VERSION
#define VARENTA_VERSION "0.0.0"
#endif

namespace common {
namespace {

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool MakeDirectories(const std::string& path)
{
    // An empty path gives false; a folder that already exists gives true without being touched.
    if (path.empty() || IsDirectory(path))
        return !path.empty();
    const std::string parent = DirectoryOf(path);
    // Parents come first; the parent != path test stops the recursion where DirectoryOf cannot
    // shorten the path any more.
    if (!parent.empty() && parent != path && !MakeDirectories(parent))
        return false;
    // EEXIST still counts as success when a folder is there, for example one made meanwhile by
    // another process; an existing file gives false.
    return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path));
}

std::string UserDirectory(const std::string& xdgValue, const std::string& home,
                          const std::string& homeRelative)
{
    // Relative values are ignored, so an XDG variable set to "cfg" falls back to home.
    if (!xdgValue.empty() && xdgValue.front() == '/')
        return JoinPath(xdgValue, "varenta");
    if (!home.empty() && home.front() == '/')
        return JoinPath(JoinPath(home, homeRelative), "varenta");
    return "";
}

std::string UserStateDirectory()
{
    return UserDirectory(Environment("XDG_STATE_HOME"), Environment("HOME"), ".local/state");
}

const char* VarentaVersion()
{
    return VARENTA_VERSION;
}

std::string ProgramDataDirectory(const std::string& executableDirectory)
{
    // "/usr/bin" and "../share/varenta" give "/usr/share/varenta" (messages
    // name the file without "bin/..").
    std::string base = executableDirectory;
    std::string_view step = VARENTA_DATA_FROM_BIN;
    // Each leading "../" drops one trailing component: "/usr/bin" with "../share/varenta" becomes
    // "/usr" with "share/varenta". The loop stops at "/", at a relative base, or at a base ending
    // in ".." or ".", and any "../" left over stays in the joined path.
    while (step.substr(0, 3) == "../" && base.size() > 1 && base.front() == '/' &&
           FileNameOf(base) != ".." && FileNameOf(base) != ".") {
        base = DirectoryOf(base);
        step.remove_prefix(3);
    }
    const std::string installed = JoinPath(base, std::string(step));
    // Returning the executable's own folder is what ChooseSettingsFile reads as the portable
    // layout.
    return IsDirectory(installed) ? installed : executableDirectory;
}

std::string ProgramDataDirectory()
{
    return ProgramDataDirectory(ExecutableDirectory());
}

SettingsPlaces CurrentSettingsPlaces()
{
    SettingsPlaces places;
    places.executableDirectory = ExecutableDirectory();
    places.dataDirectory = ProgramDataDirectory(places.executableDirectory);
    places.userDirectory = UserDirectory(Environment("XDG_CONFIG_HOME"), Environment("HOME"), ".config");
    std::string dirs = Environment("XDG_CONFIG_DIRS");
    if (dirs.empty())
        dirs = "/etc/xdg";
    std::size_t from = 0;
    // The <= lets an empty last entry be seen; "/a::b:" yields only "/a/varenta", since empty and
    // relative entries are skipped.
    while (from <= dirs.size()) {
        std::size_t colon = dirs.find(':', from);
        if (colon == std::string::npos)
            colon = dirs.size();
        const std::string dir = dirs.substr(from, colon - from);
        if (!dir.empty() && dir.front() == '/')
            places.systemDirectories.push_back(JoinPath(dir, "varenta"));
        from = colon + 1;
    }
    return places;
}

std::string ChooseSettingsFile(const SettingsPlaces& places, const std::string& fileName,
                               SettingsSeed seed)
{
    const std::string beside = JoinPath(places.executableDirectory, fileName);
    const bool portable = places.dataDirectory == places.executableDirectory;
    if (portable || places.userDirectory.empty() ||
        (IsRegularFile(beside) && ::access(beside.c_str(), W_OK) == 0))
        return beside;

    const std::string user = JoinPath(places.userDirectory, fileName);
    // Without seeding, a failure to create the folder is ignored here; it shows only when the
    // program later saves.
    if (seed == SettingsSeed::kNone) {
        MakeDirectories(places.userDirectory);
        return user;
    }
    if (IsRegularFile(user))
        return user;
    std::string source = JoinPath(places.dataDirectory, fileName);
    for (const std::string& dir : places.systemDirectories) {
        if (IsRegularFile(JoinPath(dir, fileName))) {
            source = JoinPath(dir, fileName);
            break;
        }
    }
    if (!IsRegularFile(source)) {
        // Nothing to start from: the program starts with its defaults and
        // creates the file when it first saves.
        MakeDirectories(places.userDirectory);
        return user;
    }
    try {
        // If the user folder cannot be made, or the copy throws IoError, the program reads the
        // default file directly.
        if (!MakeDirectories(places.userDirectory))
            return source;
        WriteFileAtomically(user, ReadFile(source), NewFileAccess::kShared);
        return user;
    } catch (const IoError&) {
        return source;
    }
}

std::string SettingsFilePath(const std::string& fileName, SettingsSeed seed)
{
    return ChooseSettingsFile(CurrentSettingsPlaces(), fileName, seed);
}

}  // namespace common
