#include "bench/bench_find.h"

#include <iterator>
#include <stdexcept>

#include "bench/fixtures.h"
#include "search/find.h"
#include "search/fixturelists.h"
#include "search/netlines.h"
#include "search/netsearch.h"

namespace zelmora::bench {

namespace {

// Steps on a drawn board whose lists and Find's names are read: `step(finder, lists)` is timed.
template <typename Step>
void OnFinder(benchmark::State& s, Step&& step) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness h(p);
    Enter(h, 1);
    FixtureLists lists;
    lists.Follow(h.v);
    Finder finder;
    finder.Follow(lists);
    std::size_t found = 0, steps = 0;
    for (auto _ : s) {
      found += step(h, finder, lists);
      ++steps;
    }
    s.counters["found"] = steps ? static_cast<double>(found) / static_cast<double>(steps) : 0;
    s.counters["names_MB"] = static_cast<double>(finder.MemoryBytes()) / 1e6;
    s.counters["file_MB"] = static_cast<double>(p.boardBytes + p.bottomBytes) / 1e6;
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// The keys of the Fixture filter's benchmark, or the densest of them alone.
void FindKey(benchmark::State& s, bool densest) {
  static constexpr const char* kKeys[] = {"1", "12", "123", "12", "g", "gn", "gnd", "gn"};
  std::size_t k = 0;
  OnFinder(s, [&](ImplHarness& h, Finder& finder, const FixtureLists& lists) {
    finder.Find(densest ? "1" : kKeys[k++ % std::size(kKeys)], FindMode::Substring);
    const FindMarks marks = finder.Marks(lists, SideKind::Top);
    DrawFindMarks(h.v.TopSide(), marks);
    benchmark::DoNotOptimize(h.image1.image().constBits());
    return finder.count();
  });
}

void FindSuggest(benchmark::State& s) {
  static constexpr const char* kTexts[] = {"GMD", "U1.Z9", "SENSX", "R1OO9"};
  std::size_t k = 0;
  OnFinder(s, [&](ImplHarness&, Finder& finder, const FixtureLists&) {
    finder.Find(kTexts[k++ % std::size(kTexts)], FindMode::Substring);
    if (finder.count() != 0) throw std::runtime_error("a text to suggest for was found");
    return finder.suggestions().size();
  });
}

void FindFirst(benchmark::State& s) {
  OnFinder(s, [](ImplHarness&, Finder& finder, const FixtureLists& lists) {
    finder.Clear();
    finder.Follow(lists);
    return finder.MemoryBytes();
  });
}

// The net lines of GND (a tenth of a side's pins over both sides) on the top side, the tree
// made anew each time (it is kept for the file version after the first redraw).
void NetLinesGnd(benchmark::State& s) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness h(p);
    Enter(h, 1);
    h.v.texts.net = "GND";
    NetSearch(h.v);
    for (auto _ : s) {
      NetLines lines;
      lines.Draw(h.v, SideKind::Top);
      benchmark::DoNotOptimize(h.image1.image().constBits());
    }
    s.counters["file_MB"] = static_cast<double>(p.boardBytes + p.bottomBytes) / 1e6;
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

}  // namespace

void RegisterFind(const std::function<void(benchmark::internal::Benchmark*)>& sized) {
  sized(benchmark::RegisterBenchmark("Impl/FindKey", FindKey, false));
  sized(benchmark::RegisterBenchmark("Impl/FindKeyDensest", FindKey, true));
  sized(benchmark::RegisterBenchmark("Impl/FindSuggest", FindSuggest));
  sized(benchmark::RegisterBenchmark("Impl/FindFirst", FindFirst));
  sized(benchmark::RegisterBenchmark("Impl/NetLinesGnd", NetLinesGnd));
}

}  // namespace zelmora::bench
