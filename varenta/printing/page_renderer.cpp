/*
 * Turns a run's report lines and settings into printed pages. PrepareJob gathers the page frame,
 * column count, an installed Japanese font and, when graphic is on, the profile page's header and
 * legend into a PrintJob. That job must not outlive the RunState it points to. RenderReport lays
 * the job's lines out into pages, gives the device a marginless A4 layout, and draws the selected
 * pages, each with a footer. JobCharacters lists every character that drawing may need, including
 * the probe characters the font is measured by.
 */
#include "page_renderer.h"

#include "common/sjis.h"
#include "common/text_file.h"
#include "profile_drawing.h"
#include "profile_layout.h"
#include "varenta/core/messages.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/report/face_sheet.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varenta::printing {

namespace {

// Installed Japanese fixed-pitch families, most wanted first.
const QStringList kFallbackFamilies = {
    QStringLiteral("IPAGothic"), QStringLiteral("IPAMincho"),
    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("VL Gothic"),
    QStringLiteral("TakaoGothic"),
};

constexpr double kFooterPoints = 8.0;
constexpr int kProfileTextPixels = 12;

// A half-width and a full-width character, measured against the columns.
const QString kHalfWidthProbe = QStringLiteral("M");
const QString kFullWidthProbe = QStringLiteral("あ");

bool Installed(const QString& family)
{
    // A family counts only when the database knows it and lists Japanese among its writing
    // systems, so a Latin-only font of the requested name is passed over.
    return QFontDatabase::hasFamily(family) &&
           QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

QString FromU32(const std::u32string& text)
{
    return QString::fromStdU32String(text);
}

// The footer's right-hand text, "3 / 5 ページ".
QString FooterPageText(int number, int count)
{
    return QStringLiteral("%1 / %2 ページ").arg(number).arg(count);
}

}  // namespace

std::vector<std::u32string> ProfileHeader(const RunState& state, int columns)
{
    std::vector<std::u32string> lines;
    // Each face-sheet line is decoded from Shift-JIS and wrapped to columns, so one long line may
    // give several printed lines and the header may exceed four lines.
    for (int remark : {kNameLine, kAgeLine, kDateLine, kExaminerLine})
        for (std::u32string& line :
             WrapLine(forms::FromSjis(RecordLine(state, remark)).toStdU32String(), columns))
            lines.push_back(std::move(line));
    return lines;
}

std::vector<std::u32string> ProfileLegend()
{
    // Two columns: the validity scales by letter, the basic scales by the
    // factor number and letter the picture labels them with.
    constexpr int kLetterColumns = 5;
    constexpr int kRightColumn = 20;
    // Pads with spaces up to columns as TextColumns measures them, so full-width characters count
    // twice; text already at or past the width is left as it is.
    auto padded = [](std::u32string text, int columns) {
        text.append(static_cast<std::size_t>(std::max(0, columns - TextColumns(text))), U' ');
        return text;
    };
    auto u32 = [](std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU32String();
    };
    std::vector<std::u32string> lines;
    // One row per basic scale. Validity scales fill the left side only while kUndecided + factor -
    // 1 stays within kAttitude, and later rows get an empty left side padded out to kRightColumn.
    for (int factor = 1; factor <= kScaleCount - kExtraversion + 1; ++factor) {
        std::u32string line;
        const int validity = kUndecided + factor - 1;
        if (validity <= kAttitude) {
            const Scale scale = static_cast<Scale>(validity);
            line = padded(u32(ScaleLetter(scale)), kLetterColumns) + u32(ScaleName(scale));
        }
        const Scale scale = static_cast<Scale>(kExtraversion + factor - 1);
        line = padded(std::move(line), kRightColumn) + u32(std::to_string(factor)) + U"  " +
               u32(ScaleLetter(scale)) + U"  " + u32(ScaleName(scale));
        lines.push_back(std::move(line));
    }
    return lines;
}

QString ReportFontFamily(const std::string& fontname)
{
    const QString wanted = forms::FromSjis(fontname).trimmed();
    // A name that is empty after trimming goes straight to the fallbacks.
    if (!wanted.isEmpty() && Installed(wanted))
        return wanted;
    for (const QString& family : kFallbackFamilies)
        if (Installed(family))
            return family;
    return {};
}

std::u32string JobCharacters(const PrintJob& job)
{
    std::u32string characters;
    for (const std::u32string& line : job.lines)
        characters += line;
    characters += job.fileName.toStdU32String();
    // The footer's page numbers, the profile's labels and figures: printable
    // ASCII. Then the footer's words, and the profile page's texts as drawn.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        characters += c;
    // Called with zeros only for its fixed words; the probes are here because RenderReport
    // measures them with the same font.
    characters += (kHalfWidthProbe + kFullWidthProbe + FooterPageText(0, 0)).toStdU32String();
    if (job.profile) {
        characters += (ProfileSexLabel(*job.profile) + ProfileCodeLine(*job.profile)).toStdU32String();
        for (const auto* lines : {&job.profileHeader, &job.profileLegend})
            for (const std::u32string& line : *lines)
                characters += line;
    }
    return characters;
}

std::vector<std::u32string> LinesFromReport(std::string_view sjisBytes)
{
    std::vector<std::u32string> lines;
    for (const std::string& line : ReportLines(sjisBytes))
        lines.push_back(QString::fromStdString(sjis::ToUtf8Lenient(line)).toStdU32String());
    return lines;
}

std::optional<PrintJob> PrepareJob(const RunState& state, std::vector<std::u32string> lines,
                                   const MessageSink& sink)
{
    PrintJob job;
    const PageDesign design = DesignPage(state.settings);
    // A refused design value is only reported; the frame DesignPage returns is still used.
    if (!design.refused.empty())
        sink(messages::PageDesignRefused(design.refused));
    job.frame = design.frame;
    job.columns = PrintColumns(state.settings);
    job.fontFamily = ReportFontFamily(state.settings.fontname);
    if (job.fontFamily.isEmpty()) {
        sink(messages::NoJapaneseFont());
        return std::nullopt;
    }
    const QString wanted = forms::FromSjis(state.settings.fontname).trimmed();
    // The message is sent only when a named font was replaced by a fallback, not when no name was
    // given.
    if (!wanted.isEmpty() && wanted != job.fontFamily)
        sink(messages::FontNotFound(wanted.toStdString(), job.fontFamily.toStdString()));
    job.lines = std::move(lines);
    // The job keeps a pointer into state, so state must outlive the job and every RenderReport of
    // it.
    job.profile = state.settings.graphic == Switch::On ? &state : nullptr;
    if (job.profile) {
        job.profileHeader = ProfileHeader(state, job.columns);
        job.profileLegend = ProfileLegend();
    }
    job.fileName = QString::fromStdString(common::FileNameOf(state.BasePath));
    return job;
}

RenderOutcome RenderReport(QPagedPaintDevice& device, const PrintJob& job, int fromPage,
                           int toPage)
{
    RenderOutcome outcome;
    const TextMetrics metrics = BodyText(job.frame, job.columns);
    const auto pages = LayOutPages(job.lines, job.columns, metrics.linesPerPage, job.profile);
    const int count = static_cast<int>(pages.size());
    // Example with 5 pages: 0..0 prints 1..5; 3..9 prints 3..5; 6..0 gives first 6 > last 5, and
    // the function returns ok with 0 pages before the device is opened.
    const int first = std::max(fromPage, 1);
    const int last = toPage > 0 ? std::min(toPage, count) : count;
    if (first > last)
        return outcome;

    // Zero margins in full-page mode put the origin at the sheet's corner, so the frame's point
    // positions need only the scale k.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&device)) {
        outcome.ok = false;
        return outcome;
    }
    // Device pixels per point.
    const double k = device.logicalDpiX() / 72.0;
    auto px = [k](double points) { return points * k; };

