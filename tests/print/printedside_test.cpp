// A side drawn for the pages: the base passes and the display mode's marks at the page's mapping,
// every nail with its number over them, and the viewer left as it was.

#include "print/printedside.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/recordingcanvas.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

std::string Fixture(const char* file) {
  return test::TestData(std::string("search_fixture/") + file);
}

// What the handlers show or keep, to be the same before and after the pages are drawn.
std::string Shown(const Viewer& v) {
  std::ostringstream s;
  const ViewState& vs = v.vs;
  s << vs.Scale << ' ' << vs.TopOffsetX << ' ' << vs.TopOffsetY << ' ' << vs.BottomOffsetX << ' '
    << vs.BottomOffsetY << ' ' << vs.DotRadius << ' ' << vs.BoxMargin << ' ' << vs.ZoomLevel << ' '
    << int(v.DisplayMode) << ' ' << v.Image1Visible << '|' << v.answer << '|';
  for (const std::string& line : v.status) s << line << '|';
  for (int k = 0; k < 3; ++k)
    s << v.nail.NailNet[k] << '|' << v.nail.NailLabel[k] << '|' << v.nail.NailPinList[k].size()
      << '|' << v.finds.nail[k][0] << v.finds.nail[k][1] << v.finds.parts[k][0]
      << v.finds.parts[k][1];
  s << v.pin.PinNetName << '|' << v.pin.PinLine4 << '|' << v.query.QueryPinName << '|'
    << v.query.QueryNetName << '|' << v.finds.netPins[0] << v.finds.netPins[1] << '|'
    << v.magnifier.visible << int(v.magnifier.picture) << v.magnifier.shows;
  // The canvases' addresses are part of the text, so a picture left pointing at the page's canvas
  // shows as a change.
  for (Canvas* c : {v.pictures.Image1, v.pictures.Image2, v.pictures.Image3}) s << c << ' ';
  return s.str();
}

// A page mapping far from the view's: 100 pixels a unit, board (0, 0) at (50, 1050) on the top
// side and at (50, 50) on the bottom side.
PrintedMarks Marks(SideKind side) {
  PrintedMarks m;
  // On the top side y is 1050 - 100 * board y, on the bottom side 50 + 100 * board y. Board (2.5,
  // 3.5) on the top side is therefore (300, 700), and a dot of radius 3 there has the box 297 697
  // 303 703 that the cases look for.
  m.map = {100, 50, side == SideKind::Top ? 1050 : 50, side};
  m.dotRadius = 3;
  m.boxMargin = 6;
  m.nailArm = 5;
  m.nailSize = 9;
  return m;
}

// Each drawing made through here is also checked for side effects: the viewer's state is compared
// as text, and the screen's recordings by their number of lines. These checks don't end the test,
// so the page's lines are returned and examined even when one fails.
std::vector<std::string> Drawn(test::TestViewer& t, SideKind side) {
  RecordingCanvas page("P", 2100, 1100);
  const std::string before = Shown(t.v);
  const std::size_t drawnOnScreen = t.image1.lines().size() + t.image2.lines().size();
  DrawPrintedSide(t.v, side, page, Marks(side));
  EXPECT_EQ(Shown(t.v), before) << "the viewer changed";
  EXPECT_EQ(t.image1.lines().size() + t.image2.lines().size(), drawnOnScreen)
      << "the pictures on screen were drawn on";
  return page.lines();
}

