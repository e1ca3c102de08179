/*
 * Draws the graphic profile in the picture's pixel coordinates, turning the layout's u and v units
 * into pixels through At. The texts go first, then the grid with its labels, the scale labels, the
 * red score lines with their circles, and last the rows of figures. The painter is saved at the
 * start and restored at the end, so the caller's font, pen and brush come back unchanged.
 */
#include "profile_drawing.h"

#include "profile_layout.h"
#include "varenta/desktop/qt_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>

namespace varenta::printing {

namespace {

QPoint At(int u, int v)
{
    return {profile::PixelX(u), profile::PixelY(v)};
}

QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ProfileSexLabel(const RunState& state)
{
    // Any Sex other than "MALE" gets the female label.
    return state.Sex == "MALE" ? QStringLiteral("男性") : QStringLiteral("女性");
}

QString ProfileCodeLine(const RunState& state)
{
    const QString code = QStringLiteral("Code: ") + forms::FromSjis(state.CodeType);
    // The cut counts the "Code: " prefix too, so with a length of 10 only the first four
    // characters of the code type are kept.
    return code.left(static_cast<int>(profile::kCodeLineLength));
}

void DrawProfile(QPainter& painter, const RunState& state, const QFont& font)
{
    using namespace profile;
    painter.save();
    painter.setFont(font);
    // The ascent is measured on the painter's device and rounded, so each text's baseline falls on
    // a whole pixel below its top-left position.
    const qreal ascent = qRound(QFontMetricsF(font, painter.device()).ascent());
    // A text position is the top-left corner of the text.
    auto text = [&](QPoint at, const QString& s) {
        painter.setPen(Qt::black);
        painter.drawText(QPointF(at.x(), at.y() + ascent), s);
    };

    text(At(85, 95), QStringLiteral("[ Varenta Profile ]"));
    text(At(20, 90), ProfileSexLabel(state));
    text(At(20, 85), ProfileCodeLine(state));

    QPen black(Qt::black, 1, Qt::SolidLine);
    painter.setPen(black);
    for (int u : kVerticalLineU)
        painter.drawLine(At(u, kGridTopV), At(u, kGridBottomV));
    for (const GridLine& line : kGridLines) {
        black.setStyle(line.dotted ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(black);
        painter.drawLine(At(kGridLeftU, line.v), At(kGridRightU, line.v));
        text(At(kLeftLabelU, line.v + kLabelRaiseV), Latin1(line.label));
        text(At(kRightLabelU, line.v + kLabelRaiseV), Latin1(line.label));
    }

    for (int i = 0; i < kScaleCount; ++i)
        text(At(kScaleColumnU[i], kScaleLabelV), Latin1(kScaleLabels[i]));
    for (int scale = kExtraversion; scale <= kScaleCount; ++scale)
        text(At(kScaleColumnU[scale - 1], kFactorLetterV), Latin1(ScaleLetter(static_cast<Scale>(scale))));

    QPoint points[kScaleCount];
    for (int scale = 1; scale <= kScaleCount; ++scale) {
        // StandardScores is indexed by the 1-based scale, while points is 0-based.
        Point p = ScalePoint(scale, state.StandardScores[scale]);
        points[scale - 1] = QPoint(p.x, p.y);
    }
    QPen red(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(red);
    // Two separate runs are drawn, one segment and one polyline, so no line joins kAttitude to
    // kExtraversion.
    painter.drawLine(points[kFrequency - 1], points[kAttitude - 1]);
    painter.drawPolyline(&points[kExtraversion - 1], kScaleCount - kExtraversion + 1);
    // The circles go on top of the lines.
    painter.setBrush(Qt::white);
    // Each circle's white fill hides the line beneath it inside a square 8 pixels wide, centred on
    // the point.
    for (const QPoint& p : points)
        painter.drawEllipse(QRect(p.x() - kCircleRadius, p.y() - kCircleRadius,
                                  2 * kCircleRadius, 2 * kCircleRadius));
    painter.setBrush(Qt::NoBrush);

    text(At(0, kStandardCaptionV), QStringLiteral("T-scores"));
    text(At(0, kRawCaptionV), QStringLiteral("Raw Scores"));
    for (int scale = 1; scale <= kScaleCount; ++scale) {
        const int u = kScaleColumnU[scale - 1];
        text(At(u, kStandardFiguresV), QString::number(state.StandardScores[scale]));
        text(At(u, kRawFiguresV), QString::number(state.RawScores[scale]));
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.restore();
}

}  // namespace varenta::printing
