/*
 * Default forms of the run calls, which make one virtual shape call per element in order, and of
 * deferred drawing, which is carried out at once.
 */
#include "board/canvas.h"

#include "board/progress.h"
#include "board/viewstate.h"

namespace zelmora {

void Canvas::Dots(std::span<const PixelPoint> centres, std::int32_t r) {
  // Widened before negating: the lowest 32-bit value has no 32-bit negative.
  const std::int64_t n = -static_cast<std::int64_t>(r);
  ShapeReports report;
  for (const PixelPoint& p : centres) {
    report();
    Ellipse(SatAdd(p.x, n), SatAdd(p.y, n), SatAdd(p.x, r), SatAdd(p.y, r));
  }
}

void Canvas::Rectangles(std::span<const PixelRect> boxes) {
  ShapeReports report;
  for (const PixelRect& b : boxes) {
    report();
    Rectangle(b.x1, b.y1, b.x2, b.y2);
  }
}

void Canvas::LinesTo(std::span<const PixelPoint> points) {
  ShapeReports report;
  for (const PixelPoint& p : points) {
    report();
    LineTo(p.x, p.y);
  }
}

void Canvas::DrawLater(std::shared_ptr<const LaterDrawing> later) {
  // Held by value, as the drawing may set its own on this same canvas.
  const Pen pen = pen_;
  const Rgb brush = brush_;
  const Font font = font_;
  later->Draw(*this);
  pen_ = pen;
  brush_ = brush;
  font_ = font;
}

}  // namespace zelmora
