/*
 * Gathers the info panel's figures and words the board's size. The counts come from lists that
 * were read earlier: nails and parts by their rows, pins and nets by the pin counts in each net's
 * row. Only the outline is read from the side itself, and where that fails it stays empty, which
 * the size text reports.
 */
#include "search/boardinfo.h"

#include <cstdio>
#include <filesystem>

#include "board/basepasses.h"
#include "board/boarderror.h"
#include "board/boardformat.h"
#include "board/decimal.h"
#include "search/fixturelists.h"

namespace zelmora {

namespace {

// Text that is no number, zero or negative gives 0; a fraction is cut off.
std::size_t Whole(std::string_view text) {
  double v = 0;
  return ParseDecimal(text, v) && v > 0 ? static_cast<std::size_t>(v) : 0;
}

// A length with at most `decimals` decimals, no trailing zeros.
std::string Length(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  // Only zeros after a point may go: "3.2000" becomes "3.2", but "80" printed without decimals
  // must not become "8".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace

BoardInfo InfoOf(const FixtureLists& lists, const OpenedBoard& board) {
  BoardInfo info;
  for (const std::string& f : board.Files())
    info.files.push_back(std::filesystem::path(f).filename().string());
  // Without a " (" the search gives npos, and substr then takes the whole text.
  const std::string_view filter = board.format().DialogFilter();
  info.format.assign(filter.substr(0, filter.find(" (")));
  info.unit = board.Unit();
  // Anything but exactly "top" counts as the bottom.
  const auto sideOf = [](std::string_view side) { return side == "top" ? 0 : 1; };
  for (std::size_t r = 0; r < lists.nails.rows(); ++r)
    ++info.sides[sideOf(lists.nails.Cell(r, 1))].nails;
  for (std::size_t r = 0; r < lists.parts.rows(); ++r)
    ++info.sides[sideOf(lists.parts.Cell(r, 1))].parts;
  for (std::size_t r = 0; r < lists.nets.rows(); ++r)
    for (int s = 0; s < 2; ++s)
      if (const std::size_t pins = Whole(lists.nets.Cell(r, 1 + s))) {
        // A net with 3 pins on top and 2 below counts once on each side, so the two net counts can
        // add up to more than the nets there are.
        info.sides[s].pins += pins;
        ++info.sides[s].nets;
      }
  if (const std::shared_ptr<const SideVersion>& top = lists.versions()[0]) {
    // An outline that cannot be read costs only the outline, not the counts; errors of other types
    // pass on.
    try {
      const OutlineBox box = ReadOutlineBox(*top);
      info.outline = BoardBox{box.minX, box.maxX, box.minY, box.maxY};
    } catch (const BoardError&) {
    }
  }
  return info;
}

std::string OutlineSize(const BoardInfo& info) {
  if (!info.outline) return "no outline";
  const double w = info.outline->x2 - info.outline->x1, h = info.outline->y2 - info.outline->y1;
  if (!info.unit) return Length(w, 4) + " x " + Length(h, 4) + " board units";
  const double mm = info.unit->millimetres;
  // In millimetres already: the bracket would only repeat the size.
  if (mm == 1) return Length(w, 4) + " x " + Length(h, 4) + " " + info.unit->name;
  return Length(w, 4) + " x " + Length(h, 4) + " " + info.unit->name + " (" + Length(w * mm, 2) +
         " x " + Length(h * mm, 2) + " mm)";
}

}  // namespace zelmora
