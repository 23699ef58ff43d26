#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/find.h"
#include "search/notes.h"
#include "search/viewer.h"

namespace zelmora {

struct FixtureLists;

// What lies under a pixel of a side's picture, for its tool tip and its note.
struct PictureItem {
  FindKind kind = FindKind::Pin;
  SideKind side = SideKind::Top;
  std::string name;      // as the lists show it: a pin without its name line's leading blank
  std::string net;       // a pin's or a nail's
  std::string label;     // a nail's
  std::size_t pins = 0;  // a part's: the pins of its side that name it
  // A pin's: the nails of either side on its net, "12" or "12 (bottom)", at most kMostNails.
  std::vector<std::string> nails;
  std::size_t moreNails = 0;  // beyond those
};
inline constexpr std::size_t kMostNailsInTip = 12;

// The pixels within which a pin or a nail is under the pointer: the marks' radius, and at least
// this where the board is drawn too small for it.
inline constexpr std::int32_t kLeastTipRadius = 3;

// The items under pixel (x, y) of a side: the nearest pin or nail within the radius (a nail where
// they are as near), and with it the other where it stands on the same pixel (a nail on its
// pin); else the smallest part box that holds the pixel; none elsewhere.
std::vector<PictureItem> ItemsAt(Viewer& v, SideKind side, std::int32_t x, std::int32_t y);

// Where the board has an item now, from the lists read last (pins from their sides' versions):
// "top", "bottom", "both", or empty where it has none of that name.
std::string SidesOfItem(const FixtureLists& lists, FindKind kind, std::string_view name);

// The tool tip's lines: each item and its side, then what it is on, and its note and its net's;
// an empty line between the items.
std::vector<std::string> TipLines(const std::vector<PictureItem>& items, const Notes& notes);

}  // namespace zelmora
