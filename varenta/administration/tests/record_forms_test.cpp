// The subject registration forms on screen: new-file form, existing-file
// notice and the subject record form, driven through their entry points.
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/desktop/testing/modal_driver.h"
#include "varenta/desktop/testing/qt_printers.h"
#include "varenta/administration/administration_texts.h"
#include "varenta/administration/forms/administration_forms.h"
#include "varenta/administration/forms/new_file_form.h"
#include "varenta/administration/forms/record_form.h"
#include "varenta/administration/subject_record.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/core/subject_files.h"

#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace varenta::forms {
namespace {

using testing::ModalDriver;

// Japanese text arrives as the input method's committed string.
void CommitText(QWidget* field, const QString& text)
{
    // The text reaches the field as one committed string, the way an input method finishes a
    // conversion, so no key events are sent and the field's handling of committed text is what
    // gets exercised.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

// Types key by key; a character beyond ASCII comes as a key event with its
// text, as a keyboard in full-width mode sends it.
void Type(QWidget* field, const QString& text)
{
    // Each character becomes its own key press, so any per-key limit in the field applies
    // character by character.
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(field, QString(c));
        } else {
            // Key_unknown with the character as the event text stands for a key that has no Qt key
            // code; press and release both go out, as a keyboard sends them.
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

std::vector<std::string> RemarksLines(const RunState& state)
{
    return common::SplitLines(common::ReadFile(RemarksPath(state.BasePath)));
}

// Shows the record form once; `fill` types into it before OK is clicked.
// Returns the texts of the message boxes that came up.
QStringList ShowRecordOnce(RunState& state, std::function<void(TfrmRecFile*)> fill)
{
    // The handler runs for every modal that opens while ShowRecordForm runs. Message boxes are
    // recorded and closed with OK. The record form is filled and confirmed only on its first
    // showing; `filled` leaves any later showing in the same call untouched.
    QStringList messages;
    bool filled = false;
    ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            driver.Click(box->button(QMessageBox::Ok));
        } else if (auto* form = qobject_cast<TfrmRecFile*>(modal); form && !filled) {
            filled = true;
            fill(form);
            driver.Click(form->btnOK);
        }
    });
    // A null parent; the driver, not the test body, answers every dialog that opens here.
    ShowRecordForm(state, nullptr);
    return messages;
}

// Each subject's files go under one temporary directory, so their remarks files stay apart from
// anything already on disk.
class RecordFormsTest : public ::testing::Test {
protected:
    void NewSubject(RunState& state, const std::string& name)
    {
        // BasePath picks where the remarks file is written, and Sex is set as though the sex
        // question had already been answered. The form shows that value (see shownSex).
        state.BasePath = dir_ / name;
        state.Sex = "MALE";
    }

private:
    testsupport::TempDir dir_;
};

TEST_F(RecordFormsTest, NewSubjectWithEmptyAgeIsAskedAgainWithItsFieldsSaved)
{
    RunState state;
    NewSubject(state, "abc");
    QString shownName, shownSex;
    QStringList emptyFields;
    // Fifty characters at two bytes each make 100 bytes. The 80-byte limit leaves 40 whole
    // characters, which is what the file and the form shown again must hold.
    QString fifty(50, QChar(0x6F22));  // 漢 x 50: 100 bytes in Shift-JIS
    QStringList messages = ShowRecordOnce(state, [&](TfrmRecFile* form) {
        shownName = form->lblfilename->text();
        shownSex = form->lblgender->text();
        // A new subject starts with every field empty, the age field among them, so emptyFields
        // should end with all kRemarkLines names.
        for (int line = 1; line <= kRemarkLines; ++line)
            if (form->Edit(line)->text().isEmpty())
                emptyFields << form->Edit(line)->objectName();
        CommitText(form->Edit(1), fifty);
        CommitText(form->Edit(4), QStringLiteral("鈴木"));
    });
    EXPECT_EQ(shownName, QStringLiteral("abc"));
    EXPECT_EQ(shownSex, QStringLiteral("MALE"));
    EXPECT_EQ(emptyFields.size(), kRemarkLines);
    // An empty age brings only this message. Age keeps its starting value of -1, yet all the
    // fields are still written to the file.
    EXPECT_EQ(messages, QStringList{QStringLiteral("年齢を入力してください")});
    EXPECT_EQ(state.Age, -1);

    std::vector<std::string> lines = RemarksLines(state);
    ASSERT_EQ(lines.size(), std::size_t(kRemarkLines));
    EXPECT_EQ(lines[0], sjis::FromUtf8(fifty.left(40).toStdString()));  // first 80 bytes
    EXPECT_EQ(lines[3], sjis::FromUtf8("鈴木"));

    // The driver shows the form again: the saved fields are there, the
    // focus waits in the age field.
    QString nameAgain;
    bool ageFocused = false;
    messages = ShowRecordOnce(state, [&](TfrmRecFile* form) {
        nameAgain = form->Edit(1)->text();
        // When the form is shown again after an empty age, the focus is expected in the age field
        // and not in field 1.
        ageFocused = form->focusWidget() == form->Edit(kAgeLine);
        QTest::keyClicks(form->Edit(kAgeLine), QStringLiteral("35"));
    });
    EXPECT_EQ(nameAgain, fifty.left(40));
    EXPECT_TRUE(ageFocused);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(state.Age, 35);
    ASSERT_GE(RemarksLines(state).size(), 2u);
    EXPECT_EQ(RemarksLines(state)[1], std::string("35"));
}

