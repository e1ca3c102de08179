/*
 * Builds a modal list of print destinations (the system's default queue, each queue the print
 * service reports whose name converts to Shift-JIS, and a no-print entry) and returns the selected
 * one as the optional Shift-JIS string kept in [Print]. Each entry carries its value in two item
 * data roles, so that the default queue ("") and no print job (nothing) stay apart. The
 * constructor selects the entry that matches the current value, adding one for a queue that is no
 * longer reported. Choice and MakeDefault are read after exec returns Accepted.
 */
#include "printer_dialog.h"

#include "common/sjis.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/printing/print_service.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace varenta::forms {

namespace {

// An entry's value: a queue name (Shift-JIS, "" the default queue) or no
// print job.
constexpr int kValueRole = Qt::UserRole;
// The flag is needed because the value role holds "" for both the default-queue entry and the
// no-print entry.
constexpr int kNoJobRole = Qt::UserRole + 1;

QListWidgetItem* AddEntry(QListWidget* list, const QString& text, const std::optional<std::string>& value)
{
    auto* item = new QListWidgetItem(text, list);
    // The value is kept as raw bytes, so the Shift-JIS name compares and returns byte for byte.
    item->setData(kValueRole, QByteArray::fromStdString(value.value_or(std::string())));
    item->setData(kNoJobRole, !value.has_value());
    return item;
}

}  // namespace

PrinterDialog::PrinterDialog(const std::optional<std::string>& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("dlgPrinter");
    setWindowTitle(QStringLiteral("プリンタの設定"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("報告書を印刷するプリンタ(&P)："), this);
    lstQueues = new QListWidget(this);
    lstQueues->setObjectName("lstQueues");
    prompt->setBuddy(lstQueues);
    lblService = new QLabel(this);
    lblService->setObjectName("lblService");
    lblService->setWordWrap(true);
    chkDefault = new QCheckBox(QStringLiteral("既定にする(&D)"), this);
    chkDefault->setObjectName("chkDefault");
    chkDefault->setToolTip(QStringLiteral("次回からもこのプリンタを使います（varenta.ini に書きます）"));
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    layout->addWidget(prompt);
    layout->addWidget(lstQueues);
    layout->addWidget(lblService);
    layout->addWidget(chkDefault);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating an entry (double-click or Enter) accepts the dialog with that entry current, as
    // OK does.
    connect(lstQueues, &QListWidget::itemActivated, this, &QDialog::accept);

    AddEntry(lstQueues, QStringLiteral("システムの既定のプリンタ"), std::string());
    printing::PrintService service;
    const std::optional<printing::PrintService::QueueList> queues = service.ListQueues();
    // With no answer from the service, only the default-queue and no-print entries are offered,
    // with the notice.
    if (!queues) {
        lblService->setText(QStringLiteral("印刷サービスが応答しません。プリンタの一覧はありません。"));
    } else {
        for (const std::string& name : queues->names) {
            // A queue whose name Shift-JIS cannot hold cannot be kept in
            // varenta.ini: it is not offered.
            const std::optional<std::string> sjisName = sjis::TryFromUtf8(name);
            if (!sjisName)
                continue;
            QString text = QString::fromStdString(name);
            // The default name is compared in the service's own UTF-8 form, before conversion.
            if (name == queues->defaultName)
                text += QStringLiteral("（既定）");
            AddEntry(lstQueues, text, *sjisName);
        }
        if (queues->names.empty())
            lblService->setText(QStringLiteral("プリンタがありません。報告書は PDF として保存されます。"));
    }
    AddEntry(lstQueues, QStringLiteral("印刷しない（PDF のみ）"), std::nullopt);
    // The label appears only when one of the two notices has set its text.
    lblService->setVisible(!lblService->text().isEmpty());

    // The current choice is selected; a queue that is not there now is
    // added so that OK keeps it.
    int selected = -1;
    for (int row = 0; row < lstQueues->count(); ++row) {
        const QListWidgetItem* item = lstQueues->item(row);
        const bool noJob = item->data(kNoJobRole).toBool();
        // Every row is checked and the last match wins; for example, current "" matches row 0 and
        // an empty current matches the final no-print row.
        if (noJob ? !current : (current && item->data(kValueRole).toByteArray().toStdString() == *current))
            selected = row;
    }
    if (selected < 0 && current) {
        auto* item = new QListWidgetItem(FromSjis(*current) + QStringLiteral("（見つかりません）"));
        item->setData(kValueRole, QByteArray::fromStdString(*current));
        item->setData(kNoJobRole, false);
        // Row 1 lies just below the system default entry; for example, a current "OLDQ" that the
        // service no longer lists becomes row 1 and is selected.
        lstQueues->insertItem(1, item);
        selected = 1;
    }
    lstQueues->setCurrentRow(selected < 0 ? 0 : selected);
    lstQueues->setFocus();
}

std::optional<std::string> PrinterDialog::Choice() const
{
    const QListWidgetItem* item = lstQueues->currentItem();
    // With no current item the result is "", the default queue; the no-print entry gives no value.
    if (!item || item->data(kNoJobRole).toBool())
        return item ? std::nullopt : std::optional<std::string>(std::string());
    return item->data(kValueRole).toByteArray().toStdString();
}

bool PrinterDialog::MakeDefault() const { return chkDefault->isChecked(); }

}  // namespace varenta::forms
