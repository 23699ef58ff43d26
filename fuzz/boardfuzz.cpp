/*
 * Hands each libFuzzer input to the board driver, after setting up the fonts once.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzdriver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zelmora::StartPictureFonts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelmora::DriveBoardBytes(data, size);
  return 0;
}
