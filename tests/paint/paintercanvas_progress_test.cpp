#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "paint/paintercanvas.h"
#include "support/guiapp.h"
#include "support/progressreports.h"

namespace zelmora {
namespace {

// Drawing many shapes says it is busy, naming no file, a block of shapes at a time: through
// every way the canvas draws a run, and shape by shape where the canvas collects the shapes (the
// plain rasterizer draws a lone shape at once: the caller's loop reports).
TEST(PainterProgress, DrawingManyShapesReportsThatItIsBusy) {
  constexpr std::size_t kShapes = 3 * kShapesAReport + 5;
  std::vector<PixelPoint> points(kShapes);
  std::vector<PixelRect> boxes(kShapes);
  for (std::size_t i = 0; i < kShapes; ++i) {
    const int x = int(i % 60), y = int(i / 60 % 60);
    points[i] = {x, y};
    boxes[i] = {x, y, x + 3, y + 3};
  }
  struct Draw {
    const char* name;
    std::function<void(PainterCanvas&)> draw;
    bool run = true;
  };
  const Draw draws[] = {
      {"dots", [&](PainterCanvas& c) { c.Dots(points, 1); }},
      {"large dots", [&](PainterCanvas& c) { c.Dots(points, 40); }},
      {"boxes", [&](PainterCanvas& c) { c.Rectangles(boxes); }},
      {"lines", [&](PainterCanvas& c) { c.LinesTo(points); }},
      {"ellipses",
       [&](PainterCanvas& c) {
         for (const PixelRect& b : boxes) c.Ellipse(b.x1, b.y1, b.x2, b.y2);
       },
       false},
  };
  struct Way {
    const char* name;
    bool fast, frontToBack;
    double scale;
  };
  const Way ways[] = {{"plain", false, false, 1},
                      {"fast", true, false, 1},
                      {"front to back", true, true, 1},
                      {"scaled", true, false, 2}};
  test::StartGuiApplication();
  for (const Way& way : ways) {
    for (const Draw& d : draws) {
      if (!way.fast && !d.run) continue;
      PainterCanvas c(64, 64);
      c.SetFastPaths(way.fast);
      c.SetFrontToBackAlways(way.frontToBack);
      c.SetScale(way.scale);
      c.SetPen(colours::kRed, 1);
      c.SetBrush(colours::kTeal);
      test::ProgressReports sink;
      d.draw(c);
      c.image();
      EXPECT_GE(sink.reports.size(), 3u) << way.name << ", " << d.name;
      for (const auto& report : sink.reports) EXPECT_EQ(report.file, "") << d.name;
    }
  }
}

}  // namespace
}  // namespace zelmora
