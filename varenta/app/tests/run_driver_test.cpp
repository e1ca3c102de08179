/*
 * Tests the run driver by scripting the examiner and subject with ScriptedUi, which records each
 * form it is asked to show in `shown` and each message text in `messages`. Each test arranges
 * answer (.VRT), remarks (.REM) and hand-off files under a temporary work directory holding a
 * 70-line item file. It then calls ShowSequence and OkSequence in that order and checks the
 * RunOutcome or ShowResult, the exact order of forms, the state left behind and which files exist
 * afterwards. Attended and unattended hand-off runs and the work-directory lock handed on through
 * an environment variable are covered. The last test checks BasePathFromTypedName on its own.
 */
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/core/messages.h"
#include "varenta/app/run_driver.h"
#include "varenta/core/subject_files.h"
#include "varenta/core/work_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace varenta {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A scripted examiner and subject: records every form and message shown.
class ScriptedUi : public DriverUi {
public:
    // One fixed tag per UI call, in call order; tests compare whole sequences with ElementsAre, so
    // pushing a tag from another override changes every expectation.
    std::vector<std::string> shown;
    // Full message texts in the order shown; tests pass them through sjis::ToUtf8 before matching,
    // so they are kept as handed over.
    std::vector<std::string> messages;
    // Differs from writeAnswers' default MALE, so a test can tell a sex that was asked from one
    // read from an answer file.
    std::string sex = "FEMALE";
    // Returned by PrinterItem: the report tests expect 0 to give ReportTarget::Printer and a "$$$"
    // file, and 1 to give the preview and a "VR.$$$" file.
    int printerItem = 0;
    int recordFormAge = 30;
    int recordFormRefusals = 0;  // times the form closes without an age
    // Stays -1 if the questionnaire never runs; otherwise CurrentItem + 1 when it starts, e.g. 26
    // for a subject with 25 answers.
    int questionnaireStart = -1;
    bool cancelSex = false;     // キャンセル on the sex question
    bool cancelRecord = false;  // キャンセル on the record form

    // Records both a tag and the text, so tests can check where in the sequence a message came as
    // well as what it said.
    void ShowMessage(const std::string& text) override
    {
        shown.push_back("message");
        messages.push_back(text);
    }
    // Returning nullopt is how the scripted subject cancels the sex question.
    std::optional<std::string> AskSex(RunState&) override
    {
        shown.push_back("sex");
        if (cancelSex)
            return std::nullopt;
        return sex;
    }
    void ShowOldFileNotice(RunState&) override { shown.push_back("old file"); }
    void HideMainForm() override { shown.push_back("hide"); }
    // false models cancelling the form; true without setting Age models closing it with no age,
    // which the driver is expected to answer by showing the form again; otherwise the age is set
    // and a remarks file is written from the state.
    bool ShowRecordForm(RunState& state) override
    {
        shown.push_back("record");
        if (cancelRecord)
            return false;
        // Each refusal uses up one count, so recordFormRefusals = 2 yields three "record" entries
        // before the form is accepted.
        if (recordFormRefusals > 0) {
            --recordFormRefusals;
            return true;
        }
        state.Age = recordFormAge;
        WriteRemarksFile(state);
        return true;
    }
    // Checks items[70] against "70 item", the 70th line SetUp writes, which requires the texts to
    // be indexed from 1 with the CR LF dropped.
    void AdministerQuestionnaire(RunState& state, const ItemTexts& items) override
    {
        shown.push_back("questionnaire");
        questionnaireStart = state.CurrentItem + 1;
        EXPECT_EQ(items[70], "70 item");
    }
    void ShowProfile(RunState&) override { shown.push_back("profile"); }
    void ShowPreview(RunState&) override { shown.push_back("preview"); }
    void PrintReport(RunState&) override { shown.push_back("print"); }
    // Not recorded, so busy toggles never appear in the `shown` sequences.
    void SetBusy(bool) override {}
    int PrinterItem() override { return printerItem; }
};

class RunDriverTest : public ::testing::Test {
protected:
    // Writes 70 lines "1 item" … "70 item" with CR LF endings; tests that need a short item file
    // overwrite it afterwards.
    void SetUp() override
    {
        std::string items;
        for (int i = 1; i <= 70; ++i)
            items += std::to_string(i) + " item\r\n";
        common::WriteFileAtomically(itemFile, items);
        std::filesystem::create_directory(dir / "data");
    }

