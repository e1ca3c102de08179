/*
 * Shows a small centred notice that accepts itself after kShowMilliseconds. The single-shot timer
 * is started on each show, so the delay counts from when the dialog appears, not from when it was
 * built.
 */
#include "old_file_form.h"

#include "form_frame.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace varenta::forms {

TfrmOldFile::TfrmOldFile(QWidget* parent) : QDialog(parent, admin::DialogWithoutCloseBox())
{
    setObjectName("frmOldFile");
    desktop::WithoutWindowButtons(*this);
    setWindowTitle(AppCaption());
    setFont(admin::GothicFont(admin::kFormFontPixels));
    Label1 = new QLabel(QStringLiteral("ファイルがありました！"), this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    // At least 260 by 80 pixels, or larger if the label needs it.
    setFixedSize(sizeHint().expandedTo(QSize(260, 80)));
    admin::CentreOnScreen(*this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kShowMilliseconds);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
}

void TfrmOldFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Started after the base show handling. The timeout calls accept, which ends the caller's
    // exec.
    Timer1->start();
}

}  // namespace varenta::forms
