#include "varenta/report/forms/print_image_form.h"

#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/testing/child_process.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/report/forms/report_forms.h"
#include "varenta/report/forms/report_page_view.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/desktop/testing/modal_driver.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QStyleOptionGraphicsItem>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace varenta::forms {
namespace {

constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

using testing::ModalDriver;
using testsupport::TempDir;
using testsupport::WorkDir;

std::string Sjis(const char* utf8)
{
    return sjis::FromUtf8(utf8);
}

// A report as the report stream writes it: Shift-JIS, CR LF, the text chart
// framed for the graphic profile.
const std::string kReport = Sjis(
    "ヴァレンタ　性格検査\r\n"
    "氏名：山田　太郎\r\n"
    "\\newpage\r\n"
    "\\skipprint\r\n"
    "プロフィール\r\n"
    "\\newpage\r\n"
    "\\startprint\r\n"
    "自動解釈\r\n"
    "\\newpage\r\n"
    "得点表\r\n"
    "\\newpage\r\n");

// Pages of a PDF written by Qt: one "/Type /Page" dictionary per page.
int PdfPageCount(const std::string& path)
{
    const QByteArray pdf = QByteArray::fromStdString(common::ReadFile(path));
    if (!pdf.startsWith("%PDF"))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// The text of a PDF, read with poppler's pdftotext.
std::string PdfText(const std::string& path)
{
    return testsupport::CommandOutput("pdftotext '" + path + "' -");
}

class PreviewWindowTest : public ::testing::Test {
protected:
    PreviewWindowTest() { std::filesystem::create_directory(work / "data"); }

    PreviewOptions options()
    {
        return {placement.path() + "/PrintImage.ini",
                [this](const std::string& text) { messages.push_back(sjis::ToUtf8(text)); }};
    }

    WorkDir work;       // the current directory
    TempDir placement;  // stands in for the executable's directory
    RunState state;
    std::vector<std::string> messages;
};

TEST_F(PreviewWindowTest, ShowsTheReportAndClearsAwayTheRunsFiles)
{
    state.BasePath = work / "data/TARO";
    for (const char* ending : {".RAW", ".ZSC", ".AIM", "_basic.bmp", ".VRT"})
        common::WriteFileAtomically(state.BasePath + ending, "x");
    common::WriteFileAtomically(work / "VR.$$$", kReport);

    TfrmPrintImage form(state, options());

    EXPECT_EQ(form.windowTitle(), QStringLiteral("プリンタ出力"));
    EXPECT_EQ(form.RichEdit1->toPlainText(),
              QStringLiteral("ヴァレンタ　性格検査\n氏名：山田　太郎\n\\newpage\n\\skipprint\n"
                             "プロフィール\n\\newpage\n\\startprint\n自動解釈\n\\newpage\n"
                             "得点表\n\\newpage"));
    for (const char* ending : {".RAW", ".ZSC", ".AIM", "_basic.bmp"})
        EXPECT_FALSE(common::FileExists(state.BasePath + ending)) << ending;
    EXPECT_FALSE(common::FileExists(work / "VR.$$$"));
    EXPECT_TRUE(common::FileExists(state.BasePath + ".VRT"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PreviewWindowTest, MissingPreviewFileOpensEmpty)
{
    TfrmPrintImage form(state, options());
    EXPECT_TRUE(form.RichEdit1->toPlainText().isEmpty());
    EXPECT_TRUE(messages.empty());
}

// A work file that cannot be emptied is reported; the files after it stay
// and the window still comes up with the report.
TEST_F(PreviewWindowTest, FileInTheWayIsReported)
{
    state.BasePath = work / "data/TARO";
    std::filesystem::create_directory(work / "$$$");
    common::WriteFileAtomically(work / "VR.$$$", kReport);

    TfrmPrintImage form(state, options());

    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(common::ReadFile(work / "VR.$$$"), kReport);
    EXPECT_FALSE(form.RichEdit1->toPlainText().isEmpty());
}

// A preview file that exists but cannot be read: the report must not be
// cleared away unseen.
TEST_F(PreviewWindowTest, UnreadablePreviewFileKeepsTheWorkFiles)
{
    state.BasePath = work / "data/TARO";
    common::WriteFileAtomically(state.BasePath + ".RAW", "raw scores");
    std::filesystem::create_directory(work / "VR.$$$");

    TfrmPrintImage form(state, options());

    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(common::ReadFile(state.BasePath + ".RAW"), "raw scores");
}

// The clean-up at start builds no window: no top-level widget exists after
// it, and no placement file is written.
TEST_F(PreviewWindowTest, StartUpCleanUpRemovesAnEarlierRunsWorkFilesWithoutAWindow)
{
    for (const char* name : {"$$$", "VR.$$$", ".RAW", ".ZSC", ".AIM", "_basic.bmp"})
        common::WriteFileAtomically(work / name, kReport);
    common::WriteFileAtomically(work / "kept.VRT", "x");
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    CleanUpAtStart(state, options().showMessage);

    for (const char* name : {"$$$", "VR.$$$", ".RAW", ".ZSC", ".AIM", "_basic.bmp"})
        EXPECT_FALSE(common::FileExists(work / name)) << name;
    EXPECT_TRUE(common::FileExists(work / "kept.VRT"));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_FALSE(common::FileExists(placement.path() + "/PrintImage.ini"));
    EXPECT_TRUE(messages.empty());
}

// At start-up nobody may be at the screen (cards read unattended): a work
// file in the way is handed to the caller's message sink.
TEST_F(PreviewWindowTest, StartUpCleanUpHandsAFailureToTheMessageSink)
{
    std::filesystem::create_directory(work / "$$$");
    common::WriteFileAtomically(work / "VR.$$$", kReport);

    CleanUpAtStart(state, options().showMessage);

    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(common::ReadFile(work / "VR.$$$"), kReport);
}

// The clean-up at start and the preview window take the same files away and
// say the same things: each case is run through both.
TEST_F(PreviewWindowTest, StartUpCleanUpAndPreviewWindowAgree)
{
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> arrange;
    } cases[] = {
        {"nothing left over", [](const std::filesystem::path&) {}},
        {"report and work files",
         [](const std::filesystem::path& w) {
             for (const char* name : {"$$$", "VR.$$$", ".RAW", ".AIM"})
                 common::WriteFileAtomically(w / name, kReport);
         }},
        {"a work file in the way",
         [](const std::filesystem::path& w) {
             common::WriteFileAtomically(w / "VR.$$$", kReport);
             common::WriteFileAtomically(w / ".RAW", "raw");
             std::filesystem::create_directory(w / ".AIM");
         }},
        {"unreadable report",
         [](const std::filesystem::path& w) {
             common::WriteFileAtomically(w / ".RAW", "raw");
             std::filesystem::create_directory(w / "VR.$$$");
         }},
        {"report under a link",
         [](const std::filesystem::path& w) {
             common::WriteFileAtomically(w / "target", kReport);
             std::filesystem::create_symlink(w / "target", w / "VR.$$$");
         }},
    };
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work.path()))
            names.push_back(entry.path().filename().string() + ":" +
                            std::to_string(entry.is_directory() ? -1 : static_cast<long>(
                                entry.is_symlink() ? -2 : entry.file_size())));
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto reset = [this] {
        for (const auto& entry : std::filesystem::directory_iterator(work.path()))
            if (entry.path().filename() != "data")
                std::filesystem::remove_all(entry.path());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.arrange(work.path());
        messages.clear();
        { TfrmPrintImage form(state, options()); }
        const auto filesAfterWindow = listing();
        const auto messagesOfWindow = messages;

        reset();
        c.arrange(work.path());
        messages.clear();
        CleanUpAtStart(state, options().showMessage);
        EXPECT_EQ(listing(), filesAfterWindow);
        EXPECT_EQ(messages, messagesOfWindow);
    }
}

TEST_F(PreviewWindowTest, PlacementRoundTripsThroughTheIniFile)
{
    const std::string ini = placement.path() + "/PrintImage.ini";
    const std::function<void(TfrmPrintImage&)> closeBy[] = {
        [](TfrmPrintImage& f) { f.Exit1->trigger(); },
        [](TfrmPrintImage& f) { f.close(); },  // the close box
    };
    int left = 30;
    for (const auto& close : closeBy) {
        std::filesystem::remove(ini);
        {
            TfrmPrintImage first(state, options());
            EXPECT_EQ(first.size(), QSize(680, 530));
            first.show();
            first.move(left, 40);
            first.resize(500, 400);
            close(first);
            EXPECT_FALSE(first.isVisible());
        }
        TfrmPrintImage second(state, options());
        EXPECT_EQ(second.pos(), QPoint(left, 40));
        EXPECT_EQ(second.size(), QSize(500, 400));
        left += 20;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PreviewWindowTest, EscapeDoesNotDiscardTheReport)
{
    TfrmPrintImage form(state, options());
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(PreviewWindowTest, SavesTheTextAsShown)
{
    common::WriteFileAtomically(work / "VR.$$$", kReport);
    TfrmPrintImage form(state, options());

    ASSERT_TRUE(form.SaveReportAs(QString::fromStdString(work / "report.txt")));
    EXPECT_EQ(common::ReadFile(work / "report.txt"), kReport);
    EXPECT_EQ(std::filesystem::status(work / "report.txt").permissions(), kOwnerOnly);

    form.RichEdit1->setPlainText(QStringLiteral("所見を追記\n"));
    ASSERT_TRUE(form.SaveReportAs(QString::fromStdString(work / "report.txt")));
    EXPECT_EQ(common::ReadFile(work / "report.txt"), Sjis("所見を追記\r\n\r\n"));
}

TEST_F(PreviewWindowTest, TextThatShiftJisCannotHoldIsNotSaved)
{
    TfrmPrintImage form(state, options());
    form.RichEdit1->setPlainText(QStringLiteral("一行目\n絵文字 \U0001F600"));
    EXPECT_FALSE(form.SaveReportAs(QString::fromStdString(work / "report.txt")));
    EXPECT_FALSE(common::FileExists(work / "report.txt"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("2 行目"), std::string::npos);
}

// Reports and the sheets they print: one sheet per page the directives
// make, with graphic "ON" the profile's page after the face sheet, none
// when everything is skipped.
struct PagesCase {
    const char* name;
    QString text;
    Switch graphic;
    int pages;
};
std::vector<PagesCase> PagesCases()
{
    return {
        {"report with the chart left out", FromSjis(kReport), Switch::Off, 3},
        {"the profile drawn in its place", FromSjis(kReport), Switch::On, 4},
        {"no directives", QStringLiteral("一\n二\n三"), Switch::Off, 1},
        {"newpage at the top and twice in a row",
         QStringLiteral("\\newpage\n一\n\\newpage\n\\newpage\n二"), Switch::Off, 2},
        {"everything skipped", QStringLiteral("\\skipprint\n一\n\\newpage\n二"), Switch::Off, 0},
        {"everything skipped but the profile", QStringLiteral("\\skipprint\n一"), Switch::On, 0},
    };
}

// Printing, rendered to PDF: one sheet per page the directives make, and
// with graphic "ON" the profile's page after the face sheet.
TEST_F(PreviewWindowTest, PrintedCopyHasThePagesTheDirectivesMake)
{
    for (const PagesCase& c : PagesCases()) {
        SCOPED_TRACE(c.name);
        state.settings.graphic = c.graphic;
        TfrmPrintImage form(state, options());
        form.RichEdit1->setPlainText(c.text);
        const std::string pdf = work / "printed.pdf";
        std::filesystem::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        EXPECT_EQ(form.PrintReport(printer), c.pages > 0);
        if (c.pages > 0)
            EXPECT_EQ(PdfPageCount(pdf), c.pages);
        else
            EXPECT_FALSE(common::FileExists(pdf));
    }
}

TEST_F(PreviewWindowTest, LongSectionRunsOnToFurtherSheets)
{
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("行 %1").arg(i);
    TfrmPrintImage form(state, options());
    form.RichEdit1->setPlainText(lines.join('\n') + QStringLiteral("\n\\newpage\n最後"));
    const std::string pdf = work / "long.pdf";
    ASSERT_TRUE(form.SaveReportAs(QString::fromStdString(pdf)));
    const int pages = PdfPageCount(pdf);
    EXPECT_GT(pages, 2);

    // A page range chosen in the print dialog prints just those sheets.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(work / "range.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    ASSERT_TRUE(form.PrintReport(printer));
    EXPECT_EQ(PdfPageCount(work / "range.pdf"), 2);
    // Printed to a file, the report is the owner's alone like every subject file.
    EXPECT_EQ(std::filesystem::status(work / "range.pdf").permissions(), kOwnerOnly);
}

TEST_F(PreviewWindowTest, SavesAPdfWhenTheNameSaysSo)
{
    common::WriteFileAtomically(work / "VR.$$$", kReport);
    TfrmPrintImage form(state, options());
    ASSERT_TRUE(form.SaveReportAs(QString::fromStdString(work / "report.PDF")));
    EXPECT_EQ(PdfPageCount(work / "report.PDF"), 4);  // with the profile's page
    EXPECT_EQ(std::filesystem::status(work / "report.PDF").permissions(), kOwnerOnly);

    EXPECT_FALSE(form.SaveReportAs(QString::fromStdString(work / "missing/report.pdf")));
    EXPECT_EQ(messages.size(), 1u);

    // Nothing to print: no empty file is left.
    form.RichEdit1->setPlainText(QStringLiteral("\\skipprint\n一"));
    EXPECT_FALSE(form.SaveReportAs(QString::fromStdString(work / "empty.pdf")));
    EXPECT_FALSE(common::FileExists(work / "empty.pdf"));

    // Read back: the skipped chart and the directives are not printed.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text = PdfText(work / "report.PDF");
    EXPECT_NE(text.find("自動解釈"), std::string::npos) << text;
    EXPECT_NE(text.find("得点表"), std::string::npos);
    EXPECT_NE(text.find("[ Varenta Profile ]"), std::string::npos);  // drawn from the run's scores
    EXPECT_EQ(text.find("プロフィール"), std::string::npos);
    EXPECT_EQ(text.find("\\"), std::string::npos);
}

// The window wraps long lines at its width and rewraps when resized; the
// text keeps the report's lines.
TEST_F(PreviewWindowTest, LongLinesWrapAtTheWindowWidth)
{
    const QString paragraph = QStringLiteral("　あなたは自分から進んで人の前に出たり、話の中心になったりするほうでは"
                                             "ありませんが、人の話によく耳を傾け、その場の雰囲気や相手の気持ちに"
                                             "合わせて振る舞うことができます。");
    const QString separator(80, QLatin1Char('-'));
    common::WriteFileAtomically(
        work / "VR.$$$", sjis::FromUtf8((paragraph + "\r\n" + separator + "\r\n").toStdString()));
    TfrmPrintImage form(state, options());
    form.Views->setCurrentWidget(form.RichEdit1);
    auto visualLines = [&](int block) {
        QTextBlock b = form.RichEdit1->document()->findBlockByNumber(block);
        return b.layout() ? b.layout()->lineCount() : 0;
    };
    form.resize(500, 400);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form)) << "window not exposed";
    QApplication::processEvents();
    const int narrow = visualLines(0);
    EXPECT_GT(narrow, 2);
    EXPECT_EQ(form.RichEdit1->horizontalScrollBar()->maximum(), 0);
    // No wrapped line starts with a closing punctuation mark.
    QTextBlock first = form.RichEdit1->document()->firstBlock();
    for (int i = 1; i < first.layout()->lineCount(); ++i) {
        const QChar start = paragraph.at(first.layout()->lineAt(i).textStart());
        EXPECT_FALSE(QStringLiteral("、。」）").contains(start)) << i;
    }

    form.resize(1400, 400);
    QApplication::processEvents();
    EXPECT_LT(visualLines(0), narrow);

    ASSERT_TRUE(form.SaveReportAs(QString::fromStdString(work / "report.txt")));
    EXPECT_EQ(common::ReadFile(work / "report.txt"),
              sjis::FromUtf8((paragraph + "\r\n" + separator + "\r\n").toStdString()));
    form.close();
}

// The driver's entry point: modal until the examiner closes it, with the
// ordinary cursor instead of the run's hourglass, and the placement stored
// on the way out.
TEST_F(PreviewWindowTest, ShowPreviewRunsUntilClosed)
{
    common::WriteFileAtomically(work / "VR.$$$", kReport);
    const std::string ini = placement.path() + "/PrintImage.ini";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool hourglassWhileShown = true;
    ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        hourglassWhileShown = QApplication::overrideCursor() != nullptr;
        modal->close();
    });

