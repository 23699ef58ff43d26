#include "board/decimal.h"

#include <charconv>
#include <cstdint>

namespace zelmora {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool ParseDecimal(std::string_view t, double& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::size_t mantissa = i;
  std::size_t digits = 0, fraction = 0;
  std::uint64_t m = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      ++digits;
      if (digits <= 19) m = m * 10 + static_cast<std::uint64_t>(t[i] - '0');
      if (point) ++fraction;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  bool exponent = false, expNegative = false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) expNegative = t[i++] == '-';
    std::size_t expDigits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  // The usual coordinate: at most 15 digits and no exponent, exact as in ScanPlainNumber.
  double v = 0.0;
  if (!exponent && digits <= 15) {
    v = static_cast<double>(m) / kPowersOfTen[fraction];
  } else {
    auto [ptr, ec] =
        std::from_chars(t.data() + mantissa, t.data() + t.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
      // A token is at most 64 bytes, so its mantissa lies within 1e-64 and 1e64: only a
      // negative exponent can take it below the smallest double, only a positive one above
      // the largest.
      if (!expNegative) return false;
      v = 0.0;
    } else if (ec != std::errc() || ptr != t.data() + t.size()) {
      return false;
    }
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace zelmora
