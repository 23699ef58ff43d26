#pragma once

#include <cstdint>
#include <memory>

#include "board/boardsource.h"
#include "board/canvas.h"
#include "board/viewstate.h"

namespace zelmora {

// What a pass needs to know of one side: its source, its picture and how board units map onto
// it. Top and bottom differ only in these, so each pass is written once.
struct Side {
  SideKind kind = SideKind::Top;
  BoardSource* source = nullptr;
  Canvas* canvas = nullptr;
  Canvas* strip = nullptr;  // the status strip an outline pass clears; none in the magnifier
  Mapping map;
  std::int32_t boxMargin = 0;
  std::int32_t dotRadius = 0;

  bool top() const { return kind == SideKind::Top; }
  // The side as its file holds it now: each pass asks once.
  std::shared_ptr<const SideVersion> Now() const { return source->Now(); }
};

// The circle of radius r about a rounded point.
inline void DrawDot(Canvas& c, std::int32_t x, std::int32_t y, std::int32_t r) {
  c.Ellipse(SatAdd(x, -static_cast<std::int64_t>(r)), SatAdd(y, -static_cast<std::int64_t>(r)),
            SatAdd(x, r), SatAdd(y, r));
}

// A part box on a side's picture, grown by m pixels: left, upper, right, lower. The upper edge
// is y2 on the top side and y1 on the bottom side, where y grows downwards.
struct PixelBox {
  std::int32_t left, upper, right, lower;
};
inline PixelBox MapBox(const Mapping& map, double x1, double x2, double y1, double y2,
                       std::int32_t m) {
  const bool top = map.kind == SideKind::Top;
  return {SatAdd(map.RoundedX(x1), -static_cast<std::int64_t>(m)),
          SatAdd(map.RoundedY(top ? y2 : y1), -static_cast<std::int64_t>(m)),
          SatAdd(map.RoundedX(x2), m), SatAdd(map.RoundedY(top ? y1 : y2), m)};
}

}  // namespace zelmora
