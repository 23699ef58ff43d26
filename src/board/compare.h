#pragma once

#include <array>
#include <string_view>

namespace zelmora {

// Board texts compare whole: nothing is trimmed, the lengths must agree.
inline bool EqualsExact(std::string_view a, std::string_view b) {
  return a == b;
}

// Only the ASCII letters fold; every other byte must be equal.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(a[i]);
    unsigned char d = static_cast<unsigned char>(b[i]);
    if (c == d) continue;
    if ((c | 0x20) != (d | 0x20)) return false;
    unsigned char l = c | 0x20;
    if (l < 'a' || l > 'z') return false;
  }
  return true;
}

// Each byte with the ASCII capitals made small.
inline constexpr std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  return t;
}();

// Whether `text` holds `folded` (ASCII letters in lower case) without regard to ASCII case.
inline bool HoldsFolded(std::string_view text, std::string_view folded) {
  if (folded.size() > text.size()) return false;
  for (std::size_t i = 0; i + folded.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < folded.size() &&
           kFold[static_cast<unsigned char>(text[i + k])] == static_cast<unsigned char>(folded[k]))
      ++k;
    if (k == folded.size()) return true;
  }
  return false;
}

// The first n bytes of a text (all of it when shorter).
inline std::string_view Head(std::string_view s, std::size_t n) {
  return s.substr(0, n);
}

}  // namespace zelmora
