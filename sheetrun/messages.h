#pragma once
// Sheetrun's fixed messages, Shift-JIS.
#include "varenta/core/messages.h"

#include <string>
#include <vector>

namespace sheetrun::messages {

const std::string& WrongCardType();        // マークカードが違います！
const std::string& BadFileNumberMarks();   // ファイル番号欄のマークが正しくありません！
const std::string& BadAgeMarks();          // 年齢欄のマークが正しくありません！
const std::string& BadFileName();          // ファイル名が正しくありません！
const std::string& MissingAgeMark();       // 年齢欄のマークに欠落があります！
const std::string& BadSexMarks();          // 性別欄のマークが正しくありません！
std::string DoubleMarkedItem(int item);    // 第 n 項目の[ﾊｲ]と[ｲｲｴ]の両方に…
const std::string& CannotWriteFile();      // two lines joined by CR LF
const std::string& CannotOpenReader();
const std::string& ReadingMethodRefused();
const std::string& ColumnCountRefused();
const std::string& FeedFailed();
const std::string& NoMarkCard();
const std::string& ReaderDidNotAnswer();   // マークカードリーダーが応答しません。
std::string AllCardsRead(int count);       // すべてのカードを読み取りました（n 枚）。
using varenta::messages::MissingConfig;    // 初期設定用ファイルがありません
const std::string& Prompt();               // マークカードをセットしてください。

// A card whose report failed; card is "2枚目（102）" (UTF-8).
std::string ReportFailed(const std::string& card, int exitStatus);
std::string VarentaNotStarted(const std::string& card);
// A varenta of an unattended run that was ended after `seconds`.
std::string VarentaTimedOut(const std::string& card, int seconds);
// The print service did not answer for card (UTF-8): from it on no print
// job was sent; the PDFs lie beside the subjects' files.
std::string PrintQueueSkipped(const std::string& card);
// The cards of the run left without a report, shown when the run ends.
std::string FailedCards(const std::vector<std::string>& cards);

// Shift-JIS of a UTF-8 text that may hold characters Shift-JIS lacks (a
// file name): each such character becomes "?".
std::string Lenient(const std::string& utf8);
// A scanned page that was not read as a card; card is "3枚目（scan003.png）",
// reason a sentence (UTF-8).
std::string PageNotRead(const std::string& card, const std::string& reason);
// A scanned card with uncertain cells that nobody decided; one line per cell
// (UTF-8, "13 行 10 位置（第 21 項目の[ﾊｲ]）").
std::string UncertainCardNotWritten(const std::string& card, const std::vector<std::string>& cells);
// The pages of the run that were not written, shown when the run ends.
std::string PagesNotWritten(const std::vector<std::string>& cards);

// Subject files of the card's number hold another subject (card is
// "2枚目（102）" or "2枚目（scan002.png）", number the file number; UTF-8):
// the question of an attended run (上書きする / 読み飛ばす), and the line of
// a card set aside.
std::string OverwriteQuestion(const std::string& card, const std::string& number);
std::string CardSetAsideForExistingSubject(const std::string& card, const std::string& number);
// A name file that is a symbolic link or not a regular file; nameFile its
// path (UTF-8).
std::string NameFileIgnored(const std::string& card, const std::string& nameFile);

// A card of an earlier run that was read but never handed over (card is
// "前回の 2枚目（102）"): its report made now, or its files not whole.
std::string InterruptedCardFinished(const std::string& card);
std::string InterruptedCardNotWritten(const std::string& card);
// A journal that cannot be read (journal its path, UTF-8).
std::string InterruptedCardUnknown(const std::string& journal);

// Another reading run holds the working directory.
using varenta::messages::WorkDirectoryInUse;

}  // namespace sheetrun::messages
