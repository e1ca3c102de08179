// The reader window on Qt's offscreen platform against the emulated reader:
// the card image in the list, a second OK refused while Varenta runs, the
// window answering events during the wait, messages in unattended mode.
#include "card_fixture.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "deck_text.h"
#include "reader_emulator.h"
#include "sheet_deck.h"
#include "sheetrun/forms/sheetrun_form.h"
#include "sheetrun/tests/stand_in_installation.h"
#include "varenta/desktop/testing/modal_driver.h"
#include "varenta/desktop/testing/qt_printers.h"
#include "varenta/core/subject_files.h"

#include <chrono>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

using sheetrun::testing::CardBuilder;

// The emulated reader on a socket in a working directory, holding one card
// (file 42, age 33, male), and a stand-in Varenta running `varentaScript`.
class SheetrunForm : public ::testing::Test {
protected:
    sheetrun::forms::ProgramPaths ReaderWithOneCard(const std::string& varentaScript,
                                                    const std::string& readerSettings = "", int cards = 1)
    {
        ::setenv("MARKLINK_USB_PATH", (dir / "omr%d").c_str(), 1);
        std::string deck;
        for (int i = 0; i < cards; ++i) {
            CardBuilder card;
            card.FileNumber({4, 2 + i}).Age(3, 3).Sex(true, false);
            deck += sheetrun::testing::DeckCard(card);
        }
        emulator::SheetDeck::Install(*reader, emulator::ParseDeck(deck));
        return sheetrun::testing::StandInInstallation(dir.path(), varentaScript, readerSettings);
    }

    testsupport::WorkDir dir;
    std::unique_ptr<emulator::ReaderEmulator> reader = emulator::ReaderEmulator::ServeSocket(dir / "omr0");
};

TEST_F(SheetrunForm, SecondOkIsRefusedWhileVarentaRuns)
{
    // A stand-in Varenta that takes a while.
    sheetrun::forms::ProgramPaths paths = ReaderWithOneCard("sleep 0.6");

    varenta::RunState state;
    sheetrun::forms::TfrmSheetrun form(state, paths, true);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Card Reader KR-7700 for Varenta"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("マークカードをセットしてください。"));
    form.show();

    int statusSeen = -1;
    QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
    bool wasRunning = false;
    bool okEnabledDuringRun = true;
    bool busyDuringRun = false;
    QStringList imageDuringWait;
    QString labelDuringWait;
    QTimer::singleShot(300, [&] {
        wasRunning = form.Running();
        okEnabledDuringRun = form.btnOK->isEnabled();
        busyDuringRun = QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        for (int i = 0; i < form.ListBox1->count(); ++i)
            imageDuringWait << form.ListBox1->item(i)->text();
        labelDuringWait = form.Label1->text();
        QTest::mouseClick(form.btnOK, Qt::LeftButton);  // refused
    });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);

    EXPECT_TRUE(wasRunning);
    EXPECT_FALSE(okEnabledDuringRun);
    EXPECT_TRUE(busyDuringRun);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(statusSeen, 0);
    ASSERT_GE(imageDuringWait.size(), 19);
    EXPECT_EQ(imageDuringWait[0], QStringLiteral("1枚目"));
    EXPECT_EQ(imageDuringWait[1], QStringLiteral("[ Card Image ] "));
    // Row 1 digit 4 (position 6) and row 2 digit 2 (position 8).
    EXPECT_EQ(imageDuringWait[4], QStringLiteral("ファイル番号 42　年齢 33　性別 男"));
    EXPECT_EQ(imageDuringWait[8 + 4], QStringLiteral("I").leftJustified(25, ' '));
    EXPECT_EQ(imageDuringWait[8 + 2], QStringLiteral(" I").leftJustified(25, ' '));
    // While the card was read the prompt line said so; at the end it tells
    // what became of the cards.
    EXPECT_EQ(labelDuringWait, QStringLiteral("1 枚目を読み取り中"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("読み取り終了：カード 1 枚（書き出し 1 枚、保留 0 枚、受け付けなかったカード 0 枚）"));
    // Unattended: the end-of-stack message is in the list, with how
    // many cards were read.
    ASSERT_GT(form.ListBox1->count(), 0);
    EXPECT_EQ(form.ListBox1->item(form.ListBox1->count() - 1)->text(),
              QStringLiteral("シート送りに失敗しました。\nすべてのカードを読み取りました（1 枚）。"));
    const auto commands = reader->Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), std::string("HU1")), 1L);
    EXPECT_TRUE(common::FileExists(dir / "42.VRT"));
    // The geometry was written to sheetrun.ini at the end of the run.
    EXPECT_NE(common::ReadFile(dir / "sheetrun.ini").find("Width="), std::string::npos);
}

