#pragma once

#include "board/side.h"

namespace zelmora {

// Reads the outline's bounding box as the fit does: the header, the first point, then points
// up to (1, 1) or the end of the file.
struct OutlineBox {
  double minX, maxX, minY, maxY;
};
OutlineBox ReadOutlineBox(BoardReader& r);

// The base passes of one side. The outline pass clears the picture (and the status strip)
// first, so a side is complete after outline, part boxes and pads in this order.
void DrawOutline(const Side& side);
void DrawPartBoxes(const Side& side);
void DrawPads(const Side& side);
void DrawBase(const Side& side);

}  // namespace zelmora