    // Every answer is 1; a count below 70 makes an unfinished subject, and 70 a complete one.
    void writeAnswers(const std::string& base, int count, std::string sex = "MALE")
    {
        common::WriteFileAtomically(base + ".VRT",
                                    FormatAnswerFile(sex, std::vector<int>(count, 1)));
    }
    // The name goes on the first line and the age on the second; the age is a string so
    // non-numeric ages can be written.
    void writeRemarks(const std::string& base, const std::string& age)
    {
        common::WriteFileAtomically(base + ".REM", FormatRemarks({"Name", age}));
    }
    // Uses the fixture's state and UI and ignores what ShowSequence returns, so it suits tests
    // that only check the final outcome.
    RunOutcome run()
    {
        RunDriver driver(state, ui, itemFile);
        driver.ShowSequence();  // a hand-off run presses OK at once; others by hand
        return driver.OkSequence();
    }

    testsupport::WorkDir dir;
    // The item file lives in the temporary directory, so tests can shorten or remove it without
    // touching anything else.
    std::string itemFile = dir / "varenta.TXT";
    RunState state;
    ScriptedUi ui;
};

TEST_F(RunDriverTest, NewSubjectAsksSexRecordsAndAdministersFromItemOne)
{
    state.TypedName = "s01";
    state.DataDirectory = dir / "data";
    // A new subject ends with the questionnaire and no report, so no "$$$" file is expected.
    EXPECT_EQ(run(), RunOutcome::ProgramEnds);
    EXPECT_THAT(ui.shown, ElementsAre("sex", "hide", "record", "questionnaire"));
    EXPECT_EQ(ui.questionnaireStart, 1);
    // A bare typed name is joined to DataDirectory to form the base path.
    EXPECT_EQ(state.BasePath, dir / "data/s01");
    EXPECT_EQ(state.Sex, "FEMALE");
    EXPECT_FALSE(common::FileExists(dir / "data/s01.VRT"));  // the probe left nothing
    EXPECT_FALSE(common::FileExists("$$$"));
}