    ShowPreview(state, nullptr, ini);

    EXPECT_FALSE(hourglassWhileShown);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_TRUE(common::FileExists(ini));
    EXPECT_FALSE(common::FileExists(work / "VR.$$$"));
}

// The text a widget's scene draws, caught at the paint engine: every string
// drawn, in order. Used to read the page view's sheets as they are shown.
class TextCatcher : public QPaintDevice {
public:
    explicit TextCatcher(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 1000;
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize size_;
    mutable Engine engine_;
};

// The strings the page view's sheets draw, sheet by sheet. Each sheet is
// painted straight onto the catcher (the view's own pixmap cache left out).
QStringList PageViewTexts(TfrmPrintImage& form)
{
    auto* view = form.PageView->Preview->findChild<QGraphicsView*>();
    if (!view || !view->scene())
        return {};
    QStringList texts;
    for (QGraphicsItem* sheet : view->scene()->items(Qt::AscendingOrder)) {
        TextCatcher catcher(sheet->boundingRect().size().toSize());
        QPainter painter(&catcher);
        QStyleOptionGraphicsItem option;
        option.exposedRect = sheet->boundingRect();
        sheet->paint(&painter, &option, nullptr);
        painter.end();
        texts << catcher.texts();
    }
    return texts;
}

// The page view opens in front and shows the sheets the printer gets: as
// many as the PDF has, never a directive line, the profile's page with the
// graphic profile on.
TEST_F(PreviewWindowTest, PageViewShowsThePrintedSheets)
{
    for (const PagesCase& c : PagesCases()) {
        SCOPED_TRACE(c.name);
        state.settings.graphic = c.graphic;
        TfrmPrintImage form(state, options());
        form.RichEdit1->setPlainText(c.text);
        // Nothing is drawn, and no print system asked, before the pages are in sight.
        EXPECT_EQ(form.PageView->Preview, nullptr);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.Views->currentWidget(), form.PageView);
        QApplication::processEvents();

        const std::string pdf = work / "shown.pdf";
        std::filesystem::remove(pdf);
        EXPECT_EQ(form.SaveReportAs(QString::fromStdString(pdf)), c.pages > 0);
        EXPECT_EQ(form.PageView->PageCount(), c.pages > 0 ? PdfPageCount(pdf) : 0);
        EXPECT_EQ(form.PageView->PageCount(), c.pages);

        const QString shown = PageViewTexts(form).join(QLatin1Char('\n'));
        EXPECT_FALSE(shown.contains(QLatin1Char('\\'))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("newpage")));
        EXPECT_FALSE(shown.contains(QStringLiteral("skipprint")));
        EXPECT_FALSE(shown.contains(QStringLiteral("startprint")));
        EXPECT_FALSE(shown.contains(QStringLiteral("プロフィール")));  // the skipped chart
        if (c.pages > 0) {
            EXPECT_TRUE(shown.contains(QStringLiteral("%1 ページ").arg(c.pages)));
        } else {
            EXPECT_FALSE(form.PageView->Notice().isEmpty());
        }
        if (c.graphic == Switch::On && c.pages > 0) {
            EXPECT_TRUE(shown.contains(QStringLiteral("[ Varenta Profile ]")));
        }
        form.close();
    }
}

