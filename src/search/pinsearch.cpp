/*
 * Finds the pin typed in the Pin box on both sides, moves each side's view to it, circles it and
 * frames its part. Each side is centred before it is marked, because the marks are drawn where the
 * view stands. The marking pass also leaves the pin's net in the viewer, and the status line is
 * built from that afterwards.
 */
#include "search/pinsearch.h"

#include "board/basepasses.h"
#include "board/compare.h"
#include "search/answers.h"
#include "search/baseboard.h"
#include "search/marks.h"

namespace zelmora {

std::string_view PartNameOf(std::string_view pinText) {
  const std::string_view head = Head(pinText, 20);
  // Without a "." find gives npos, and substr then takes the whole head; "U12.A3" gives "U12".
  return head.substr(0, head.find('.'));
}

FoundPin FindPin(Viewer& v, SideKind side) {
  return v.SideOf(side).Now()->FindPin(v.texts.pin);
}

void CentreOnPin(Viewer& v, SideKind side) {
  if (v.texts.pin.empty()) return;
  const FoundPin pin = FindPin(v, side);
  if (!pin.found) return;
  const double s = v.vs.Scale;
  if (side == SideKind::Top) {
    // The offset is what remains of the centre after the scaled coordinate: at scale 2 a pin at x
    // 150 gives kCentreX - 300. The y term is added on the top side and subtracted on the bottom,
    // as the two run opposite ways.
    v.vs.TopOffsetX = Round(view::kCentreX - pin.x * s);
    v.vs.TopOffsetY = Round(view::kPinSearchCentreY + pin.y * s);
  } else {
    v.vs.BottomOffsetX = Round(view::kCentreX - pin.x * s);
    v.vs.BottomOffsetY = Round(view::kPinSearchCentreY - pin.y * s);
  }
}

void MarkPin(Viewer& v, SideKind kind, bool switchSide) {
  if (v.texts.pin.empty()) return;
  const Side side = v.SideOf(kind);
  const FoundPin pin = side.Now()->FindPin(v.texts.pin);
  v.finds.pin[SideIndex(kind)] = pin.found;
  if (!pin.found) return;
  const std::string partName(PartNameOf(v.texts.pin));
  DrawBase(side);
  CirclePinAndName(side, colours::kWhite, side.map.RoundedX(pin.x), side.map.RoundedY(pin.y),
                   colours::kRed, pin.nameLine);
  // Written only on a hit, so a pin found on both sides keeps the values of the side marked last.
  // The name for the status is cut to 20 characters, while finds.pinNet holds the net whole.
  v.pin.PinNetName.assign(Head(pin.net, 20));
  v.pin.PinLine4.assign(Head(pin.fourth, 20));
  v.finds.pinNet = pin.net;
  if (switchSide) v.Image1Visible = side.top();

  side.Now()->ForEachPartNamed(partName, [&](std::string_view, const BoardBox& b) {
    DrawFrame(*side.canvas, MapBox(side.map, b.x1, b.x2, b.y1, b.y2, side.boxMargin));
    return false;
  });
}

void ShowPinStatus(Viewer& v) {
  v.ClearStatus();
  // No pin found by this search: no net to look up, and an empty key would match the first
  // empty line of the net entries.
  if (v.pin.PinNetName.empty()) return;
  std::string head;
  // The list keeps its first 20 characters only; the entry is still read to its end.
  std::string list;
  const bool found = v.TopSide().Now()->ForNetEntry(
      v.pin.PinNetName, [&](std::string_view line) { head.assign(Head(line, 20)); },
      [&](std::string_view line) {
        // Lines of 12 characters give 12 and a blank, then 7 more of the next line, which makes
        // 20; later lines add nothing.
        if (list.size() < 20) {
          list.append(Head(line, 20 - list.size()));
          if (list.size() < 20) list.push_back(' ');
        }
      });
  if (!found) return;
  v.status[0] =
      v.texts.pin + " " + head + " " + v.pin.PinNetName + " $" + v.pin.PinLine4 + " " + list;
}

void PinSearch(Viewer& v) {
  RequireBoard(v);
  CentreOnPin(v, SideKind::Top);
  // The status tells of the pin this search found, never of the one before.
  v.pin.PinNetName.clear();
  v.pin.PinLine4.clear();
  // Emptied before the first MarkPin, which leaves all three fields alone when it finds no pin.
  v.finds.pinNet.clear();
  MarkPin(v, SideKind::Top, true);
  CentreOnPin(v, SideKind::Bottom);
  MarkPin(v, SideKind::Bottom, true);
  ShowPinStatus(v);
  v.answer = PinAnswer(v);
  v.DisplayMode = DisplayMode::PinOverlay;
}

void ReplayPinOverlay(Viewer& v) {
  CentreOnPin(v, SideKind::Top);
  MarkPin(v, SideKind::Top, false);
  CentreOnPin(v, SideKind::Bottom);
  MarkPin(v, SideKind::Bottom, false);
}

void ReplayPinMarks(Viewer& v) {
  MarkPin(v, SideKind::Top, false);
  MarkPin(v, SideKind::Bottom, false);
}

}  // namespace zelmora
