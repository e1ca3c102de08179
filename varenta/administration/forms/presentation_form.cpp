#include "presentation_form.h"

#include "form_frame.h"
#include "fresh_keys.h"
#include "varenta/administration/administration_texts.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace varenta::forms {

TfrmPresentation::TfrmPresentation(const FormGeometry& geometry, QWidget* parent)
    : QDialog(parent, admin::DialogWithoutCloseBox())
{
    setObjectName("frmPresentation");
    desktop::WithoutWindowButtons(*this);
    setWindowTitle(AppCaption());
    setFont(admin::GothicFont(admin::kFormFontPixels));

    auto makeRow = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(admin::MinchoFont(admin::kReadingFontPixels));
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    Label1 = makeRow("Label1");
    Label2 = makeRow("Label2");
    Label3 = makeRow("Label3");
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto makeButton = [this](QStyle::StandardPixmap icon, const QString& text, const char* name,
                             ItemChoice choice) {
        auto* button = new QPushButton(style()->standardIcon(icon), text, this);
        button->setObjectName(QString::fromLatin1(name));
        // No default button: Enter must not answer.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        return button;
    };
    btnYes = makeButton(QStyle::SP_DialogYesButton, QStringLiteral("はい(&Y)"), "btnYes",
                        ItemChoice::Yes);
    btnNo = makeButton(QStyle::SP_DialogNoButton, QStringLiteral("いいえ(&N)"), "btnNo",
                       ItemChoice::No);
    // The caption is the key that answers it: "?" typed in either width.
    btnQuestion = makeButton(QStyle::SP_MessageBoxQuestion, QStringLiteral("？"), "btnQuestion",
                             ItemChoice::Undecided);
    btnQuestion->setToolTip(QStringLiteral("？キーでも選べます"));
    // A step back: the theme's back arrow, or the style's own.
    btnBack = makeButton(QStyle::SP_ArrowBack, QStringLiteral("戻る"), "btnBack",
                         ItemChoice::Back);
    btnBack->setIcon(QIcon::fromTheme(QStringLiteral("go-previous"),
                                      style()->standardIcon(QStyle::SP_ArrowBack)));
    btnCancel = makeButton(QStyle::SP_DialogCancelButton, QStringLiteral("中断"), "btnCancel",
                           ItemChoice::Interrupt);
    btnBack->setEnabled(false);

    // Y and N alone, as in the standard Yes/No buttons; Alt+Y and Alt+N come
    // with the captions' accelerators. A key held down answers the item on
    // screen once: the gate keeps it from the items after it, whatever shape
    // its repeats come in.
    keyGate_ = new FreshKeyGate(*this);
    auto* yesKey = new QShortcut(QKeySequence(Qt::Key_Y), this);
    yesKey->setAutoRepeat(false);
    connect(yesKey, &QShortcut::activated, btnYes, &QPushButton::click);
    auto* noKey = new QShortcut(QKeySequence(Qt::Key_N), this);
    noKey->setAutoRepeat(false);
    connect(noKey, &QShortcut::activated, btnNo, &QPushButton::click);

    auto* rows = new QVBoxLayout;
    rows->addWidget(Label1);
    rows->addWidget(Label2);
    rows->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addWidget(btnQuestion);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProgress);
    layout->addStretch(1);
    layout->addLayout(rows);
    layout->addStretch(1);
    layout->addLayout(buttons);

    admin::PlaceFromFormSettings(*this, geometry);
}

ItemChoice TfrmPresentation::Present(const ItemView& view)
{
    Label1->setText(FromSjis(view.rows[0]));
    Label2->setText(FromSjis(view.rows[1]));
    Label3->setText(FromSjis(view.rows[2]));
    lblProgress->setText(FromSjis(texts::ProgressText(view)));
    btnBack->setEnabled(view.backEnabled);
    btnCancel->setEnabled(view.interruptEnabled);
    choice_ = ItemChoice::Undecided;
    // An item brought back by 戻る shows its answer selected: that button is
    // pressed in and has the focus (Space keeps the answer). Every other
    // item starts with the focus on はい, whichever button answered the
    // item before.
    QPushButton* const answers[] = {btnYes, btnNo, btnQuestion};
    QPushButton* selected = nullptr;
    if (view.earlier)
        selected = *view.earlier == ItemChoice::Yes  ? btnYes
                   : *view.earlier == ItemChoice::No ? btnNo
                                                     : btnQuestion;
    for (QPushButton* button : answers) {
        button->setCheckable(button == selected);
        button->setChecked(button == selected);
    }
    (selected ? selected : btnYes)->setFocus();
    keyGate_->NewScreen();
    exec();
    return choice_;
}

void TfrmPresentation::choose(ItemChoice choice)
{
    choice_ = choice;
    accept();
}

bool TfrmPresentation::IsQuestionKey(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // The key code is enough with Alt, which may leave the text empty; the
    // full-width "？" only comes as text.
    return event.key() == Qt::Key_Question || event.text() == QStringLiteral("?") ||
           event.text() == QStringLiteral("？");
}

void TfrmPresentation::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (IsQuestionKey(*event)) {
        event->accept();
        if (!event->isAutoRepeat())
            btnQuestion->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace varenta::forms
