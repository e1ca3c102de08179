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
#include "common/testing/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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
    std::string config = "[Setup]\r\ndirectory=" + data +
                         "\r\nai=ON\r\ngraphic=OFF\r\nconnect=ON\r\n[Reader]\r\ndelaytime=0\r\n";

    Installation()
    {
        for (const auto& d : {install, data, work})
            fs::create_directory(d);
        for (const char* file : {SHEETRUN_PROGRAM, VARENTA_PROGRAM, VARENTA_ITEM_FILE})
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
        const pid_t sheetrun = StartProgram(
            {install + "/sheetrun", "--start"}, work,
            {{"MARKLINK_USB_PATH", tmp / "omr%d"}, {"QT_QPA_PLATFORM", "offscreen"}},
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