// A cancelled sex question or record form ends the attempt with nothing
// written and the subject forgotten; OK can be pressed again.
TEST_F(RunDriverTest, CancelledFormsWriteNothingAndForgetTheSubject)
{
    // Each row names which form cancels and the exact forms expected up to that point.
    const struct {
        const char* name;
        bool existing;  // an existing subject with 25 answers and a record
        bool cancelSex, cancelRecord;
        std::vector<std::string> shown;
    } cases[] = {
        {"new subject, sex cancelled", false, true, false, {"sex"}},
        {"new subject, record cancelled", false, false, true, {"sex", "hide", "record"}},
        {"existing subject, record cancelled", true, false, true, {"old file", "hide", "record"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = dir / (std::string("data/") + (c.existing ? "old" : "new"));
        if (c.existing) {
            writeAnswers(base, 25);
            writeRemarks(base, "41");
        }
        const std::string answersBefore = c.existing ? common::ReadFile(base + ".VRT") : "";
        const std::string remarksBefore = c.existing ? common::ReadFile(base + ".REM") : "";
        // A fresh state and UI for each row, so no form, message or field carries over between
        // rows.
        RunState fresh;
        ScriptedUi scripted;
        scripted.cancelSex = c.cancelSex;
        scripted.cancelRecord = c.cancelRecord;
        // The typed name is already a full path, so no DataDirectory is set.
        fresh.TypedName = base;
        RunDriver driver(fresh, scripted, itemFile);
        driver.ShowSequence();
        EXPECT_EQ(driver.OkSequence(), RunOutcome::Cancelled);
        EXPECT_EQ(scripted.shown, c.shown);
        EXPECT_TRUE(scripted.messages.empty());
        // Files exist afterwards only where they existed before, and their bytes must be
        // unchanged.
        EXPECT_EQ(common::FileExists(base + ".VRT"), c.existing);
        EXPECT_EQ(common::FileExists(base + ".REM"), c.existing);
        if (c.existing) {
            EXPECT_EQ(common::ReadFile(base + ".VRT"), answersBefore);
            EXPECT_EQ(common::ReadFile(base + ".REM"), remarksBefore);
        }
        // Each of these reads as the default value, which is what the test calls forgetting the
        // subject.
        EXPECT_EQ(fresh.Sex, "");
        EXPECT_EQ(fresh.Remarks[kNameLine], "");
        EXPECT_EQ(fresh.CurrentItem, 0);
    }
}

TEST_F(RunDriverTest, UnfinishedSubjectContinuesAfterItsLastAnswer)
{
    writeAnswers(dir / "data/s02", 25);
    state.TypedName = dir / "data/s02.txt";  // any typed extension is dropped
    ui.recordFormRefusals = 2;               // the record form repeats until an age is given
    EXPECT_EQ(run(), RunOutcome::ProgramEnds);
    EXPECT_THAT(ui.shown, ElementsAre("old file", "hide", "record", "record", "record",
                                      "questionnaire"));
    // 25 stored answers make the questionnaire start at item 26.
    EXPECT_EQ(ui.questionnaireStart, 26);
    // The directory of the typed path becomes the data directory.
    EXPECT_EQ(state.DataDirectory, dir / "data");
}

TEST_F(RunDriverTest, CompleteSubjectIsReportedToThePrinterWorkFile)
{
    writeAnswers(dir / "data/s03", 70);
    state.TypedName = dir / "data/s03";
    // With the graphic on, the profile is shown before printing.
    state.settings.graphic = Switch::On;
    EXPECT_EQ(run(), RunOutcome::ReportDone);
    EXPECT_THAT(ui.shown, ElementsAre("old file", "hide", "record", "profile", "print"));
    EXPECT_EQ(state.OutputTarget, ReportTarget::Printer);
    EXPECT_TRUE(common::FileExists("$$$"));
    EXPECT_FALSE(common::FileExists("VR.$$$"));
}

TEST_F(RunDriverTest, PreviewTargetShowsThePreviewAndNoGraphicWhenOff)
{
    writeAnswers(dir / "data/s03", 70);
    state.TypedName = dir / "data/s03";
    state.settings.graphic = Switch::Off;
    // Item 1 selects the preview target, so no "print" entry and no "$$$" file are expected.
    ui.printerItem = 1;
    EXPECT_EQ(run(), RunOutcome::ReportDone);
    EXPECT_THAT(ui.shown, ElementsAre("old file", "hide", "record", "preview"));
    EXPECT_TRUE(common::FileExists("VR.$$$"));
    EXPECT_FALSE(common::FileExists("$$$"));
}

TEST_F(RunDriverTest, CompleteSubjectWithAiOffEndsAfterTheRecordForm)
{
    writeAnswers(dir / "data/s04", 70);
    state.TypedName = dir / "data/s04";
    // A complete subject with ai off is expected to stop after the record form, with no report and
    // no message.
    state.settings.ai = false;
    EXPECT_EQ(run(), RunOutcome::ProgramEnds);
    EXPECT_THAT(ui.shown, ElementsAre("old file", "hide", "record"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(common::FileExists("$$$"));
}

TEST_F(RunDriverTest, HandOffRunScoresWithoutAnyQuestionEvenWhenIncomplete)
{
    const std::string base = dir / "data/card1";
    // Only 40 answers, yet the hand-off run still scores and prints.
    writeAnswers(base, 40);
    writeRemarks(base, "23");
    WriteHandOffFile("CARD.$$$", base, 1);
    state.settings.graphic = Switch::Off;
    EXPECT_EQ(run(), RunOutcome::ReportDone);
    EXPECT_THAT(ui.shown, ElementsAre("print"));  // no question, only the printed copy
    // The hand-off file is consumed by the run.
    EXPECT_FALSE(common::FileExists("CARD.$$$"));
    EXPECT_TRUE(state.HandOff);
    EXPECT_EQ(state.BasePath, base);
    // Age and name come from the remarks file and CurrentItem from the 40 stored answers, with no
    // form shown.
    EXPECT_EQ(state.Age, 23);
    EXPECT_EQ(state.Remarks[1], "Name");
    EXPECT_EQ(state.CurrentItem, 40);
    EXPECT_TRUE(common::FileExists("$$$"));
}

// Each row arranges one fatal condition; the driver must return Failed with exactly one message
// that starts with the fixed text.
TEST_F(RunDriverTest, FatalConditionsEndTheProgramWithTheirMessage)
{
    const std::string d = dir.path();
    struct Case {
        const char* name;
        std::function<void(RunState&)> arrange;
        std::string message;
        std::string reason = {};  // the line that says why, after the fixed text
    } cases[] = {
        {"empty name", [](RunState& s) { s.TypedName = ""; }, messages::EmptyFileName()},
        {"name ending in a slash", [&](RunState& s) { s.TypedName = d + "/data/"; },
         messages::EmptyFileName()},
        {"missing directory", [&](RunState& s) { s.TypedName = d + "/nowhere/s"; },
         messages::BadFileName()},
        {"hand-off with a non-numeric age",
         [&](RunState&) {
             // This row works through files rather than state: a complete subject whose remarks
             // age "12a" does not start with a digit.
             writeAnswers(d + "/data/h", 70);
             writeRemarks(d + "/data/h", "12a");
             WriteHandOffFile("CARD.$$$", d + "/data/h", 1);
         },
         messages::UnreadableRemarks(), "備考ファイルの2行目：年齢が数字で始まっていません"},
    };
    for (auto& c : cases) {
        RunState fresh;
        ScriptedUi freshUi;
        c.arrange(fresh);
        RunDriver driver(fresh, freshUi, itemFile);
        driver.ShowSequence();
        EXPECT_EQ(driver.OkSequence(), RunOutcome::Failed) << c.name;
        ASSERT_EQ(freshUi.messages.size(), 1u) << c.name;
        EXPECT_THAT(freshUi.messages[0], ::testing::StartsWith(c.message)) << c.name;
        // With the default empty reason HasSubstr always matches, so only the hand-off row checks
        // the explanatory second line.
        EXPECT_THAT(sjis::ToUtf8(freshUi.messages[0]), HasSubstr(c.reason)) << c.name;
    }
    // Pins the fixed text of UnreadableRemarks, which the rows above match only as a prefix.
    EXPECT_EQ(sjis::ToUtf8(messages::UnreadableRemarks()),
              "ファイルが読めません！ \n\rディスク、パス名を確認してください。");
}

TEST_F(RunDriverTest, HandOffWithMissingRemarksReportsAtShowAndEndsAtOk)
{
    writeAnswers(dir / "data/h", 70);
    WriteHandOffFile("CARD.$$$", dir / "data/h", 1);
    RunDriver driver(state, ui, itemFile);
    // The main form stays, hand-off state set.
    EXPECT_EQ(driver.ShowSequence(), ShowResult::Interactive);
    EXPECT_TRUE(state.HandOff);
    // The missing remarks are reported once at Show; OkSequence is then expected to fail with a
    // message naming h.REM.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(driver.OkSequence(), RunOutcome::Failed);
    EXPECT_THAT(ui.messages.back(), ::testing::StartsWith(messages::UnreadableRemarks()));
    EXPECT_THAT(sjis::ToUtf8(ui.messages.back()), HasSubstr("h.REM"));
}

TEST_F(RunDriverTest, MalformedAnswerFileOrMissingItemFileLeaveTheFormUsable)
{
    // The second line does not hold a number where an answer is expected, so reading fails.
    common::WriteFileAtomically(dir / "data/bad.VRT", "MALE\r\n   1   x\r\n");
    state.TypedName = dir / "data/bad";
    // Abandoned rather than Failed: the main form stays usable and the bad file is left as it was.
    EXPECT_EQ(run(), RunOutcome::Abandoned);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(sjis::ToUtf8(ui.messages[0]), HasSubstr("解答ファイルの2行目"));
    EXPECT_EQ(common::ReadFile(dir / "data/bad.VRT"), "MALE\r\n   1   x\r\n");  // untouched

    // Second half: a complete subject with no item file is also abandoned, naming the item file,
    // and no report file is made.
    common::RemoveFile(itemFile);
    writeAnswers(dir / "data/ok", 70);
    state.TypedName = dir / "data/ok";
    // Only messages are cleared; `shown` and the fixture state carry over from the first half.
    ui.messages.clear();
    EXPECT_EQ(run(), RunOutcome::Abandoned);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(sjis::ToUtf8(ui.messages[0]), HasSubstr("varenta.TXT"));
    EXPECT_FALSE(common::FileExists("$$$"));
}

// The item file is read before the subject sees any of the questionnaire,
// so a short one never leaves a subject with answers that cannot be given.
TEST_F(RunDriverTest, AShortItemFileEndsTheRunBeforeTheQuestionnaire)
{
    // One line short of the 70 items.
    std::string items;
    for (int i = 1; i <= 69; ++i)
        items += std::to_string(i) + " item\r\n";
    common::WriteFileAtomically(itemFile, items);
    state.TypedName = dir / "data/new";
    EXPECT_EQ(run(), RunOutcome::Abandoned);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message gives the count of lines actually found.
    EXPECT_THAT(sjis::ToUtf8(ui.messages[0]), HasSubstr("項目が69行しかありません"));
    EXPECT_THAT(ui.shown, Not(Contains("record")));
    EXPECT_THAT(ui.shown, Not(Contains("questionnaire")));
}

TEST_F(RunDriverTest, HandOffRunEndsOnAFailureSinceNobodyCanPressOkAgain)
{
    const std::string base = dir / "data/card2";
    common::WriteFileAtomically(base + ".VRT", "MALE\r\n   1   x\r\n");
    writeRemarks(base, "23");
    WriteHandOffFile("CARD.$$$", base, 1);
    // The same malformed answer file that leaves an attended run Abandoned makes a hand-off run
    // Failed.
    EXPECT_EQ(run(), RunOutcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(sjis::ToUtf8(ui.messages[0]), HasSubstr("解答ファイルの2行目"));
    EXPECT_EQ(common::ReadFile(base + ".VRT"), "MALE\r\n   1   x\r\n");  // untouched
    EXPECT_FALSE(common::FileExists("$$$"));
}

// Each row writes CARD.$$$ with different contents; the file must be deleted after one
// ShowSequence whatever it held, with exactly one message.
TEST_F(RunDriverTest, AnAttendedHandOffFileIsTakenOnceWhateverItHolds)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;   // part of the message (UTF-8)
        bool handOff;          // the hand-off state the main form is left with
    } cases[] = {
        {"empty", "", "被験者のファイル名がありません", false},
        {"not Shift-JIS", "\x82\xff/x\r\n1\r\n", "シフトJISとして読めない", false},
        {"a subject without files", (dir / "data/none") + "\r\n1\r\n", "none.REM", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::WriteFileAtomically("CARD.$$$", c.bytes);
        RunState fresh;
        ScriptedUi freshUi;
        RunDriver driver(fresh, freshUi, itemFile);
        EXPECT_EQ(driver.ShowSequence(), ShowResult::Interactive);
        EXPECT_FALSE(std::filesystem::exists("CARD.$$$"));
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_THAT(sjis::ToUtf8(freshUi.messages[0]), HasSubstr(c.message));
        EXPECT_EQ(fresh.HandOff, c.handOff);
    }
}

// A hand-off file in a working directory that a reading run holds: read
// only by the varenta that run started (its lock handed on through an
// inherited descriptor); any other varenta leaves it where it is.
TEST_F(RunDriverTest, AHandOffFileOfAnotherReadingRunIsNeitherReadNorRemoved)
{
    const std::string base = dir / "data/card4";
    writeAnswers(base, 70);
    writeRemarks(base, "30");
    // The environment variable through which a varenta learns the descriptor of a lock already
    // held.
    const std::string variable(kWorkLockVariable);
    struct Case {
        const char* name;
        bool unattended;
        bool handedOn;
        ShowResult result;
    } cases[] = {
        {"attended", false, false, ShowResult::Interactive},
        {"unattended", true, false, ShowResult::Failed},
        {"started by the run that holds it", true, true, ShowResult::HandOffRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHandOffFile("CARD.$$$", base, 1);
        // This lock stands for the other reading run that holds the working directory.
        WorkDirectoryLock run;
        ASSERT_EQ(run.Take(""), WorkDirectoryLock::Outcome::kHeld);
        if (c.handedOn)  // what the child of an exec holds: the same open directory
            ::setenv(variable.c_str(), std::to_string(::dup(run.Descriptor())).c_str(), 1);
        RunState fresh;
        ScriptedUi freshUi;
        RunDriver driver(fresh, freshUi, itemFile);
        driver.SetUnattended(c.unattended);
        EXPECT_EQ(driver.ShowSequence(), c.result);
        ::unsetenv(variable.c_str());
        // The hand-off file stays unless the driver was started with the holder's lock.
        EXPECT_EQ(std::filesystem::exists("CARD.$$$"), !c.handedOn);
        EXPECT_EQ(fresh.HandOff, c.handedOn);
        if (c.handedOn) {
            EXPECT_TRUE(freshUi.messages.empty());
        } else {
            ASSERT_EQ(freshUi.messages.size(), 1u);
            EXPECT_EQ(sjis::ToUtf8(freshUi.messages[0]),
                      "作業フォルダー " + dir.path() +
                          " は、別のカード読み取り（sheetrun）が使用中です。\n"
                          "同じフォルダーで二つの読み取りは同時に行えません。"
                          "その読み取りが終わってから、もう一度実行してください。");
        }
        // Removes any leftover hand-off file so the next row starts clean.
        std::filesystem::remove("CARD.$$$");
    }
}

TEST_F(RunDriverTest, AnUnattendedHandOffWithoutAnswerFileEndsInsteadOfAskingTheSex)
{
    const std::string base = dir / "data/card3";
    writeRemarks(base, "23");
    // Same hand-off with only a remarks file, once unattended and once attended.
    for (bool unattended : {true, false}) {
        SCOPED_TRACE(unattended);
        WriteHandOffFile("CARD.$$$", base, 1);
        RunState fresh;
        ScriptedUi freshUi;
        RunDriver driver(fresh, freshUi, itemFile);
        driver.SetUnattended(unattended);
        ASSERT_EQ(driver.ShowSequence(), ShowResult::HandOffRun);
        if (unattended) {
            EXPECT_EQ(driver.OkSequence(), RunOutcome::Failed);
            // Only the message entry: the sex question was never asked.
            EXPECT_TRUE(freshUi.shown == std::vector<std::string>{"message"});
            EXPECT_THAT(sjis::ToUtf8(freshUi.messages[0]), HasSubstr("解答ファイルがありません"));
        } else {
            // Somebody is at the screen: the new subject's sex is asked.
            EXPECT_EQ(driver.OkSequence(), RunOutcome::ReportDone);
            EXPECT_EQ(freshUi.shown.front(), "sex");
        }
    }
}

TEST_F(RunDriverTest, AHandOffFileThatCannotBeDeletedEndsAnUnattendedRun)
{
    // A file that can be read but never deleted, not even by root.
    const std::string undeletable = "/proc/self/comm";
    for (bool unattended : {true, false}) {
        SCOPED_TRACE(unattended);
        RunState fresh;
        ScriptedUi freshUi;
        // The fourth argument replaces the hand-off file path with one that can be read but not
        // deleted.
        RunDriver driver(fresh, freshUi, itemFile, undeletable);
        driver.SetUnattended(unattended);
        // Unattended, an undeletable hand-off file ends the run; attended, the form stays; both
        // give one message naming the path.
        EXPECT_EQ(driver.ShowSequence(),
                  unattended ? ShowResult::Failed : ShowResult::Interactive);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_THAT(sjis::ToUtf8(freshUi.messages[0]), HasSubstr(undeletable));
    }
}

TEST_F(RunDriverTest, AnUnattendedStartWithoutHandOffFileEnds)
{
    RunDriver driver(state, ui, itemFile);
    driver.SetUnattended(true);
    // An unattended start has nothing to do without a hand-off file, so it fails with a message
    // naming CARD.$$$.
    EXPECT_EQ(driver.ShowSequence(), ShowResult::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(sjis::ToUtf8(ui.messages[0]), HasSubstr("CARD.$$$"));
}

TEST(BasePath, FromTypedNames)
{
    // Only the last extension is dropped: "abc.tar.gz" in "/d" gives "/d/abc.tar". A path in the
    // typed name replaces the directory, e.g. "/abc" leaves "/". An empty name, or one ending in a
    // slash, gives an empty base and leaves the directory unchanged.
    struct Case {
        const char* typed;
        const char* directory;
        const char* base;
        const char* directoryAfter;
    } cases[] = {
        {"abc", "/data", "/data/abc", "/data"},
        {"/e/x/abc.txt", "/data", "/e/x/abc", "/e/x"},
        {"abc.tar.gz", "/d", "/d/abc.tar", "/d"},
        {"abc", "", "abc", ""},
        {"sub/abc.VRT", "", "sub/abc", "sub"},
        {"/abc", "/d", "/abc", "/"},
        {"/d/", "/x", "", "/x"},
        {"", "/x", "", "/x"},
    };
    for (const auto& c : cases) {
        std::string directory = c.directory;
        // The directory is an in-out argument, so it is checked after the call.
        EXPECT_EQ(BasePathFromTypedName(c.typed, directory), c.base) << c.typed;
        EXPECT_EQ(directory, c.directoryAfter) << c.typed;
    }
}

}  // namespace
}  // namespace varenta
