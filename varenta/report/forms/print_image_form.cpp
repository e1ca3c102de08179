/*
 * Builds the preview dialog around two views of one report: a page view that draws sheets through
 * preparePrintJob, and a plain-text editor that holds the report's lines. The constructor makes
 * the menu and tabs and then calls FormCreate, which applies the stored placement, styles the
 * editor and fills it from TakeReportAndClearAway. Saving, printing and the page view all start
 * from ShownLines, so they use whatever the editor holds at that moment. Every way of closing
 * passes through done, which records the window's geometry first. Messages go through showMessage,
 * which prefers the caller's sink.
 */
#include "print_image_form.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "preview_placement.h"
#include "report_page_view.h"
#include "varenta/printing/page_renderer.h"
#include "varenta/printing/report_printing.h"
#include "varenta/report/report_channel.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"
#include "varenta/desktop/desktop.h"
#include "work_files.h"

#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace varenta::forms {

namespace {

constexpr int kFormFontPixels = 12;
constexpr int kTextFontPixels = 19;

// A message of this window in Shift-JIS; a file name that Shift-JIS cannot
// hold gives the general wording instead.
std::string MessageText(const QString& text)
{
    if (auto converted = sjis::TryFromUtf8(text.toStdString()))
        return *converted;
    return messages::FileTrouble();
}

}  // namespace

TfrmPrintImage::TfrmPrintImage(RunState& state, PreviewOptions options, QWidget* parent)
    : QDialog(parent), state_(state), options_(std::move(options))
{
    setObjectName("frmPrintImage");
    // Dialogs get no minimize or maximize buttons by default; this flag adds them to the title
    // bar.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    QMenu* file = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
    SaveAs1 = file->addAction(QStringLiteral("名前をつけて保存(&A)"));
    SaveAs1->setObjectName("SaveAs1");
    Print1 = file->addAction(QStringLiteral("印刷(&P)"));
    Print1->setObjectName("Print1");
    Exit1 = file->addAction(QStringLiteral("終了(&X)"));
    Exit1->setObjectName("Exit1");
    connect(SaveAs1, &QAction::triggered, this, &TfrmPrintImage::SaveAs1Click);
    connect(Print1, &QAction::triggered, this, &TfrmPrintImage::Print1Click);
    connect(Exit1, &QAction::triggered, this, &TfrmPrintImage::Exit1Click);

    Views = new QTabWidget(this);
    Views->setObjectName("Views");
    Views->setDocumentMode(true);
    // The page view gets a callback rather than a finished job, so each time it draws it builds
    // the job from the editor's current text, with the messages going to the sink it passes.
    PageView = new ReportPageView(
        [this](const MessageSink& sink) { return preparePrintJob(sink); }, Views);
    RichEdit1 = new QPlainTextEdit(Views);
    RichEdit1->setObjectName("RichEdit1");
    Views->addTab(PageView, QStringLiteral("ページ表示(&P)"));
    Views->addTab(RichEdit1, QStringLiteral("テキスト表示(&T)"));
    Views->setCurrentWidget(PageView);
    // A change of the text draws the pages again (when they are next in sight).
    connect(RichEdit1->document(), &QTextDocument::contentsChanged, PageView,
            &ReportPageView::Invalidate);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Views);

    // FormCreate must run last, because it sets the font of RichEdit1, fills it with the report
    // and resizes the window, and all of these need the widgets made above.
    FormCreate();
}

TfrmPrintImage::~TfrmPrintImage() = default;

void TfrmPrintImage::FormCreate()
{
    setWindowTitle(QStringLiteral("プリンタ出力"));
    // The window's own font (a proportional Gothic); the menu keeps the
    // desktop's menu font.
    QFont formFont;
    formFont.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    formFont.setPixelSize(kFormFontPixels);
    setFont(formFont);
    // setFont on the dialog passes down to its children, so the menu bar is set back to the
    // application's font for its widget class.
    MainMenu1->setFont(QApplication::font(MainMenu1));

    applyPlacement();

    RichEdit1->setFont(FixedPitchFont(kTextFontPixels));
    QPalette text = RichEdit1->palette();
    text.setColor(QPalette::Text, Qt::black);
    RichEdit1->setPalette(text);
    // Long lines wrap at the window's width (again on every resize); the
    // text itself keeps the report's lines.
    RichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RichEdit1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The report is read and the work files are cleared here, before the window is shown; a
    // failure message therefore finds the window invisible and showMessage parents the box to
    // parentWidget().
    showReport(TakeReportAndClearAway(state_.BasePath, messageSink()));
}

