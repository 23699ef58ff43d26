/*
 * Keeps the numbers that place a board on the two sides' pictures and changes them for fitting,
 * panning, zooming and going home. All state lies in the caller's ViewState: one Scale shared by
 * both sides, and a pair of offsets for each. FitBox comes first, since it records the board box
 * that the centring reads and the home copies that RestoreHome puts back. The zooms step the
 * scale, level and marks, then work out offsets for the new scale. Drawing takes the result
 * through TopMapping and BottomMapping.
 */
#include "board/viewstate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "board/boarderror.h"

namespace zelmora {

// The braces fill Mapping by position, so their order must follow its fields. The result is a
// snapshot: later changes to `vs` do not reach it.
Mapping TopMapping(const ViewState& vs) {
  return {vs.Scale, vs.TopOffsetX, vs.TopOffsetY, SideKind::Top};
}
Mapping BottomMapping(const ViewState& vs) {
  return {vs.Scale, vs.BottomOffsetX, vs.BottomOffsetY, SideKind::Bottom};
}
namespace {
// The values the home view keeps, each beside its home copy.
using Member = std::int32_t ViewState::*;
// FitBox copies each row from left to right and RestoreHome from right to left, so a value added
// here is both saved and restored. ZoomLevel has no row, which is why GoHome resets it itself.
constexpr std::pair<Member, Member> kHomeCopies[] = {
    {&ViewState::Scale, &ViewState::HomeScale},
    {&ViewState::TopOffsetX, &ViewState::HomeTopOffsetX},
    {&ViewState::TopOffsetY, &ViewState::HomeTopOffsetY},
    {&ViewState::BottomOffsetX, &ViewState::HomeBottomOffsetX},
    {&ViewState::BottomOffsetY, &ViewState::HomeBottomOffsetY},
    {&ViewState::BoxMargin, &ViewState::HomeBoxMargin},
    {&ViewState::DotRadius, &ViewState::HomeDotRadius}};
}  // namespace

void FitBox(ViewState& vs, double minX, double maxX, double minY, double maxY) {
  const double w = maxX - minX;
  const double h = maxY - minY;
  // The smaller extent decides; a zero one divides by zero (a square of side 0 too).
  const double extent = h < w ? h : w;
  const double pixels = h < w ? 500.0 : 400.0;
  // Thrown before the first write, so a failed fit leaves the old view whole. A NaN extent passes
  // this test, and Round then makes the scale 0.
  if (!(extent != 0.0)) throw BoardError(errors::kDivisionByZero);
  // A box 10 wide and 5 high gives 500 / 5 = 100. A very large box can round to 0, a scale the
  // zooms have to allow for.
  const std::int32_t scale = Round(pixels / extent);
  vs.Scale = scale;
  vs.TopOffsetX = Round(view::kCentreX - (minX + maxX) * scale / 2);
  // The top side draws -y, so its offset adds the scaled middle of the box where the bottom side
  // subtracts it.
  vs.TopOffsetY = Round((minY + maxY) * scale / 2 + view::kFitCentreY);
  vs.BottomOffsetX = Round(view::kCentreX - (minX + maxX) * scale / 2);
  vs.BottomOffsetY = Round(view::kFitCentreY - (minY + maxY) * scale / 2);
  vs.DotRadius = Round(scale / 40.0);
  vs.BoxMargin = SatAdd(vs.DotRadius, vs.DotRadius);
  vs.ZoomLevel = 0;
  vs.BoardMinX = minX;
  vs.BoardMaxX = maxX;
  vs.BoardMinY = minY;
  vs.BoardMaxY = maxY;
  for (const auto& [value, home] : kHomeCopies) vs.*home = vs.*value;
}

std::int32_t PanStep(const ViewState& vs) {
  // Widened before the sum and product so that neither overflows; SatAdd with 0 then clamps to 32
  // bits. Level 0 pans by 80 pixels, level 2 by 240.
  std::int64_t step = (static_cast<std::int64_t>(vs.ZoomLevel) + 1) * 80;
  return SatAdd(step, 0);
}

void Pan(ViewState& vs, std::int64_t dx, std::int64_t dy) {
  vs.TopOffsetX = SatAdd(vs.TopOffsetX, dx);
  vs.BottomOffsetX = SatAdd(vs.BottomOffsetX, dx);
  vs.TopOffsetY = SatAdd(vs.TopOffsetY, dy);
  vs.BottomOffsetY = SatAdd(vs.BottomOffsetY, dy);
}

// Uses the current Scale, so it must run after the scale has changed. Its vertical centre is 245
// where FitBox uses 280.
void CentreBoardInView(ViewState& vs) {
  const double s = vs.Scale;
  vs.TopOffsetX = vs.BottomOffsetX = Round(view::kCentreX - (vs.BoardMinX + vs.BoardMaxX) * s / 2);
  vs.TopOffsetY = Round((vs.BoardMinY + vs.BoardMaxY) * s / 2 + view::kCentreY);
  vs.BottomOffsetY = Round(view::kCentreY - (vs.BoardMinY + vs.BoardMaxY) * s / 2);
}

namespace {
// The marks grow with every step in except the one that reaches level 1.
void GrowMarksAfterZoomIn(ViewState& vs) {
  // Reads the level already raised, so callers must step ZoomLevel first.
  if (vs.ZoomLevel == 1) return;
  vs.BoxMargin = SatAdd(vs.BoxMargin, 2);
  vs.DotRadius = SatAdd(vs.DotRadius, 1);
}

// The zoom keys' steps up to, not including, the centring.
bool StepOut(ViewState& vs) {
  if (vs.Scale <= 80) return false;
  vs.ZoomLevel = SatAdd(vs.ZoomLevel, -1);
  vs.Scale = SatAdd(vs.Scale, -40);
  if (vs.ZoomLevel >= 2) {
    vs.BoxMargin = SatAdd(vs.BoxMargin, -2);
    vs.DotRadius = SatAdd(vs.DotRadius, -1);
  }
  return true;
}

bool StepIn(ViewState& vs) {
  if (vs.Scale >= 1000) return false;
  vs.ZoomLevel = SatAdd(vs.ZoomLevel, 1);
  vs.Scale = SatAdd(vs.Scale, 40);
  GrowMarksAfterZoomIn(vs);
  return true;
}

// An offset scaled about the pixel p, so that the board point at p stays there.
std::int32_t ScaledAbout(std::int32_t offset, std::int32_t p, std::int32_t newScale,
                         std::int32_t oldScale) {
  // Subtracted in 64 bits, as two 32-bit values can differ by more than 32 bits hold. With offset
  // 100, p 300 and a scale going from 100 to 140, the result is 300 - 200 * 1.4 = 20, and board x
  // 2 stays at pixel 300. The old scale must not be 0.
  const double d = static_cast<double>(static_cast<std::int64_t>(offset) - p);
  return Round(p + d * newScale / oldScale);
}
}  // namespace

bool ZoomOut(ViewState& vs) {
  if (!StepOut(vs)) return false;
  CentreBoardInView(vs);
  return true;
}

bool ZoomIn(ViewState& vs) {
  if (!StepIn(vs)) return false;
  CentreBoardInView(vs);
  return true;
}

bool WheelZoom(ViewState& vs, bool forward, std::int32_t x, std::int32_t y) {
  // Taken before the step overwrites Scale, as the offsets are scaled by the ratio of new to old.
  const std::int32_t old = vs.Scale;
  if (!(forward ? StepIn(vs) : StepOut(vs))) return false;
  if (old == 0) {
    CentreBoardInView(vs);
    return true;
  }
  vs.TopOffsetX = ScaledAbout(vs.TopOffsetX, x, vs.Scale, old);
  vs.BottomOffsetX = ScaledAbout(vs.BottomOffsetX, x, vs.Scale, old);
  vs.TopOffsetY = ScaledAbout(vs.TopOffsetY, y, vs.Scale, old);
  vs.BottomOffsetY = ScaledAbout(vs.BottomOffsetY, y, vs.Scale, old);
  return true;
}

namespace {
// The view keeps its margin each side of the whole board.
constexpr double kWholeWidth = view::kWidth - 2 * view::kWholeMargin,
                 kWholeHeight = view::kHeight - 2 * view::kWholeMargin;
}  // namespace

bool WholeBoard(ViewState& vs) {
  const double w = vs.BoardMaxX - vs.BoardMinX, h = vs.BoardMaxY - vs.BoardMinY;
  // The largest whole scale each extent allows; an extent of 0 (or none at all) allows any.
  const auto bound = [](double pixels, double extent) {
    return extent > 0 ? std::floor(pixels / extent) : std::numeric_limits<double>::infinity();
  };
  // Written as negated tests so that NaN extents are refused too. With one positive extent the
  // other's bound is infinite and drops out of the minimum.
  if (!(w > 0) && !(h > 0)) return false;
  const double most = std::min(bound(kWholeWidth, w), bound(kWholeHeight, h));
  // Compared before the cast, because converting a double beyond the 32-bit range is undefined. A
  // box 10 by 5 allows 76 across and 94 down, so 76 is taken; a box too large even for scale 1
  // still gets 1.
  vs.Scale = most >= std::numeric_limits<std::int32_t>::max()
                 ? std::numeric_limits<std::int32_t>::max()
                 : std::max(static_cast<std::int32_t>(most), std::int32_t{1});
  CentreBoardInView(vs);
  vs.DotRadius = Round(vs.Scale / 40.0);
  vs.BoxMargin = SatAdd(vs.DotRadius, vs.DotRadius);
  vs.ZoomLevel = 0;
  return true;
}

bool DoubleClickZoom(ViewState& vs, SideKind side) {
  if (vs.Scale >= 2000) return false;
  vs.ZoomLevel = SatAdd(vs.ZoomLevel, 1);
  // References to the chosen side's offsets: the other side's stay as they are, though Scale
  // changes for both.
  std::int32_t& ox = side == SideKind::Top ? vs.TopOffsetX : vs.BottomOffsetX;
  std::int32_t& oy = side == SideKind::Top ? vs.TopOffsetY : vs.BottomOffsetY;
  // Whole-number products, real divisions, with the old scale and offsets. A scale of 0 (a
  // board fitted as a dot) divides by zero like any other real division.
  const std::int64_t grown = static_cast<std::int64_t>(vs.Scale) + 50;
  const double px = static_cast<double>((static_cast<std::int64_t>(vs.MouseX) - ox) * grown);
  const double py = static_cast<double>((static_cast<std::int64_t>(vs.MouseY) - oy) * grown);
  if (vs.Scale == 0) throw BoardError(errors::kDivisionByZero);
  const std::int32_t nx = Round(view::kCentreX - px / vs.Scale);
  const std::int32_t ny = Round(view::kCentreY - py / vs.Scale);
  ox = nx;
  oy = ny;
  vs.Scale = SatAdd(vs.Scale, 40);
  GrowMarksAfterZoomIn(vs);
  return true;
}

// Works the same in both directions. A top offset of 300 gives a bottom one of 490 - 300 = 190:
// the point drawn 55 pixels from the origin lands on row 245 on either side.
void KeepCentreForSide(ViewState& vs, SideKind to) {
  const bool bottom = to == SideKind::Bottom;
  const std::int32_t x = bottom ? vs.TopOffsetX : vs.BottomOffsetX;
  const std::int32_t y =
      SatAdd(2 * view::kCentreY, -std::int64_t{bottom ? vs.TopOffsetY : vs.BottomOffsetY});
  (bottom ? vs.BottomOffsetX : vs.TopOffsetX) = x;
  (bottom ? vs.BottomOffsetY : vs.TopOffsetY) = y;
}

// Before any successful FitBox the home copies are still 0, and so is the scale this restores.
void RestoreHome(ViewState& vs) {
  for (const auto& [value, home] : kHomeCopies) vs.*value = vs.*home;
}

void GoHome(ViewState& vs) {
  vs.ZoomLevel = 0;
  RestoreHome(vs);
}

}  // namespace zelmora
