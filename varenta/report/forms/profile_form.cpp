/*
 * Builds a fixed-size white window that draws the subject's profile into an image once, shows it
 * in a label and writes it as a BMP beside the run's files. The constructor makes the label and
 * the one-second timer, then calls FormCreate, which sizes and centres the window and starts the
 * timer. FormActivate can be reached three ways: window activation, a zero-delay call after
 * showing, and the timer's timeout. The drawn_ flag lets only the first of these draw and save. A
 * failed save is caught and kept in saveFailure_ for the caller to read once exec has returned.
 */
#include "profile_form.h"

#include "common/errors.h"
#include "common/text_file.h"
#include "form_support.h"
#include "varenta/printing/profile_drawing.h"
#include "varenta/printing/profile_layout.h"
#include "varenta/report/report_channel.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"

#include <QBuffer>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace varenta::forms {

namespace {

constexpr int kTimerPeriodMs = 1000;
constexpr int kTextPixelSize = 12;

}  // namespace

TfrmProfile::TfrmProfile(RunState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state)
{
    setObjectName("frmProfile");
    desktop::WithoutWindowButtons(*this);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimerPeriodMs);
    // Connected before FormCreate starts the timer, so the first timeout always reaches
    // Timer1Timer.
    connect(Timer1, &QTimer::timeout, this, &TfrmProfile::Timer1Timer);
    // Runs last because it positions Image1 and starts Timer1, so both must already exist.
    FormCreate();
}

TfrmProfile::~TfrmProfile() = default;

void TfrmProfile::FormCreate()
{
    setWindowTitle(state_.OutputTarget == ReportTarget::Printer ? QStringLiteral("プリンタ出力中！")
                                                         : QStringLiteral("ファイル出力中！"));
    // Fixes the client area, not the frame; the label placed at 0,0 with the same size then covers
    // it exactly.
    setFixedSize(profile::kPictureSize, profile::kPictureSize);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    Image1->move(0, 0);
    Image1->resize(profile::kPictureSize, profile::kPictureSize);
    desktop::CentreOnPrimaryScreen(*this, QSize(profile::kPictureSize, profile::kPictureSize));
    Timer1->start();
}

std::string TfrmProfile::BitmapPath() const
{
    return state_.BasePath + std::string(kProfileBitmapSuffix);
}

bool TfrmProfile::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TfrmProfile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Where the desktop does not activate the window, draw once it is up.
    QTimer::singleShot(0, this, &TfrmProfile::FormActivate);
}

void TfrmProfile::FormActivate()
{
    if (drawn_)
        return;
    // Set before drawing, so a later activation or the timeout never draws or saves a second time,
    // even when this attempt's save fails.
    drawn_ = true;
    QImage picture(profile::kPictureSize, profile::kPictureSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    drawProfile(picture);
    Image1->setPixmap(QPixmap::fromImage(picture));
    // Saved after the pixmap is set, so the picture is on screen even if writing the file fails.
    saveBitmap(picture);
}

void TfrmProfile::Timer1Timer()
{
    // Covers a window that was neither activated nor had its post-show call run before the
    // timeout, so the bitmap is still written before closing.
    FormActivate();  // no-op once drawn
    // Stopped before done() so no further timeout arrives while the dialog's event loop winds
    // down.
    Timer1->stop();
    QDialog::done(QDialog::Accepted);
}

void TfrmProfile::reject() {}

void TfrmProfile::drawProfile(QImage& picture) const
{
    // The painter ends when this method returns, so the image is complete before FormActivate
    // converts and saves it.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = FixedPitchFont(kTextPixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    printing::DrawProfile(painter, state_, font);
}

void TfrmProfile::saveBitmap(const QImage& picture)
{
    // The BMP is encoded into memory first, so the file is written in one step and an encoding
    // failure leaves any earlier file untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        if (!picture.save(&buffer, "BMP"))
            throw common::IoError(common::IoOperation::kWrite, BitmapPath(), 0);
        common::WriteFileAtomically(BitmapPath(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception& failure) {
        // Every std::exception from encoding or writing ends here, so nothing escapes the slot and
        // the window still closes by its timer.
        saveFailure_ = messages::DescribeFailure(failure);
    }
}

}  // namespace varenta::forms
