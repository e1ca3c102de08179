// The review of a scanned card in the window (Qt's offscreen platform): a
// card with two uncertain cells stops before it is written, the examiner
// confirms one cell as blank and marks the other on the page, and only then
// is the card decoded and written; the decisions are in scan-review.csv. A
// card without its age comes to the same window with the reason and the
// age rows, for the examiner to mark or to set the card aside.
#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "sheetrun/forms/review_dialog.h"
#include "sheetrun/forms/sheetrun_form.h"
#include "sheetrun/tests/stand_in_installation.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/page_reader.h"
#include "sheetrun/scan/test_pages.h"
#include "sheetrun/tests/card_fixture.h"
#include "varenta/core/subject_files.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/testing/modal_driver.h"
#include "varenta/desktop/testing/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <sys/stat.h>

namespace {

namespace tp = sheetrun::scan::testpages;

// A scanned page of the card in <dir>/scans/card.png: its marks filled
// firmly, then each light cell marked faintly and each erased cell rubbed out.
struct Cell {
    int row;
    int position;
};
testing::AssertionResult WriteScannedCard(const std::string& dir, const sheetrun::scan::CardGeometry& g,
                                          sheetrun::testing::CardBuilder& card, unsigned seed,
                                          std::initializer_list<Cell> light = {},
                                          std::initializer_list<Cell> erased = {})
{
    std::mt19937 random(seed);
    cv::Mat page = tp::DrawCard(g, 200);
    for (const auto& box : g.cells)
        if (sheetrun::CardCell{box.row, box.position} != sheetrun::kCardTypeCell && card.Grid().Marked(box.row, box.position))
            tp::Mark(page, g, 200, box.row, box.position, 0.8, tp::Stroke::kFilled, random);
    for (const Cell& cell : light)
        tp::Mark(page, g, 200, cell.row, cell.position, 0.25, tp::Stroke::kSmall, random);
    for (const Cell& cell : erased)
        tp::Erasure(page, g, 200, cell.row, cell.position, 0.2, random);
    QDir().mkdir(QString::fromStdString(dir + "/scans"));
    if (!cv::imwrite(dir + "/scans/card.png", tp::Scan(page, 200, {}, random)))
        return testing::AssertionFailure() << "the scanned page could not be written";
    return testing::AssertionSuccess();
}

// sheetrun's window over <dir>/scans with a stand-in varenta, shown and
// ready for OK.
struct ScanWindow {
    explicit ScanWindow(const std::string& dir)
        : paths(WithScanGeometry(sheetrun::testing::StandInInstallation(dir, "exit 0"))),
          form(state, paths, false)
    {
        form.SetImagesFolder(dir + "/scans");
        form.show();
    }
    static sheetrun::forms::ProgramPaths WithScanGeometry(sheetrun::forms::ProgramPaths paths)
    {
        paths.scanGeometry = SCAN_CARD_JSON;
        return paths;
    }
    varenta::RunState state;
    sheetrun::forms::ProgramPaths paths;
    sheetrun::forms::TfrmSheetrun form;
};

TEST(ReviewWindow, UncertainCellsAreDecidedBeforeTheCardIsWritten)
{
    testsupport::WorkDir dir;
    const sheetrun::scan::CardGeometry g = sheetrun::scan::LoadGeometry(SCAN_CARD_JSON);
    // File number 77, age 25, male; item 1 yes, item 2 no, item 8 left
    // to a light pencil mark, and a rubbed-out no below item 1.
    sheetrun::testing::CardBuilder card;
    card.FileNumber({7, 7}).Age(2, 5).Sex(true, false).Answer(1, 1).Answer(2, -1);
    ASSERT_TRUE(WriteScannedCard(dir.path(), g, card, 1, {{11, 3}}, {{12, 10}}));

    ScanWindow window(dir.path());
    sheetrun::forms::TfrmSheetrun& form = window.form;

    QStringList cellsShown;
    bool writtenDuringReview = true;
    bool pageShown = false;
    QStringList boxes;
    varenta::testing::ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        if (auto* review = qobject_cast<sheetrun::forms::ReviewDialog*>(modal)) {
            writtenDuringReview = common::FileExists(dir / "77.VRT");
            pageShown = !review->Page->pixmap().isNull();
            for (int i = 0; i < review->Cells->rowCount(); ++i)
                cellsShown << review->Cells->item(i, 1)->text();
            // The light mark: a click on its box on the page toggles it;
            // the examiner leaves it marked.
            for (int i = 0; i < review->Cells->rowCount(); ++i) {
                if (!review->Cells->item(i, 1)->text().contains(QStringLiteral("（11 行 3 位置、")))
                    continue;
                const auto* box = g.Find(11, 3);
                const double scale = review->Page->width() / (g.pageWidthMm * sheetrun::scan::kPagePxPerMm);
                const QPoint at(int(box->xMm * sheetrun::scan::kPagePxPerMm * scale),
                                int(box->yMm * sheetrun::scan::kPagePxPerMm * scale));
                const auto state = [&] { return review->Cells->item(i, 0)->checkState(); };
                const Qt::CheckState before = state();
                QTest::mouseClick(review->Page, Qt::LeftButton, {}, at);
                boxes << (state() != before ? "toggled" : "unchanged");
                if (state() != Qt::Checked)
                    QTest::mouseClick(review->Page, Qt::LeftButton, {}, at);
                boxes << (state() == Qt::Checked ? "marked" : "blank");
            }
            driver.Click(review->btnConfirm);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
        }
    });
    int statusSeen = -1;
    QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);

    EXPECT_EQ(cellsShown.size(), 2);
    EXPECT_TRUE(cellsShown.value(0).startsWith(QStringLiteral("問 8：はい（11 行 3 位置、読み取り値 ")))
        << cellsShown.value(0).toStdString();
    EXPECT_TRUE(cellsShown.value(1).startsWith(QStringLiteral("問 1：いいえ（12 行 10 位置、")))
        << cellsShown.value(1).toStdString();
    EXPECT_FALSE(writtenDuringReview);
    EXPECT_TRUE(pageShown);
    EXPECT_EQ(boxes, QStringList({"toggled", "marked"}));
    EXPECT_EQ(statusSeen, 0);
    std::vector<int> answers(70, 0);
    answers[0] = 1;
    answers[1] = -1;
    answers[7] = 1;
    EXPECT_EQ(common::ReadFile(dir / "77.VRT"), varenta::FormatAnswerFile("MALE", answers));
    const std::string log = sjis::ToUtf8(common::ReadFile(dir / "scan-review.csv"));
    EXPECT_NE(log.find("card.png,1,11,3,問 8：はい,"), std::string::npos) << log;
    EXPECT_NE(log.find(",マーク\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("card.png,1,12,10,問 1：いいえ,"), std::string::npos) << log;
    EXPECT_NE(log.find(",マークなし\r\n"), std::string::npos) << log;
}

// A card without its age (file number 77, female, item 1 yes) read in the
// window; the examiner marks age 25 in the review window and confirms, or
// sets the card aside. One form a process: a form closed quits the
// application's event loops.
void ReviewACardWithoutItsAge(bool confirm)
{
    testsupport::WorkDir dir;
    const sheetrun::scan::CardGeometry g = sheetrun::scan::LoadGeometry(SCAN_CARD_JSON);
    sheetrun::testing::CardBuilder card;
    card.FileNumber({7, 7}).Sex(false, true).Answer(1, 1);
    ASSERT_TRUE(WriteScannedCard(dir.path(), g, card, 2));

    ScanWindow window(dir.path());
    sheetrun::forms::TfrmSheetrun& form = window.form;

    QString prompt;
    QStringList cellsShown;
    int reviews = 0;
    varenta::testing::ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        if (auto* review = qobject_cast<sheetrun::forms::ReviewDialog*>(modal)) {
            ++reviews;
            prompt = review->findChild<QLabel*>("Prompt")->text();
            for (int i = 0; i < review->Cells->rowCount(); ++i)
                cellsShown << review->Cells->item(i, 1)->text();
            if (!confirm) {
                driver.Click(review->btnSetAside);
                return;
            }
            // Age 25: the tens digit 2 at position 8, the units digit 5 at
            // position 5.
            for (int i = 0; i < review->Cells->rowCount(); ++i) {
                const QString text = review->Cells->item(i, 1)->text();
                if (text.contains(QStringLiteral("（9 行 8 位置、")) || text.contains(QStringLiteral("（10 行 5 位置、")))
                    review->Toggle(i);
            }
            driver.Click(review->btnConfirm);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
        }
    });
    int statusSeen = -1;
    QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);

    EXPECT_EQ(reviews, 1);
    EXPECT_TRUE(prompt.contains(QStringLiteral("年齢欄のマークに欠落があります！"))) << prompt.toStdString();
    // The two age rows, nothing else.
    ASSERT_EQ(cellsShown.size(), 20);
    EXPECT_TRUE(cellsShown.first().startsWith(QStringLiteral("年齢 十の位：9（9 行 1 位置、")))
        << cellsShown.first().toStdString();
    EXPECT_TRUE(cellsShown.last().startsWith(QStringLiteral("年齢 一の位：0（10 行 10 位置、")))
        << cellsShown.last().toStdString();
    const std::string log = sjis::ToUtf8(common::ReadFile(dir / "scan-review.csv"));
    if (confirm) {
        EXPECT_EQ(statusSeen, 0);
        std::vector<int> answers(70, 0);
        answers[0] = 1;
        EXPECT_EQ(common::ReadFile(dir / "77.VRT"), varenta::FormatAnswerFile("FEMALE", answers));
        EXPECT_EQ(common::ReadFile(dir / "77.REM").rfind("\r\n25\r\n", 0), 0u);
        EXPECT_NE(log.find("card.png,1,9,8,年齢 十の位：2,0,1.00,マーク\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find("card.png,1,10,5,年齢 一の位：5,0,1.00,マーク\r\n"), std::string::npos) << log;
    } else {
        EXPECT_EQ(statusSeen, 1);
        EXPECT_FALSE(common::FileExists(dir / "77.VRT"));
        EXPECT_FALSE(common::FileExists(dir / "77.REM"));
        EXPECT_NE(log.find("card.png,1,,,年齢欄のマークに欠落があります！,,,未確認（書き出さず）\r\n"), std::string::npos)
            << log;
    }
}

// A made-up scanned card for the window alone: a blank page of scan pixels
// with two uncertain cells, item 8's yes read light (2), item 1's no read
// dark (6).
sheetrun::SourcedCard TwoUncertainCells()
{
    sheetrun::SourcedCard card;
    card.origin = "card.png";
    card.image.width = 1400;
    card.image.height = 2000;
    card.image.grey.assign(static_cast<std::size_t>(card.image.width * card.image.height), 255);
    card.image.boxes = {{11, 3, 300, 900, 40, 30}, {12, 10, 1100, 1700, 40, 30}};
    card.uncertain = {{11, 3, 2, 0.4}, {12, 10, 6, 0.6}};
    return card;
}

// The window opens within the screen's free area (the offscreen screen is
// narrower and lower than the window's own size) with both buttons inside
// it; the page scrolls, and zooms in, out and to the whole page.
TEST(ReviewWindow, FitsTheScreensFreeAreaWithItsButtonsShowing)
{
    sheetrun::forms::ReviewDialog review(1, TwoUncertainCells());
    review.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&review));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(free.width(), 1000) << "the screen must be smaller than the window wants";
    EXPECT_LE(review.frameGeometry().height() + varenta::forms::desktop::kFrameAllowance.height() -
                  (review.frameGeometry().height() - review.height()),
              free.height())
        << "room is left for the window manager's frame";
    EXPECT_TRUE(free.contains(review.frameGeometry())) << review.frameGeometry().height() << " > " << free.height();
    for (QPushButton* button : {review.btnConfirm, review.btnSetAside, review.btnZoomIn, review.btnZoomOut,
                                review.btnWholePage}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(review.rect().contains(QRect(button->mapTo(&review, QPoint(0, 0)), button->size())));
    }
    auto* view = review.findChild<QScrollArea*>("PageView");
    ASSERT_NE(view, nullptr);
    const double opened = review.Scale();
    review.btnZoomIn->click();
    EXPECT_GT(review.Scale(), opened);
    EXPECT_GT(review.Page->height(), view->viewport()->height()) << "the page scrolls";
    review.btnZoomOut->click();
    review.btnZoomOut->click();
    EXPECT_LT(review.Scale(), opened);
    review.btnWholePage->click();
    EXPECT_LE(review.Page->height(), view->viewport()->height());
    EXPECT_LE(review.Page->width(), view->viewport()->width());
}

