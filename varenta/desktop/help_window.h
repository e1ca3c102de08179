#pragma once
// The help window of both programs: the examiner's manual (an HTML page,
// help/varenta.html, built from docs/manual.md) in a text browser with a
// table of contents and a find field.
//
// Keys: Ctrl+F (or F3 in the page) goes to the find field; Enter and F3 find
// the next place, Shift+Enter and Shift+F3 the one before, from the
// cursor, round the end of the page; Escape closes the window. The window
// is not modal: the examiner can keep it open beside the program's window.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace varenta::forms::desktop {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the page at helpFile (it must exist).
    explicit HelpWindow(const std::string& helpFile, QWidget* parent = nullptr);

    // Selects the next (or previous) place where text stands and scrolls
    // to it; false, with a note in the window, when there is none.
    bool Find(const QString& text, bool backward = false);

    QLineEdit* edtFind = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QLabel* lblFound = nullptr;
    QTextBrowser* Browser = nullptr;
    QPushButton* btnClose = nullptr;
};

// Opens the help window on helpFile, or raises the one already open under
// parent. false when helpFile does not exist: the caller shows its message.
bool ShowHelp(QWidget* parent, const std::string& helpFile);

}  // namespace varenta::forms::desktop
