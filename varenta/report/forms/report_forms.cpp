/*
 * Entry points that run the report windows modally and route their failure messages. The short
 * forms of ShowProfile and ShowPreview only fill in defaults (no sink, the default placement file)
 * and forward to the full forms. Wherever a MessageSink is given it receives the text; otherwise
 * the text goes to a message box. OrdinaryCursors is a scope guard that empties the application's
 * override-cursor stack and rebuilds it on destruction.
 */
#include "report_forms.h"

#include "form_support.h"
#include "preview_placement.h"
#include "print_image_form.h"
#include "profile_form.h"
#include "work_files.h"

#include <QApplication>
#include <QCursor>
#include <vector>

namespace varenta::forms {

namespace {

// The run shows the hourglass while it works; the examiner reads and edits
// the preview with the ordinary cursors, and the hourglass returns after.
class OrdinaryCursors {
public:
    OrdinaryCursors()
    {
        // Qt keeps override cursors as a stack and one restore pops only the top, so the loop
        // saves and pops each one; two nested hourglasses are both saved.
        while (const QCursor* cursor = QApplication::overrideCursor()) {
            saved_.push_back(*cursor);
            QApplication::restoreOverrideCursor();
        }
    }
    ~OrdinaryCursors()
    {
        // Pushed back in reverse, so the cursor saved last (the bottom one) goes first and the
        // stack ends in its former order.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            QApplication::setOverrideCursor(*it);
    }
    // Not copyable, so the saved stack is rebuilt exactly once.
    OrdinaryCursors(const OrdinaryCursors&) = delete;
    OrdinaryCursors& operator=(const OrdinaryCursors&) = delete;

private:
    std::vector<QCursor> saved_;
};

}  // namespace

void ShowProfile(RunState& state, QWidget* parent)
{
    ShowProfile(state, parent, {});
}

void ShowProfile(RunState& state, QWidget* parent, const MessageSink& showMessage)
{
    TfrmProfile form(state, parent);
    form.exec();
    // Read after exec because drawing and saving happen while the dialog runs.
    if (!form.SaveFailure())
        return;
    if (showMessage)
        showMessage(*form.SaveFailure());
    else
        ShowMessageBox(parent, *form.SaveFailure());
}

void ShowPreview(RunState& state, QWidget* parent)
{
    ShowPreview(state, parent, PlacementFilePath());
}

void ShowPreview(RunState& state, QWidget* parent, const std::string& placementFile)
{
    TfrmPrintImage form(state, PreviewOptions{placementFile, {}}, parent);
    // Made after the form, so the hourglass stays while the form is built; destroyed before the
    // form, at the end of the scope.
    OrdinaryCursors cursors;
    form.exec();
}

void CleanUpAtStart(const RunState& state, const MessageSink& showMessage)
{
    // No window exists at start-up, so a message box here has no parent.
    TakeReportAndClearAway(state.BasePath, [&showMessage](const std::string& text) {
        if (showMessage)
            showMessage(text);
        else
            ShowMessageBox(nullptr, text);
    });
}

}  // namespace varenta::forms
