#include "print/nailmarks.h"

#include <string_view>
#include <vector>

#include "board/sections.h"

namespace zelmora {

void DrawNailMarks(const Side& side, std::int32_t arm, int size) {
  struct Mark {
    std::int32_t x, y;
    std::string_view number;  // in the reader's bytes
  };
  std::vector<Mark> marks;
  BoardReader r = side.Open();
  ReadNailSection(r, !side.top(), [&](const NailRecord& n) {
    // The reader took the tokens for numbers; an empty one, at the end of the file, reads as 0.
    double x = 0, y = 0;
    ParseBoardNumber(n.x, x);
    ParseBoardNumber(n.y, y);
    marks.push_back({side.map.RoundedX(x), side.map.RoundedY(y), n.nail});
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
