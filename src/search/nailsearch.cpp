#include "search/nailsearch.h"

#include "board/basepasses.h"
#include "board/compare.h"
#include "board/scans.h"
#include "search/answers.h"
#include "search/baseboard.h"
#include "search/marks.h"

namespace zelmora {

namespace {

constexpr Rgb kSearchRims[3] = {colours::kRed, colours::kYellow, colours::kWhite};

void SetStatusLine(Viewer& v, int k, NailFlavour flavour) {
  const NailState& n = v.nail;
  const bool search = flavour == NailFlavour::Search;
  const std::string_view gap1 = search ? " " : "   ", gap2 = search ? "  " : " ";
  const std::string& text = v.texts.nail[k];
  SetJoinedLine(v.status[k], {"$", text, gap1, n.NailLabel[k], gap2, n.NailNet[k], gap2},
                n.NailPinList[k], " ", "");
}

// The nail numbered `text` in a side's nail section, every line compared exactly; when found the
// reader stands after the nail's number line.
// A file version's finds are kept: each redraw in nail mode finds the same nails again.
bool FindNail(BoardReader& r, const Side& side, const std::string& text) {
  const ParsedBoard* parsed = r.offset() == 0 ? r.parsed() : nullptr;
  const int scan = side.top() ? 0 : 1;
  if (const ParsedBoard::LineFind* kept = parsed ? parsed->FoundLine(scan, text) : nullptr) {
    r.SeekTo(kept->after);
    return kept->found;
  }
  r.SkipToMarker(markers::kPinsEnd);
  // In the bottom file the scan runs on to the end: "5 5 5 5" there is a line like any other.
  const std::string_view end = side.top() ? markers::kNailsEnd : std::string_view();
  const bool found =
      ScanLines(r, end, [&](std::string_view line) { return EqualsExact(line, text); });
  if (parsed) parsed->KeepFoundLine({scan, text, found, r.offset()});
  return found;
}

}  // namespace

void MarkNails(Viewer& v, SideKind kind, NailFlavour flavour) {
  v.ClearStatus();
  for (int k = 0; k < 3; ++k) {
    const std::string& text = v.texts.nail[k];
    if (text.empty()) continue;
    const Side side = v.SideOf(kind);
    BoardReader r = side.Open();
    v.nail.NailLabel[k].clear();
    if (side.top()) v.nail.NailNet[k].clear();
    bool& found = v.finds.nail[k][SideIndex(kind)];
    found = FindNail(r, side, text);
    if (!found) continue;
    double x = 0, y = 0;
    r.ReadPoint(x, y);
    std::string net(r.ReadLine());
    Canvas& c = *side.canvas;
    const std::int32_t rx = side.map.RoundedX(x), ry = side.map.RoundedY(y);
    const std::int32_t rad = side.dotRadius, m = side.boxMargin;
    c.SetPenColour(colours::kWhite);
    DrawDot(c, rx, ry, rad);
    v.nail.NailNet[k] = std::move(net);
    const std::string label(Head(r.ReadLine(), 20));
    c.SetFont(kMarkFace, SaturatingSum(m, 4), colours::kRed);
    c.TextOut(SaturatingSum(rx, -rad, m), SaturatingSum(ry, -rad, -m), label);
    v.nail.NailLabel[k] = label + " ";
    if (flavour == NailFlavour::Search) v.Image1Visible = side.top();
  }
}

void MarkNailNetPins(Viewer& v, SideKind kind, NailFlavour flavour) {
  for (int k = 0; k < 3; ++k) {
    if (v.texts.nail[k].empty()) continue;
    const Side side = v.SideOf(kind);
    if (side.top()) v.nail.NailPinList[k].Clear();
    BoardReader r = side.Open();
    const std::string& net = v.nail.NailNet[k];
    const Rgb rim = flavour == NailFlavour::Search && side.top() ? kSearchRims[k] : colours::kWhite;
    ShapeReports report;
    TextList& list = v.nail.NailPinList[k];
    // Blank-joined, the names are the list's text as they are its pieces.
    bool joined = false;
    const auto whole = [&](std::string_view names) {
      list.Append(r, names);
      joined = true;
    };
    ForEachPinOnNetJoined(r, net, whole, [&](const PinRecord& p) {
      report();
      CirclePinAndName(side, rim, side.map.RoundedX(p.x), side.map.RoundedY(p.y), colours::kYellow,
                       p.name);
      if (!joined) list.Append(r, p.name);
      return true;
    });
    SetStatusLine(v, k, flavour);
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
  v.answer = NailAnswer(v);
  v.DisplayMode = DisplayMode::NailOverlay;
}

void ReplayNailOverlay(Viewer& v) {
  MarkNails(v, SideKind::Top, NailFlavour::Redraw);
  MarkNails(v, SideKind::Bottom, NailFlavour::Redraw);
  MarkNailNetPins(v, SideKind::Top, NailFlavour::Redraw);
  MarkNailNetPins(v, SideKind::Bottom, NailFlavour::Redraw);
}

}  // namespace zelmora
