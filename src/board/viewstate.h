#pragma once

#include <cstdint>
#include <limits>

namespace zelmora {

// Round to the nearest integer, halves to the even neighbour, as everywhere in the program.
// Values beyond the 32-bit range saturate and NaN gives 0, so that no board, however odd its
// numbers, leads to undefined behaviour. Inline: every shape of every pass maps with it.
inline std::int32_t Round(double v) {
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (v != v) return 0;
  // Below 2^51 in magnitude, adding and taking away 1.5 * 2^52 leaves the nearest whole number,
  // halves to even (the default rounding of the sum); beyond it every double is whole.
  constexpr double kShift = 6755399441055744.0;
  const double r = v > -2251799813685248.0 && v < 2251799813685248.0 ? (v + kShift) - kShift : v;
  if (r <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (r >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

// Integer sums of the view that saturate instead of overflowing.
inline std::int32_t SatAdd(std::int64_t a, std::int64_t b) {
  const std::int64_t s = a + b;
  if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(s);
}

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

Mapping TopMapping(const ViewState& vs);
Mapping BottomMapping(const ViewState& vs);

// The fit of an outline box; throws BoardError "Floating point division by zero" for a zero
// extent, leaving `vs` untouched. A square box is fitted like a taller one.
void FitBox(ViewState& vs, double minX, double maxX, double minY, double maxY);

// Navigation of the views.
std::int32_t PanStep(const ViewState& vs);
void Pan(ViewState& vs, std::int32_t dx, std::int32_t dy);
void CentreBoardInView(ViewState& vs);  // the zoom keys' centring on (392, 245)
bool ZoomOut(ViewState& vs);            // false: refused, nothing changed
bool ZoomIn(ViewState& vs);
bool DoubleClickZoom(ViewState& vs, SideKind side);
void RestoreHome(ViewState& vs);  // the home values, ZoomLevel untouched

}  // namespace zelmora
