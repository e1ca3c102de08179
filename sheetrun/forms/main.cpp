// sheetrun: reads a stack of answer cards and hands every accepted card to
// varenta.
//
//   sheetrun            the window; OK starts a reading run
//   sheetrun --start    unattended: the run starts at once, messages go to
//                       standard error, and the exit status tells how the
//                       run ended (0 end of the stack, 1 card rejected,
//                       file not written, a card's report failed, a card
//                       set aside, or the working directory held by another
//                       run, 2 reader not opened or not set up, 3 reader
//                       failure during the run)
//   sheetrun --images DIR [--start]
//                       reads the scanned pages of the folder DIR (in
//                       file-name order, each page one card) instead of
//                       the reader; unattended with --start
//   sheetrun --scanner DEVICE [--scanner-option NAME=VALUE]... [--start]
//                       reads the pages of a SANE scanner's feeder (such
//                       as "test:0" or what scanimage -L names), or of a
//                       flatbed one sheet per scan; NAME=VALUE sets one of
//                       the backend's string options (pnm's "filename")
//   sheetrun --blank-card FILE.pdf
//                       writes the printable answer card (A4) and ends
// The reader is the USB one (found through MARKLINK_USB_PATH as in every
// Marklink program) or the serial port named in [Reader] port of
// varenta.ini. varenta.ini and sheetrun.ini are read beside the executable,
// or, installed, in the user's configuration folder; the card geometry
// lies in the data directory (common/program_files.h).
//   sheetrun --version  prints the version and ends
#include "common/core_dumps.h"
#include "common/out_of_memory.h"
#include "common/program_files.h"
#include "common/text_file.h"
#include "common/errors.h"
#include "sheetrun/messages.h"
#include "sheetrun/process.h"
#include "common/sjis.h"
#include "sheetrun/scan/blank_card.h"
#include "sheetrun/scan/scan_module.h"
#include "sheetrun/settings.h"
#include "varenta/core/messages.h"
#include "varenta/core/settings.h"
#include "varenta/desktop/desktop.h"
#include "sheetrun_form.h"
#include "varenta/desktop/qt_setup.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The printable card from the geometry in the data directory (read by the
// scan module).
int WriteBlankCard(const std::string& executableDirectory, const std::string& dataDirectory, const std::string& pdf)
{
    std::string problem, modulePath;
    const sheetrun::scan::ScanModule* module =
        sheetrun::scan::LoadScanModule(executableDirectory, problem, modulePath);
    if (!module) {
        std::fprintf(stderr, "sheetrun: %s\n",
                     sjis::ToUtf8Lenient(sheetrun::messages::ScanModuleNotLoaded(problem, modulePath)).c_str());
        return 1;
    }
    try {
        sheetrun::scan::WriteBlankCard(module->loadGeometry(sheetrun::scan::GeometryPath(dataDirectory)), pdf);
        return 0;
    } catch (const common::ContentError& e) {
        std::fprintf(stderr, "sheetrun: %s\n",
                     sheetrun::messages::CardLayoutUnusable(e.kind(), e.problem(), e.path()).c_str());
    } catch (const common::IoError& e) {
        std::fprintf(stderr, "sheetrun: %s\n",
                     varenta::messages::CannotCreateFileNamed(common::ErrorReason(e.error()), e.path()).c_str());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    common::KeepCoreDumpsOff();
    common::EndOnOutOfMemory("sheetrun");
    bool start = false;
    std::string blankCard;
    std::string images;
    std::string scanner;
    std::vector<sheetrun::scan::ScannerOption> scannerOptions;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--start") == 0) {
            start = true;
        } else if (std::strcmp(argv[i], "--images") == 0 && i + 1 < argc) {
            images = argv[++i];
        } else if (std::strcmp(argv[i], "--scanner") == 0 && i + 1 < argc) {
            scanner = argv[++i];
        } else if (std::strcmp(argv[i], "--scanner-option") == 0 && i + 1 < argc) {
            const std::string option = argv[++i];
            const auto equals = option.find('=');
            scannerOptions.push_back({option.substr(0, equals),
                                      equals == std::string::npos ? std::string() : option.substr(equals + 1)});
        } else if (std::strcmp(argv[i], "--blank-card") == 0 && i + 1 < argc) {
            blankCard = argv[++i];
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("sheetrun %s\n", common::VarentaVersion());
            return 0;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(sheetrun::messages::kUsage, stdout);
            return 0;
        }
    }
    // The card needs fonts, not a screen: it is written on a machine
    // without a display as well.
    if (!blankCard.empty() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    varenta::RunState state;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sheetrun"));
    varenta::forms::InstallQtJapanese(app);
    varenta::forms::desktop::UseUiFont();

    const std::string dir = common::ExecutableDirectory();
    const std::string data = common::ProgramDataDirectory(dir);
    if (!blankCard.empty())
        return WriteBlankCard(dir, data, blankCard);
    sheetrun::forms::ProgramPaths paths;
    paths.varentaConfig = varenta::ConfigFileOfThisRun();
    paths.ownConfig = sheetrun::OwnConfigFileOfThisRun();
    paths.varentaProgram = sheetrun::VarentaProgram(dir);
    paths.helpFile = varenta::HelpFilePath(data);
    paths.scanGeometry = sheetrun::scan::GeometryPath(data);
    paths.scanner = scanner;
    paths.scannerOptions = scannerOptions;

    sheetrun::forms::TfrmSheetrun form(state, paths, start);
    if (!images.empty())
        form.SetImagesFolder(images);
    form.show();
    if (start)
        QTimer::singleShot(0, &form, &sheetrun::forms::TfrmSheetrun::btnOKClick);
    return app.exec();
}
