/*
 * Draws the marks the searches share, a named pin circle and a box outline, leaving the canvas's
 * pen changed.
 */
#include "search/marks.h"

namespace zelmora {

void CirclePinAndName(const Side& side, Rgb pen, std::int32_t x, std::int32_t y, Rgb ink,
                      std::string_view name, std::int32_t nameX, std::int32_t nameY) {
  Canvas& c = *side.canvas;
  const std::int32_t rad = side.dotRadius, m = side.boxMargin;
  c.SetPenColour(pen);
  DrawDot(c, x, y, rad);
  c.SetFont(kMarkFace, SaturatingSum(m, 4), ink);
  // With a radius of 3 and a margin of 5, the text starts at nameX + 5 and nameY - 8.
  c.TextOut(SaturatingSum(nameX, -rad, m, 3), SaturatingSum(nameY, -rad, -m), name);
}

void DrawFrame(Canvas& c, const PixelBox& b) {
  c.SetPenColour(colours::kWhite);
  c.MoveTo(b.left, b.upper);
  c.LineTo(b.right, b.upper);
  c.LineTo(b.right, b.lower);
  c.LineTo(b.left, b.lower);
  c.LineTo(b.left, b.upper);
}

}  // namespace zelmora
