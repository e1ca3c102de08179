/*
 * Converts between the run state's Shift-JIS bytes and Qt strings, folding LF CR and CR LF into a
 * single line break, and gives the caption in Qt form.
 */
#include "qt_text.h"

#include "common/sjis.h"
#include "varenta/core/messages.h"

namespace varenta::forms {

QString FromSjis(std::string_view sjis)
{
    QString text = QString::fromStdString(sjis::ToUtf8Lenient(sjis));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<std::string> ToSjis(const QString& text)
{
    return sjis::TryFromUtf8(text.toStdString());
}

QString AppCaption()
{
    return FromSjis(messages::AppCaption());
}

}  // namespace varenta::forms
