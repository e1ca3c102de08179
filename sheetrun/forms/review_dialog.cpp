/*
 * Shows a scanned page with an outline around each uncertain cell, beside a table with one check
 * box per cell, so the examiner can settle each cell as a mark or no mark. Row i of the table
 * always stands for cells_[i], and Redraw, Toggle, the event filter and Apply all rely on that.
 * Zoom, WholePage and the constructor only set scale_, and Redraw builds a new pixmap from the
 * scan at that scale. Redraw colours each outline from its row's check box and draws the current
 * row's outline thicker. Clicks on the page and Space both go through Toggle. After the dialog is
 * accepted, Apply writes the check boxes into the card.
 */
#include "review_dialog.h"

#include "sheetrun/messages.h"
#include "sheetrun/review_log.h"
#include "varenta/desktop/desktop.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QShortcut>
#include <QWheelEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace sheetrun::forms {

namespace {

// Column of the check box; the cell's description sits in column 1.
constexpr int kMarkColumn = 0;
// The outline of an uncertain cell: its decision stands at a mark, or at
// none. The page and the legend both take them from here.
const QColor kMarkedOutline(200, 0, 0);
const QColor kBlankOutline(230, 120, 0);
constexpr int kOutlineWidth = 2;
// Pen width for the row that is current in the table; the other outlines use kOutlineWidth.
constexpr int kChosenOutlineWidth = 4;
// The page's size when the window opens, and the zoom's bounds (screen
// pixels across the page).
constexpr int kPageWidth = 650;
constexpr int kLeastPageWidth = 200;
constexpr int kMostPageWidth = 4000;
// One zoom step changes the page width by this factor, e.g. 650 px becomes 812.5 px when zooming
// in.
constexpr double kZoomStep = 1.25;

// The message constants are UTF-8 byte strings.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// One entry of the legend: a small outlined box and what it means.
QWidget* LegendEntry(const QColor& colour, int width, const char* meaning, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    // The rectangle is inset by half the pen width so that a wide pen stays inside the 18x14
    // pixmap; with width 4 the rectangle is (2, 2, 14, 10).
    QPixmap box(18, 14);
    box.fill(Qt::white);
    QPainter p(&box);
    p.setPen(QPen(colour, width));
    p.drawRect(QRectF(width / 2.0, width / 2.0, box.width() - width, box.height() - width));
    p.end();
    auto* sample = new QLabel(entry);
    sample->setPixmap(box);
    row->addWidget(sample);
    row->addWidget(new QLabel(Text(meaning), entry));
    return entry;
}

}  // namespace

