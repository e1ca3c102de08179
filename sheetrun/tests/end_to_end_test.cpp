// The whole system on a deck of three cards: the reader emulator as its own
// process on a socket (USB) or a pseudo-terminal (a serial reader named in
// [Reader] port), sheetrun --start unattended (offscreen), and the real
// varenta started by sheetrun for every card, all installed side by side in
// a temporary directory with their own varenta.ini.
#include "card_fixture.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "deck_text.h"
#include "varenta/core/subject_files.h"
#include "varenta/core/work_lock.h"
#include "common/testing/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace sheetrun {
namespace {

using testing::CardBuilder;
using testing::DeckCard;
namespace fs = std::filesystem;

struct Subject {
    std::string number;
    int age;
    bool male;
    CardBuilder card;
    std::vector<int> answers;
};

Subject MakeSubject(std::vector<int> digits, std::string number, int age, bool male, int seed)
{
    Subject s{std::move(number), age, male, {}, std::vector<int>(70, 0)};
    s.card.FileNumber(digits).Age(age >= 10 ? age / 10 : -1, age % 10).Sex(male, !male);
    for (int item = 1; item <= 70; ++item) {
        const int a = (item * seed) % 5 == 0 ? 0 : (item * seed) % 2 == 0 ? 1 : -1;
        s.answers[static_cast<std::size_t>(item - 1)] = a;
        if (a != 0)
            s.card.Answer(item, a);
    }
    return s;
}

using testsupport::StartProgram;
using testsupport::WaitForProgram;

enum class Link { kUsb, kSerial };

// The programs installed side by side in a temporary directory with their
// own varenta.ini, a data directory and a working directory.
struct Installation {
    testsupport::WorkDir tmp;
    std::string install = tmp / "install";
    std::string data = tmp / "data";
    std::string work = tmp / "work";
    // More environment for sheetrun (and the varentas it starts).
    std::vector<std::pair<std::string, std::string>> env;
    std::string config = "[Setup]\r\ndirectory=" + data +
                         "\r\nai=ON\r\ngraphic=OFF\r\nconnect=ON\r\n[Reader]\r\ndelaytime=0\r\n";

    Installation()
    {
        for (const auto& d : {install, data, work})
            fs::create_directory(d);
        for (const char* file : {SHEETRUN_PROGRAM, SCAN_MODULE, VARENTA_PROGRAM, VARENTA_ITEM_FILE})
            fs::copy_file(file, install + "/" + fs::path(file).filename().string());
        common::WriteFileAtomically(install + "/varenta.ini", config);
    }

