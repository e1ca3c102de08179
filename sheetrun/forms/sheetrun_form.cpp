#include "sheetrun_form.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "sheetrun/messages.h"
#include "sheetrun/process.h"
#include "sheetrun/scan/scan_module.h"
#include "common/text_file.h"
#include "review_dialog.h"
#include "varenta/desktop/qt_setup.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/help_window.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/core/settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <optional>

namespace sheetrun::forms {

using varenta::forms::FromSjis;
namespace desktop = varenta::forms::desktop;

TfrmSheetrun::TfrmSheetrun(varenta::RunState& state, ProgramPaths paths, bool unattended,
                           QWidget* parent)
    : QWidget(parent), state_(state), paths_(std::move(paths)), unattended_(unattended)
{
    setObjectName("frmSheetrun");
    setWindowTitle(QStringLiteral("Card Reader KR-7700 for Varenta"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    // The card image lines up only in a fixed-pitch font.
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    ListBox1->setFont(font);
    Label1 = new QLabel(FromSjis(messages::Prompt()), this);
    Label1->setObjectName("Label1");
    // A long line (the run's summary, a folder's path) wraps instead of
    // widening the window past the screen.
    Label1->setWordWrap(true);
    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    btnOK->setObjectName("btnOK");
    btnImages = new QPushButton(QStringLiteral("画像フォルダー..."), this);
    btnImages->setObjectName("btnImages");
    btnHelp = new QPushButton(desktop::HelpIcon(*style()), QStringLiteral("ヘルプ"), this);
    btnHelp->setObjectName("btnHelp");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    buttons->addWidget(btnImages);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSheetrun::btnOKClick);
    connect(btnImages, &QPushButton::clicked, this, &TfrmSheetrun::btnImagesClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmSheetrun::btnHelpClick);
    FormCreate();
}

TfrmSheetrun::~TfrmSheetrun() = default;

void TfrmSheetrun::FormCreate()
{
    bool found = true;
    try {
        found = ReadSheetrunSettings(state_, reader_, paths_.varentaConfig, paths_.ownConfig);
    } catch (const common::IoError&) {
        found = false;  // unreadable: treated like a missing file, defaults used
    }
    if (!found)
        ShowMessage(messages::MissingConfig());
    state_.form = varenta::FitOnScreens(state_.form, varenta::forms::AvailableScreenAreas());
    resize(state_.form.Width, state_.form.Height);
    desktop::CentreOnPrimaryScreen(*this, QSize(state_.form.Width, state_.form.Height));
}

void TfrmSheetrun::btnOKClick()
{
    // One reading run per program: a second click while it runs (the
    // window stays responsive) must not start another on the same reader.
    if (running_ || ended_)
        return;
    running_ = true;
    Label1->clear();
    btnOK->setEnabled(false);
    btnImages->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::unique_ptr<CardSource> scans;
    if (!paths_.imagesFolder.empty() || !paths_.scanner.empty()) {
        // The scan sources and their libraries are loaded only now.
        std::string problem, modulePath;
        if (const scan::ScanModule* module =
                scan::LoadScanModule(common::ExecutableDirectory(), problem, modulePath))
            scans = !paths_.imagesFolder.empty() ? module->imageFolder(paths_.imagesFolder, paths_.scanGeometry)
                                                 : module->scanner(paths_.scanner, paths_.scanGeometry, paths_.scannerOptions);
        else
            scans = scan::UnavailableSource(messages::ScanModuleNotLoaded(problem, modulePath));
    }
    ReadingUi& ui = *this;
    std::optional<ReadingRun> run;
    if (scans)
        run.emplace(state_, reader_, ui, paths_.handOffFile, *scans);
    else
        run.emplace(state_, reader_, ui, paths_.handOffFile);
    end_ = run->Run();
    QApplication::restoreOverrideCursor();
    status_ = run->Status(end_);
    running_ = false;
    if (!unattended_) {
        // The examiner reads the list of cards and messages; the program
        // ends when the window is closed (OK stays off: one run a program).
        ended_ = true;
        emit runEnded(status_);
        return;
    }
    btnOK->setEnabled(true);
    btnImages->setEnabled(true);
    FormClose();
    emit runEnded(status_);
    QCoreApplication::exit(status_);
}

void TfrmSheetrun::SetImagesFolder(const std::string& folder)
{
    paths_.imagesFolder = folder;
    Label1->setText(folder.empty() ? FromSjis(messages::Prompt())
                                   : QStringLiteral("画像フォルダー：") + QString::fromStdString(folder));
}

void TfrmSheetrun::btnImagesClick()
{
    if (running_ || ended_)
        return;
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("読み取る画像のフォルダー"), QString::fromStdString(paths_.imagesFolder));
    if (!folder.isEmpty())
        SetImagesFolder(folder.toStdString());
}

bool TfrmSheetrun::ReviewCard(int cardCount, SourcedCard& card)
{
    if (unattended_)
        return false;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    ReviewDialog dialog(cardCount, card, this);
    const bool decided = dialog.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    if (decided)
        dialog.Apply(card);
    return decided;
}

bool TfrmSheetrun::ConfirmOverwrite(const std::string& sjisQuestion)
{
    if (unattended_)
        return false;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool overwrite =
        desktop::AskTwoWay(this, true, windowTitle(), FromSjis(sjisQuestion), "overwriteQuestion",
                           {QStringLiteral("上書きする"), "overwrite"}, {QStringLiteral("読み飛ばす"), "skip"}, false);
    QApplication::restoreOverrideCursor();
    return overwrite;
}

bool TfrmSheetrun::NextSheet()
{
    if (unattended_)
        return false;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool scan = desktop::AskTwoWay(this, false, windowTitle(), FromSjis(messages::NextSheetQuestion()),
                                         "nextSheetQuestion", {QString::fromUtf8(messages::kScanNextSheet), "scanNext"},
                                         {QString::fromUtf8(messages::kEndScanning), "endScanning"}, true);
    QApplication::restoreOverrideCursor();
    return scan;
}

void TfrmSheetrun::ShowProgress(const std::string& sjisText)
{
    Label1->setText(FromSjis(sjisText));
    QCoreApplication::processEvents();
}

void TfrmSheetrun::closeEvent(QCloseEvent* event)
{
    if (running_) {
        // Closing mid-run would leave the reader and Varenta half way.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    if (ended_)
        QCoreApplication::exit(status_);
}

void TfrmSheetrun::FormClose()
{
    if (geometryWritten_)
        return;
    geometryWritten_ = true;
    try {
        varenta::WriteFormGeometry(paths_.ownConfig, desktop::FormGeometryOf(*this));
    } catch (const std::exception&) {
        // The window's place is a convenience; losing it stops nothing.
    }
}

// The examiner's manual, varenta's, in the help window; without it,
// varenta's message.
void TfrmSheetrun::btnHelpClick()
{
    if (!desktop::ShowHelp(this, paths_.helpFile))
        ShowMessage(varenta::messages::NoHelpFile());
}

void TfrmSheetrun::ShowMessage(const std::string& sjisText)
{
    // In the list as well, so that it can be read again when the run has
    // ended.
    ListBox1->addItem(FromSjis(sjisText));
    ListBox1->scrollToBottom();
    // The ordinary cursor comes back while a box waits in a run.
    const bool boxInRun = running_ && !unattended_;
    if (boxInRun)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    desktop::ShowFormMessage(*this, unattended_, "sheetrun", sjisText, windowTitle());
    if (boxInRun)
        QApplication::restoreOverrideCursor();
}

void TfrmSheetrun::ShowCardImage(const std::vector<std::string>& lines)
{
    ListBox1->clear();
    for (const std::string& line : lines)
        ListBox1->addItem(FromSjis(line));
    QCoreApplication::processEvents();
}

void TfrmSheetrun::WaitReadable(int fd, int ms)
{
    // The window's events are processed until the descriptor is readable
    // (varenta has ended) or the time is up; nothing wakes up in between.
    QEventLoop loop;
    std::optional<QSocketNotifier> readable;
    if (fd >= 0) {
        readable.emplace(static_cast<qintptr>(fd), QSocketNotifier::Read);
        connect(&*readable, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    if (ms >= 0)
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TfrmSheetrun::Delay(int ms)
{
    QCoreApplication::processEvents();
    sheetrun::Delay(ms, [this](int remaining) { WaitReadable(-1, std::max(0, remaining)); });
}

int TfrmSheetrun::RunVarenta()
{
    if (unattended_)
        ::setenv("VARENTA_UNATTENDED", "1", 1);
    // Nobody is there to end a varenta that hangs: it is given its limit.
    const long long limitMs = unattended_ ? static_cast<long long>(reader_.varentatimeout) * 1000 : 0;
    return RunAndWait(paths_.varentaProgram, [this](int fd, int ms) { WaitReadable(fd, ms); }, limitMs);
}

void TfrmSheetrun::ListCardFailure(const std::string& sjisText)
{
    const QString text = FromSjis(sjisText);
    ListBox1->addItem(text);
    ListBox1->scrollToBottom();
    std::fprintf(stderr, "sheetrun: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    QCoreApplication::processEvents();
}

}  // namespace sheetrun::forms
