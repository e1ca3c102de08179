// The reading run against the emulated reader over a real socket, with a
// recording stand-in for the window and for Varenta; and over a stand-in
// source of scanned pages, whose rejected cards are set aside.
#include "card_fixture.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "deck_text.h"
#include "reader_emulator.h"
#include "sheet_deck.h"
#include "sheetrun/process.h"
#include "sheetrun/reading_run.h"
#include "marklink/marklink.h"
#include "varenta/core/exit_status.h"
#include "varenta/core/work_lock.h"
#include "varenta/core/subject_files.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace sheetrun {
namespace {

using testing::CardBuilder;
using testing::DeckCard;

// Records every call the reading run makes on its window as one event string in call order, with
// Shift JIS text turned into UTF-8 so the expectations below can be written as plain UTF-8
// literals. RunVarenta acts like Varenta without starting a program: it reads and then removes the
// hand-off file, and answers with a per-card status chosen by the test.
struct RecordingUi : ReadingUi {
    std::vector<std::string> events;  // UTF-8
    // One entry per RunVarenta call, holding the hand-off file's content at that moment; its size
    // also gives the index of the card whose status is returned.
    std::vector<std::string> handOffs;
    std::string handOffPath;
    int delays = 0;
    // Indexed by the order of the varenta calls, not by file number; calls beyond the end of the
    // vector get 0. For example, {0, 1, kNotStarted} makes the second card's varenta end with 1
    // and the third's not start.
    std::vector<int> varentaStatus;  // per card; 0 when not given
    // Holds "" when the variable was unset, so a test can tell the exact card from which the run
    // began to set it.
    std::vector<std::string> skipQueue;  // VARENTA_SKIP_PRINT_QUEUE as each varenta saw it

    void ShowMessage(const std::string& text) override { events.push_back("message " + sjis::ToUtf8(text)); }
    // Only the first line is kept, and the vector must not be empty; in these runs that line is
    // the card's place, such as "1枚目".
    void ShowCardImage(const std::vector<std::string>& lines) override { events.push_back("image " + sjis::ToUtf8(lines[0])); }
    // Runs inside RunVarenta before the hand-off file is read, while the run is still inside that
    // card and holds its working directory; a hook that clears itself runs for the first card
    // only.
    std::function<void()> duringVarenta;
    int RunVarenta() override
    {
        // The event is recorded and the environment captured before the hook and the hand-off
        // read, so a hook sees the same environment the varenta would.
        events.push_back("varenta");
        const char* skip = std::getenv(varenta::kSkipPrintQueueVariable);
        skipQueue.push_back(skip ? skip : "");
        if (duringVarenta)
            duringVarenta();
        handOffs.push_back(common::ReadFile(handOffPath));
        common::RemoveFile(handOffPath);  // as Varenta does
        // After the push, the size minus one is this card's index: the second call gives 1.
        const std::size_t card = handOffs.size() - 1;
        return card < varentaStatus.size() ? varentaStatus[card] : 0;
    }
    void ListCardFailure(const std::string& text) override
    {
        events.push_back("failed " + sjis::ToUtf8(text));
    }
    // Counts the pauses instead of sleeping, so a deck of three cards takes no time and gives
    // three.
    void Delay(int) override { ++delays; }
    bool overwrite = false;  // the examiner's answer to the overwrite question
    // Each question is recorded whatever the answer, so a test can count questions even when the
    // examiner overwrites.
    bool ConfirmOverwrite(const std::string& question) override
    {
        events.push_back("question " + sjis::ToUtf8(question));
        return overwrite;
    }
};

// Each test gets its own temporary directory that serves as the data directory, the emulated
// reader's socket location and the place of the hand-off file CARD.$$$. The working and data
// directories are therefore the same, and the card journal CARD.JNL lands beside the subject
// files.
class ReadingRunTest : public ::testing::Test {
protected:
    testsupport::WorkDir dir;
    std::unique_ptr<emulator::ReaderEmulator> reader;
    varenta::RunState state;
    ReaderSettings settings;
    ReaderTimeouts timeouts;
    RecordingUi ui;

    void SetUp() override
    {
        // The reader is found through MARKLINK_USB_PATH; pointing that pattern at a name with no
        // socket, as none%d does below, is how a test makes the reader impossible to open.
        reader = emulator::ReaderEmulator::ServeSocket(dir / "omr0");
        ::setenv("MARKLINK_USB_PATH", (dir / "omr%d").c_str(), 1);
        state.DataDirectory = dir.path();
        ui.handOffPath = dir / "CARD.$$$";
    }

    // Every call builds a new ReadingRun over the same state, settings and recording window, so
    // events from earlier calls stay in ui unless the test clears them.
    RunEnd RunDeck(const std::string& deck)
    {
        emulator::SheetDeck::Install(*reader, emulator::ParseDeck(deck));
        // The run is built from the fixture's settings and state as they are when RunDeck is
        // called, so changes a test makes to them before the call take effect.
        ReadingRun run(state, settings, ui, ui.handOffPath);
        run.SetTimeouts(timeouts);
        return run.Run();
    }