// Keys alone: the list has the focus, Space toggles the chosen cell, the
// arrow keys choose another, Tab goes on to 確定, and Enter confirms.
TEST(ReviewWindow, SpaceTogglesTheChosenCellAndEnterConfirms)
{
    sheetrun::SourcedCard card = TwoUncertainCells();
    sheetrun::forms::ReviewDialog review(1, card);
    review.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&review));
    QApplication::setActiveWindow(&review);
    EXPECT_EQ(QApplication::focusWidget(), review.Cells);
    QTest::keyClick(review.Cells, Qt::Key_Space);  // item 8 yes: a mark after all
    QTest::keyClick(review.Cells, Qt::Key_Down);
    QTest::keyClick(review.Cells, Qt::Key_Space);  // item 1 no: none after all
    QTest::keyClick(review.Cells, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), review.btnConfirm);
    review.Cells->setFocus();
    QTest::keyClick(review.Cells, Qt::Key_Return);
    EXPECT_EQ(review.result(), QDialog::Accepted);
    review.Apply(card);
    EXPECT_EQ(card.marks[sheetrun::CellIndex(11, 3)], 9);
    EXPECT_EQ(card.marks[sheetrun::CellIndex(12, 10)], 0);
}

// Escape asks before the card is set aside: 確認に戻る keeps the window,
// 保留にする sets the card aside, and nothing of it is written.
TEST(ReviewWindow, EscapeAsksAndWritesNothing)
{
    testsupport::WorkDir dir;
    const sheetrun::scan::CardGeometry g = sheetrun::scan::LoadGeometry(SCAN_CARD_JSON);
    sheetrun::testing::CardBuilder card;
    card.FileNumber({7, 7}).Age(2, 5).Sex(true, false).Answer(1, 1);
    ASSERT_TRUE(WriteScannedCard(dir.path(), g, card, 3, {{11, 3}}));

    ScanWindow window(dir.path());
    sheetrun::forms::TfrmSheetrun& form = window.form;

    int asked = 0;
    bool keyPending = false;
    varenta::testing::ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        if (auto* review = qobject_cast<sheetrun::forms::ReviewDialog*>(modal)) {
            if (keyPending)
                return;
            keyPending = true;
            QTimer::singleShot(0, [&, review] {
                QTest::keyClick(review->Cells, Qt::Key_Escape);
                keyPending = false;
            });
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->objectName() != QStringLiteral("setAsideQuestion")) {
                box->accept();  // the end-of-run messages
                return;
            }
            ++asked;
            driver.Click(box->findChild<QPushButton*>(asked == 1 ? "backToReview" : "setAside"));
        }
    });
    int statusSeen = -1;
    QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);

    EXPECT_EQ(asked, 2);
    EXPECT_EQ(statusSeen, 1);
    EXPECT_FALSE(common::FileExists(dir / "77.VRT"));
    EXPECT_FALSE(common::FileExists(dir / "77.REM"));
    EXPECT_FALSE(common::FileExists(dir / "CARD.$$$"));
    const std::string log = sjis::ToUtf8(common::ReadFile(dir / "scan-review.csv"));
    EXPECT_NE(log.find("card.png,1,11,3,問 8：はい,"), std::string::npos) << log;
    EXPECT_NE(log.find(",未確認（書き出さず）\r\n"), std::string::npos) << log;
}

TEST(ReviewWindow, TheExaminerMarksTheAgeACardLacks)
{
    ReviewACardWithoutItsAge(true);
}

TEST(ReviewWindow, ACardWithoutItsAgeIsSetAsideInTheReviewWindow)
{
    ReviewACardWithoutItsAge(false);
}

}  // namespace
