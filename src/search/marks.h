#pragma once

#include <cstdint>
#include <string_view>

#include "board/canvas.h"
#include "board/side.h"
#include "board/viewstate.h"

namespace zelmora {

// The face of every mark's text.
inline constexpr const char* kMarkFace = "Times New Roman";

// Pixel sums of marks: saturating, so that no coordinate overflows.
inline std::int32_t SaturatingSum(std::int64_t a, std::int64_t b = 0, std::int64_t c = 0,
                                  std::int64_t d = 0) {
  return SatAdd(a + b, c + d);
}

// A pin's mark: the circle of DotRadius r about (x, y) in `pen`, then `name` in the marks' face at
// BoxMargin m + 4 points in `ink`, its top-left corner at (nameX - r + m + 3, nameY - r - m). The
// name is placed from the pin, or from the pointer where a query has just hit it.
void CirclePinAndName(const Side& side, Rgb pen, std::int32_t x, std::int32_t y, Rgb ink,
                      std::string_view name, std::int32_t nameX, std::int32_t nameY);
inline void CirclePinAndName(const Side& side, Rgb pen, std::int32_t x, std::int32_t y, Rgb ink,
                             std::string_view name) {
  CirclePinAndName(side, pen, x, y, ink, name, x, y);
}

// The closed white path round a box that the searches frame parts with.
void DrawFrame(Canvas& c, const PixelBox& b);

}  // namespace zelmora