    // Compares only the end of the emulator's command log; a log shorter than the tail gives false
    // rather than reading before its start.
    bool LastCommandsWere(std::vector<std::string> tail)
    {
        const auto commands = reader->Commands();
        return commands.size() >= tail.size() &&
               std::equal(tail.begin(), tail.end(), commands.end() - static_cast<long>(tail.size()));
    }
};

// Builds a card that decodes cleanly: the file-number digits, the age split into tens and units
// (30 gives 3 and 0), exactly one sex mark, and an answer on every item by item % 3, so item 1 is
// 1, item 2 is 0 and item 3 is -1. GoodAnswers repeats this pattern for the answer file such a
// card produces.
CardBuilder Good(std::vector<int> number, int age, bool male)
{
    CardBuilder card;
    card.FileNumber(number).Age(age / 10, age % 10).Sex(male, !male);
    for (int item = 1; item <= 70; ++item)
        card.Answer(item, item % 3 == 0 ? -1 : item % 3 == 1 ? 1 : 0);
    return card;
}

// A clean stack of three cards: each card is shown, handed to varenta and paused after, and the
// run ends with the stack.
TEST_F(ReadingRunTest, ThreeCardsThenTheEndOfTheStack)
{
    const std::string deck = DeckCard(Good({1}, 25, true)) + DeckCard(Good({0, 2}, 41, false), '5', '3') +
                             DeckCard(Good({3}, 67, true));
    EXPECT_EQ(RunDeck(deck), RunEnd::kStackEnded);
    EXPECT_EQ(ExitStatus(RunEnd::kStackEnded), 0);
    EXPECT_EQ(ui.events, (std::vector<std::string>{"image 1枚目", "varenta", "image 2枚目", "varenta",
                                                   "image 3枚目", "varenta",
                                                   "message シート送りに失敗しました。\r\nすべてのカードを読み取りました（3 枚）。"}));
    // One pause per card read, including the last one before the stack ran out.
    EXPECT_EQ(ui.delays, 3);
    // The hand-off names the subject by its data path without extension, followed by the card's
    // place in the run: 2 for the second card.
    EXPECT_EQ(ui.handOffs[1], sjis::FromUtf8(dir / "2") + "\r\n2\r\n");
    // The remarks file begins with an empty name line, because no name file exists here, and then
    // the age 41 from the second card.
    EXPECT_EQ(common::ReadFile(dir / "2.REM").substr(0, 6), "\r\n41\r\n");
    EXPECT_EQ(common::ReadFile(dir / "2.VRT").substr(0, 8), "FEMALE\r\n");
    EXPECT_TRUE(common::FileExists(dir / "1.VRT"));
    EXPECT_TRUE(common::FileExists(dir / "3.VRT"));
    const auto commands = reader->Commands();
    ASSERT_GE(commands.size(), 3u);
    // The setup commands must come first and in exactly this order.
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 3),
              (std::vector<std::string>{"HU1", "RM1,3", "NC1,12"}));
    // The command log must end with SF and then HU0.
    EXPECT_TRUE(LastCommandsWere({"SF", "HU0"}));
}

TEST_F(ReadingRunTest, ACardWhoseReportFailedIsListedAndTheStackGoesOn)
{
    const std::string deck = DeckCard(Good({1}, 25, true)) + DeckCard(Good({2}, 41, false)) +
                             DeckCard(Good({3}, 67, true));
    // The second card's varenta exits with 1 and the third cannot be started; both count as failed
    // reports but neither stops the stack.
    ui.varentaStatus = {0, 1, kNotStarted};
    emulator::SheetDeck::Install(*reader, emulator::ParseDeck(deck));
    ReadingRun run(state, settings, ui, ui.handOffPath);
    EXPECT_EQ(run.Run(), RunEnd::kStackEnded);
    EXPECT_EQ(ui.events,
              (std::vector<std::string>{
                  "image 1枚目", "varenta", "image 2枚目", "varenta",
                  "failed 2枚目（2）：varenta が報告書を作成できませんでした（終了コード 1）。",
                  "image 3枚目", "varenta",
                  "failed 3枚目（3）：varenta を起動できませんでした。報告書は作成されていません。",
                  "message シート送りに失敗しました。\r\nすべてのカードを読み取りました（3 枚）。",
                  "message 報告書を作成できなかったカードがあります：2枚目（2）、3枚目（3）"}));
    EXPECT_EQ(run.FailedReports(), 2);
    // A stack that ended with failed reports gives 1.
    EXPECT_EQ(ExitStatus(RunEnd::kStackEnded, run.FailedReports()), 1);
    // The way the run stopped outranks the failed reports: a feed failure with one failure still
    // gives 3, not 1.
    EXPECT_EQ(ExitStatus(RunEnd::kFeedFailed, 1), 3);  // how the run stopped stays told
    for (const char* file : {"1.VRT", "2.VRT", "2.REM", "3.VRT"})
        EXPECT_TRUE(common::FileExists(dir / file)) << file;
}

// A varenta whose print service was silent made its report and PDF: the
// card is no failure, the later varentas skip the queue, and the run's end
// names the card once. One whose print queue could not be used (status 4)
// made them too, and changes nothing for the later cards. Every card left
// with only its PDF is named with the PDF in one notice at the end. A
// varenta ended for its time limit is a failed card.
TEST_F(ReadingRunTest, ASilentPrintServiceMakesTheLaterCardsSkipTheQueue)
{
    const std::string deck = DeckCard(Good({1}, 25, true)) + DeckCard(Good({2}, 41, false)) +
                             DeckCard(Good({3}, 67, true)) + DeckCard(Good({4}, 30, false));
    const int silent = static_cast<int>(varenta::ExitStatus::kPrintServiceSilent);
    const int pdfOnly = static_cast<int>(varenta::ExitStatus::kPdfOnly);
    // Per card in order: PDF only, silent print service, time limit, silent print service.
    ui.varentaStatus = {pdfOnly, silent, kTimedOut, silent};
    // The time limit appears in the third card's failure message as 7 seconds.
    settings.varentatimeout = 7;
    ::unsetenv(varenta::kSkipPrintQueueVariable);
    emulator::SheetDeck::Install(*reader, emulator::ParseDeck(deck));
    ReadingRun run(state, settings, ui, ui.handOffPath);
    const RunEnd end = run.Run();
    EXPECT_EQ(end, RunEnd::kStackEnded);
    // The first PDF-only status does not change later cards; the silent status of card 2 makes
    // cards 3 and 4 see "1".
    EXPECT_EQ(ui.skipQueue, (std::vector<std::string>{"", "", "1", "1"}));
    EXPECT_EQ(ui.events,
              (std::vector<std::string>{
                  "image 1枚目", "varenta", "image 2枚目", "varenta", "image 3枚目", "varenta",
                  "failed 3枚目（3）：varenta が 7 秒たっても終わらないため終了させました。報告書は作成されていません。",
                  "image 4枚目", "varenta",
                  "message シート送りに失敗しました。\r\nすべてのカードを読み取りました（4 枚）。",
                  "failed 印刷サービスが応答しないため、2枚目（2）から後のカードは印刷ジョブを送っていません。"
                  "報告書の PDF は各被験者のファイルと同じフォルダーにあります。",
                  "message 報告書を作成できなかったカードがあります：3枚目（3）",
                  "message 印刷できなかったカードがあります。報告書は PDF として保存してあります。"
                  "プリンタの設定を確かめて、PDF を印刷してください：\r\n　1枚目（1）：" +
                      (dir / "1.pdf") + "\r\n　2枚目（2）：" + (dir / "2.pdf") + "\r\n　4枚目（4）：" + (dir / "4.pdf")}));
    // Only the timed-out card 3 is a failed report; cards 1, 2 and 4 end with only their PDF,
    // giving 3, and together these give status 1.
    EXPECT_EQ(run.FailedReports(), 1);
    EXPECT_EQ(run.PdfOnly(), 3);
    EXPECT_EQ(run.Status(end), 1);
    // The variable is the run's: the process has it as before.
    EXPECT_EQ(std::getenv(varenta::kSkipPrintQueueVariable), nullptr);
}

