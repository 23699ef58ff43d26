#pragma once

#include <optional>

#include "board/boardsource.h"
#include "search/viewer.h"

namespace zelmora {

// The largest scale "Zoom to found" goes to, unless the whole board is shown larger: that of
// the zoom keys.
inline constexpr std::int32_t kMostFoundScale = 1000;

// The box about everything the display mode's search marked on `side`, in board units: the
// nails found and their nets' pins, the pin found and its part's box, the parts found, the net's
// pins, or the pin a click named and its net's; none where it marked nothing there.
std::optional<BoardBox> FoundBox(Viewer& v, SideKind side);

// The view that shows `box` as large as the view holds it with the whole board's
// margin, centred, the same board point at the middle of both sides; at least Scale 1, at most
// kMostFoundScale or the whole board's scale, whichever is larger. The marks take the whole
// board's sizes, ZoomLevel 0.
void ShowBox(ViewState& vs, const BoardBox& box);

// "Zoom to found": the box of what was found on the side on screen, then a redraw; in the pin
// mode the pin stays marked without being held at the middle (as "Whole board" does there).
// False, changing nothing, where nothing was found there.
bool ZoomToFound(Viewer& v);

}  // namespace zelmora
