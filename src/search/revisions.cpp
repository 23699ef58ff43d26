/*
 * Keeps the comparison of two open board revisions up to date and marks its changes on the side
 * shown. The result is stored in the viewer with the file versions and the tolerance it came from,
 * and is found again only when one of these differs. A generation number rises whenever the result
 * is replaced or dropped. The marks go over the finished picture, so a redraw of the board has to
 * come before them.
 */
#include "search/revisions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "board/boarderror.h"
#include "search/redraw.h"

namespace zelmora {

namespace {

namespace markcolours {
// Red is the high byte: 0xff8000 is full red with half green, an orange.
inline constexpr Rgb kAdded = 0x00c000;
inline constexpr Rgb kRemoved = 0xff0000;
inline constexpr Rgb kMoved = 0xff8000;
inline constexpr Rgb kNet = 0xff00ff;
}  // namespace markcolours

// A mark's pen: wide enough to tell from the board's own one-pixel drawing.
constexpr int kMarkPen = 2;

RevisionSides SidesOf(OpenedBoard& board) {
  return {board.Source(SideKind::Top).Now(), board.Source(SideKind::Bottom).Now()};
}

// An empty entry counts as different, so a pair that was cleared forces a new comparison.
bool Same(const RevisionSides& a, const RevisionSides& b) {
  for (int s = 0; s < 2; ++s)
    if (!a[s] || !b[s] || !a[s]->SameAs(*b[s])) return false;
  return true;
}

// A ring, not a filled circle: what lies under it stays in sight.
class Rings {
 public:
  explicit Rings(std::int32_t r) {
    constexpr int kCorners = 16;
    // Seventeen points for sixteen corners: the last falls on the first and closes the ring. With
    // r 10 the corner at 45 degrees is 7.07 each way, rounded to (7, 7).
    for (int k = 0; k <= kCorners; ++k) {
      const double a = 2 * std::numbers::pi * k / kCorners;
      corners_.push_back({static_cast<std::int32_t>(std::lround(r * std::cos(a))),
                          static_cast<std::int32_t>(std::lround(r * std::sin(a)))});
    }
  }
  // Draws with the pen the caller has set.
  void Draw(Canvas& c, std::int32_t x, std::int32_t y) {
    points_.clear();
    for (const PixelPoint& p : corners_) points_.push_back({SatAdd(x, p.x), SatAdd(y, p.y)});
    c.MoveTo(points_[0].x, points_[0].y);
    c.LinesTo(std::span(points_).subspan(1));
  }

