#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/boardsource.h"

namespace zelmora {

// What changed between two revisions of a board, as a fixture shop asks it: which nails and
// pins moved or went to another net, which came or went, which nets gained or lost their nail;
// and, where the whole board moved, that shift once, the rest compared after taking it off.

// How far apart two points may lie, in board units, and still be the same place.
inline constexpr double kChangeTolerance = 0.0005;

enum class ChangeKind { Offset, Moved, Net, Added, Removed, Covered, Uncovered };
enum class ChangeWhat { Board, Nail, Pin, Net };
inline constexpr const char* kChangeKindNames[] = {"offset",  "moved",   "net",      "added",
                                                   "removed", "covered", "uncovered"};
inline constexpr const char* kChangeWhatNames[] = {"board", "nail", "pin", "net"};

struct Change {
  ChangeKind kind = ChangeKind::Moved;
  ChangeWhat what = ChangeWhat::Pin;
  // The side of a nail or pin; none for the board's offset and for a net.
  bool sided = false;
  SideKind side = SideKind::Top;
  // A nail's number, a pin's name without its leading blank, a net.
  std::string name;
  // Each revision's point, where it has one (the offset: its shift as the new point), as the
  // file wrote it (a pin's as the shortest text of its value), and as a value.
  bool hasOld = false, hasNew = false;
  std::string oldX, oldY, newX, newY;
  double oldXValue = 0, oldYValue = 0, newXValue = 0, newYValue = 0;
  std::string oldNet, newNet;
};

struct RevisionChanges {
  // The shift of the origin, where one was found.
  bool shifted = false;
  double dx = 0, dy = 0;
  // Offset first, then the nails, the pins (each side in turn, top first, in the new revision's
  // order, those removed after them in the old one's), and the nets.
  std::vector<Change> changes;
  // How many of each kind, by what: [what][kind].
  std::array<std::array<std::size_t, 7>, 4> counts{};

  std::size_t Count(ChangeWhat what, ChangeKind kind) const {
    return counts[static_cast<int>(what)][static_cast<int>(kind)];
  }
  // "3 nails moved, 1 changed net, 2 nets lost their nail; origin moved by (-1, -1)", or
  // "No changes".
  std::string Summary() const;
};

// The two revisions' sides, top first.
using RevisionSides = std::array<std::shared_ptr<const SideVersion>, 2>;

// The new revision `now` against the old one `before`. A point is the same within `tolerance`
// in each coordinate. Raises what reading either revision raises.
RevisionChanges CompareRevisions(const RevisionSides& now, const RevisionSides& before,
                                 double tolerance = kChangeTolerance);

// The shortest text without an exponent that reads back as `v`.
std::string ShortestText(double v);

}  // namespace zelmora
