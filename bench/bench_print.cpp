/*
 * Times writing a board's PDF. The harness is opened and put into its display mode once, before
 * the timed loop, and each iteration then writes the whole document to a callback that adds up the
 * piece sizes, so no output file is part of the measurement.
 */
#include "bench/bench_print.h"

#include <string_view>

#include "bench/fixtures.h"
#include "print/boardpages.h"

namespace zelmora::bench {

namespace {

void Pdf(benchmark::State& s, int mode, bool fit) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness h(p);
    Enter(h, mode);
    double bytes = 0;
    const auto count = [&](std::string_view piece) { bytes += double(piece.size()); };
    for (auto _ : s) {
      // Reset on each pass, so the counter reports one PDF, not the sum of the passes.
      bytes = 0;
      WriteBoardPdf(h.v, {PageSides::Both, fit}, count);
    }
    s.counters["pdf_MB"] = bytes / 1e6;
    s.counters["file_MB"] = static_cast<double>(p.boardBytes + p.bottomBytes) / 1e6;
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

}  // namespace

void RegisterPdf(const std::function<void(benchmark::internal::Benchmark*)>& sized) {
  sized(benchmark::RegisterBenchmark("Impl/Pdf", Pdf, 1, false));
  sized(benchmark::RegisterBenchmark("Impl/PdfFit", Pdf, 1, true));
  sized(benchmark::RegisterBenchmark("Impl/Pdf2Nails", Pdf, 2, false));
}

}  // namespace zelmora::bench
