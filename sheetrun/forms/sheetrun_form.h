#pragma once
// TfrmSheetrun: the card reader's window. OK starts a reading run; the
// list shows the image of the card just read.
//
// Unattended mode (sheetrun --start): no modal box waits for anyone; every
// message goes to standard error (UTF-8) and to the list, the run starts
// as soon as the window is shown, and the program ends with the run's exit
// status (see ExitStatus). Each Varenta started then gets
// VARENTA_UNATTENDED=1 in its environment.
//
// Decisions:
// - [Form] geometry is written to sheetrun.ini whenever the program ends:
//   when the window is closed, and at the end of an unattended run.
// - An attended run leaves the window as it stands when it ends: the card
//   list with every message of the run, and the summary of what became of
//   the cards in place of the prompt; OK stays off, and the program ends,
//   with the run's exit status, when the examiner closes the window.
//   While the run goes on, the prompt line says which card is being read
//   ("2 枚目を読み取り中").
// - Every message of a run is also added to the list (attended, besides
//   its box).
// - A scanner without a feeder asks for each next sheet (［読み取り］ /
//   ［終了］, Escape ends).
// - A card whose varenta failed is listed under the card image and on
//   standard error, attended or not, without a box: the stack goes on. The
//   list of such cards is shown once when the run ends.
// - While a reading run goes on, OK is disabled and the cursor is busy
//   (the ordinary cursor comes back while a message box waits).
// - With a folder of scans (sheetrun --images DIR, or chosen with the
//   folder button) OK reads its pages instead of the reader. A scanned card
//   with uncertain cells opens the review window before it is decoded;
//   unattended, it is listed and not written.
// - A card whose number holds another subject's files asks 上書きする /
//   読み飛ばす (読み飛ばす is the default button and Escape); unattended it
//   is set aside without asking.
#include "sheetrun/reading_run.h"
#include "sheetrun/scan/sane_source.h"
#include "sheetrun/settings.h"
#include "varenta/core/run_state.h"
#include "varenta/core/subject_files.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace sheetrun::forms {

struct ProgramPaths {
    std::string varentaConfig;
    std::string ownConfig;
    std::string handOffFile{varenta::kHandOffFile};
    std::string varentaProgram;  // see VarentaProgram
    // A folder of scanned cards to read instead of the reader ("" the
    // reader), and the card geometry its pages are read with.
    std::string imagesFolder;
    std::string scanGeometry;
    // A SANE scanner whose feeder gives the cards ("" none; a folder of
    // scans comes first), and backend options for it (--scanner-option).
    std::string scanner;
    // The examiner's manual (varenta::HelpFilePath).
    std::string helpFile;
    std::vector<scan::ScannerOption> scannerOptions;
};

class TfrmSheetrun : public QWidget, private ReadingUi {
    Q_OBJECT
public:
    TfrmSheetrun(varenta::RunState& state, ProgramPaths paths, bool unattended,
                 QWidget* parent = nullptr);
    ~TfrmSheetrun() override;

    QListWidget* ListBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btnOK = nullptr;
    // Chooses a folder of scanned cards; OK then reads its pages.
    QPushButton* btnImages = nullptr;
    // The examiner's manual (ProgramPaths::helpFile) in the help window.
    QPushButton* btnHelp = nullptr;

    bool Running() const { return running_; }
    // How the last reading run ended (meaningful once it has).
    RunEnd LastEnd() const { return end_; }

    void btnOKClick();
    void btnImagesClick();
    void btnHelpClick();
    const std::string& ImagesFolder() const { return paths_.imagesFolder; }
    void SetImagesFolder(const std::string& folder);

    // Waits at least ms milliseconds while processing window events.
    void Delay(int ms) override;

signals:
    // Emitted when a reading run has ended, with its exit status, just
    // before the program is asked to end.
    void runEnded(int exitStatus);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void ShowMessage(const std::string& sjisText) override;
    void ShowCardImage(const std::vector<std::string>& lines) override;
    int RunVarenta() override;
    void ListCardFailure(const std::string& sjisText) override;
    bool ReviewCard(int cardCount, SourcedCard& card) override;
    bool ConfirmOverwrite(const std::string& sjisQuestion) override;
    bool NextSheet() override;
    void ShowProgress(const std::string& sjisText) override;
    // Processes window events until fd is readable or ms have passed
    // (process.h's WaitReadable).
    void WaitReadable(int fd, int ms);

    varenta::RunState& state_;
    ProgramPaths paths_;
    bool unattended_;
    ReaderSettings reader_;
    bool running_ = false;
    bool ended_ = false;  // an attended run has ended; closing ends the program
    int status_ = 0;
    bool geometryWritten_ = false;
    RunEnd end_ = RunEnd::kStackEnded;
};

}  // namespace sheetrun::forms
