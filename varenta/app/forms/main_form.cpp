#include "main_form.h"
#include "printer_dialog.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "varenta/desktop/qt_setup.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/help_window.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/administration/forms/administration_forms.h"
#include "varenta/report/forms/report_forms.h"
#include "varenta/printing/report_printing.h"
#include "varenta/report/report_channel.h"
#include "varenta/core/exit_status.h"
#include "varenta/core/messages.h"
#include "varenta/core/settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <string>
#include <vector>

namespace varenta::forms {

TfrmMain::TfrmMain(RunState& state, ProgramSetup setup, QWidget* parent)
    : QWidget(parent), state_(state), setup_(std::move(setup)),
      driver_(state_, *this, setup_.itemFile, setup_.handOffFile)
{
    driver_.SetUnattended(setup_.unattended);
    setObjectName("frmMain");
    FormCreate();
}

// The controls are made when the form is first shown: a hand-off run that
// never shows it (every unattended one) makes none, and so lays out no
// text and loads no font for them.
void TfrmMain::setVisible(bool visible)
{
    if (visible)
        MakeControls();
    QWidget::setVisible(visible);
}

void TfrmMain::MakeControls()
{
    if (edtFileName)
        return;
    Label1 = new QLabel(QStringLiteral("ファイル名："), this);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName("edtFileName");
    Label1->setBuddy(edtFileName);
    btnDirectory = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QString(), this);
    btnDirectory->setObjectName("btnDirectory");
    btnDirectory->setToolTip(QStringLiteral("ファイルを選ぶ"));

