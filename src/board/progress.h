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
  // `done` of `total` bytes of `file` are behind the work.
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

inline void ReportProgress(std::string_view file, std::uint64_t done, std::uint64_t total) {
  if (progress_detail::sink) progress_detail::sink->Progress(file, done, total);
}

}  // namespace zelmora
