#include "search/redraw.h"

#include <gtest/gtest.h>

#include <functional>

#include "search/pinsearch.h"
#include "search/searchfixture.h"

namespace zelmora {
namespace {

using test::SearchViewer;
using test::TestViewer;

struct BoardPoint {
  double x, y;
};

// The board point a side draws at pixel (px, py), taken back through its mapping.
BoardPoint PointAt(const Mapping& m, double px, double py) {
  const double y = (py - m.offsetY) / m.scale;
  return {(px - m.offsetX) / m.scale, m.kind == SideKind::Top ? -y : y};
}

BoardPoint CentreOf(const Viewer& v) {
  const Mapping m = v.Image1Visible ? TopMapping(v.vs) : BottomMapping(v.vs);
  return PointAt(m, view::kCentreX, view::kCentreY);
}

// Whatever moved the view before, the other side shows the same board point at the view's
// centre: the technician keeps the place on the board.
TEST(SwitchSides, TheOtherSideShowsTheSamePlace) {
  struct Case {
    const char* name;
    bool startOnTop;
    std::function<void(Viewer&)> move;
  };
  const Case cases[] = {
      {"three pans up", true,
       [](Viewer& v) {
         for (int i = 0; i < 3; ++i) Pan(v.vs, 0, -PanStep(v.vs));
       }},
      {"pans on the bottom", false,
       [](Viewer& v) {
         Pan(v.vs, PanStep(v.vs), 0);
         Pan(v.vs, 0, PanStep(v.vs));
       }},
      {"a double click off the centre", true,
       [](Viewer& v) {
         v.vs.MouseX = 130, v.vs.MouseY = 352;  // over U1.1 at the fit
         DoubleClickZoom(v.vs, SideKind::Top);
       }},
      {"a double click on the bottom", false,
       [](Viewer& v) {
         v.vs.MouseX = 642, v.vs.MouseY = 180;  // over C3.1 at the fit
         DoubleClickZoom(v.vs, SideKind::Bottom);
       }},
      {"a wheel notch at a corner", true, [](Viewer& v) { WheelZoom(v.vs, true, 0, 0); }},
  };
  for (const Case& c : cases) {
    SearchViewer t;
    t.v.Image1Visible = c.startOnTop;
    c.move(t.v);
    RedrawView(t.v);
    const BoardPoint before = CentreOf(t.v);
    SwitchSides(t.v);
    EXPECT_NE(t.v.Image1Visible, c.startOnTop) << c.name;
    const BoardPoint after = CentreOf(t.v);
    EXPECT_DOUBLE_EQ(after.x, before.x) << c.name;
    EXPECT_DOUBLE_EQ(after.y, before.y) << c.name;
  }
}

// There and back: the first side stands exactly where it was, whatever the other side showed.
TEST(SwitchSides, ARoundTripReturnsToTheSameView) {
  SearchViewer t;
  t.v.vs.MouseX = 130, t.v.vs.MouseY = 352;
  DoubleClickZoom(t.v.vs, SideKind::Top);
  Pan(t.v.vs, 0, -PanStep(t.v.vs));
  const ViewState before = t.v.vs;
  SwitchSides(t.v);
  SwitchSides(t.v);
  EXPECT_TRUE(t.v.Image1Visible);
  EXPECT_EQ(t.v.vs.TopOffsetX, before.TopOffsetX);
  EXPECT_EQ(t.v.vs.TopOffsetY, before.TopOffsetY);
  EXPECT_EQ(t.v.vs.Scale, before.Scale);
}

TEST(SwitchSides, NoBoardNoSwitch) {
  SearchViewer t;
  t.v.DisplayMode = DisplayMode::NoBoard;
  t.v.Image1Visible = false;
  const ViewState before = t.v.vs;
  SwitchSides(t.v);
  EXPECT_FALSE(t.v.Image1Visible);
  EXPECT_EQ(t.v.vs.BottomOffsetY, before.BottomOffsetY);
}

// The pin overlay centres on its pin at every redraw, so "Whole board" did nothing there. Its
// marks stay; the view pans and zooms freely from the whole board.
TEST(ShowWholeBoard, InThePinOverlayTheMarksStayAndTheViewGoesFree) {
  SearchViewer t;
  t.v.texts.pin = "U1.1";
  PinSearch(t.v);
  ASSERT_EQ(t.v.DisplayMode, DisplayMode::PinOverlay);
  ViewState whole = t.v.vs;
  ASSERT_TRUE(WholeBoard(whole));
  t.ClearTraces();
  ShowWholeBoard(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PinMarks);
  EXPECT_EQ(t.v.vs.Scale, whole.Scale);
  EXPECT_EQ(t.v.vs.TopOffsetX, whole.TopOffsetX);
  EXPECT_EQ(t.v.vs.TopOffsetY, whole.TopOffsetY);
  // U1.1 at (2.5, 3.5) circled where the whole board puts it, and framed.
  const Mapping top = TopMapping(t.v.vs);
  const int x = top.RoundedX(2.5), y = top.RoundedY(3.5), r = t.v.vs.DotRadius;
  const std::string circle = "Image1 ellipse " + std::to_string(x - r) + " " +
                             std::to_string(y - r) + " " + std::to_string(x + r) + " " +
                             std::to_string(y + r) + " #ffffff";
  const auto circled = [&] {
    for (const std::string& l : TestViewer::Ops(t.image1, "ellipse"))
      if (l.starts_with(circle)) return true;
    return false;
  };
  EXPECT_TRUE(circled());
  const auto frameLines = [&] {
    std::size_t n = 0;
    for (const std::string& l : TestViewer::Ops(t.image1, "lineto")) n += l.ends_with("#ffffff 1");
    return n;
  };
  EXPECT_EQ(frameLines(), 4u) << "the part framed";

  // A pan moves the view and the marks with it.
  Pan(t.v.vs, PanStep(t.v.vs), 0);
  t.ClearTraces();
  RedrawView(t.v);
  EXPECT_EQ(t.v.vs.TopOffsetX, whole.TopOffsetX + 80);
  EXPECT_EQ(t.v.vs.TopOffsetY, whole.TopOffsetY);
  EXPECT_FALSE(circled()) << "the circle moved with the board";
  EXPECT_EQ(frameLines(), 4u);

  // A new pin search centres again; the reset ends the marks as it ends the pin overlay.
  PinSearch(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PinOverlay);
  EXPECT_EQ(TopMapping(t.v.vs).RoundedX(2.5), view::kCentreX);
  EXPECT_EQ(TopMapping(t.v.vs).RoundedY(3.5), view::kPinSearchCentreY);
  ShowWholeBoard(t.v);
  ResetToPlainBoard(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
}

TEST(ShowWholeBoard, OtherModesKeepTheirOverlay) {
  SearchViewer t;
  t.v.DisplayMode = DisplayMode::PlainBoard;
  ShowWholeBoard(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
  t.v.DisplayMode = DisplayMode::NoBoard;
  const ViewState before = t.v.vs;
  ShowWholeBoard(t.v);
  EXPECT_EQ(t.v.vs.Scale, before.Scale) << "nothing to show";
}

// The answer tells of the marks on view: the reset takes both away.
TEST(ResetToPlainBoard, ClearsTheAnswerWithTheMarks) {
  SearchViewer t;
  t.v.texts.pin = "U1.1";
  PinSearch(t.v);
  ASSERT_FALSE(t.v.answer.empty());
  ResetToPlainBoard(t.v);
  EXPECT_EQ(t.v.answer, "");
}

}  // namespace
}  // namespace zelmora