    rgPrinterSelect = new QGroupBox(QStringLiteral("プリンタ"), this);
    rgPrinterSelect->setObjectName("rgPrinterSelect");
    printerGroup_ = new QButtonGroup(this);
    printerItems_[0] = new QRadioButton(QStringLiteral("出力する"), rgPrinterSelect);
    printerItems_[1] = new QRadioButton(QStringLiteral("出力しない(VR.$$$)"), rgPrinterSelect);
    auto* groupLayout = new QVBoxLayout(rgPrinterSelect);
    for (int i = 0; i < 2; ++i) {
        printerGroup_->addButton(printerItems_[i], i);
        groupLayout->addWidget(printerItems_[i]);
    }
    printerItems_[printerIndex_]->setChecked(true);

    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    btnPrinterSetup = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                      QStringLiteral("プリンタの設定"), this);
    btnPrinterSetup->setObjectName("btnPrinterSetup");
    btnHelp = new QPushButton(desktop::HelpIcon(*style()), QStringLiteral("ヘルプ"), this);
    btnHelp->setObjectName("btnHelp");

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label1);
    nameRow->addWidget(edtFileName, 1);
    nameRow->addWidget(btnDirectory);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnPrinterSetup);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(rgPrinterSelect);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(edtFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.TypedName = text.toStdString();
    });
    // Enter in the name field stores the text and does nothing else.
    connect(edtFileName, &QLineEdit::returnPressed, this, [this] {
        state_.TypedName = edtFileName->text().toStdString();
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmMain::btnOKClick);
    connect(btnDirectory, &QPushButton::clicked, this, &TfrmMain::btnDirectoryClick);
    connect(btnPrinterSetup, &QPushButton::clicked, this, &TfrmMain::btnPrinterSetupClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmMain::btnHelpClick);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate()
{
    setWindowTitle(AppCaption());
    common::IniFile ini;
    bool configReadable = true;
    try {
        ini = common::IniFile::Load(setup_.configFile);
    } catch (const common::IoError& e) {
        configReadable = false;
        ShowMessage(messages::DescribeFailure(e));
    }
    if (configReadable && !ini.Exists())
        ShowMessage(messages::MissingConfig());
    ReadSettings(state_, ini);
    state_.form = FitOnScreens(state_.form, AvailableScreenAreas());
    resize(state_.form.Width, state_.form.Height);
    desktop::CentreOnPrimaryScreen(*this, QSize(state_.form.Width, state_.form.Height));
    if (state_.settings.connect == Switch::On)
        SetPrinterItemIndex(0);
    else if (state_.settings.connect == Switch::Off)
        SetPrinterItemIndex(1);
    if (!common::FileExists(setup_.itemFile)) {
        ShowMessage(messages::MissingItemFile());
        state_.settings.ai = false;
    }
}

int TfrmMain::PrinterItemIndex() const
{
    return printerGroup_ ? printerGroup_->checkedId() : printerIndex_;
}

void TfrmMain::SetPrinterItemIndex(int index)
{
    printerIndex_ = index == 0 ? 0 : 1;
    if (printerGroup_)
        printerItems_[printerIndex_]->setChecked(true);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // Run once the window is on screen, outside the show event itself.
    QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::Start()
{
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(setup_.handOffFile, ignored))) {
        show();
        return;
    }
    shown_ = true;
    // Without a shown main form, the profile window closing would be the
    // last window closing, which ends the program's event loops in the
    // middle of the run; the run ends the program itself (ProgramEnds).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::ShowForm()
{
    QGuiApplication::setQuitOnLastWindowClosed(true);
    show();
}

void TfrmMain::FormShow()
{
    switch (driver_.ShowSequence()) {
    case ShowResult::Interactive:
        if (!isVisible())
            ShowForm();
        return;
    case ShowResult::HandOffRun:
        btnOKClick();
        return;
    case ShowResult::Failed:
        finish(RunOutcome::Failed);
        return;
    }
}

void TfrmMain::btnOKClick()
{
    if (busy_ || runEnded_)
        return;
    // The examiner tries again: the status tells how this attempt ends.
    if (!state_.HandOff)
        exitStatus_ = 0;
    busy_ = true;
    RunOutcome outcome = driver_.OkSequence();
    busy_ = false;
    finish(outcome);
}

void TfrmMain::finish(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Abandoned:
        exitStatus_ = 1;  // until OK is pressed again
        return;
    case RunOutcome::Cancelled:
        // Back to the main form as before OK; nothing was written.
        ShowForm();
        edtFileName->setFocus();
        return;
    case RunOutcome::Failed:
        exitStatus_ = 1;
        runEnded_ = true;
        hide();
        emit ProgramEnds();
        return;
    case RunOutcome::ReportDone:
        // The main form closes: its geometry is written as on any close.
        runEnded_ = true;
        FormClose();
        hide();
        emit ProgramEnds();
        return;
    case RunOutcome::ProgramEnds:
        // Ends without the main form's close handling: [Form] stays as it was.
        runEnded_ = true;
        hide();
        emit ProgramEnds();
        return;
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!runEnded_)
        FormClose();
    event->accept();
}

void TfrmMain::FormClose()
{
    try {
        WriteFormGeometry(setup_.configFile, desktop::FormGeometryOf(*this));
    } catch (const std::exception& e) {
        ShowMessage(messages::DescribeFailure(e));
    }
}

void TfrmMain::btnDirectoryClick()
{
    QString start = QString::fromStdString(state_.DataDirectory);
    QString name = QFileDialog::getOpenFileName(this, QString(), start,
                                                QStringLiteral("Varenta  Data File (*.VRT)"));
    if (!name.isEmpty())
        edtFileName->setText(name);
}

