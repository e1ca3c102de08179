/*
 * Builds the subject record dialog: the file name and sex, then ten labelled line edits in remarks
 * order. Every edit except the age gets a byte validator and a label beside it showing the bytes
 * left. FormActivate must run before exec() to load the record into the fields. btnOKClick
 * converts the fields and hands them to AcceptRecord. FormClose then writes the remarks file from
 * the run state.
 */
#include "record_form.h"

#include "form_frame.h"
#include "record_fields.h"
#include "varenta/administration/administration_texts.h"
#include "varenta/administration/subject_record.h"
#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/core/subject_files.h"

#include "common/ini_file.h"
#include "common/text_file.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace varenta::forms {

namespace {

// Field labels in remarks order; the blanks (ordinary and full-width) line
// the two-character names up with the four-character ones.
const char* const kFieldLabels[kRemarkLines] = {
    "氏     名", "年  　齢", "実 施 日", "実 施 者", "住 　 所",
    "学 　 歴", "職 　 業", "婚姻状態", "兄弟姉妹", "主 症 状",
};

// Label numbers of the fields' captions on the form (Label2 for 氏名, then
// Label4 to Label12).
const int kLabelNumbers[kRemarkLines] = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

TfrmRecFile::TfrmRecFile(RunState& state, QWidget* parent)
    : QDialog(parent, admin::DialogWithoutCloseBox()), state_(state)
{
    setObjectName("frmRecFile");
    desktop::WithoutWindowButtons(*this);
    setWindowTitle(AppCaption());
    setFont(admin::GothicFont(admin::kFormFontPixels));

    Label13 = new QLabel(QStringLiteral("被験者の記録"), this);
    Label13->setObjectName("Label13");
    QFont titleFont = admin::GothicFont(20);
    titleFont.setBold(true);
    Label13->setFont(titleFont);

    auto* Label1 = new QLabel(QStringLiteral("ファイル："), this);
    Label1->setObjectName("Label1");
    lblfilename = new QLabel(this);
    lblfilename->setObjectName("lblfilename");
    auto* Label3 = new QLabel(QStringLiteral("性  別"), this);
    Label3->setObjectName("Label3");
    lblgender = new QLabel(this);
    lblgender->setObjectName("lblgender");

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblfilename, 0, 1, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(lblgender, 1, 1, 1, 2);
    // Grid rows 0 and 1 hold the file name and sex, so field line n sits on row n + 1.
    for (int line = 1; line <= kRemarkLines; ++line) {
        const std::size_t i = static_cast<std::size_t>(line - 1);
        auto* label = new QLabel(QString::fromUtf8(kFieldLabels[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(kLabelNumbers[i]));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(line));
        label->setBuddy(edit);
        edits_[i] = edit;
        const int row = line + 1;
        grid->addWidget(label, row, 0);
        if (line == kAgeLine) {
            // A short number typed with the keyboard as it is: no input
            // method here.
            edit->setMaxLength(kAgeMaxLength);
            // Parented to the edit, the validator is deleted along with it.
            edit->setValidator(new AgeDigitsValidator(edit));
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhPreferLatin);
            // Room for four zero digits plus a 16-pixel margin, since the age takes at most three
            // characters.
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
            auto* Label15 = new QLabel(QStringLiteral("歳"), this);
            Label15->setObjectName("Label15");
            auto* ageRow = new QHBoxLayout;
            ageRow->addWidget(edit);
            ageRow->addWidget(Label15);
            ageRow->addStretch(1);
            grid->addLayout(ageRow, row, 1, 1, 2);
        } else {
            grid->addWidget(edit, row, 1, 1, 2);
            // At most 80 Shift-JIS bytes, and how many are left beside it.
            // The label only tells: it takes no focus, Tab goes from field
            // to field.
            auto* validator = new SjisFieldValidator(kRemarkBytes, edit);
            edit->setValidator(validator);
            auto* room = new QLabel(this);
            room->setObjectName(QStringLiteral("lblRoom%1").arg(line));
            room->setFocusPolicy(Qt::NoFocus);
            room->setTextInteractionFlags(Qt::NoTextInteraction);
            room->setToolTip(FromSjis(texts::RecordFieldRuleText()));
            // As wide as its widest text, so that the fields never move.
            const QString full = FromSjis(texts::RecordFieldFullText());
            const QFontMetrics metrics = room->fontMetrics();
            room->setMinimumWidth(
                std::max(metrics.horizontalAdvance(FromSjis(texts::RecordRoomText(kRemarkBytes))),
                         metrics.horizontalAdvance(full)));
            rooms_[i] = room;
            // Recolours the room label and sets its text. A cut shows the full text in dark red;
            // otherwise it shows the bytes left, computed from the current text. With the 80-byte
            // limit, "山田" takes 4 bytes, so 76 are left. Captures i and full by value, because the
            // lambda outlives this loop iteration.
            auto show = [this, i, full](bool cut) {
                QLabel* label = rooms_[i];
                QPalette palette = label->palette();
                const QColor usual = this->palette().color(QPalette::WindowText);
                palette.setColor(QPalette::WindowText, cut ? QColor(0xb0, 0, 0) : usual);
                label->setPalette(palette);
                const int left = kRemarkBytes - SjisByteCount(edits_[i]->text());
                label->setText(cut ? full : FromSjis(texts::RecordRoomText(left)));
            };
            // Cut is emitted during validation, before the text changes. The textChanged that
            // follows would otherwise turn the label back, so it asks ShowsCut whether the cut
            // text is still the one on show.
            connect(edit, &QLineEdit::textChanged, this,
                    [show, validator] { show(validator->ShowsCut()); });
            connect(validator, &SjisFieldValidator::Cut, this, [show] { show(true); });
            // Fills the label before any change arrives.
            show(false);
            grid->addWidget(room, row, 3);
        }
    }
    // Only column 2 stretches, so the edits widen while the caption and room columns keep their
    // widths.
    grid->setColumnStretch(2, 1);

    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                            QStringLiteral("OK"), this);
    btnOK->setObjectName("btnOK");
    // Neither flag is set, so QDialog never presses OK on Enter. Enter goes to keyPressEvent
    // instead.
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmRecFile::btnOKClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    btnCancel = admin::AddCancelButton(*this, *buttons, "btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label13, 0, Qt::AlignHCenter);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    admin::PlaceFromFormSettings(*this, state_.form);
}

QLineEdit* TfrmRecFile::Edit(int line) const
{
    if (line < 1 || line > kRemarkLines)
        return nullptr;
    return edits_[static_cast<std::size_t>(line - 1)];
}

QLabel* TfrmRecFile::Room(int line) const
{
    if (line < 1 || line > kRemarkLines)
        return nullptr;
    return rooms_[static_cast<std::size_t>(line - 1)];
}

void TfrmRecFile::FormActivate()
{
    // LoadRecord fills state_.Remarks, which is indexed from 1 like the edits.
    LoadRecord(state_);
    lblfilename->setText(QFile::decodeName(common::FileNameOf(state_.BasePath).c_str()));
    lblgender->setText(FromSjis(state_.Sex));
    for (int line = 1; line <= kRemarkLines; ++line)
        Edit(line)->setText(FromSjis(state_.Remarks[line]));

    // Straight to the age when the record is there but its age was refused.
    QLineEdit* first = Edit(1);
    // An empty name marks a record not yet entered, and that case starts at the first field.
    if (!state_.Remarks[kNameLine].empty() && !common::ParseWholeNumber(state_.Remarks[kAgeLine]))
        first = Edit(kAgeLine);
    first->setFocus();
}

void TfrmRecFile::btnOKClick()
{
    RecordFields fields;
    for (int line = 1; line <= kRemarkLines; ++line) {
        // A failed conversion stops at the first such line, so earlier lines are not stored
        // either.
        std::optional<std::string> field = ToSjis(Edit(line)->text());
        if (!field) {
            // Cannot be stored in the remarks file: say where, keep the form.
            admin::ShowMessageBox(this, texts::UnstorableFieldMessage(line));
            Edit(line)->setFocus();
            return;
        }
        fields[static_cast<std::size_t>(line - 1)] = std::move(*field);
    }
    // The dialog closes after every outcome of AcceptRecord, including the two age messages.
    switch (AcceptRecord(state_, fields)) {
    case AgeEntry::Accepted:
        break;
    case AgeEntry::Empty:
        admin::ShowMessageBox(this, texts::EnterAgeMessage());
        Edit(kAgeLine)->setFocus();
        break;
    case AgeEntry::NotANumber:
        admin::ShowMessageBox(this, texts::AgeNotNumberMessage());
        Edit(kAgeLine)->setFocus();
        break;
    }
    accept();
}

void TfrmRecFile::FormClose()
{
    WriteRemarksFile(state_);
}

void TfrmRecFile::closeEvent(QCloseEvent* event)
{
    // Ignoring the event leaves the Cancel button and Escape as the only ways to reject the
    // dialog.
    event->ignore();
}

void TfrmRecFile::keyPressEvent(QKeyEvent* event)
{
    // The fields pass Enter on to the form: it moves to the next field, and
    // only presses OK when OK has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // focusNextChild also moves from the last edit to the buttons, so Enter reaches OK only
        // after passing every field.
        if (focusWidget() == btnOK)
            btnOK->click();
        else
            focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace varenta::forms
