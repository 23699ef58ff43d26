/*
 * Fits the view to what the current search marks on the side on screen. ZoomToFound gets a box in
 * board units from FoundBox, lets ShowBox turn it into scale, offsets and mark sizes, then
 * redraws. FoundBox looks the nails, pins and parts up again from the search texts, but takes the
 * nets of nails and of a clicked point from the names the viewer kept.
 */
#include "search/zoomfound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/redraw.h"

namespace zelmora {

namespace {

struct Extent {
  bool any = false;
  BoardBox box{};
  // The first point replaces the empty box, so a single pin gives a box of zero width and height,
  // which ShowBox has to allow for.
  void Add(double x, double y) {
    if (!any) {
      box = {x, x, y, y};
      any = true;
      return;
    }
    box.x1 = std::min(box.x1, x), box.x2 = std::max(box.x2, x);
    box.y1 = std::min(box.y1, y), box.y2 = std::max(box.y2, y);
  }
  void Add(const BoardBox& b) {
    Add(b.x1, b.y1);
    Add(b.x2, b.y2);
  }
  void AddNet(const SideVersion& version, std::string_view net) {
    version.ForEachPinOnNet(net, [&](std::span<const PinRecord> run) {
      for (const PinRecord& p : run) Add(p.x, p.y);
      return true;
    });
  }
};

}  // namespace

std::optional<BoardBox> FoundBox(Viewer& v, SideKind kind) {
  // Checked before SideOf, which dereferences the chosen board.
  if (v.DisplayMode == DisplayMode::NoBoard) return std::nullopt;
  const Side side = v.SideOf(kind);
  const std::shared_ptr<const SideVersion> version = side.Now();
  Extent e;
  switch (v.DisplayMode) {
    case DisplayMode::NailOverlay: {
      std::array<FoundNail, 3> nails;
      version->FindNails(v.texts.nail, nails, 0);
      for (int k = 0; k < 3; ++k) {
        if (v.texts.nail[k].empty()) continue;
        // A nail with an error adds no point of its own, yet the pins of its slot's net still
        // count below.
        if (nails[k].found && !nails[k].error) e.Add(nails[k].x, nails[k].y);
        e.AddNet(*version, v.nail.NailNet[k]);
      }
      break;
    }
    case DisplayMode::PinOverlay:
    case DisplayMode::PinMarks: {
      if (v.texts.pin.empty()) break;
      const FoundPin pin = version->FindPin(v.texts.pin);
      if (!pin.found) break;
      e.Add(pin.x, pin.y);
      const FoundPart part = FindPart(side, PartNameOf(v.texts.pin));
      if (part.found) e.Add(BoardBox{part.x1, part.x2, part.y1, part.y2});
      break;
    }
    case DisplayMode::PartOverlay:
      for (const std::string& name : v.texts.parts) {
        if (name.empty()) continue;
        const FoundPart part = FindPart(side, name);
        if (part.found) e.Add(BoardBox{part.x1, part.x2, part.y1, part.y2});
      }
      break;
    case DisplayMode::NetOverlay:
      if (!v.texts.net.empty()) e.AddNet(*version, v.texts.net);
      break;
    case DisplayMode::PointQuery:
      e.AddNet(*version, v.query.QueryNetName);
      break;
    default:
      break;
  }
  if (!e.any) return std::nullopt;
  return e.box;
}

void ShowBox(ViewState& vs, const BoardBox& box) {
  const double w = box.x2 - box.x1, h = box.y2 - box.y1;
  // An axis without extent sets no bound; otherwise 500 pixels over 3 units give 166, rounded down
  // so that the box still fits.
  const auto bound = [](double pixels, double extent) {
    return extent > 0 ? std::floor(pixels / extent) : std::numeric_limits<double>::infinity();
  };
  const double most = std::min(bound(view::kWidth - 2 * view::kWholeMargin, w),
                               bound(view::kHeight - 2 * view::kWholeMargin, h));
  // WholeBoard works on a copy, since only the scale it arrives at is wanted here and not its
  // offsets.
  ViewState whole = vs;
  const std::int32_t limit =
      std::max(kMostFoundScale, WholeBoard(whole) ? whole.Scale : kMostFoundScale);
  // The limit is compared first, so the infinite bound of a single point is never cast to an
  // integer. A box too large for Scale 1 gives 0, raised to 1.
  vs.Scale = most >= limit ? limit : std::max(static_cast<std::int32_t>(most), std::int32_t{1});
  const double s = vs.Scale, cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
  // The two sides run opposite ways in y, hence the opposite signs: with cy 30 and Scale 10, the
  // top offset is the centre plus 300 and the bottom one the centre minus 300.
  vs.TopOffsetX = vs.BottomOffsetX = Round(view::kCentreX - cx * s);
  vs.TopOffsetY = Round(view::kCentreY + cy * s);
  vs.BottomOffsetY = Round(view::kCentreY - cy * s);
  // At Scale 1000 the radius is 25 and the margin 50.
  vs.DotRadius = Round(vs.Scale / 40.0);
  vs.BoxMargin = SatAdd(vs.DotRadius, vs.DotRadius);
  vs.ZoomLevel = 0;
}

bool ZoomToFound(Viewer& v) {
  const SideKind side = v.Image1Visible ? SideKind::Top : SideKind::Bottom;
  const std::optional<BoardBox> box = FoundBox(v, side);
  if (!box) return false;
  // Changed before the redraw, because PinOverlay would centre on the pin again and undo ShowBox's
  // offsets.
  if (v.DisplayMode == DisplayMode::PinOverlay) v.DisplayMode = DisplayMode::PinMarks;
  ShowBox(v.vs, *box);
  RedrawView(v);
  return true;
}

}  // namespace zelmora
