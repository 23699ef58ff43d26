#pragma once

#include "search/viewer.h"

namespace zelmora {

// Open's steps after the layout switch, for the board chosen (`v.board`, in whose place the last
// board went, so that its files are let go before the new ones are read): forget what the last
// board showed (status lines, magnifier), read the outline, fit, draw both sides, mode 1. A
// failure before the fit is complete leaves the view and the mode as they were.
void FitAndDraw(Viewer& v);

// The redraw dispatcher: base board and the current mode's overlay.
void RedrawView(Viewer& v);

// "0": the other side in view, at the place the side on screen showed; the status lines empty
// unless a point query is on view. With no board shown nothing happens.
void SwitchSides(Viewer& v);

// "Whole board": the outline as large as the view holds it, keeping the marks. The pin overlay
// would centre on its pin again: its marks stay without it.
void ShowWholeBoard(Viewer& v);

// "/": home view, plain board. With no board shown only the view returns home.
void ResetToPlainBoard(Viewer& v);

}  // namespace zelmora
