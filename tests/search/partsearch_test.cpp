/*
 * Drives part searches by name and checks the frames and labels drawn, the status lines, the side
 * shown and the magnifier. PartSearch puts the view back to its home state, so the expected pixels
 * follow from the fixture's scale of 50. It ends in PartOverlay mode, in which RedrawView replays
 * the search on the visible side alone.
 */
#include "search/partsearch.h"

#include <gtest/gtest.h>

#include "board/boarderror.h"
#include "search/searchfixture.h"

namespace zelmora {
namespace {

using test::SearchViewer;
using test::TestViewer;
using Ops = std::vector<std::string>;

TEST(PartSearch, FramesAndNamesAsTheFileSpellsIt) {
  SearchViewer t;
  t.v.Image1Visible = false;
  t.v.texts.parts = {"u1", "", ""};
  PartSearch(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PartOverlay);
  EXPECT_TRUE(t.v.Image1Visible);
  EXPECT_EQ(t.v.status[0], "U1");
  const Ops& top = t.image1.lines();
  // The marks of U1 are the last 6 lines. It spans x 2 to 4 and y 3 to 5: 2 * 50 - 108 = -8 and
  // 530 - 5 * 50 = 280, each moved out by BoxMargin 2 to -10 and 278.
  const Ops tail(top.end() - 6, top.end());
  EXPECT_EQ(tail, (Ops{"Image1 moveto -10 278", "Image1 lineto 94 278 #ffffff 1",
                       "Image1 lineto 94 382 #ffffff 1", "Image1 lineto -10 382 #ffffff 1",
                       "Image1 lineto -10 278 #ffffff 1",
                       R"(Image1 text 96 277 #ff0000 6 #000000 "Times New Roman" "U1")"}));
}

TEST(PartSearch, SideShownAndStatusLines) {
  struct Case {
    std::array<std::string, 3> names;
    std::array<std::string, 3> status;
    bool topShown;
    bool magnifierShown;
  };
  const Case cases[] = {
      {{"R7", "", ""}, {"R7", "", ""}, true, true},
      {{"c3", "", ""}, {"C3", "", ""}, false, true},
      // Name 1 only on top, name 2 on the bottom: the bottom is shown and the magnifier, looking
      // for name 1 there, stays hidden.
      {{"U1", "C3", ""}, {"U1", "C3", ""}, false, false},
      {{"", "", "R7"}, {"", "", "R7"}, true, false},
      {{"U1 ", "", ""}, {"", "", ""}, false, false},
  };
  for (const Case& c : cases) {
    SearchViewer t;
    // Starts on the bottom side, so a top hit has to switch it; "U1 ", found nowhere, leaves it
    // there.
    t.v.Image1Visible = false;
    t.v.texts.parts = c.names;
    PartSearch(t.v);
    EXPECT_EQ(t.v.status, c.status) << c.names[0];
    EXPECT_EQ(t.v.Image1Visible, c.topShown) << c.names[0];
    EXPECT_EQ(t.v.magnifier.visible, c.magnifierShown) << c.names[0];
    // The magnifier is placed whenever name 1 is typed, even when it stays hidden as for "U1 ".
    if (!c.names[0].empty()) {
      EXPECT_EQ(t.v.magnifier.x, 514);
      EXPECT_EQ(t.v.magnifier.y, 386);
    }
  }
}

TEST(PartSearch, ResetsTheViewButNotTheZoomCount) {
  SearchViewer t;
  ZoomIn(t.v.vs);
  ZoomIn(t.v.vs);
  Pan(t.v.vs, 80, 0);
  t.v.texts.parts = {"U1", "", ""};
  PartSearch(t.v);
  EXPECT_EQ(t.v.vs.Scale, t.v.vs.HomeScale);
  EXPECT_EQ(t.v.vs.TopOffsetX, t.v.vs.HomeTopOffsetX);
  EXPECT_EQ(t.v.vs.DotRadius, t.v.vs.HomeDotRadius);
  EXPECT_EQ(t.v.vs.ZoomLevel, 2);
}

TEST(PartSearch, RedrawDrawsOnlyTheSideOnScreen) {
  SearchViewer t;
  t.v.texts.parts = {"U1", "", ""};
  PartSearch(t.v);
  t.ClearTraces();
  ZoomIn(t.v.vs);
  ZoomIn(t.v.vs);  // the second step grows the marks
  RedrawView(t.v);
  EXPECT_TRUE(t.image2.lines().empty());
  EXPECT_EQ(TestViewer::Ops(t.image1, "text").size(), 1u);
  EXPECT_NE(TestViewer::Ops(t.image1, "text")[0].find(" 8 #000000"), std::string::npos)
      << "the text grows with BoxMargin";
  t.v.Image1Visible = false;
  // Emptied first, so that a "U1" here could only come from the redraw below.
  t.v.ClearStatus();
  t.ClearTraces();
  RedrawView(t.v);
  EXPECT_TRUE(t.image1.lines().empty());
  EXPECT_EQ(t.v.status[0], "") << "U1 is not on the bottom side";
}

TEST(PartSearch, ANameEqualToANumberLineReadsTheNextLine) {
  SearchViewer t;
  // This is U1's own coordinate line, so it passes for a name and the line after it is parsed as
  // the coordinates.
  t.v.texts.parts = {"2 4 3 5", "", ""};
  try {
    PartSearch(t.v);
    FAIL() << "no error";
  } catch (const BoardError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
}

}  // namespace
}  // namespace zelmora
