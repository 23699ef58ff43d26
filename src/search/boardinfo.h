#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "board/boardsource.h"
#include "search/viewer.h"

namespace zelmora {

struct FixtureLists;

// What the Fixture window's info panel says of the board on screen.
struct BoardInfo {
  std::vector<std::string> files;  // the names of its files, without their folders
  std::string format;              // as the open dialog names it: "ZELMORA"
  struct Counts {
    std::size_t parts = 0, pins = 0, nets = 0, nails = 0;
  };
  std::array<Counts, 2> sides;  // top, bottom
  std::optional<BoardBox> outline;
  std::optional<BoardUnit> unit;
};

// From the lists as they were read last (the pins counted by their nets) and the board chosen;
// the outline where it can be read.
BoardInfo InfoOf(const FixtureLists& lists, const OpenedBoard& board);

// "7 x 5 board units", or with a unit "3.2 x 2.1 in (81.28 x 53.34 mm)" ("80 x 50 mm").
std::string OutlineSize(const BoardInfo& info);

}  // namespace zelmora
