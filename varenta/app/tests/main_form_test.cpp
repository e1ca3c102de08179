// The main form on Qt's offscreen platform.
#include "common/ini_file.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/app/forms/main_form.h"
#include "varenta/app/forms/printer_dialog.h"
#include "varenta/desktop/help_window.h"
#include "varenta/desktop/qt_setup.h"
#include "varenta/desktop/testing/modal_driver.h"
#include "varenta/desktop/testing/qt_printers.h"
#include "varenta/core/subject_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using testsupport::WorkDir;

varenta::forms::ProgramSetup PreparePaths(const WorkDir& dir, const std::string& setup)
{
    std::string items;
    for (int i = 1; i <= 70; ++i)
        items += std::to_string(i) + " item\r\n";
    common::WriteFileAtomically(dir / "varenta.TXT", items);
    common::WriteFileAtomically(dir / "varenta.ini",
                                "[Setup]\r\n" + setup + "[Reader]\r\ndelaytime=3\r\n");
    varenta::forms::ProgramSetup paths;
    paths.configFile = dir / "varenta.ini";
    paths.itemFile = dir / "varenta.TXT";
    paths.helpFile = dir / "MAIN.HLP";
    return paths;
}

// Lets the event loop run until the form has said the program ends.
bool WaitForProgramEnd(QSignalSpy& ended)
{
    return QTest::qWaitFor([&] { return ended.count() == 1; }, 10000);
}

TEST(MainForm, HandOffRunPressesOkByItselfAndReports)
{
    WorkDir dir;
    // No print queue here: the printed copy is kept as the PDF only.
    auto paths = PreparePaths(dir, "graphic=OFF\r\nconnect=ON\r\n[Print]\r\nprinter=OFF\r\n");
    const std::string base = dir / "s01";
    common::WriteFileAtomically(base + ".VRT",
                                varenta::FormatAnswerFile("MALE", std::vector<int>(70, 1)));
    common::WriteFileAtomically(base + ".REM", varenta::FormatRemarks({"Name", "30"}));
    varenta::WriteHandOffFile("CARD.$$$", base, 1);

    varenta::RunState state;
    varenta::forms::TfrmMain form(state, paths);
    form.show();
    QSignalSpy ended(&form, &varenta::forms::TfrmMain::ProgramEnds);
    ASSERT_TRUE(WaitForProgramEnd(ended)) << "ProgramEnds emitted " << ended.count() << " times";

    EXPECT_FALSE(common::FileExists("CARD.$$$"));
    EXPECT_TRUE(common::FileExists("$$$"));
    EXPECT_TRUE(common::FileExists(base + ".pdf"));
    EXPECT_EQ(state.Age, 30);
    EXPECT_EQ(form.ExitStatus(), 0);
    // The main form closed at the end of the report and wrote [Form],
    // keeping the other sections.
    auto ini = common::IniFile::Load(paths.configFile);
    EXPECT_EQ(ini.ReadInteger("Form", "Width", -1), form.width());
    EXPECT_EQ(ini.ReadInteger("Reader", "delaytime", -1), 3);
}

// The program's start: with a hand-off file the run goes on without the
// main form ever coming up (it would cover the card reader's window);
// without one the form is shown for the examiner.
TEST(MainForm, AHandOffRunStartsWithoutShowingTheMainForm)
{
    struct ShowWatch : QObject {
        int shown = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            shown += event->type() == QEvent::Show;
            return false;
        }
    };
    for (const bool handOff : {true, false}) {
        SCOPED_TRACE(handOff ? "hand-off" : "no hand-off file");
        WorkDir dir;
        auto paths = PreparePaths(dir, "graphic=OFF\r\nconnect=ON\r\n[Print]\r\nprinter=OFF\r\n");
        const std::string base = dir / "s02";
        common::WriteFileAtomically(base + ".VRT", varenta::FormatAnswerFile("MALE", std::vector<int>(70, 1)));
        common::WriteFileAtomically(base + ".REM", varenta::FormatRemarks({"Name", "30"}));
        if (handOff)
            varenta::WriteHandOffFile("CARD.$$$", base, 1);
        varenta::RunState state;
        varenta::forms::TfrmMain form(state, paths);
        ShowWatch watch;
        form.installEventFilter(&watch);
        QSignalSpy ended(&form, &varenta::forms::TfrmMain::ProgramEnds);
        form.Start();
        if (handOff) {
            ASSERT_TRUE(WaitForProgramEnd(ended));
            EXPECT_EQ(watch.shown, 0);
            // Never shown, so none of its controls were made.
            EXPECT_TRUE(form.findChildren<QWidget*>().isEmpty());
            EXPECT_EQ(form.ExitStatus(), 0);
            EXPECT_TRUE(common::FileExists(base + ".ZSC"));
        } else {
            QTest::qWait(100);
            EXPECT_EQ(watch.shown, 1);
            EXPECT_TRUE(form.isVisible());
            ASSERT_NE(form.edtFileName, nullptr);
            EXPECT_TRUE(form.edtFileName->isVisible());
            EXPECT_EQ(ended.count(), 0);
            form.hide();
        }
    }
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