    // Serves deck from the emulator over the link and runs sheetrun --start
    // on it; the exit status (-1 when it had to be killed) and its standard
    // error.
    std::pair<int, std::string> ReadDeck(const std::string& deck, Link link = Link::kUsb)
    {
        common::WriteFileAtomically(tmp / "deck.txt", deck);
        std::vector<std::string> emulatorArgs{READER_EMULATOR_PROGRAM, "--deck", tmp / "deck.txt"};
        if (link == Link::kUsb) {
            emulatorArgs.push_back("--socket");
            emulatorArgs.push_back(tmp / "omr0");
        } else {
            emulatorArgs.push_back("--pty");
        }
        const pid_t emulator =
            StartProgram(emulatorArgs, tmp.path(), {}, tmp / "emulator.out", tmp / "emulator.err");
        // The emulator prints where it serves (the socket, or the
        // pseudo-terminal's serial side) once it is ready.
        std::string where;
        for (int i = 0; i < 100 && where.find('\n') == std::string::npos; ++i) {
            ::usleep(50000);
            where = common::FileExists(tmp / "emulator.out") ? common::ReadFile(tmp / "emulator.out") : "";
        }
        EXPECT_NE(where.find('\n'), std::string::npos) << common::ReadFile(tmp / "emulator.err");
        if (link == Link::kSerial && where.find('\n') != std::string::npos) {
            where.erase(where.find('\n'));
            common::WriteFileAtomically(install + "/varenta.ini",
                                        config + "port=" + where + "\r\nbaudrate=38400\r\n");
        }
        std::vector<std::pair<std::string, std::string>> sheetrunEnv{{"MARKLINK_USB_PATH", tmp / "omr%d"},
                                                                     {"QT_QPA_PLATFORM", "offscreen"}};
        sheetrunEnv.insert(sheetrunEnv.end(), env.begin(), env.end());
        const pid_t sheetrun = StartProgram({install + "/sheetrun", "--start"}, work, sheetrunEnv,
                                            tmp / "sheetrun.out", tmp / "sheetrun.err");
        const int status = WaitForProgram(sheetrun, 120);
        ::kill(emulator, SIGTERM);
        WaitForProgram(emulator, 10);
        return {status, common::ReadFile(tmp / "sheetrun.err")};
    }
};

void ThreeCardsBecomeThreeScoredSubjects(Link link)
{
    Installation inst;
    const std::string& data = inst.data;
    const std::string& work = inst.work;

    Subject subjects[] = {
        MakeSubject({1, 0, 1}, "101", 19, true, 1),
        MakeSubject({0, 0, 1, 0, 2}, "102", 34, false, 3),
        MakeSubject({2, -1, 0, 0, 3}, "2003", 7, false, 7),
    };
    std::string deck = "# three subjects\n";
    for (const auto& s : subjects)
        deck += DeckCard(s.card) + "\n";
    const std::string name = sjis::FromUtf8("鈴木一郎");
    common::WriteFileAtomically(data + "/101.TXT", name + "\r\n");

    const auto [status, err] = inst.ReadDeck(deck, link);
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(err.find("シート送りに失敗しました。"), std::string::npos) << err;
    EXPECT_NE(err.find("すべてのカードを読み取りました（3 枚）。"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(work + "/CARD.$$$"));
    EXPECT_TRUE(fs::exists(work + "/$$$"));  // the last subject's printer work file

    for (const auto& s : subjects) {
        const std::string base = data + "/" + s.number;
        SCOPED_TRACE(base);
        EXPECT_EQ(common::ReadFile(base + ".VRT"),
                  varenta::FormatAnswerFile(s.male ? "MALE" : "FEMALE", s.answers));
        std::vector<std::string> remarks(10);
        remarks[0] = s.number == "101" ? name : "";
        remarks[1] = std::to_string(s.age);
        EXPECT_EQ(common::ReadFile(base + ".REM"), varenta::FormatRemarks(remarks));
        for (const char* suffix : {".RAW", ".ZSC", ".AIM"}) {
            ASSERT_TRUE(common::FileExists(base + suffix)) << suffix;
            EXPECT_FALSE(common::ReadFile(base + suffix).empty()) << suffix;
        }
    }
}

TEST(EndToEnd, ACardWhoseReportFailsIsListedAndTheRunGoesOnAndEndsWithOne)
{
    Installation inst;
    Subject subjects[] = {
        MakeSubject({1, 0, 1}, "101", 19, true, 1),
        MakeSubject({0, 0, 1, 0, 2}, "102", 34, false, 3),
        MakeSubject({2, -1, 0, 0, 3}, "2003", 7, false, 7),
    };
    std::string deck;
    for (const auto& s : subjects)
        deck += DeckCard(s.card) + "\n";
    // The second subject's raw score file cannot be written: its report fails.
    fs::create_directory(inst.data + "/102.RAW");

    const auto [status, err] = inst.ReadDeck(deck);
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("2枚目（102）：varenta が報告書を作成できませんでした（終了コード 1）。"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("報告書を作成できなかったカードがあります：2枚目（102）\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("シート送りに失敗しました。"), std::string::npos) << err;
    // The failed card's own files are written and sound; the cards after it
    // are read and reported.
    EXPECT_EQ(common::ReadFile(inst.data + "/102.VRT"),
              varenta::FormatAnswerFile("FEMALE", subjects[1].answers));
    for (const char* suffix : {".RAW", ".ZSC", ".AIM"})
        EXPECT_TRUE(common::FileExists(inst.data + "/2003" + suffix)) << suffix;
    EXPECT_FALSE(fs::exists(inst.work + "/CARD.$$$"));
}

// A shared data directory: a card whose number is another subject's is set
// aside and listed, a planted link as a name file is not read, and the run
// goes on and ends with 1.
TEST(EndToEnd, AnotherSubjectsFilesAndAPlantedNameFileLinkAreLeftAlone)
{
    Installation inst;
    Subject subjects[] = {
        MakeSubject({1, 0, 1}, "101", 19, true, 1),
        MakeSubject({0, 0, 1, 0, 2}, "102", 34, false, 3),
        MakeSubject({2, -1, 0, 0, 3}, "2003", 7, false, 7),
    };
    std::string deck;
    for (const auto& s : subjects)
        deck += DeckCard(s.card) + "\n";
    const std::string theirs = varenta::FormatAnswerFile("MALE", std::vector<int>(70, 1));
    const std::string theirRemarks = varenta::FormatRemarks({"Sato", "52"});
    common::WriteFileAtomically(inst.data + "/102.VRT", theirs);
    common::WriteFileAtomically(inst.data + "/102.REM", theirRemarks);
    common::WriteFileAtomically(inst.tmp / "private", "not a name\r\n");
    fs::create_symlink(inst.tmp / "private", inst.data + "/101.TXT");

    const auto [status, err] = inst.ReadDeck(deck);
    EXPECT_EQ(status, 1) << err;
    for (const std::string& line : {
             "1枚目（101）：名前ファイル " + inst.data +
                 "/101.TXT はシンボリックリンクか通常のファイルではないため、読みませんでした（氏名は空欄です）。",
             std::string("2枚目（102）：ファイル番号 102 の被験者ファイルがすでにあり、このカードとは解答・性別・年齢が違うため、"
                         "このカードは書き出しませんでした。"),
             std::string("書き出さなかったページがあります：2枚目（102）"),
         })
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_EQ(common::ReadFile(inst.data + "/102.VRT"), theirs);
    EXPECT_EQ(common::ReadFile(inst.data + "/102.REM"), theirRemarks);
    EXPECT_FALSE(common::FileExists(inst.data + "/102.RAW"));
    EXPECT_EQ(common::ReadFile(inst.data + "/101.REM"), varenta::FormatRemarks({"", "19"}));
    for (const char* base : {"/101", "/2003"})
        EXPECT_TRUE(common::FileExists(inst.data + base + ".ZSC")) << base;
}

// A working directory that a live run holds: a second sheetrun there ends
// at once with a message naming it and touches nothing; one in another
// working directory reads its cards.
TEST(EndToEnd, ASecondRunInAWorkingDirectoryThatARunHoldsIsRefused)
{
    Installation inst;
    const Subject subject = MakeSubject({1, 0, 1}, "101", 19, true, 1);
    varenta::WorkDirectoryLock live;
    ASSERT_EQ(live.Take(inst.work), varenta::WorkDirectoryLock::Outcome::kHeld);
    common::WriteFileAtomically(inst.work + "/CARD.$$$", "the live run's card\r\n1\r\n");

    const auto [status, err] = inst.ReadDeck(DeckCard(subject.card));
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("作業フォルダー " + inst.work + " は、別のカード読み取り（sheetrun）が使用中です。"),
              std::string::npos)
        << err;
    EXPECT_FALSE(common::FileExists(inst.data + "/101.VRT"));
    EXPECT_EQ(common::ReadFile(inst.work + "/CARD.$$$"), "the live run's card\r\n1\r\n");

    inst.work = inst.tmp / "work2";
    fs::create_directory(inst.work);
    const auto [elsewhere, elsewhereErr] = inst.ReadDeck(DeckCard(subject.card));
    EXPECT_EQ(elsewhere, 0) << elsewhereErr;
    EXPECT_TRUE(common::FileExists(inst.data + "/101.ZSC"));
}

// sheetrun killed (SIGKILL) while a card's varenta runs: the next run in
// the working directory makes that card's report before its own cards,
// tells so and ends with 1.
TEST(EndToEnd, ABatchKilledWhileACardsVarentaRunsIsFinishedByTheNextRun)
{
    Installation inst;
    Subject subjects[] = {
        MakeSubject({1, 0, 1}, "101", 19, true, 1),
        MakeSubject({0, 0, 1, 0, 2}, "102", 34, false, 3),
    };
    // A varenta that kills the sheetrun that started it.
    const std::string varenta = inst.install + "/varenta";
    fs::rename(varenta, inst.tmp / "varenta.real");
    common::WriteFileAtomically(varenta, "#!/bin/sh\nkill -9 $PPID\n");
    ::chmod(varenta.c_str(), 0755);
    const auto [killed, killedErr] = inst.ReadDeck(DeckCard(subjects[0].card) + DeckCard(subjects[1].card));
    EXPECT_EQ(killed, 128 + SIGKILL) << killedErr;
    EXPECT_TRUE(common::FileExists(inst.work + "/CARD.JNL"));
    EXPECT_FALSE(common::FileExists(inst.data + "/101.ZSC"));

    fs::remove(varenta);
    fs::rename(inst.tmp / "varenta.real", varenta);
    const auto [status, err] = inst.ReadDeck(DeckCard(subjects[1].card));
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("前回の 1枚目（101）：前回の読み取りが途中で終わっていたため、このカードの報告書を作成しました。"),
              std::string::npos)
        << err;
    for (const char* base : {"/101", "/102"})
        EXPECT_TRUE(common::FileExists(inst.data + base + ".ZSC")) << base;
    EXPECT_FALSE(common::FileExists(inst.work + "/CARD.JNL"));
    EXPECT_FALSE(common::FileExists(inst.work + "/CARD.$$$"));
}

// A run over the reader needs none of the scan libraries: the scan module
// lies beside sheetrun, yet neither sheetrun nor the varentas it starts
// load it, OpenCV, SANE or poppler (the dynamic loader's own account).
TEST(EndToEnd, AReaderRunLoadsNoScanLibrary)
{
    Installation inst;
    inst.env = {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", inst.tmp / "loaded"}};
    const auto [status, err] = inst.ReadDeck(DeckCard(MakeSubject({1, 0, 1}, "101", 19, true, 1).card));
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(common::FileExists(inst.data + "/101.ZSC"));
    // One account per process: loaded.PID.
    std::string loaded;
    int processes = 0;
    for (const auto& entry : fs::directory_iterator(inst.tmp.path()))
        if (entry.path().filename().string().rfind("loaded.", 0) == 0) {
            loaded += common::ReadFile(entry.path().string());
            ++processes;
        }
    EXPECT_GE(processes, 2);  // sheetrun and varenta
    EXPECT_NE(loaded.find("libQt6Widgets"), std::string::npos);
    EXPECT_NE(loaded.find("libmarklink"), std::string::npos);
    for (const char* library : {"libsheetrun-scan", "libopencv", "libsane", "libpoppler", "libgdal", "libtiff"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library;
}

TEST(EndToEnd, ThreeCardsOverUsbBecomeThreeScoredSubjects)
{
    ThreeCardsBecomeThreeScoredSubjects(Link::kUsb);
}

TEST(EndToEnd, ThreeCardsOverASerialLineBecomeThreeScoredSubjects)
{
    ThreeCardsBecomeThreeScoredSubjects(Link::kSerial);
}

}  // namespace
}  // namespace sheetrun
