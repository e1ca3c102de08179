#pragma once
// The fixed sequence that takes one subject from a typed file name to a
// finished report (or to a saved questionnaire).
//
// Nothing here ends the process: every path returns a RunOutcome that the
// program's top turns into the end of the program, or into a main form that
// stays usable.
#include "varenta/app/driver_ui.h"
#include "varenta/core/run_state.h"
#include "varenta/core/subject_files.h"
#include "varenta/core/work_lock.h"

#include <optional>
#include <string>

namespace varenta {

// How the OK sequence ended. The program's exit status follows from it:
// 0 for ProgramEnds and ReportDone (the run did what was asked), 1 for
// Failed, and 1 when the program is closed after an Abandoned run.
enum class RunOutcome {
    // The run did its work and ends without closing the main form: after
    // the questionnaire was saved, or with ai off. [Form] is not written.
    ProgramEnds,
    // The report was produced; the main form closes (and writes [Form]).
    ReportDone,
    // A failure was reported while the main form was still shown in an
    // interactive run; it stays usable and OK can be pressed again. (A
    // hand-off run has nobody to press OK: its failures end the program.)
    Abandoned,
    // A failure was reported and the program ends ([Form] is not written).
    Failed,
    // The examiner cancelled the sex question or the record form: nothing
    // was written, the main form is shown again and OK can be pressed
    // again. The exit status stays as it was.
    Cancelled,
};

// What the show sequence leaves to the main form.
enum class ShowResult {
    // The examiner works with the form (no hand-off file, or an attended
    // run whose hand-off failed: the message was shown and the form stays;
    // with the hand-off state set, OK runs the hand-off sequence).
    Interactive,
    // A hand-off run: OK must be pressed at once.
    HandOffRun,
    // An unattended start that cannot go on (no usable hand-off file, or
    // the subject's remarks could not be read): the message was shown and
    // the program ends with a failure.
    Failed,
};

class RunDriver {
public:
    RunDriver(RunState& state, DriverUi& ui, std::string itemFilePath,
              std::string handOffPath = std::string(kHandOffFile));

    // Unattended: started by the card reader front-end with nobody at the
    // screen. Every failure then ends the program, nothing asks a question,
    // and a start without a hand-off file ends at once.
    void SetUnattended(bool unattended) { unattended_ = unattended; }

    // The show sequence.
    ShowResult ShowSequence();

    // The OK sequence.
    RunOutcome OkSequence();

private:
    // The message that ends the run at a step, or nothing when it goes on.
    using RunEnd = std::optional<std::string>;

    // Steps of the show and OK sequences. A failed file operation or bad
    // content is thrown; a step that ends the run with a message of its own
    // returns it.
    void ReadTemporaryFile();
    RunEnd ResolveFileName();
    // Sets cancelled_ when the examiner cancels the sex question.
    RunEnd LoadAnswers();
    void LoadItems();
    RunEnd ReadRemarksFile();
    void scoreAndReport();
    RunOutcome endWith(const std::string& message);
    // After a cancel: the next OK starts from a clean subject.
    RunOutcome cancel();

    RunState& state_;
    bool cancelled_ = false;
    DriverUi& ui_;
    std::string itemFilePath_;
    std::string handOffPath_;
    ItemTexts items_;
    bool noWayBack_ = false;
    bool unattended_ = false;
    // Held from the hand-off file's read to the program's end, so that no
    // reading run starts in the working directory meanwhile.
    WorkDirectoryLock workLock_;
};

// BasePath from a typed name (Linux paths: "/" separates directories) and
// the current data directory; updates dataDirectory when the typed name has
// a directory part. Returns an empty string when the file-name part is empty.
std::string BasePathFromTypedName(const std::string& typedName, std::string& dataDirectory);

}  // namespace varenta
