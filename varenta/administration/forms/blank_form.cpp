/*
 * Builds the backdrop window with a title bar only, sized from the form geometry and centred. It
 * ignores every close request, so it stays until it is destroyed.
 */
#include "blank_form.h"

#include "form_frame.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"

#include <QCloseEvent>

namespace varenta::forms {

TfrmBlank::TfrmBlank(const FormGeometry& geometry, QWidget* parent)
    : QWidget(parent, admin::WindowWithoutCloseBox())
{
    setObjectName("frmBlank");
    desktop::WithoutWindowButtons(*this);
    setWindowTitle(AppCaption());
    admin::PlaceFromFormSettings(*this, geometry);
}

void TfrmBlank::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

}  // namespace varenta::forms
