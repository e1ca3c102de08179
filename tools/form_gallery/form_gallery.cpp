// form-gallery: shows every form of varenta and sheetrun once, with the
// contents an examiner or subject sees, and saves a picture of each as it
// stands on the screen (window manager frame included). Meant for a real X
// display with a window manager (scripts/screenshots starts Xvfb and one).
//
//   form-gallery OUTDIR SAMPLEDIR
//   form-gallery --grab FILE     saves the whole screen as it is now
//
// The forms run through their real entry points; a driver answers each
// modal window once its picture is taken. The subject files live in a
// temporary directory; varenta.TXT is read beside this executable and the
// sample subject from data/sample of the source tree.
#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "sheetrun/card.h"
#include "sheetrun/card_image.h"
#include "sheetrun/forms/review_dialog.h"
#include "sheetrun/forms/sheetrun_form.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/test_pages.h"
#include "varenta/administration/forms/administration_forms.h"
#include "varenta/administration/forms/end_message_form.h"
#include "varenta/administration/forms/instruction_form.h"
#include "varenta/administration/forms/new_file_form.h"
#include "varenta/administration/forms/presentation_form.h"
#include "varenta/administration/forms/record_form.h"
#include "varenta/administration/subject_record.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/help_window.h"
#include "varenta/report/forms/print_image_form.h"
#include "varenta/report/forms/report_page_view.h"
#include "varenta/app/forms/main_form.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/core/questionnaire_form.h"
#include "varenta/core/settings.h"
#include "varenta/core/subject_files.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QKeyEvent>
#include <QWindow>

#include <opencv2/imgcodecs.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <map>
#include <set>

namespace {

using namespace varenta;
using namespace varenta::forms;

QString g_out;
int g_shots = 0;
int g_failures = 0;

// Lets the window manager map and frame the window, then saves the screen
// area of the frame.
void Shoot(QWidget* window, const QString& name)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QRect frame = window->frameGeometry();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    frame = frame.intersected(screen->geometry());
    QPixmap picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = g_out + "/" + name + ".png";
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "form-gallery: could not save %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    ++g_shots;
    std::printf("%s\n", qPrintable(path));
}

// Hands every modal window, once per showing, to the handler of the stage
// running now; the handler takes the picture and presses a button.
class ModalDriver {
public:
    using Handler = std::function<void(QWidget* modal, int showing)>;

    ModalDriver()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }

    void Handle(Handler handler) { handler_ = std::move(handler); }

    // Presses the button once control is back in the event loop; the
    // window's next showing (the item form comes back for the next item)
    // goes to the handler again.
    void Press(QAbstractButton* button)
    {
        QPointer<QAbstractButton> guarded(button);
        QTimer::singleShot(0, [this, guarded] {
            if (guarded)
                guarded->click();
            current_ = nullptr;
        });
    }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            current_ = nullptr;
            return;
        }
        if (modal == current_)
            return;
        current_ = modal;
        QWindow* window = modal->windowHandle();
        if (!window || !window->isExposed()) {
            current_ = nullptr;  // again on the next tick
            return;
        }
        const int showing = ++showings_[modal];
        if (handler_)
            handler_(modal, showing);
    }

    QTimer timer_;
    Handler handler_;
    QPointer<QWidget> current_;
    std::map<QWidget*, int> showings_;
};

std::string Sjis(const char* utf8) { return sjis::FromUtf8(utf8); }

