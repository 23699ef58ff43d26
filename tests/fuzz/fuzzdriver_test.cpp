#include "fuzz/fuzzdriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zelmora {
namespace {

// Every input the fuzzer ever found a fault with, and the seeds it starts from, run through the
// same driver: each must end without a crash or a sanitizer report. Most of the faults it pins
// down show only as such a report, so it tells most in the sanitizer build; elsewhere it still
// catches crashes and hangs.
TEST(FuzzRegressions, EveryKeptInputRunsCleanUnderSanitizers) {
  std::size_t inputs = 0;
  for (const char* sub : {"regressions", "corpus"}) {
    const std::filesystem::path dir = std::filesystem::path(ZELMORA_FUZZ_DIR) / sub;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
      SCOPED_TRACE(e.path().string());
      DriveBoardBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0u) << "no seed or regression input found under " << ZELMORA_FUZZ_DIR;
}

}  // namespace
}  // namespace zelmora
