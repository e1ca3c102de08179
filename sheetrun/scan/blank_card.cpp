#include "blank_card.h"

#include "common/errors.h"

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

QRectF Mm(double x, double y, double w, double h)
{
    return QRectF(x * kUnit, y * kUnit, w * kUnit, h * kUnit);
}

class Card {
public:
    Card(QPainter& painter, const CardGeometry& g) : p_(painter), g_(g) {}

    void Text(double x, double y, double w, double h, double pt, const QString& text,
              int flags = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false)
    {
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
        if (const CellBox* c = g_.Find(row, position))
            Text(c->xMm - 5, c->yMm - c->hMm / 2 - dy - 3, 10, 3, pt, text, Qt::AlignCenter);
    }
    // Right-aligned left of the row's position-10 box.
    void RowLabel(int row, const QString& text, double pt = 8)
    {
        if (const CellBox* c = g_.Find(row, 10))
            Text(c->xMm - 32, c->yMm - 2, 27, 4, pt, text, Qt::AlignRight | Qt::AlignVCenter);
    }
    double Y(int row) const { return g_.Find(row, 10)->yMm; }
    double X(int position) const { return g_.Find(1, position)->xMm; }

private:
    QPainter& p_;
    const CardGeometry& g_;
};

}  // namespace

void WriteBlankCard(const CardGeometry& g, const std::string& path)
{
    {
        QFile probe(QString::fromStdString(path));
        if (!probe.open(QIODevice::WriteOnly))
            throw common::IoError(common::IoOperation::kCreate, path, probe.error() == QFileDevice::PermissionsError ? EACCES : ENOENT);
    }
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QSizeF(g.pageWidthMm, g.pageHeightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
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
        if (c.row == 25 && c.position == 12) {
            p.fillRect(box, Qt::black);
            continue;
        }
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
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
    for (int position = 1; position <= 10; ++position)
        card.Above(1, position, 0.8, QString::number(10 - position));
    for (int row = 1; row <= 8; ++row)
        card.RowLabel(row, QString::number(row) + QStringLiteral("けた目"));
    if (const CellBox* type = g.Find(25, 12))
        card.Text(type->xMm - 12, type->yMm - type->hMm / 2 - 5, 24, 4, 7, QStringLiteral("用紙記号"), Qt::AlignCenter);

    card.Text(30, card.Y(9) - 13, 100, 5, 10, QStringLiteral("年齢"), Qt::AlignLeft | Qt::AlignVCenter, true);
    for (int position = 1; position <= 10; ++position)
        card.Above(9, position, 0.8, QString::number(10 - position));
    card.RowLabel(9, QStringLiteral("十の位"));
    card.RowLabel(10, QStringLiteral("一の位"));

    card.Text(30, card.Y(11) - 13, 150, 5, 10,
              QStringLiteral("回答（各項目の「はい」か「いいえ」のどちらか一方を塗りつぶしてください）"),
              Qt::AlignLeft | Qt::AlignVCenter, true);
    for (int pair = 0; pair < 7; ++pair) {
        const int yes = 11 + 2 * pair;
        for (int k = 1; k <= 10; ++k)
            card.Above(yes, 11 - k, 0.8, QString::number(10 * pair + k));
        card.RowLabel(yes, QStringLiteral("はい"), 9);
        card.RowLabel(yes + 1, QStringLiteral("いいえ"), 9);
    }
    if (const CellBox* male = g.Find(11, 11)) {
        card.Text(male->xMm - 5, male->yMm - male->hMm / 2 - 4.5, 20, 4, 10, QStringLiteral("性別"),
                  Qt::AlignLeft | Qt::AlignVCenter, true);
        card.Text(male->xMm + male->wMm / 2 + 1.5, male->yMm - 2, 10, 4, 9, QStringLiteral("男"));
    }
    if (const CellBox* female = g.Find(12, 11))
        card.Text(female->xMm + female->wMm / 2 + 1.5, female->yMm - 2, 10, 4, 9, QStringLiteral("女"));
    if (!p.end())
        throw common::IoError(common::IoOperation::kWrite, path, EIO);
}

}  // namespace sheetrun::scan