void Registration(ModalDriver& driver, const QString& dir)
{
    RunState state;
    state.BasePath = (dir + "/taro").toStdString();
    driver.Handle([&](QWidget* modal, int) {
        if (auto* form = qobject_cast<TfrmNewFile*>(modal)) {
            Shoot(form, "new-file");
            form->MaleOrFemale->findChildren<QRadioButton*>().at(0)->setChecked(true);
            driver.Press(form->btnOK);
        }
    });
    state.Sex = AskSex(state, nullptr).value_or("MALE");

    driver.Handle([&](QWidget* modal, int) { Shoot(modal, "existing-file"); });
    ShowOldFileNotice(state, nullptr);

    const char* record[] = {"山田太郎", "", "2026/12/12", "鈴木", "東京都",
                            "大学卒", "会社員", "未婚", "兄1人", "なし"};
    for (int line = 1; line <= kRemarkLines; ++line)
        state.Remarks[line] = Sjis(record[line - 1]);
    driver.Handle([&](QWidget* modal, int showing) {
        if (auto* form = qobject_cast<TfrmRecFile*>(modal)) {
            if (showing == 1) {
                Shoot(form, "record");
                driver.Press(form->btnOK);  // the age is missing
            } else {
                // A 主症状 typed past its 80 bytes: what fits, and the note.
                form->Edit(10)->selectAll();
                form->Edit(10)->insert(QStringLiteral(
                    "不眠が続き、朝起きられない。仕事に集中できず、人と会うのがおっくうになった。"
                    "食欲もない。"));
                form->Edit(kAgeLine)->setText(QStringLiteral("35"));
                form->Edit(10)->setFocus();
                Shoot(form, "record-full");
                driver.Press(form->btnOK);
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Shoot(box, "record-message");
            driver.Press(box->button(QMessageBox::Ok));
        }
    });
    while (state.Age < 0)
        ShowRecordForm(state, nullptr);
}

void Questionnaire(ModalDriver& driver, const QString& dir, const ItemTexts& items)
{
    // A complete administration with five "？" answers.
    RunState state;
    state.BasePath = (dir + "/hanako").toStdString();
    state.Sex = "FEMALE";
    const std::set<int> undecided{4, 9, 23, 41, 60};
    bool shotFirst = false, shotBack = false, shotRepeat = false, shotEarlier = false;
    driver.Handle([&](QWidget* modal, int) {
        if (auto* form = qobject_cast<TfrmInstruction*>(modal)) {
            Shoot(form, "instruction");
            driver.Press(form->BitBtn1);
        } else if (auto* form = qobject_cast<TfrmPresentation*>(modal)) {
            const bool repeat = form->lblProgress->text().contains(QStringLiteral("残り"));
            if (!shotFirst) {
                shotFirst = true;
                Shoot(form, "item-first");
            } else if (!shotBack && form->btnBack->isEnabled() && state.CurrentItem == 12) {
                shotBack = true;
                Shoot(form, "item-12");
                driver.Press(form->btnBack);  // item 11 comes back with its answer
                return;
            } else if (shotBack && !shotEarlier && state.CurrentItem == 11) {
                shotEarlier = true;
                Shoot(form, "item-back");
            } else if (repeat && !shotRepeat) {
                shotRepeat = true;
                Shoot(form, "item-repeat");
            }
            driver.Press(!repeat && undecided.count(state.CurrentItem) ? form->btnQuestion
                                                                               : form->btnYes);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Shoot(box, "undecided-message");
            driver.Press(box->button(QMessageBox::Ok));
        } else if (auto* form = qobject_cast<TfrmEndMessage*>(modal)) {
            Shoot(form, "end-complete");
            driver.Press(form->BitBtn1);
        }
    });
    AdministerQuestionnaire(state, items, nullptr);

    // An interruption at item 3, confirmed.
    RunState interrupted;
    interrupted.BasePath = (dir + "/jiro").toStdString();
    interrupted.Sex = "MALE";
    driver.Handle([&](QWidget* modal, int) {
        if (auto* form = qobject_cast<TfrmInstruction*>(modal)) {
            driver.Press(form->BitBtn1);
        } else if (auto* form = qobject_cast<TfrmPresentation*>(modal)) {
            driver.Press(interrupted.CurrentItem == 3 ? form->btnCancel : form->btnYes);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Shoot(box, "interruption-question");
            driver.Press(box->button(QMessageBox::Ok));
        } else if (auto* form = qobject_cast<TfrmEndMessage*>(modal)) {
            Shoot(form, "end-interrupted");
            driver.Press(form->BitBtn1);
        }
    });
    AdministerQuestionnaire(interrupted, items, nullptr);
}

// The main form idle, its help message, then a hand-off run of the sample
// subject to the preview: graphic profile and preview window.
void MainAndReport(ModalDriver& driver, const QString& dir, const std::string& binDir,
                   const QString& sampleDir)
{
    const std::string config = ConfigPath(dir.toStdString());
    const std::string handOffFile = dir.toStdString() + "/" + std::string(kHandOffFile);
    {
        common::WriteFileAtomically(config, Sjis("[Setup]\r\ndirectory=\r\ngraphic=ON\r\nconnect=OFF\r\n"));
        RunState state;
        ProgramSetup setup;
        setup.configFile = config;
        setup.itemFile = ItemFilePath(binDir);
        setup.helpFile = HelpFilePath(dir.toStdString());
        setup.handOffFile = handOffFile + ".missing";
        TfrmMain form(state, setup);
        form.show();
        Shoot(&form, "main");
        driver.Handle([&](QWidget* modal, int) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Shoot(box, "main-help-message");
                driver.Press(box->button(QMessageBox::Ok));
            }
        });
        form.btnHelpClick();
        // With the manual the build made: the help window, then a word found.
        setup.helpFile = HelpFilePath(binDir);
        TfrmMain withHelp(state, setup);
        withHelp.show();
        withHelp.btnHelpClick();
        if (auto* help = withHelp.findChild<desktop::HelpWindow*>()) {
            Shoot(help, "help");
            help->edtFind->setText(QStringLiteral("保留"));
            help->Find(help->edtFind->text());
            Shoot(help, "help-find");
            help->close();
        } else {
            std::fprintf(stderr, "form-gallery: no help window\n");
            ++g_failures;
        }
        withHelp.hide();
        form.hide();
    }

    for (std::string_view suffix : {kAnswerSuffix, kRemarksSuffix}) {
        const QString name = QStringLiteral("/sample01") + QString::fromLatin1(suffix.data(), static_cast<qsizetype>(suffix.size()));
        QFile::copy(sampleDir + name, dir + name);
    }
    common::WriteFileAtomically(handOffFile, (dir + "/sample01\r\n1\r\n").toStdString());
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir);  // the work files of the report are made here
    {
        RunState state;
        ProgramSetup setup;
        setup.configFile = config;
        setup.itemFile = ItemFilePath(binDir);
        setup.handOffFile = handOffFile;
        TfrmMain form(state, setup);
        bool ended = false;
        QObject::connect(&form, &TfrmMain::ProgramEnds, [&] { ended = true; });
        driver.Handle([&](QWidget* modal, int) {
            if (modal->objectName() == QLatin1String("frmProfile")) {
                Shoot(modal, "profile");  // closes itself
            } else if (auto* preview = qobject_cast<TfrmPrintImage*>(modal)) {
                Shoot(preview, "preview");  // the page view, in front
                preview->PageView->ShowPage(2);
                preview->PageView->ZoomIn();
                Shoot(preview, "preview-page2-zoomed");
                preview->Views->setCurrentWidget(preview->RichEdit1);
                Shoot(preview, "preview-text");
                QTimer::singleShot(0, modal, &QWidget::close);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Shoot(box, "report-message");
                driver.Press(box->button(QMessageBox::Ok));
            }
        });
        form.show();
        while (!ended)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    QDir::setCurrent(previousDir);
}

