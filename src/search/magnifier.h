#pragma once

#include "search/viewer.h"

namespace zelmora {

// The magnifier's picture of a side, and its side of the board file.
Side MagnifierSide(Viewer& v, SideKind side);
void DrawMagnifierBoard(Viewer& v, SideKind side);
void ShowPartMagnifier(Viewer& v, SideKind side);

}  // namespace zelmora
