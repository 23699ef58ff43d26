/*
 * Marks the pins of the net searched for with yellow dots on both sides and lists their names in
 * the first status line. MarkNet does one side, and the top has to come first: it empties the
 * net's name and pin list, which the bottom then adds to.
 */
#include "search/netsearch.h"

#include "board/basepasses.h"
#include "board/progress.h"
#include "search/answers.h"
#include "search/baseboard.h"

namespace zelmora {

void MarkNet(Viewer& v, SideKind kind) {
  const std::string& text = v.texts.net;
  if (text.empty()) return;
  const Side side = v.SideOf(kind);
  // The top pass starts the line; the bottom pass goes on with it.
  std::string& netName = v.net.NetName;
  TextList& list = v.net.NetPinList;
  if (kind == SideKind::Top) {
    netName.clear();
    list.Clear();
  }
  const std::shared_ptr<const SideVersion> version = side.Now();
  const TextHome home = version->Home();
  Canvas& c = *side.canvas;
  std::size_t& pins = v.finds.netPins[SideIndex(kind)];
  pins = 0;
  ShapeReports report;
  version->ForEachPinOnNet(text, [&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) {
      report();
      ++pins;
      // The name shown is the board's own spelling, from the last pin met, and stays empty where
      // no pin is found.
      netName.assign(p.net);
      c.SetPenColour(colours::kYellow);
      DrawDot(c, side.map.RoundedX(p.x), side.map.RoundedY(p.y), side.dotRadius);
      list.Append(home, p.name);
    }
    return true;
  });
  // Written after each side, so the bottom's line replaces the top's and holds the pins of both.
  SetJoinedLine(v.status[0], {netName, "  "}, list, " ", "");
  if (kind == SideKind::Bottom) list.Clear();
}

void NetSearch(Viewer& v) {
  RequireBoard(v);
  DrawBothSides(v);
  MarkNet(v, SideKind::Top);
  MarkNet(v, SideKind::Bottom);
  v.answer = NetAnswer(v);
  v.DisplayMode = DisplayMode::NetOverlay;
}

void ReplayNetOverlay(Viewer& v) {
  DrawBase(v.TopSide());
  MarkNet(v, SideKind::Top);
  DrawBase(v.BottomSide());
  MarkNet(v, SideKind::Bottom);
}

}  // namespace zelmora
