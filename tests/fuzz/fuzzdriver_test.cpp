#include "fuzz/fuzzdriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zelmora {
namespace {

// Every input a fuzzer ever found a fault with, and the seeds it starts from, run through the
// same driver as in the fuzzer: each must end without an abort or a sanitizer report. Most of the
// faults it pins down show only as such a report, so it tells most in the sanitizer build;
// elsewhere it still catches crashes, hangs and fast paths that differ from the plain ones.
TEST(FuzzRegressions, EveryKeptInputRunsCleanUnderSanitizers) {
  const struct {
    const char* target;
    void (*drive)(const std::uint8_t*, std::size_t);
  } kTargets[] = {{"board", DriveBoardBytes}, {"script", DriveScriptBytes}};
  for (const auto& target : kTargets) {
    std::size_t inputs = 0;
    for (const char* sub : {"regressions", "corpus"}) {
      const std::filesystem::path dir =
          std::filesystem::path(ZELMORA_FUZZ_DIR) / sub / target.target;
      if (!std::filesystem::exists(dir)) continue;
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        SCOPED_TRACE(e.path().string());
        target.drive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
      }
    }
    EXPECT_GT(inputs, 0u) << "no seed or regression input of the " << target.target
                          << " fuzzer under " << ZELMORA_FUZZ_DIR;
  }
}

}  // namespace
}  // namespace zelmora
