/*
 * Tests how a mark card's grid is read and decoded. A MarkGrid is built from the reader's bytes,
 * then checked for the card-type mark. The header (file number, age, sex) and the answers are
 * decoded into a varenta::RunState, and the cells of rejected fields are reported. The tests also
 * check the layout map, the answer and remarks files written from the state, and the text card
 * image. Cards come from CardBuilder, and Shown collects messages in UTF-8 so expectations can be
 * written as plain text. As in a run, answers are decoded only after the header lets the card go
 * on.
 */
#include "card_fixture.h"
#include "common/errors.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "sheetrun/card.h"
#include "sheetrun/card_image.h"
#include "sheetrun/messages.h"
#include "varenta/core/subject_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <grp.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sheetrun {
namespace {

using testing::CardBuilder;

// Collects each shown message converted from Shift JIS to UTF-8. The callback Show returns holds
// `this`, so a Shown must outlive the decode calls it is passed to.
struct Shown {
    std::vector<std::string> messages;
    ShowMessage Show()
    {
        return [this](const std::string& text) { messages.push_back(sjis::ToUtf8(text)); };
    }
};

// Bytes are row-major with 12 positions per row, so the index is (row-1)*12 + (position-1).
// Example: 14 is 1*12+2, row 2 position 3; 299 is 24*12+11, row 25 position 12. Values of 4 and
// above count as marks.
TEST(MarkGrid, ValuesFourAndAboveAreMarksInRowMajorOrder)
{
    std::array<std::uint8_t, kCardBytes> bytes{};
    bytes[0] = 3;         // row 1, position 1: blank
    bytes[1] = 4;         // row 1, position 2
    // 'Z' - '0' is 42, far above the threshold.
    bytes[14] = 'Z' - '0';  // row 2, position 3 (any value above 3)
    bytes[299] = 9;       // row 25, position 12
    MarkGrid grid = MarkGrid::FromBuffer(bytes.data());
    int marked = 0;
    for (int r = 1; r <= kCardRows; ++r)
        for (int p = 1; p <= kCardPositions; ++p)
            marked += grid.Marked(r, p) ? 1 : 0;
    EXPECT_EQ(marked, 3);
    EXPECT_FALSE(grid.Marked(1, 1));
    EXPECT_TRUE(grid.Marked(1, 2));
    EXPECT_TRUE(grid.Marked(2, 3));
    EXPECT_TRUE(grid.Marked(25, 12));
    // Row 26 is outside the 25 rows, so asking for it throws instead of reading past the grid.
    EXPECT_THROW(grid.Marked(26, 1), common::InternalError);
}

// A fresh CardBuilder carries the type mark at row 25 position 12, so it goes on silently.
// Removing that mark gives kEndAtOnce and one message.
TEST(CardType, CardWithoutTheTypeMarkEndsTheProgram)
{
    Shown shown;
    EXPECT_EQ(CheckCardType(CardBuilder().Grid(), shown.Show()), CardCheck::kGoOn);
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(CheckCardType(CardBuilder().Unmark(25, 12).Grid(), shown.Show()), CardCheck::kEndAtOnce);
    EXPECT_EQ(shown.messages, std::vector<std::string>{"マークカードが違います！ "});
}

TEST(DecodeHeader, FileNumberAgeAndSexTable)
{
    const std::string badNumber = "ファイル番号欄のマークが正しくありません！";
    const std::string badName = "ファイル名が正しくありません！";
    const std::string badAge = "年齢欄のマークが正しくありません！";
    const std::string missingAge = "年齢欄のマークに欠落があります！";
    const std::string badSex = "性別欄のマークが正しくありません！";
    struct Case {
        const char* name;
        CardBuilder card;
        std::string directory;
        std::string basePath;
        int age;
        std::string sex;
        std::vector<std::string> messages;
        bool cardError;
        CardCheck check;
    };
    // Rows 1 to 8 with three leading zeros and two empty trailing rows; the number decodes to 123.
    const std::vector<int> n123 = {0, 0, 0, 1, 2, 3, -1, -1};
    // The directory rule shows in the cases: "/data/" still gives one separator, and an empty
    // directory gives the bare number "12". A missing or all-zero number sets a card error but
    // goes on with the path ending in "/". Age faults end at once with Age -1 and Sex empty.
    Case cases[] = {
        {"leading zeros dropped, empty rows ignored", CardBuilder().FileNumber(n123).Age(3, 4).Sex(true, false),
         "/data", "/data/123", 34, "MALE", {}, false, CardCheck::kGoOn},
        {"inner zero stays", CardBuilder().FileNumber({1, 0, 5}).Age(-1, 7).Sex(false, true),
         "/data/", "/data/105", 7, "FEMALE", {}, false, CardCheck::kGoOn},
        {"empty row between digits closes up", CardBuilder().FileNumber({1, -1, -1, 2}).Age(0, 5).Sex(true, false),
         "", "12", 5, "MALE", {}, false, CardCheck::kGoOn},
        {"eight digits", CardBuilder().FileNumber({9, 8, 7, 6, 5, 4, 3, 2}).Age(9, 9).Sex(true, false),
         "d", "d/98765432", 99, "MALE", {}, false, CardCheck::kGoOn},
        {"lone zero", CardBuilder().FileNumber({-1, -1, -1, -1, -1, -1, -1, 0}).Age(2, 0).Sex(true, false),
         "/data", "/data/", 20, "MALE", {badName}, true, CardCheck::kGoOn},
        {"no file number", CardBuilder().Age(2, 0).Sex(true, false),
         "/data", "/data/", 20, "MALE", {badName}, true, CardCheck::kGoOn},
        {"two marks in a file number row", CardBuilder().FileNumber({1, 2}).Digit(2, 7).Age(2, 0).Sex(true, false),
         "/data", "/data/17", 20, "MALE", {badNumber}, true, CardCheck::kGoOn},
        {"two marks in the tens row end at once", CardBuilder().FileNumber({1}).Age(2, 0).Digit(9, 3).Sex(true, false),
         "/data", "", -1, "", {badAge}, false, CardCheck::kEndAtOnce},
        {"two marks in the units row, after a bad file row", CardBuilder().FileNumber({1}).Digit(1, 4).Age(2, 0).Digit(10, 3),
         "/data", "", -1, "", {badNumber, badAge}, true, CardCheck::kEndAtOnce},
        {"units row empty ends at once", CardBuilder().FileNumber({1}).Age(8, -1).Sex(true, false),
         "/data", "/data/1", -1, "", {missingAge}, false, CardCheck::kEndAtOnce},
        {"both sex marks", CardBuilder().FileNumber({1}).Age(2, 0).Sex(true, true),
         "/data", "/data/1", 20, "", {badSex}, true, CardCheck::kGoOn},
        {"no sex mark, no file number", CardBuilder().Age(2, 0),
         "/data", "/data/", 20, "", {badName, badSex}, true, CardCheck::kGoOn},
    };
    for (auto& c : cases) {
        varenta::RunState state;
        state.DataDirectory = c.directory;
        // Seeded with "stale" so that every case shows BasePath being rewritten, with "" in the
        // two cases of a doubly marked age row.
        state.BasePath = "stale";
        bool cardError = false;
        Shown shown;
        EXPECT_EQ(DecodeHeader(c.card.Grid(), state, cardError, shown.Show()), c.check) << c.name;
        EXPECT_EQ(shown.messages, c.messages) << c.name;
        EXPECT_EQ(cardError, c.cardError) << c.name;
        EXPECT_EQ(state.BasePath, c.basePath) << c.name;
        EXPECT_EQ(state.Age, c.age) << c.name;
        EXPECT_EQ(state.Sex, c.sex) << c.name;
        // RejectedFieldCells must be empty exactly for cards the header takes without error.
        EXPECT_EQ(RejectedFieldCells(c.card.Grid()).empty(), !c.cardError && c.check == CardCheck::kGoOn) << c.name;
    }
}

// The fields a scanned card's examiner is shown to correct: exactly those
// the decoding rejects, and for every card of the header table, some cells
// exactly when the decoding rejects it.
TEST(RejectedFieldCells, AreTheCellsOfTheFieldsTheDecodingRejects)
{
    using Cells = std::set<std::pair<int, int>>;
    // The ten digit cells, positions 1 to 10, of each row from first to last.
    const auto rows = [](int first, int last) {
        Cells cells;
        for (int row = first; row <= last; ++row)
            for (int p = 1; p <= 10; ++p)
                cells.insert({row, p});
        return cells;
    };
    const auto both = [](Cells a, const Cells& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // Digit d sits at position 10 - d: the 1s of file number 101 are at (1,9) and (3,9), and age
    // 34's units 4 is at (10,6). Item n's yes and no rows are 11 + 2*((n-1)/10) and the row after,
    // at position 10 - (n-1)%10, so item 4 is at (11,7) and (12,7), and item 11 at (13,10) and
    // (14,10).
    const CardBuilder good = CardBuilder().FileNumber({1, 0, 1}).Age(3, 4).Sex(true, false).Answer(4, 1);
    const struct {
        const char* name;
        CardBuilder card;
        Cells cells;
    } cases[] = {
        {"a card the decoding takes", good, {}},
        {"no file number: the eight rows", CardBuilder(good).Unmark(1, 9).Unmark(3, 9), rows(1, 8)},
        {"only zeros: the eight rows", CardBuilder().FileNumber({0, 0}).Age(3, 4).Sex(true, false), rows(1, 8)},
        {"two marks in the second file row", CardBuilder(good).Digit(2, 5), rows(2, 2)},
        {"the units digit missing: both age rows", CardBuilder(good).Unmark(10, 6), rows(9, 10)},
        {"two marks in the tens row", CardBuilder(good).Digit(9, 7), rows(9, 9)},
        {"both sexes", CardBuilder(good).Sex(true, true), {{11, 11}, {12, 11}}},
        {"no sex, item 11 yes and no", CardBuilder(good).Sex(false, false).Answer(11, 2),
         {{11, 11}, {12, 11}, {13, 10}, {14, 10}}},
        {"item 4 yes and no, no age", CardBuilder(good).Answer(4, 2).Unmark(10, 6),
         both(rows(9, 10), {{11, 7}, {12, 7}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::pair<int, int>> found = RejectedFieldCells(c.card.Grid());
        // Only the row order is required, so cells within a row may come in any order.
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; }));
        EXPECT_EQ(Cells(found.begin(), found.end()), c.cells);
        // Equal sizes mean no cell is reported twice.
        EXPECT_EQ(found.size(), c.cells.size());
        varenta::RunState state;
        bool rejected = false;
        Shown shown;
        // Mirrors the run: an end-at-once counts as rejected, and answers are decoded only for a
        // header that goes on.
        if (DecodeHeader(c.card.Grid(), state, rejected, shown.Show()) == CardCheck::kEndAtOnce)
            rejected = true;
        else
            DecodeAnswers(c.card.Grid(), state, rejected, shown.Show());
        EXPECT_EQ(rejected, !c.cells.empty());
    }
}

// Only marked items get 1 (yes) or -1 (no); every other item decodes as 0.
TEST(DecodeAnswers, ItemsSitInPairedRowsFromPositionTenDown)
{
    CardBuilder card;
    card.Answer(1, 1).Answer(10, -1).Answer(11, -1).Answer(20, 1).Answer(61, 1).Answer(70, -1);
    varenta::RunState state;
    bool cardError = false;
    Shown shown;
    DecodeAnswers(card.Grid(), state, cardError, shown.Show());
    EXPECT_FALSE(cardError);
    EXPECT_TRUE(shown.messages.empty());
    for (int item = 1; item <= 70; ++item) {
        int expected = 0;
        if (item == 1 || item == 20 || item == 61)
            expected = 1;
        if (item == 10 || item == 11 || item == 70)
            expected = -1;
        EXPECT_EQ(state.Answers[item], expected) << "item " << item;
    }
    // The cells the layout names: item 1 yes at row 11 position 10, item 70
    // no at row 24 position 1.
    EXPECT_TRUE(card.Grid().Marked(11, 10));
    EXPECT_TRUE(card.Grid().Marked(24, 1));
}

// The layout map against the decoding: a card holding one marked cell of
// the map decodes to the field the map names for it, and the map holds
// every cell the decoding reads, each once.
TEST(CardLayout, EachCellOfTheMapDecodesAsTheFieldItNames)
{
    std::map<CardField, int> counts;
    for (const auto& [row, position] : LayoutCells()) {
        SCOPED_TRACE(std::to_string(row) + "/" + std::to_string(position));
        const CellMeaning m = MeaningOf(row, position);
        ++counts[m.field];
        // The type mark is removed so that the grid holds only the one cell under test.
        MarkGrid grid = CardBuilder().Unmark(kCardTypeCell.first, kCardTypeCell.second).Grid();
        grid.Set(row, position, true);
        varenta::RunState state;
        bool cardError = false;
        Shown shown;
        switch (m.field) {
        case CardField::kAnswerYes:
        case CardField::kAnswerNo:
            DecodeAnswers(grid, state, cardError, shown.Show());
            for (int item = 1; item <= varenta::kItemCount; ++item)
                EXPECT_EQ(state.Answers[item], item != m.item ? 0 : m.field == CardField::kAnswerYes ? 1 : -1)
                    << item;
            break;
        case CardField::kFileNumber:
            DecodeHeader(grid, state, cardError, shown.Show());
            // With an empty DataDirectory the base path is the bare digit, and a lone zero gives
            // an empty number.
            EXPECT_EQ(state.BasePath, m.digit == 0 ? "" : std::to_string(m.digit));
            EXPECT_EQ(m.place, row);
            break;
        case CardField::kAgeTens:
        case CardField::kAgeUnits:
            if (m.field == CardField::kAgeTens)
                grid.Set(kAgeUnitsRow, DigitPosition(0), true);
            DecodeHeader(grid, state, cardError, shown.Show());
            EXPECT_EQ(state.Age, m.field == CardField::kAgeTens ? 10 * m.digit : m.digit);
            break;
        case CardField::kMale:
        case CardField::kFemale:
            // Sex is read only after a valid age, so units 5 is marked to let the header reach it.
            grid.Set(kAgeUnitsRow, DigitPosition(5), true);
            DecodeHeader(grid, state, cardError, shown.Show());
            EXPECT_EQ(state.Sex, m.field == CardField::kMale ? "MALE" : "FEMALE");
            break;
        case CardField::kCardType:
            EXPECT_EQ(CheckCardType(grid, shown.Show()), CardCheck::kGoOn);
            break;
        case CardField::kNone:
            ADD_FAILURE() << "a cell of the layout without a meaning";
            break;
        }
    }
    // Each field's cell count matches the layout, so every cell the decoding reads appears once.
    EXPECT_EQ(counts[CardField::kFileNumber], kFileNumberRows * kDigitPositions);
    EXPECT_EQ(counts[CardField::kAgeTens], kDigitPositions);
    EXPECT_EQ(counts[CardField::kAgeUnits], kDigitPositions);
    EXPECT_EQ(counts[CardField::kAnswerYes], varenta::kItemCount);
    EXPECT_EQ(counts[CardField::kAnswerNo], varenta::kItemCount);
    EXPECT_EQ(counts[CardField::kMale], 1);
    EXPECT_EQ(counts[CardField::kFemale], 1);
    EXPECT_EQ(counts[CardField::kCardType], 1);
    EXPECT_EQ(MeaningOf(25, 1).field, CardField::kNone);
    EXPECT_EQ(MeaningOf(13, 11).field, CardField::kNone);
}

TEST(DecodeAnswers, EveryDoubleMarkedItemIsReportedInOrder)
{
    varenta::RunState state;
    // Pre-filled with 5 to show that every item is rewritten: item 16 becomes 1 and item 17
    // becomes 0.
    state.Answers.Fill(5);
    bool cardError = false;
    Shown shown;
    DecodeAnswers(CardBuilder().Answer(42, 2).Answer(15, 2).Answer(16, 1).Grid(), state, cardError,
                  shown.Show());
    EXPECT_TRUE(cardError);
    // Messages come in item order (15 before 42), not in the order the marks were added.
    EXPECT_EQ(shown.messages,
              (std::vector<std::string>{"第 15 項目の[ﾊｲ]と[ｲｲｴ]の両方にマークがあります！",
                                        "第 42 項目の[ﾊｲ]と[ｲｲｴ]の両方にマークがあります！"}));
    EXPECT_EQ(state.Answers[16], 1);
    EXPECT_EQ(state.Answers[17], 0);
}

TEST(DecodeAnswers, CardWithoutAnswersIsAcceptedAllUndecided)
{
    varenta::RunState state;
    // Pre-filled with 1: a card without answers resets every item to 0 and is not an error.
    state.Answers.Fill(1);
    bool cardError = false;
    Shown shown;
    DecodeAnswers(CardBuilder().FileNumber({5}).Age(3, 0).Sex(true, false).Grid(), state, cardError,
                  shown.Show());
    EXPECT_FALSE(cardError);
    for (int item = 1; item <= 70; ++item)
        EXPECT_EQ(state.Answers[item], 0);
}

class CardFiles : public ::testing::Test {
protected:
    testsupport::WorkDir dir;

    varenta::RunState state;

    // Decodes with the temporary directory as DataDirectory, so BasePath becomes that directory
    // plus the file number. Any card error fails the test.
    void Decode(const CardBuilder& card)
    {
        state.DataDirectory = dir.path();
        bool cardError = false;
        Shown shown;
        EXPECT_EQ(DecodeHeader(card.Grid(), state, cardError, shown.Show()), CardCheck::kGoOn);
        DecodeAnswers(card.Grid(), state, cardError, shown.Show());
        EXPECT_FALSE(cardError);
    }
};

TEST_F(CardFiles, AnswerAndRemarksFilesAreVarentasLayout)
{
    // File number rows 0, 4, 2 give 42; the name file is 42.TXT.
    Decode(CardBuilder().FileNumber({0, 4, 2}).Age(-1, 7).Sex(false, true).Answer(1, 1).Answer(70, -1));
    // A first line of 100 bytes: the remarks keep its first 80.
    const std::string name = sjis::FromUtf8("山田花子") + std::string(92, 'x');
    common::WriteFileAtomically(dir / "42.TXT", name + "\r\nsecond line\r\n");
    WriteCardAnswers(state);
    WriteCardRemarks(state);

    std::vector<int> answers(70, 0);
    answers[0] = 1;
    answers[69] = -1;
    EXPECT_EQ(common::ReadFile(dir / "42.VRT"), varenta::FormatAnswerFile("FEMALE", answers));
    const std::string remarks = common::ReadFile(dir / "42.REM");
    // Ten lines in all: the name cut to 80 bytes, the age "7", then eight empty lines.
    std::string expected = name.substr(0, 80) + "\r\n7\r\n";
    for (int line = 3; line <= 10; ++line)
        expected += "\r\n";
    EXPECT_EQ(remarks, expected);
    // What Varenta reads back.
    varenta::RunState back;
    back.BasePath = dir / "42";
    varenta::LoadAnswerFile(back);
    varenta::ReadRemarksInto(back);
    EXPECT_EQ(back.Sex, "FEMALE");
    EXPECT_EQ(back.CurrentItem, 70);
    // Remarks are indexed from 1, so index 2 holds the age line.
    EXPECT_EQ(back.Remarks[2], "7");
}

TEST_F(CardFiles, WithoutNameFileTheNameIsEmptyAndOldFilesAreReplaced)
{
    Decode(CardBuilder().FileNumber({3}).Age(6, 5).Sex(true, false));
    common::WriteFileAtomically(dir / "3.REM", "old\r\n");
    common::WriteFileAtomically(dir / "3.VRT", "old\r\n");
    state.Remarks[5] = "left over from an earlier card";
    WriteCardAnswers(state);
    WriteCardRemarks(state);
    // Without 3.TXT the name line is empty, and the left-over Remarks[5] does not reach the file;
    // both old files are replaced.
    EXPECT_EQ(common::ReadFile(dir / "3.REM"), "\r\n65\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(common::ReadFile(dir / "3.VRT"), varenta::FormatAnswerFile("MALE", std::vector<int>(70, 0)));
}

TEST_F(CardFiles, FailuresAreIoErrorsAndLeaveNoRemarksFile)
{
    // A name file that exists but cannot be read: another user's, mode 0
    // (the check runs as an ordinary user, for whom the mode binds).
    Decode(CardBuilder().FileNumber({8}).Age(2, 2).Sex(true, false));
    common::WriteFileAtomically(dir / "8.TXT", "Name\r\n");
    ::chmod((dir / "8.TXT").c_str(), 0);
    // Flushes stdio buffers so that the child does not write the parent's pending output a second
    // time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Under root, the child switches to user and group 65534, so the mode-0 file is really
        // unreadable to it. Exit 77 means that switch failed and the check is skipped; 0 means
        // IoError was thrown; 1 means it was not.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
        try {
            WriteCardRemarks(state);
        } catch (const common::IoError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 77)) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // A failed name read must leave no remarks file behind.
        EXPECT_FALSE(common::FileExists(dir / "8.REM"));
    }
    // A name file that is a link (here to a file no one may read): not
    // read at all; the remarks file is written with an empty name.
    common::RemoveFile(dir / "8.TXT");
    std::filesystem::create_symlink("/proc/self/mem", dir / "8.TXT");
    // The link is not followed: the call returns false and writes the remarks with an empty name
    // and age 22.
    EXPECT_FALSE(WriteCardRemarks(state));
    EXPECT_EQ(common::ReadFile(dir / "8.REM"), varenta::FormatRemarks({"", "22"}));
    common::RemoveFile(dir / "8.REM");

    // A data directory that is not a directory.
    common::WriteFileAtomically(dir / "plain", "x");
    // The base path lies under a regular file, so both writes fail with IoError.
    state.BasePath = dir / "plain/8";
    EXPECT_THROW(WriteCardAnswers(state), common::IoError);
    EXPECT_THROW(WriteCardRemarks(state), common::IoError);
}

TEST(CardImage, HeadingRulersAndOneColumnPerRow)
{
    std::vector<std::string> only = CardImageLines(CardBuilder().Grid(), 3);
    // 19 lines: heading, label, blank, a 30-byte name line, the values line, the title, a ruler, a
    // blank line, ten grid lines of 25 columns, and a closing ruler.
    ASSERT_EQ(only.size(), 19u);
    EXPECT_EQ(sjis::ToUtf8(only[0]), "3枚目");
    EXPECT_EQ(only[1], "[ Card Image ] ");
    EXPECT_EQ(only[2], "");
    // The size is counted in bytes of the Shift JIS string, not in characters.
    EXPECT_EQ(only[3].size(), 30u);
    EXPECT_EQ(sjis::ToUtf8(only[3]), "ﾌｧｲﾙ番号　　名前:             ");
    EXPECT_EQ(sjis::ToUtf8(only[4]), "ファイル番号 なし　年齢 ？　性別 ？");
    EXPECT_EQ(sjis::ToUtf8(only[5]), "5因子回答用紙");
    EXPECT_EQ(only[6], "-------+-+-----+-----+---");
    EXPECT_EQ(only[7], "");
    for (int i = 8; i < 18; ++i)
        EXPECT_EQ(only[static_cast<std::size_t>(i)], std::string(25, ' ')) << i;
    EXPECT_EQ(only[18], only[6]);

    // Digit 0 of row 1 (position 10) is on the first grid line, digit 9 of
    // row 2 (position 1) on the last; position 11 (sex) is not shown.
    std::vector<std::string> lines =
        CardImageLines(CardBuilder().Digit(1, 0).Digit(2, 9).Sex(true, false).Answer(70, -1).Grid(), 1);
    EXPECT_EQ(lines[8], "I" + std::string(24, ' '));
    // Column 1 is row 2's digit 9 (position 1), and column 23 is item 70's no cell (row 24,
    // position 1).
    EXPECT_EQ(lines[17], " I" + std::string(21, ' ') + "I ");
}

TEST(CardImage, TheValuesLineSaysWhatTheMarksSay)
{
    const struct {
        const char* name;
        CardBuilder card;
        const char* values;
    } cases[] = {
        {"a good card", CardBuilder().FileNumber({0, 0, 1, 0, 1}).Age(3, 5).Sex(true, false),
         "ファイル番号 101　年齢 35　性別 男"},
        {"a one-digit age, tens marked 0", CardBuilder().FileNumber({7}).Age(0, 5).Sex(false, true),
         "ファイル番号 7　年齢 5　性別 女"},
        {"a one-digit age, tens empty", CardBuilder().FileNumber({7}).Age(-1, 8).Sex(false, true),
         "ファイル番号 7　年齢 8　性別 女"},
        {"units missing, both sexes", CardBuilder().FileNumber({4, 2}).Age(8, -1).Sex(true, true),
         "ファイル番号 42　年齢 8？　性別 ？"},
        {"a row marked twice", CardBuilder().FileNumber({4, 2}).Digit(2, 3).Age(2, 0).Sex(true, false),
         "ファイル番号 4？　年齢 20　性別 男"},
        {"only zeros", CardBuilder().FileNumber({0, 0}).Age(1, 9).Sex(true, false), "ファイル番号 なし　年齢 19　性別 男"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardValues(c.card.Grid()), c.values);
    }
}

}  // namespace
}  // namespace sheetrun
