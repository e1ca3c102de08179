#include "report_printing.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varenta::printing {

namespace {

std::string Sjis(const QString& text)
{
    if (auto converted = sjis::TryFromUtf8(text.toStdString()))
        return *converted;
    return sjis::FromUtf8("報告書を印刷できませんでした。");
}

// Whether CUPS says the queue takes jobs now.
bool AcceptingJobs(const QString& queue)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toLocal8Bit().constData(), nullptr);
    if (!dest)
        return false;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool yes = !accepting || std::string_view(accepting) != "false";
    cupsFreeDests(1, dest);
    return yes;
}

// Sends the job to the queue (empty: the default queue).
enum class QueueOutcome { kPrinted, kNoDefaultQueue, kFailed };

QueueOutcome PrintOnQueue(const PrintJob& job, const std::string& queueSetting,
                          const MessageSink& sink)
{
    const QString named = forms::FromSjis(queueSetting);
    const QPrinterInfo info =
        named.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(named);
    if (info.isNull()) {
        sink(Sjis(named.isEmpty()
                      ? QStringLiteral("既定のプリンタがないため、報告書を印刷できませんでした。")
                      : QStringLiteral("プリンタ「%1」がないため、報告書を印刷できませんでした。")
                            .arg(named)));
        return named.isEmpty() ? QueueOutcome::kNoDefaultQueue : QueueOutcome::kFailed;
    }
    const QString queue = info.printerName();
    const QString refused =
        QStringLiteral("プリンタ「%1」が印刷を受け付けなかったため、報告書を印刷できませんでした。")
            .arg(queue);
    if (!AcceptingJobs(queue)) {
        sink(Sjis(refused));
        return QueueOutcome::kFailed;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(job.fileName.isEmpty() ? QStringLiteral("Varenta") : job.fileName);
    printer.setFullPage(true);
    const RenderOutcome outcome = RenderReport(printer, job);
    // Qt hands the job to cupsPrintFile when the painter ends; CUPS keeps
    // that request's status as its last error on this thread.
    if (!outcome.ok || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        sink(Sjis(refused));
        return QueueOutcome::kFailed;
    }
    return QueueOutcome::kPrinted;
}

}  // namespace

std::string PdfPath(const RunState& state)
{
    return state.BasePath + std::string(kPdfSuffix);
}

std::optional<std::string> RenderPdf(const PrintJob& job)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(job.fileName);
        writer.setCreator(QStringLiteral("Varenta"));
        writer.setResolution(1200);
        if (!RenderReport(writer, job).ok)
            return std::nullopt;
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool PrintReportCopies(const RunState& state, const std::string& reportPath,
                       const MessageSink& sink)
{
    const std::optional<std::string>& printer = state.settings.printer;
    const bool wantPdf = state.settings.pdf;
    const bool wantPrint = printer.has_value();
    if (!wantPdf && !wantPrint)
        return true;

    std::vector<std::u32string> lines;
    try {
        lines = LinesFromReport(common::ReadFile(reportPath));
    } catch (const std::exception& failure) {
        sink(messages::DescribeFailure(failure));
        return false;
    }
    const std::optional<PrintJob> job = PrepareJob(state, std::move(lines), sink);
    if (!job)
        return false;

    bool ok = true;
    if (wantPdf) {
        const std::string path = PdfPath(state);
        try {
            const std::optional<std::string> pdf = RenderPdf(*job);
            if (!pdf)
                throw common::IoError(common::IoOperation::kWrite, path, 0);
            common::WriteFileAtomically(path, *pdf);
        } catch (const std::exception& failure) {
            sink(Sjis(QStringLiteral("報告書の PDF を保存できませんでした。")) + "\n\r" +
                 messages::DescribeFailure(failure));
            ok = false;
        }
    }
    if (wantPrint) {
        // A system without any print queue, asked for its default one, is
        // told so; the copy still reached paper's stand-in when the PDF was
        // kept. A named queue that is missing or refuses is a failure.
        const QueueOutcome printed = PrintOnQueue(*job, *printer, sink);
        if (printed == QueueOutcome::kFailed ||
            (printed == QueueOutcome::kNoDefaultQueue && !(wantPdf && ok)))
            ok = false;
    }
    return ok;
}

}  // namespace varenta::printing
