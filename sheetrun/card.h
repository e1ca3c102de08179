#pragma once
// One answer card: the marks of its front side turned into a subject (file
// number, age, sex, kItemCount answers), checked, and written as the subject's
// answer and remarks files.
//
// The card layout (which cell carries which field) is the map below; the
// printable card's geometry (scan_card.json) only says where each cell lies.
//
// Everything here works on a plain 300-byte mark buffer and the run state;
// messages go to a callback, one after the other, as Shift-JIS texts.
//
// Decisions:
// - BasePath joins DataDirectory and the file number with "/"; an empty
//   directory (the Linux default: the current directory) gives the bare
//   number, a path relative to the working directory that Sheetrun and the
//   Varenta it starts share.
// - A name file that exists but cannot be read is handled like a file that
//   cannot be written: WriteCardRemarks throws common::IoError before
//   anything of the remarks file is written (the answer file written just
//   before stays), and the reading run stops with the file message.
#include "varenta/core/run_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sheetrun {

inline constexpr int kCardRows = 25;
inline constexpr int kCardPositions = 12;
inline constexpr std::size_t kCardBytes = kCardRows * kCardPositions;  // 300
// A reader value of this or more is a mark; 0..3 are blank.
inline constexpr std::uint8_t kMarkThreshold = 4;

// ---------------------------------------------------------------------------
// The card layout: the one map from a cell (row 1..25 as the reader delivers
// them, position 1..12 in delivery order within a row) to what it means.
// Decoding, the check of the card geometry, the page reader, the review log,
// the blank card and the made-up cards of tests and benchmarks all go
// through it.
//
//   rows 1-8,  positions 1-10  file number, one digit per row, row 1 first;
//                              a mark at position p is the digit 10 - p
//   row 9,     positions 1-10  age, tens digit (may be left empty)
//   row 10,    positions 1-10  age, units digit (must be marked)
//   row 11 / 12, position 11   male / female
//   rows 11-24, positions 1-10 the answers: rows in pairs (yes row, no row);
//                              pair j holds items 10j+1 .. 10j+10, item
//                              10j+k at position 11-k
//   row 25,    position 12     card type mark of this questionnaire
// ---------------------------------------------------------------------------

// (row, position)
using CardCell = std::pair<int, int>;

// A digit row (file number, age) marks one of the digits 9..0 in positions
// 1..10.
inline constexpr int kDigitPositions = 10;
inline constexpr int kFileNumberRows = 8;  // rows 1..8
inline constexpr int kAgeTensRow = 9;
inline constexpr int kAgeUnitsRow = 10;
inline constexpr CardCell kMaleCell{11, 11};
inline constexpr CardCell kFemaleCell{12, 11};
// Answers: a yes row and the no row below it per ten items.
inline constexpr int kFirstAnswerRow = 11;
inline constexpr int kItemsPerRowPair = 10;
inline constexpr int kAnswerRowPairs = (varenta::kItemCount + kItemsPerRowPair - 1) / kItemsPerRowPair;
inline constexpr CardCell kCardTypeCell{25, 12};

// The digit a mark at position 1..10 of a digit row means, and back.
constexpr int DigitAt(int position) { return kDigitPositions - position; }
constexpr int DigitPosition(int digit) { return kDigitPositions - digit; }
// The box of item 1..kItemCount's yes (or no) answer.
constexpr CardCell AnswerCell(int item, bool yes)
{
    const int yesRow = kFirstAnswerRow + 2 * ((item - 1) / kItemsPerRowPair);
    return {yes ? yesRow : yesRow + 1, kItemsPerRowPair - (item - 1) % kItemsPerRowPair};
}
// The cell's byte in the reader's 300-byte buffer (row after row).
constexpr std::size_t CellIndex(int row, int position)
{
    return static_cast<std::size_t>((row - 1) * kCardPositions + (position - 1));
}

