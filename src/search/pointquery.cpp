#include "search/pointquery.h"

#include "board/basepasses.h"
#include "board/compare.h"
#include "board/scans.h"

namespace zelmora {

namespace {

// The net's other pins in yellow; with `label`, the queried pin itself in white and named.
std::string MarkQueryNet(Viewer& v, const Side& side, bool label) {
  std::string list;
  Canvas& c = *side.canvas;
  BoardReader r = side.Open();
  ForEachPinRecord(r, [&](const PinRecord& p) {
    if (!EqualsNoCase(p.net, v.query.QueryNetName)) return true;
    const std::int32_t x = side.map.RoundedX(p.x), y = side.map.RoundedY(p.y);
    if (!EqualsExact(p.name, v.query.QueryPinName)) {
      c.SetPenColour(colours::kYellow);
      DrawDot(c, x, y, side.dotRadius);
      list.append(p.name).append(" ");
    } else if (label) {
      CirclePinAndName(side, colours::kWhite, x, y, colours::kRed, v.query.QueryPinName);
    }
    return true;
  });
  return list;
}

}  // namespace

bool QueryPoint(Viewer& v, SideKind kind, std::int32_t px, std::int32_t py) {
  // With no board shown there is nothing to ask about.
  if (v.DisplayMode == DisplayMode::NoBoard) return false;
  const Side side = v.SideOf(kind);
  const std::int32_t rad = side.dotRadius;
  bool hit = false;
  {
    BoardReader r = side.Open();
    ForEachPinRecord(r, [&](const PinRecord& p) {
      const double sx = side.map.UnroundedX(p.x), sy = side.map.UnroundedY(p.y);
      if (!(sx - rad < px && px < sx + rad && sy - rad < py && py < sy + rad)) return true;
      DrawBase(side);
      v.texts.nail = {};
      CirclePinAndName(side, colours::kWhite, Round(sx), Round(sy), colours::kRed, p.name, px, py);
      v.query.QueryPinName.assign(p.name);
      v.query.QueryNetName.assign(p.net);
      v.DisplayMode = DisplayMode::PointQuery;
      hit = true;
      return false;
    });
  }
  if (!hit) return false;
  const std::string list = MarkQueryNet(v, side, false);
  v.status[0] = v.query.QueryPinName + "  " + v.query.QueryNetName + "  " + list;
  return true;
}

void ReplayPointQuery(Viewer& v) {
  DrawBase(v.TopSide());
  MarkQueryNet(v, v.TopSide(), true);
  DrawBase(v.BottomSide());
  MarkQueryNet(v, v.BottomSide(), true);
}

}  // namespace zelmora
