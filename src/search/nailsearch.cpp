/*
 * Marks the nails that up to three search texts name, and the pins of the nets those nails sit on,
 * one side at a time. MarkNails leaves each find's net and label in the viewer's slots, and
 * MarkNailNetPins reads the net from there, so on a side it has to run second. The top pass clears
 * a slot's net and pin list and the bottom pass goes on with them, so the top has to come first.
 */
#include "search/nailsearch.h"

#include <algorithm>
#include <array>

#include "board/basepasses.h"
#include "board/boarderror.h"
#include "board/compare.h"
#include "board/progress.h"
#include "search/answers.h"
#include "search/baseboard.h"
#include "search/marks.h"

namespace zelmora {

namespace {

constexpr Rgb kSearchRims[3] = {colours::kRed, colours::kYellow, colours::kWhite};
// Of a nail's label only the first characters are shown and kept.
constexpr std::size_t kNailLabelChars = 20;

void SetStatusLine(Viewer& v, int k, NailFlavour flavour) {
  const NailState& n = v.nail;
  const bool search = flavour == NailFlavour::Search;
  const std::string_view gap1 = search ? " " : "   ", gap2 = search ? "  " : " ";
  const std::string& text = v.texts.nail[k];
  SetJoinedLine(v.status[k], {"$", text, gap1, n.NailLabel[k], gap2, n.NailNet[k], gap2},
                n.NailPinList[k], " ", "");
}

}  // namespace

void MarkNails(Viewer& v, SideKind kind, NailFlavour flavour) {
  v.ClearStatus();
  // Nothing is read where the slots are empty: reading may raise the file's error.
  if (std::all_of(v.texts.nail.begin(), v.texts.nail.end(),
                  [](const std::string& text) { return text.empty(); }))
    return;
  const Side side = v.SideOf(kind);
  std::array<FoundNail, 3> finds;
  side.Now()->FindNails(v.texts.nail, finds, kNailLabelChars);
  for (int k = 0; k < 3; ++k) {
    if (v.texts.nail[k].empty()) continue;
    // The label is cleared for either side but the net only for the top, so a nail found on the
    // top alone still gives its net to the bottom's pins.
    v.nail.NailLabel[k].clear();
    if (side.top()) v.nail.NailNet[k].clear();
    FoundNail& nail = finds[k];
    v.finds.nail[k][SideIndex(kind)] = nail.found;
    if (!nail.found) continue;
    // The find is noted above before the throw, and the slots before this one are already drawn.
    if (nail.error) throw *nail.error;
    Canvas& c = *side.canvas;
    const std::int32_t rx = side.map.RoundedX(nail.x), ry = side.map.RoundedY(nail.y);
    const std::int32_t rad = side.dotRadius, m = side.boxMargin;
    c.SetPenColour(colours::kWhite);
    DrawDot(c, rx, ry, rad);
    v.nail.NailNet[k] = std::move(nail.net);
    c.SetFont(kMarkFace, SaturatingSum(m, 4), colours::kRed);
    // With the nail at (100, 50), radius 4 and margin 2, the text starts at (98, 44) in a face of
    // 6 points.
    c.TextOut(SaturatingSum(rx, -rad, m), SaturatingSum(ry, -rad, -m), nail.label);
    v.nail.NailLabel[k] = nail.label + " ";
    // The bottom is searched last, so where both sides have a nail the bottom is the side left
    // showing.
    if (flavour == NailFlavour::Search) v.Image1Visible = side.top();
  }
}

void MarkNailNetPins(Viewer& v, SideKind kind, NailFlavour flavour) {
  for (int k = 0; k < 3; ++k) {
    if (v.texts.nail[k].empty()) continue;
    const Side side = v.SideOf(kind);
    if (side.top()) v.nail.NailPinList[k].Clear();
    const std::shared_ptr<const SideVersion> version = side.Now();
    const TextHome home = version->Home();
    const std::string& net = v.nail.NailNet[k];
    const Rgb rim = flavour == NailFlavour::Search && side.top() ? kSearchRims[k] : colours::kWhite;
    ShapeReports report;
    TextList& list = v.nail.NailPinList[k];
    // Blank-joined, the names are the list's text as they are its pieces.
    bool joined = false;
    const auto whole = [&](std::string_view names) {
      list.Append(home, names);
      joined = true;
    };
    version->ForEachPinOnNetJoined(net, whole, [&](std::span<const PinPoint> pins) {
      for (const PinPoint& p : pins) {
        report();
        CirclePinAndName(side, rim, side.map.RoundedX(p.x), side.map.RoundedY(p.y),
                         colours::kYellow, p.name);
        // Names that came as one text are in the list already; adding them pin by pin would list
        // them twice.
        if (!joined) list.Append(home, p.name);
      }
      return true;
    });
    SetStatusLine(v, k, flavour);
    // Cleared only now, because the line just written shows the top's pins followed by the
    // bottom's.
    if (!side.top()) v.nail.NailPinList[k].Clear();
  }
}

void NailSearch(Viewer& v) {
  RequireBoard(v);
  v.ClearStatus();
  DrawBothSides(v);
  MarkNails(v, SideKind::Top, NailFlavour::Search);
  MarkNailNetPins(v, SideKind::Top, NailFlavour::Search);
  MarkNails(v, SideKind::Bottom, NailFlavour::Search);
  MarkNailNetPins(v, SideKind::Bottom, NailFlavour::Search);
  // A board whose files (or nail list) give no nail says so; a record that fails to read is one.
  const auto hasNails = [&](SideKind kind) {
    bool any = false;
    try {
      // One run is enough for the answer, so the visitor returns false at the first.
      v.SideOf(kind).Now()->ForEachNailRun(
          [&](std::span<const PlacedNail>) { return !(any = true); });
    } catch (const BoardError&) {
      return true;
    }
    return any;
  };
  v.finds.noNails = !hasNails(SideKind::Top) && !hasNails(SideKind::Bottom);
  v.answer = NailAnswer(v);
  // Set last, so a search that throws leaves the mode as it was.
  v.DisplayMode = DisplayMode::NailOverlay;
}

// Both sides' nails are marked before any pins, so where both sides have a nail in a slot, the net
// of the bottom's is the one whose pins are circled on both.
void ReplayNailOverlay(Viewer& v) {
  MarkNails(v, SideKind::Top, NailFlavour::Redraw);
  MarkNails(v, SideKind::Bottom, NailFlavour::Redraw);
  MarkNailNetPins(v, SideKind::Top, NailFlavour::Redraw);
  MarkNailNetPins(v, SideKind::Bottom, NailFlavour::Redraw);
}

}  // namespace zelmora
