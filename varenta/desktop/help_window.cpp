/*
 * Builds the non-modal help dialog: a find row above a text browser that holds the manual page,
 * with a close button below. The find field's Enter, both buttons and the window-wide shortcuts
 * all call Find. Find searches from the browser's cursor, wraps round the page once and sets
 * lblFound. ShowHelp checks the file before building a window, and it reuses an open window that
 * is a direct child of the parent.
 */
#include "help_window.h"

#include "desktop.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace varenta::forms::desktop {

namespace {

constexpr QSize kPreferredSize(760, 680);

// Adds a shortcut action owned by the window that fires whenever the window, not just one widget
// in it, has focus.
QAction* Key(QWidget& window, const QKeySequence& key)
{
    auto* action = new QAction(&window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

}  // namespace

HelpWindow::HelpWindow(const std::string& helpFile, QWidget* parent) : QDialog(parent)
{
    setObjectName("frmHelp");
    setWindowTitle(QStringLiteral("ヘルプ"));
    // The minimise and maximise buttons are kept and the dialog is not modal, so the manual can
    // stay open beside the program's window.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setModal(false);

    auto* findLabel = new QLabel(QStringLiteral("検索(&S)："), this);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName("edtFind");
    edtFind->setClearButtonEnabled(true);
    edtFind->setPlaceholderText(QStringLiteral("探す言葉"));
    findLabel->setBuddy(edtFind);
    btnPrevious = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp),
                                  QStringLiteral("前へ"), this);
    btnPrevious->setObjectName("btnPrevious");
    btnNext = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                              QStringLiteral("次へ"), this);
    btnNext->setObjectName("btnNext");
    // Neither button takes focus or becomes the default, so Enter keeps reaching the find field
    // and a click leaves focus where it was.
    for (QPushButton* button : {btnPrevious, btnNext}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    lblFound = new QLabel(this);
    lblFound->setObjectName("lblFound");

    Browser = new QTextBrowser(this);
    Browser->setObjectName("Browser");
    // Links leading outside the page open in the desktop's browser; the page's own anchors stay in
    // this browser.
    Browser->setOpenExternalLinks(true);

    btnClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                               QStringLiteral("閉じる"), this);
    btnClose->setObjectName("btnClose");
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(edtFind, 1);
    findRow->addWidget(btnPrevious);
    findRow->addWidget(btnNext);
    findRow->addWidget(lblFound);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(Browser, 1);
    layout->addLayout(closeRow);

    connect(edtFind, &QLineEdit::returnPressed, this, [this] { Find(edtFind->text()); });
    // Only edits made by the user clear the note, not text set by code.
    connect(edtFind, &QLineEdit::textEdited, lblFound, &QLabel::clear);
    connect(btnNext, &QPushButton::clicked, this, [this] { Find(edtFind->text()); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { Find(edtFind->text(), true); });
    connect(Key(*this, QKeySequence::Find), &QAction::triggered, this, [this] {
        edtFind->setFocus();
        edtFind->selectAll();
    });
    connect(Key(*this, QKeySequence::FindNext), &QAction::triggered, this,
            [this] { Find(edtFind->text()); });
    connect(Key(*this, QKeySequence::FindPrevious), &QAction::triggered, this,
            [this] { Find(edtFind->text(), true); });
    // Shift+Return gets its own action, because the line edit's returnPressed only ever finds
    // forward.
    connect(Key(*this, QKeySequence(Qt::SHIFT | Qt::Key_Return)), &QAction::triggered, this,
            [this] { Find(edtFind->text(), true); });

    Browser->setSource(QUrl::fromLocalFile(QString::fromStdString(helpFile)));

    // As large as wanted, never larger than the screen's free area.
    resize(FittedToScreen(kPreferredSize));
    edtFind->setFocus();
}

bool HelpWindow::Find(const QString& text, bool backward)
{
    // An empty search finds nothing and clears any earlier note.
    if (text.isEmpty()) {
        lblFound->clear();
        return false;
    }
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = Browser->find(text, flags);
    // Example: with the cursor past the last match, a forward search fails, the cursor moves to
    // the start, and the second search finds the first match; a second failure means the text does
    // not occur at all.
    if (!found) {
        // Round the end of the page.
        QTextCursor cursor = Browser->textCursor();
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        Browser->setTextCursor(cursor);
        found = Browser->find(text, flags);
    }
    lblFound->setText(found ? QString() : QStringLiteral("見つかりません"));
    return found;
}

bool ShowHelp(QWidget* parent, const std::string& helpFile)
{
    const QFileInfo file(QString::fromStdString(helpFile));
    if (!file.isFile() || !file.isReadable())
        return false;
    // Only a direct child of parent is reused; without a parent each call makes a new window.
    HelpWindow* window = parent ? parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly)
                                : nullptr;
    if (!window) {
        window = new HelpWindow(helpFile, parent);
        // Deleted when closed, so the next call after a close builds a fresh window.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace varenta::forms::desktop
