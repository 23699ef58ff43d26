#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelmora {

// Long work on a board file says how far it got: the reading, parsing and scanning loops report
// once per block of work (about a megabyte of a file), never per line, to the one sink the
// program shows it with. Without a sink a report costs a test of a pointer.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // `done` of `total` bytes of `file` are behind the work. An empty `file`: work that reads
  // none, such as drawing, is still going.
  virtual void Progress(std::string_view file, std::uint64_t done, std::uint64_t total) = 0;
};

namespace progress_detail {
inline ProgressSink* sink = nullptr;
}

// Sets the sink of the reports, or none; returns the one it replaces.
inline ProgressSink* SetProgressSink(ProgressSink* sink) {
  ProgressSink* old = progress_detail::sink;
  progress_detail::sink = sink;
  return old;
}

// The loops over lines report once per this many lines plus one (a mask).
inline constexpr std::size_t kLinesAReport = (std::size_t{1} << 17) - 1;

// The loops that read records from the bytes report once per this many bytes passed.
inline constexpr std::size_t kBytesAReport = std::size_t{1} << 20;

// The drawing loops report once per this many shapes (a power of two).
inline constexpr std::size_t kShapesAReport = std::size_t{1} << 16;

inline void ReportProgress(std::string_view file, std::uint64_t done, std::uint64_t total) {
  if (progress_detail::sink) progress_detail::sink->Progress(file, done, total);
}

// Work that reads no file says only that it is still going.
inline void ReportBusy() {
  ReportProgress({}, 0, 0);
}

// Counts shapes drawn one at a time, reporting once per kShapesAReport of them: for loops whose
// shapes each cost far more than the count.
class ShapeReports {
 public:
  void operator()() {
    if ((++count_ & (kShapesAReport - 1)) == 0) ReportBusy();
  }

 private:
  std::size_t count_ = 0;
};

// Calls `each(begin, end)` over `count` items a block of kShapesAReport at a time, reporting
// before each block, so that a loop over a run of shapes says it is busy without a test per
// shape.
template <typename Each>
void InReportedBlocks(std::size_t count, Each&& each) {
  for (std::size_t at = 0; at < count; at += kShapesAReport) {
    if (at > 0) ReportBusy();
    each(at, count - at < kShapesAReport ? count : at + kShapesAReport);
  }
}

}  // namespace zelmora
