// The questionnaire on screen: instruction, item, message and end forms
// driven through AdministerQuestionnaire by clicking and typing.
#include "common/sjis.h"
#include "common/text_file.h"
#include "varenta/desktop/testing/modal_driver.h"
#include "varenta/administration/administration_texts.h"
#include "varenta/administration/forms/administration_forms.h"
#include "varenta/administration/forms/blank_form.h"
#include "varenta/administration/forms/end_message_form.h"
#include "varenta/administration/forms/instruction_form.h"
#include "varenta/administration/forms/new_file_form.h"
#include "varenta/administration/forms/old_file_form.h"
#include "varenta/administration/forms/presentation_form.h"
#include "varenta/administration/forms/record_form.h"
#include "varenta/core/subject_files.h"

#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(std::shared_ptr<QWidget>)

namespace varenta::forms {

using testing::ModalDriver;

namespace {

QString Utf8(const std::string& sjis) { return QString::fromStdString(sjis::ToUtf8(sjis)); }

// Item i reads "itemNN ..." so the form on screen tells which item it shows.
ItemTexts ItemList()
{
    ItemTexts items;
    for (int i = 1; i <= kItemCount; ++i)
        items[i] = std::to_string(i) + " item" + (i < 10 ? "0" : "") + std::to_string(i) +
                   sjis::FromUtf8(" 人と話すのが好きだ");
    // Item 1 is long: its first row ends before a character that would
    // straddle byte 60.
    items[1] = "1 item01" + std::string(53, '.') + sjis::FromUtf8("あいうえお");
    return items;
}

int ItemOnScreen(const TfrmPresentation* form)
{
    return form->Label1->text().mid(4, 2).toInt();
}

bool BackdropVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmBlank*>(w) && w->isVisible())
            return true;
    return false;
}

// One showing of the item form; `act` types or clicks once the form is
// active. Returns the button that closed it.
ItemChoice PresentOnce(TfrmPresentation& form, const ItemView& view,
                       std::function<void(TfrmPresentation&)> act)
{
    bool acted = false;
    ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        if (modal != &form || !form.isActiveWindow() || acted)
            return;
        acted = true;
        act(form);
    });
    return form.Present(view);
}

}  // namespace

class QuestionnaireFormsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    void NewSubject(RunState& state, const char* name)
    {
        state.BasePath = (dir_.path() + "/" + name).toStdString();
        state.Sex = "MALE";
    }

