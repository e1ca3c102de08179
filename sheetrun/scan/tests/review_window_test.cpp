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
#include "varenta/desktop/testing/modal_driver.h"
#include "varenta/desktop/testing/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <sys/stat.h>

namespace {

namespace tp = sheetrun::scan::testpages;

TEST(ReviewWindow, UncertainCellsAreDecidedBeforeTheCardIsWritten)
{
    testsupport::WorkDir dir;
    const sheetrun::scan::CardGeometry g = sheetrun::scan::LoadGeometry(SCAN_CARD_JSON);
    // File number 77, age 25, male; item 1 yes, item 2 no, item 8 left
    // to a light pencil mark, and a rubbed-out no below item 1.
    sheetrun::testing::CardBuilder card;
    card.FileNumber({7, 7}).Age(2, 5).Sex(true, false).Answer(1, 1).Answer(2, -1);
    std::mt19937 random(1);
    cv::Mat page = tp::DrawCard(g, 200);
    for (const auto& box : g.cells)
        if (sheetrun::CardCell{box.row, box.position} != sheetrun::kCardTypeCell && card.Grid().Marked(box.row, box.position))
            tp::Mark(page, g, 200, box.row, box.position, 0.8, tp::Stroke::kFilled, random);
    tp::Mark(page, g, 200, 11, 3, 0.25, tp::Stroke::kSmall, random);
    tp::Erasure(page, g, 200, 12, 10, 0.2, random);
    QDir().mkdir(QString::fromStdString(dir / "scans"));
    ASSERT_TRUE(cv::imwrite(dir / "scans/card.png", tp::Scan(page, 200, {}, random)));

    sheetrun::forms::ProgramPaths paths = sheetrun::testing::StandInInstallation(dir.path(), "exit 0");
    varenta::RunState state;
    paths.scanGeometry = SCAN_CARD_JSON;
    sheetrun::forms::TfrmSheetrun form(state, paths, false);
    form.SetImagesFolder(dir / "scans");
    form.show();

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
                if (!review->Cells->item(i, 1)->text().startsWith(QStringLiteral("11 行 3 位置")))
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
    EXPECT_TRUE(cellsShown.value(0).startsWith(QStringLiteral("11 行 3 位置 第 8 項目の[ﾊｲ]（読み取り値 ")))
        << cellsShown.value(0).toStdString();
    EXPECT_TRUE(cellsShown.value(1).startsWith(QStringLiteral("12 行 10 位置 第 1 項目の[ｲｲｴ]")))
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
    EXPECT_NE(log.find("card.png,1,11,3,第 8 項目の[ﾊｲ],"), std::string::npos) << log;
    EXPECT_NE(log.find(",マーク\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("card.png,1,12,10,第 1 項目の[ｲｲｴ],"), std::string::npos) << log;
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
    std::mt19937 random(2);
    cv::Mat page = tp::DrawCard(g, 200);
    for (const auto& box : g.cells)
        if (sheetrun::CardCell{box.row, box.position} != sheetrun::kCardTypeCell && card.Grid().Marked(box.row, box.position))
            tp::Mark(page, g, 200, box.row, box.position, 0.8, tp::Stroke::kFilled, random);
    QDir().mkdir(QString::fromStdString(dir / "scans"));
    ASSERT_TRUE(cv::imwrite(dir / "scans/card.png", tp::Scan(page, 200, {}, random)));

    sheetrun::forms::ProgramPaths paths = sheetrun::testing::StandInInstallation(dir.path(), "exit 0");
    varenta::RunState state;
    paths.scanGeometry = SCAN_CARD_JSON;
    sheetrun::forms::TfrmSheetrun form(state, paths, false);
    form.SetImagesFolder(dir / "scans");
    form.show();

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
                if (text.startsWith(QStringLiteral("9 行 8 位置")) || text.startsWith(QStringLiteral("10 行 5 位置")))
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
    EXPECT_TRUE(cellsShown.first().startsWith(QStringLiteral("9 行 1 位置 年齢の十の位の 9")))
        << cellsShown.first().toStdString();
    EXPECT_TRUE(cellsShown.last().startsWith(QStringLiteral("10 行 10 位置 年齢の一の位の 0")))
        << cellsShown.last().toStdString();
    const std::string log = sjis::ToUtf8(common::ReadFile(dir / "scan-review.csv"));
    if (confirm) {
        EXPECT_EQ(statusSeen, 0);
        std::vector<int> answers(70, 0);
        answers[0] = 1;
        EXPECT_EQ(common::ReadFile(dir / "77.VRT"), varenta::FormatAnswerFile("FEMALE", answers));
        EXPECT_EQ(common::ReadFile(dir / "77.REM").rfind("\r\n25\r\n", 0), 0u);
        EXPECT_NE(log.find("card.png,1,9,8,年齢の十の位の 2,0,1.00,マーク\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find("card.png,1,10,5,年齢の一の位の 5,0,1.00,マーク\r\n"), std::string::npos) << log;
    } else {
        EXPECT_EQ(statusSeen, 1);
        EXPECT_FALSE(common::FileExists(dir / "77.VRT"));
        EXPECT_FALSE(common::FileExists(dir / "77.REM"));
        EXPECT_NE(log.find("card.png,1,,,年齢欄のマークに欠落があります！,,,未確認（書き出さず）\r\n"), std::string::npos)
            << log;
    }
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
