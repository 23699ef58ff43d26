#pragma once

#include <cstdint>

namespace zelmora {

// Round to the nearest integer, halves to the even neighbour, as everywhere in the program.
// Values beyond the 32-bit range saturate and NaN gives 0, so that no board, however odd its
// numbers, leads to undefined behaviour.
std::int32_t Round(double v);

// Integer sums of the view that saturate instead of overflowing.
std::int32_t SatAdd(std::int64_t a, std::int64_t b);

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