    // The body font at a whole number of device pixels, stretched by the
    // painter to the exact type size, so columns do not drift at any
    // printer resolution.
    const double emDevice = px(metrics.em);
    // Example: a 10-point em at 600 dpi is 83.33 pixels. The font is set to 83 pixels and
    // stretched by about 1.004. The floor of 1 keeps a pixel size of zero away.
    const int emPixels = std::max(1, static_cast<int>(std::lround(emDevice)));
    const double stretch = emDevice / emPixels;
    QFont body(job.fontFamily);
    body.setStyleHint(QFont::TypeWriter);
    body.setPixelSize(emPixels);
    body.setKerning(false);
    // With kerning off, the report's Japanese and Latin text needs no
    // OpenType feature: Qt takes the font's own glyphs and advances instead
    // of passing every line through HarfBuzz (the same pages).
    body.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF bodyMetrics(body, &device);
    // Divided by stretch because bodyMetrics measures the unstretched font, while the painter
    // applies stretch only when drawing.
    const double column = px(job.frame.textWidth) / job.columns / stretch;  // unstretched
    // A font whose half-width and full-width advances are one and two
    // columns is drawn a line at a time; any other is placed character by
    // character on the columns.
    const bool columnTrue =
        std::abs(bodyMetrics.horizontalAdvance(kHalfWidthProbe) - column) < column * 0.01 &&
        std::abs(bodyMetrics.horizontalAdvance(kFullWidthProbe) - 2 * column) < column * 0.02;

