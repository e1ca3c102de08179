#pragma once
// Conversion at the GUI's edge: the run state holds Shift-JIS bytes, Qt
// holds UTF-16.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace varenta::forms {

// Shift-JIS to QString; the message separator LF CR becomes one line break.
QString FromSjis(std::string_view sjis);

// QString to Shift-JIS; nothing when the text holds a character Shift-JIS
// has no code for.
std::optional<std::string> ToSjis(const QString& text);

// The caption every form of the program carries.
QString AppCaption();

}  // namespace varenta::forms
