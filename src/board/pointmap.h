#pragma once

#include <span>

#include "board/boardsource.h"
#include "board/canvas.h"
#include "board/viewstate.h"

namespace zelmora {

// Whole runs of a parsed section mapped to one side's pixels, each value exactly what
// Mapping::RoundedX and RoundedY (and MapBox for boxes) give it, two coordinates at a time where
// the processor has the instructions.
// out holds points.size() points.
void MapPoints(const Mapping& map, std::span<const BoardPoint> points, PixelPoint* out);
// out holds boxes.size() boxes: MapBox(map, x1, x2, y1, y2, margin) as left, upper, right, lower.
void MapBoxes(const Mapping& map, std::span<const BoardBox> boxes, std::int32_t margin,
              PixelRect* out);

}  // namespace zelmora