    QFont footer(job.fontFamily);
    footer.setPointSizeF(kFooterPoints);
    const QFontMetricsF footerMetrics(footer, &device);

    painter.setPen(Qt::black);
    for (int number = first; number <= last; ++number) {
        // The painter's begin opens the first page; newPage is called only between pages, and a
        // failure stops the loop with the pages drawn so far.
        if (number > first && !device.newPage()) {
            outcome.ok = false;
            break;
        }
        // pages is zero-based, while page numbers start at 1.
        const PrintedPage& page = pages[static_cast<std::size_t>(number - 1)];
        double baseline = px(job.frame.textTop) + bodyMetrics.ascent() * stretch;
        auto bodyLine = [&](const std::u32string& line) {
            // Set again on every line because the footer font replaces it later. save and restore
            // undo this line's translation and scale.
            painter.setFont(body);
            painter.save();
            painter.translate(px(job.frame.textLeft), baseline);
            painter.scale(stretch, stretch);
            if (columnTrue) {
                painter.drawText(QPointF(0, 0), FromU32(line));
            } else {
                int col = 0;
                for (char32_t c : line) {
                    painter.drawText(QPointF(col * column, 0),
                                     QString::fromStdU32String(std::u32string(1, c)));
                    // Each character starts at its own column, whatever its advance, and
                    // full-width characters take two columns.
                    col += CharColumns(c);
                }
            }
            painter.restore();
            baseline += px(metrics.linePitch);
        };
        if (page.profile) {
            // The subject's lines, an empty line, the picture as large as
            // the rest of the text area allows, an empty line, the legend.
            for (const std::u32string& line : job.profileHeader)
                bodyLine(line);
            // One blank line is counted after the header and one before the legend, each only when
            // that text is not empty.
            const double textLines =
                static_cast<double>(job.profileHeader.size() + job.profileLegend.size()) +
                (job.profileHeader.empty() ? 0 : 1) + (job.profileLegend.empty() ? 0 : 1);
            const double pictureTop =
                job.frame.textTop + (job.profileHeader.empty() ? 0 : (job.profileHeader.size() + 1) * metrics.linePitch);
            // A square as large as the width and the remaining height allow. Example: a width of
            // 480, a height of 700 and 10 text lines at a 14-point pitch leave 560, so the side is
            // 480. A height already used up gives 0.
            const double side = std::max(
                0.0, std::min(job.frame.textWidth, job.frame.textHeight - textLines * metrics.linePitch));
            painter.save();
            // Centred horizontally in the text width.
            painter.translate(px(job.frame.textLeft) + px(job.frame.textWidth - side) / 2, px(pictureTop));
            // Maps the picture's kPictureSize units onto side points in device pixels.
            painter.scale(px(side) / profile::kPictureSize, px(side) / profile::kPictureSize);
            QFont pictureFont(job.fontFamily);
            pictureFont.setStyleHint(QFont::TypeWriter);
            pictureFont.setPixelSize(kProfileTextPixels);
            DrawProfile(painter, *job.profile, pictureFont);
            painter.restore();
            // The legend starts one blank line below the picture's bottom edge.
            baseline = px(pictureTop + side + metrics.linePitch) + bodyMetrics.ascent() * stretch;
            for (const std::u32string& line : job.profileLegend)
                bodyLine(line);
        } else {
            for (const std::u32string& line : page.lines)
                bodyLine(line);
        }
        painter.setFont(footer);
        // Centres the glyph box between ascent and descent on the middle of the footer band.
        const double footerBaseline = px(job.frame.footerTop + job.frame.footerHeight / 2) +
                                      (footerMetrics.ascent() - footerMetrics.descent()) / 2;
        painter.drawText(QPointF(px(job.frame.textLeft), footerBaseline), job.fileName);
        const QString pageText = FooterPageText(number, count);
        // Right-aligned so that the page text ends at the text area's right edge.
        painter.drawText(QPointF(px(job.frame.textLeft + job.frame.textWidth) -
                                     footerMetrics.horizontalAdvance(pageText),
                                 footerBaseline),
                         pageText);
        ++outcome.pages;
    }
    // Pages already drawn stay counted even when ending the painter fails.
    if (!painter.end())
        outcome.ok = false;
    return outcome;
}

}  // namespace varenta::printing