TEST(MainForm, MissingFilesAreReportedAndClosingWritesOnlyForm)
{
    WorkDir dir;
    varenta::forms::ProgramSetup paths;
    paths.configFile = dir / "varenta.ini";
    paths.itemFile = dir / "varenta.TXT";
    paths.helpFile = dir / "MAIN.HLP";

    // Each start-up message is a modal box: read and close it.
    QStringList seen;
    varenta::testing::ModalDriver driver;
    driver.AcceptBoxes(seen);

    varenta::RunState state;
    {
        varenta::forms::TfrmMain form(state, paths);
        EXPECT_EQ(seen, QStringList({QStringLiteral("初期設定用ファイルがありません"),
                                     QStringLiteral("Varentaの項目ファイルがありません")}));
        EXPECT_EQ(state.settings.ai, false);
        EXPECT_EQ(form.PrinterItemIndex(), 0);
        EXPECT_EQ(form.size(), QSize(540, 420));
        form.show();
        form.close();
    }
    auto text = common::ReadFile(paths.configFile);
    EXPECT_TRUE(text.rfind("[Form]\r\nLeft=", 0) == 0) << text;
    EXPECT_EQ(QString::fromStdString(text).count('['), 1);
}

// プリンタの設定 chooses this run's queue; ticked 既定にする it is also
// written to varenta.ini, keeping the rest of the file; キャンセル changes
// nothing.
TEST(MainForm, PrinterSetupChoosesThisRunsQueueAndCanMakeItTheDefault)
{
    WorkDir dir;
    // No print service answers here (a socket nobody listens on): the
    // choice is the system's default queue or no print job.
    ::setenv("CUPS_SERVER", (dir / "no-cups.sock").c_str(), 1);
    auto paths = PreparePaths(dir, "graphic=OFF\r\n[Print]\r\nprinter=Office\r\n");
    const struct {
        const char* name;
        QString entry;      // the list entry chosen
        bool makeDefault;
        bool accept;
        std::optional<std::string> printer;  // this run's afterwards
        std::string written;                 // [Print] printer in varenta.ini afterwards
    } cases[] = {
        {"no print job for this run only", QStringLiteral("印刷しない（PDF のみ）"), false, true, std::nullopt, "Office"},
        {"cancelled", QStringLiteral("印刷しない（PDF のみ）"), true, false, std::string("Office"), "Office"},
        {"the default queue, kept as the default", QStringLiteral("システムの既定のプリンタ"), true, true, std::string(), ""},
        {"a queue gone missing stays offered", QStringLiteral("Office（見つかりません）"), true, true, std::string("Office"), "Office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::WriteFileAtomically(paths.configFile, "[Setup]\r\ngraphic=OFF\r\n[Print]\r\nprinter=Office\r\n[Reader]\r\ndelaytime=3\r\n");
        varenta::RunState state;
        varenta::forms::TfrmMain form(state, paths);
        form.show();
        varenta::testing::ModalDriver driver;
        QStringList offered;
        driver.Handle([&](QWidget* modal) {
            auto* dialog = qobject_cast<varenta::forms::PrinterDialog*>(modal);
            if (!dialog)
                return;
            for (int row = 0; row < dialog->lstQueues->count(); ++row) {
                offered << dialog->lstQueues->item(row)->text();
                if (dialog->lstQueues->item(row)->text() == c.entry)
                    dialog->lstQueues->setCurrentRow(row);
            }
            dialog->chkDefault->setChecked(c.makeDefault);
            driver.Click(dialog->buttons->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
        });
        form.btnPrinterSetup->click();
        EXPECT_TRUE(offered.contains(c.entry)) << offered.join(" | ").toStdString();
        EXPECT_EQ(state.settings.printer, c.printer);
        auto ini = common::IniFile::Load(paths.configFile);
        EXPECT_EQ(ini.ReadString("Print", "printer", "?"), c.written);
        EXPECT_EQ(ini.ReadInteger("Reader", "delaytime", -1), 3);
        form.close();
    }
    ::unsetenv("CUPS_SERVER");
}

TEST(MainForm, UnattendedMessagesDoNotWaitForAPerson)
{
    WorkDir dir;
    varenta::forms::ProgramSetup setup;
    setup.configFile = dir / "varenta.ini";
    setup.itemFile = dir / "varenta.TXT";
    setup.unattended = true;
    varenta::RunState state;
    // Neither missing file may open a modal box: construction returns.
    varenta::forms::TfrmMain form(state, setup);
    EXPECT_EQ(state.settings.ai, false);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 1);
    // Missing settings and items are warnings; the start without a
    // hand-off file is the failure that ends the program.
    EXPECT_EQ(form.ExitStatus(), 0);
    QSignalSpy ended(&form, &varenta::forms::TfrmMain::ProgramEnds);
    form.show();
    ASSERT_TRUE(WaitForProgramEnd(ended)) << "ProgramEnds emitted " << ended.count() << " times";
    EXPECT_EQ(form.ExitStatus(), 1);
}

TEST(MainForm, AbsurdFormGeometryIsBroughtOntoTheScreen)
{
    WorkDir dir;
    auto paths = PreparePaths(dir, "");
    common::WriteFileAtomically(paths.configFile,
                                "[Form]\r\nLeft=-90000\r\nTop=90000\r\nWidth=99999\r\n"
                                "Height=99999\r\n");
    varenta::RunState state;
    varenta::forms::TfrmMain form(state, paths);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(form.width(), area.width());
    EXPECT_LE(form.height(), area.height());
    EXPECT_TRUE(area.intersects(form.frameGeometry()));
    // The other forms size themselves from the same, fitted values.
    EXPECT_LE(state.form.Width, area.width());
    EXPECT_TRUE(area.contains(QPoint(state.form.Left, state.form.Top)));
}

TEST(MainForm, QtsOwnTextsAreJapanese)
{
    ASSERT_TRUE(varenta::forms::InstallQtJapanese(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QStringLiteral("キャンセル"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"),
              QStringLiteral("アドレス:"));
}

TEST(MainForm, ConnectSettingPreselectsThePrinterItem)
{
    const struct {
        const char* name;
        std::string connect;
        int item;
    } cases[] = {
        {"ON: the printer", "ON", 0},
        {"OFF: the file", "OFF", 1},
        {"off (not the word): the form's own choice", "off", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        auto paths = PreparePaths(dir, "connect=" + c.connect + "\r\n");
        varenta::RunState state;
        varenta::forms::TfrmMain form(state, paths);
        EXPECT_EQ(form.PrinterItemIndex(), c.item);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("ヴァレンタシステム"));
        EXPECT_EQ(form.size(), QSize(540, 420));
        EXPECT_EQ(form.edtFileName, nullptr);  // made when first shown
        form.show();
        EXPECT_EQ(form.PrinterItemIndex(), c.item);
        form.edtFileName->setText(QStringLiteral("abc"));
        EXPECT_EQ(state.TypedName, std::string("abc"));
    }
}

// ヘルプ opens the examiner's manual as the build made it, in a window whose
// find field finds a word and says when there is none, one window however
// often it is pressed; without the manual, the message.
TEST(MainForm, HelpShowsTheManualOrSaysItIsMissing)
{
    WorkDir dir;
    auto paths = PreparePaths(dir, "graphic=OFF\r\n");
    const struct {
        const char* name;
        std::string helpFile;
        bool shown;
    } cases[] = {
        {"the built manual", VARENTA_HELP_FILE, true},
        {"no manual", dir / "help/varenta.html", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paths.helpFile = c.helpFile;
        QStringList boxes;
        varenta::testing::ModalDriver driver;
        driver.AcceptBoxes(boxes);
        varenta::RunState state;
        varenta::forms::TfrmMain form(state, paths);
        form.show();
        form.btnHelp->click();
        form.btnHelp->click();
        const auto windows = form.findChildren<varenta::forms::desktop::HelpWindow*>();
        if (!c.shown) {
            EXPECT_TRUE(windows.isEmpty());
            EXPECT_EQ(boxes, QStringList(QStringList() << QStringLiteral("ヘルプファイル MAIN.HLP はインストールされていません。")
                                                      << QStringLiteral("ヘルプファイル MAIN.HLP はインストールされていません。")));
            continue;
        }
        EXPECT_TRUE(boxes.isEmpty());
        ASSERT_EQ(windows.size(), 1);
        varenta::forms::desktop::HelpWindow& help = *windows.first();
        EXPECT_TRUE(help.isVisible());
        EXPECT_EQ(help.Browser->documentTitle(), QStringLiteral("ヴァレンタシステム　検査者用マニュアル"));
        // The screen's size bounds the window.
        EXPECT_TRUE(help.screen()->availableGeometry().size().expandedTo(help.size()) ==
                    help.screen()->availableGeometry().size());

        help.edtFind->insert(QStringLiteral("中断と再開"));
        QTest::keyClick(help.edtFind, Qt::Key_Return);
        EXPECT_EQ(help.Browser->textCursor().selectedText(), QStringLiteral("中断と再開"));
        EXPECT_TRUE(help.lblFound->text().isEmpty());
        // First the table of contents' line, then the heading, then round the
        // end of the page back to the first.
        const int first = help.Browser->textCursor().position();
        EXPECT_TRUE(help.Find(QStringLiteral("中断と再開")));
        EXPECT_TRUE(help.Find(QStringLiteral("中断と再開")));
        EXPECT_EQ(help.Browser->textCursor().position(), first);

        EXPECT_FALSE(help.Find(QStringLiteral("存在しない言葉")));
        EXPECT_EQ(help.lblFound->text(), QStringLiteral("見つかりません"));
        help.close();
    }
}

}  // namespace