enum class CardField {
    kNone,        // a cell the card does not use
    kFileNumber,  // place: the digit's row 1..8; digit
    kAgeTens,     // digit
    kAgeUnits,    // digit
    kMale,
    kFemale,
    kAnswerYes,  // item
    kAnswerNo,   // item
    kCardType,
};
struct CellMeaning {
    CardField field = CardField::kNone;
    int place = 0;  // kFileNumber: which digit, 1 the first
    int digit = 0;  // digit fields: the digit a mark means
    int item = 0;   // answers: 1..kItemCount
};
// What (row, position) means; kNone for a cell outside the layout or the
// grid.
CellMeaning MeaningOf(int row, int position);

// Every cell the card decoding reads, in row order, positions rising.
std::vector<CardCell> LayoutCells();

// The groups of cells of which a card may hold one mark only: each digit
// row, each item's yes and no, the two sex boxes.
std::vector<std::vector<CardCell>> SingleMarkGroups();

class MarkGrid {
public:
    MarkGrid() = default;
    // Cell (r, p) from byte (r - 1) * 12 + (p - 1); only the first 300
    // bytes of buffer are read.
    static MarkGrid FromBuffer(const std::uint8_t* buffer);

    // row 1..25, position 1..12; anything else is a program fault
    // (common::InternalError).
    bool Marked(int row, int position) const;
    void Set(int row, int position, bool marked);

private:
    static std::size_t index(int row, int position);
    std::array<bool, kCardBytes> cells_{};
};

// Shows one Shift-JIS message and returns when it has been seen.
using ShowMessage = std::function<void(const std::string& sjisText)>;

// What a check leaves for the reading run.
enum class CardCheck {
    kGoOn,       // nothing that ends the program (CardError may be set)
    kEndAtOnce,  // the program ends at once, hopper not returned
};

// The card type cell. A card without it is not an answer card of this
// questionnaire: shows "マークカードが違います！ " and ends the program.
CardCheck CheckCardType(const MarkGrid& grid, const ShowMessage& show);

// File number, age and sex into BasePath, Age and Sex (DataDirectory is
// read). Sets cardError for a faulty file number or sex; returns kEndAtOnce
// (after its message) for a faulty age.
CardCheck DecodeHeader(const MarkGrid& grid, varenta::RunState& state, bool& cardError,
                       const ShowMessage& show);

// Answers 1..kItemCount; every item marked both yes and no is reported, in item
// order, and sets cardError.
void DecodeAnswers(const MarkGrid& grid, varenta::RunState& state, bool& cardError,
                   const ShowMessage& show);

// The cells of every field that DecodeHeader or DecodeAnswers rejects on
// this card, as (row, position) in row order: a digit row with more than one
// mark, the eight file number rows when they give no number, the age rows
// when the units digit is missing, the two sex boxes when not exactly one is
// marked, an item's yes and no when both are marked. Empty for a card the
// decoding takes.
std::vector<CardCell> RejectedFieldCells(const MarkGrid& grid);

// BasePath + ".VRT": Sex and the kItemCount answers. Throws common::IoError.
void WriteCardAnswers(const varenta::RunState& state);

// The name line := first line of the name file (at most 80 bytes) or empty,
// the age line := Age; writes BasePath + ".REM" with the other lines empty.
// Returns false when the name file was ignored (a symbolic link or not a
// regular file: the name line is then empty). Throws common::IoError.
bool WriteCardRemarks(varenta::RunState& state);

// What the subject files already at BasePath hold against the decoded card.
enum class ExistingSubject {
    kNone,   // no answer file and no remarks file
    kSame,   // the answer file is the card's (sex and the kItemCount answers) and a
             // remarks file, if any, holds the card's age: the same subject
             // read again, whose files may be replaced
    kOther,  // anything else (another subject, an unfinished questionnaire,
             // a file that cannot be read): not to be replaced unasked
};
ExistingSubject CompareWithExisting(const varenta::RunState& state);

}  // namespace sheetrun
