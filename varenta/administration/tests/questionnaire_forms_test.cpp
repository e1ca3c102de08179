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
#include <QKeyEvent>
#include <QWindow>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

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

// A key as the window system hands it to a window: a press first as Qt's
// shortcut check (where a shortcut or a button's mnemonic may take it), then
// as the press itself; a release as it is. Timestamps in milliseconds, as
// the X server gives them.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

void Deliver(QWindow* window, const Key& k, bool press, bool autoRepeat, ulong at)
{
    if (press && qt_sendShortcutOverrideEvent(window, at, k.key, k.modifiers, k.text, autoRepeat))
        return;
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, k.text,
                    autoRepeat);
    event.setTimestamp(at);
    QCoreApplication::sendEvent(window, &event);
}

// Waits for the form to close by itself (Alt+Y presses the button as a
// mnemonic does, with its short animation); closes it with 戻る when it stays.
void CloseWithBackWhenOpen(TfrmPresentation& form)
{
    (void)QTest::qWaitFor([&form] { return !form.isVisible(); }, 500);
    if (form.isVisible())
        form.btnBack->click();
}

ItemView ItemWithBack(int item)
{
    ItemView view;
    view.item = item;
    view.backEnabled = true;  // 戻る closes the form when no key did
    return view;
}

// Keys as the window system delivers them to the item form. Keys that must
// not answer leave the form open; 戻る then closes it.
TEST_F(QuestionnaireFormsTest, KeysOnTheItemForm)
{
    const int none = int(ItemChoice::Back);
    const int yes = int(ItemChoice::Yes), no = int(ItemChoice::No),
              undecided = int(ItemChoice::Undecided);
    const struct {
        const char* name;
        Key key;
        int answer;  // an ItemChoice, or none
        bool held;   // only auto-repeats: a key held down since before the item
    } cases[] = {
        {"Y", {Qt::Key_Y, Qt::NoModifier, "y"}, yes, false},
        {"Alt+Y", {Qt::Key_Y, Qt::AltModifier, ""}, yes, false},
        {"N", {Qt::Key_N, Qt::NoModifier, "n"}, no, false},
        {"Alt+N", {Qt::Key_N, Qt::AltModifier, ""}, no, false},
        {"? (Shift)", {Qt::Key_Question, Qt::ShiftModifier, "?"}, undecided, false},
        {"? (no Shift)", {Qt::Key_Question, Qt::NoModifier, "?"}, undecided, false},
        {"Alt+?", {Qt::Key_Question, Qt::AltModifier, ""}, undecided, false},
        {"full-width ？", {Qt::Key_unknown, Qt::NoModifier, QStringLiteral("？")}, undecided, false},
        {"Space (on はい)", {Qt::Key_Space, Qt::NoModifier, " "}, yes, false},
        {"Ctrl+?", {Qt::Key_Question, Qt::ControlModifier, ""}, none, false},
        {"slash", {Qt::Key_Slash, Qt::NoModifier, "/"}, none, false},
        {"Return", {Qt::Key_Return, Qt::NoModifier, "\r"}, none, false},
        {"Enter", {Qt::Key_Enter, Qt::KeypadModifier, "\r"}, none, false},
        {"Escape", {Qt::Key_Escape, Qt::NoModifier, ""}, none, false},
        // Repeats of a key that went down before the item came up.
        {"Y held", {Qt::Key_Y, Qt::NoModifier, "y"}, none, true},
        {"N held", {Qt::Key_N, Qt::NoModifier, "n"}, none, true},
        {"? held", {Qt::Key_Question, Qt::NoModifier, "?"}, none, true},
        {"Space held", {Qt::Key_Space, Qt::NoModifier, " "}, none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmPresentation form(FormGeometry{});
        const ItemChoice choice = PresentOnce(form, ItemWithBack(12), [&](TfrmPresentation& f) {
            QWindow* window = f.windowHandle();
            if (c.held) {
                for (ulong at = 1000; at <= 1080; at += 40) {
                    Deliver(window, c.key, false, true, at);
                    Deliver(window, c.key, true, true, at);
                }
            } else {
                Deliver(window, c.key, true, false, 1000);
            }
            if (f.isVisible())
                Deliver(window, c.key, false, false, 1100);
            CloseWithBackWhenOpen(f);
        });
        EXPECT_EQ(int(choice), c.answer);
    }
}

// 戻る brings an item back with its answer pressed in and focused (Space
// keeps it); a first showing has no button pressed in and the focus on はい.
TEST_F(QuestionnaireFormsTest, ItemBroughtBackShowsItsAnswer)
{
    TfrmPresentation form(FormGeometry{});
    const struct {
        const char* name;
        std::optional<ItemChoice> earlier;
        QPushButton* TfrmPresentation::*selected;
    } cases[] = {
        {"はい before", ItemChoice::Yes, &TfrmPresentation::btnYes},
        {"いいえ before", ItemChoice::No, &TfrmPresentation::btnNo},
        {"？ before", ItemChoice::Undecided, &TfrmPresentation::btnQuestion},
        {"first showing", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemView view = ItemWithBack(12);
        view.earlier = c.earlier;
        const ItemChoice choice = PresentOnce(form, view, [&](TfrmPresentation& f) {
            for (QPushButton* b : {f.btnYes, f.btnNo, f.btnQuestion})
                EXPECT_EQ(b->isChecked(), c.selected && b == f.*c.selected) << b->objectName().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), c.selected ? f.*c.selected : f.btnYes);
            Deliver(f.windowHandle(), {Qt::Key_Space, Qt::NoModifier, " "}, true, false, 1000);
            if (f.isVisible())
                Deliver(f.windowHandle(), {Qt::Key_Space, Qt::NoModifier, " "}, false, false, 1100);
            CloseWithBackWhenOpen(f);
        });
        EXPECT_EQ(choice, c.earlier.value_or(ItemChoice::Yes));
    }
}

