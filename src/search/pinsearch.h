#pragma once

#include <string>

#include "search/viewer.h"

namespace zelmora {

struct FoundPin {
  bool found = false;
  std::string nameLine;  // as read, with its leading blank
  double x = 0, y = 0;
  std::string net, fourth;  // the record's third and fourth lines
};

// Scans a side's pin section line by line for one blank plus the Pin box's text.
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
