#pragma once
// FreshKeyGate: keeps keys held down since before the item on screen away
// from the item form, so that an item is answered only by a key press that
// began while it was shown. A key still held from the item before, its
// auto-repeats and its release do nothing on the form, whatever they would
// have done there (Y, N and "?", Alt+Y and Alt+N, Space on a button); once
// the key has been let go, its next press acts as usual. Modifier keys are
// never held back (Alt held while Y is pressed anew is Alt+Y).
//
// The gate watches every key event of the program at the window it reaches
// first, where the window system hands it over (press, release and Qt's
// shortcut check of a press, before any shortcut or button sees it); the
// holds themselves are KeyHolds' business. Events sent to a widget
// directly, as some tests do, pass by.
#include "varenta/administration/key_holds.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace varenta::forms {

class FreshKeyGate : public QObject {
public:
    // Watches the program's key events from now on and guards `form`.
    explicit FreshKeyGate(QWidget& form);
    ~FreshKeyGate() override;

    // A new item is about to be shown on the form.
    void NewScreen() { holds_.NewScreen(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::uint64_t KeyId(const QKeyEvent& event);

    QPointer<QWidget> form_;
    KeyHolds holds_;
};

}  // namespace varenta::forms
