/*
 * Checks how the program finds its data folder and chooses its settings file. ProgramDataDirectory
 * is tried on a share layout and on a portable folder. The SettingsChoice fixture builds, inside
 * one temporary directory, a bin folder, a share folder holding a shipped varenta.ini, a system
 * folder and a user folder path that does not exist yet, and fills a SettingsPlaces with those
 * paths. Each table case rebuilds that tree, changes it, calls ChooseSettingsFile, and checks the
 * returned path and the file's content. A last test sets HOME and the XDG variables to see how
 * CurrentSettingsPlaces derives the user and system folders.
 */
#include "common/program_files.h"

#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

namespace fs = std::filesystem;

TEST(ProgramDataDirectory, ShareBesideTheProgramsOrTheProgramsOwnDirectory)
{
    testsupport::TempDir tmp;
    fs::create_directories(tmp / "usr/bin");
    fs::create_directories(tmp / "usr/share/varenta");
    fs::create_directories(tmp / "portable");
    // A bin folder whose sibling share/varenta exists maps to that share folder, while a folder
    // without it maps to itself.
    EXPECT_EQ(ProgramDataDirectory(tmp / "usr/bin"), tmp / "usr/share/varenta");
    EXPECT_EQ(ProgramDataDirectory(tmp / "portable"), tmp / "portable");
}

// An installed layout (bin/ and share/varenta/ holding the shipped
// varenta.ini) and a user's configuration folder, all in one temporary
// directory.
class SettingsChoice : public ::testing::Test {
protected:
    // This is also called again for every table case after the tree is removed, so it rebuilds
    // everything. It never creates the user folder, so only the code under test can make it. The
    // system list ends in a path that is never created.
    void SetUp() override
    {
        fs::create_directories(bin);
        fs::create_directories(share);
        fs::create_directories(etc);
        WriteFileAtomically(share + "/varenta.ini", "shipped");
        places.executableDirectory = bin;
        places.dataDirectory = share;
        places.userDirectory = user;
        places.systemDirectories = {etc, tmp / "absent"};
    }

    // Declared before the path members, which are built from it, because members are initialised
    // in declaration order.
    testsupport::TempDir tmp;
    std::string bin = tmp / "usr/bin";
    std::string share = tmp / "usr/share/varenta";
    std::string etc = tmp / "etc/xdg/varenta";
    std::string user = tmp / "home/.config/varenta";
    SettingsPlaces places;
};

TEST_F(SettingsChoice, FileUsedAndItsContentOnFirstStart)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string expected;  // the chosen file
        const char* content;   // what it holds afterwards (nullptr: absent)
        // This is set where the case relies on a 0444 file being unwritable. An effective uid of 0
        // ignores that, so such cases are skipped under root.
        bool needsNonRoot = false;
    } cases[] = {
        {"portable: beside the program, even when missing",
         [&] { places.dataDirectory = bin; }, bin + "/varenta.ini", nullptr},
        {"installed, writable file beside the program",
         [&] { WriteFileAtomically(bin + "/varenta.ini", "beside"); }, bin + "/varenta.ini", "beside"},
        {"installed, read-only file beside the program: the user's copy",
         [&] {
             // Read-only, the file beside the program is passed over, and the user's copy is
             // seeded from the shipped default instead.
             WriteFileAtomically(bin + "/varenta.ini", "beside");
             ::chmod((bin + "/varenta.ini").c_str(), 0444);
         },
         user + "/varenta.ini", "shipped", true},
        {"first start: copied from the shipped default", [] {}, user + "/varenta.ini", "shipped"},
        {"first start: the administrator's file wins",
         [&] { WriteFileAtomically(etc + "/varenta.ini", "site"); }, user + "/varenta.ini", "site"},
        {"later start: the user's file stays as it is",
         [&] {
             // A system file present next to an existing user file shows that the user's file is
             // not overwritten at a later start.
             WriteFileAtomically(etc + "/varenta.ini", "site");
             fs::create_directories(user);
             WriteFileAtomically(user + "/varenta.ini", "mine");
         },
         user + "/varenta.ini", "mine"},
        {"no shipped default: the user's file is made when first saved",
         [&] { RemoveFile(share + "/varenta.ini"); }, user + "/varenta.ini", nullptr},
        {"no home known: beside the program", [&] { places.userDirectory.clear(); },
         bin + "/varenta.ini", nullptr},
        {"configuration folder cannot be made: the shipped default is read",
         [&] {
             fs::create_directories(tmp / "home");
             // Making .config a regular file means the user folder cannot be created under it, so
             // the shipped file in share is returned as it is.
             WriteFileAtomically(tmp / "home/.config", "a file, not a folder");
         },
         share + "/varenta.ini", "shipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue;
        // Removing the three subtrees and calling SetUp again undoes the previous case's files,
        // its chmod and its changes to places.
        fs::remove_all(tmp / "usr");
        fs::remove_all(tmp / "etc");
        fs::remove_all(tmp / "home");
        SetUp();
        c.arrange();
        // With kFromDefault, a missing user file is seeded from the system folder's copy if one
        // exists, and otherwise from the shipped one, as the cases expect.
        const std::string chosen = ChooseSettingsFile(places, "varenta.ini", SettingsSeed::kFromDefault);
        EXPECT_EQ(chosen, c.expected);
        // A null content means the chosen path must not exist after the call.
        if (c.content)
            EXPECT_EQ(ReadFile(chosen), c.content);
        else
            EXPECT_FALSE(FileExists(chosen));
    }
}

TEST_F(SettingsChoice, AFileWithoutDefaultGetsOnlyItsFolder)
{
    // kNone copies nothing. Only the user folder is made, and it must end up with mode 0700.
    const std::string chosen = ChooseSettingsFile(places, "sheetrun.ini", SettingsSeed::kNone);
    EXPECT_EQ(chosen, user + "/sheetrun.ini");
    EXPECT_FALSE(FileExists(chosen));
    struct stat st;
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    // The 0777 mask drops the file-type bits from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The cases show the rules. An absolute XDG_CONFIG_HOME is used with "/varenta" appended.
// Otherwise HOME/.config/varenta is used, or an empty string when neither is set. Relative entries
// in XDG_CONFIG_DIRS are dropped, and an empty or unset list gives /etc/xdg/varenta.
TEST(SettingsPlaces, UserFolderFromTheEnvironment)
{
    struct Case {
        const char* name;
        const char* configHome;  // nullptr: unset
        const char* home;
        const char* configDirs;
        std::string user;
        std::vector<std::string> system;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/x/conf", "/h", nullptr, "/x/conf/varenta", {"/etc/xdg/varenta"}},
        {"HOME when XDG_CONFIG_HOME is unset", nullptr, "/h", "", "/h/.config/varenta", {"/etc/xdg/varenta"}},
        {"a relative XDG_CONFIG_HOME is ignored", "conf", "/h", "/a:rel:/b", "/h/.config/varenta",
         {"/a/varenta", "/b/varenta"}},
        {"neither known", nullptr, nullptr, nullptr, "", {"/etc/xdg/varenta"}},
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    // getenv returns null when HOME is unset, which is saved here as an empty string. After the
    // loop HOME is set back to this value, and both XDG variables are unset.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set("XDG_CONFIG_HOME", c.configHome);
        set("HOME", c.home);
        set("XDG_CONFIG_DIRS", c.configDirs);
        const SettingsPlaces places = CurrentSettingsPlaces();
        EXPECT_EQ(places.userDirectory, c.user);
        EXPECT_EQ(places.systemDirectories, c.system);
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CONFIG_DIRS");
}

}  // namespace
}  // namespace common
