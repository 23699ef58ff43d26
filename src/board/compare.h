#pragma once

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

// The first n bytes of a text (all of it when shorter).
inline std::string_view Head(std::string_view s, std::size_t n) {
  return s.substr(0, n);
}

}  // namespace zelmora
