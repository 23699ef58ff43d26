#pragma once

#include "board/side.h"

namespace zelmora {

// The outline's bounding box as the fit reads it: its first point and those after it.
struct OutlineBox {
  double minX, maxX, minY, maxY;
};
OutlineBox ReadOutlineBox(const SideVersion& side);

// The base passes of one side. The outline pass clears the picture (and the status strip)
// first, so a side is complete after outline, part boxes and pads in this order.
void DrawOutline(const Side& side);
void DrawPartBoxes(const Side& side);
void DrawPads(const Side& side);
void DrawBase(const Side& side);

}  // namespace zelmora
