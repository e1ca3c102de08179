/*
 * A widget that shows the pages a JobSource produces, with a tool bar, a notice label and a
 * QPrintPreviewWidget made on first use. Invalidate marks the pages stale. Refresh runs on show,
 * or from Invalidate while the view is visible. It builds the preview the first time and asks it
 * to update, which emits paintRequested into paintPages. paintPages calls the source, renders the
 * job onto the preview's printer and collects the source's messages into the notice label. Until
 * the preview exists, the page and zoom methods do nothing or return defaults. updatePageLabel
 * keeps the "n / m" label and the previous and next actions in step with the current page.
 */
#include "report_page_view.h"

#include "varenta/desktop/qt_text.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace varenta::forms {

namespace {

// Each step multiplies or divides the zoom by 1.25: from 1.0, one zoom in gives 1.25, then two
// zoom outs give 0.8.
constexpr qreal kZoomStep = 1.25;

// Uses the desktop theme's icon when it has one, else the fallback; an empty fallback leaves the
// action with text only.
QIcon Themed(const char* name, const QIcon& fallback)
{
    return QIcon::fromTheme(QLatin1String(name), fallback);
}

}  // namespace

ReportPageView::ReportPageView(JobSource source, QWidget* parent)
    : QWidget(parent), source_(std::move(source))
{
    setObjectName("PageView");

    const QStyle& look = *style();
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->setFocusPolicy(Qt::NoFocus);  // the keys act on the pages wherever the focus is
    // Helper that makes, registers and connects one action. WidgetWithChildrenShortcut lets its
    // keys fire when the focus is in this widget or any of its children.
    auto action = [this](const char* name, const QString& text, const QIcon& icon,
                         const QList<QKeySequence>& keys, auto act) {
        auto* a = new QAction(icon, text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Only the first key sequence is named in the tooltip; Ctrl+= stays an unlisted
        // alternative for zooming in.
        if (!keys.isEmpty())
            a->setToolTip(text + QStringLiteral("（") + keys.first().toString(QKeySequence::NativeText) +
                          QStringLiteral("）"));
        connect(a, &QAction::triggered, this, act);
        addAction(a);  // the keys work with the tool bar cut short too
        return a;
    };
    // Steps by one from CurrentPage; ShowPage clamps the result, so PgUp at page 1 stays at page
    // 1.
    actPrevious = action("actPrevious", QStringLiteral("前のページ"),
                         Themed("go-previous", look.standardIcon(QStyle::SP_ArrowUp)),
                         {QKeySequence(Qt::Key_PageUp)}, [this] { ShowPage(CurrentPage() - 1); });
    actNext = action("actNext", QStringLiteral("次のページ"),
                     Themed("go-next", look.standardIcon(QStyle::SP_ArrowDown)),
                     {QKeySequence(Qt::Key_PageDown)}, [this] { ShowPage(CurrentPage() + 1); });
    actZoomOut = action("actZoomOut", QStringLiteral("縮小"), Themed("zoom-out", {}),
                        {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { ZoomOut(); });
    actZoomIn = action("actZoomIn", QStringLiteral("拡大"), Themed("zoom-in", {}),
                       {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                       [this] { ZoomIn(); });
    actFitWidth = action("actFitWidth", QStringLiteral("幅に合わせる"), Themed("zoom-fit-width", {}),
                         {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { FitWidth(); });
    actFitPage = action("actFitPage", QStringLiteral("ページ全体"), Themed("zoom-fit-best", {}),
                        {QKeySequence(Qt::CTRL | Qt::Key_9)}, [this] { FitPage(); });
    // Home and End have no text and are not added to the tool bar, so they exist only as keys.
    action("actFirst", QString(), {}, {QKeySequence(Qt::Key_Home)}, [this] { ShowPage(1); });
    // Goes to PageCount; with no preview that is 0, and ShowPage then returns without doing
    // anything.
    action("actLast", QString(), {}, {QKeySequence(Qt::Key_End)}, [this] { ShowPage(PageCount()); });

    lblPage = new QLabel(this);
    lblPage->setObjectName("lblPage");
    lblPage->setContentsMargins(6, 0, 6, 0);
    lblNotice = new QLabel(this);
    lblNotice->setObjectName("lblNotice");
    lblNotice->setWordWrap(true);
    lblNotice->setContentsMargins(6, 2, 6, 2);
    lblNotice->hide();

    ToolBar->addAction(actPrevious);
    ToolBar->addWidget(lblPage);
    ToolBar->addAction(actNext);
    ToolBar->addSeparator();
    ToolBar->addAction(actZoomOut);
    ToolBar->addAction(actZoomIn);
    ToolBar->addAction(actFitWidth);
    ToolBar->addAction(actFitPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(lblNotice);
    // Before any preview exists this shows "0 / 0" and disables both page actions.
    updatePageLabel();
}

void ReportPageView::makePreview()
{
    // Made when the pages are first wanted: a QPrinter asks the print
    // system for its default queue as it is made, which the preview window
    // made at program start (never shown) must not wait for.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The sheets are drawn as for a PDF, on the renderer's own A4 page.
    printer_->setOutputFormat(QPrinter::PdfFormat);
    Preview = new QPrintPreviewWidget(printer_.get(), this);
    Preview->setObjectName("Preview");
    // Width-fit is the opening zoom and the reference that Ctrl+0 returns to.
    Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    Preview->setFocusPolicy(Qt::StrongFocus);
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &ReportPageView::paintPages);
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, &ReportPageView::updatePageLabel);
    // Stretch factor 1 gives the preview all the height left below the tool bar and the notice.
    static_cast<QVBoxLayout*>(layout())->addWidget(Preview, 1);
    // Focus given to the page view is passed on to the preview, so the page keys keep working
    // there.
    setFocusProxy(Preview);
    // Scrolling through the sheets moves the current page too.
    if (auto* view = Preview->findChild<QAbstractScrollArea*>())
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &ReportPageView::updatePageLabel);
    Preview->show();
    Preview->setFocus();
}

ReportPageView::~ReportPageView()
{
    // The preview paints with the printer: it goes first.
    delete Preview;
    // Cleared so that, for the rest of the destruction, PageCount and the zoom methods treat the
    // view as having no preview.
    Preview = nullptr;
}

void ReportPageView::Invalidate()
{
    stale_ = true;
    // While hidden, only the flag is set; showEvent then draws once for any number of edits.
    if (isVisible())
        Refresh();
}

void ReportPageView::Refresh()
{
    // Repeated shows with unchanged text do not redraw.
    if (!stale_)
        return;
    stale_ = false;
    const bool first = !Preview;
    if (first) {
        makePreview();
        // Lays out before the first update, so fit-to-width measures the preview's real width
        // instead of its initial size.
        layout()->activate();  // the preview fits the pages to its real width
    }
    Preview->updatePreview();
    if (first) {
        // The report opens at its first page's top.
        if (auto* view = Preview->findChild<QAbstractScrollArea*>())
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        // Also refreshes the label; with no pages ShowPage returns early and the label keeps "0 /
        // 0".
        ShowPage(1);
    }
}

void ReportPageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
}

void ReportPageView::paintPages(QPrinter* printer)
{
    QStringList notices;
    const MessageSink collect = [&notices](const std::string& sjisText) {
        // Each "\n\r" pair in a message becomes one space, so such a message takes a single line
        // of the notice.
        notices << FromSjis(sjisText).replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    };
    // When the source returns no job nothing is drawn, the preview has 0 pages and only the notice
    // explains why.
    if (const std::optional<printing::PrintJob> job = source_(collect))
        printing::RenderReport(*printer, *job);
    // The list is rebuilt on each drawing, so the label holds only the latest messages and hides
    // when there are none.
    lblNotice->setText(notices.join(QLatin1Char('\n')));
    lblNotice->setVisible(!notices.isEmpty());
}

int ReportPageView::PageCount() const
{
    return Preview ? Preview->pageCount() : 0;
}

int ReportPageView::CurrentPage() const
{
    return PageCount() > 0 ? Preview->currentPage() : 1;
}

void ReportPageView::ShowPage(int page)
{
    if (PageCount() == 0)
        return;
    // Clamped to the existing pages: with 4 pages, page 0 shows 1 and page 9 shows 4.
    Preview->setCurrentPage(std::clamp(page, 1, PageCount()));
    updatePageLabel();
}

void ReportPageView::ZoomIn()
{
    if (Preview)
        Preview->zoomIn(kZoomStep);
}

void ReportPageView::ZoomOut()
{
    if (Preview)
        Preview->zoomOut(kZoomStep);
}

void ReportPageView::FitWidth()
{
    if (Preview)
        Preview->fitToWidth();
}

void ReportPageView::FitPage()
{
    if (Preview)
        Preview->fitInView();
}

qreal ReportPageView::ZoomFactor() const
{
    // Reports 1.0 until the preview is made.
    return Preview ? Preview->zoomFactor() : 1.0;
}

QString ReportPageView::Notice() const
{
    return lblNotice->text();
}

void ReportPageView::updatePageLabel()
{
    const int count = PageCount();
    lblPage->setText(count > 0 ? QStringLiteral("%1 / %2 ページ").arg(CurrentPage()).arg(count)
                               : QStringLiteral("0 / 0 ページ"));
    // Example: at page 4 of 4, previous is enabled and next is disabled; with no pages both are
    // off.
    actPrevious->setEnabled(count > 0 && CurrentPage() > 1);
    actNext->setEnabled(count > 0 && CurrentPage() < count);
}

}  // namespace varenta::forms