void TfrmMain::btnPrinterSetupClick()
{
    // The queue of this run; ticked 既定にする, also of the runs after it.
    PrinterDialog dialog(state_.settings.printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    state_.settings.printer = dialog.Choice();
    if (!dialog.MakeDefault())
        return;
    try {
        WriteDefaultPrinter(setup_.configFile, state_.settings.printer);
    } catch (const std::exception& e) {
        ShowMessage(messages::DescribeFailure(e));
    }
}

void TfrmMain::btnHelpClick()
{
    // The examiner's manual in the help window; without it, the message.
    if (!desktop::ShowHelp(this, setup_.helpFile))
        ShowMessage(messages::NoHelpFile());
}

void TfrmMain::Notify(const std::string& text)
{
    exitStatus_ = 1;
    ShowMessage(text);
}

void TfrmMain::ShowMessage(const std::string& text)
{
    desktop::ShowFormMessage(*this, setup_.unattended, "varenta", text, AppCaption());
}

std::optional<std::string> TfrmMain::AskSex(RunState& state) { return forms::AskSex(state, this); }
void TfrmMain::ShowOldFileNotice(RunState& state) { forms::ShowOldFileNotice(state, this); }
void TfrmMain::HideMainForm() { hide(); }
bool TfrmMain::ShowRecordForm(RunState& state) { return forms::ShowRecordForm(state, nullptr); }
void TfrmMain::AdministerQuestionnaire(RunState& state, const ItemTexts& items)
{
    forms::AdministerQuestionnaire(state, items, nullptr);
}
void TfrmMain::ShowProfile(RunState& state)
{
    // A bitmap that cannot be written is a failure; the report goes on.
    forms::ShowProfile(state, nullptr, [this](const std::string& text) { Notify(text); });
}
void TfrmMain::ShowPreview(RunState& state)
{
    if (!setup_.unattended)
        forms::ShowPreview(state, nullptr);
}

void TfrmMain::PrintReport(RunState& state)
{
    const bool queueAskedFor = state.settings.printer.has_value();
    if (setup_.skipPrintQueue)
        state.settings.printer.reset();
    // The messages wait until it is known whether a copy was kept: in a
    // hand-off run a printing problem that left the PDF stops no card batch
    // (no box: standard error and the exit status, which sheetrun lists);
    // a copy that was not made at all is a failure like any other.
    std::vector<std::string> told;
    const printing::CopiesOutcome outcome = printing::PrintReportCopies(
        state, std::string(kPrinterWorkFile), [&told](const std::string& text) { told.push_back(text); });
    const bool pdfKept = outcome != printing::CopiesOutcome::kFailed && state.settings.pdf;
    const bool quiet = state.HandOff && pdfKept;
    for (const std::string& text : told)
        desktop::ShowFormMessage(*this, setup_.unattended || quiet, "varenta", text, AppCaption());
    // A warning (a font or page design replaced by the default) leaves the
    // status alone; a copy that was asked for and not made is a failure; a
    // print service that did not answer (the PDF kept) has its own status,
    // and so has, in a hand-off run, a queue that could not be used.
    auto atLeast = [this](varenta::ExitStatus status) {
        if (exitStatus_ == static_cast<int>(ExitStatus::kDone))
            exitStatus_ = static_cast<int>(status);
    };
    switch (outcome) {
    case printing::CopiesOutcome::kMade:
        // The queue skipped on sheetrun's word: only the PDF was made.
        if (setup_.skipPrintQueue && queueAskedFor && state.settings.pdf)
            atLeast(ExitStatus::kPrintServiceSilent);
        break;
    case printing::CopiesOutcome::kNoDefaultQueue:
        // Attended by hand, a system without printers keeps the PDF as its
        // copy; a card batch hears that no report was printed.
        if (state.HandOff)
            atLeast(ExitStatus::kPdfOnly);
        break;
    case printing::CopiesOutcome::kQueueUnusable:
        if (state.HandOff)
            atLeast(ExitStatus::kPdfOnly);
        else
            exitStatus_ = static_cast<int>(ExitStatus::kFailed);
        break;
    case printing::CopiesOutcome::kPrintServiceSilent:
        atLeast(ExitStatus::kPrintServiceSilent);
        break;
    case printing::CopiesOutcome::kFailed:
        exitStatus_ = static_cast<int>(ExitStatus::kFailed);
        break;
    }
}

void TfrmMain::SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

int TfrmMain::PrinterItem() { return PrinterItemIndex(); }

}  // namespace varenta::forms