void Sheetrun(ModalDriver& driver, const QString& dir)
{
    RunState state;
    sheetrun::forms::ProgramPaths paths;
    paths.varentaConfig = ConfigPath(dir.toStdString() + "/missing");
    paths.ownConfig = sheetrun::OwnConfigPath(dir.toStdString());
    paths.handOffFile = dir.toStdString() + "/" + std::string(kHandOffFile);
    paths.varentaProgram = "/nonexistent/varenta";
    paths.helpFile = HelpFilePath(common::ExecutableDirectory());
    driver.Handle([&](QWidget* modal, int) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Shoot(box, "sheetrun-message");
            driver.Press(box->button(QMessageBox::Ok));
        }
    });
    // The missing varenta.ini is reported while the window is made.
    sheetrun::forms::TfrmSheetrun form(state, paths, false);
    form.show();
    Shoot(&form, "sheetrun");

    // A card as the reader delivers it: file number 101, age 35, male,
    // answers alternating.
    std::uint8_t buffer[sheetrun::kCardBytes] = {};
    auto mark = [&](const sheetrun::CardCell& cell) { buffer[sheetrun::CellIndex(cell.first, cell.second)] = 0xFF; };
    const int digits[sheetrun::kFileNumberRows] = {0, 0, 0, 0, 0, 1, 0, 1};
    for (int row = 1; row <= sheetrun::kFileNumberRows; ++row)
        mark({row, sheetrun::DigitPosition(digits[row - 1])});
    mark({sheetrun::kAgeTensRow, sheetrun::DigitPosition(3)});
    mark({sheetrun::kAgeUnitsRow, sheetrun::DigitPosition(5)});
    mark(sheetrun::kMaleCell);
    for (int pair = 0; pair < sheetrun::kAnswerRowPairs; ++pair)
        for (int k = 1; k <= sheetrun::kItemsPerRowPair; ++k)
            mark(sheetrun::AnswerCell(sheetrun::kItemsPerRowPair * pair + k, (k + pair) % 2 == 0));
    mark(sheetrun::kCardTypeCell);
    form.ListBox1->clear();
    for (const std::string& line :
         sheetrun::CardImageLines(sheetrun::MarkGrid::FromBuffer(buffer), 1))
        form.ListBox1->addItem(FromSjis(line));
    form.Label1->clear();
    Shoot(&form, "sheetrun-card");
    form.btnHelp->click();
    if (auto* help = form.findChild<desktop::HelpWindow*>()) {
        Shoot(help, "sheetrun-help");
        help->close();
    } else {
        std::fprintf(stderr, "form-gallery: no help window in sheetrun\n");
        ++g_failures;
    }

    form.hide();
}

