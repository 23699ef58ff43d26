#include "search/nailsearch.h"

#include <algorithm>
#include <array>

#include "board/basepasses.h"
#include "board/compare.h"
#include "board/linefeeds.h"
#include "board/progress.h"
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

// The nails of the three slots that this file version has not found yet, found by one scan of
// the nail section instead of one each, and kept as FindNail keeps a find: each as FindNail's own
// scan would have found it. Where the version is parsed; else FindNail scans.
void FindNailsAtOnce(const Viewer& v, const Side& side) {
  // Nothing is opened where the slots are empty: opening may raise the file's error.
  if (std::all_of(v.texts.nail.begin(), v.texts.nail.end(),
                  [](const std::string& text) { return text.empty(); }))
    return;
  BoardReader r = side.Open();
  const ParsedBoard* parsed = r.parsed();
  if (!parsed) return;
  const int scan = side.top() ? 0 : 1;
  std::array<std::string_view, 3> texts;
  std::size_t count = 0;
  for (const std::string& text : v.texts.nail) {
    if (text.empty() || parsed->FoundLine(scan, text) ||
        std::find(texts.begin(), texts.begin() + count, text) != texts.begin() + count)
      continue;
    texts[count++] = text;
  }
  if (count == 0) return;
  r.SkipToMarker(markers::kPinsEnd);
  const std::size_t n = parsed->size();
  const std::string_view bytes = parsed->Text(0, static_cast<std::uint32_t>(n));
  const std::string_view end = side.top() ? markers::kNailsEnd : std::string_view();
  std::array<bool, 3> found{};
  std::array<std::size_t, 3> after{n, n, n};
  std::size_t left = count, lines = 0;
  ForEachLineOf(bytes.data(), r.offset(), n, [&](std::size_t from, std::size_t to) {
    if ((++lines & kLinesAReport) == 0) ReportProgress(parsed->name(), from, n);
    const std::string_view line = bytes.substr(from, to - from);
    const std::size_t next = to < n ? to + 1 : n;
    for (std::size_t k = 0; k < count; ++k) {
      if (found[k] || !EqualsExact(line, texts[k])) continue;
      found[k] = true;
      after[k] = next;
      --left;
    }
    if (left == 0) return false;
    if (end.empty() || line != end) return true;
    for (std::size_t k = 0; k < count; ++k)
      if (!found[k]) after[k] = next;
    return false;
  });
  for (std::size_t k = 0; k < count; ++k)
    parsed->KeepFoundLine({scan, std::string(texts[k]), found[k], after[k]});
}

}  // namespace

void MarkNails(Viewer& v, SideKind kind, NailFlavour flavour) {
  v.ClearStatus();
  FindNailsAtOnce(v, v.SideOf(kind));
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
    ForEachPinOnNetJoined(r, net, whole, [&](std::string_view name, double x, double y) {
      report();
      CirclePinAndName(side, rim, side.map.RoundedX(x), side.map.RoundedY(y), colours::kYellow,
                       name);
      if (!joined) list.Append(r, name);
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
