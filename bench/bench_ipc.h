#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace zelmora::bench {

// Ipc/Open/<pins>: the open of the IPC-D-356 netlist of the board generated for <pins> pins a
// side, as the first open of a file version (fit and the six base passes, the pictures on view
// read); IpcPair/Open/<pins>: the same board as a board pair. Ipc/SavePair/<pins>: both files of
// the pair written from the netlist (the bytes counted, not written). Ipc/OpenMinnowMax: the
// real MinnowMax netlist of ../shared/ipc356, skipped where it is absent.
void RegisterIpc(const std::function<void(benchmark::internal::Benchmark*)>& sized);

}  // namespace zelmora::bench
