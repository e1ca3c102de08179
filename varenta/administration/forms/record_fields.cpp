/*
 * Counts the Shift-JIS bytes a text takes and keeps the record form's fields within their limits
 * as they are typed. SjisByteCount and SjisFieldValidator both split the text into whole code
 * points with CharLengths and price each one with CharBytes. The byte validator trims an over-long
 * edit and emits Cut. AgeDigitsValidator only rewrites full-width characters in place.
 */
#include "record_fields.h"

#include "varenta/desktop/qt_text.h"

#include <vector>

namespace varenta::forms {

namespace {

// Bytes of one character (a code point: one QChar or a surrogate pair).
int CharBytes(const QString& character)
{
    // A lone ASCII QChar is one byte without a conversion. Anything else asks the codec, and a
    // character it cannot map is priced at two bytes.
    if (character.size() == 1 && character.at(0).unicode() < 0x80)
        return 1;
    const std::optional<std::string> sjis = ToSjis(character);
    return sjis ? static_cast<int>(sjis->size()) : 2;
}

// The text as its characters, each with its length in QChars.
std::vector<int> CharLengths(const QString& text)
{
    std::vector<int> lengths;
    // A high surrogate followed by a low one counts as one character of length 2. A lone surrogate
    // counts as a character of its own.
    for (qsizetype i = 0; i < text.size();) {
        const int length =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        lengths.push_back(length);
        i += length;
    }
    return lengths;
}

}  // namespace

int SjisByteCount(const QString& text)
{
    int bytes = 0;
    qsizetype at = 0;
    for (int length : CharLengths(text)) {
        bytes += CharBytes(text.mid(at, length));
        at += length;
    }
    return bytes;
}

SjisFieldValidator::SjisFieldValidator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes)
{
}

// A text within maxBytes_ clears showsCut_ unless it is still exactly the text the last cut left.
// An over-long text is trimmed, the cursor is adjusted, Cut() is emitted and Acceptable is
// returned. For example, with 80 allowed, 79 bytes followed by "あい" pasted at the end totals 83. い
// is removed, leaving 81, then あ, leaving 79.
QValidator::State SjisFieldValidator::validate(QString& input, int& pos) const
{
    const std::vector<int> lengths = CharLengths(input);
    std::vector<int> bytes;
    bytes.reserve(lengths.size());
    int total = 0;
    qsizetype at = 0;
    for (int length : lengths) {
        bytes.push_back(CharBytes(input.mid(at, length)));
        total += bytes.back();
        at += length;
    }
    if (total <= maxBytes_) {
        if (input != cutText_)
            showsCut_ = false;
        return Acceptable;
    }

    // Whole characters out, from the cursor back, then from the end.
    std::size_t index = 0;  // the character that ends at the cursor
    qsizetype end = 0;
    // Advances index past every character ending at or before the cursor, so end is the cursor's
    // character boundary.
    while (index < lengths.size() && end + lengths[index] <= pos)
        end += lengths[index++];
    while (total > maxBytes_ && index > 0 && pos > 0) {
        --index;
        input.remove(end - lengths[index], lengths[index]);
        end -= lengths[index];
        pos -= lengths[index];
        total -= bytes[index];
    }
    std::size_t last = lengths.size();
    while (total > maxBytes_) {
        // Only when nothing before the cursor was left to take.
        --last;
        const qsizetype length = lengths[last];
        input.chop(length);
        total -= bytes[last];
    }
    // Chopping from the end can leave the cursor past the new text.
    if (pos > input.size())
        pos = static_cast<int>(input.size());
    cutText_ = input;
    showsCut_ = true;
    // Qt calls validate as const, so the signal is sent through a non-const pointer.
    emit const_cast<SjisFieldValidator*>(this)->Cut();
    return Acceptable;
}

QValidator::State AgeDigitsValidator::validate(QString& input, int&) const
{
    // Characters are mapped in place one for one, so the length and the cursor position stay
    // valid.
    for (QChar& c : input) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(u'0' + (u - u'０'));
        else if (u == u'＋')
            c = QChar(u'+');
        else if (u == u'－' || u == u'−')
            c = QChar(u'-');
        else if (u == u'　')
            c = QChar(u' ');
    }
    return Acceptable;
}

}  // namespace varenta::forms
