#pragma once

#include "search/viewer.h"

namespace zelmora {

// The base board under the searches' marks. A search's OK refuses to run while no board is
// shown: "No board is open".
void RequireBoard(const Viewer& v);

// The six base passes under their own names.
void DrawOutlineTop(Viewer& v);
void DrawPartBoxesTop(Viewer& v);
void DrawPadsTop(Viewer& v);
void DrawOutlineBottom(Viewer& v);
void DrawPartBoxesBottom(Viewer& v);
void DrawPadsBottom(Viewer& v);
// Both sides, pass by pass, in the order the fit and the searches use: outline top, outline
// bottom, part boxes top, part boxes bottom, pads top, pads bottom.
void DrawBothSides(Viewer& v);

}  // namespace zelmora
