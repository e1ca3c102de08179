/*
 * Drives Questionnaire through a scripted QuestionnaireUi and checks what the subject was shown
 * and the answer file written to a temporary directory. ScriptedSubject records every call and
 * answers each item showing from a script that also receives how often that item was shown before,
 * so one lambda can answer the first pass, a return by 戻る and the repeat pass differently. The
 * fixture gives each test a fresh subject path and sex, and AnswerFileBytes builds the exact bytes
 * a run is expected to leave. The cases cover the first pass, the repeat pass of undecided items,
 * 戻る, interruption, an unwritable answer file, progress counts and the fixed texts.
 */
#include "varenta/administration/questionnaire.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/administration/administration_texts.h"
#include "varenta/core/subject_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace varenta {
namespace {

// A subject at the screen: answers each showing by a script and records
// everything shown.
class ScriptedSubject : public QuestionnaireUi {
public:
    // Called with the view and how often this item has been shown before.
    std::function<ItemChoice(const ItemView&, int earlierShowings)> script;
    // What ConfirmInterruption answers; DeclinedInterruptionShowsTheSameItemAgain sets it false to
    // expect the item shown again.
    bool confirmInterruption = true;

    // Every view in the order shown, returns and repeats included, so when the first pass runs to
    // the end, indices from 70 on are repeat-pass showings.
    std::vector<ItemView> shown;
    std::vector<std::string> messages;
    std::vector<std::string> confirmations;
    std::vector<std::string> endTexts;
    // Call counts; AllAnsweredYesOrNo expects each to be 1.
    int backdrops = 0;
    int instructions = 0;

    void ShowBackdrop() override { ++backdrops; }
    void ShowInstruction() override { ++instructions; }
    ItemChoice ShowItem(const ItemView& view) override
    {
        shown.push_back(view);
        // Post-increment: an item's first showing passes 0, its second 1, and so on, counted
        // across both passes.
        return script(view, showings_[view.item]++);
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool ConfirmInterruption(const std::string& text) override
    {
        confirmations.push_back(text);
        return confirmInterruption;
    }
    void ShowEndMessage(const std::string& text) override { endTexts.push_back(text); }

    std::vector<int> ShownItems() const
    {
        std::vector<int> items;
        for (const ItemView& v : shown)
            items.push_back(v.item);
        return items;
    }

private:
    // Per item number, how often ShowItem has seen it; operator[] starts a missing item at 0.
    std::map<int, int> showings_;
};

// Item i reads "i statement i"; AllAnsweredYesOrNo expects item 1's first row to be "statement 1",
// without the leading number.
ItemTexts ItemList()
{
    ItemTexts items;
    for (int i = 1; i <= kItemCount; ++i)
        items[i] = std::to_string(i) + " statement " + std::to_string(i);
    return items;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The answer file as the examiner's next run must find it.
std::string AnswerFileBytes(const std::string& sex, const std::vector<int>& answers)
{
    std::string line;
    for (int a : answers)
        line += a == 1 ? "   1" : a == -1 ? "  -1" : "   0";
    return sex + "\r\n" + line + "\r\n";
}

// Odd items are answered はい and even ones いいえ; CodeOf gives the matching file code, so item 3 is 1
// and item 4 is -1.
ItemChoice YesOrNo(int item) { return item % 2 ? ItemChoice::Yes : ItemChoice::No; }
int CodeOf(int item) { return item % 2 ? 1 : -1; }

class QuestionnaireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own temporary directory; the sex becomes the answer file's first
        // line.
        state.BasePath = dir / "subject";
        state.Sex = "FEMALE";
    }

    void Run()
    {
        // A new Questionnaire per call over the same state, subject and items; every scripted run
        // must end, whether completed or interrupted.
        Questionnaire questionnaire(state, subject, items);
        questionnaire.AdministerQuestionnaire();
        EXPECT_TRUE(questionnaire.Ended());
    }

    std::string AnswerFile() const { return common::ReadFile(AnswerPath(state.BasePath)); }

