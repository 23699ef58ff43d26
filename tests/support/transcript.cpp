/*
 * Runs a fixed session on a test viewer and turns what it shows into lines of text that can be
 * compared. Session sets each search text, then runs the search and its replay as steps; each step
 * appends its drawing calls and the viewer's state to one growing list. The steps share one
 * viewer, so their order matters: a step starts from the view and mode the last one left.
 */
#include "support/transcript.h"

#include <algorithm>

#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "search/redraw.h"

namespace zelmora::test {

void Transcript::Step(const std::string& what, const std::function<void()>& step) {
  // The step runs before its heading is written, so the heading can carry the error; a step that
  // raises a BoardError still has its drawing and state recorded.
  std::string error = ErrorOf(step);
  lines_.push_back("== " + what + (error.empty() ? "" : " raised " + error));
  for (const RecordingCanvas* c :
       {&t_.image1, &t_.image2, &t_.image3, &t_.form8Image1, &t_.form8Image2})
    lines_.insert(lines_.end(), c->lines().begin(), c->lines().end());
  // Cleared here so that the next step records only its own calls.
  t_.ClearTraces();
  const Viewer& v = t_.v;
  for (const std::string& s : v.status) lines_.push_back("status " + s);
  lines_.push_back("answer " + v.answer);
  lines_.push_back(
      "mode " + std::to_string(static_cast<int>(v.DisplayMode)) + " top " +
      std::to_string(v.Image1Visible) + " offsets " + std::to_string(v.vs.TopOffsetX) + " " +
      std::to_string(v.vs.TopOffsetY) + " " + std::to_string(v.vs.BottomOffsetX) + " " +
      std::to_string(v.vs.BottomOffsetY) + " scale " + std::to_string(v.vs.Scale) + " magnifier " +
      std::to_string(v.magnifier.visible) + " " + std::to_string(v.vs.MagnifierOffsetX) + " " +
      std::to_string(v.vs.MagnifierOffsetY));
}

void Transcript::Lists(FixtureLists& lists, const std::vector<std::string>& leftOut) {
  lists.Follow(t_.v);
  for (const FixtureTab tab :
       {FixtureTab::Nails, FixtureTab::Uncovered, FixtureTab::Nets, FixtureTab::Parts}) {
    const FixtureTable& table = lists.Table(tab);
    lines_.push_back(lists.CountLine(tab));
    for (const std::uint32_t row : table.shown()) {
      std::string line = "row";
      for (std::size_t c = 0; c < table.columns().size(); ++c)
        if (std::find(leftOut.begin(), leftOut.end(), table.columns()[c].key) == leftOut.end())
          line += " |" + std::string(table.Cell(row, c));
      lines_.push_back(line);
    }
  }
  lines_.push_back(lists.CoverageLine());
  for (const auto names : {FixtureLists::Names::Pins, FixtureLists::Names::Nails})
    for (const std::string& name : lists.Matching(names, "1", 50))
      lines_.push_back("offered " + name);
}

std::vector<std::string> Session(TestViewer& t, const SessionTexts& texts,
                                 const std::vector<std::string>& leftOut) {
  Transcript script(t);
  Viewer& v = t.v;
  script.Step("open", [&] { t.Open(); });
  script.Step("redraw", [&] { RedrawView(v); });
  v.texts.nail = texts.nails;
  script.Step("nails", [&] { NailSearch(v); });
  script.Step("nails again", [&] { RedrawView(v); });
  v.texts.pin = texts.pin;
  script.Step("pin", [&] { PinSearch(v); });
  script.Step("pin again", [&] { RedrawView(v); });
  v.texts.parts = texts.parts;
  script.Step("parts", [&] { PartSearch(v); });
  // Flips whichever side the part search left showing; it is not flipped back, so the net search
  // starts from there.
  v.Image1Visible = !v.Image1Visible;
  script.Step("parts, other side", [&] { RedrawView(v); });
  v.texts.net = texts.net;
  script.Step("net", [&] { NetSearch(v); });
  script.Step("net again", [&] { RedrawView(v); });
  // Taken after the net replay, because earlier steps may have moved the view; it turns the board
  // point to click into the pixel where the top side draws it now.
  const Mapping top = TopMapping(v.vs);
  script.Step("a pin clicked", [&] {
    QueryPoint(v, SideKind::Top, top.RoundedX(texts.clickX), top.RoundedY(texts.clickY));
  });
  script.Step("nothing clicked", [&] { QueryPoint(v, SideKind::Bottom, 0, 0); });
  script.Step("query again", [&] { RedrawView(v); });
  script.Step("home", [&] { ResetToPlainBoard(v); });
  // The lists are read last, from the board as the home step leaves it.
  FixtureLists lists;
  script.Lists(lists, leftOut);
  return script.lines();
}

}  // namespace zelmora::test
