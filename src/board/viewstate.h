#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zelmora {

// Round to the nearest integer, halves to the even neighbour, as everywhere in the program.
// Values beyond the 32-bit range saturate and NaN gives 0, so that no board, however odd its
// numbers, leads to undefined behaviour. Inline: every shape of every pass maps with it.
inline std::int32_t Round(double v) {
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // Clamped first, so that the value is far below 2^51 in magnitude, where adding and taking
  // away 1.5 * 2^52 leaves the nearest whole number, halves to even (the default rounding of the
  // sum). Without branches: the mapping of every pad goes through here.
  const double c = v != v ? 0.0 : std::min(std::max(v, kMin), kMax);
  constexpr double kShift = 6755399441055744.0;
  return static_cast<std::int32_t>((c + kShift) - kShift);
}

// Integer sums of the view that saturate instead of overflowing.
inline std::int32_t SatAdd(std::int64_t a, std::int64_t b) {
  const std::int64_t s = a + b;
  if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(s);
}

// The view's geometry, in the logical pixels every drawing and every mouse position uses,
// whatever size the pictures are shown at.
namespace view {
inline constexpr std::int32_t kWidth = 784, kHeight = 490;  // one side's picture
inline constexpr std::int32_t kStripHeight = 50;            // the status strip below it
inline constexpr std::int32_t kCentreX = kWidth / 2, kCentreY = kHeight / 2;  // zoom keys
inline constexpr std::int32_t kFitCentreY = 280;        // the fit of an opened board
inline constexpr std::int32_t kPinSearchCentreY = 252;  // a found component pin
inline constexpr std::int32_t kWholeMargin = 10;        // about the whole board, each side
}  // namespace view

// The fitted view, the zoom count and the outline box: the numbers every drawing maps with.
struct ViewState {
  std::int32_t Scale = 0;
  std::int32_t TopOffsetX = 0, TopOffsetY = 0;
  std::int32_t BottomOffsetX = 0, BottomOffsetY = 0;
  std::int32_t BoxMargin = 0, DotRadius = 0;
  std::int32_t ZoomLevel = 0;
  std::int32_t HomeScale = 0;
  std::int32_t HomeTopOffsetX = 0, HomeTopOffsetY = 0;
  std::int32_t HomeBottomOffsetX = 0, HomeBottomOffsetY = 0;
  std::int32_t HomeBoxMargin = 0, HomeDotRadius = 0;
  double BoardMinX = 0, BoardMaxX = 0, BoardMinY = 0, BoardMaxY = 0;
  std::int32_t MouseX = 0, MouseY = 0;
  std::int32_t MagnifierOffsetX = 0, MagnifierOffsetY = 0;
};

enum class SideKind { Top, Bottom };

// Board units to picture pixels for one side: the top side draws y upwards, the bottom side
// downwards (the board turned over about its x axis).
struct Mapping {
  std::int32_t scale = 0;
  std::int32_t offsetX = 0, offsetY = 0;
  SideKind kind = SideKind::Top;

  double UnroundedX(double x) const { return x * scale + offsetX; }
  double UnroundedY(double y) const { return (kind == SideKind::Top ? -y : y) * scale + offsetY; }
  std::int32_t RoundedX(double x) const { return Round(UnroundedX(x)); }
  std::int32_t RoundedY(double y) const { return Round(UnroundedY(y)); }
};

// A mapping with its factors as doubles, for loops over many points: the same products and sums
// as Mapping's (a negated factor is the negated product), without converting the view's integers
// again at every point.
struct PointMapping {
  explicit PointMapping(const Mapping& m)
      : scaleX(m.scale),
        offsetX(m.offsetX),
        scaleY(m.kind == SideKind::Top ? -double(m.scale) : double(m.scale)),
        offsetY(m.offsetY) {}
  std::int32_t RoundedX(double x) const { return Round(x * scaleX + offsetX); }
  std::int32_t RoundedY(double y) const { return Round(y * scaleY + offsetY); }
  double scaleX, offsetX, scaleY, offsetY;
};

Mapping TopMapping(const ViewState& vs);
Mapping BottomMapping(const ViewState& vs);

// The fit of an outline box; throws BoardError "Floating point division by zero" for a zero
// extent, leaving `vs` untouched. A square box is fitted like a taller one.
void FitBox(ViewState& vs, double minX, double maxX, double minY, double maxY);

// Navigation of the views.
std::int32_t PanStep(const ViewState& vs);
// A drag's step may pass the offsets' range: each offset stops at its end.
void Pan(ViewState& vs, std::int64_t dx, std::int64_t dy);
void CentreBoardInView(ViewState& vs);  // the zoom keys' centring on the view's centre
bool ZoomOut(ViewState& vs);            // false: refused, nothing changed
bool ZoomIn(ViewState& vs);
// A wheel notch, forward (in) or back (out), with the pointer at pixel (x, y): the zoom keys'
// steps but the point under the pointer stays where it is, on both sides. From a Scale of 0
// there is no such point, and the board is centred as by the keys. False: refused.
bool WheelZoom(ViewState& vs, bool forward, std::int32_t x, std::int32_t y);
// The outline's box as large as the view holds it, centred as by the zoom keys, at zoom level 0;
// false (nothing changed) for a box without extent.
bool WholeBoard(ViewState& vs);
bool DoubleClickZoom(ViewState& vs, SideKind side);
// Before the side switch to `to`: that side takes the offsets that put the board point at the
// view's centre on the other side at the same pixel (the bottom is the top turned over about x).
void KeepCentreForSide(ViewState& vs, SideKind to);
void RestoreHome(ViewState& vs);  // the home values, ZoomLevel untouched
void GoHome(ViewState& vs);       // the home values and zoom level 0

}  // namespace zelmora