TEST_F(RecordFormsTest, AgeFieldRefusals)
{
    // The message text is stored in Shift-JIS and is converted to UTF-8 here, so it can be
    // compared with the QString a message box shows.
    const QString notANumber = QString::fromStdString(sjis::ToUtf8(texts::AgeNotNumberMessage()));
    const struct {
        const char* name;
        QString typed;
        QString message;  // none when empty
        int age;
    } cases[] = {
        {"negative: silently again", QStringLiteral("-5"), QString(), -5},
        {"letters", QStringLiteral("ab"), notANumber, -1},
        {"lone sign", QStringLiteral("-"), notANumber, -1},
        {"zero accepted", QStringLiteral("0"), QString(), 0},
        {"full-width digits", QStringLiteral("３５"), QString(), 35},
        {"full-width and half-width digits", QStringLiteral("4２"), QString(), 42},
        {"full-width minus: silently again", QStringLiteral("－５"), QString(), -5},
        {"full-width letters", QStringLiteral("ａｂ"), notANumber, -1},
    };
    // Each case uses its own subject name and so its own remarks file. A case can never read lines
    // left by another case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunState state;
        NewSubject(state, c.name);
        QStringList messages = ShowRecordOnce(state, [&](TfrmRecFile* form) {
            QTest::keyClicks(form->Edit(1), QStringLiteral("Taro"));
            // Type rather than CommitText, so full-width characters reach the age field as key
            // events.
            Type(form->Edit(kAgeLine), c.typed);
        });
        // An empty expected message means no box at all. Letters and a lone sign give the
        // not-a-number box, and Age stays at -1.
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(state.Age, c.age);
        const std::vector<std::string> lines = RemarksLines(state);
        ASSERT_FALSE(lines.empty());
        // Field 1 is written whatever happens to the age.
        EXPECT_EQ(lines[0], std::string("Taro"));
    }
}

TEST_F(RecordFormsTest, AgeFieldTakesThreeCharactersWithoutInputMethod)
{
    RunState state;
    NewSubject(state, "three");
    bool imeOff = false;
    ShowRecordOnce(state, [&](TfrmRecFile* form) {
        // With the input method off, full-width input cannot come from conversion; it can only
        // come from key events or a paste.
        imeOff = !form->Edit(kAgeLine)->testAttribute(Qt::WA_InputMethodEnabled);
        // Four digits typed into a field that takes three keep "123", and that is parsed into Age.
        QTest::keyClicks(form->Edit(kAgeLine), QStringLiteral("1234"));
    });
    EXPECT_TRUE(imeOff);
    EXPECT_EQ(state.Age, 123);
}

TEST_F(RecordFormsTest, AgeFieldShowsFullWidthDigitsConverted)
{
    RunState state;
    NewSubject(state, "fullwidth");
    QString shown;
    ShowRecordOnce(state, [&](TfrmRecFile* form) {
        // insert() skips key handling, like a paste. The four full-width digits are converted to
        // half-width and cut to three, so the field itself shows "123". AcceptRecord refuses
        // full-width digits (subject_record_test), so the conversion has to happen in the field.
        form->Edit(kAgeLine)->insert(QStringLiteral("１２３４"));  // as a paste
        shown = form->Edit(kAgeLine)->text();
    });
    EXPECT_EQ(shown, QStringLiteral("123"));
    EXPECT_EQ(state.Age, 123);
    ASSERT_GE(RemarksLines(state).size(), 2u);
    EXPECT_EQ(RemarksLines(state)[1], std::string("123"));
}