// An attended run leaves the window standing: the list holds the card and
// the run's messages, the prompt line what became of the cards, OK stays
// off; the program ends, with the run's status, when the window is closed.
TEST_F(SheetrunForm, AnAttendedRunLeavesTheWindowUntilTheExaminerClosesIt)
{
    sheetrun::forms::ProgramPaths paths = ReaderWithOneCard("exit 2");
    varenta::RunState state;
    sheetrun::forms::TfrmSheetrun form(state, paths, false);
    form.show();
    QStringList boxes;
    varenta::testing::ModalDriver driver;
    driver.AcceptBoxes(boxes);
    int statusSeen = -1;
    QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);

    EXPECT_EQ(statusSeen, 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_EQ(form.Label1->text(),
              QStringLiteral("読み取り終了：カード 1 枚（書き出し 1 枚、保留 0 枚、受け付けなかったカード 0 枚）"));
    QStringList list;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        list << form.ListBox1->item(i)->text();
    EXPECT_EQ(list.first(), QStringLiteral("1枚目"));
    // Every box of the run is in the list as well.
    ASSERT_EQ(boxes.size(), 2);
    for (const QString& box : boxes)
        EXPECT_TRUE(list.contains(box)) << box.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("1枚目（42）：varenta が報告書を作成できませんでした（終了コード 2）。")));
    // A second OK starts nothing.
    form.btnOKClick();
    EXPECT_EQ(form.ListBox1->count(), list.size());
    QTimer::singleShot(0, &form, &QWidget::close);
    EXPECT_EQ(QCoreApplication::exec(), 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SheetrunForm, AFailedReportIsListedUnderTheCardAndEndsTheRunWithOne)
{
    // A stand-in Varenta whose report fails.
    sheetrun::forms::ProgramPaths paths = ReaderWithOneCard("exit 2");

    varenta::RunState state;
    sheetrun::forms::TfrmSheetrun form(state, paths, true);
    form.show();
    int statusSeen = -1;
    QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);

    EXPECT_EQ(statusSeen, 1);
    QStringList tail;
    for (int i = std::max(0, form.ListBox1->count() - 3); i < form.ListBox1->count(); ++i)
        tail << form.ListBox1->item(i)->text();
    EXPECT_EQ(tail, QStringList({
                        QStringLiteral("1枚目（42）：varenta が報告書を作成できませんでした（終了コード 2）。"),
                        QStringLiteral("シート送りに失敗しました。\nすべてのカードを読み取りました（1 枚）。"),
                        QStringLiteral("報告書を作成できなかったカードがあります：1枚目（42）"),
                    }));
    EXPECT_TRUE(common::FileExists(dir / "42.VRT"));
}


