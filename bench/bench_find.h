#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace zelmora::bench {

// Find over the lists of a drawn board:
// - Impl/FindKey/<pins>: one key typed into Find, as the Fixture filter's benchmark types them:
//   the finds, the list (at most 500 items, named), and the live marks of the side shown worked
//   out and drawn over its picture, which is read back; Impl/FindKeyDensest/<pins> the same for
//   the key "1" alone, which finds nearly every pin;
// - Impl/FindSuggest/<pins>: a text found nowhere: its five nearest names;
// - Impl/FindFirst/<pins>: the names taken from the lists of a file version, once;
// - Impl/NetLinesGnd/<pins>: "Net lines" of the net GND on the top side, its tree made anew.
void RegisterFind(const std::function<void(benchmark::internal::Benchmark*)>& sized);

}  // namespace zelmora::bench
