#pragma once
// The card image shown for every card read: a heading, the ten digit /
// item positions (10 down to 1) as lines of 25 characters, one character
// per card row ("I" marked, blank not), between two rulers. In a
// fixed-pitch font the columns line up with the card's printed rows.
//
// Below the heading's labels a line gives what the marks say before the
// card is checked: 「ファイル番号 101　年齢 35　性別 男」 (a row or field
// marked more than once shows "？", one left empty nothing, a file number
// without digits 「なし」). The card holds no name; the name comes from the
// subject's name file when the card is written.
#include "card.h"

#include <string>
#include <vector>

namespace sheetrun {

// The 19 lines of the card image, Shift-JIS. cardCount is shown as
// "<n>枚目" on the first line.
std::vector<std::string> CardImageLines(const MarkGrid& grid, int cardCount);

// The values line alone (UTF-8).
std::string CardValues(const MarkGrid& grid);

}  // namespace sheetrun
