/*
 * Interprets a grid of marks read from a subject card as a file number, an age, a sex and yes/no
 * answers. MarkGrid::FromBuffer applies a threshold to the reader's bytes, and the check and
 * decode functions then fill a varenta::RunState. They report problems through the show callback
 * and a cardError flag, and return kEndAtOnce for faults that stop the card. MeaningOf and the
 * cell-list functions describe the same layout cell by cell. The remaining functions tie the
 * decoded card to the files under the BasePath that DecodeHeader sets.
 */
#include "card.h"

#include "common/errors.h"
#include "common/text_file.h"
#include "messages.h"
#include "varenta/core/subject_files.h"

#include <optional>
#include <vector>

namespace sheetrun {

namespace {

// Only the digit positions are counted; the row's other columns do not count.
int MarksInDigitRow(const MarkGrid& grid, int row)
{
    int count = 0;
    for (int p = 1; p <= kDigitPositions; ++p)
        count += grid.Marked(row, p) ? 1 : 0;
    return count;
}

// The digit of a row (that of its first mark), or -1 when the row
// has no mark.
int DigitOfRow(const MarkGrid& grid, int row)
{
    // The first marked position wins, so a row with several marks still gives a digit;
    // DecodeHeader reports multiple marks separately.
    for (int p = 1; p <= kDigitPositions; ++p)
        if (grid.Marked(row, p))
            return DigitAt(p);
    return -1;
}

}  // namespace

CellMeaning MeaningOf(int row, int position)
{
    CellMeaning m;
    // The card type and sex cells are tested before the row ranges, so they take precedence over
    // any digit or answer meaning their coordinates would otherwise get.
    if (CardCell{row, position} == kCardTypeCell) {
        m.field = CardField::kCardType;
        return m;
    }
    if (CardCell{row, position} == kMaleCell || CardCell{row, position} == kFemaleCell) {
        m.field = CardCell{row, position} == kMaleCell ? CardField::kMale : CardField::kFemale;
        return m;
    }
    // Cells outside the digit positions, or above row 1, have no meaning.
    if (position < 1 || position > kDigitPositions || row < 1)
        return m;
    if (row <= kFileNumberRows) {
        m.field = CardField::kFileNumber;
        m.place = row;
        m.digit = DigitAt(position);
    } else if (row == kAgeTensRow || row == kAgeUnitsRow) {
        m.field = row == kAgeTensRow ? CardField::kAgeTens : CardField::kAgeUnits;
        m.digit = DigitAt(position);
    } else if (row >= kFirstAnswerRow && row < kFirstAnswerRow + 2 * kAnswerRowPairs) {
        // Items count down across a row pair: for pair 1 (row offset 2 or 3), position 1 gives
        // item 2 × kItemsPerRowPair, and each later position gives one less.
        const int item = kItemsPerRowPair * ((row - kFirstAnswerRow) / 2) + kItemsPerRowPair + 1 - position;
        // Positions past the last item in the final pair have no meaning.
        if (item > varenta::kItemCount)
            return m;
        // An even offset from the first answer row is the yes row, and an odd one the no row.
        m.field = (row - kFirstAnswerRow) % 2 == 0 ? CardField::kAnswerYes : CardField::kAnswerNo;
        m.item = item;
    }
    return m;
}

std::vector<CardCell> LayoutCells()
{
    // Row-major order: all positions of row 1 come first.
    std::vector<CardCell> cells;
    for (int row = 1; row <= kCardRows; ++row)
        for (int position = 1; position <= kCardPositions; ++position)
            if (MeaningOf(row, position).field != CardField::kNone)
                cells.emplace_back(row, position);
    return cells;
}

std::vector<std::vector<CardCell>> SingleMarkGroups()
{
    std::vector<std::vector<CardCell>> groups;
    // Each row from 1 through kAgeUnitsRow becomes one group of its digit positions; each answered
    // item gives a yes/no pair.
    for (int row = 1; row <= kAgeUnitsRow; ++row) {
        groups.emplace_back();
        for (int p = 1; p <= kDigitPositions; ++p)
            groups.back().emplace_back(row, p);
    }
    for (int pair = 0; pair < kAnswerRowPairs; ++pair)
        for (int k = 1; k <= kItemsPerRowPair; ++k) {
            const int item = kItemsPerRowPair * pair + k;
            if (item <= varenta::kItemCount)
                groups.push_back({AnswerCell(item, true), AnswerCell(item, false)});
        }
    groups.push_back({kMaleCell, kFemaleCell});
    return groups;
}

MarkGrid MarkGrid::FromBuffer(const std::uint8_t* buffer)
{
    MarkGrid grid;
    // The buffer must hold kCardBytes bytes. A byte at or above kMarkThreshold counts as a mark.
    for (std::size_t i = 0; i < kCardBytes; ++i)
        grid.cells_[i] = buffer[i] >= kMarkThreshold;
    return grid;
}

std::size_t MarkGrid::index(int row, int position)
{
    // Throws rather than indexing outside the grid.
    if (row < 1 || row > kCardRows || position < 1 || position > kCardPositions)
        throw common::InternalError("card cell (" + std::to_string(row) + ", " +
                                    std::to_string(position) + ") outside 25 x 12");
    return CellIndex(row, position);
}

bool MarkGrid::Marked(int row, int position) const { return cells_[index(row, position)]; }

void MarkGrid::Set(int row, int position, bool marked) { cells_[index(row, position)] = marked; }

CardCheck CheckCardType(const MarkGrid& grid, const ShowMessage& show)
{
    if (grid.Marked(kCardTypeCell.first, kCardTypeCell.second))
        return CardCheck::kGoOn;
    show(messages::WrongCardType());
    return CardCheck::kEndAtOnce;
}

CardCheck DecodeHeader(const MarkGrid& grid, varenta::RunState& state, bool& cardError,
                       const ShowMessage& show)
{
    // Cleared first, so an early return never leaves the previous card's path behind.
    state.BasePath.clear();

    for (int row = 1; row <= kFileNumberRows; ++row) {
        // A doubled file-number row is reported once, and decoding goes on.
        if (MarksInDigitRow(grid, row) > 1) {
            show(messages::BadFileNumberMarks());
            cardError = true;
            break;
        }
    }
    // Doubled age marks end the card before the file number or sex is set, so BasePath stays
    // empty.
    if (MarksInDigitRow(grid, kAgeTensRow) > 1 || MarksInDigitRow(grid, kAgeUnitsRow) > 1) {
        show(messages::BadAgeMarks());
        return CardCheck::kEndAtOnce;
    }

    std::string digits;
    for (int row = 1; row <= kFileNumberRows; ++row) {
        const int digit = DigitOfRow(grid, row);
        // For example, rows marked 0, blank, 4, 0 give "40".
        if (digit < 0 || (digit == 0 && digits.empty()))
            continue;  // an empty row closes up; a leading zero is dropped
        digits += static_cast<char>('0' + digit);
    }
    // With no digits the error is flagged, but BasePath is still joined from the empty string.
    if (digits.empty()) {
        show(messages::BadFileName());
        cardError = true;
    }
    state.BasePath = common::JoinPath(state.DataDirectory, digits);

    const int units = DigitOfRow(grid, kAgeUnitsRow);
    if (units < 0) {
        show(messages::MissingAgeMark());
        return CardCheck::kEndAtOnce;
    }
    const int tens = DigitOfRow(grid, kAgeTensRow);
    // A missing tens mark counts as zero: units 7 alone gives 7, and tens 3 with units 7 gives 37.
    state.Age = tens < 0 ? units : 10 * tens + units;

    const bool male = grid.Marked(kMaleCell.first, kMaleCell.second);
    const bool female = grid.Marked(kFemaleCell.first, kFemaleCell.second);
    // Both boxes or neither is an error, and Sex keeps whatever value it had before.
    if (male == female) {
        show(messages::BadSexMarks());
        cardError = true;
    } else {
        state.Sex = male ? "MALE" : "FEMALE";
    }
    return CardCheck::kGoOn;
}

void DecodeAnswers(const MarkGrid& grid, varenta::RunState& state, bool& cardError,
                   const ShowMessage& show)
{
    for (int item = 1; item <= varenta::kItemCount; ++item) {
        const auto [yesRow, yesPosition] = AnswerCell(item, true);
        const auto [noRow, noPosition] = AnswerCell(item, false);
        const bool yes = grid.Marked(yesRow, yesPosition);
        const bool no = grid.Marked(noRow, noPosition);
        // A double mark is stored as unanswered (0); otherwise yes is 1, no is -1 and blank is 0.
        if (yes && no) {
            show(messages::DoubleMarkedItem(item));
            cardError = true;
            state.Answers[item] = 0;
            continue;
        }
        state.Answers[item] = yes ? 1 : no ? -1 : 0;
    }
}

std::vector<CardCell> RejectedFieldCells(const MarkGrid& grid)
{
    // Indexed by row number; index 0 is unused.
    std::vector<bool> rows(kCardRows + 1, false);
    bool anyDigit = false;
    for (int row = 1; row <= kFileNumberRows; ++row) {
        rows[static_cast<std::size_t>(row)] = MarksInDigitRow(grid, row) > 1;
        // Only a nonzero digit counts, to match DecodeHeader dropping leading zeros; a number that
        // is all zeros rejects every file-number row.
        anyDigit = anyDigit || DigitOfRow(grid, row) > 0;  // zeros before it are dropped
    }
    if (!anyDigit)
        for (int row = 1; row <= kFileNumberRows; ++row)
            rows[static_cast<std::size_t>(row)] = true;
    for (int row : {kAgeTensRow, kAgeUnitsRow})
        rows[static_cast<std::size_t>(row)] = MarksInDigitRow(grid, row) > 1;
    // A missing units mark rejects both age rows, as DecodeHeader ends the card at once in that
    // case.
    if (DigitOfRow(grid, kAgeUnitsRow) < 0)
        rows[kAgeTensRow] = rows[kAgeUnitsRow] = true;
    std::vector<CardCell> cells;
    for (int row = 1; row <= kAgeUnitsRow; ++row)
        if (rows[static_cast<std::size_t>(row)])
            for (int p = 1; p <= kDigitPositions; ++p)
                cells.emplace_back(row, p);
    // Rejected when both boxes or neither is marked, the same test DecodeHeader uses.
    const bool sexRejected =
        grid.Marked(kMaleCell.first, kMaleCell.second) == grid.Marked(kFemaleCell.first, kFemaleCell.second);
    // The answer rows in order: an item's yes and no when both are marked,
    // and a sex box in its row after them.
    for (int row = kFirstAnswerRow; row < kFirstAnswerRow + 2 * kAnswerRowPairs; ++row) {
        for (int p = 1; p <= kDigitPositions; ++p) {
            const CellMeaning m = MeaningOf(row, p);
            // Cells that are not answer cells have item 0.
            if (m.item == 0)
                continue;
            const auto [yesRow, yesPosition] = AnswerCell(m.item, true);
            const auto [noRow, noPosition] = AnswerCell(m.item, false);
            if (grid.Marked(yesRow, yesPosition) && grid.Marked(noRow, noPosition))
                cells.emplace_back(row, p);
        }
        for (const CardCell& sex : {kMaleCell, kFemaleCell})
            if (sexRejected && sex.first == row)
                cells.push_back(sex);
    }
    return cells;
}

void WriteCardAnswers(const varenta::RunState& state)
{
    varenta::WriteAnswerFile(state, varenta::kItemCount);
}

bool WriteCardRemarks(varenta::RunState& state)
{
    // Every line is cleared before the name and age are set, so all other lines are written empty.
    state.Remarks.Fill(std::string());
    const std::optional<std::string> name = varenta::ReadNameFile(state.BasePath);
    state.Remarks[varenta::kNameLine] = name.value_or(std::string());
    state.Remarks[varenta::kAgeLine] = std::to_string(state.Age);
    varenta::WriteRemarksFile(state);
    // The remarks are written even without a name file; the result only tells whether one was
    // found.
    return name.has_value();
}

ExistingSubject CompareWithExisting(const varenta::RunState& state)
{
    const std::string answerPath = varenta::AnswerPath(state.BasePath);
    const std::string remarksPath = varenta::RemarksPath(state.BasePath);
    const bool answers = common::FileExists(answerPath);
    const bool remarks = common::FileExists(remarksPath);
    if (!answers && !remarks)
        return ExistingSubject::kNone;
    // A remarks file without an answer file belongs to some other subject.
    if (!answers)
        return ExistingSubject::kOther;
    try {
        std::vector<int> card;
        for (int item = 1; item <= varenta::kItemCount; ++item)
            card.push_back(state.Answers[item]);
        // Compares byte for byte with a freshly formatted answer file built from this card's sex
        // and answers.
        if (varenta::ReadAnswerFileBytes(answerPath) != varenta::FormatAnswerFile(state.Sex, card))
            return ExistingSubject::kOther;
        // The age line is checked only when a remarks file exists.
        if (remarks && varenta::ReadRemarksLines(remarksPath)[varenta::kAgeLine - 1] != std::to_string(state.Age))
            return ExistingSubject::kOther;
    } catch (const common::IoError&) {
        // A file that cannot be read counts as another subject's, not as this card's.
        return ExistingSubject::kOther;
    } catch (const common::InputError&) {
        // An answer file larger than its format: not this card's.
        return ExistingSubject::kOther;
    }
    return ExistingSubject::kSame;
}

}  // namespace sheetrun
