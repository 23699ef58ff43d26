#include "board/basepasses.h"

namespace zelmora {

OutlineBox ReadOutlineBox(BoardReader& r) {
  r.ReadLine();
  double x = 0, y = 0;
  r.ReadPoint(x, y);
  OutlineBox box{x, x, y, y};
  while (r.ReadPoint(x, y)) {
    if (x == 1 && y == 1) break;
    if (x < box.minX) box.minX = x;
    if (x > box.maxX) box.maxX = x;
    if (y < box.minY) box.minY = y;
    if (y > box.maxY) box.maxY = y;
  }
  return box;
}

void DrawFrame(Canvas& c, const PixelBox& b) {
  c.SetPenColour(colours::kWhite);
  c.MoveTo(b.left, b.upper);
  c.LineTo(b.right, b.upper);
  c.LineTo(b.right, b.lower);
  c.LineTo(b.left, b.lower);
  c.LineTo(b.left, b.upper);
}

void DrawOutline(const Side& side) {
  Canvas& c = *side.canvas;
  c.SetBrush(colours::kBlack);
  c.FillRect(0, 0, c.Width(), c.Height());
  if (side.strip) {
    side.strip->SetBrush(colours::kBlack);
    side.strip->FillRect(0, 0, side.strip->Width(), side.strip->Height());
  }
  BoardReader r = side.Open();
  r.ReadLine();
  double x = 0, y = 0;
  r.ReadPoint(x, y);
  c.SetPen(colours::kRed, 1);
  c.MoveTo(side.map.RoundedX(x), side.map.RoundedY(y));
  while (r.ReadPoint(x, y)) {
    if (x == 1) break;
    c.LineTo(side.map.RoundedX(x), side.map.RoundedY(y));
  }
}

void DrawPartBoxes(const Side& side) {
  BoardReader r = side.Open();
  Canvas& c = *side.canvas;
  c.SetPen(colours::kOlive, 1);
  r.SkipToMarker(markers::kOutlineEnd);
  while (!r.AtEnd()) {
    if (r.ReadLine() == markers::kPartsEnd) break;
    double x1, x2, y1, y2;
    r.ReadBox(x1, x2, y1, y2);
    const PixelBox b = MapBox(side.map, x1, x2, y1, y2, side.boxMargin);
    c.Rectangle(b.left, b.upper, b.right, b.lower);
  }
}

void DrawPads(const Side& side) {
  BoardReader r = side.Open();
  Canvas& c = *side.canvas;
  c.SetPen(colours::kActiveCaption, 1);
  r.SkipToMarker(markers::kPartsEnd);
  double x, y;
  while (r.ReadPoint(x, y)) {
    if (x == 3 && y == 3) break;
    DrawDot(c, side.map.RoundedX(x), side.map.RoundedY(y), side.dotRadius);
  }
}

void DrawBase(const Side& side) {
  DrawOutline(side);
  DrawPartBoxes(side);
  DrawPads(side);
}

}  // namespace zelmora
