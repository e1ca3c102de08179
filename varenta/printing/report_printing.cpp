#include "report_printing.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "varenta/printing/pdf_font.h"
#include "varenta/printing/print_service.h"
#include "varenta/desktop/qt_text.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"

#include <QBuffer>
#include <QPdfWriter>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varenta::printing {

namespace {

// Sends the job to the queue (empty: the default queue).
enum class QueueOutcome { kPrinted, kNoDefaultQueue, kFailed, kServiceSilent };

QueueOutcome PrintOnQueue(const std::string& queueSetting, const std::string& title,
                          const std::string& pdf, const MessageSink& sink)
{
    const std::string named = sjis::ToUtf8Lenient(queueSetting);
    PrintService service;
    switch (service.LookUp(named)) {
    case PrintService::Queue::kReady:
        break;
    case PrintService::Queue::kNoDefault:
        sink(messages::NoDefaultQueue());
        return QueueOutcome::kNoDefaultQueue;
    case PrintService::Queue::kMissing:
        sink(messages::QueueMissing(named));
        return QueueOutcome::kFailed;
    case PrintService::Queue::kRefusing:
        sink(messages::QueueRefused(named));
        return QueueOutcome::kFailed;
    case PrintService::Queue::kNoAnswer:
        sink(messages::PrintServiceSilent());
        return QueueOutcome::kServiceSilent;
    }
    switch (service.Send(title, pdf)) {
    case PrintService::Job::kSent:
        return QueueOutcome::kPrinted;
    case PrintService::Job::kRefused:
        sink(messages::QueueRefused(service.Found()));
        return QueueOutcome::kFailed;
    case PrintService::Job::kNoAnswer:
        sink(messages::PrintServiceSilent());
        return QueueOutcome::kServiceSilent;
    }
    return QueueOutcome::kFailed;
}

}  // namespace

std::string PdfPath(const RunState& state)
{
    return state.BasePath + std::string(kPdfSuffix);
}

std::optional<std::string> RenderPdf(const PrintJob& job, int fromPage, int toPage)
{
    // Drawn in the report font cut down to the job's characters, which the
    // PDF writer embeds without scanning the whole font (pdf_font.h).
    PrintJob pdfJob = job;
    pdfJob.fontFamily = PdfFontFamily(job.fontFamily, JobCharacters(job));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(job.fileName);
        writer.setCreator(QStringLiteral("Varenta"));
        writer.setResolution(1200);
        if (!RenderReport(writer, pdfJob, fromPage, toPage).ok)
            return std::nullopt;
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

CopiesOutcome PrintReportCopies(const RunState& state, const std::string& reportPath,
                                const MessageSink& sink)
{
    const std::optional<std::string>& printer = state.settings.printer;
    const bool wantPdf = state.settings.pdf;
    const bool wantPrint = printer.has_value();
    if (!wantPdf && !wantPrint)
        return CopiesOutcome::kMade;

    std::vector<std::u32string> lines;
    try {
        lines = LinesFromReport(ReadReportWorkFile(reportPath));
    } catch (const std::exception& failure) {
        sink(messages::DescribeFailure(failure));
        return CopiesOutcome::kFailed;
    }
    const std::optional<PrintJob> job = PrepareJob(state, std::move(lines), sink);
    if (!job)
        return CopiesOutcome::kFailed;

    // One rendering serves both copies: the print job is this PDF too.
    const std::optional<std::string> pdf = RenderPdf(*job);
    bool pdfKept = false;
    bool ok = true;
    if (wantPdf) {
        const std::string path = PdfPath(state);
        try {
            if (!pdf)
                throw common::IoError(common::IoOperation::kWrite, path, 0);
            common::WriteFileAtomically(path, *pdf);
            pdfKept = true;
        } catch (const std::exception& failure) {
            sink(messages::PdfNotKept() + "\n\r" +
                 messages::DescribeFailure(failure));
            ok = false;
        }
    }
    if (!wantPrint)
        return ok ? CopiesOutcome::kMade : CopiesOutcome::kFailed;
    if (!pdf) {
        sink(messages::ReportNotPrinted());
        return CopiesOutcome::kFailed;
    }
    const std::string title =
        job->fileName.isEmpty() ? std::string("Varenta") : job->fileName.toStdString();
    // A system without any print queue, asked for its default one, is told
    // so; the copy still reached paper's stand-in when the PDF was kept. A
    // named queue that is missing or refuses is a failure. A print service
    // that does not answer is told apart, so that a card batch can stop
    // asking it.
    switch (PrintOnQueue(*printer, title, *pdf, sink)) {
    case QueueOutcome::kPrinted:
        break;
    case QueueOutcome::kNoDefaultQueue:
        if (ok && pdfKept)
            return CopiesOutcome::kNoDefaultQueue;
        ok = false;
        break;
    case QueueOutcome::kFailed:
        if (ok && pdfKept)
            return CopiesOutcome::kQueueUnusable;
        ok = false;
        break;
    case QueueOutcome::kServiceSilent:
        return ok && pdfKept ? CopiesOutcome::kPrintServiceSilent : CopiesOutcome::kFailed;
    }
    return ok ? CopiesOutcome::kMade : CopiesOutcome::kFailed;
}

}  // namespace varenta::printing
