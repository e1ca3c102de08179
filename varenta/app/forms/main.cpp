// varenta: the questionnaire program. No command-line arguments are used;
// a hand-off file "CARD.$$$" in the current directory starts a run by itself.
// "varenta --version" prints the version and ends.
#include "common/core_dumps.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/out_of_memory.h"
#include "common/program_files.h"
#include "common/text_file.h"
#include "varenta/desktop/desktop.h"
#include "main_form.h"
#include "varenta/desktop/qt_setup.h"
#include "varenta/report/forms/report_forms.h"
#include "varenta/core/exit_status.h"
#include "varenta/core/run_state.h"
#include "varenta/core/settings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Whether this run will show no window at all. An unattended run asks no
// question and writes every message to standard error; the one window it
// shows is the profile, with [Setup] graphic "ON" (read as the main form
// reads it: defaults when the file cannot be read).
bool ShowsNoWindow(bool unattended, const std::string& configFile)
{
    if (!unattended)
        return false;
    common::IniFile ini;
    try {
        ini = common::IniFile::Load(configFile);
    } catch (const common::IoError&) {
    }
    varenta::RunState settingsOnly;
    varenta::ReadSettings(settingsOnly, ini);
    return settingsOnly.settings.graphic != varenta::Switch::On;
}

}  // namespace

int main(int argc, char** argv)
{
    common::KeepCoreDumpsOff();
    common::EndOnOutOfMemory("varenta");
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("varenta %s\n", common::VarentaVersion());
        return 0;
    }
    varenta::RunState state;  // start values; StartDate and StartTime now
    const std::string data = common::ProgramDataDirectory();
    varenta::forms::ProgramSetup setup;
    setup.configFile = varenta::ConfigFileOfThisRun();
    setup.itemFile = varenta::ItemFilePath(data);
    setup.helpFile = varenta::HelpFilePath(data);
    // Set to "1" by sheetrun when it reads cards with nobody at the screen;
    // any other value (empty, "0") is an attended run.
    const char* unattended = std::getenv("VARENTA_UNATTENDED");
    setup.unattended = unattended != nullptr && std::string_view(unattended) == "1";
    // A run that shows no window needs no display: connecting to the
    // desktop's display server (X with its keyboard map and GL, or Wayland)
    // costs more than the rest of a card's run, so such a run draws, if at
    // all, only its PDF and print job, on Qt's offscreen platform. It then
    // also runs where there is no display (over ssh, on a batch host). A
    // platform named in QT_QPA_PLATFORM stays.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((platform == nullptr || *platform == '\0') && ShowsNoWindow(setup.unattended, setup.configFile))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varenta"));
    varenta::forms::InstallQtJapanese(app);
    varenta::forms::desktop::UseUiFont();

    const char* skipQueue = std::getenv(varenta::kSkipPrintQueueVariable);
    setup.skipPrintQueue = skipQueue != nullptr && std::string_view(skipQueue) == "1";

    varenta::forms::TfrmMain mainForm(state, setup);
    QObject::connect(&mainForm, &varenta::forms::TfrmMain::ProgramEnds, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    varenta::forms::CleanUpAtStart(state, [&](const std::string& text) { mainForm.Notify(text); });
    mainForm.Start();
    const int status = app.exec();
    varenta::forms::ReleaseFontConfigurationBeforeExit();
    // 0 only when the run did what was asked; 1 after any failure message.
    return status != 0 ? status : mainForm.ExitStatus();
}
