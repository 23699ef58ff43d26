/*
 * Checks that mapping a whole run of points or boxes to pixels gives exactly what mapping them one
 * at a time gives. Awkward supplies coordinates that are hard to round and Mappings the transforms
 * for both sides; each test crosses the two and compares every result with the single-item
 * functions, which serve as the reference. No pixel values are written down here, so a mistake
 * shared by both ways would not show.
 */
#include "board/pointmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "board/side.h"

namespace zelmora {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Values where a run's rounding could part from one point's: halves either way, the ends of the
// 32-bit range, and numbers no board should hold but a file may.
std::vector<double> Awkward() {
  // PointMap's first test picks entries 2 (0.5) and 14 (NaN) by position, so new values belong at
  // the end. 0.49999999999999994 is the largest double below a half: adding 0.5 to it gives 1,
  // which catches rounding done as floor(x + 0.5).
  std::vector<double> v = {0,
                           -0.0,
                           0.5,
                           -0.5,
                           1.5,
                           -1.5,
                           2.5,
                           -2.5,
                           12.34,
                           -7.02,
                           1e300,
                           -1e300,
                           kInf,
                           -kInf,
                           kNaN,
                           3e9,
                           -3e9,
                           1e-300,
                           0.49999999999999994,
                           2147483647.5 / 27};
  // Quarter steps divided by 27 land close to whole, half and quarter pixels again once multiplied
  // by the 27 of the first mapping.
  for (double k = -40; k <= 40; k += 0.25) v.push_back(k / 27);
  return v;
}

std::vector<Mapping> Mappings() {
  std::vector<Mapping> maps;
  for (const SideKind kind : {SideKind::Top, SideKind::Bottom})
    for (const Mapping m : {Mapping{27, 392, 245}, Mapping{1, 0, 0}, Mapping{1000, -70000, 91234},
                            Mapping{kIntMax, kIntMin, kIntMax}, Mapping{-3, 5, -5}}) {
      maps.push_back(m);
      maps.back().kind = kind;
    }
  return maps;
}

TEST(MapPoints, EveryPointAsMappedOneByOne) {
  const std::vector<double> values = Awkward();
  std::vector<BoardPoint> points;
  for (const double x : values)
    for (const double y : {values[2], values[14], x, -x}) points.push_back({x, y});
  // MapPoints gets a bare pointer, so the room for every point must exist before the call.
  std::vector<PixelPoint> out(points.size());
  for (const Mapping& map : Mappings()) {
    MapPoints(map, points, out.data());
    for (std::size_t i = 0; i < points.size(); ++i) {
      ASSERT_EQ(out[i].x, map.RoundedX(points[i].x)) << points[i].x << " scale " << map.scale;
      ASSERT_EQ(out[i].y, map.RoundedY(points[i].y)) << points[i].y << " scale " << map.scale;
    }
  }
}

TEST(MapBoxes, EveryBoxAsMappedOneByOne) {
  const std::vector<double> values = Awkward();
  std::vector<BoardBox> boxes;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The stride of 7 pairs unlike values: entry 0 (0) goes with entry 3 (-0.5).
    const double a = values[i], b = values[(i * 7 + 3) % values.size()];
    // One axis runs from a to b and the other from b to a, so corners in reversed order are
    // covered too.
    boxes.push_back({a, b, b, a});
    boxes.push_back({b, a, -a, 2 * b});
  }
  std::vector<PixelRect> out(boxes.size());
  for (const Mapping& map : Mappings())
    for (const std::int32_t margin : {0, 2, -4, kIntMax, kIntMin}) {
      MapBoxes(map, boxes, margin, out.data());
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoardBox& b = boxes[i];
        // MapBox takes both x values before both y values; all four are doubles, so a swap would
        // still compile.
        const PixelBox want = MapBox(map, b.x1, b.x2, b.y1, b.y2, margin);
        ASSERT_EQ(out[i].x1, want.left) << i << " margin " << margin;
        ASSERT_EQ(out[i].y1, want.upper) << i << " margin " << margin;
        ASSERT_EQ(out[i].x2, want.right) << i << " margin " << margin;
        ASSERT_EQ(out[i].y2, want.lower) << i << " margin " << margin;
      }
    }
}

}  // namespace
}  // namespace zelmora
