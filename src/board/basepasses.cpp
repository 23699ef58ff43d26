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

namespace {

void DrawBoxRun(Canvas& c, const Mapping& map, std::int32_t margin, std::span<const BoardBox> run,
                std::vector<PixelRect>& pixels) {
  pixels.resize(run.size());
  MapBoxes(map, run, margin, pixels.data());
  c.Rectangles(pixels);
}

void DrawPadRun(Canvas& c, const Mapping& map, std::int32_t radius, std::span<const BoardPoint> run,
                std::vector<PixelPoint>& pixels) {
  pixels.resize(run.size());
  MapPoints(map, run, pixels.data());
  c.Dots(pixels, radius);
}

template <typename T, typename Pixel>
using RunDrawing = void (*)(Canvas&, const Mapping&, std::int32_t, std::span<const T>,
                            std::vector<Pixel>&);

// A pass's records, kept apart from the file's version, mapped and drawn when the picture's
// pixels are needed: a picture not on view is never mapped, and one kept to be drawn again at
// another size keeps these instead of a copy of the shapes' pixels.
template <typename T, typename Pixel, RunDrawing<T, Pixel> kRun>
class RecordsLater final : public LaterDrawing {
 public:
  RecordsLater(KeptRecords<T> records, const Mapping& map, std::int32_t size, Rgb pen)
      : records_(std::move(records)), map_(map), size_(size), pen_(pen) {}
  void Draw(Canvas& c) const override {
    c.SetPen(pen_, 1);
    if (records_.records.empty()) return;
    // One buffer for every such drawing: a redraw at each key would otherwise have a buffer of
    // megabytes freed and faulted in afresh each time.
    thread_local std::vector<Pixel> pixels;
    kRun(c, map_, size_, records_.records, pixels);
  }

 private:
  KeptRecords<T> records_;
  Mapping map_;
  std::int32_t size_;  // the boxes' margin or the pads' radius
  Rgb pen_;
};

// Hands the records to the picture to be drawn later where the version keeps them apart;
// false where the pass must read them now.
template <typename T, typename Pixel, RunDrawing<T, Pixel> kRun>
bool DrawnLater(Canvas& c, KeptRecords<T> records, const Mapping& map, std::int32_t size, Rgb pen) {
  if (!records.keep) return false;
  c.DrawLater(std::make_shared<RecordsLater<T, Pixel, kRun>>(std::move(records), map, size, pen));
  c.SetPen(pen, 1);
  return true;
}

}  // namespace

void DrawPartBoxes(const Side& side) {
  const std::shared_ptr<const SideVersion> version = side.Now();
  Canvas& c = *side.canvas;
  if (DrawnLater<BoardBox, PixelRect, DrawBoxRun>(c, version->PartBoxesKept(), side.map,
                                                  side.boxMargin, colours::kOlive))
    return;
  c.SetPen(colours::kOlive, 1);
  std::vector<PixelRect> pixels;
  version->ForEachPartBoxRun([&](std::span<const BoardBox> run) {
    DrawBoxRun(c, side.map, side.boxMargin, run, pixels);
    return true;
  });
}

void DrawPads(const Side& side) {
  const std::shared_ptr<const SideVersion> version = side.Now();
  Canvas& c = *side.canvas;
  if (DrawnLater<BoardPoint, PixelPoint, DrawPadRun>(c, version->PadsKept(), side.map,
                                                     side.dotRadius, colours::kActiveCaption))
    return;
  c.SetPen(colours::kActiveCaption, 1);
  std::vector<PixelPoint> pixels;
  version->ForEachPadRun([&](std::span<const BoardPoint> run) {
    DrawPadRun(c, side.map, side.dotRadius, run, pixels);
    return true;
  });
}

void DrawBase(const Side& side) {
  DrawOutline(side);
  DrawPartBoxes(side);
  DrawPads(side);
}

}  // namespace zelmora
