#pragma once

#include <cstdint>

#include "board/canvas.h"
#include "board/viewstate.h"
#include "search/viewer.h"

namespace zelmora {

// How a side is drawn for the pages: its mapping, the sizes of the marks (as a view of that
// scale has them) and of the nails' crosses and numbers.
struct PrintedMarks {
  Mapping map;
  std::int32_t dotRadius = 0, boxMargin = 0;
  std::int32_t nailArm = 0;
  int nailSize = 0;
};

// One side of the board for the printed pages, on `canvas`: the base passes and the marks of the
// display mode as the pictures show them (without the view's centring on a found pin, which
// would move the board on the paper), then every nail with its number. The viewer is left as it
// was: its view, the side on screen, the status lines and what the searches keep.
// Raises "No board is open" while none is shown, and the errors of the passes.
void DrawPrintedSide(Viewer& v, SideKind side, Canvas& canvas, const PrintedMarks& marks);

}  // namespace zelmora
