/*
 * Looks up to three named parts up on each side of the board, frames them and writes their name
 * lines beside the frames. A search returns to the home view, then draws and marks the top side
 * before the bottom. The magnifier comes after both passes because it takes the side they left on
 * screen. A redraw uses the same marking code with side switching off.
 */
#include "search/partsearch.h"

#include "board/basepasses.h"
#include "board/compare.h"
#include "search/answers.h"
#include "search/baseboard.h"
#include "search/magnifier.h"
#include "search/marks.h"

namespace zelmora {

FoundPart FindPart(const Side& side, std::string_view name) {
  FoundPart part;
  // Returning false ends the walk at the first match, so a second part of that name is not looked
  // at.
  side.Now()->ForEachPartNamed(name, [&](std::string_view line, const BoardBox& box) {
    part.found = true;
    part.nameLine.assign(line);
    part.x1 = box.x1, part.x2 = box.x2, part.y1 = box.y1, part.y2 = box.y2;
    return false;
  });
  return part;
}

void HighlightParts(Viewer& v, SideKind kind, bool switchSide) {
  for (int k = 0; k < 3; ++k) {
    const std::string& name = v.texts.parts[k];
    if (name.empty()) continue;
    const Side side = v.SideOf(kind);
    const FoundPart part = FindPart(side, name);
    v.finds.parts[k][SideIndex(kind)] = part.found;
    if (!part.found) continue;
    const std::int32_t m = side.boxMargin, rad = side.dotRadius;
    const PixelBox b = MapBox(side.map, part.x1, part.x2, part.y1, part.y2, m);
    Canvas& c = *side.canvas;
    DrawFrame(c, b);
    c.SetFont(kMarkFace, SaturatingSum(m, 4), colours::kRed);
    c.TextOut(SaturatingSum(b.right, -rad, 3), SaturatingSum(b.upper, -rad), part.nameLine);
    v.status[k] = part.nameLine;
    // The bottom pass runs last, so a part found on both sides leaves the bottom on screen; with
    // no hit the side stays.
    if (switchSide) v.Image1Visible = side.top();
  }
}

void PartSearch(Viewer& v) {
  RequireBoard(v);
  RestoreHome(v.vs);
  v.ClearStatus();
  DrawBase(v.TopSide());
  HighlightParts(v, SideKind::Top, true);
  DrawBase(v.BottomSide());
  HighlightParts(v, SideKind::Bottom, true);
  ShowPartMagnifier(v, v.Image1Visible ? SideKind::Top : SideKind::Bottom);
  v.answer = PartAnswer(v);
  v.DisplayMode = DisplayMode::PartOverlay;
}

void ReplayPartOverlay(Viewer& v) {
  // Only the side on screen; the overlay never changes which one that is.
  if (v.Image1Visible) {
    DrawBase(v.TopSide());
    HighlightParts(v, SideKind::Top, false);
  }
  if (!v.Image1Visible) {
    DrawBase(v.BottomSide());
    HighlightParts(v, SideKind::Bottom, false);
  }
}

}  // namespace zelmora
