/*
 * Shows a modal message as a plain-text label above a centred OK button. ShowText converts the
 * Shift-JIS text, fits the dialog to it, centres it and blocks in exec until OK is pressed.
 */
#include "end_message_form.h"

#include "form_frame.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace varenta::forms {

TfrmEndMessage::TfrmEndMessage(QWidget* parent) : QDialog(parent, admin::DialogWithoutCloseBox())
{
    setObjectName("frmEndMessage");
    desktop::WithoutWindowButtons(*this);
    setWindowTitle(AppCaption());
    setFont(admin::GothicFont(admin::kReadingFontPixels));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    // Plain text, so nothing in a message is taken as rich-text markup.
    Label1->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(12);
    BitBtn1 = admin::AddCentredOkButton(*this, *layout, "BitBtn1");
}

void TfrmEndMessage::ShowText(const std::string& sjisText)
{
    Label1->setText(FromSjis(sjisText));
    // The dialog is resized before it is centred, so the centre is worked out from the size the
    // new text needs.
    adjustSize();
    admin::CentreOnScreen(*this);
    exec();
}

}  // namespace varenta::forms
