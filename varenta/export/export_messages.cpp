#include "export_messages.h"

#include "varenta/core/questionnaire_form.h"

namespace varenta::table::export_messages {

std::string SubjectNotWritten(const std::string& basePath, const std::string& reason)
{
    return "被験者 " + basePath + " を書き出せません。" + reason;
}

std::string AgeNotWhole(const std::string& remarksPath)
{
    return "年齢（備考ファイルの" + std::to_string(kAgeLine) + "行目）が整数ではありません：" + remarksPath;
}

std::string ColumnNotHeld(const std::string& column, const std::string& encodingName)
{
    return "列 " + column + " に " + encodingName + " で表せない文字（または壊れたバイト）があります。";
}

}  // namespace varenta::table::export_messages
