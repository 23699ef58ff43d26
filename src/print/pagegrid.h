#pragma once

#include <cstdint>
#include <string>

#include "board/basepasses.h"
#include "board/canvas.h"
#include "board/viewstate.h"

namespace zelmora {

// The pages that show one side of the board: the scale and the grid of pages over the board's
// outline box, in dots of the paper's device. The side is drawn once in the grid's own pixels,
// its top-left corner (0, 0); a page shows the part of it that its rectangle covers, and
// neighbouring pages share `overlap` dots.
struct PageGrid {
  std::int32_t scale = 0;  // dots a board unit
  std::int32_t columns = 1, rows = 1;
  std::int32_t width = 0, height = 0;  // of one page's board area
  std::int32_t overlap = 0;
  // Board (0, 0) in the grid's pixels: x on both sides, y on the top side (which draws y
  // upwards) and on the bottom side (downwards: the board as seen from below).
  std::int32_t offsetX = 0, topOffsetY = 0, bottomOffsetY = 0;

  std::int32_t StepX() const { return width - overlap; }
  std::int32_t StepY() const { return height - overlap; }
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int64_t Pages() const { return std::int64_t{columns} * rows; }
  // Page `index` counted row by row from the top left, in the grid's pixels.
  PixelRect Page(std::int64_t index) const;
  Mapping MappingOf(SideKind side) const;
  // The mark sizes the fit gives a view of this scale.
  std::int32_t DotRadius() const { return Round(scale / 40.0); }
  std::int32_t BoxMargin() const { return 2 * DotRadius(); }
};

// No more pages a side than this: a board of thousands of inches would ask for millions.
inline constexpr std::int64_t kMaxPagesASide = 500;

// One board unit an inch, on as many pages of `width` x `height` dots as it takes. Pages() tells
// the count before any check of the limit; the grid stays within the 32-bit pixels either way.
PageGrid TrueScaleGrid(const OutlineBox& box, int resolution, std::int32_t width,
                       std::int32_t height, std::int32_t overlap);
// The box as large as one page holds it (smaller or larger than true scale).
PageGrid FittedGrid(const OutlineBox& box, int resolution, std::int32_t width, std::int32_t height);

// The scale as printed: "1:1", "1:2.37" below true size, "2.5:1" above it.
std::string ScaleText(int resolution, std::int32_t scale);

}  // namespace zelmora
