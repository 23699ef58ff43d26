#pragma once

#include "search/viewer.h"

namespace zelmora {

// The search (OK) and the redraw differ in the order of their passes, the side shown, the pin
// rim colours and the status line's blanks.
enum class NailFlavour { Search, Redraw };

void MarkNails(Viewer& v, SideKind side, NailFlavour flavour);
void MarkNailNetPins(Viewer& v, SideKind side, NailFlavour flavour);

// OK of the nail dialog, up to setting the mode (the dialog hides itself).
void NailSearch(Viewer& v);
void ReplayNailOverlay(Viewer& v);

}  // namespace zelmora
