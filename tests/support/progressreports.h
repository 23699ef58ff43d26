#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/progress.h"

namespace zelmora::test {

// While it lives, the sink of the progress reports: it keeps each one.
class ProgressReports : public ProgressSink {
 public:
  struct Report {
    std::string file;
    std::uint64_t done = 0, total = 0;
  };
  ProgressReports() : outer_(SetProgressSink(this)) {}
  ~ProgressReports() override { SetProgressSink(outer_); }
  ProgressReports(const ProgressReports&) = delete;
  ProgressReports& operator=(const ProgressReports&) = delete;

  void Progress(std::string_view file, std::uint64_t done, std::uint64_t total) override {
    reports.push_back({std::string(file), done, total});
  }

  std::vector<Report> reports;

 private:
  ProgressSink* outer_;
};

}  // namespace zelmora::test
