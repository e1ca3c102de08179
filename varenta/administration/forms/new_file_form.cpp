/*
 * Builds the sex question. Two radio buttons sit in a button group with ids 0 and 1, beside an OK
 * button that accepts and a キャンセル button that rejects. No button is checked at the start, so
 * ItemIndex reads -1 until a choice is made, and the caller decides what accepting without a
 * choice means. The dialog has a fixed size and is centred.
 */
#include "new_file_form.h"

#include "form_frame.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace varenta::forms {

TfrmNewFile::TfrmNewFile(QWidget* parent) : QDialog(parent, admin::DialogWithoutCloseBox())
{
    setObjectName("frmNewFile");
    desktop::WithoutWindowButtons(*this);
    setWindowTitle(AppCaption());
    setFont(admin::GothicFont(admin::kFormFontPixels));

    Label1 = new QLabel(QStringLiteral("新しいファイルです！"), this);
    Label1->setObjectName("Label1");
    MaleOrFemale = new QGroupBox(QStringLiteral("被験者の性別は？"), this);
    MaleOrFemale->setObjectName("MaleOrFemale");
    items_ = new QButtonGroup(this);
    auto* male = new QRadioButton(QStringLiteral("男性"), MaleOrFemale);
    auto* female = new QRadioButton(QStringLiteral("女性"), MaleOrFemale);
    // These ids are what ItemIndex returns: 0 for 男性 and 1 for 女性.
    items_->addButton(male, 0);
    items_->addButton(female, 1);
    auto* groupLayout = new QVBoxLayout(MaleOrFemale);
    groupLayout->addWidget(male);
    groupLayout->addWidget(female);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(MaleOrFemale);
    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    btnOK->setObjectName("btnOK");
    // As the default button, Enter accepts even when no choice has been made.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnOK);
    btnCancel = admin::AddCancelButton(*this, *row, "btnCancel");
    row->addStretch(1);
    layout->addLayout(row);
    // Fixed to the layout's size hint, widened to 260 pixels if narrower, with the height the
    // layout needs.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
    admin::CentreOnScreen(*this);
}

void TfrmNewFile::closeEvent(QCloseEvent* event)
{
    // The window manager's close is ignored. Escape and キャンセル call QDialog::reject directly, which
    // does not pass through this handler.
    event->ignore();
}

int TfrmNewFile::ItemIndex() const
{
    // checkedId gives -1 while no button is checked.
    return items_->checkedId();
}

}  // namespace varenta::forms
