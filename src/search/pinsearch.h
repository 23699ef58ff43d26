#pragma once

#include <string>
#include <string_view>

#include "search/viewer.h"

namespace zelmora {

// The part name of a typed pin: of its first 20 characters, those before the first "."; with
// no "." among them, all 20.
std::string_view PartNameOf(std::string_view pinText);
// The pin the Pin box names on a side, as its source finds it.
FoundPin FindPin(Viewer& v, SideKind side);
void CentreOnPin(Viewer& v, SideKind side);
void MarkPin(Viewer& v, SideKind side, bool switchSide);
void ShowPinStatus(Viewer& v);

// OK of the component pin dialog, up to setting the mode.
void PinSearch(Viewer& v);
void ReplayPinOverlay(Viewer& v);
// The pin overlay's marks where the view stands, without centring on the pin.
void ReplayPinMarks(Viewer& v);

}  // namespace zelmora
