#pragma once

#include <cstdint>

#include "search/viewer.h"

namespace zelmora {

// A left press at pixel (x, y) of a side's picture; true when it hit a pin.
bool QueryPoint(Viewer& v, SideKind side, std::int32_t x, std::int32_t y);
void ReplayPointQuery(Viewer& v);

}  // namespace zelmora