// Matches any part of a line, so a case can give a whole operation or only a label. The quotes
// belong to the searched text: "12" with them doesn't match a label such as 112.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Every case searches as a user would, then draws both sides from that one state, whichever side
// is on screen. The expected positions follow from the page's mapping alone, so a mark placed by
// the view's scale or offsets would not be found.
TEST(PrintedSide, EveryModesMarksStandAtThePagesMappingOnEitherSide) {
  const struct {
    const char* what;
    std::function<void(test::TestViewer&)> search;
    std::vector<std::string> top, bottom;  // parts of lines each side's drawing has
  } cases[] = {
      {"the plain board",
       [](test::TestViewer&) {},
       // The outline from (0, 0); pads; the nails' numbers and crosses.
       {"P moveto 50 1050", "P ellipse 297 697 303 703 #0054e3",
        "P text 652 636 #ffffff 9 #000000 \"Arial\" \"12\"", "P moveto 645 650",
        "P lineto 655 650 #008000 2", "\"13\""},
       {"P moveto 50 50", "P rect 1444 244 1656 456 #808000", "\"12\"", "\"14\""}},
      {"nails",
       [](test::TestViewer& t) {
         t.v.texts.nail = {"12", "", ""};
         NailSearch(t.v);
       },
       // The nail's rim and label; its net's pins and their names.
       {"P ellipse 647 647 653 653 #ffffff", "\"J5\"", "\" U1.1\"", "\" R7.1\""},
       {"\"J5 BOTTOM\"", "\" C3.1\""}},
      {"a pin, the view centred on it",
       [](test::TestViewer& t) {
         // The search moves the view to the pin, yet on the page the pin must stay at (300, 700).
         t.v.texts.pin = "U1.1";
         PinSearch(t.v);
       },
       {"P ellipse 297 697 303 703 #ffffff",
        "P text 306 691 #ff0000 10 #000000 \"Times New Roman\" \" U1.1\""},
       {}},
      {"parts, the bottom on screen",
       [](test::TestViewer& t) {
         t.v.texts.parts = {"U1", "C3", ""};
         PartSearch(t.v);
         // Makes sure the case is what its name says, with the bottom on screen, before the top
         // side is drawn as well. The assertion leaves only this lambda; the drawing after it
         // still runs.
         ASSERT_FALSE(t.v.Image1Visible);
       },
       {"\"U1\""},
       {"\"C3\""}},
      {"a net",
       [](test::TestViewer& t) {
         t.v.texts.net = "GND";
         NetSearch(t.v);
       },
       {"P ellipse 297 697 303 703 #ffff00", "P ellipse 1097 397 1103 403 #ffff00"},
       {"P ellipse 1547 347 1553 353 #ffff00"}},
      {"a pin clicked",
       [](test::TestViewer& t) { ASSERT_TRUE(QueryPoint(t.v, SideKind::Top, 17, 355)); },
       {"\" U1.1\"", "P ellipse 1097 397 1103 403 #ffff00"},
       {"P ellipse 1547 347 1553 353 #ffff00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new viewer for each case keeps one search's finds and display mode out of the next.
    test::TestViewer t(Fixture("board.brd"), Fixture("jet.CON"));
    t.Open();
    c.search(t);
    const std::vector<std::string> top = Drawn(t, SideKind::Top);
    // Drawn second, from the state the top side's drawing left behind.
    const std::vector<std::string> bottom = Drawn(t, SideKind::Bottom);
    for (const std::string& part : c.top) EXPECT_TRUE(Has(top, part)) << part;
    for (const std::string& part : c.bottom) EXPECT_TRUE(Has(bottom, part)) << part;
  }
}

// The order is told from the recorded lines: marks' labels are in Times New Roman, nail numbers in
// Arial, and the crosses in the green #008000. The last of each kind must come before the first of
// the next.
TEST(PrintedSide, TheNailsGoOverAllElseTheirNumbersUnderTheirCrosses) {
  test::TestViewer t(Fixture("board.brd"), Fixture("jet.CON"));
  t.Open();
  t.v.texts.nail = {"12", "", ""};
  NailSearch(t.v);
  const std::vector<std::string> top = Drawn(t, SideKind::Top);
  // The firsts start at the number of lines, beyond any index, so that the minimum takes the
  // earliest match.
  std::size_t lastMark = 0, firstNumber = top.size(), lastNumber = 0, firstCross = top.size();
  for (std::size_t i = 0; i < top.size(); ++i) {
    if (top[i].find("\"Times New Roman\"") != std::string::npos) lastMark = i;
    if (top[i].find("\"Arial\"") != std::string::npos) {
      firstNumber = std::min(firstNumber, i);
      lastNumber = i;
    }
    if (top[i].find("#008000") != std::string::npos) firstCross = std::min(firstCross, i);
  }
  EXPECT_LT(lastMark, firstNumber);
  EXPECT_LT(lastNumber, firstCross);
  // The drawing ends with the lower end of a cross's upright arm: a nail at board (8, 8) stands at
  // (850, 250), and the arm of 5 reaches y 255.
  EXPECT_EQ(top.back(), "P lineto 850 255 #008000 2");
}

TEST(PrintedSide, NothingIsDrawnWhileNoBoardIsShown) {
  // The viewer has its files but `Open` is not called, so no board is shown.
  test::TestViewer t(Fixture("board.brd"), Fixture("jet.CON"));
  RecordingCanvas page("P", 100, 100);
  EXPECT_EQ(test::ErrorOf([&] { DrawPrintedSide(t.v, SideKind::Top, page, Marks(SideKind::Top)); }),
            "No board is open");
  // The refusal has to come before the first operation, or a page would be left half drawn.
  EXPECT_TRUE(page.lines().empty());
}

}  // namespace
}  // namespace zelmora
