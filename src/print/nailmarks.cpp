#include "print/nailmarks.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "board/decimal.h"
#include "board/progress.h"

namespace zelmora {

void DrawNailMarks(const Side& side, std::int32_t arm, int size) {
  struct Mark {
    std::int32_t x, y;
    std::string_view number;
  };
  std::vector<Mark> marks;
  const std::shared_ptr<const SideVersion> version = side.Now();
  // The numbers are kept as the version's texts where they stay, else as copies.
  std::deque<std::string> copies;
  const bool stay = version->TextsStay();
  version->ForEachNailRun([&](std::span<const PlacedNail> run) {
    for (const PlacedNail& p : run) {
      const NailRecord& n = p.record;
      // The reading took the tokens for numbers; an empty one, at the end of a file, reads as 0.
      double x = 0, y = 0;
      ParseDecimal(n.x, x);
      ParseDecimal(n.y, y);
      marks.push_back({side.map.RoundedX(x), side.map.RoundedY(y),
                       stay ? n.nail : std::string_view(copies.emplace_back(n.nail))});
    }
    return true;
  });
  Canvas& c = *side.canvas;
  c.SetBrush(colours::kBlack);
  c.SetFont(kNailNumberFace, size, colours::kWhite);
  // Its bottom by the upper arm's end: the size in pixels (a point is 4/3 of one) above it.
  const std::int64_t up = -std::int64_t{arm} / 2 - std::int64_t{size} * 4 / 3;
  ShapeReports report;
  for (const Mark& m : marks) {
    report();
    c.TextOut(SatAdd(m.x, arm / 2), SatAdd(m.y, up), m.number);
  }
  c.SetPen(kNailColour, 2);
  for (const Mark& m : marks) {
    report();
    c.MoveTo(SatAdd(m.x, -std::int64_t{arm}), m.y);
    c.LineTo(SatAdd(m.x, arm), m.y);
    c.MoveTo(m.x, SatAdd(m.y, -std::int64_t{arm}));
    c.LineTo(m.x, SatAdd(m.y, arm));
  }
}

}  // namespace zelmora