TEST_F(ReadingRunTest, RunsEndWithTheirMessageAndWriteNothingOfABadCard)
{
    // Each case is a deck, the RunEnd expected, the last event shown, and whether HU0 appears
    // among the commands sent.
    struct Case {
        const char* name;
        std::string deck;
        RunEnd end;
        std::string lastEvent;
        bool hopperReturned;
    } cases[] = {
        {"jam", "!jam\n", RunEnd::kFeedFailed, "message シート送りに失敗しました。", true},
        {"double feed after a card", DeckCard(Good({4}, 30, true)) + "!double-feed\n", RunEnd::kFeedFailed,
         "message シート送りに失敗しました。", true},
        {"double-marked items", DeckCard(Good({5}, 30, true).Answer(15, 2).Answer(42, 2)),
         RunEnd::kCardRejected, "message 第 42 項目の[ﾊｲ]と[ｲｲｴ]の両方にマークがあります！", true},
        {"wrong card type", DeckCard(Good({5}, 30, true).Unmark(25, 12)), RunEnd::kCardFatal,
         "message マークカードが違います！ ", false},
        {"age units missing", DeckCard(Good({5}, 30, true).Unmark(10, 10)), RunEnd::kCardFatal,
         "message 年齢欄のマークに欠落があります！", false},
    };
    // The reader and the data directory are reused across cases, so events and the command log are
    // cleared each time; no case may leave files for card 5 or a hand-off file behind.
    for (auto& c : cases) {
        ui.events.clear();
        reader->ClearCommands();
        EXPECT_EQ(RunDeck(c.deck), c.end) << c.name;
        ASSERT_FALSE(ui.events.empty()) << c.name;
        EXPECT_EQ(ui.events.back(), c.lastEvent) << c.name;
        EXPECT_FALSE(common::FileExists(dir / "5.VRT")) << c.name;
        EXPECT_FALSE(common::FileExists(dir / "5.REM")) << c.name;
        EXPECT_FALSE(common::FileExists(ui.handOffPath)) << c.name;
        const auto commands = reader->Commands();
        // Feed failures and rejected cards send HU0; the two fatal card errors do not.
        EXPECT_EQ(std::find(commands.begin(), commands.end(), "HU0") != commands.end(), c.hopperReturned)
            << c.name;
    }
    // A feed failure gives 3, and both a rejected card and a fatal card give 1.
    EXPECT_EQ(ExitStatus(RunEnd::kFeedFailed), 3);
    EXPECT_EQ(ExitStatus(RunEnd::kCardRejected), 1);
    EXPECT_EQ(ExitStatus(RunEnd::kCardFatal), 1);
}

// Scanned pages as the reading run sees them: card after card, each page a
// card of its own (as a folder of scans or a scanner's feeder delivers it).
class PagesSource : public CardSource {
public:
    // Serves the given cards in order, one per page, each marked fully present.
    explicit PagesSource(std::vector<CardBuilder> cards) : cards_(std::move(cards)) {}
    bool Open(ReadingUi&) override { return true; }
    // cardCount starts at 1, so with three cards counts 1 to 3 give cards and count 4 ends the
    // stack.
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi&) override
    {
        // Past the last card the run ends normally, as a reader whose stack ran out.
        if (static_cast<std::size_t>(cardCount) > cards_.size()) {
            end = RunEnd::kStackEnded;
            return Feed::kEnded;
        }
        // The origin, such as "page2.png", is what names the card in failure messages and in the
        // review file.
        card.origin = "page" + std::to_string(cardCount) + ".png";
        // The grid is flattened row by row: row 2, position 1 goes to index kCardPositions. A
        // marked cell gets 9 and an unmarked one 0.
        for (int row = 1; row <= kCardRows; ++row)
            for (int p = 1; p <= kCardPositions; ++p)
                card.marks[static_cast<std::size_t>((row - 1) * kCardPositions + p - 1)] =
                    cards_[static_cast<std::size_t>(cardCount - 1)].Grid().Marked(row, p) ? 9 : 0;
        return Feed::kCard;
    }
    void Stop(bool) override {}
    // With this true, a card the decoding rejects is set aside and the pages go on, unlike the
    // reader run above where a rejected card ends the run.
    bool PagesStandAlone() const override { return true; }

private:
    std::vector<CardBuilder> cards_;
};

