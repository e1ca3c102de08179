#pragma once
// The preview's page view: the report's sheets as they print, drawn by the
// report's one page renderer (varenta/printing/page_renderer.h) onto Qt's
// print preview, so what is shown is what the printer and the PDF get:
// directive lines steer the pages and are never shown, with graphic "ON"
// the vector profile page stands after the face sheet, every page has its
// footer.
//
// The renderer records each page as vector drawing once per change of the
// text (a report is a handful of pages); the view rasterises only the
// pages in sight, at the zoom shown.
//
// Keys (whichever child has the focus): PgUp / PgDn the previous / next
// page, Home / End the first / last, Ctrl++ / Ctrl+- zoom in / out, Ctrl+0
// the page's width fills the view, Ctrl+9 the whole page in view.
#include "form_support.h"
#include "varenta/printing/page_renderer.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QAction;
class QToolBar;

namespace varenta::forms {

class ReportPageView : public QWidget {
    Q_OBJECT
public:
    // Makes the job to show; reports its problems to the sink it is given
    // (Shift-JIS); nothing when there is nothing to print.
    using JobSource = std::function<std::optional<printing::PrintJob>(const MessageSink&)>;

    explicit ReportPageView(JobSource source, QWidget* parent = nullptr);
    ~ReportPageView() override;

    // The text changed: the pages are drawn again when next shown.
    void Invalidate();
    // Draws the pages now if they are out of date.
    void Refresh();

    int PageCount() const;
    int CurrentPage() const;  // 1-based; 1 when there are no pages
    void ShowPage(int page);
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void FitPage();
    qreal ZoomFactor() const;

    // The last drawing's messages, one per line ("" when none).
    QString Notice() const;

    // Made when the page view is first shown (no print system is asked
    // before); null until then.
    QPrintPreviewWidget* Preview = nullptr;
    // The tool bar's actions (its overflow menu holds those the width cuts off).
    QToolBar* ToolBar = nullptr;
    QAction* actPrevious = nullptr;
    QAction* actNext = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actFitWidth = nullptr;
    QAction* actFitPage = nullptr;
    QLabel* lblPage = nullptr;
    QLabel* lblNotice = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makePreview();
    void paintPages(QPrinter* printer);
    void updatePageLabel();

    JobSource source_;
    std::unique_ptr<QPrinter> printer_;
    bool stale_ = true;
};

}  // namespace varenta::forms