void TfrmPrintImage::applyPlacement()
{
    const WindowPlacement placement = ReadPlacement(options_.placementFile);
    resize(placement.Width, placement.Height);
    QPoint topLeft(placement.Left, placement.Top);
    const QRect wanted(topLeft, QSize(placement.Width, placement.Height));
    bool onScreen = false;
    // Any overlap counts as on screen: a stored Left of -600 with width 680 spans x -600..79 and
    // still meets a screen that starts at 0, so that position is kept.
    for (QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(wanted);
    // If no centred position can be found, the stored position is used, or the default 0,0.
    if (!placement.PositionStored || !onScreen) {
        if (auto centred =
                desktop::CentredOnPrimaryScreen(QSize(placement.Width, placement.Height)))
            topLeft = *centred;
    }
    move(topLeft);
}

void TfrmPrintImage::showReport(const std::string& bytes)
{
    // Each line is decoded leniently so that bytes that are not Shift-JIS do not stop the display;
    // the lines are joined with '\n' so that ShownLines splits them back into the same lines.
    QStringList lines;
    for (const std::string& line : printing::ReportLines(bytes))
        lines.push_back(QString::fromStdString(sjis::ToUtf8Lenient(line)));
    RichEdit1->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TfrmPrintImage::ShownLines() const
{
    const QString text = RichEdit1->toPlainText();
    // Splitting an empty string yields one empty line, so an empty editor is returned as no lines
    // at all.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void TfrmPrintImage::SaveAs1Click()
{
    // The dialog is made once and then kept, so later saves reopen it in the last directory with
    // the last filter chosen.
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this, QStringLiteral("名前をつけて保存"));
        SaveDialog1->setObjectName("SaveDialog1");
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        const QString textFilter = QStringLiteral("テキストファイル (*.txt)");
        const QString pdfFilter = QStringLiteral("PDF ファイル (*.pdf)");
        SaveDialog1->setNameFilters({textFilter, pdfFilter, QStringLiteral("すべてのファイル (*)")});
        SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
        // Picking the PDF filter makes an extensionless name end in ".pdf", which is what sends it
        // down the PDF path in SaveReportAs.
        connect(SaveDialog1, &QFileDialog::filterSelected, SaveDialog1,
                [dialog = SaveDialog1, pdfFilter](const QString& filter) {
                    dialog->setDefaultSuffix(filter == pdfFilter ? QStringLiteral("pdf")
                                                                 : QStringLiteral("txt"));
                });
        // The dialog first opens in the subject's directory, offering the subject's file name plus
        // ".txt", e.g. base path "dir/sub1" gives "sub1.txt" in "dir".
        const std::string dir = common::DirectoryOf(state_.BasePath);
        if (!dir.empty())
            SaveDialog1->setDirectory(QString::fromStdString(dir));
        const std::string name = common::FileNameOf(state_.BasePath);
        if (!name.empty())
            SaveDialog1->selectFile(QString::fromStdString(name) + QStringLiteral(".txt"));
    }
    // A cancel, or an accept with no file, leaves everything as it was.
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    SaveReportAs(SaveDialog1->selectedFiles().constFirst());
}

bool TfrmPrintImage::SaveReportAs(const QString& path)
{
    // Only the name decides the format, whatever filter is selected; "a.PDF" also gives a PDF.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return saveText(path);
    const std::optional<printing::PrintJob> job = preparePrintJob(messageSink());
    // Pages 1 to 0 means the whole job, from the first page to the end.
    return job && savePdf(*job, path, 1, 0);
}

bool TfrmPrintImage::savePdf(const printing::PrintJob& job, const QString& path, int fromPage,
                             int toPage)
{
    // The file holds the subject's report: written like every other
    // subject file (the owner's alone, replaced atomically).
    const std::optional<std::string> pdf = printing::RenderPdf(job, fromPage, toPage);
    if (!pdf) {
        showMessage(messages::CannotCreatePdf(path.toStdString()));
        return false;
    }
    try {
        common::WriteFileAtomically(path.toStdString(), *pdf);
    } catch (const common::IoError& failure) {
        showMessage(messages::DescribeFailure(failure));
        return false;
    }
    return true;
}

MessageSink TfrmPrintImage::messageSink()
{
    return [this](const std::string& text) { showMessage(text); };
}

std::optional<printing::PrintJob> TfrmPrintImage::preparePrintJob(const MessageSink& sink)
{
    // The printing layer takes each line as UTF-32.
    std::vector<std::u32string> lines;
    for (const QString& line : ShownLines())
        lines.push_back(line.toStdU32String());
    std::optional<printing::PrintJob> job = printing::PrepareJob(state_, std::move(lines), sink);
    if (!job)
        return std::nullopt;
    // The pages are laid out here only to check that there is something to print; a job whose
    // pages are all profile pages, or that has no pages, is refused with the message below.
    const auto pages = printing::LayOutPages(
        job->lines, job->columns, printing::BodyText(job->frame, job->columns).linesPerPage,
        job->profile != nullptr);
    const bool anyText = std::any_of(pages.begin(), pages.end(),
                                     [](const printing::PrintedPage& p) { return !p.profile; });
    if (!anyText) {
        sink(MessageText(QStringLiteral("印刷する内容がありません。")));
        return std::nullopt;
    }
    return job;
}

bool TfrmPrintImage::saveText(const QString& path)
{
    std::vector<std::string> lines;
    const QStringList shown = ShownLines();
    for (int i = 0; i < shown.size(); ++i) {
        auto converted = sjis::TryFromUtf8(shown[i].toStdString());
        if (!converted) {
            showMessage(MessageText(
                QStringLiteral("シフトJISで表せない文字があるため保存できません（%1 行目）。")
                    .arg(i + 1)));
            return false;
        }
        lines.push_back(std::move(*converted));
    }
    try {
        // Each line is followed by CR LF, and the whole file is replaced in one step.
        common::WriteFileAtomically(path.toStdString(), common::JoinCrLfLines(lines));
    } catch (const common::IoError& failure) {
        showMessage(messages::DescribeFailure(failure));
        return false;
    }
    return true;
}

void TfrmPrintImage::Print1Click()
{
    // High resolution lets the renderer lay out the page at the printer's full resolution.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintReport(printer);
}

bool TfrmPrintImage::PrintReport(QPrinter& printer)
{
    const std::optional<printing::PrintJob> job = preparePrintJob(messageSink());
    if (!job)
        return false;
    int from = 1;
    int to = 0;
    // A range is used only when the user picked one with a positive first page, e.g. pages 2-3
    // give from 2 and to 3; otherwise from 1 and to 0 print everything.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // Printed to a file: written as a saved PDF is, not by the print
    // system with the usual mode.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return savePdf(*job, printer.outputFileName(), from, to);
    // Full-page mode puts the painter's origin at the corner of the paper, so the renderer places
    // text against the whole sheet rather than the printable area.
    printer.setFullPage(true);
    if (!printing::RenderReport(printer, *job, from, to).ok) {
        showMessage(MessageText(QStringLiteral("印刷できませんでした。")));
        return false;
    }
    return true;
}

void TfrmPrintImage::Exit1Click()
{
    close();
}

// Closing through the menu, the close box or the window manager all end in done, so the placement
// is saved on every path before QDialog::done hides the window.
void TfrmPrintImage::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmPrintImage::FormClose()
{
    // x() and y() give the position of the frame, and width() and height() the inside size; move
    // and resize in applyPlacement take the same measures, so a closed window reopens where it
    // was.
    WindowPlacement placement;
    placement.Left = x();
    placement.Top = y();
    placement.Width = width();
    placement.Height = height();
    try {
        // A failed write is only reported; the dialog still closes.
        WritePlacement(options_.placementFile, placement);
    } catch (const common::IoError& failure) {
        showMessage(messages::DescribeFailure(failure));
    }
}

void TfrmPrintImage::keyPressEvent(QKeyEvent* event)
{
    // Escape is accepted and dropped here, so QDialog's own handling, which would reject and close
    // the dialog, is never reached.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPrintImage::showMessage(const std::string& sjisText)
{
    // A sink from the caller always takes precedence; otherwise the box is parented to this window
    // once it is visible, or to its parent before that.
    if (options_.showMessage)
        options_.showMessage(sjisText);
    else
        ShowMessageBox(isVisible() ? this : parentWidget(), sjisText);
}

}  // namespace varenta::forms
