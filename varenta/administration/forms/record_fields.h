#pragma once
// The record form's fields as typed: the remarks lines hold at most 80
// Shift-JIS bytes each, the age field takes full-width digits.
#include <QValidator>

namespace varenta::forms {

// The bytes `text` takes in Shift-JIS (CP932). A character Shift-JIS has no
// code for counts two bytes (the form refuses it on OK with a message).
int SjisByteCount(const QString& text);

// Keeps a field within `maxBytes` Shift-JIS bytes. What does not fit of an
// insertion (typed, pasted, dropped, committed by the input method) is left
// out, whole characters only, from the cursor back (the end of what was just
// put in); Cut() then tells the form. Never refuses: the rest of the
// insertion stays.
class SjisFieldValidator : public QValidator {
    Q_OBJECT
public:
    SjisFieldValidator(int maxBytes, QObject* parent);

    State validate(QString& input, int& pos) const override;

    // Whether the text is still as the last cut left it (Qt checks the cut
    // text once more before it shows it; only another change ends this).
    bool ShowsCut() const { return showsCut_; }

signals:
    void Cut();

private:
    int maxBytes_;
    mutable QString cutText_;
    mutable bool showsCut_ = false;
};

// The age field: full-width digits, plus and minus signs and blanks (from a
// paste or an input method) become their half-width forms as they come in,
// so that "３５" is the age 35. Anything else is left for the form's check.
class AgeDigitsValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

}  // namespace varenta::forms
