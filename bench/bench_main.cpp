// The viewer against a straightforward reference port, on generated pairs of 10,000 and
// 100,000 pins a side. Each benchmark first checks that both report the same status lines,
// mode and view, and stops with an error when they do not.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <stdexcept>

#include "bench/fixtures.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace zelmora::bench {
namespace {

enum class Op { Open, Redraw, NailOk, PinOk, PartOk, NetOk, QueryOk };

// Mode 0 leaves the board closed; the others open it and run the search that shows the mode.
void Enter(ImplHarness& h, int mode) {
  if (mode == 0) return;
  FitAndDraw(h.v);
  h.SetSearchTexts();
  switch (mode) {
    case 2:
      NailSearch(h.v);
      break;
    case 3:
      PinSearch(h.v);
      break;
    case 5:
      PartSearch(h.v);
      break;
    case 6:
      NetSearch(h.v);
      break;
    case 7:
      if (!QueryPoint(h.v, SideKind::Top, h.ClickX(), h.ClickY()))
        throw std::runtime_error("the click hits no pin");
      break;
    default:
      break;
  }
}

void Enter(RefHarness& h, int mode) {
  if (mode == 0) return;
  RefFitAndDraw(h.v);
  h.SetSearchTexts();
  switch (mode) {
    case 2:
      RefNailSearch(h.v);
      break;
    case 3:
      RefPinSearch(h.v);
      break;
    case 5:
      RefPartSearch(h.v);
      break;
    case 6:
      RefNetSearch(h.v);
      break;
    case 7:
      if (!RefQueryPoint(h.v, true, h.ClickX(), h.ClickY()))
        throw std::runtime_error("the click hits no pin");
      break;
    default:
      break;
  }
}

void Step(ImplHarness& h, Op op) {
  switch (op) {
    case Op::Open:
      h.v.store.Clear();  // a first open reads both files
      FitAndDraw(h.v);
      break;
    case Op::Redraw:
      RedrawView(h.v);
      break;
    case Op::NailOk:
      NailSearch(h.v);
      break;
    case Op::PinOk:
      PinSearch(h.v);
      break;
    case Op::PartOk:
      PartSearch(h.v);
      break;
    case Op::NetOk:
      NetSearch(h.v);
      break;
    case Op::QueryOk:
      QueryPoint(h.v, SideKind::Top, h.ClickX(), h.ClickY());
      break;
  }
}

void Step(RefHarness& h, Op op) {
  switch (op) {
    case Op::Open:
      RefFitAndDraw(h.v);
      break;
    case Op::Redraw:
      RefRedrawView(h.v);
      break;
    case Op::NailOk:
      RefNailSearch(h.v);
      break;
    case Op::PinOk:
      RefPinSearch(h.v);
      break;
    case Op::PartOk:
      RefPartSearch(h.v);
      break;
    case Op::NetOk:
      RefNetSearch(h.v);
      break;
    case Op::QueryOk:
      RefQueryPoint(h.v, true, h.ClickX(), h.ClickY());
      break;
  }
}

void Counters(benchmark::State& s, const BenchPair& p) {
  s.counters["file_MB"] = static_cast<double>(p.boardBytes + p.bottomBytes) / 1e6;
}

// Both sides are set up and checked against each other; then one of them is timed.
template <bool kReference>
void Run(benchmark::State& s, int mode, Op op) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness impl(p);
    RefHarness ref(p);
    Enter(impl, mode);
    Enter(ref, mode);
    std::string d = Disagreement(impl, ref);
    Step(impl, op);
    Step(ref, op);
    d += Disagreement(impl, ref);
    if (!d.empty()) {
      s.SkipWithError(("the reference disagrees: " + d).c_str());
      return;
    }
    if constexpr (kReference) {
      for (auto _ : s) Step(ref, op);
    } else {
      for (auto _ : s) Step(impl, op);
    }
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

void Impl(benchmark::State& s, int mode, Op op) {
  Run<false>(s, mode, op);
}
void Ref(benchmark::State& s, int mode, Op op) {
  Run<true>(s, mode, op);
}

#define ZELMORA_BENCH(name, mode, op)                                                              \
  BENCHMARK_CAPTURE(Impl, name, mode, op)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Ref, name, mode, op)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)

// (a) Open: fit and the six base passes.
ZELMORA_BENCH(Open, 0, Op::Open);
// (b) A redraw of the plain board.
ZELMORA_BENCH(Redraw1, 1, Op::Redraw);
// Redraws with an overlay: three nails (one on GND), a pin, three parts, the SENSE net, a click.
ZELMORA_BENCH(Redraw2Nails, 2, Op::Redraw);
ZELMORA_BENCH(Redraw3Pin, 3, Op::Redraw);
ZELMORA_BENCH(Redraw5Parts, 5, Op::Redraw);
ZELMORA_BENCH(Redraw6Net, 6, Op::Redraw);
ZELMORA_BENCH(Redraw7Query, 7, Op::Redraw);
// One OK of each search, from the plain board.
ZELMORA_BENCH(NailSearch, 1, Op::NailOk);
ZELMORA_BENCH(PinSearch, 1, Op::PinOk);
ZELMORA_BENCH(PartSearch, 1, Op::PartOk);
ZELMORA_BENCH(NetSearch, 1, Op::NetOk);
ZELMORA_BENCH(QueryPoint, 1, Op::QueryOk);

}  // namespace
}  // namespace zelmora::bench

int main(int argc, char** argv) {
  // The marks' texts need fonts; no display is needed for pictures in memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
