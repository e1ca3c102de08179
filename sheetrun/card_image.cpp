/*
 * Renders a read card as text for the examiner. RowDigit reads one digit row, and CardValues
 * builds the UTF-8 values line from the file number, age and sex rows. CardImageLines converts
 * that line to Shift-JIS and stacks it between fixed headings, two rulers and one line per
 * position.
 */
#include "card_image.h"

#include "common/sjis.h"

namespace sheetrun {

namespace {

// "+" at card rows 8, 10, 16 and 22: the ends of the file number, the age
// and the first two answer blocks.
std::string Ruler()
{
    std::string ruler(kCardRows, '-');
    for (int row : {8, 10, 16, 22})
        ruler[static_cast<std::size_t>(row - 1)] = '+';
    return ruler;
}

// The digit a digit row marks: "" none, "？" more than one.
std::string RowDigit(const MarkGrid& grid, int row)
{
    std::string digit;
    for (int position = 1; position <= kDigitPositions; ++position)
        if (grid.Marked(row, position))
            digit = digit.empty() ? std::to_string(DigitAt(position)) : "？";
    return digit;
}

}  // namespace

std::string CardValues(const MarkGrid& grid)
{
    std::string number;
    for (int row = 1; row <= kFileNumberRows; ++row) {
        const std::string digit = RowDigit(grid, row);
        // Rows giving 0,0,0,0,0,1,0,1 yield "101". An empty row adds nothing, and a row marked
        // more than once adds "？".
        if (!(digit == "0" && number.empty()))  // leading zeros are no part of the number
            number += digit;
    }
    const std::string units = RowDigit(grid, kAgeUnitsRow);
    std::string age = RowDigit(grid, kAgeTensRow);
    // A tens 0 drops out, so 0 and 5 give "5". Otherwise a missing units digit shows as "？": tens
    // 3 alone gives "3？", and two empty rows give "？".
    age = age == "0" ? units : age + (units.empty() ? "？" : units);
    const bool male = grid.Marked(kMaleCell.first, kMaleCell.second);
    const bool female = grid.Marked(kFemaleCell.first, kFemaleCell.second);
    const std::string sex = male == female ? "？" : male ? "男" : "女";
    return "ファイル番号 " + (number.empty() ? std::string("なし") : number) + "　年齢 " + (age.empty() ? "？" : age) +
           "　性別 " + sex;
}

std::vector<std::string> CardImageLines(const MarkGrid& grid, int cardCount)
{
    static const std::string sheets = sjis::FromUtf8("枚目");
    static const std::string heading = sjis::FromUtf8("ﾌｧｲﾙ番号　　名前:             ");
    static const std::string title = sjis::FromUtf8("5因子回答用紙");
    const std::string ruler = Ruler();

    std::vector<std::string> lines;
    lines.push_back(std::to_string(cardCount) + sheets);
    lines.push_back("[ Card Image ] ");
    lines.push_back("");
    lines.push_back(heading);
    lines.push_back(sjis::FromUtf8(CardValues(grid)));
    lines.push_back(title);
    lines.push_back(ruler);
    lines.push_back("");
    for (int position = 10; position >= 1; --position) {
        std::string line(kCardRows, ' ');
        for (int row = 1; row <= kCardRows; ++row)
            if (grid.Marked(row, position))
                line[static_cast<std::size_t>(row - 1)] = 'I';
        lines.push_back(line);
    }
    lines.push_back(ruler);
    return lines;
}

}  // namespace sheetrun
