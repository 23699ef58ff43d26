#include "board/basepasses.h"

#include <algorithm>
#include <span>
#include <vector>

#include "board/pointmap.h"

namespace zelmora {

OutlineBox ReadOutlineBox(const SideVersion& side) {
  OutlineBox box{};
  side.ForEachOutlineRun(
      [&](const BoardPoint& p) {
        box = {p.x, p.x, p.y, p.y};
      },
      [&](std::span<const BoardPoint> run) {
        for (const BoardPoint& p : run) {
          if (p.x < box.minX) box.minX = p.x;
          if (p.x > box.maxX) box.maxX = p.x;
          if (p.y < box.minY) box.minY = p.y;
          if (p.y > box.maxY) box.maxY = p.y;
        }
        return true;
      });
  return box;
}

void DrawOutline(const Side& side) {
  Canvas& c = *side.canvas;
  c.SetBrush(colours::kBlack);
  c.FillRect(0, 0, c.Width(), c.Height());
  if (side.strip) {
    side.strip->SetBrush(colours::kBlack);
    side.strip->FillRect(0, 0, side.strip->Width(), side.strip->Height());
  }
  const std::shared_ptr<const SideVersion> version = side.Now();
  std::vector<PixelPoint> pixels;
  version->ForEachOutlineRun(
      [&](const BoardPoint& p) {
        c.SetPen(colours::kRed, 1);
        c.MoveTo(side.map.RoundedX(p.x), side.map.RoundedY(p.y));
      },
      [&](std::span<const BoardPoint> run) {
        // The outline ends at the first point whose x is 1.
        const auto end =
            std::find_if(run.begin(), run.end(), [](const BoardPoint& p) { return p.x == 1; });
        pixels.resize(std::size_t(end - run.begin()));
        MapPoints(side.map, {run.begin(), end}, pixels.data());
        c.LinesTo(pixels);
        return end == run.end();
      });
}

void DrawPartBoxes(const Side& side) {
  const std::shared_ptr<const SideVersion> version = side.Now();
  Canvas& c = *side.canvas;
  c.SetPen(colours::kOlive, 1);
  std::vector<PixelRect> pixels;
  version->ForEachPartBoxRun([&](std::span<const BoardBox> run) {
    pixels.resize(run.size());
    MapBoxes(side.map, run, side.boxMargin, pixels.data());
    c.Rectangles(pixels);
    return true;
  });
}

void DrawPads(const Side& side) {
  const std::shared_ptr<const SideVersion> version = side.Now();
  Canvas& c = *side.canvas;
  c.SetPen(colours::kActiveCaption, 1);
  std::vector<PixelPoint> pixels;
  version->ForEachPadRun([&](std::span<const BoardPoint> run) {
    pixels.resize(run.size());
    MapPoints(side.map, run, pixels.data());
    c.Dots(pixels, side.dotRadius);
    return true;
  });
}

void DrawBase(const Side& side) {
  DrawOutline(side);
  DrawPartBoxes(side);
  DrawPads(side);
}

}  // namespace zelmora
