#pragma once

#include <string>
#include <string_view>

#include "search/viewer.h"

namespace zelmora {

struct FoundPart {
  bool found = false;
  std::string nameLine;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The first part named `name` (ASCII case folded) on a side, as its source finds it.
FoundPart FindPart(const Side& side, std::string_view name);
void HighlightParts(Viewer& v, SideKind side, bool switchSide);

// OK of the part dialog, up to setting the mode (magnifier included).
void PartSearch(Viewer& v);
// The mode-5 redraw: only the side on screen.
void ReplayPartOverlay(Viewer& v);

}  // namespace zelmora
