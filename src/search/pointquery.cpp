#include "search/pointquery.h"

#include <optional>

#include "board/basepasses.h"
#include "board/compare.h"
#include "search/answers.h"
#include "search/marks.h"

namespace zelmora {

namespace {

// The net's other pins in yellow, their names into `list` where one is given; with `label`, the
// queried pin itself in white and named.
void MarkQueryNet(Viewer& v, const Side& side, bool label, TextList* list) {
  Canvas& c = *side.canvas;
  const std::shared_ptr<const SideVersion> version = side.Now();
  const TextHome home = version->Home();
  version->ForEachPinOnNet(v.query.QueryNetName, [&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) {
      const std::int32_t x = side.map.RoundedX(p.x), y = side.map.RoundedY(p.y);
      if (!EqualsExact(p.name, v.query.QueryPinName)) {
        c.SetPenColour(colours::kYellow);
        DrawDot(c, x, y, side.dotRadius);
        if (list) list->Append(home, p.name);
      } else if (label) {
        CirclePinAndName(side, colours::kWhite, x, y, colours::kRed, v.query.QueryPinName);
      }
    }
    return true;
  });
}

struct PinHit {
  std::string name, net;
  double x, y;  // its unrounded point
};

// The first pin record in file order whose open square of side 2 DotRadius about its unrounded
// point holds the pointer.
std::optional<PinHit> PinUnder(const Side& side, std::int32_t px, std::int32_t py) {
  const std::int32_t rad = side.dotRadius;
  std::optional<PinHit> hit;
  side.Now()->ForEachPinRun([&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) {
      const double x = side.map.UnroundedX(p.x), y = side.map.UnroundedY(p.y);
      if (!(x - rad < px && px < x + rad && y - rad < py && py < y + rad)) continue;
      hit = PinHit{std::string(p.name), std::string(p.net), x, y};
      return false;
    }
    return true;
  });
  return hit;
}

}  // namespace

bool QueryPoint(Viewer& v, SideKind kind, std::int32_t px, std::int32_t py) {
  // With no board shown there is nothing to ask about.
  if (v.DisplayMode == DisplayMode::NoBoard) return false;
  const Side side = v.SideOf(kind);
  const std::optional<PinHit> hit = PinUnder(side, px, py);
  if (!hit) {
    // The marks stay; only the answer tells that the click found nothing.
    v.answer = "No pin here";
    return false;
  }
  DrawBase(side);
  v.texts.nail = {};
  CirclePinAndName(side, colours::kWhite, Round(hit->x), Round(hit->y), colours::kRed, hit->name,
                   px, py);
  v.query.QueryPinName = hit->name;
  v.query.QueryNetName = hit->net;
  v.DisplayMode = DisplayMode::PointQuery;
  TextList list;
  MarkQueryNet(v, side, false, &list);
  SetJoinedLine(v.status[0], {v.query.QueryPinName, "  ", v.query.QueryNetName, "  "}, list, "",
                " ");
  v.answer = QueryAnswer(v, kind);
  return true;
}

void ReplayPointQuery(Viewer& v) {
  DrawBase(v.TopSide());
  MarkQueryNet(v, v.TopSide(), true, nullptr);
  DrawBase(v.BottomSide());
  MarkQueryNet(v, v.BottomSide(), true, nullptr);
}

}  // namespace zelmora
