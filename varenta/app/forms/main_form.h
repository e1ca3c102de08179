#pragma once
// TfrmMain: the main form of Varenta and the Qt side of the run driver.
#include "varenta/app/driver_ui.h"
#include "varenta/app/run_driver.h"
#include "varenta/core/run_state.h"
#include "varenta/core/subject_files.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
class QRadioButton;
class QButtonGroup;

namespace varenta::forms {

struct ProgramSetup {
    std::string configFile;  // varenta.ini
    std::string itemFile;    // varenta.TXT
    std::string helpFile;    // the examiner's manual (HelpFilePath)
    std::string handOffFile{kHandOffFile};
    // Unattended (a hand-off run started by the card reader front-end with
    // nobody at the screen): messages go to standard error instead of a
    // box, and the preview window, which only a person can close, is not
    // shown (the report stays in "VR.$$$" until the next start).
    bool unattended = false;
    // No print job, whatever [Print] printer says (kSkipPrintQueueVariable).
    bool skipPrintQueue = false;
};

class TfrmMain : public QWidget, private DriverUi {
    Q_OBJECT
public:
    TfrmMain(RunState& state, ProgramSetup setup, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The controls, made when the form is first shown (null before: a run
    // that never shows the form makes none of them).
    QLineEdit* edtFileName = nullptr;
    QPushButton* btnDirectory = nullptr;
    QGroupBox* rgPrinterSelect = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnPrinterSetup = nullptr;
    QPushButton* btnHelp = nullptr;

    // A failure message to the examiner: a box, or standard error when
    // unattended. The program's exit status becomes 1.
    void Notify(const std::string& text);

    // The program's exit status: 0 when the run did what was asked (or
    // nothing was asked), 1 after a failure message. In an interactive run
    // pressing OK again starts afresh.
    int ExitStatus() const { return exitStatus_; }

    // The program's start: shows the form, or, when a hand-off file is
    // there, runs the show sequence without it, so that the empty form does
    // not cover the card reader's window; the form comes up only if the run
    // turns out to be an ordinary one (the hand-off file unusable, attended).
    void Start();

    // The printer item (0 "出力する", 1 "出力しない"), kept while the
    // controls are not made yet.
    int PrinterItemIndex() const;
    void SetPrinterItemIndex(int index);

    void setVisible(bool visible) override;

signals:
    // The run is over; the program ends (main connects this to quit).
    void ProgramEnds();

public slots:
    void btnOKClick();
    void btnDirectoryClick();
    void btnPrinterSetupClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void MakeControls();
    void FormShow();
    // Shows the form; closing it then ends the program as usual.
    void ShowForm();
    void FormClose();  // writes [Form]
    void finish(RunOutcome outcome);

    // DriverUi
    void ShowMessage(const std::string& text) override;
    std::optional<std::string> AskSex(RunState& state) override;
    void ShowOldFileNotice(RunState& state) override;
    void HideMainForm() override;
    bool ShowRecordForm(RunState& state) override;
    void AdministerQuestionnaire(RunState& state, const ItemTexts& items) override;
    void ShowProfile(RunState& state) override;
    void ShowPreview(RunState& state) override;
    void PrintReport(RunState& state) override;
    void SetBusy(bool busy) override;
    int PrinterItem() override;

    RunState& state_;
    ProgramSetup setup_;
    RunDriver driver_;
    QLabel* Label1 = nullptr;
    QRadioButton* printerItems_[2] = {nullptr, nullptr};
    QButtonGroup* printerGroup_ = nullptr;
    int printerIndex_ = 0;
    bool shown_ = false;
    bool runEnded_ = false;
    bool busy_ = false;
    int exitStatus_ = 0;
};

}  // namespace varenta::forms