TEST_F(ReadingRunTest, ScannedCardsTheDecodingRejectsAreSetAsideAndThePagesGoOn)
{
    // Each case breaks one field of the middle card in a way the decoding rejects, with the text
    // that must name the problem.
    const struct {
        const char* name;
        CardBuilder card;
        std::string problem;
    } cases[] = {
        {"age units missing", Good({5}, 30, true).Unmark(10, 10), "年齢欄のマークに欠落があります！"},
        {"two marks in the units row", Good({5}, 30, true).Digit(10, 4), "年齢欄のマークが正しくありません！"},
        {"no file number", Good({5}, 30, true).Unmark(1, 5), "ファイル名が正しくありません！"},
        {"two marks in a file number row", Good({5}, 30, true).Digit(1, 6),
         "ファイル番号欄のマークが正しくありません！"},
        {"no sex", Good({5}, 30, true).Sex(false, false), "性別欄のマークが正しくありません！"},
        {"item 42 marked yes and no", Good({5}, 30, true).Answer(42, 2),
         "第 42 項目の[ﾊｲ]と[ｲｲｴ]の両方にマークがあります！"},
    };
    // Each case gets a new source of three pages, so the rejected card is always the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.events.clear();
        ui.handOffs.clear();
        PagesSource pages({Good({1}, 25, true), c.card, Good({3}, 67, false)});
        ReadingRun run(state, settings, ui, ui.handOffPath, pages);
        // The run still ends with the stack, but one card set aside makes the status 1.
        EXPECT_EQ(run.Run(), RunEnd::kStackEnded);
        EXPECT_EQ(run.Status(RunEnd::kStackEnded), 1);
        EXPECT_EQ(ui.events,
                  (std::vector<std::string>{
                      "image 1枚目", "varenta", "image 2枚目",
                      "failed 2枚目（page2.png）：" + c.problem + "　このカードは書き出しませんでした。",
                      "image 3枚目", "varenta",
                      "message すべてのページを読み取りました（3 ページ：書き出したカード 2 枚、保留 1 枚、読み取れなかったページ 0 枚）。",
                      "message 書き出さなかったページがあります：2枚目（page2.png）"}));
        EXPECT_FALSE(common::FileExists(dir / "5.VRT"));
        EXPECT_FALSE(common::FileExists(dir / "5.REM"));
        // The third page is still decoded and written after the rejected one: FEMALE, as built.
        EXPECT_EQ(common::ReadFile(dir / "3.VRT").substr(0, 8), "FEMALE\r\n");
        // The review file, read back as UTF-8, must hold a row for the rejected page with its
        // place, its problem and an unreviewed, not-written state.
        EXPECT_NE(sjis::ToUtf8(common::ReadFile(dir / "scan-review.csv"))
                      .find("page2.png,2,,," + c.problem + ",,,未確認（書き出さず）\r\n"),
                  std::string::npos);
    }
}

// A data directory that is a plain file makes the first subject file impossible to create.
TEST_F(ReadingRunTest, UnwritableDataDirectoryStopsTheRunWithTheFileMessage)
{
    // The plain file is created at the path later used as the data directory.
    common::WriteFileAtomically(dir / "plain", "x");
    state.DataDirectory = dir / "plain";
    // The first card fails, so the run stops before the second card.
    EXPECT_EQ(RunDeck(DeckCard(Good({7}, 30, true)) + DeckCard(Good({8}, 30, true))), RunEnd::kFileFailed);
    // The fixed message, then the reason naming the file that could not be made.
    EXPECT_THAT(ui.events.back(), ::testing::StartsWith("message ファイルが作成できません！ \r\nディスク、パス名を確認してください。\n（"));
    // The reason must name 7.VRT, the first file the card needed.
    EXPECT_THAT(ui.events.back(), ::testing::HasSubstr("plain/7.VRT）"));
    // No varenta may start once the card's files could not be made.
    EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "varenta"), 0);
    // The marks query comes last before HU0 is sent.
    EXPECT_TRUE(LastCommandsWere({"MD0", "HU0"}));
}

// Names placed in the working or the data directory: a link or a FIFO
// where the run writes (hand-off file, card journal, the card's files) is
// refused at once with the file message naming it, nothing is written
// through a link and no varenta is started; a huge name file gives only its
// first line.
TEST_F(ReadingRunTest, PlacedLinksFifosAndHugeFilesAreNeitherFollowedNorReadWhole)
{
    // A file outside the directory that a planted link points at; it must read "kept" after every
    // case.
    const std::string outside = dir / "outside";
    struct Case {
        const char* name;
        std::string path;
        bool link;  // else a FIFO
    };
    const Case cases[] = {
        {"hand-off file is a link", ui.handOffPath, true},
        {"hand-off file is a FIFO", ui.handOffPath, false},
        {"card journal is a link", dir / "CARD.JNL", true},
        {"answer file is a FIFO", dir / "7.VRT", false},
        {"remarks file is a FIFO", dir / "7.REM", false},
    };
    // Each case plants one link or FIFO, runs a single card and then removes the planted name and
    // any files the card left, so the next case starts clean.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.events.clear();
        common::WriteFileAtomically(outside, "kept\r\n");
        if (c.link)
            ASSERT_EQ(::symlink(outside.c_str(), c.path.c_str()), 0);
        else
            ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
        // A run that wrote through the link or opened the FIFO would change the outside file or
        // block; the file failure must come first.
        EXPECT_EQ(RunDeck(DeckCard(Good({7}, 30, true))), RunEnd::kFileFailed);
        ASSERT_FALSE(ui.events.empty());
        // The message ends with the name of the planted file, for example CARD.JNL followed by the
        // closing bracket.
        EXPECT_THAT(ui.events.back(), ::testing::HasSubstr(common::FileNameOf(c.path) + "）"));
        EXPECT_EQ(common::ReadFile(outside), "kept\r\n");
        EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "varenta"), 0);
        std::filesystem::remove(c.path);
        for (const char* file : {"7.VRT", "7.REM", "CARD.JNL"})
            std::filesystem::remove(dir / file);
    }

    // The second part: a name file of 2 GiB, of which only the first line may be used.
    ui.events.clear();
    {
        const std::string name = dir / "8.TXT";
        common::WriteFileAtomically(name, "Yamada\r\n");
        // 2LL << 30 is 2147483648 bytes; the file holds "Yamada" and its line end, and the rest
        // reads as zeros.
        ASSERT_EQ(::truncate(name.c_str(), 2LL << 30), 0);  // sparse: the rest reads as zeros
    }
    EXPECT_EQ(RunDeck(DeckCard(Good({8}, 30, true))), RunEnd::kStackEnded);
    // Only the first line of the name file reaches the remarks file.
    EXPECT_EQ(varenta::ReadRemarksLines(dir / "8.REM")[0], "Yamada");
}

