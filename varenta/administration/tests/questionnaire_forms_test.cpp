// The questionnaire on screen: instruction, item, message and end forms
// driven through AdministerQuestionnaire by clicking and typing.
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/desktop/testing/modal_driver.h"
#include "varenta/desktop/testing/qt_printers.h"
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
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

class QuestionnaireFormsTest : public ::testing::Test {
protected:
    void NewSubject(RunState& state, const std::string& name)
    {
        state.BasePath = dir_ / name;
        state.Sex = "MALE";
    }

private:
    testsupport::TempDir dir_;
};

TEST_F(QuestionnaireFormsTest, WholeQuestionnaireByMouseAndKeyboard)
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

    ASSERT_EQ(instructionLines.size(), 7);
    EXPECT_EQ(instructionLines[6],
              QStringLiteral("  質問を始めたいと思いますが、よろしいでしょうか？"));
    EXPECT_EQ(instructionFamily, QStringLiteral("IPAPMincho"));
    EXPECT_EQ(instructionPixels, 16);

    EXPECT_EQ(item1Rows, (QStringList{QStringLiteral("item01") + QString(53, '.'),
                                      QStringLiteral("あいうえお"), QString()}));
    EXPECT_TRUE(backDisabledAtFirst);
    EXPECT_TRUE(enterIgnored);
    EXPECT_TRUE(backdrop);

    QList<int> expectedFirst;
    for (int i = 1; i <= 20; ++i)
        expectedFirst << i;
    expectedFirst << 19;
    for (int i = 20; i <= kItemCount; ++i)
        expectedFirst << i;
    EXPECT_EQ(firstPass.mid(0, expectedFirst.size()), expectedFirst);
    EXPECT_EQ(repeatPass, undecided);
    EXPECT_TRUE(repeatCannotInterrupt);
    EXPECT_EQ(messages, QStringList{Utf8(texts::UndecidedMessage()).replace("\n\r", "\n")});
    EXPECT_EQ(endTexts, QStringList{QStringLiteral(
                            "質問はこれで終りです。\n長時間、ご協力ありがとうございました。")});

    std::string expected = "MALE\r\n";
    for (int i = 1; i <= kItemCount; ++i)
        expected += (i == 1 || (i % 2 && !undecided.contains(i))) ? "   1" : "  -1";
    expected += "\r\n";
    EXPECT_EQ(common::ReadFile(AnswerPath(state.BasePath)), expected);
    EXPECT_FALSE(BackdropVisible());
}

TEST_F(QuestionnaireFormsTest, InterruptionByButtonSavesTheItemsBefore)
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

    EXPECT_EQ(questions, QStringList{QStringLiteral(
                             "中断すると今の質問までの回答しか保存しません。\n"
                             "Varentaの実施を中断してよろしいですか？")});
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_EQ(endTexts, QStringList{QStringLiteral("Varentaの実施を中断しました。\n"
                                                   "作業結果は保存しましたから、\n"
                                                   "別の機会にこの続きができます。")});
    EXPECT_EQ(common::ReadFile(AnswerPath(state.BasePath)), std::string("MALE\r\n   1   1\r\n"));
}