// A key held down across two items, in each shape the window system
// delivers it in: its first press answers item 11, its auto-repeats and its
// release leave item 12 open; only a key pressed anew answers item 12.
// Events before "|" come on item 11, the others on item 12:
//   yP1000   a press of key y at 1000 ms, R a release; r: flagged as
//            auto-repeat. Keys: y, n, Y (Alt+Y), q ("?"), s (Space).
TEST_F(QuestionnaireFormsTest, AKeyHeldDownAnswersOneItem)
{
    const int none = int(ItemChoice::Back);
    const int yes = int(ItemChoice::Yes), no = int(ItemChoice::No),
              undecided = int(ItemChoice::Undecided);
    const std::map<char, Key> keys = {
        {'y', {Qt::Key_Y, Qt::NoModifier, "y"}},
        {'n', {Qt::Key_N, Qt::NoModifier, "n"}},
        {'Y', {Qt::Key_Y, Qt::AltModifier, ""}},
        {'q', {Qt::Key_Question, Qt::ShiftModifier, "?"}},
        {'s', {Qt::Key_Space, Qt::NoModifier, " "}},
    };
    const struct {
        const char* name;
        const char* events;
        int item11;
        int item12;
    } cases[] = {
        {"Y: X11 repeat pairs flagged", "yP1000 | yR1660r yP1660r yR1700r yP1700r yR2500", yes, none},
        {"Y: repeat pairs unflagged", "yP1000 | yR1660 yP1660 yR1700 yP1700 yR2500", yes, none},
        {"Y: presses only (detectable auto-repeat)", "yP1000 | yP1660 yP1700 yP1740 yR2500", yes,
         none},
        {"Y: a repeat's press lost", "yP1000 | yR1660 yR1700 yP1700 yR2500", yes, none},
        {"N held 2 s", "nP1000 | nR1660 nP1660 nR1700r nP1700r nR2000 nP2000 nR3000", no, none},
        {"? held", "qP1000 | qR1660r qP1660r qR1700 qP1700 qR2500", undecided, none},
        {"Alt+Y held", "YP1000 | YR1660r YP1660r YR1700 YP1700 YR2500", yes, none},
        {"Space held on はい: its first repeat's release presses it",
         "sP1000 sR1660 | sP1660 sR1700 sP1700 sR2500", yes, none},
        {"Y held, let go, pressed anew", "yP1000 | yR1660 yP1660 yR2500 yP2600 yR2680", yes, yes},
        {"Y held, N pressed anew", "yP1000 | yR1660 yP1660 nP1680 nR1750 yR1760", yes, no},
        {"Y bouncing", "yP1000 | yR1010 yP1020 yR1100", yes, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string events = c.events;
        const std::size_t bar = events.find('|');
        const std::string onItem[2] = {events.substr(0, bar), events.substr(bar + 1)};
        TfrmPresentation form(FormGeometry{});
        int answers[2] = {};
        for (int i = 0; i < 2; ++i) {
            const ItemChoice choice =
                PresentOnce(form, ItemWithBack(11 + i), [&](TfrmPresentation& f) {
                    std::istringstream tokens(onItem[i]);
                    std::string token;
                    while (tokens >> token && f.isVisible()) {
                        const Key& key = keys.at(token[0]);
                        const ulong at = std::stoul(token.substr(2));
                        Deliver(f.windowHandle(), key, token[1] == 'P', token.back() == 'r', at);
                    }
                    CloseWithBackWhenOpen(f);
                });
            answers[i] = int(choice);
        }
        EXPECT_EQ(answers[0], c.item11);
        EXPECT_EQ(answers[1], c.item12);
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
