#pragma once

#include <string_view>

namespace zelmora {

// The powers of ten a decimal of at most 15 digits is divided by: both it and they are exact
// doubles, so one division rounds exactly as a full conversion does.
inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Converts one decimal real as the board files write numbers: optional sign, digits with an
// optional decimal point (at least one digit), optionally E or e, an optional sign and digits.
// False for anything else and for a value too large for a double; a value too small becomes 0.
bool ParseDecimal(std::string_view token, double& value);

}  // namespace zelmora