    testsupport::TempDir dir;
    RunState state;
    ScriptedSubject subject;
    ItemTexts items = ItemList();
};

TEST_F(QuestionnaireTest, AllAnsweredYesOrNo)
{
    subject.script = [](const ItemView& v, int) { return YesOrNo(v.item); };
    Run();

    EXPECT_EQ(subject.backdrops, 1);
    EXPECT_EQ(subject.instructions, 1);
    // With nothing undecided each item comes once, in order, and no repeat pass follows.
    EXPECT_EQ(subject.ShownItems(), Range(1, 70));  // no repeat pass
    EXPECT_EQ(subject.shown[0].rows[0], "statement 1");
    // 戻る is disabled on item 1 and enabled from item 2.
    EXPECT_FALSE(subject.shown[0].backEnabled);
    EXPECT_TRUE(subject.shown[1].backEnabled);
    EXPECT_TRUE(subject.shown[69].interruptEnabled);
    EXPECT_TRUE(subject.messages.empty());
    EXPECT_EQ(subject.endTexts, std::vector<std::string>{texts::CompleteEndText()});

    std::vector<int> expected;
    for (int i = 1; i <= 70; ++i)
        expected.push_back(CodeOf(i));
    EXPECT_EQ(AnswerFile(), AnswerFileBytes("FEMALE", expected));
    // One save per item answered in this run.
    EXPECT_EQ(state.SaveCount, 70);
}

struct UndecidedCase {
    const char* name;
    std::vector<int> undecided;
    // Whether UndecidedMessage is expected; the cases expect it with five undecided items and not
    // with four.
    bool warned;
};

class UndecidedTest : public QuestionnaireTest,
                      public ::testing::WithParamInterface<UndecidedCase> {};

TEST_P(UndecidedTest, RepeatsEveryUndecidedItemOnce)
{
    const UndecidedCase& c = GetParam();
    std::set<int> undecided(c.undecided.begin(), c.undecided.end());
    // The last undecided item answers ？ on every later showing, the others いいえ; in the Four case
    // item 70 ends at 0 and items 3, 17 and 40 at -1.
    const int stubborn = c.undecided.back();  // answers "？" again
    subject.script = [&](const ItemView& v, int earlier) {
        if (earlier == 0)
            return undecided.count(v.item) ? ItemChoice::Undecided : ItemChoice::Yes;
        return v.item == stubborn ? ItemChoice::Undecided : ItemChoice::No;
    };
    Run();

    // After all 70 items the repeat pass shows each undecided item once, in ascending order; the
    // item answered ？ again is not shown a third time.
    EXPECT_EQ(subject.ShownItems(), Concat(Range(1, 70), c.undecided));
    // 中断 is disabled on every repeat showing.
    for (std::size_t i = 70; i < subject.shown.size(); ++i)
        EXPECT_FALSE(subject.shown[i].interruptEnabled) << "repeat of item " << subject.shown[i].item;
    EXPECT_EQ(subject.messages, c.warned ? std::vector<std::string>{texts::UndecidedMessage()}
                                         : std::vector<std::string>{});

    std::vector<int> expected(70, 1);
    for (int item : c.undecided)
        expected[static_cast<std::size_t>(item - 1)] = item == stubborn ? 0 : -1;
    EXPECT_EQ(AnswerFile(), AnswerFileBytes("FEMALE", expected));
    EXPECT_EQ(subject.endTexts, std::vector<std::string>{texts::CompleteEndText()});
}

INSTANTIATE_TEST_SUITE_P(Cases, UndecidedTest,
                         ::testing::Values(UndecidedCase{"Four", {3, 17, 40, 70}, false},
                                           UndecidedCase{"Five", {1, 3, 17, 40, 70}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestionnaireTest, BackShowsThePreviousItemOnceBetweenAnswers)
{
    // Item 10's first showing presses 戻る, item 9 comes back and is changed to いいえ, then item 10
    // comes again: showings 1 to 10, 9, then 10 to 70.
    subject.script = [](const ItemView& v, int earlier) {
        if (v.item == 10 && earlier == 0)
            return ItemChoice::Back;
        if (v.item == 9 && earlier == 1)
            return ItemChoice::No;  // the subject changes their mind
        return ItemChoice::Yes;
    };
    Run();

    EXPECT_EQ(subject.ShownItems(), Concat(Concat(Range(1, 10), {9}), Range(10, 70)));
    const ItemView& nineAgain = subject.shown[10];
    // 戻る is disabled on the item brought back, so only one step back is possible before the next
    // answer; it is enabled again on item 10.
    EXPECT_FALSE(nineAgain.backEnabled);
    EXPECT_TRUE(subject.shown[11].backEnabled);
    // Only the item brought back shows its earlier answer.
    EXPECT_EQ(nineAgain.earlier, ItemChoice::Yes);
    for (std::size_t i = 0; i < subject.shown.size(); ++i)
        if (i != 10)
            EXPECT_FALSE(subject.shown[i].earlier.has_value()) << "showing " << i;

    std::vector<int> expected(70, 1);
    // Index 8 is item 9, changed to いいえ.
    expected[8] = -1;
    EXPECT_EQ(AnswerFile(), AnswerFileBytes("FEMALE", expected));
}

struct RepeatBackCase {
    const char* name;
    std::vector<int> undecided;
    int stillUndecided;  // answered "？" again on its first repeat (0: none)
    // The repeat-pass item on which 戻る is pressed, once.
    int backAt;
    // The item expected on the showing right after that 戻る.
    int shownNext;
};

class RepeatPassBackTest : public QuestionnaireTest,
                           public ::testing::WithParamInterface<RepeatBackCase> {};

TEST_P(RepeatPassBackTest, BackReturnsOnlyToAnUndecidedItem)
{
    const RepeatBackCase& c = GetParam();
    std::set<int> undecided(c.undecided.begin(), c.undecided.end());
    // Keeps 戻る to one press; when 戻る brings the same item back, the script would otherwise press
    // it on every showing.
    bool wentBack = false;
    subject.script = [&](const ItemView& v, int earlier) {
        if (earlier == 0)
            return undecided.count(v.item) ? ItemChoice::Undecided : ItemChoice::Yes;
        // earlier counts first-pass showings too, so 1 here is an item's first repeat showing.
        if (v.item == c.backAt && !wentBack) {
            wentBack = true;
            EXPECT_TRUE(v.backEnabled);
            return ItemChoice::Back;
        }
        // stillUndecided answers ？ on its first repeat showing and いいえ on any later one, so every
        // undecided item ends at -1.
        if (v.item == c.stillUndecided && earlier == 1)
            return ItemChoice::Undecided;
        return ItemChoice::No;
    };
    Run();

    std::vector<int> repeat = subject.ShownItems();
    // Drops the 70 first-pass showings; the first-pass script never presses 戻る, so exactly 70 come
    // first.
    repeat.erase(repeat.begin(), repeat.begin() + 70);
    auto at = std::find(repeat.begin(), repeat.end(), c.backAt);
    ASSERT_NE(at, repeat.end());
    ASSERT_NE(at + 1, repeat.end());
    EXPECT_EQ(*(at + 1), c.shownNext);
    // Maps the position in the repeat list back to an index in shown by adding the 70 dropped
    // showings.
    const ItemView& next = subject.shown[static_cast<std::size_t>(70 + (at + 1 - repeat.begin()))];
    EXPECT_FALSE(next.backEnabled);
    // Whether the item before or the same one: it still stands at "？".
    EXPECT_EQ(next.earlier, ItemChoice::Undecided);
    for (int item : c.undecided)  // every undecided item was answered in the end
        EXPECT_EQ(state.Answers[item], -1) << "item " << item;
}

// On item 1, 戻る shows item 1 again; from item 6 it goes to 5 only while 5 still stands at ？; with
// 5 answered in this pass, or item 8 answered in the first, the same item comes again.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatPassBackTest,
    ::testing::Values(
        // Item 1 undecided; 戻る is still enabled by the first pass's last answer.
        RepeatBackCase{"OnItemOne", {1}, 0, 1, 1},
        RepeatBackCase{"ToTheItemBeforeStillUndecided", {5, 6}, 5, 6, 5},
        RepeatBackCase{"NotToTheItemBeforeAnsweredNow", {5, 6}, 0, 6, 6},
        RepeatBackCase{"NotToAnItemAnsweredInTheFirstPass", {5, 9}, 0, 9, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestionnaireTest, ConfirmedInterruptionSavesTheItemsBeforeAndTheNextRunGoesOn)
{
    // Item 30 is answered, then the subject steps back to it and interrupts:
    // only items 1 to 29 are kept.
    subject.script = [](const ItemView& v, int earlier) {
        // Item 31 presses 戻る, so item 30 comes a second time and interrupts; the confirmed
        // interruption keeps only the items before the one on screen.
        if (v.item == 31)
            return ItemChoice::Back;
        if (v.item == 30 && earlier == 1)
            return ItemChoice::Interrupt;
        return YesOrNo(v.item);
    };
    Run();

    EXPECT_EQ(subject.ShownItems(), Concat(Range(1, 31), {30}));
    EXPECT_EQ(subject.confirmations, std::vector<std::string>{texts::InterruptionQuestion()});
    EXPECT_EQ(subject.endTexts, std::vector<std::string>{texts::InterruptedEndText()});
    std::vector<int> first29;
    for (int i = 1; i <= 29; ++i)
        first29.push_back(CodeOf(i));
    EXPECT_EQ(AnswerFile(), AnswerFileBytes("FEMALE", first29));

    // The next run on the same subject.
    RunState next;
    next.BasePath = state.BasePath;
    // Reads back the file just written; CurrentItem 29 is the last item saved.
    LoadAnswerFile(next);
    ASSERT_EQ(next.CurrentItem, 29);
    ScriptedSubject again;
    again.script = [](const ItemView& v, int) { return YesOrNo(v.item); };
    Questionnaire(next, again, items).AdministerQuestionnaire();

    // The next run starts at item 30, with 戻る disabled on its first showing.
    EXPECT_EQ(again.ShownItems(), Range(30, 70));
    EXPECT_FALSE(again.shown[0].backEnabled);
    std::vector<int> all;
    for (int i = 1; i <= 70; ++i)
        all.push_back(CodeOf(i));
    EXPECT_EQ(AnswerFile(), AnswerFileBytes("FEMALE", all));
}

TEST_F(QuestionnaireTest, DeclinedInterruptionShowsTheSameItemAgain)
{
    // ConfirmInterruption answers Cancel, so item 30 comes again and every item is then answered
    // はい.
    subject.confirmInterruption = false;
    subject.script = [](const ItemView& v, int earlier) {
        return v.item == 30 && earlier == 0 ? ItemChoice::Interrupt : ItemChoice::Yes;
    };
    Run();

    EXPECT_EQ(subject.ShownItems(), Concat(Range(1, 30), Range(30, 70)));
    EXPECT_EQ(subject.confirmations.size(), 1u);
    EXPECT_EQ(subject.endTexts, std::vector<std::string>{texts::CompleteEndText()});
    EXPECT_EQ(AnswerFile(), AnswerFileBytes("FEMALE", std::vector<int>(70, 1)));
}

TEST_F(QuestionnaireTest, InterruptionAtItemOneLeavesTheSexAndAnEmptyLine)
{
    // Interrupting at item 1 saves no answers: the file holds the sex and an empty second line.
    subject.script = [](const ItemView&, int) { return ItemChoice::Interrupt; };
    Run();

    EXPECT_EQ(subject.ShownItems(), std::vector<int>{1});
    EXPECT_EQ(AnswerFile(), "FEMALE\r\n\r\n");
    EXPECT_EQ(subject.endTexts, std::vector<std::string>{texts::InterruptedEndText()});
}

TEST_F(QuestionnaireTest, AnswerFileThatCannotBeWrittenIsNotReportedAsSaved)
{
    // The directory does not exist, so the answer file cannot be created.
    state.BasePath = dir / "missing-directory/subject";
    subject.script = [](const ItemView&, int) { return ItemChoice::Yes; };
    Run();

    ASSERT_EQ(subject.endTexts.size(), 1u);
    const std::string& text = subject.endTexts[0];
    // rfind at position 0 tests for a prefix: the end text must begin with AnswersNotSavedText and
    // also name the path.
    EXPECT_EQ(text.rfind(texts::AnswersNotSavedText(), 0), 0u) << sjis::ToUtf8(text);
    EXPECT_NE(text.find("missing-directory"), std::string::npos);
}

TEST_F(QuestionnaireTest, RepeatPassCountsTheUndecidedItemsLeftWithTheOneOnScreen)
{
    // 5, 6 and 9 undecided. In the repeat pass 5 is answered "？" again and 6
    // steps back to it, so the count goes up again.
    const std::set<int> undecided{5, 6, 9};
    subject.script = [&](const ItemView& v, int earlier) {
        if (earlier == 0)
            return undecided.count(v.item) ? ItemChoice::Undecided : ItemChoice::Yes;
        if (v.item == 5 && earlier == 1)
            return ItemChoice::Undecided;
        if (v.item == 6 && earlier == 1)
            return ItemChoice::Back;
        return ItemChoice::No;
    };
    Run();

    // 70 first-pass showings plus five repeat showings: 5, 6, 5, 6, 9.
    ASSERT_EQ(subject.shown.size(), 75u);
    for (std::size_t i = 0; i < 70; ++i)
        EXPECT_FALSE(subject.shown[i].repeatPass) << "showing " << i;
    std::vector<std::pair<int, int>> repeat;  // item, items left
    for (std::size_t i = 70; i < subject.shown.size(); ++i) {
        EXPECT_TRUE(subject.shown[i].repeatPass);
        repeat.emplace_back(subject.shown[i].item, subject.shown[i].itemsLeft);
    }
    // At 5 three items are left (5, 6, 9), at 6 two; 戻る returns to 5, still at ？, so three again;
    // 5 then answered いいえ leaves two at 6, and after 6 only 9 remains.
    EXPECT_EQ(repeat, (std::vector<std::pair<int, int>>{{5, 3}, {6, 2}, {5, 3}, {6, 2}, {9, 1}}));
}

TEST(AdministrationTexts, ProgressOfTheItemForm)
{
    ItemView first;
    first.item = 7;
    // In the first pass the progress is the item's number out of 70.
    EXPECT_EQ(texts::ProgressText(first), "7 / 70");
    ItemView repeat;
    repeat.item = 40;
    repeat.repeatPass = true;
    repeat.itemsLeft = 3;
    EXPECT_EQ(texts::ProgressText(repeat), sjis::FromUtf8("もう一度：残り 3 問"));
}

TEST(AdministrationTexts, HaveTheirSizesAndSeparators)
{
    // Byte lengths of the seven instruction lines in Shift-JIS.
    const std::size_t sizes[] = {54, 54, 56, 56, 52, 50, 50};
    for (int line = 1; line <= texts::kInstructionLines; ++line)
        EXPECT_EQ(texts::InstructionLine(line).size(), sizes[line - 1]) << "line " << line;
    EXPECT_EQ(texts::InstructionLine(7), sjis::FromUtf8("  質問を始めたいと思いますが、よろしいでしょうか？"));
    // The running text names the answer keys as well as the mouse.
    std::string running;
    for (int line = 1; line <= 5; ++line)
        running += sjis::ToUtf8(texts::InstructionLine(line));
    for (const char* named : {"マウス", "Y", "N", "?"})
        EXPECT_NE(running.find(named), std::string::npos) << named;

    const std::string& message = texts::UndecidedMessage();
    EXPECT_EQ(message.size(), 182u);
    std::size_t separators = 0;
    // Each match moves the search past the two separator bytes; four separators mean five lines.
    for (std::size_t at = message.find("\n\r"); at != std::string::npos;
         at = message.find("\n\r", at + 2))
        ++separators;
    EXPECT_EQ(separators, 4u);  // five lines
}

}  // namespace
}  // namespace varenta