// The uncertain cells and the image are copied, so the dialog does not depend on the card after
// construction.
ReviewDialog::ReviewDialog(int cardCount, const SourcedCard& card, QWidget* parent)
    : QDialog(parent), cells_(card.uncertain), image_(card.image)
{
    namespace text = messages::review;
    setObjectName("frmReview");
    setWindowTitle(Text(text::kTitle) + QStringLiteral(" - ") +
                   QString::fromStdString(messages::CardLabel(cardCount, card.origin)));
    // A card the decoding rejects names why; its rejected fields are the
    // outlined cells, for the examiner to correct from the page.
    auto* prompt = new QLabel(card.problem.empty() ? Text(text::kUncertain)
                                                   : Text(text::kRejected).arg(QString::fromStdString(card.problem)),
                              this);
    prompt->setObjectName("Prompt");
    prompt->setWordWrap(true);

    auto* legend = new QHBoxLayout;
    legend->addWidget(LegendEntry(kMarkedOutline, kOutlineWidth, text::kLegendMarked, this));
    legend->addWidget(LegendEntry(kBlankOutline, kOutlineWidth, text::kLegendBlank, this));
    legend->addWidget(LegendEntry(Qt::darkGray, kChosenOutlineWidth, text::kLegendChosen, this));
    legend->addStretch(1);

    Page = new QLabel(this);
    Page->setObjectName("Page");
    // Mouse presses on the page reach eventFilter, which turns them into toggles.
    Page->installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("PageView");
    scroll_->setWidget(Page);
    // The label keeps the pixmap's size, so a zoomed page scrolls instead of being squeezed into
    // the view.
    scroll_->setWidgetResizable(false);
    // Tab goes from the list to the buttons; the page is for the mouse and
    // the zoom keys.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Wheel events on the viewport reach eventFilter, which zooms on Ctrl+wheel.
    scroll_->viewport()->installEventFilter(this);

    btnZoomOut = new QPushButton(Text(text::kZoomOut), this);
    btnZoomIn = new QPushButton(Text(text::kZoomIn), this);
    btnWholePage = new QPushButton(Text(text::kWholePage), this);
    for (QPushButton* b : {btnZoomOut, btnZoomIn, btnWholePage}) {
        // Kept out of Tab and away from Enter, so that Enter still reaches btnConfirm.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    btnZoomOut->setObjectName("btnZoomOut");
    btnZoomIn->setObjectName("btnZoomIn");
    btnWholePage->setObjectName("btnWholePage");
    connect(btnZoomIn, &QPushButton::clicked, this, [this] { Zoom(kZoomStep); });
    connect(btnZoomOut, &QPushButton::clicked, this, [this] { Zoom(1 / kZoomStep); });
    connect(btnWholePage, &QPushButton::clicked, this, &ReviewDialog::WholePage);
    auto* zoomIn = new QShortcut(QKeySequence::ZoomIn, this);
    connect(zoomIn, &QShortcut::activated, this, [this] { Zoom(kZoomStep); });
    auto* zoomInPlus = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), this);
    connect(zoomInPlus, &QShortcut::activated, this, [this] { Zoom(kZoomStep); });
    auto* zoomOut = new QShortcut(QKeySequence::ZoomOut, this);
    connect(zoomOut, &QShortcut::activated, this, [this] { Zoom(1 / kZoomStep); });
    auto* zoomBar = new QHBoxLayout;
    zoomBar->addWidget(btnZoomOut);
    zoomBar->addWidget(btnZoomIn);
    zoomBar->addWidget(btnWholePage);
    zoomBar->addStretch(1);

    Cells = new QTableWidget(static_cast<int>(cells_.size()), 2, this);
    Cells->setObjectName("Cells");
    Cells->setHorizontalHeaderLabels({Text(text::kMarkColumn), Text(text::kFieldColumn)});
    Cells->verticalHeader()->hide();
    Cells->horizontalHeader()->setStretchLastSection(true);
    Cells->setSelectionBehavior(QAbstractItemView::SelectRows);
    Cells->setSelectionMode(QAbstractItemView::SingleSelection);
    Cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this off, Tab leaves the table for the buttons instead of moving between its cells.
    Cells->setTabKeyNavigation(false);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const UncertainCell& c = cells_[i];
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Each box starts as the reader's guess: checked when the reading level reaches
        // kMarkThreshold.
        mark->setCheckState(c.level >= kMarkThreshold ? Qt::Checked : Qt::Unchecked);
        Cells->setItem(static_cast<int>(i), kMarkColumn, mark);
        auto* where = new QTableWidgetItem(QString::fromStdString(
            CellInWords(c.row, c.position, text::kReading + std::to_string(c.level))));
        where->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Cells->setItem(static_cast<int>(i), 1, where);
    }
    Cells->resizeColumnToContents(kMarkColumn);
    // The table's Space and Enter keys are handled in eventFilter.
    Cells->installEventFilter(this);
    // Toggle does not redraw by itself, because changing a check state emits itemChanged, which
    // lands here.
    connect(Cells, &QTableWidget::itemSelectionChanged, this, &ReviewDialog::Redraw);
    connect(Cells, &QTableWidget::itemChanged, this, &ReviewDialog::Redraw);

    btnConfirm = new QPushButton(Text(text::kConfirm), this);
    btnConfirm->setObjectName("btnConfirm");
    btnConfirm->setDefault(true);
    btnSetAside = new QPushButton(Text(text::kSetAside), this);
    btnSetAside->setObjectName("btnSetAside");
    btnSetAside->setAutoDefault(false);
    connect(btnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    // The button is the examiner's own choice: no question.
    connect(btnSetAside, &QPushButton::clicked, this, [this] { QDialog::reject(); });

    auto* pageSide = new QVBoxLayout;
    pageSide->addLayout(zoomBar);
    pageSide->addWidget(scroll_, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(Cells, 1);
    side->addWidget(btnConfirm);
    side->addWidget(btnSetAside);
    auto* body = new QHBoxLayout;
    body->addLayout(pageSide, 3);
    body->addLayout(side, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(legend);
    layout->addLayout(body, 1);
    setTabOrder(Cells, btnConfirm);
    setTabOrder(btnConfirm, btnSetAside);

    // As large as it is useful, never larger than the screen's free area.
    resize(varenta::forms::desktop::FittedToScreen(QSize(1000, 760)));
    varenta::forms::desktop::CentreOnPrimaryScreen(*this, size());
    // The page at a size where a box is easy to see, as far as the window
    // leaves room for it.
    const int pageWidth = std::min(kPageWidth, width() * 3 / 5 - 40);
    // An image with no width keeps scale 1, and Redraw then draws nothing.
    scale_ = image_.width > 0 ? std::max(kLeastPageWidth, pageWidth) / static_cast<double>(image_.width) : 1;
    // This first draw covers a card with no uncertain cells; otherwise selectRow emits
    // itemSelectionChanged and the page is drawn again with the thick outline.
    Redraw();
    if (!cells_.empty())
        Cells->selectRow(0);
    // The focus starts in the table so that Space and Enter work at once.
    Cells->setFocus();
}

void ReviewDialog::Zoom(double factor)
{
    // Returning here avoids dividing by a zero width.
    if (image_.width <= 0)
        return;
    // The target width is in screen pixels. For example, a 1000 px scan at scale 0.65 zoomed in
    // gives 812.5, which is inside 200..4000, so the new scale is 0.8125.
    const double width = std::clamp(image_.width * scale_ * factor, static_cast<double>(kLeastPageWidth),
                                    static_cast<double>(kMostPageWidth));
    scale_ = width / image_.width;
    Redraw();
}

void ReviewDialog::WholePage()
{
    if (image_.width <= 0 || image_.height <= 0)
        return;
    // Fits the whole page into the viewport using the smaller of the two ratios. Only the lower
    // width bound is enforced here.
    const QSize room = scroll_->viewport()->size();
    scale_ = std::min(room.width() / static_cast<double>(image_.width),
                      room.height() / static_cast<double>(image_.height));
    scale_ = std::max(scale_, kLeastPageWidth / static_cast<double>(image_.width));
    Redraw();
}

void ReviewDialog::reject()
{
    // The card is set aside only when the examiner answers yes; any other answer leaves the dialog
    // open.
    if (varenta::forms::desktop::AskTwoWay(this, false, windowTitle(), Text(messages::review::kSetAsideQuestion),
                                           "setAsideQuestion", {Text(messages::review::kSetAsideYes), "setAside"},
                                           {Text(messages::review::kSetAsideNo), "backToReview"}, false))
        QDialog::reject();
}

void ReviewDialog::Redraw()
{
    if (image_.width <= 0 || image_.height <= 0)
        return;
    // The QImage wraps the grey buffer without copying it, with one byte per pixel and rows
    // exactly image_.width bytes apart. The scaled copy below is what gets painted on.
    const QImage grey(image_.grey.data(), image_.width, image_.height, image_.width, QImage::Format_Grayscale8);
    // Converted to RGB32 so that the coloured outlines can be drawn on the grey page.
    QImage page = grey.scaled(static_cast<int>(image_.width * scale_), static_cast<int>(image_.height * scale_),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    QPainter p(&page);
    // This is -1 when no row is current, and then no outline is drawn thick.
    const int current = Cells->currentRow();
    std::optional<QPoint> visible;  // the chosen cell, kept in view
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Every box whose row and position match the cell is outlined. A cell with no matching box
        // draws nothing.
        for (const PageImage::Box& box : image_.boxes) {
            if (box.row != cells_[i].row || box.position != cells_[i].position)
                continue;
            const bool marked = Cells->item(static_cast<int>(i), kMarkColumn)->checkState() == Qt::Checked;
            QPen pen(marked ? kMarkedOutline : kBlankOutline);
            pen.setWidth(static_cast<int>(i) == current ? kChosenOutlineWidth : kOutlineWidth);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The outline lies 3 scan pixels outside the box on each side. For example, x=100 and
            // width=20 at scale 0.5 gives a rectangle starting at 48.5 that is 13 wide.
            p.drawRect(QRectF((box.x - 3) * scale_, (box.y - 3) * scale_, (box.width + 6) * scale_,
                              (box.height + 6) * scale_));
            if (static_cast<int>(i) == current)
                visible = QPoint(static_cast<int>(box.x * scale_), static_cast<int>(box.y * scale_));
        }
    }
    p.end();
    Page->setPixmap(QPixmap::fromImage(page));
    Page->resize(page.size());
    if (visible)
        scroll_->ensureVisible(visible->x(), visible->y(), 120, 120);
}

void ReviewDialog::Toggle(int index)
{
    // The index must be a valid row. The item's itemChanged signal then triggers the redraw.
    QTableWidgetItem* mark = Cells->item(index, kMarkColumn);
    mark->setCheckState(mark->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    Cells->selectRow(index);
}

bool ReviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Page && event->type() == QEvent::MouseButtonPress) {
        // Converts the click back to scan pixels and tests it against the same 3-pixel margin that
        // Redraw draws. When outlines overlap, the earliest cell in cells_ wins. A click outside
        // every outline falls through.
        const QPointF at = static_cast<QMouseEvent*>(event)->position() / scale_;
        for (std::size_t i = 0; i < cells_.size(); ++i)
            for (const PageImage::Box& box : image_.boxes)
                if (box.row == cells_[i].row && box.position == cells_[i].position &&
                    QRectF(box.x - 3, box.y - 3, box.width + 6, box.height + 6).contains(at)) {
                    Toggle(static_cast<int>(i));
                    return true;
                }
    }
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A Ctrl+wheel is consumed even with no vertical delta, so the view never scrolls
            // while Ctrl is held; without Ctrl the wheel scrolls as usual.
            if (wheel->angleDelta().y() != 0)
                Zoom(wheel->angleDelta().y() > 0 ? kZoomStep : 1 / kZoomStep);
            return true;
        }
    }
    if (watched == Cells && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space is consumed even when no row is current, so the table's own Space handling never
        // runs as well.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (Cells->currentRow() >= 0)
                Toggle(Cells->currentRow());
            return true;
        }
        // The keypad flag is ignored so that both Return and the keypad's Enter confirm the
        // dialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            btnConfirm->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReviewDialog::Apply(SourcedCard& card) const
{
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const UncertainCell& c = cells_[i];
        const bool marked = Cells->item(static_cast<int>(i), kMarkColumn)->checkState() == Qt::Checked;
        // Only the uncertain cells are overwritten, and every other mark of the card stays as it
        // was read. CellIndex turns the row and position into the index in card.marks.
        card.marks[CellIndex(c.row, c.position)] = marked ? 9 : 0;
    }
}

}  // namespace sheetrun::forms