TEST_F(ReadingRunTest, ReaderThatCannotBeOpenedOrSetUp)
{
    ::setenv("MARKLINK_USB_PATH", (dir / "none%d").c_str(), 1);
    // No socket exists under the none%d pattern, so the device cannot be opened and no card is
    // asked for.
    EXPECT_EQ(RunDeck(""), RunEnd::kReaderNotReady);
    EXPECT_EQ(ui.events, std::vector<std::string>{"message ＯＭＲデバイスを開けませんでした。"});

    ::setenv("MARKLINK_USB_PATH", (dir / "omr%d").c_str(), 1);
    ui.events.clear();
    reader->Misbehave(emulator::Fault::Nak('1'));  // HU1: result not looked at
    reader->Misbehave(emulator::Fault::Nak('1'));  // RM1,3 refused
    // Opening works this time, but the refused setup step ends the run with the reader not ready.
    EXPECT_EQ(RunDeck(""), RunEnd::kReaderNotReady);
    EXPECT_EQ(ui.events, std::vector<std::string>{"message 読み取り方式の設定に失敗しました。"});
    // A reader that is not ready gives 2.
    EXPECT_EQ(ExitStatus(RunEnd::kReaderNotReady), 2);
}

// A reader that stops answering is given up after the step's own timeout,
// and the message says that the reader did not answer.
TEST_F(ReadingRunTest, ReaderThatDoesNotAnswerIsNamedInTheMessage)
{
    // Small timeouts keep each silent case short.
    timeouts = ReaderTimeouts{200, 200, 200};
    struct Case {
        const char* name;
        const char* before;  // the command after which the reader falls silent
        RunEnd end;
        std::string message;
    } cases[] = {
        {"column count", "RM1,3", RunEnd::kReaderNotReady, "読み取り行数の設定に失敗しました。\r\nマークカードリーダーが応答しません。"},
        {"feed", "NC1,12", RunEnd::kFeedFailed, "シート送りに失敗しました。\r\nマークカードリーダーが応答しません。"},
        {"marks", "SF", RunEnd::kNoMarks, "マークカードリーダーが応答しません。"},
    };
    // Each case silences the reader at a later step, and the step that waits names both that step
    // and the silence in one message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.events.clear();
        // The hook watches every command and silences the reader once the named one arrives.
        reader->OnCommand([&](const std::string& command) {
            if (command == c.before)
                reader->Misbehave(emulator::Fault::Silence());
        });
        EXPECT_EQ(RunDeck(DeckCard(Good({6}, 30, true))), c.end);
        // Cleared so the hook does not act in later cases.
        reader->OnCommand(nullptr);
        EXPECT_EQ(ui.events, std::vector<std::string>{"message " + c.message});
        // No case reaches the point of writing the card's answer file.
        EXPECT_FALSE(common::FileExists(dir / "6.VRT"));
    }
}

TEST_F(ReadingRunTest, CardWithoutItsMarksOrNot25RowsEndsTheRun)
{
    // Builds 24 comma-separated rows of twelve '0' characters, one row fewer than the 25 a card
    // has.
    std::string rows24;
    for (int r = 0; r < 24; ++r)
        rows24 += (r ? "," : "") + std::string(12, '0');
    struct Case {
        const char* name;
        std::function<void()> arrange;  // after the deck of one good card
    } cases[] = {
        {"24 rows",
         [&] {
             // Every marks query is answered with the 24 rows instead of the card's own marks.
             reader->SetHandler("MD", [&](const std::string& command, const emulator::ReplyContext& context) {
                 return context.Answer(command, rows24);
             });
         }},
        {"marks query refused",
         [&] {
             // The refusal is queued when SF arrives, so it answers the MD0 that follows.
             reader->OnCommand([&](const std::string& command) {
                 if (command == "SF")
                     reader->Misbehave(emulator::Fault::Nak('1'));  // for the MD0 that follows
             });
         }},
    };
    // Each case installs a fresh deck of one good card and then changes how the reader answers.
    for (auto& c : cases) {
        ui.events.clear();
        reader->ClearCommands();
        emulator::SheetDeck::Install(*reader, emulator::ParseDeck(DeckCard(Good({6}, 30, true))));
        c.arrange();
        ReadingRun run(state, settings, ui, ui.handOffPath);
        // A missing row and a refused marks query both end the run as a card without marks.
        EXPECT_EQ(run.Run(), RunEnd::kNoMarks) << c.name;
        reader->OnCommand(nullptr);
        EXPECT_EQ(ui.events, std::vector<std::string>{"message マークカードがありません。"}) << c.name;
        EXPECT_FALSE(common::FileExists(dir / "6.VRT")) << c.name;
        // Even then, the run still sends HU0 after the marks query.
        EXPECT_TRUE(LastCommandsWere({"MD0", "HU0"})) << c.name;
    }
}

// The answers Good writes, in item order, so FormatAnswerFile over them equals the answer file
// such a card produces.
std::vector<int> GoodAnswers()
{
    std::vector<int> answers;
    for (int item = 1; item <= 70; ++item)
        answers.push_back(item % 3 == 0 ? -1 : item % 3 == 1 ? 1 : 0);
    return answers;
}

