/*
 * Implements the helpers the forms share. These are window flags that keep a title bar without a
 * close box, sizing and centring on the primary screen, and fixed-pixel fonts. It also provides OK
 * and キャンセル buttons wired to accept and reject, and the OK/Cancel question box.
 */
#include "form_frame.h"

#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace varenta::forms::admin {

Qt::WindowFlags DialogWithoutCloseBox()
{
    // CustomizeWindowHint drops the default title-bar buttons, and WindowTitleHint adds back only
    // the title.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

Qt::WindowFlags WindowWithoutCloseBox()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

void PlaceFromFormSettings(QWidget& form, const FormGeometry& geometry)
{
    // The form is resized first because centring uses its current size.
    form.resize(geometry.Width, geometry.Height);
    CentreOnScreen(form);
}

void CentreOnScreen(QWidget& form)
{
    // Centres by the larger of the current size and the minimum size hint in each direction, so a
    // form smaller than its layout needs is placed by the size it will actually take.
    desktop::CentreOnPrimaryScreen(form, form.size().expandedTo(form.minimumSizeHint()));
}

namespace {

QFont japaneseFont(const QStringList& families, QFont::StyleHint hint, int pixelSize)
{
    QFont font;
    // Two family names are tried in order, and the serif style hint guides the fallback when
    // neither is installed.
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

QFont GothicFont(int pixelSize)
{
    return desktop::UiFont(pixelSize);
}

QFont MinchoFont(int pixelSize)
{
    return japaneseFont({QStringLiteral("IPAPMincho"), QStringLiteral("IPA P明朝")}, QFont::Serif,
                        pixelSize);
}

QPushButton* AddCentredOkButton(QDialog& form, QVBoxLayout& layout, const char* objectName)
{
    auto* button = new QPushButton(form.style()->standardIcon(QStyle::SP_DialogOkButton),
                                   QStringLiteral("OK"), &form);
    button->setObjectName(QString::fromLatin1(objectName));
    // Marked as the default button, so Enter presses it from anywhere on the form.
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, &form, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    row->addStretch(1);
    layout.addLayout(row);
    return button;
}

QPushButton* AddCancelButton(QDialog& form, QHBoxLayout& row, const char* objectName)
{
    auto* button = new QPushButton(form.style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("キャンセル"), &form);
    button->setObjectName(QString::fromLatin1(objectName));
    // Not auto-default, so taking the focus does not make it the button that Enter presses.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, &form, &QDialog::reject);
    row.addWidget(button);
    return button;
}

bool AskOkCancel(QWidget* parent, const std::string& sjisText)
{
    QMessageBox box(QMessageBox::Question, AppCaption(), FromSjis(sjisText),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    desktop::FitCaption(box);
    // Any way out of the box other than OK counts as false, including Escape.
    return box.exec() == QMessageBox::Ok;
}

}  // namespace varenta::forms::admin
