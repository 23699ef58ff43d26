#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelmora {

// Finding line ends eight bytes at a time: most lines of a board file are shorter than what a
// call to find each end alone costs. Words are read on little-endian machines only; elsewhere
// the callers go a byte at a time.
inline constexpr bool kWordsOfLineFeeds = std::endian::native == std::endian::little;

// The high bit of each of the eight bytes at `p` that is an LF, exactly (no borrow runs between
// bytes), the first byte lowest.
inline std::uint64_t LineFeeds(const char* p) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full, kLFs = 0x0a0a0a0a0a0a0a0aull;
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  const std::uint64_t x = w ^ kLFs;  // an LF's byte is now 0
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// How many LFs LineFeeds found: its bits summed into the top byte (the baseline instruction set
// has no popcount).
inline std::size_t CountOf(std::uint64_t lineFeeds) {
  return static_cast<std::size_t>(((lineFeeds >> 7) * 0x0101010101010101ull) >> 56);
}

// The place in its word of the first LF LineFeeds found; it must have found one.
inline std::size_t FirstOf(std::uint64_t lineFeeds) {
  return static_cast<std::size_t>(std::countr_zero(lineFeeds)) / 8;
}

// The LFs of n bytes, sixteen bytes a step where the processor has the instructions: what a
// list of a line a record is made as large as at once.
inline std::size_t CountLineFeeds(const char* p, std::size_t n) {
  std::size_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    // Up to 255 steps a byte lane counts in, each LF taking 1 away (a match is all ones).
    __m128i lanes = zero;
    for (const std::size_t stop = std::min(n & ~std::size_t{15}, i + 255 * 16); i < stop; i += 16)
      lanes = _mm_sub_epi8(
          lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf));
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}

// Calls `line(begin, end)` for each line of the bytes from `from` up to `n` in order, `end` at its
// LF or at `n`, until it returns false.
template <typename Line>
void ForEachLineOf(const char* base, std::size_t from, std::size_t n, Line&& line) {
  std::size_t begin = from, i = from;
  if (kWordsOfLineFeeds) {
    for (; i + 8 <= n; i += 8) {
      for (std::uint64_t m = LineFeeds(base + i); m; m &= m - 1) {
        const std::size_t end = i + FirstOf(m);
        if (!line(begin, end)) return;
        begin = end + 1;
      }
    }
  }
  for (; i < n; ++i) {
    if (base[i] != '\n') continue;
    if (!line(begin, i)) return;
    begin = i + 1;
  }
  if (begin < n) line(begin, n);
}

}  // namespace zelmora
