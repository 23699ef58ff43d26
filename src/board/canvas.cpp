#include "board/canvas.h"

#include "board/viewstate.h"

namespace zelmora {

void Canvas::Dots(std::span<const PixelPoint> centres, std::int32_t r) {
  const std::int64_t n = -static_cast<std::int64_t>(r);
  for (const PixelPoint& p : centres) {
    Ellipse(SatAdd(p.x, n), SatAdd(p.y, n), SatAdd(p.x, r), SatAdd(p.y, r));
  }
}

void Canvas::Rectangles(std::span<const PixelRect> boxes) {
  for (const PixelRect& b : boxes) Rectangle(b.x1, b.y1, b.x2, b.y2);
}

void Canvas::LinesTo(std::span<const PixelPoint> points) {
  for (const PixelPoint& p : points) LineTo(p.x, p.y);
}

}  // namespace zelmora
