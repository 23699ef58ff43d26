/*
 * Hands each libFuzzer input unchanged to the script reader's checks.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzdriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelmora::DriveScriptBytes(data, size);
  return 0;
}