// A card page as a scanner gives it: file number 101, age 35, male, every
// item answered but item 8, whose yes box holds only a light small mark,
// and a rubbed-out mark beside item 1's answer (two uncertain cells).
cv::Mat ScannedCardPage(const sheetrun::scan::CardGeometry& g, bool uncertain)
{
    namespace tp = sheetrun::scan::testpages;
    std::mt19937 random(11);
    cv::Mat page = tp::DrawCard(g, 200);
    std::set<sheetrun::CardCell> marked = {{6, sheetrun::DigitPosition(1)}, {7, sheetrun::DigitPosition(0)},
                                           {8, sheetrun::DigitPosition(1)}, {sheetrun::kAgeTensRow, sheetrun::DigitPosition(3)},
                                           {sheetrun::kAgeUnitsRow, sheetrun::DigitPosition(5)}, sheetrun::kMaleCell};
    for (int item = 1; item <= kItemCount; ++item)
        if (item != 8 || !uncertain)
            marked.insert(sheetrun::AnswerCell(item, item % 3 != 0));
    for (const sheetrun::CardCell& cell : marked)
        tp::Mark(page, g, 200, cell.first, cell.second, 0.85, tp::Stroke::kFilled, random);
    if (uncertain) {
        const sheetrun::CardCell light = sheetrun::AnswerCell(8, true);
        const sheetrun::CardCell rubbed = sheetrun::AnswerCell(1, false);
        tp::Mark(page, g, 200, light.first, light.second, 0.25, tp::Stroke::kSmall, random);
        tp::Erasure(page, g, 200, rubbed.first, rubbed.second, 0.2, random);
    }
    return tp::Scan(page, 200, {}, random);
}

// An installation of sheetrun in work: its varenta.ini (subjects in work,
// no pause) and a stand-in varenta that ends with status.
sheetrun::forms::ProgramPaths ScanInstallation(const std::string& work, const std::string& binDir, int status)
{
    QDir().mkpath(QString::fromStdString(work));
    common::WriteFileAtomically(work + "/varenta.ini",
                                "[Setup]\r\ndirectory=" + work + "\r\n[Reader]\r\ndelaytime=0\r\n",
                                common::NewFileAccess::kShared);
    common::WriteFileAtomically(work + "/varenta", "#!/bin/sh\nsleep 1\nexit " + std::to_string(status) + "\n",
                                common::NewFileAccess::kShared);
    ::chmod((work + "/varenta").c_str(), 0755);
    sheetrun::forms::ProgramPaths paths;
    paths.varentaConfig = work + "/varenta.ini";
    paths.ownConfig = work + "/sheetrun.ini";
    paths.handOffFile = work + "/" + std::string(kHandOffFile);
    paths.varentaProgram = work + "/varenta";
    paths.scanGeometry = sheetrun::scan::GeometryPath(binDir);
    return paths;
}

