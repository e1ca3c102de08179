/*
 * Builds the scan review log as Shift-JIS CSV text held in memory and rewrites the whole file
 * after every added line. Add and AddSetAside format one row and hand it to Append. Append puts
 * the header in front on the first row of a ReviewLog object, so that object's first entry
 * replaces any earlier file at the same path. CellField and CellInWords turn a reader row and
 * position into words through the card layout.
 */
#include "review_log.h"

#include "common/atomic_file.h"
#include "common/sjis.h"
#include "card.h"
#include "messages.h"

#include <cstdio>

namespace sheetrun {

namespace {

// Quotes only fields holding a comma, a double quote, CR or LF, and doubles each quote inside:
// a"b,c becomes "a""b,c"; any other field is returned as it is.
std::string Csv(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

const char* DecisionText(ReviewDecision d)
{
    switch (d) {
    case ReviewDecision::kMark:
        return "マーク";
    case ReviewDecision::kNoMark:
        return "マークなし";
    case ReviewDecision::kNotWritten:
        return "未確認（書き出さず）";
    }
    return "";
}

}  // namespace

std::string ReviewLog::PathIn(const std::string& dataDirectory)
{
    // An empty directory gives the bare file name, which is relative to the current directory.
    return dataDirectory.empty() ? "scan-review.csv" : dataDirectory + "/scan-review.csv";
}

void ReviewLog::Append(const std::string& line)
{
    // text_ is empty only before the first row of this object, so the header is written once, at
    // the top.
    if (text_.empty())
        text_ = sjis::FromUtf8("ページ,枚目,行,位置,欄,読み取り値,確からしさ,判定\r\n");
    text_ += line + "\r\n";
    // The whole accumulated text is written each time, so the file always holds the header and
    // every row so far; if the write throws, text_ already holds the new row and the next Append
    // writes it too.
    common::WriteFileAtomically(path_, text_);
}

void ReviewLog::Add(const std::string& origin, int cardCount, const UncertainCell& cell, ReviewDecision decision)
{
    char confidence[16];
    // Two decimals: a confidence of 0.5 is logged as 0.50.
    std::snprintf(confidence, sizeof confidence, "%.2f", cell.confidence);
    Append(Csv(sjis::FromUtf8Lenient(origin)) + "," + std::to_string(cardCount) + "," + std::to_string(cell.row) + "," +
           std::to_string(cell.position) + "," + Csv(sjis::FromUtf8(CellField(cell.row, cell.position))) + "," +
           std::to_string(cell.level) + "," + confidence + "," + sjis::FromUtf8(DecisionText(decision)));
}

void ReviewLog::AddSetAside(const std::string& origin, int cardCount, const std::string& reason)
{
    // Eight columns, as in the header: the row, position, reading and confidence columns stay
    // empty and the reason takes the field's column.
    Append(Csv(sjis::FromUtf8Lenient(origin)) + "," + std::to_string(cardCount) + ",,," + Csv(sjis::FromUtf8Lenient(reason)) +
           ",,," + sjis::FromUtf8(DecisionText(ReviewDecision::kNotWritten)));
}

std::string CellField(int row, int position)
{
    return messages::FieldInWords(MeaningOf(row, position));
}

std::string CellInWords(int row, int position, const std::string& more)
{
    return messages::UncertainCellLine(row, position, CellField(row, position), more);
}

}  // namespace sheetrun
