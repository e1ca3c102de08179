/*
 * Builds the fixed Shift-JIS texts of the interpretation section once and returns that same
 * instance on every call. MakeTexts converts each heading and the indent from UTF-8. It derives
 * one heading for each basic scale from the scale's letter and name. It joins each opening and
 * closing paragraph from a piece list.
 */
#include "section_texts.h"

#include "messlib.h"

#include "common/sjis.h"
#include "varenta/core/run_state.h"

namespace varenta {

namespace {

// Pieces are joined with nothing between them, the same way FragmentText joins fragments, so a
// paragraph reads as one continuous text.
std::string Joined(const Pieces& pieces)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}

SectionTexts MakeTexts()
{
    SectionTexts t;
    t.title = sjis::FromUtf8("［　自動解釈　］");
    t.attitudeHeading = sjis::FromUtf8("<<  受検態度  >>");
    t.characterHeading = sjis::FromUtf8("<<  基本的性格  >>");
    t.impressionHeading = sjis::FromUtf8("<<  全体的印象　>>");
    // "E    外向性": the basic scales' letters and names.
    for (std::size_t i = 0; i < t.scaleHeadings.size(); ++i) {
        // Heading i belongs to scale kExtraversion + i, so the headings follow scale order from E
        // onward; this relies on those scales being consecutive values.
        const Scale scale = static_cast<Scale>(kExtraversion + static_cast<int>(i));
        t.scaleHeadings[i] = sjis::FromUtf8(std::string(ScaleLetter(scale)) + "    " + std::string(ScaleName(scale)));
    }
    t.indent = sjis::FromUtf8("　");

    t.veryDoubtfulOpening = Joined(SjisPieces({
        "　",
        "この検査結果の妥当性は、きわめて疑わしいと思われます。",
        "すなわち、",
    }));
    t.veryDoubtfulClosing = Joined(SjisPieces({
        "　",
        "したがって、自動解釈の内容も保証することはできません。",
        "できれば検査を受け直すことをお勧めします。",
        "以下の解釈は参考として印刷するものです。",
    }));
    t.somewhatDoubtfulOpening = Joined(SjisPieces({
        "　",
        "この検査結果の妥当性は、いくぶん疑わしいと思われます。",
        "すなわち、",
    }));
    t.somewhatDoubtfulClosing = Joined(SjisPieces({
        "　",
        "したがって、できれば検査を受け直すことをお勧めします。",
        "正確とはいえないまでも、現在の心の状態はある程度反映されていると考えられますので、",
        "以下の解釈は参考資料の一つとしてご利用ください。",
    }));
    t.trustworthyOpening = Joined(SjisPieces({
        "　",
        "この検査結果は、おそらく信頼してよいと考えられます。",
        "実際の姿が正確に描かれ、現在の心の状態も反映されているでしょう。",
    }));

    t.moreover = sjis::FromUtf8("また、");
    t.however = sjis::FromUtf8("ただし、");
    return t;
}

}  // namespace

const SectionTexts& InterpretationTexts()
{
    // Function-local static: MakeTexts runs at the first call, so a conversion error from
    // SjisPieces or FromUtf8 surfaces there.
    static const SectionTexts kTexts = MakeTexts();
    return kTexts;
}

}  // namespace varenta