 private:
  std::vector<PixelPoint> corners_, points_;
};

}  // namespace

// The old compare is ended before `other` is stored, since EndCompare resets the whole state. That
// empties the remembered versions too, so with a board open FollowCompare does compare.
void BeginCompare(Viewer& v, std::shared_ptr<OpenedBoard> other) {
  EndCompare(v);
  v.compare.other = std::move(other);
  try {
    FollowCompare(v);
  } catch (...) {
    EndCompare(v);
    throw;
  }
}

void EndCompare(Viewer& v) {
  // The count is carried over the reset, so a number seen before does not come back. Everything
  // else returns to its default, the tolerance included: one set before BeginCompare is lost.
  const std::uint64_t generation = v.compare.generation;
  v.compare = RevisionCompare{};
  v.compare.generation = generation + 1;
}

bool FollowCompare(Viewer& v) {
  RevisionCompare& c = v.compare;
  if (!c.on() || !v.board) return false;
  try {
    const RevisionSides now = SidesOf(*v.board);
    const RevisionSides before = SidesOf(*c.other);
    if (Same(now, c.now) && Same(before, c.before) && c.tolerance == c.comparedTolerance)
      return false;
    // Emptied first and filled in only after CompareRevisions has returned, so the remembered
    // versions belong to the changes stored beside them.
    c.now = {};
    c.before = {};
    c.changes = {};
    c.changes = CompareRevisions(now, before, c.tolerance);
    c.now = now;
    c.before = before;
    c.comparedTolerance = c.tolerance;
  } catch (...) {
    // Nothing of the changes before stays on view as if it held now.
    c.now = {};
    c.before = {};
    c.changes = {};
    // Dropping the changes alters the result as well. The versions are now empty, so the next call
    // tries again.
    ++c.generation;
    throw;
  }
  ++c.generation;
  return true;
}

void DrawChangeMarks(Viewer& v) {
  const RevisionCompare& c = v.compare;
  if (!c.on() || v.DisplayMode == DisplayMode::NoBoard) return;
  const Side side = v.Image1Visible ? v.TopSide() : v.BottomSide();
  if (!side.canvas) return;
  Canvas& canvas = *side.canvas;
  const Mapping& map = side.map;
  // The ring stays at least 4 pixels outside the dot: a dot radius of 2 gives 6, one of 6 gives
  // 12.
  const std::int32_t r = std::max(2 * side.dotRadius, side.dotRadius + 4);
  Rings rings(r);
  const double dx = c.changes.dx, dy = c.changes.dy;
  const auto newPoint = [&](const Change& ch) {
    return PixelPoint{map.RoundedX(ch.newXValue), map.RoundedY(ch.newYValue)};
  };
  // Old points are moved by dx and dy into the new board's coordinates before mapping: with dx 5,
  // an old x of 100 is drawn where 105 lies.
  const auto oldPoint = [&](const Change& ch) {
    return PixelPoint{map.RoundedX(ch.oldXValue + dx), map.RoundedY(ch.oldYValue + dy)};
  };
  for (const Change& ch : c.changes.changes) {
    if (!ch.sided || ch.side != side.kind) continue;
    switch (ch.kind) {
      case ChangeKind::Added: {
        const PixelPoint p = newPoint(ch);
        canvas.SetPen(markcolours::kAdded, kMarkPen);
        rings.Draw(canvas, p.x, p.y);
        break;
      }
      case ChangeKind::Removed: {
        const PixelPoint p = oldPoint(ch);
        canvas.SetPen(markcolours::kRemoved, kMarkPen);
        // About r divided by the root of 2, so the arms of the cross end near the ring's radius: r
        // 10 gives 7, and a tip 9.9 from the centre.
        const std::int32_t h = r * 7 / 10;
        canvas.MoveTo(SatAdd(p.x, -static_cast<std::int64_t>(h)),
                      SatAdd(p.y, -static_cast<std::int64_t>(h)));
        canvas.LineTo(SatAdd(p.x, h), SatAdd(p.y, h));
        canvas.MoveTo(SatAdd(p.x, -static_cast<std::int64_t>(h)), SatAdd(p.y, h));
        canvas.LineTo(SatAdd(p.x, h), SatAdd(p.y, -static_cast<std::int64_t>(h)));
        break;
      }
      case ChangeKind::Moved: {
        const PixelPoint from = oldPoint(ch), to = newPoint(ch);
        canvas.SetPen(markcolours::kMoved, kMarkPen);
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);
        rings.Draw(canvas, to.x, to.y);
        break;
      }
      case ChangeKind::Net: {
        const PixelPoint p = newPoint(ch);
        canvas.SetPen(markcolours::kNet, kMarkPen);
        rings.Draw(canvas, p.x, p.y);
        break;
      }
      default:
        break;
    }
  }
}

void CentreOnPoint(Viewer& v, SideKind side, double x, double y) {
  if (v.DisplayMode == DisplayMode::NoBoard) return;
  // The pin overlay would centre on its pin again: its marks stay without it.
  if (v.DisplayMode == DisplayMode::PinOverlay) v.DisplayMode = DisplayMode::PinMarks;
  // The same sums as CentreOnPin, with y again of opposite sign on the two sides. Only the chosen
  // side's offsets change; the other side keeps its place.
  const double s = v.vs.Scale;
  if (side == SideKind::Top) {
    v.vs.TopOffsetX = Round(view::kCentreX - x * s);
    v.vs.TopOffsetY = Round(view::kPinSearchCentreY + y * s);
  } else {
    v.vs.BottomOffsetX = Round(view::kCentreX - x * s);
    v.vs.BottomOffsetY = Round(view::kPinSearchCentreY - y * s);
  }
  v.Image1Visible = side == SideKind::Top;
  RedrawView(v);
}

}  // namespace zelmora
