// One report's printed copy rendered to PDF in memory (layout, wrapping,
// text, the profile page and the PDF writer), as the printer target makes
// it after the report is closed. Compare with scripts/bench-print, which
// times the whole hand-off run with and without the printed copies.
#include "varenta/pipeline/score_subject.h"
#include "varenta/interpretation/chkcode.h"
#include "varenta/interpretation/chkmeta.h"
#include "varenta/interpretation/chkrule.h"
#include "varenta/interpretation/messlib.h"
#include "varenta/printing/page_renderer.h"
#include "varenta/printing/pdf_font.h"
#include "varenta/printing/report_printing.h"
#include "varenta/report/face_sheet.h"
#include "varenta/report/report_channel.h"
#include "varenta/report/score_output.h"
#include "varenta/scoring/scoring.h"
#include "varenta/report/tests/report_fixture.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace varenta {
namespace {

void BM_RenderReportToPdf(benchmark::State& bench)
{
    testsupport::WorkDir dir;
    RunState state;
    testing::LoadSampleSubject(state, dir / "YAMADA");
    state.settings.graphic = Switch::On;
    ScoreSubject(state);
    state.ReportFile.OpenMemory();
    PrintFaceSheet(state);
    RunRules(state);
    ClassifyType(state);
    WriteInterpretation(state);
    PrintScoreTables(state);
    const std::string report = state.ReportFile.Memory();
    CloseReport(state);

    std::size_t bytes = 0;
    for (auto _ : bench) {
        const auto job = printing::PrepareJob(state, printing::LinesFromReport(report),
                                              [](const std::string&) {});
        const auto pdf = job ? printing::RenderPdf(*job) : std::nullopt;
        if (!pdf) {
            bench.SkipWithError("no Japanese fixed-pitch font, or the PDF could not be drawn");
            break;
        }
        bytes = pdf->size();
        benchmark::DoNotOptimize(pdf->data());
    }
    bench.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderReportToPdf)->Unit(benchmark::kMillisecond);

// The PDF's copy of the report font for the sample report's characters
// (pdf_font.h), had once per hand-off run; the loop above reuses the copy
// its first PDF added to Qt.
void BM_CopyReportFont(benchmark::State& bench)
{
    testsupport::WorkDir dir;
    RunState state;
    testing::LoadSampleSubject(state, dir / "YAMADA");
    state.settings.graphic = Switch::On;
    ScoreSubject(state);
    state.ReportFile.OpenMemory();
    PrintFaceSheet(state);
    RunRules(state);
    ClassifyType(state);
    WriteInterpretation(state);
    PrintScoreTables(state);
    const std::string report = state.ReportFile.Memory();
    CloseReport(state);
    const auto job = printing::PrepareJob(state, printing::LinesFromReport(report),
                                          [](const std::string&) {});
    const auto file = job ? printing::FontFileOf(job->fontFamily) : std::nullopt;
    if (!file) {
        bench.SkipWithError("no Japanese fixed-pitch font file");
        return;
    }
    const std::u32string characters = printing::JobCharacters(*job);
    const std::string cache = bench.range(0) ? dir / "cache" : std::string();
    for (auto _ : bench) {
        const auto copy = printing::CopyOfFont(*file, characters, cache);
        benchmark::DoNotOptimize(copy->font.constData());
    }
}
// 0: made every time (no cache); 1: read from the cache (the first made it).
BENCHMARK(BM_CopyReportFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varenta

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
