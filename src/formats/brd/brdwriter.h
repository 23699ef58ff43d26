#pragma once

#include <functional>
#include <string_view>

#include "board/boardsource.h"

namespace zelmora {

// One file of a board pair written from a side of any board, so that the pair's readers read
// back what the side holds: its outline, parts, pads, pins (with their fourth lines) and nails,
// then "5 5 5 5" in the board file; no net-info entries. Numbers are the shortest decimals that
// read back as the same doubles. What the pair cannot say as the side has it, it says so:
// - a text with a line end or a Ctrl-Z (which end a line or the file there) has each such byte
//   in caret notation: LF "^J", CR "^M", Ctrl-Z "^Z";
// - a text line equal to a marker ("4 4 4 4") has a blank after it;
// - an outline vertex at exactly (1, 1), which the reading takes for the outline's end, is left
//   out after the first point; where it is the first vertex with x = 1 (where the drawing of
//   the outline ends) a point (1, y) with y the outline's lowest or highest y other than 1 takes
//   its place, and the four corners of the outline's box (but (1, 1)) follow the last vertex, so
//   that the fit and the drawing are those of the side;
// - a pad at exactly (3, 3), which ends the pad list, is written at the next double above 3 in
//   x, which every view draws on the same pixel.
// `header` is the first line; pieces go to `put` as they are made.
void WritePairFile(const SideVersion& side, SideKind kind, std::string_view header,
                   const std::function<void(std::string_view)>& put);

}  // namespace zelmora
