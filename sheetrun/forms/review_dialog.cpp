#include "review_dialog.h"

#include "sheetrun/messages.h"
#include "sheetrun/review_log.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace sheetrun::forms {

namespace {

constexpr int kMarkColumn = 0;

}  // namespace

ReviewDialog::ReviewDialog(int cardCount, const SourcedCard& card, QWidget* parent)
    : QDialog(parent), cells_(card.uncertain), image_(card.image)
{
    setObjectName("frmReview");
    setWindowTitle(QStringLiteral("マークの確認 - ") + QString::fromStdString(messages::CardLabel(cardCount, card.origin)));
    // A card the decoding rejects names why; its rejected fields are the
    // outlined cells, for the examiner to correct from the page.
    auto* prompt = new QLabel(
        card.problem.empty()
            ? QStringLiteral("赤枠の欄は読み取りが確かではありません。用紙を見て、マークの有無を確かめてください。")
            : QStringLiteral("このカードはこのままでは書き出せません：%1\n赤枠の欄を用紙と見比べて、マークを正しく付け直してください。")
                  .arg(QString::fromStdString(card.problem)),
        this);
    prompt->setObjectName("Prompt");
    prompt->setWordWrap(true);

    Page = new QLabel(this);
    Page->setObjectName("Page");
    Page->installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(Page);
    scroll_->setWidgetResizable(false);

    Cells = new QTableWidget(static_cast<int>(cells_.size()), 2, this);
    Cells->setObjectName("Cells");
    Cells->setHorizontalHeaderLabels({QStringLiteral("マーク"), QStringLiteral("欄")});
    Cells->verticalHeader()->hide();
    Cells->horizontalHeader()->setStretchLastSection(true);
    Cells->setSelectionBehavior(QAbstractItemView::SelectRows);
    Cells->setSelectionMode(QAbstractItemView::SingleSelection);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const UncertainCell& c = cells_[i];
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setCheckState(c.level >= kMarkThreshold ? Qt::Checked : Qt::Unchecked);
        Cells->setItem(static_cast<int>(i), kMarkColumn, mark);
        const std::string field = CellField(c.row, c.position);
        auto* where = new QTableWidgetItem(QStringLiteral("%1 行 %2 位置 %3（読み取り値 %4）")
                                               .arg(c.row)
                                               .arg(c.position)
                                               .arg(QString::fromStdString(field))
                                               .arg(c.level));
        where->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Cells->setItem(static_cast<int>(i), 1, where);
    }
    Cells->resizeColumnToContents(kMarkColumn);
    connect(Cells, &QTableWidget::itemSelectionChanged, this, &ReviewDialog::Redraw);
    connect(Cells, &QTableWidget::itemChanged, this, &ReviewDialog::Redraw);

    btnConfirm = new QPushButton(QStringLiteral("確定"), this);
    btnConfirm->setObjectName("btnConfirm");
    btnConfirm->setDefault(true);
    btnSetAside = new QPushButton(QStringLiteral("保留（書き出さない）"), this);
    btnSetAside->setObjectName("btnSetAside");
    connect(btnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnSetAside, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(Cells, 1);
    side->addWidget(btnConfirm);
    side->addWidget(btnSetAside);
    auto* body = new QHBoxLayout;
    body->addWidget(scroll_, 3);
    body->addLayout(side, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(body, 1);
    resize(1000, 760);
    // The page at a size where a box is easy to see.
    scale_ = image_.width > 0 ? 650.0 / image_.width : 1;
    Redraw();
    if (!cells_.empty())
        Cells->selectRow(0);
}

void ReviewDialog::Redraw()
{
    if (image_.width <= 0 || image_.height <= 0)
        return;
    const QImage grey(image_.grey.data(), image_.width, image_.height, image_.width, QImage::Format_Grayscale8);
    QImage page = grey.scaled(static_cast<int>(image_.width * scale_), static_cast<int>(image_.height * scale_),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    QPainter p(&page);
    const int current = Cells->currentRow();
    std::optional<QPoint> visible;  // the chosen cell, kept in view
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        for (const PageImage::Box& box : image_.boxes) {
            if (box.row != cells_[i].row || box.position != cells_[i].position)
                continue;
            const bool marked = Cells->item(static_cast<int>(i), kMarkColumn)->checkState() == Qt::Checked;
            QPen pen(marked ? QColor(200, 0, 0) : QColor(230, 120, 0));
            pen.setWidth(static_cast<int>(i) == current ? 4 : 2);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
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
    QTableWidgetItem* mark = Cells->item(index, kMarkColumn);
    mark->setCheckState(mark->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    Cells->selectRow(index);
}

bool ReviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Page && event->type() == QEvent::MouseButtonPress) {
        const QPointF at = static_cast<QMouseEvent*>(event)->position() / scale_;
        for (std::size_t i = 0; i < cells_.size(); ++i)
            for (const PageImage::Box& box : image_.boxes)
                if (box.row == cells_[i].row && box.position == cells_[i].position &&
                    QRectF(box.x - 3, box.y - 3, box.width + 6, box.height + 6).contains(at)) {
                    Toggle(static_cast<int>(i));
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
        card.marks[CellIndex(c.row, c.position)] = marked ? 9 : 0;
    }
}

}  // namespace sheetrun::forms