void PressKey(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// sheetrun over a folder holding one scanned card with uncertain cells, the
// examiner at the screen: the review window and its question before a card
// is set aside (Escape), the progress line while varenta runs, the notice
// of cards whose report is only a PDF (a varenta whose print queue could
// not be used), and the window as the run leaves it.
void SheetrunScans(ModalDriver& driver, const QString& dir, const std::string& binDir)
{
    const std::string work = dir.toStdString() + "/scan-run";
    sheetrun::forms::ProgramPaths paths = ScanInstallation(work, binDir, 4);
    const sheetrun::scan::CardGeometry g = sheetrun::scan::LoadGeometry(paths.scanGeometry);
    QDir().mkpath(QString::fromStdString(work + "/scans"));
    cv::imwrite(work + "/scans/card-101.png", ScannedCardPage(g, true));

    RunState state;
    sheetrun::forms::TfrmSheetrun form(state, paths, false);
    form.SetImagesFolder(work + "/scans");
    form.show();
    driver.Handle([&](QWidget* modal, int showing) {
        if (auto* review = qobject_cast<sheetrun::forms::ReviewDialog*>(modal)) {
            if (showing == 1) {
                Shoot(review, "sheetrun-review");
                QPointer<QWidget> list = review->Cells;
                QTimer::singleShot(0, [list] {
                    if (list)
                        PressKey(list, Qt::Key_Escape);
                });
            } else {
                driver.Press(review->btnConfirm);
                // varenta (the stand-in) runs for a second.
                QTimer::singleShot(500, [&form] { Shoot(&form, "sheetrun-reading"); });
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->objectName() == QStringLiteral("setAsideQuestion")) {
                Shoot(box, "sheetrun-review-set-aside");
                driver.Press(box->findChild<QPushButton*>(QStringLiteral("backToReview")));
                return;
            }
            if (box->text().contains(QStringLiteral("PDF")))
                Shoot(box, "sheetrun-pdf-only");
            driver.Press(box->button(QMessageBox::Ok));
        }
    });
    form.btnOKClick();
    Shoot(&form, "sheetrun-end");
    // Closing would end the program; the gallery goes on.
    form.hide();
}

// A flatbed scanner (SANE's pnm backend serving a scanned card): after the
// sheet, the question for the next one.
void SheetrunFlatbed(ModalDriver& driver, const QString& dir, const std::string& binDir)
{
    const std::string work = dir.toStdString() + "/flatbed-run";
    sheetrun::forms::ProgramPaths paths = ScanInstallation(work, binDir, 0);
    const sheetrun::scan::CardGeometry g = sheetrun::scan::LoadGeometry(paths.scanGeometry);
    cv::imwrite(work + "/card.pgm", ScannedCardPage(g, false));
    common::WriteFileAtomically(work + "/dll.conf", "pnm\n", common::NewFileAccess::kShared);
    ::setenv("SANE_CONFIG_DIR", work.c_str(), 1);
    paths.scanner = "pnm:0";
    paths.scannerOptions = {{"filename", work + "/card.pgm"}};

    RunState state;
    sheetrun::forms::TfrmSheetrun form(state, paths, false);
    form.show();
    driver.Handle([&](QWidget* modal, int) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->objectName() == QStringLiteral("nextSheetQuestion")) {
                Shoot(box, "sheetrun-next-sheet");
                driver.Press(box->findChild<QPushButton*>(QStringLiteral("endScanning")));
                return;
            }
            driver.Press(box->button(QMessageBox::Ok));
        }
    });
    form.btnOKClick();
    form.hide();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 4 && QByteArray(argv[1]) == "--frames") {
        // A film of the screen: N pictures as fast as they can be taken.
        const int frames = QByteArray(argv[2]).toInt();
        for (int i = 0; i < frames; ++i)
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromLocal8Bit(argv[3]) + QString::asprintf("%03d.png", i));
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--grab") {
        QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        return screen.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: form-gallery OUTDIR SAMPLEDIR\n");
        return 2;
    }
    desktop::UseUiFont();
    g_out = QString::fromLocal8Bit(argv[1]);
    const QString sampleDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    QTemporaryDir dir;
    const std::string binDir = common::ExecutableDirectory();
    const ItemTexts items = LoadItemFile(ItemFilePath(binDir));

    ModalDriver driver;
    Registration(driver, dir.path());
    Questionnaire(driver, dir.path(), items);
    MainAndReport(driver, dir.path(), binDir, sampleDir);
    Sheetrun(driver, dir.path());
    SheetrunScans(driver, dir.path(), binDir);
    SheetrunFlatbed(driver, dir.path(), binDir);
    std::fprintf(stderr, "form-gallery: %d pictures in %s\n", g_shots, qPrintable(g_out));
    return g_failures == 0 ? 0 : 1;
}
