/*
 * Draws a blank answer card as a one-page PDF from a CardGeometry. It draws the corner squares and
 * the cell boxes first, then the title, instructions and name line. It then adds the labels for
 * the file number, age, answers and sex, each placed relative to a cell box taken from the
 * geometry. The local Card class wraps the painter and the geometry so that text can be placed in
 * millimetres. A painter unit is 0.1 mm, and a file that cannot be created or drawn ends in
 * common::IoError.
 */
#include "blank_card.h"

#include "common/errors.h"
#include "sheetrun/card.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>

namespace sheetrun::scan {

namespace {

// Painter units: 1/10 mm.
constexpr double kUnit = 10;

// Converts millimetres to painter units: Mm(30, 18, 150, 10) is the rectangle (300, 180, 1500,
// 100).
QRectF Mm(double x, double y, double w, double h)
{
    return QRectF(x * kUnit, y * kUnit, w * kUnit, h * kUnit);
}

// Holds references only, so the painter and the geometry must outlive it.
class Card {
public:
    Card(QPainter& painter, const CardGeometry& g) : p_(painter), g_(g) {}

    void Text(double x, double y, double w, double h, double pt, const QString& text,
              int flags = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false)
    {
        // The pixel size truncates: 8 pt gives 8 × 0.3528 × 10 = 28.2, so 28 units, or 2.8 mm.
        QFont font(QStringLiteral("IPAGothic"));
        font.setStyleHint(QFont::SansSerif);
        // Point sizes in painter units: 1 pt = 0.3528 mm.
        font.setPixelSize(static_cast<int>(pt * 0.3528 * kUnit));
        font.setBold(bold);
        p_.setFont(font);
        p_.drawText(Mm(x, y, w, h), flags, text);
    }
    // Centred over the box of (row, position).
    void Above(int row, int position, double dy, const QString& text, double pt = 8)
    {
        // A 10 mm wide, 3 mm tall box centred on the cell's x, whose bottom edge is dy mm above
        // the cell's top edge; nothing is drawn when the geometry has no such cell.
        if (const CellBox* c = g_.Find(row, position))
            Text(c->xMm - 5, c->yMm - c->hMm / 2 - dy - 3, 10, 3, pt, text, Qt::AlignCenter);
    }
    void Above(const CardCell& cell, double dy, const QString& text, double pt = 8)
    {
        Above(cell.first, cell.second, dy, text, pt);
    }
    // Right-aligned left of the row's leftmost box (that of the digit 0).
    void RowLabel(int row, const QString& text, double pt = 8)
    {
        // A 27 mm wide box ending 5 mm left of the cell's centre, 4 mm tall and centred on the
        // cell's y.
        if (const CellBox* c = g_.Find(row, kDigitPositions))
            Text(c->xMm - 32, c->yMm - 2, 27, 4, pt, text, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Dereferences Find without a check, so the row must have a box at position kDigitPositions.
    double Y(int row) const { return g_.Find(row, kDigitPositions)->yMm; }

private:
    QPainter& p_;
    const CardGeometry& g_;
};

}  // namespace

void WriteBlankCard(const CardGeometry& g, const std::string& path)
{
    {
        // Opening the path first turns a path that cannot be created into an IoError (EACCES for a
        // permission error, ENOENT otherwise); the block closes the file before QPdfWriter opens
        // the same path.
        QFile probe(QString::fromStdString(path));
        if (!probe.open(QIODevice::WriteOnly))
            throw common::IoError(common::IoOperation::kCreate, path, probe.error() == QFileDevice::PermissionsError ? EACCES : ENOENT);
    }
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QSizeF(g.pageWidthMm, g.pageHeightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // 254 dpi makes one device pixel 0.1 mm, matching kUnit; with zero margins, painter (0, 0) is
    // the page's top-left corner.
    writer.setResolution(static_cast<int>(25.4 * kUnit));
    writer.setTitle(QStringLiteral("5因子回答用紙"));
    writer.setCreator(QStringLiteral("sheetrun"));
    QPainter p;
    if (!p.begin(&writer))
        throw common::IoError(common::IoOperation::kWrite, path, EIO);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);

    for (const CornerMark& m : g.corners)
        p.fillRect(Mm(m.xMm - m.sizeMm / 2, m.yMm - m.sizeMm / 2, m.sizeMm, m.sizeMm), Qt::black);
    QPen outline(Qt::black);
    outline.setWidthF(0.3 * kUnit);
    for (const CellBox& c : g.cells) {
        const QRectF box = Mm(c.xMm - c.wMm / 2, c.yMm - c.hMm / 2, c.wMm, c.hMm);
        // The card-type cell is filled solid black and gets no outline.
        if (CardCell{c.row, c.position} == kCardTypeCell) {
            p.fillRect(box, Qt::black);
            continue;
        }
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    // The 0.3 mm outline pen stays set after the loop, so the thin black pen is restored for the
    // text and the name line.
    p.setPen(Qt::black);

    Card card(p, g);
    card.Text(30, 18, 150, 10, 18, QStringLiteral("5因子回答用紙"), Qt::AlignCenter, true);
    card.Text(30, 30, 150, 5, 9, QStringLiteral("記入のしかた"), Qt::AlignLeft | Qt::AlignVCenter, true);
    const QString instructions[] = {
        QStringLiteral("・HB より濃い鉛筆で、□の中をはみ出さないように濃く塗りつぶしてください。"),
        QStringLiteral("・書き直すときは、消しゴムできれいに消してください。"),
        QStringLiteral("・四隅の黒い四角と右上の黒い欄には何も書かず、用紙を折り曲げないでください。"),
    };
    for (int i = 0; i < 3; ++i)
        card.Text(30, 35 + 4.5 * i, 160, 4.5, 8.5, instructions[i]);
    card.Text(120, 50, 70, 6, 10, QStringLiteral("名前"));
    p.drawLine(QPointF(130 * kUnit, 56 * kUnit), QPointF(190 * kUnit, 56 * kUnit));

    // File number: one digit per row, 0..9 from left to right.
    card.Text(30, card.Y(1) - 13, 100, 5, 10, QStringLiteral("ファイル番号（上の行から1けたずつ）"),
              Qt::AlignLeft | Qt::AlignVCenter, true);
    // The digit numbers are printed only above the first file-number row and serve the rows below
    // it.
    for (int position = 1; position <= kDigitPositions; ++position)
        card.Above(1, position, 0.8, QString::number(DigitAt(position)));
    for (int row = 1; row <= kFileNumberRows; ++row)
        card.RowLabel(row, QString::number(row) + QStringLiteral("けた目"));
    if (const CellBox* type = g.Find(kCardTypeCell.first, kCardTypeCell.second))
        card.Text(type->xMm - 12, type->yMm - type->hMm / 2 - 5, 24, 4, 7, QStringLiteral("用紙記号"), Qt::AlignCenter);

    card.Text(30, card.Y(kAgeTensRow) - 13, 100, 5, 10, QStringLiteral("年齢"), Qt::AlignLeft | Qt::AlignVCenter, true);
    for (int position = 1; position <= kDigitPositions; ++position)
        card.Above(kAgeTensRow, position, 0.8, QString::number(DigitAt(position)));
    card.RowLabel(kAgeTensRow, QStringLiteral("十の位"));
    card.RowLabel(kAgeUnitsRow, QStringLiteral("一の位"));

    card.Text(30, card.Y(kFirstAnswerRow) - 13, 150, 5, 10,
              QStringLiteral("回答（各項目の「はい」か「いいえ」のどちらか一方を塗りつぶしてください）"),
              Qt::AlignLeft | Qt::AlignVCenter, true);
    for (int item = 1; item <= varenta::kItemCount; ++item) {
        const CardCell yes = AnswerCell(item, true);
        card.Above(yes, 0.8, QString::number(item));
        // Labels are drawn once per group: when item is a multiple of kItemsPerRowPair, and at the
        // last item so that a shorter final group is labelled too.
        if ((item - 1) % kItemsPerRowPair == kItemsPerRowPair - 1 || item == varenta::kItemCount) {
            card.RowLabel(yes.first, QStringLiteral("はい"), 9);
            card.RowLabel(AnswerCell(item, false).first, QStringLiteral("いいえ"), 9);
        }
    }
    if (const CellBox* male = g.Find(kMaleCell.first, kMaleCell.second)) {
        card.Text(male->xMm - 5, male->yMm - male->hMm / 2 - 4.5, 20, 4, 10, QStringLiteral("性別"),
                  Qt::AlignLeft | Qt::AlignVCenter, true);
        // 男 starts 1.5 mm right of the male box's right edge; 女 is placed the same way beside its
        // own box.
        card.Text(male->xMm + male->wMm / 2 + 1.5, male->yMm - 2, 10, 4, 9, QStringLiteral("男"));
    }
    if (const CellBox* female = g.Find(kFemaleCell.first, kFemaleCell.second))
        card.Text(female->xMm + female->wMm / 2 + 1.5, female->yMm - 2, 10, 4, 9, QStringLiteral("女"));
    // A failing end() is reported as a write error on the path.
    if (!p.end())
        throw common::IoError(common::IoOperation::kWrite, path, EIO);
}

}  // namespace sheetrun::scan