private slots:
    void wholeQuestionnaireByMouseAndKeyboard()
    {
        RunState state;
        NewSubject(state, "full");
        const ItemTexts items = ItemList();
        const QList<int> undecided{3, 6, 9, 12, 15};

        QStringList instructionLines;
        QString instructionFamily;
        int instructionPixels = 0;
        QStringList item1Rows;
        bool backDisabledAtFirst = false, enterIgnored = false, backdrop = false;
        QList<int> firstPass, repeatPass;
        bool repeatCannotInterrupt = true;
        QStringList messages, endTexts;

        ModalDriver driver;
        driver.Handle([&](QWidget* modal) {
            if (auto* form = qobject_cast<TfrmInstruction*>(modal)) {
                for (int line = 1; line <= 7; ++line)
                    instructionLines << form->Label(line)->text();
                QFontInfo info(form->Label(1)->font());
                instructionFamily = info.family();
                instructionPixels = info.pixelSize();
                driver.Click(form->BitBtn1);
            } else if (auto* form = qobject_cast<TfrmPresentation*>(modal)) {
                if (!form->isActiveWindow())
                    return;  // keys reach the form once it is active
                const int item = ItemOnScreen(form);
                const bool repeating = firstPass.contains(kItemCount);
                (repeating ? repeatPass : firstPass) << item;
                if (repeating) {
                    repeatCannotInterrupt &= !form->btnCancel->isEnabled();
                    driver.Click(form->btnNo);
                } else if (item == 1) {
                    item1Rows << form->Label1->text() << form->Label2->text()
                              << form->Label3->text();
                    backDisabledAtFirst = !form->btnBack->isEnabled();
                    backdrop = BackdropVisible();
                    QTest::keyClick(form, Qt::Key_Return);
                    enterIgnored = form->isVisible();
                    QTest::keyClick(form, Qt::Key_Y);
                } else if (undecided.contains(item)) {
                    driver.Click(form->btnQuestion);
                } else if (item == 20 && !firstPass.mid(0, firstPass.size() - 1).contains(20)) {
                    driver.Click(form->btnBack);  // item 19 comes again
                } else if (item % 2 == 0) {
                    QTest::keyClick(form, Qt::Key_N);
                } else {
                    driver.Click(form->btnYes);
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                driver.Click(box->button(QMessageBox::Ok));
            } else if (auto* form = qobject_cast<TfrmEndMessage*>(modal)) {
                endTexts << form->Label1->text();
                driver.Click(form->BitBtn1);
            }
        });
        AdministerQuestionnaire(state, items, nullptr);

        QCOMPARE(instructionLines.size(), 7);
        QCOMPARE(instructionLines[6],
                 QStringLiteral("  質問を始めたいと思いますが、よろしいでしょうか？"));
        QCOMPARE(instructionFamily, QStringLiteral("IPAPMincho"));
        QCOMPARE(instructionPixels, 16);

        QCOMPARE(item1Rows, (QStringList{QStringLiteral("item01") + QString(53, '.'),
                                         QStringLiteral("あいうえお"), QString()}));
        QVERIFY(backDisabledAtFirst);
        QVERIFY(enterIgnored);
        QVERIFY(backdrop);

        QList<int> expectedFirst;
        for (int i = 1; i <= 20; ++i)
            expectedFirst << i;
        expectedFirst << 19;
        for (int i = 20; i <= kItemCount; ++i)
            expectedFirst << i;
        QCOMPARE(firstPass.mid(0, expectedFirst.size()), expectedFirst);
        QCOMPARE(repeatPass, undecided);
        QVERIFY(repeatCannotInterrupt);
        QCOMPARE(messages, QStringList{Utf8(texts::UndecidedMessage()).replace("\n\r", "\n")});
        QCOMPARE(endTexts, QStringList{QStringLiteral(
                               "質問はこれで終りです。\n長時間、ご協力ありがとうございました。")});

        std::string expected = "MALE\r\n";
        for (int i = 1; i <= kItemCount; ++i)
            expected += (i == 1 || (i % 2 && !undecided.contains(i))) ? "   1" : "  -1";
        expected += "\r\n";
        QCOMPARE(common::ReadFile(AnswerPath(state.BasePath)), expected);
        QVERIFY(!BackdropVisible());
    }

    void interruptionByButtonSavesTheItemsBefore()
    {
        RunState state;
        NewSubject(state, "interrupted");
        QStringList questions, endTexts;
        bool cancelIsDefault = false;
        ModalDriver driver;
        driver.Handle([&](QWidget* modal) {
            if (auto* form = qobject_cast<TfrmInstruction*>(modal)) {
                driver.Click(form->BitBtn1);
            } else if (auto* form = qobject_cast<TfrmPresentation*>(modal)) {
                if (ItemOnScreen(form) == 3)
                    driver.Click(form->btnCancel);
                else
                    driver.Click(form->btnYes);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
                driver.Click(box->button(QMessageBox::Ok));
            } else if (auto* form = qobject_cast<TfrmEndMessage*>(modal)) {
                endTexts << form->Label1->text();
                driver.Click(form->BitBtn1);
            }
        });
        AdministerQuestionnaire(state, ItemList(), nullptr);

        QCOMPARE(questions, QStringList{QStringLiteral(
                                "中断すると今の質問までの回答しか保存しません。\n"
                                "Varentaの実施を中断してよろしいですか？")});
        QVERIFY(cancelIsDefault);
        QCOMPARE(endTexts, QStringList{QStringLiteral("Varentaの実施を中断しました。\n"
                                                      "作業結果は保存しましたから、\n"
                                                      "別の機会にこの続きができます。")});
        QCOMPARE(common::ReadFile(AnswerPath(state.BasePath)), std::string("MALE\r\n   1   1\r\n"));
    }

    // Keys as they reach the form from the focused button. Keys that must
    // not answer leave the form open; 戻る then closes it.
    void keysOnTheItemForm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("answer");  // an ItemChoice, or -1: none
        QTest::addColumn<bool>("held");   // sent as a key held down (auto-repeat)
        const int none = -1;
        const int yes = int(ItemChoice::Yes), no = int(ItemChoice::No),
                  undecided = int(ItemChoice::Undecided);
        QTest::newRow("Y") << int(Qt::Key_Y) << int(Qt::NoModifier) << "y" << yes << false;
        QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier) << "" << yes << false;
        QTest::newRow("N") << int(Qt::Key_N) << int(Qt::NoModifier) << "n" << no << false;
        QTest::newRow("? (Shift)") << int(Qt::Key_Question) << int(Qt::ShiftModifier) << "?"
                                   << undecided << false;
        QTest::newRow("? (no Shift)") << int(Qt::Key_Question) << int(Qt::NoModifier) << "?"
                                      << undecided << false;
        QTest::newRow("Alt+?") << int(Qt::Key_Question) << int(Qt::AltModifier) << ""
                               << undecided << false;
        QTest::newRow("full-width ？") << int(Qt::Key_unknown) << int(Qt::NoModifier)
                                       << QStringLiteral("？") << undecided << false;
        QTest::newRow("Ctrl+?") << int(Qt::Key_Question) << int(Qt::ControlModifier) << ""
                                << none << false;
        QTest::newRow("slash") << int(Qt::Key_Slash) << int(Qt::NoModifier) << "/" << none << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << "\r" << none << false;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << none << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "" << none << false;
        // A key held down answers the item on screen once, never the next ones.
        QTest::newRow("Y held") << int(Qt::Key_Y) << int(Qt::NoModifier) << "y" << none << true;
        QTest::newRow("N held") << int(Qt::Key_N) << int(Qt::NoModifier) << "n" << none << true;
        QTest::newRow("? held") << int(Qt::Key_Question) << int(Qt::NoModifier) << "?" << none
                                << true;
    }

    void keysOnTheItemForm()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, answer);
        QFETCH(bool, held);
        TfrmPresentation form(FormGeometry{});
        ItemView view;
        view.item = 12;
        view.backEnabled = true;  // 戻る closes the form when no key did
        bool stayedOpen = false;
        const ItemChoice choice = PresentOnce(form, view, [&](TfrmPresentation& f) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
            if (held) {
                // The repeats of a key held down since the item before.
                for (int i = 0; i < 3; ++i)
                    QTest::simulateEvent(target, true, key, Qt::KeyboardModifiers(modifiers),
                                         text, true);
            } else {
                QTest::sendKeyEvent(QTest::Press, target, Qt::Key(key), text,
                                    Qt::KeyboardModifiers(modifiers));
            }
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key(key), QString(),
                                Qt::KeyboardModifiers(modifiers));
            // Alt+Y presses the button as a mnemonic does, with its short
            // animation; a key that answers nothing leaves it open.
            (void)QTest::qWaitFor([&f] { return !f.isVisible(); }, 500);
            stayedOpen = f.isVisible();
            if (stayedOpen)
                f.btnBack->click();
        });
        if (answer < 0) {
            QVERIFY(stayedOpen);
            QCOMPARE(int(choice), int(ItemChoice::Back));
        } else {
            QCOMPARE(int(choice), answer);
        }
    }

    // The item form tells the subject where they stand: the item's number in
    // the first pass, how many undecided items are left in the repeat pass.
    void progressOnTheItemForm()
    {
        RunState state;
        NewSubject(state, "progress");
        // 66 items answered in an earlier run, item 10 with "？".
        for (int item = 1; item <= 66; ++item)
            state.Answers[item] = item == 10 ? 0 : 1;
        state.CurrentItem = 66;
        QStringList progress;
        QList<int> shown;
        ModalDriver driver;
        driver.Handle([&](QWidget* modal) {
            if (auto* form = qobject_cast<TfrmInstruction*>(modal)) {
                driver.Click(form->BitBtn1);
            } else if (auto* form = qobject_cast<TfrmPresentation*>(modal)) {
                const int item = ItemOnScreen(form);
                progress << form->lblProgress->text();
                shown << item;
                if (item == 67 && shown.count(67) == 1)
                    driver.Click(form->btnQuestion);
                else if (item == 67 && shown.count(67) == 2)
                    driver.Click(form->btnBack);  // item 66 is answered: 67 again
                else
                    driver.Click(form->btnYes);
            } else if (auto* form = qobject_cast<TfrmEndMessage*>(modal)) {
                driver.Click(form->BitBtn1);
            }
        });
        AdministerQuestionnaire(state, ItemList(), nullptr);

        QCOMPARE(shown, (QList<int>{67, 68, 69, 70, 10, 67, 67}));
        QCOMPARE(progress, (QStringList{
                               "67 / 70", "68 / 70", "69 / 70", "70 / 70",
                               QStringLiteral("もう一度：残り 2 問"),
                               QStringLiteral("もう一度：残り 1 問"),
                               QStringLiteral("もう一度：残り 1 問"),
                           }));
    }

    // No form of the administration offers close, minimise or maximise. A
    // window manager that offers closing anyway gets what the form allows:
    // the notice and the end message may go, the others stay. Every control
    // is in one of the two proportional fonts (no fixed-pitch OK button).
    void windowsWithoutButtons_data()
    {
        QTest::addColumn<std::shared_ptr<QWidget>>("form");
        QTest::addColumn<bool>("closable");
        static RunState state;
        const FormGeometry geometry;
        QTest::newRow("new file") << std::shared_ptr<QWidget>(new TfrmNewFile) << false;
        QTest::newRow("existing file") << std::shared_ptr<QWidget>(new TfrmOldFile) << true;
        QTest::newRow("record") << std::shared_ptr<QWidget>(new TfrmRecFile(state)) << false;
        QTest::newRow("instruction") << std::shared_ptr<QWidget>(new TfrmInstruction(geometry))
                                     << false;
        QTest::newRow("item") << std::shared_ptr<QWidget>(new TfrmPresentation(geometry))
                              << false;
        QTest::newRow("end message") << std::shared_ptr<QWidget>(new TfrmEndMessage) << true;
        QTest::newRow("backdrop") << std::shared_ptr<QWidget>(new TfrmBlank(geometry)) << false;
    }

    void windowsWithoutButtons()
    {
        QFETCH(std::shared_ptr<QWidget>, form);
        QFETCH(bool, closable);
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
            QVERIFY2(!flags.testFlag(button), QByteArray::number(int(button), 16));
        for (QWidget* control : form->findChildren<QWidget*>()) {
            const QString family = QFontInfo(control->font()).family();
            QVERIFY2(family == "IPAPGothic" || family == "IPAPMincho",
                     qPrintable(control->objectName() + ": " + family));
        }

        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->close();  // what the window manager's close asks for
        QCoreApplication::processEvents();
        QCOMPARE(form->isVisible(), !closable);
        form->hide();
    }
};

}  // namespace varenta::forms

QTEST_MAIN(varenta::forms::QuestionnaireFormsTest)
#include "questionnaire_forms_test.moc"