// Every field but the age takes at most 80 Shift-JIS bytes, whole characters
// only, however the text comes in; the label beside it tells the bytes
// left, or in red that something did not fit. What the field shows is what
// the remarks file gets.
TEST_F(RecordFormsTest, RemarksFieldsTakeEightyBytes)
{
    // The room text reads bytes left and, in brackets, how many two-byte characters still fit,
    // which is the bytes divided by two rounded down. For example, "頭痛、不眠" is five two-byte
    // characters, 10 bytes, which leaves 70 bytes, or 35 characters.
    const QString kanji(1, QChar(0x6F22));  // 漢, two bytes
    const QString cut = QStringLiteral("これ以上は入りません（80 バイト）");
    // In the conversion case, 35 two-byte characters use 70 bytes. The remaining 10 bytes take the
    // first five of the ten kana, so あいうえお goes in and the rest is dropped. In the paste case,
    // "前後" uses 4 bytes, so 38 of the 45 pasted characters fit between them and 後 stays after.
    const struct {
        const char* name;
        int line;
        QString before;  // the field's text first, the cursor at its end
        int cursor;      // then moved here (-1: left at the end)
        std::function<void(QLineEdit*)> enter;
        QString after;
        QString room;
    } cases[] = {
        {"typed to 80 half-width characters", 10, QString(), -1,
         [](QLineEdit* e) { QTest::keyClicks(e, QString(80, 'a')); }, QString(80, 'a'),
         QStringLiteral("残り 0 バイト（全角 0 字）")},
        {"one more typed", 10, QString(80, 'a'), -1, [](QLineEdit* e) { QTest::keyClicks(e, "b"); },
         QString(80, 'a'), cut},
        {"a full-width character where one byte is left", 10, QString(79, 'a'), -1,
         [&](QLineEdit* e) { CommitText(e, kanji); }, QString(79, 'a'), cut},
        {"a conversion longer than the room: what fits goes in", 10, kanji.repeated(35), -1,
         [](QLineEdit* e) { CommitText(e, QStringLiteral("あいうえおかきくけこ")); },
         kanji.repeated(35) + QStringLiteral("あいうえお"), cut},
        {"a paste in the middle: its end is left out", 1, QStringLiteral("前後"), 1,
         [&](QLineEdit* e) { e->insert(kanji.repeated(45)); },
         QStringLiteral("前") + kanji.repeated(38) + QStringLiteral("後"), cut},
        {"half-width katakana take one byte each", 5, QString(), -1,
         [](QLineEdit* e) { CommitText(e, QString(80, QChar(0xFF71))); }, QString(80, QChar(0xFF71)),
         QStringLiteral("残り 0 バイト（全角 0 字）")},
        {"room left after a Japanese text", 10, QString(), -1,
         [](QLineEdit* e) { CommitText(e, QStringLiteral("頭痛、不眠")); }, QStringLiteral("頭痛、不眠"),
         QStringLiteral("残り 70 バイト（全角 35 字）")},
        {"deleting after a cut gives room back", 10, QString(80, 'a'), -1,
         [](QLineEdit* e) {
             // The refused "b" turns the label red. The backspace then removes one 'a', which
             // frees one byte: that is room for no two-byte character, so the bracket shows 0.
             QTest::keyClicks(e, "b");
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         QString(79, 'a'), QStringLiteral("残り 1 バイト（全角 0 字）")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunState state;
        // Every case writes under the same name. Each AcceptRecord rewrites the file, and it is
        // read back before the next case runs.
        NewSubject(state, "room");
        QString after, room;
        bool red = false;
        const QStringList messages = ShowRecordOnce(state, [&](TfrmRecFile* form) {
            QLineEdit* edit = form->Edit(c.line);
            // setText first and then moving the cursor gives the starting text and insertion point
            // before the entry under test.
            edit->setText(c.before);
            if (c.cursor >= 0)
                edit->setCursorPosition(c.cursor);
            edit->setFocus();
            c.enter(edit);
            after = edit->text();
            room = form->Room(c.line)->text();
            // The colour is compared exactly. The label has to be this red exactly when it shows
            // the cut message, and in no other case (see 265).
            red = form->Room(c.line)->palette().color(QPalette::WindowText) == QColor(0xb0, 0, 0);
            // A valid age keeps OK from being refused, so the only message boxes counted would
            // come from the entry itself.
            form->Edit(kAgeLine)->setText(QStringLiteral("30"));
        });
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(room, c.room);
        EXPECT_EQ(red, c.room == cut);
        const std::vector<std::string> lines = RemarksLines(state);
        ASSERT_EQ(lines.size(), std::size_t(kRemarkLines));
        // What the field showed must be byte for byte what the file got, after conversion to
        // Shift-JIS. The file line must also be no longer than kRemarkBytes.
        EXPECT_EQ(lines[static_cast<std::size_t>(c.line - 1)], sjis::FromUtf8(c.after.toStdString()));
        EXPECT_LE(lines[static_cast<std::size_t>(c.line - 1)].size(), std::size_t(kRemarkBytes));
    }
}

// Tab goes from field to field and on to OK; the labels beside the fields
// never take the focus. Each remarks field has its label, the age none.
TEST_F(RecordFormsTest, TabOrderPassesTheRoomLabels)
{
    RunState state;
    NewSubject(state, "tab");
    QStringList order;
    QStringList rooms;
    ShowRecordOnce(state, [&](TfrmRecFile* form) {
        // Focus and Tab handling only work reliably once the window is active, so the test waits
        // for that before starting.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        form->Edit(1)->setFocus();
        // kRemarkLines + 2 Tab presses cover every field plus the two buttons. The widget name is
        // recorded before each press, so the last press, made from btnCancel, is not checked.
        for (int i = 0; i < kRemarkLines + 2; ++i) {
            QWidget* focused = form->focusWidget();
            ASSERT_NE(focused, nullptr);
            order << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        for (int line = 1; line <= kRemarkLines; ++line) {
            QLabel* room = form->Room(line);
            // Room() gives null for a field that has no label, written down as "-". Every label
            // that does exist must never take the focus.
            rooms << (room ? room->text() : QStringLiteral("-"));
            if (room) {
                EXPECT_EQ(room->focusPolicy(), Qt::NoFocus);
            }
        }
        form->Edit(kAgeLine)->setText(QStringLiteral("30"));
    });
    QStringList expected;
    for (int line = 1; line <= kRemarkLines; ++line)
        expected << QStringLiteral("Edit%1").arg(line);
    expected << "btnOK" << "btnCancel";
    EXPECT_EQ(order, expected);
    // Before anything is typed, every remarks field shows the full 80 bytes, or 40 full-width
    // characters.
    QStringList expectedRooms(kRemarkLines, QStringLiteral("残り 80 バイト（全角 40 字）"));
    expectedRooms[kAgeLine - 1] = QStringLiteral("-");
    EXPECT_EQ(rooms, expectedRooms);
}

TEST_F(RecordFormsTest, EnterMovesOnInsteadOfClosing)
{
    RunState state;
    NewSubject(state, "enter");
    bool stillOpen = false;
    bool onAge = false;
    ShowRecordOnce(state, [&](TfrmRecFile* form) {
        form->Edit(1)->setFocus();
        QTest::keyClicks(form->Edit(1), QStringLiteral("Hanako"));
        // Return on field 1 has to move the focus to the age field without closing the form. The
        // age is then typed there and accepted.
        QTest::keyClick(form->Edit(1), Qt::Key_Return);
        stillOpen = form->isVisible();
        onAge = form->focusWidget() == form->Edit(kAgeLine);
        QTest::keyClicks(form->Edit(kAgeLine), QStringLiteral("20"));
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(onAge);
    EXPECT_EQ(state.Age, 20);
}

TEST_F(RecordFormsTest, CharacterOutsideShiftJisKeepsTheFormOpen)
{
    RunState state;
    NewSubject(state, "emoji");
    QStringList messages;
    // okClicks counts the times the handler reaches the form, which stays open after a refused OK.
    int okClicks = 0;
    ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            driver.Click(box->button(QMessageBox::Ok));
        } else if (auto* form = qobject_cast<TfrmRecFile*>(modal)) {
            if (okClicks == 0) {
                // The emoji has no Shift-JIS code. OK is refused with a message naming the 氏名
                // field, and the form stays open with the text as it was typed.
                form->Edit(1)->setText(QStringLiteral("花子 \U0001F600"));
                form->Edit(kAgeLine)->setText(QStringLiteral("30"));
            } else {
                EXPECT_TRUE(form->isVisible());  // still there, text as typed
                EXPECT_EQ(form->Edit(1)->text(), QStringLiteral("花子 \U0001F600"));
                form->Edit(1)->setText(QStringLiteral("花子"));
            }
            ++okClicks;
            driver.Click(form->btnOK);
        }
    });
    ShowRecordForm(state, nullptr);
    // Two OK clicks: the refused one, then the one after the text was replaced.
    EXPECT_EQ(okClicks, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("氏名"))) << messages[0].toStdString();
    EXPECT_EQ(state.Age, 30);
    const std::vector<std::string> lines = RemarksLines(state);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], sjis::FromUtf8("花子"));
}

