/*
 * Finds what lies under a pixel of a side's picture, words it as tool tip text, and tells which
 * sides of the board have an item of a given name. ItemsAt scans one side's pins and nails for the
 * nearest hit and turns to the part boxes only when neither is in reach. The PictureItems it fills
 * go to TipLines, which adds the notes and needs no further look at the board. SidesOfItem stands
 * apart from that path: it answers from the lists, or for pins from the side versions the lists
 * hold. Nothing is kept here between calls.
 */
#include "search/iteminfo.h"

#include <cmath>
#include <limits>

#include "board/boarderror.h"
#include "board/compare.h"
#include "board/decimal.h"
#include "board/side.h"
#include "search/fixturelists.h"

namespace zelmora {

namespace {

constexpr const char* kSideNames[] = {"top", "bottom"};

// The text before the first dot: "U7.12" gives "U7", and a name without a dot gives an empty view.
// The view points into `name`, so it must not outlive that text.
std::string_view PartOfPin(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
}

std::string_view WithoutBlank(std::string_view name) {
  return name.substr(name.starts_with(' ') ? 1 : 0);
}

// The nails of both sides on `net`.
void NailsOnNet(Viewer& v, PictureItem& item) {
  // The top side is walked first, so its nails take the places in the list first. Once the list is
  // full the walk still goes on, because the rest have to be counted.
  for (SideKind s : {SideKind::Top, SideKind::Bottom}) {
    v.SideOf(s).Now()->ForEachNailRun([&](std::span<const PlacedNail> run) {
      for (const PlacedNail& n : run) {
        if (!EqualsNoCase(n.record.net, item.net)) continue;
        if (item.nails.size() == kMostNailsInTip) {
          ++item.moreNails;
          continue;
        }
        std::string nail(n.record.nail);
        // Only a nail on the side opposite the pin's gets its side added; the item's own side is
        // already in the tip's first line.
        if (s != item.side) nail += std::string(" (") + kSideNames[SideIndex(s)] + ")";
        item.nails.push_back(std::move(nail));
      }
      return true;
    });
  }
}

std::vector<std::string> ItemLines(const PictureItem& item, const Notes& notes) {
  std::vector<std::string> lines;
  const std::string side = std::string(" (") + kSideNames[SideIndex(item.side)] + ")";
  switch (item.kind) {
    case FindKind::Pin: {
      lines.push_back("Pin " + item.name + side);
      lines.push_back("Net " + item.net);
      std::string nails;
      for (const std::string& n : item.nails) nails += (nails.empty() ? "" : ", ") + n;
      // With nails "12" and "15 (bottom)" and 3 left over, the line reads "Nails 12, 15 (bottom)
      // and 3 more".
      if (item.moreNails) nails += " and " + std::to_string(item.moreNails) + " more";
      lines.push_back(nails.empty() ? "No nail on its net" : "Nails " + nails);
      break;
    }
    case FindKind::Nail:
      lines.push_back("Nail " + item.name + side);
      lines.push_back("Net " + item.net);
      lines.push_back("Label " + item.label);
      break;
    case FindKind::Part:
      lines.push_back("Part " + item.name + side);
      lines.push_back(std::to_string(item.pins) + (item.pins == 1 ? " pin" : " pins"));
      break;
    case FindKind::Net:
      break;
  }
  if (const Note* n = notes.Of(item.kind, item.name)) lines.push_back("Note: " + n->text);
  // Only pins and nails carry a net name, so a part gets no net note.
  if (item.kind == FindKind::Pin || item.kind == FindKind::Nail)
    if (const Note* n = notes.Of(FindKind::Net, item.net)) lines.push_back("Net note: " + n->text);
  return lines;
}

}  // namespace

std::vector<PictureItem> ItemsAt(Viewer& v, SideKind kind, std::int32_t x, std::int32_t y) {
  if (v.DisplayMode == DisplayMode::NoBoard) return {};
  const Side side = v.SideOf(kind);
  // Fetched once and held, so that the pin, nail and part scans below all read the same version.
  const std::shared_ptr<const SideVersion> version = side.Now();
  const double r = std::max(side.dotRadius, kLeastTipRadius);
  // The squared distance to the pixel, or -1 when out of reach. Reach is a square with its edge
  // left out: with r = 3, an offset of (2, 2) gives 8, while (3, 0) gives -1. Squares order as
  // distances do, so no root is needed.
  const auto near = [&](double px, double py) {
    const double dx = px - x, dy = py - y;
    return std::abs(dx) < r && std::abs(dy) < r ? dx * dx + dy * dy : -1.0;
  };
  constexpr double kFar = std::numeric_limits<double>::infinity();
  PictureItem pin, nail;
  pin.side = nail.side = kind;
  double pinAt = kFar, nailAt = kFar;
  double pinX = 0, pinY = 0, nailX = 0, nailY = 0;  // their pixels
  version->ForEachPinRun([&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) {
      const double d = near(side.map.UnroundedX(p.x), side.map.UnroundedY(p.y));
      // A pin exactly as near as the one held does not replace it, so the first in the walk's
      // order wins.
      if (d < 0 || d >= pinAt) continue;
      pinAt = d;
      pinX = side.map.UnroundedX(p.x), pinY = side.map.UnroundedY(p.y);
      pin.kind = FindKind::Pin;
      pin.name.assign(WithoutBlank(p.name));
      pin.net.assign(p.net);
    }
    return true;
  });
  version->ForEachNailRun([&](std::span<const PlacedNail> run) {
    for (const PlacedNail& n : run) {
      double nx = 0, ny = 0;
      // A nail's coordinates are texts, and a nail with one that does not parse cannot be placed,
      // so it is passed over.
      if (!ParseDecimal(n.record.x, nx) || !ParseDecimal(n.record.y, ny)) continue;
      const double d = near(side.map.UnroundedX(nx), side.map.UnroundedY(ny));
      if (d < 0 || d >= nailAt) continue;
      nailAt = d;
      nailX = side.map.UnroundedX(nx), nailY = side.map.UnroundedY(ny);
      nail.kind = FindKind::Nail;
      nail.name.assign(n.record.nail);
      nail.net.assign(n.record.net);
      nail.label.assign(n.record.label);
    }
    return true;
  });
  // The nearer, and the other with it where it stands on the same pixel.
  const bool both =
      pinAt < kFar && nailAt < kFar && std::abs(pinX - nailX) <= 1 && std::abs(pinY - nailY) <= 1;
  // Also true when neither was found, as both distances are then infinite; the tests against kFar
  // below keep the unfilled items out.
  const bool nailFirst = nailAt <= pinAt;
  std::vector<PictureItem> items;
  if (nailAt < kFar && (nailFirst || both)) items.push_back(std::move(nail));
  if (pinAt < kFar && (!nailFirst || both)) {
    // This walks the nails of both sides, so it runs only once the pin is known to be shown.
    NailsOnNet(v, pin);
    // Keeps the nearer item first: a nearer pin goes in front of a nail already in the list,
    // otherwise the pin follows it.
    items.insert(nailFirst ? items.end() : items.begin(), std::move(pin));
  }
  if (!items.empty()) return items;
  // The smallest box, so that a part standing inside another's box is the one named.
  double smallest = kFar;
  PictureItem part;
  part.side = kind;
  part.kind = FindKind::Part;
  version->ForEachPartRun([&](std::span<const PartRecord> run) {
    for (const PartRecord& p : run) {
      const PixelBox b = MapBox(side.map, p.box.x1, p.box.x2, p.box.y1, p.box.y2, 0);
      // The box's edges count as inside.
      if (x < b.left || x > b.right || y < b.upper || y > b.lower) continue;
      const double area = double(b.right - b.left) * double(b.lower - b.upper);
      if (area >= smallest) continue;
      smallest = area;
      part.name.assign(p.name);
    }
    return true;
  });
  if (smallest == kFar) return {};
  // Its pins as the Parts list counts them: those of its side named after it.
  version->ForEachPinRun([&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run)
      if (p.name.starts_with(' ') && EqualsNoCase(PartOfPin(p.name.substr(1)), part.name))
        ++part.pins;
    return true;
  });
  items.push_back(std::move(part));
  return items;
}

