#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace zelmora::bench {

// Impl/Pdf/<pins>: the script's `pdf` at its defaults (both sides at true scale) of the plain
// board; Impl/PdfFit/<pins> both sides fitted to a page each; Impl/Pdf2Nails/<pins> at true scale
// with the nail marks of three nails, one on GND. The bytes are counted, not written.
void RegisterPdf(const std::function<void(benchmark::internal::Benchmark*)>& sized);

}  // namespace zelmora::bench