// True when the exact event string was recorded anywhere in the run.
bool Has(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

// A card whose number already holds subject files: the same subject read
// again is written over; anything else is asked (attended) or set aside,
// and the files stay as they were.
TEST_F(ReadingRunTest, ACardOfAnotherSubjectsNumberIsNotWrittenOverUnasked)
{
    // What card 7 writes: male with the Good answers, which is the same subject.
    const std::string ours = varenta::FormatAnswerFile("MALE", GoodAnswers());
    std::vector<int> otherAnswers = GoodAnswers();
    // Index 40 is item 41; 41 % 3 is 2, so its answer 0 becomes 1 and the file differs from card 7
    // in one item.
    otherAnswers[40] = 1 - otherAnswers[40];
    const std::string others = varenta::FormatAnswerFile("MALE", otherAnswers);
    // An answer file with only three answers: unfinished, so it is never the same subject as a
    // full card.
    const std::string unfinished = varenta::FormatAnswerFile("MALE", {1, 1, -1});
    // The name and the note do not matter for the match; the age 30 equals card 7's, so this
    // counts as the same subject.
    const std::string age30 = varenta::FormatRemarks({"Yamada", "30", "note"});
    const std::string age31 = varenta::FormatRemarks({"Sato", "31"});
    // Card 8 follows in each deck to show the run goes on after card 7.
    const std::string card7 = DeckCard(Good({7}, 30, true));
    const std::string card8 = DeckCard(Good({8}, 40, false));
    const std::string setAside =
        "：ファイル番号 7 の被験者ファイルがすでにあり、このカードとは解答・性別・年齢が違うため、"
        "このカードは書き出しませんでした。";
    // Files present before the run, the deck, the examiner's answer, and which card, if any, is
    // set aside.
    struct Case {
        const char* name;
        std::optional<std::string> answerFile, remarksFile;  // 7.VRT, 7.REM before the run
        std::string deck;
        bool overwrite;
        std::string setAsideCard;  // "" when card 7 is written
    } cases[] = {
        {"no files", std::nullopt, std::nullopt, card7 + card8, false, ""},
        {"the same subject read again", ours, age30, card7 + card8, false, ""},
        {"the same subject, no remarks file yet", ours, std::nullopt, card7 + card8, false, ""},
        {"another subject's answers", others, age30, card7 + card8, false, "1枚目（7）"},
        {"the same answers, another age", ours, age31, card7 + card8, false, "1枚目（7）"},
        {"another sex", varenta::FormatAnswerFile("FEMALE", GoodAnswers()), age30, card7 + card8, false, "1枚目（7）"},
        {"a remarks file alone", std::nullopt, age30, card7 + card8, false, "1枚目（7）"},
        {"an unfinished questionnaire", unfinished, age30, card7 + card8, false, "1枚目（7）"},
        {"another subject, and the examiner overwrites", others, age31, card7 + card8, true, ""},
        {"two cards of one number in one run", std::nullopt, std::nullopt,
         card7 + DeckCard(Good({7}, 30, true).Answer(41, -1)) + card8, false, "2枚目（7）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from only the files it plants.
        for (const char* file : {"7.VRT", "7.REM", "8.VRT", "8.REM"})
            std::filesystem::remove(dir / file);
        if (c.answerFile)
            common::WriteFileAtomically(dir / "7.VRT", *c.answerFile);
        if (c.remarksFile)
            common::WriteFileAtomically(dir / "7.REM", *c.remarksFile);
        ui.events.clear();
        ui.overwrite = c.overwrite;
        emulator::SheetDeck::Install(*reader, emulator::ParseDeck(c.deck));
        ReadingRun run(state, settings, ui, ui.handOffPath);
        const RunEnd end = run.Run();
        EXPECT_EQ(end, RunEnd::kStackEnded);
        // A question is asked exactly once when card 7 collides, whether it ends set aside or
        // overwritten; the same subject read again is written without asking.
        const bool collides = !c.setAsideCard.empty() || c.overwrite;
        EXPECT_EQ(std::count_if(ui.events.begin(), ui.events.end(),
                                [](const std::string& e) { return e.rfind("question ", 0) == 0; }),
                  collides ? 1 : 0);
        // Written cases, the overwritten one included, end with card 7's own answers and a
        // replaced remarks file.
        if (c.setAsideCard.empty()) {
            EXPECT_EQ(common::ReadFile(dir / "7.VRT"), ours);
            // The remarks file is replaced: the card's age, no name file.
            EXPECT_EQ(common::ReadFile(dir / "7.REM"), varenta::FormatRemarks({"", "30"}));
            EXPECT_EQ(run.Status(end), 0);
        } else {
            EXPECT_TRUE(Has(ui.events, "question " + c.setAsideCard + "：ファイル番号 7 の被験者ファイルがすでにあり、"
                                        "このカードとは解答・性別・年齢が違います。\r\n別の被験者の記録かもしれません。"
                                        "上書きしますか？"));
            EXPECT_TRUE(Has(ui.events, "failed " + c.setAsideCard + setAside));
            EXPECT_TRUE(Has(ui.events, "message 書き出さなかったページがあります：" + c.setAsideCard));
            EXPECT_EQ(run.NotWritten(), 1);
            EXPECT_EQ(run.Status(end), 1);
            // The files as they were: the earlier subject's, or the first
            // card's of this run.
            const bool oneRun = !c.answerFile && !c.remarksFile;
            const std::optional<std::string> answerFile = oneRun ? ours : c.answerFile;
            const std::optional<std::string> remarksFile = oneRun ? varenta::FormatRemarks({"", "30"}) : c.remarksFile;
            // A file the case did not have must still be missing after the run, as 7.VRT in "a
            // remarks file alone".
            for (const auto& [file, content] : {std::pair{"7.VRT", answerFile}, std::pair{"7.REM", remarksFile}}) {
                ASSERT_EQ(common::FileExists(dir / file), content.has_value()) << file;
                if (content) {
                    EXPECT_EQ(common::ReadFile(dir / file), *content) << file;
                }
            }
        }
        // The run goes on with the next card.
        EXPECT_EQ(common::ReadFile(dir / "8.REM"), varenta::FormatRemarks({"", "40"}));
    }
}

// Thrown from the journal observer to leave the run at a given step, much as a kill would, with
// nothing after that step done.
struct Killed {};

// sheetrun killed at each step of a card (the journal step just recorded,
// nothing after it done): the next run in the working directory makes the
// card's report when its files are whole, or names it; either way it
// counts in the exit status, and the journal is gone when the run ends.
TEST_F(ReadingRunTest, ABatchKilledAtEachStepOfACardIsFinishedOrNamedByTheNextRun)
{
    const std::string finished = "failed 前回の 1枚目（7）：前回の読み取りが途中で終わっていたため、このカードの報告書を作成しました。";
    const std::string notWhole = "failed 前回の 1枚目（7）：前回の読み取りが途中で終わり、被験者ファイルがそろっていません。"
                                 "このカードをもう一度読み取ってください。";
    const std::string journal = dir / "CARD.JNL";
    // The step after which the first run is left, what the next run must tell and first hand over,
    // and its exit status.
    struct Case {
        const char* name;
        std::optional<JournalStep> killedAfter;  // nullopt: no first run
        std::function<void()> afterKill;
        std::string told;       // "" nothing
        bool reported;          // varenta run for card 7 before the stack
        int status;
    } cases[] = {
        {"card read, nothing written", JournalStep::kRead, {}, notWhole, false, 1},
        {"subject written", JournalStep::kWritten, {}, finished, true, 1},
        {"answer file written, remarks file not",
         JournalStep::kWritten, [&] { common::RemoveFile(dir / "7.REM"); }, notWhole, false, 1},
        {"varenta started", JournalStep::kStarted, {}, finished, true, 1},
        {"varenta ended", JournalStep::kEnded, {}, "", false, 0},
        {"a journal that cannot be understood", std::nullopt,
         [&] { common::WriteFileAtomically(journal, "\xFF\r\n"); },
         "failed 前回の読み取りが途中で終わっていますが、記録ファイル " + journal +
             " が読めないため、どのカードかわかりません。最後に読み取ったカードを確認してください。",
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"7.VRT", "7.REM", "8.VRT", "8.REM", "CARD.JNL", "CARD.$$$"})
            std::filesystem::remove(dir / file);
        // The killed run reads cards 7 and 8 but is left during card 7.
        if (c.killedAfter) {
            emulator::SheetDeck::Install(*reader, emulator::ParseDeck(DeckCard(Good({7}, 30, true)) +
                                                                      DeckCard(Good({8}, 40, false))));
            ReadingRun killed(state, settings, ui, ui.handOffPath);
            // The observer is called as each journal step is recorded; throwing at the chosen step
            // leaves the journal naming that step.
            killed.SetJournalObserver([&](JournalStep step) {
                if (step == *c.killedAfter)
                    throw Killed{};
            });
            // The exception passes through Run, so its unwinding must clean up what it set in the
            // environment.
            EXPECT_THROW(killed.Run(), Killed);
            // What the run set for its varentas goes with it.
            EXPECT_EQ(std::getenv(std::string(varenta::kWorkLockVariable).c_str()), nullptr);
            OMR_CloseDevice();  // as the process's end would
            EXPECT_TRUE(common::FileExists(journal));
        }
        // Lets a case damage the state the killed run left, or plant an unreadable journal.
        if (c.afterKill)
            c.afterKill();
        ui.events.clear();
        ui.handOffs.clear();
        // The rest of the stack is fed again.
        emulator::SheetDeck::Install(*reader, emulator::ParseDeck(DeckCard(Good({8}, 40, false))));
        ReadingRun again(state, settings, ui, ui.handOffPath);
        const RunEnd end = again.Run();
        EXPECT_EQ(end, RunEnd::kStackEnded);
        EXPECT_EQ(again.Status(end), c.status);
        if (!c.told.empty()) {
            ASSERT_FALSE(ui.events.empty());
            // When the card is reported, varenta runs before the notice, so the notice is the
            // second event.
            EXPECT_EQ(ui.events[c.reported ? 1 : 0], c.told);
        }
        ASSERT_FALSE(ui.handOffs.empty());
        // A reported card 7 is handed over first, with its place 1 from the killed run; otherwise
        // card 8 comes first as this run's first card.
        EXPECT_EQ(ui.handOffs.front(), c.reported ? sjis::FromUtf8(dir / "7") + "\r\n1\r\n"
                                                  : sjis::FromUtf8(dir / "8") + "\r\n1\r\n");
        // A card whose files are not whole is also listed among the failed reports at the end.
        if (c.told == notWhole) {
            EXPECT_TRUE(Has(ui.events, "message 報告書を作成できなかったカードがあります：前回の 1枚目（7）"));
        }
        EXPECT_TRUE(common::FileExists(dir / "8.REM"));
        // Whatever the journal held, it is removed by the end of the next run.
        EXPECT_FALSE(common::FileExists(journal));
    }
}

// Reads nothing: a run over it only opens, ends and stops.
struct EmptySource : CardSource {
    bool Open(ReadingUi&) override { return true; }
    // Ends the stack on the first call, with no card given.
    Feed Next(int, SourcedCard&, RunEnd& end, ReadingUi&) override
    {
        end = RunEnd::kStackEnded;
        return Feed::kEnded;
    }
    void Stop(bool) override {}
};

// A run holds its working directory: a second run there is refused at
// once and names it; a run in another directory goes; varenta is started
// with the lock's descriptor named.
TEST_F(ReadingRunTest, ASecondRunInTheSameWorkingDirectoryIsRefusedAtOnce)
{
    // A second run with its own state and window, so its messages do not mix with the first run's.
    testsupport::TempDir other;
    EmptySource empty;
    varenta::RunState secondState;
    RecordingUi second;
    std::optional<RunEnd> sameDirectory, otherDirectory;
    std::string lockNamed;
    // Runs during the first card's varenta, while the first run holds its working directory; it
    // clears itself, so the second card does not repeat it.
    ui.duringVarenta = [&] {
        const char* named = std::getenv(std::string(varenta::kWorkLockVariable).c_str());
        lockNamed = named ? named : "";
        // Same hand-off path, therefore the same working directory: refused.
        ReadingRun same(secondState, settings, second, dir / "CARD.$$$", empty);
        sameDirectory = same.Run();
        // A hand-off path in another directory: its run goes to the end.
        ReadingRun elsewhere(secondState, settings, second, other / "CARD.$$$", empty);
        otherDirectory = elsewhere.Run();
        ui.duringVarenta = nullptr;
    };
    EXPECT_EQ(RunDeck(DeckCard(Good({1}, 25, true)) + DeckCard(Good({2}, 26, true))), RunEnd::kStackEnded);
    EXPECT_EQ(sameDirectory, RunEnd::kDirectoryInUse);
    EXPECT_EQ(ExitStatus(RunEnd::kDirectoryInUse), 1);
    ASSERT_FALSE(second.events.empty());
    EXPECT_EQ(second.events.front(), "message 作業フォルダー " + dir.path() +
                                         " は、別のカード読み取り（sheetrun）が使用中です。\n"
                                         "同じフォルダーで二つの読み取りは同時に行えません。"
                                         "その読み取りが終わってから、もう一度実行してください。");
    EXPECT_EQ(otherDirectory, RunEnd::kStackEnded);
    // The first run must set the variable naming the lock for the varentas it starts.
    EXPECT_FALSE(lockNamed.empty());
    // Both cards of the first run were handed over, the second one too.
    EXPECT_EQ(ui.handOffs.size(), 2u);
    // The lock ends with its run.
    EXPECT_EQ(ReadingRun(secondState, settings, second, dir / "CARD.$$$", empty).Run(), RunEnd::kStackEnded);
    // The run removes the variable when it ends, leaving the process's environment as it was.
    EXPECT_EQ(std::getenv(std::string(varenta::kWorkLockVariable).c_str()), nullptr);
}

TEST(Settings, VarentaFileSharedOwnFileForTheWindow)
{
    testsupport::WorkDir dir;
    struct Case {
        const char* name;
        const char* varentaIni;  // nullptr: no file
        // A link to /proc/self/mem takes the place of the own file that cannot be read.
        const char* ownIni;      // nullptr: no file; "" a file that cannot be read
        bool found;
        std::string directory;
        int delaytime;
        std::string readertype;
        int width;
        // The port and rate default to "" and 9600 unless a case gives them.
        std::string port = "";
        int baudrate = 9600;
    } cases[] = {
        {"no varenta.ini: defaults", nullptr, nullptr, false, "", 10000, "KR7700", 540},
        {"values read; Varenta's own window size is not Sheetrun's",
         "[Setup]\r\ndirectory=/subjects\r\n[Reader]\r\ndelaytime=0\r\nreadertype=KR9\r\nport=/dev/ttyUSB1\r\n"
         "baudrate=19200\r\n[Form]\r\nWidth=999\r\n",
         "[Form]\r\nWidth=600\r\n", true, "/subjects", 0, "KR9", 600, "/dev/ttyUSB1", 19200},
        {"negative pause; unreadable own file gives the default window; a rate that is no number",
         "[Reader]\r\ndelaytime=-5\r\nbaudrate=fast\r\n", "", true, "", 0, "KR7700", 540},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own numbered subdirectory, so files from earlier cases are not seen.
        const std::string sub = dir / std::to_string(++n);
        std::filesystem::create_directory(sub);
        if (c.varentaIni)
            common::WriteFileAtomically(sub + "/varenta.ini", c.varentaIni);
        if (c.ownIni && *c.ownIni)
            common::WriteFileAtomically(sub + "/sheetrun.ini", c.ownIni);
        else if (c.ownIni)
            std::filesystem::create_symlink("/proc/self/mem", sub + "/sheetrun.ini");
        varenta::RunState state;
        ReaderSettings reader;
        // Starting from the opposite of the expected value means a throw that left found unset
        // still fails the check.
        bool found = !c.found;
        // An unreadable own file must not throw.
        EXPECT_NO_THROW(found = ReadSheetrunSettings(state, reader, VarentaConfigPath(sub), OwnConfigPath(sub)))
            << c.name;
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(state.DataDirectory, c.directory) << c.name;
        EXPECT_EQ(reader.delaytime, c.delaytime) << c.name;
        EXPECT_EQ(reader.readertype, c.readertype) << c.name;
        EXPECT_EQ(reader.port, c.port) << c.name;
        EXPECT_EQ(reader.baudrate, c.baudrate) << c.name;
        // The window width comes only from sheetrun.ini: 600 when given; otherwise 540, even with
        // Width=999 in varenta.ini.
        EXPECT_EQ(state.form.Width, c.width) << c.name;
    }
}

TEST(Process, ProgramsAreStartedAndTheirEndAwaitedWithoutPolling)
{
    testsupport::WorkDir dir;
    // Writes a shell script with owner read, write and run rights, and returns its path.
    const auto script = [&](const std::string& name, const std::string& body) {
        common::WriteFileAtomically(dir / name, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
        return std::string(dir / name);
    };
    // The working directory's lock: close-on-exec here, open in the program.
    const int lock = ::open((dir / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    // The child learns the descriptor number from this variable; the lock case checks
    // /proc/$$/fd/N in the program.
    const std::string lockVariable(varenta::kWorkLockVariable);
    ::setenv(lockVariable.c_str(), std::to_string(lock).c_str(), 1);
    struct Case {
        const char* name;
        std::string program;
        long long limitMs;
        int status;
        // Most wait calls allowed; waiting through sleep 0.4 in two calls shows the wait wakes at
        // the end, not on a polling tick.
        int mostWaits;  // a wait that polled would wake every few milliseconds
    } cases[] = {
        {"missing program", "/nonexistent/varenta", 0, kNotStarted, 0},
        {"success", "/bin/true", 0, 0, 2},
        {"its exit status comes back", "/bin/false", 0, 1, 2},
        {"a signal's end is 128 + the signal", script("killed", "kill -9 $$"), 0, 128 + 9, 2},
        {"a slow program wakes the wait at its end", script("slow", "sleep 0.4"), 0, 0, 2},
        {"the lock's descriptor is open in the program",
         script("lock", "[ -e /proc/$$/fd/$" + lockVariable + " ] || exit 3"), 0, 0, 2},
        {"past its limit: ended, and said so", script("hangs", "exec sleep 30"), 300, kTimedOut, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int waits = 0;
        const long long start = MonotonicMs();
        // Each call of the wait function is counted and then handed to PollReadable with the
        // descriptor and time given.
        EXPECT_EQ(RunAndWait(c.program, [&](int fd, int ms) { ++waits; PollReadable(fd, ms); }, c.limitMs), c.status);
        EXPECT_LE(waits, c.mostWaits);
        // No case, the hanging one included, may take five seconds; its limit of 300 must end it.
        EXPECT_LT(MonotonicMs() - start, 5000);
    }
    ::unsetenv(lockVariable.c_str());
    ::close(lock);
    // The pause lasts at least its length.
    const long long before = MonotonicMs();
    // The sleeper sleeps only half of what it is asked, so asked for 30 it sleeps 15, and Delay
    // must keep calling it until 30 have passed.
    Delay(30, [](int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000 / 2); });
    EXPECT_GE(MonotonicMs() - before, 30);
    // With no varenta in the given directory, the bare name "varenta" is returned.
    EXPECT_EQ(VarentaProgram("/nonexistent"), "varenta");
}

}  // namespace
}  // namespace sheetrun