// Unattended runs end whatever varenta does: one that ignores SIGTERM and
// never ends is killed after its limit and listed; one whose print service
// was silent (status 3) is no failure and makes the later varentas skip the
// print queue, told once at the end.
TEST_F(SheetrunForm, UnattendedRunsGoOnPastAHangingVarentaAndASilentPrintService)
{
    struct Case {
        const char* name;
        std::string script;
        int cards;
        int status;
        QStringList tail;
        std::string skipLog;  // VARENTA_SKIP_PRINT_QUEUE as each varenta saw it
    };
    const std::string log = dir / "skip.log";
    const Case cases[] = {
        {"hangs, ignoring SIGTERM", "trap '' TERM\nsleep 30 </dev/null >/dev/null 2>&1", 1, 1,
         {QStringLiteral("1枚目（42）：varenta が 1 秒たっても終わらないため終了させました。報告書は作成されていません。"),
          QStringLiteral("シート送りに失敗しました。\nすべてのカードを読み取りました（1 枚）。"),
          QStringLiteral("報告書を作成できなかったカードがあります：1枚目（42）")},
         ""},
        {"print service silent",
         "echo \"[${VARENTA_SKIP_PRINT_QUEUE-}]\" >> '" + log + "'\nexit 3", 2, 0,
         {QStringLiteral("シート送りに失敗しました。\nすべてのカードを読み取りました（2 枚）。"),
          QStringLiteral("印刷サービスが応答しないため、1枚目（42）から後のカードは印刷ジョブを送っていません。"
                         "報告書の PDF は各被験者のファイルと同じフォルダーにあります。"),
          QStringLiteral("印刷できなかったカードがあります。報告書は PDF として保存してあります。"
                         "プリンタの設定を確かめて、PDF を印刷してください：\n　1枚目（42）：%1\n　2枚目（43）：%2")
              .arg(QString::fromStdString(dir / "42.pdf"), QString::fromStdString(dir / "43.pdf"))},
         "[]\n[1]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(log.c_str());
        sheetrun::forms::ProgramPaths paths = ReaderWithOneCard(c.script, "varentatimeout=1\r\n", c.cards);
        varenta::RunState state;
        sheetrun::forms::TfrmSheetrun form(state, paths, true);
        form.show();
        int statusSeen = -1;
        QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        // The limit (1 s) and the grace before SIGKILL (3 s), with room.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(statusSeen, c.status);
        QStringList tail;
        for (int i = std::max(0, form.ListBox1->count() - static_cast<int>(c.tail.size())); i < form.ListBox1->count(); ++i)
            tail << form.ListBox1->item(i)->text();
        EXPECT_EQ(tail, c.tail);
        if (!c.skipLog.empty()) {
            EXPECT_EQ(common::FileExists(log) ? common::ReadFile(log) : "", c.skipLog);
        }
    }
}

// An attended run asks before a card replaces another subject's files:
// 読み飛ばす is the default (Enter) and leaves them; 上書きする writes the card.
TEST_F(SheetrunForm, TheExaminerIsAskedBeforeACardReplacesAnotherSubjectsFiles)
{
    const std::string theirs = varenta::FormatAnswerFile("FEMALE", std::vector<int>(70, 1));
    struct Case {
        const char* name;
        const char* button;  // nullptr: Enter on the default button
        bool written;
        int status;
    } cases[] = {
        {"the default button", nullptr, false, 1},
        {"読み飛ばす", "skip", false, 1},
        {"上書きする", "overwrite", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheetrun::forms::ProgramPaths paths = ReaderWithOneCard("exit 0");
        common::WriteFileAtomically(dir / "42.VRT", theirs);
        varenta::RunState state;
        sheetrun::forms::TfrmSheetrun form(state, paths, false);
        form.show();
        QString question;
        QString defaultButton;
        varenta::testing::ModalDriver driver;
        driver.Handle([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            if (box->objectName() != QStringLiteral("overwriteQuestion")) {
                box->accept();  // the end-of-run messages
                return;
            }
            question = box->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->objectName() : QString();
            if (c.button)
                driver.Click(box->findChild<QPushButton*>(QString::fromLatin1(c.button)));
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        int statusSeen = -1;
        QObject::connect(&form, &sheetrun::forms::TfrmSheetrun::runEnded, [&](int s) { statusSeen = s; });
        QTest::mouseClick(form.btnOK, Qt::LeftButton);

        EXPECT_EQ(question.toStdString(),
                  "1枚目（42）：ファイル番号 42 の被験者ファイルがすでにあり、このカードとは解答・性別・年齢が違います。\n"
                  "別の被験者の記録かもしれません。上書きしますか？");
        EXPECT_EQ(defaultButton, QStringLiteral("skip"));
        EXPECT_EQ(statusSeen, c.status);
        EXPECT_EQ(common::ReadFile(dir / "42.VRT") == theirs, !c.written);
        EXPECT_EQ(common::FileExists(dir / "42.REM"), c.written);
        std::filesystem::remove(dir / "42.VRT");
        std::filesystem::remove(dir / "42.REM");
        // The run ended by asking the application to quit, which makes
        // every later event loop (the next row's boxes) return at once; a
        // round of the application's own loop clears that.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

}  // namespace