// Nails must match the name exactly, while parts, nets and pins match with case ignored.
std::string SidesOfItem(const FixtureLists& lists, FindKind kind, std::string_view name) {
  bool on[2] = {false, false};
  const auto same = [&](std::string_view other) {
    return kind == FindKind::Nail ? EqualsExact(other, name) : EqualsNoCase(other, name);
  };
  const auto rows = [&](const FixtureTable& t) {
    for (std::size_t r = 0; r < t.rows(); ++r)
      if (same(t.Cell(r, 0))) on[t.Cell(r, 1) == "top" ? 0 : 1] = true;
  };
  switch (kind) {
    case FindKind::Nail:
      rows(lists.nails);
      break;
    case FindKind::Part:
      rows(lists.parts);
      break;
    case FindKind::Net:
      // A net's row has one column for each side, top in 1 and bottom in 2, and "0" there means
      // the net is not on that side. Rows of the same name add up.
      for (std::size_t r = 0; r < lists.nets.rows(); ++r)
        if (same(lists.nets.Cell(r, 0)))
          for (int s = 0; s < 2; ++s) on[s] = on[s] || lists.nets.Cell(r, 1 + s) != "0";
      break;
    case FindKind::Pin:
      for (int s = 0; s < 2; ++s) {
        if (!lists.versions()[s] || !lists.PinsRead(s)) continue;
        // An error while reading one side's pins leaves that side's answer as it stands, and the
        // other side is still tried.
        try {
          lists.versions()[s]->ForEachPinRun([&](std::span<const PinRecord> run) {
            for (const PinRecord& p : run)
              if (same(WithoutBlank(p.name))) {
                on[s] = true;
                // One match settles this side, so the rest of its pins need no look.
                return false;
              }
            return true;
          });
        } catch (const BoardError&) {
        }
      }
      break;
  }
  return on[0] && on[1] ? "both" : on[0] ? "top" : on[1] ? "bottom" : "";
}

std::vector<std::string> TipLines(const std::vector<PictureItem>& items, const Notes& notes) {
  std::vector<std::string> lines;
  for (const PictureItem& item : items) {
    if (!lines.empty()) lines.emplace_back();
    const std::vector<std::string> more = ItemLines(item, notes);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

}  // namespace zelmora