// Edited text is shown as it will print; page and zoom keys act wherever
// the focus is in the page view.
TEST_F(PreviewWindowTest, PageViewFollowsTheTextAndTheKeys)
{
    state.settings.graphic = Switch::Off;
    common::WriteFileAtomically(work / "VR.$$$", kReport);
    TfrmPrintImage form(state, options());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    ASSERT_EQ(form.PageView->PageCount(), 3);
    EXPECT_EQ(form.PageView->CurrentPage(), 1);  // the report opens at its first page

    form.Views->setCurrentWidget(form.RichEdit1);
    form.RichEdit1->appendPlainText(QStringLiteral("\\newpage\n追記した所見"));
    form.Views->setCurrentWidget(form.PageView);
    QApplication::processEvents();
    EXPECT_EQ(form.PageView->PageCount(), 4);
    // (A font whose widths are not the columns' is drawn a character at a time.)
    EXPECT_TRUE(PageViewTexts(form).join(QString()).contains(QStringLiteral("追記した所見")));

    QWidget* focus = form.PageView->Preview->findChild<QGraphicsView*>();
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    const struct {
        const char* name;
        QKeyCombination key;
        int page;
    } pageKeys[] = {
        {"PgDn", Qt::Key_PageDown, 2}, {"PgDn again", Qt::Key_PageDown, 3},
        {"End", Qt::Key_End, 4},       {"PgDn at the end", Qt::Key_PageDown, 4},
        {"PgUp", Qt::Key_PageUp, 3},   {"Home", Qt::Key_Home, 1},
        {"PgUp at the start", Qt::Key_PageUp, 1},
    };
    for (const auto& k : pageKeys) {
        SCOPED_TRACE(k.name);
        QTest::keyClick(focus, k.key.key(), k.key.keyboardModifiers());
        EXPECT_EQ(form.PageView->CurrentPage(), k.page);
        EXPECT_EQ(form.PageView->lblPage->text(), QStringLiteral("%1 / 4 ページ").arg(k.page));
    }
    const qreal fitted = form.PageView->ZoomFactor();
    QTest::keyClick(focus, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(form.PageView->ZoomFactor(), fitted);
    QTest::keyClick(focus, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(form.PageView->ZoomFactor(), fitted);
    QTest::keyClick(focus, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form.PageView->ZoomFactor(), fitted);
    form.close();
}

}  // namespace
}  // namespace varenta::forms