TEST_F(RecordFormsTest, SexIsAskedUntilChosen)
{
    RunState state;
    QStringList messages;
    int showings = 0;
    bool noneAtFirst = false;
    ModalDriver driver;
    driver.Handle([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            driver.Click(box->button(QMessageBox::Ok));
        } else if (auto* form = qobject_cast<TfrmNewFile*>(modal)) {
            if (++showings == 1) {
                // The first showing has no sex chosen, and OK is clicked anyway. That must bring
                // exactly the one message and a second showing.
                noneAtFirst = form->ItemIndex() == -1;  // OK without a choice is refused
            } else {
                // The second radio button in the group gives "FEMALE".
                form->MaleOrFemale->findChildren<QRadioButton*>().at(1)->click();
            }
            driver.Click(form->btnOK);
        }
    });
    EXPECT_EQ(AskSex(state, nullptr), std::string("FEMALE"));
    EXPECT_TRUE(noneAtFirst);
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(messages, QStringList{QStringLiteral("男性か女性か、選択してください")});
}

// Escape and キャンセル take the examiner back without a subject: the sex
// question gives nothing, the record form writes nothing.
TEST_F(RecordFormsTest, EscapeAndCancelWriteNothing)
{
    const struct {
        const char* name;
        // Each case answers the sex question and fills valid fields first. That way the empty
        // result and the missing files can only come from the cancel.
        bool escape;  // else the キャンセル button
    } cases[] = {{"Escape", true}, {"キャンセル", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunState state;
        NewSubject(state, std::string("cancelled-") + (c.escape ? "esc" : "button"));
        {
            // Each driver lives in its own block, so its handler is gone before the next dialog
            // opens.
            ModalDriver driver;
            driver.Handle([&](QWidget* modal) {
                if (auto* form = qobject_cast<TfrmNewFile*>(modal)) {
                    form->MaleOrFemale->findChildren<QRadioButton*>().at(0)->click();
                    if (c.escape)
                        QTest::keyClick(form, Qt::Key_Escape);
                    else
                        driver.Click(form->btnCancel);
                }
            });
            EXPECT_EQ(AskSex(state, nullptr), std::nullopt);
        }
        {
            ModalDriver driver;
            driver.Handle([&](QWidget* modal) {
                if (auto* form = qobject_cast<TfrmRecFile*>(modal)) {
                    form->Edit(1)->setText(QStringLiteral("山田 太郎"));
                    form->Edit(kAgeLine)->setText(QStringLiteral("30"));
                    if (c.escape)
                        QTest::keyClick(form->Edit(1), Qt::Key_Escape);
                    else
                        driver.Click(form->btnCancel);
                }
            });
            EXPECT_FALSE(ShowRecordForm(state, nullptr));
        }
        // Neither the remarks file nor the answer file may exist. Remarks and Age keep their
        // starting values.
        EXPECT_FALSE(common::FileExists(RemarksPath(state.BasePath)));
        EXPECT_FALSE(common::FileExists(AnswerPath(state.BasePath)));
        EXPECT_EQ(state.Remarks[kNameLine], "");
        EXPECT_EQ(state.Age, -1);
    }
}

TEST_F(RecordFormsTest, OldFileNoticeClosesItself)
{
    RunState state;
    // No driver is installed; the notice has to close itself, and afterwards no modal widget may
    // be left active.
    ShowOldFileNotice(state, nullptr);  // returns without any click
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace varenta::forms
