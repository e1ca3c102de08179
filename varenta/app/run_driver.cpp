#include "run_driver.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "varenta/interpretation/chkcode.h"
#include "varenta/interpretation/chkrule.h"
#include "varenta/interpretation/messlib.h"
#include "varenta/pipeline/score_subject.h"
#include "varenta/report/face_sheet.h"
#include "varenta/report/profile_chart.h"
#include "varenta/report/report_channel.h"
#include "varenta/report/score_output.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"

#include "common/sjis.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <sys/stat.h>

namespace varenta {

std::string BasePathFromTypedName(const std::string& typedName, std::string& dataDirectory)
{
    std::size_t slash = typedName.rfind('/');
    std::string fileName = slash == std::string::npos ? typedName : typedName.substr(slash + 1);
    if (fileName.empty())
        return {};
    if (slash != std::string::npos)
        dataDirectory = slash == 0 ? "/" : typedName.substr(0, slash);
    std::size_t dot = fileName.rfind('.');
    if (dot != std::string::npos && dot > 0)
        fileName.erase(dot);
    return common::JoinPath(dataDirectory, fileName);
}

RunDriver::RunDriver(RunState& state, DriverUi& ui, std::string itemFilePath,
                     std::string handOffPath)
    : state_(state), ui_(ui), itemFilePath_(std::move(itemFilePath)),
      handOffPath_(std::move(handOffPath))
{
}

void RunDriver::ReadTemporaryFile()
{
    state_.HandOff = false;
    struct stat st {};
    if (::lstat(handOffPath_.c_str(), &st) != 0)
        return;  // no hand-off file: an interactive run
    // Whatever is found under the name is taken once: a file is deleted as
    // soon as it has been read, or found unreadable, so that a bad one
    // cannot stop every later start. (A directory of that name is reported
    // and left alone.)
    std::exception_ptr failure;
    try {
        // Only a regular file is read, never through a link and never
        // waiting on a pipe of that name (subject_files.h).
        state_.BasePath = ReadHandOffBasePath(handOffPath_);
        state_.HandOff = true;
    } catch (const common::IoError&) {
        failure = std::current_exception();
    } catch (const common::InputError&) {
        failure = std::current_exception();
    }
    if (!S_ISDIR(st.st_mode)) {
        try {
            common::RemoveFile(handOffPath_);
        } catch (const common::IoError&) {
            if (!failure)
                throw;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    ReadRemarksInto(state_);
    // The number that the age line begins with; whether the whole line is a valid
    // age is decided by ReadRemarksFile when the run goes on.
    const std::string& line = state_.Remarks[kAgeLine];
    std::size_t end = line.find_first_not_of(' ');
    if (end != std::string::npos && (line[end] == '+' || line[end] == '-'))
        ++end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    if (auto age = common::ParseWholeNumber(line.substr(0, end)))
        state_.Age = *age;
}

ShowResult RunDriver::ShowSequence()
{
    // A hand-off file belongs to the reading run that holds the working
    // directory: another one's card is neither read nor removed.
    struct stat st {};
    if (::lstat(handOffPath_.c_str(), &st) == 0) {
        const std::string directory = common::DirectoryOf(handOffPath_);
        if (workLock_.TakeHandedOn(directory) == WorkDirectoryLock::Outcome::kInUse) {
            ui_.ShowMessage(messages::WorkDirectoryInUse(DirectoryForMessages(directory)));
            return unattended_ ? ShowResult::Failed : ShowResult::Interactive;
        }
    }
    try {
        ReadTemporaryFile();
    } catch (const std::exception& e) {
        ui_.ShowMessage(messages::DescribeFailure(e));
        // Nobody is there to press OK: the run ends here.
        if (unattended_)
            return ShowResult::Failed;
        // The main form stays open with the hand-off state as far as it got;
        // OK then runs the hand-off sequence and stops at the remarks file.
        return ShowResult::Interactive;
    }
    if (state_.HandOff)
        return ShowResult::HandOffRun;
    if (unattended_) {
        ui_.ShowMessage(messages::NoHandOffFile(common::FileNameOf(handOffPath_)));
        return ShowResult::Failed;
    }
    return ShowResult::Interactive;
}

RunDriver::RunEnd RunDriver::ResolveFileName()
{
    if (!state_.HandOff) {
        std::string directory = state_.DataDirectory;
        std::string basePath = BasePathFromTypedName(state_.TypedName, directory);
        if (basePath.empty())
            return messages::EmptyFileName();
        state_.DataDirectory = directory;
        state_.BasePath = basePath;
    }
    const std::string answerPath = AnswerPath(state_.BasePath);
    // Whether the name can be made is tried only where nothing stands under
    // it: something that is not a regular file (a FIFO, a link) is left to
    // the reading, which names it.
    struct stat st {};
    if (::lstat(answerPath.c_str(), &st) != 0) {
        try {
            common::CreateEmptyFile(answerPath);
            common::RemoveFile(answerPath);
        } catch (const common::IoError&) {
            return messages::BadFileName();
        }
    }
    return std::nullopt;
}

RunDriver::RunEnd RunDriver::LoadAnswers()
{
    if (common::FileExists(AnswerPath(state_.BasePath))) {
        if (!state_.HandOff)
            ui_.ShowOldFileNotice(state_);
        LoadAnswerFile(state_);
    } else if (unattended_) {
        // A new subject's sex is asked; with nobody at the screen the
        // question would wait for ever.
        return messages::NoAnswerFileToScore(AnswerPath(state_.BasePath));
    } else {
        std::optional<std::string> sex = ui_.AskSex(state_);
        if (!sex) {
            cancelled_ = true;
            return std::nullopt;
        }
        state_.Sex = std::move(*sex);
        state_.CurrentItem = 0;
    }
    return std::nullopt;
}

void RunDriver::LoadItems()
{
    items_ = LoadItemFile(itemFilePath_);
}

RunDriver::RunEnd RunDriver::ReadRemarksFile()
{
    try {
        ReadRemarksInto(state_);
    } catch (const common::IoError& failure) {
        return messages::WithReason(messages::UnreadableRemarks(), failure);
    }
    auto age = common::ParseWholeNumber(state_.Remarks[kAgeLine]);
    if (!age) {
        const common::ContentError badAge(messages::content::kRemarksFile, RemarksPath(state_.BasePath), kAgeLine,
                                          messages::content::kAgeNotANumber);
        return messages::UnreadableRemarks() + "\n" + messages::DescribeFailure(badAge);
    }
    state_.Age = *age;
    return std::nullopt;
}

RunOutcome RunDriver::cancel()
{
    // What this attempt read or was given of the subject is forgotten, so
    // that another name typed next does not meet this subject's record.
    state_.Sex.clear();
    state_.Age = -1;
    state_.CurrentItem = 0;
    for (int i = 1; i <= kItemCount; ++i)
        state_.Answers[i] = 0;
    for (int line = 1; line <= kRemarkLines; ++line)
        state_.Remarks[line].clear();
    noWayBack_ = false;
    return RunOutcome::Cancelled;
}

RunOutcome RunDriver::OkSequence()
{
    try {
        if (auto end = ResolveFileName())
            return endWith(*end);
        cancelled_ = false;
        if (auto end = LoadAnswers())
            return endWith(*end);
        if (cancelled_)
            return cancel();
        SelectOutputTarget(state_, ui_.PrinterItem());
        LoadItems();
        if (state_.HandOff) {
            if (auto end = ReadRemarksFile())
                return endWith(*end);
        } else {
            ui_.HideMainForm();
            noWayBack_ = true;
            do {
                if (!ui_.ShowRecordForm(state_))
                    return cancel();
            } while (state_.Age < 0);
            if (state_.CurrentItem < kItemCount) {
                ui_.AdministerQuestionnaire(state_, items_);
                return RunOutcome::ProgramEnds;
            }
            if (!state_.settings.ai)
                return RunOutcome::ProgramEnds;
        }
        scoreAndReport();
        return RunOutcome::ReportDone;
    } catch (const std::exception& failure) {
        // A failed file operation or bad file content. Before the main form
        // is hidden and before the report is begun, the examiner can correct
        // and press OK again. Later there is nothing to return to (and a
        // hand-off run has nobody to press OK), so the program ends; what
        // was written stays.
        ui_.SetBusy(false);
        ui_.ShowMessage(messages::DescribeFailure(failure));
        if (noWayBack_ || state_.HandOff || unattended_)
            return RunOutcome::Failed;
        return RunOutcome::Abandoned;
    }
}

RunOutcome RunDriver::endWith(const std::string& message)
{
    ui_.SetBusy(false);
    ui_.ShowMessage(message);
    return RunOutcome::Failed;
}

void RunDriver::scoreAndReport()
{
    noWayBack_ = true;
    ui_.SetBusy(true);
    ScoreSubject(state_);
    OpenReport(state_);
    PrintFaceSheet(state_);
    RunRules(state_);
    ClassifyType(state_);
    if (state_.settings.graphic == Switch::Off || state_.OutputTarget == ReportTarget::Preview)
        PrintProfileChart(state_);
    if (state_.settings.graphic == Switch::On)
        ui_.ShowProfile(state_);
    WriteInterpretation(state_);
    OutputScores(state_);
    CloseReport(state_);
    if (state_.OutputTarget == ReportTarget::Printer)
        ui_.PrintReport(state_);
    else
        ui_.ShowPreview(state_);
    ui_.SetBusy(false);
}

}  // namespace varenta
