#pragma once
// 「プリンタの設定」: the print queue of this run, chosen among the print
// service's queues (the system's default queue, each queue, or no print
// job), and whether the choice becomes the default in varenta.ini.
#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;

namespace varenta::forms {

class PrinterDialog : public QDialog {
    Q_OBJECT
public:
    // current: the run's [Print] printer (Shift-JIS; "" the default queue,
    // nothing for no print job). Asks the print service for its queues,
    // within its time limits.
    PrinterDialog(const std::optional<std::string>& current, QWidget* parent = nullptr);

    // The chosen value, in the form of current.
    std::optional<std::string> Choice() const;
    bool MakeDefault() const;

    QListWidget* lstQueues = nullptr;
    QCheckBox* chkDefault = nullptr;
    QLabel* lblService = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

}  // namespace varenta::forms
