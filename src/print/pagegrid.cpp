#include "print/pagegrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelmora {

namespace {

// Past this many pages in a row the limit is exceeded anyway; the count stops there, so that
// the grid's pixels stay small.
constexpr double kMaxCount = double(kMaxPagesASide) + 1;

// How many pages of `page` dots, sharing `overlap`, cover `extent` dots; past the limit where
// pages no larger than the overlap would never get on.
std::int32_t Count(double extent, std::int32_t page, std::int32_t overlap) {
  if (!(extent > page)) return 1;
  if (page <= overlap) return std::int32_t(kMaxCount);
  const double n = std::ceil((extent - overlap) / double(page - overlap));
  return std::int32_t(std::min(n, kMaxCount));
}

void Centre(PageGrid& g, const OutlineBox& box) {
  const double s = g.scale;
  const double spareX = (g.Width() - (box.maxX - box.minX) * s) / 2;
  const double spareY = (g.Height() - (box.maxY - box.minY) * s) / 2;
  g.offsetX = Round(spareX - box.minX * s);
  g.topOffsetY = Round(spareY + box.maxY * s);
  g.bottomOffsetY = Round(spareY - box.minY * s);
}

}  // namespace

std::int32_t PageGrid::Width() const {
  return columns * StepX() + overlap;
}

std::int32_t PageGrid::Height() const {
  return rows * StepY() + overlap;
}

PixelRect PageGrid::Page(std::int64_t index) const {
  const auto column = std::int32_t(index % columns), row = std::int32_t(index / columns);
  const std::int32_t x = column * StepX(), y = row * StepY();
  return {x, y, x + width, y + height};
}

Mapping PageGrid::MappingOf(SideKind side) const {
  return {scale, offsetX, side == SideKind::Top ? topOffsetY : bottomOffsetY, side};
}

PageGrid TrueScaleGrid(const OutlineBox& box, int resolution, std::int32_t width,
                       std::int32_t height, std::int32_t overlap) {
  PageGrid g;
  g.scale = resolution;
  g.width = width;
  g.height = height;
  g.overlap = overlap;
  g.columns = Count((box.maxX - box.minX) * resolution, width, overlap);
  g.rows = Count((box.maxY - box.minY) * resolution, height, overlap);
  Centre(g, box);
  return g;
}

PageGrid FittedGrid(const OutlineBox& box, int resolution, std::int32_t width,
                    std::int32_t height) {
  PageGrid g;
  g.width = width;
  g.height = height;
  const double w = box.maxX - box.minX, h = box.maxY - box.minY;
  // A box without extent one way is fitted the other way; a point is shown at true scale.
  double dots = w > 0 ? width / w : HUGE_VAL;
  if (h > 0) dots = std::min(dots, height / h);
  if (dots == HUGE_VAL) dots = resolution;
  // Whole dots a unit, so that the board fits; at least one, at most far beyond any paper.
  g.scale = std::int32_t(std::clamp(std::floor(dots), 1.0, 1e7));
  Centre(g, box);
  return g;
}

std::string ScaleText(int resolution, std::int32_t scale) {
  if (scale == resolution) return "1:1";
  char text[64];
  if (scale < resolution)
    std::snprintf(text, sizeof text, "1:%.2f", double(resolution) / scale);
  else
    std::snprintf(text, sizeof text, "%.2f:1", double(scale) / resolution);
  return text;
}

}  // namespace zelmora
