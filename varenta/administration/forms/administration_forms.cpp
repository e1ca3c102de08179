/*
 * Implements the administration entry points. Each one builds its form on the stack, runs it
 * modally and turns the result into a return value. The record form and the questionnaire work on
 * the shared RunState, while the two file notices only need a parent. Both file notices replace
 * the program caption with the title Varenta.EXE.
 */
#include "administration_forms.h"

#include "form_frame.h"
#include "new_file_form.h"
#include "old_file_form.h"
#include "questionnaire_forms.h"
#include "record_form.h"
#include "varenta/administration/administration_texts.h"
#include "varenta/administration/questionnaire.h"

namespace varenta::forms {

namespace {

// The caption of the two small notices about the subject's file.
const QString kFileNoticeCaption = QStringLiteral("Varenta.EXE");

}  // namespace

std::optional<std::string> AskSex(RunState&, QWidget* parent)
{
    TfrmNewFile form(parent);
    form.setWindowTitle(kFileNoticeCaption);
    // Loops until a sex is chosen. Accepting with no radio button checked (ItemIndex -1) shows
    // ChooseSexMessage and runs the form again; rejecting returns nothing.
    for (;;) {
        // The choice stays as it was when the form comes again.
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        switch (form.ItemIndex()) {
        case 0:
            return "MALE";
        case 1:
            return "FEMALE";
        default:
            admin::ShowMessageBox(parent, texts::ChooseSexMessage());
        }
    }
}

void ShowOldFileNotice(RunState&, QWidget* parent)
{
    TfrmOldFile form(parent);
    form.setWindowTitle(kFileNoticeCaption);
    form.exec();
}

bool ShowRecordForm(RunState& state, QWidget* parent)
{
    TfrmRecFile form(state, parent);
    // FormActivate fills the form before exec, and FormClose is called only after OK, never after
    // a cancel.
    form.FormActivate();
    if (form.exec() != QDialog::Accepted)
        return false;
    form.FormClose();
    return true;
}

void AdministerQuestionnaire(RunState& state, const ItemTexts& items, QWidget*)
{
    // The questionnaire's forms are built from the geometry in state.form, and Questionnaire
    // drives them until the end or a confirmed interruption.
    QuestionnaireForms ui(state.form);
    Questionnaire questionnaire(state, ui, items);
    questionnaire.AdministerQuestionnaire();
}

}  // namespace varenta::forms