// Keys as they reach the form from the focused button. Keys that must not
// answer leave the form open; 戻る then closes it.
TEST_F(QuestionnaireFormsTest, KeysOnTheItemForm)
{
    const int none = -1;
    const int yes = int(ItemChoice::Yes), no = int(ItemChoice::No),
              undecided = int(ItemChoice::Undecided);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        int answer;  // an ItemChoice, or none
        bool held;   // sent as a key held down (auto-repeat)
    } cases[] = {
        {"Y", Qt::Key_Y, Qt::NoModifier, "y", yes, false},
        {"Alt+Y", Qt::Key_Y, Qt::AltModifier, "", yes, false},
        {"N", Qt::Key_N, Qt::NoModifier, "n", no, false},
        {"? (Shift)", Qt::Key_Question, Qt::ShiftModifier, "?", undecided, false},
        {"? (no Shift)", Qt::Key_Question, Qt::NoModifier, "?", undecided, false},
        {"Alt+?", Qt::Key_Question, Qt::AltModifier, "", undecided, false},
        {"full-width ？", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("？"), undecided, false},
        {"Ctrl+?", Qt::Key_Question, Qt::ControlModifier, "", none, false},
        {"slash", Qt::Key_Slash, Qt::NoModifier, "/", none, false},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", none, false},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", none, false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "", none, false},
        // A key held down answers the item on screen once, never the next ones.
        {"Y held", Qt::Key_Y, Qt::NoModifier, "y", none, true},
        {"N held", Qt::Key_N, Qt::NoModifier, "n", none, true},
        {"? held", Qt::Key_Question, Qt::NoModifier, "?", none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmPresentation form(FormGeometry{});
        ItemView view;
        view.item = 12;
        view.backEnabled = true;  // 戻る closes the form when no key did
        bool stayedOpen = false;
        const ItemChoice choice = PresentOnce(form, view, [&](TfrmPresentation& f) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
            if (c.held) {
                // The repeats of a key held down since the item before.
                for (int i = 0; i < 3; ++i)
                    QTest::simulateEvent(target, true, c.key, c.modifiers, c.text, true);
            } else {
                QTest::sendKeyEvent(QTest::Press, target, c.key, c.text, c.modifiers);
            }
            QTest::sendKeyEvent(QTest::Release, target, c.key, QString(), c.modifiers);
            // Alt+Y presses the button as a mnemonic does, with its short
            // animation; a key that answers nothing leaves it open.
            (void)QTest::qWaitFor([&f] { return !f.isVisible(); }, 500);
            stayedOpen = f.isVisible();
            if (stayedOpen)
                f.btnBack->click();
        });
        if (c.answer == none) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(int(choice), int(ItemChoice::Back));
        } else {
            EXPECT_EQ(int(choice), c.answer);
        }
    }
}

// The item form tells the subject where they stand: the item's number in the
// first pass, how many undecided items are left in the repeat pass.
TEST_F(QuestionnaireFormsTest, ProgressOnTheItemForm)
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

    EXPECT_EQ(shown, (QList<int>{67, 68, 69, 70, 10, 67, 67}));
    EXPECT_EQ(progress, (QStringList{
                            "67 / 70", "68 / 70", "69 / 70", "70 / 70",
                            QStringLiteral("もう一度：残り 2 問"),
                            QStringLiteral("もう一度：残り 1 問"),
                            QStringLiteral("もう一度：残り 1 問"),
                        }));
}

// No form of the administration offers close, minimise or maximise. A window
// manager that offers closing anyway gets what the form allows: the notice
// and the end message may go, the others stay. Every control is in one of
// the two proportional fonts (no fixed-pitch OK button).
TEST_F(QuestionnaireFormsTest, WindowsWithoutButtons)
{
    RunState state;
    const FormGeometry geometry;
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        bool closable;
    } cases[] = {
        {"new file", [] { return new TfrmNewFile; }, false},
        {"existing file", [] { return new TfrmOldFile; }, true},
        {"record", [&] { return new TfrmRecFile(state); }, false},
        {"instruction", [&] { return new TfrmInstruction(geometry); }, false},
        {"item", [&] { return new TfrmPresentation(geometry); }, false},
        {"end message", [] { return new TfrmEndMessage; }, true},
        {"backdrop", [&] { return new TfrmBlank(geometry); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> form(c.make());
        const Qt::WindowFlags flags = form->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
            EXPECT_FALSE(flags.testFlag(button)) << std::hex << int(button);
        for (QWidget* control : form->findChildren<QWidget*>()) {
            const QString family = QFontInfo(control->font()).family();
            EXPECT_TRUE(family == "IPAPGothic" || family == "IPAPMincho")
                << (control->objectName() + ": " + family).toStdString();
        }

        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) {
            ADD_FAILURE() << "the form was not shown";
            continue;
        }
        form->close();  // what the window manager's close asks for
        QCoreApplication::processEvents();
        EXPECT_EQ(form->isVisible(), !c.closable);
        form->hide();
    }
}

}  // namespace
}  // namespace varenta::forms
