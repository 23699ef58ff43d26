#pragma once

#include <string>

#include "search/viewer.h"

namespace zelmora {

// One line for the desktop status bar saying what a search found and on which side, from the
// texts the search ran with and what its passes found (Viewer::finds): "Nail 12: top", "U1.5: top,
// net GND", "Part R148: bottom", "Net GND: 443 pins", or that there is no such thing. The nail and
// part searches answer for each box in use, joined by "; "; a search with every box empty answers
// nothing.
std::string NailAnswer(const Viewer& v);
std::string PinAnswer(const Viewer& v);
std::string PartAnswer(const Viewer& v);
std::string NetAnswer(const Viewer& v);
// A left click that hit a pin on `side`: the pin as the click named it, "U1.1: top, net GND".
std::string QueryAnswer(const Viewer& v, SideKind side);

}  // namespace zelmora
