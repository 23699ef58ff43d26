#pragma once

#include "search/viewer.h"

namespace zelmora {

void MarkNet(Viewer& v, SideKind side);
// OK of the net dialog, up to setting the mode.
void NetSearch(Viewer& v);
void ReplayNetOverlay(Viewer& v);

}  // namespace zelmora
