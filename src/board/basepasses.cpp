#include "board/basepasses.h"

#include <algorithm>
#include <vector>

#include "board/parsedboard.h"
#include "board/pointmap.h"

namespace zelmora {
OutlineBox ReadOutlineBox(BoardReader& r) {
  if (const ParsedBoard* parsed = r.parsed(); parsed && r.offset() == 0 && parsed->Outline().kept) {
    const ParsedOutline& o = parsed->Outline();
    if (!o.hasFirst) r.FailNumberAt(o.failure.offset);
    OutlineBox box{o.first.x, o.first.x, o.first.y, o.first.y};
    for (const BoardPoint& p : o.rest) {
      if (p.x < box.minX) box.minX = p.x;
      if (p.x > box.maxX) box.maxX = p.x;
      if (p.y < box.minY) box.minY = p.y;
      if (p.y > box.maxY) box.maxY = p.y;
    }
    if (o.failure.failed) r.FailNumberAt(o.failure.offset);
    return box;
  }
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
  if (const ParsedBoard* parsed = r.parsed(); parsed && parsed->Outline().kept) {
    const ParsedOutline& o = parsed->Outline();
    if (!o.hasFirst) r.FailNumberAt(o.failure.offset);
    c.SetPen(colours::kRed, 1);
    c.MoveTo(side.map.RoundedX(o.first.x), side.map.RoundedY(o.first.y));
    // The outline ends at the first point whose x is 1.
    const auto end =
        std::find_if(o.rest.begin(), o.rest.end(), [](const BoardPoint& p) { return p.x == 1; });
    std::vector<PixelPoint> run(std::size_t(end - o.rest.begin()));
    MapPoints(side.map, {o.rest.begin(), end}, run.data());
    c.LinesTo(run);
    if (end == o.rest.end() && o.failure.failed) r.FailNumberAt(o.failure.offset);
    return;
  }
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
  if (const ParsedBoard* parsed = r.parsed(); parsed && parsed->PartBoxes().kept) {
    const ParsedBoxes& parts = parsed->PartBoxes();
    std::vector<PixelRect> run(parts.boxes.size());
    MapBoxes(side.map, parts.boxes, side.boxMargin, run.data());
    c.Rectangles(run);
    if (parts.failure.failed) r.FailNumberAt(parts.failure.offset);
    return;
  }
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
  if (const ParsedBoard* parsed = r.parsed(); parsed && parsed->Pads().kept) {
    const ParsedPads& pads = parsed->Pads();
    std::vector<PixelPoint> run(pads.centres.size());
    MapPoints(side.map, pads.centres, run.data());
    c.Dots(run, side.dotRadius);
    if (pads.failure.failed) r.FailNumberAt(pads.failure.offset);
    return;
  }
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
