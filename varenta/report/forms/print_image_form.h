#pragma once
// TfrmPrintImage: the report preview window.
//
// On creation it takes the report from "VR.$$$" (current directory) and
// then clears away the run's work and score files (DeleteAllFiles), so the
// report lives on only in this window. Two tabs show it: 「ページ表示」 (in
// front) the sheets as they print, by the printed copy's own renderer
// (report_page_view.h: no directive line, the profile page, zoom and page
// keys), and 「テキスト表示」 the report's lines, directives included. The
// text can be changed on screen, and the pages follow it;
// "名前をつけて保存(&A)" saves it as shown, "印刷(&P)" prints the pages shown.
//
// Decisions:
// - The text edit uses IPAGothic (fixed pitch, Japanese glyphs) 19 pixels
//   high. Lines longer than the window is wide wrap at its width (at word
//   boundaries, or anywhere in Japanese text, by the Japanese line-breaking
//   rules) and rewrap when it is resized; only the vertical scroll bar is
//   needed. The text keeps the report's lines: saving writes them unwrapped.
// - Placement: "PrintImage.ini" beside the executable. A stored position is
//   used as it is; without one (first use) the window is centred on the
//   screen, and so it is when the stored position lies on no screen. The
//   four keys are written whenever the window closes, by menu, close box
//   or the window manager. Escape does not close the window, since closing
//   discards the report.
// - Save: a name ending in ".pdf" (any case) writes a PDF of the printed
//   copy (mode 0600); any other name writes the text as shown,
//   Shift-JIS with CR LF after every line, replacing the file atomically. A
//   character that Shift-JIS cannot hold is reported with its line number
//   and nothing is written.
// - Print and PDF: the printed copy of the text as shown, drawn by the
//   report's page renderer (varenta/printing/page_renderer.h) with the
//   run's page design and font; with graphic "ON" the profile page is drawn
//   from the run's scores (the bitmap is already gone).
// - If "VR.$$$" exists but cannot be read, the message is shown and no file
//   is cleared away, so the report is not lost with the window. Only a
//   regular file of at most kReportMaxBytes is read: a FIFO, a device or a
//   larger file is refused with its message, without waiting; a symbolic
//   link is no report of this program's and is removed with the work files.
// - Failures are reported through the message sink (a message box unless a
//   caller supplies another); the window still opens.
#include "form_support.h"
#include "varenta/printing/page_renderer.h"
#include "varenta/core/run_state.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <string>

class QAction;
class QFileDialog;
class QMenuBar;
class QPlainTextEdit;
class QPrinter;
class QTabWidget;

namespace varenta::forms {

class ReportPageView;

struct PreviewOptions {
    std::string placementFile;  // "PrintImage.ini"
    MessageSink showMessage;    // empty: a message box
};

class TfrmPrintImage : public QDialog {
    Q_OBJECT
public:
    TfrmPrintImage(RunState& state, PreviewOptions options, QWidget* parent = nullptr);
    ~TfrmPrintImage() override;

    // Two views of the one report: the sheets as they print (PageView, in
    // front when the window opens) and the report's lines (RichEdit1).
    QTabWidget* Views = nullptr;
    ReportPageView* PageView = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Exit1 = nullptr;

    // The text as shown, one entry per line.
    QStringList ShownLines() const;

    // What the menu items do once their dialog has given a file or printer.
    // Both report a failure through the message sink and return false.
    bool SaveReportAs(const QString& path);
    bool PrintReport(QPrinter& printer);

public slots:
    void SaveAs1Click();
    void Print1Click();
    void Exit1Click();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void showReport(const std::string& bytes);
    void applyPlacement();
    bool saveText(const QString& path);
    std::optional<printing::PrintJob> preparePrintJob(const MessageSink& sink);
    MessageSink messageSink();
    // The job's pages fromPage..toPage (0: to the end) as a PDF at path.
    bool savePdf(const printing::PrintJob& job, const QString& path, int fromPage, int toPage);
    void showMessage(const std::string& sjisText);

    RunState& state_;
    PreviewOptions options_;
    QFileDialog* SaveDialog1 = nullptr;  // made on first use
};

}  // namespace varenta::forms
