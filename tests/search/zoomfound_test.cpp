// Zoom to found on the example board: a net spread over the board, a net of one pin on the side
// shown, a part, and the pin mode freed from its centring.
#include "search/zoomfound.h"

#include <gtest/gtest.h>

#include "search/exampleboard.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"

namespace zelmora {
namespace {

// Every point of the net on the side, as the view maps it now.
std::vector<std::pair<double, double>> Pixels(Viewer& v, SideKind side, const char* net) {
  const Mapping m = side == SideKind::Top ? TopMapping(v.vs) : BottomMapping(v.vs);
  std::vector<std::pair<double, double>> out;
  v.SideOf(side).Now()->ForEachPinOnNet(net, [&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) out.push_back({m.UnroundedX(p.x), m.UnroundedY(p.y)});
    return true;
  });
  return out;
}

bool WithinMargin(const std::vector<std::pair<double, double>>& pixels) {
  constexpr double lo = view::kWholeMargin;
  for (const auto& [x, y] : pixels)
    if (x < lo - 0.5 || x > view::kWidth - lo + 0.5 || y < lo - 0.5 || y > view::kHeight - lo + 0.5)
      return false;
  return true;
}

TEST(ZoomToFound, ANetSpreadOverTheBoardFillsTheViewWithinTheMargin) {
  for (const SideKind side : {SideKind::Top, SideKind::Bottom}) {
    SCOPED_TRACE(side == SideKind::Top ? "top" : "bottom");
    test::OpenedLists b(test::ExampleBoard());
    b.v.texts.net = "GND";
    NetSearch(b.v);
    b.v.Image1Visible = side == SideKind::Top;
    const ViewState before = b.v.vs;
    ASSERT_TRUE(ZoomToFound(b.v));
    const ViewState& vs = b.v.vs;
    EXPECT_NE(vs.Scale, before.Scale);
    EXPECT_TRUE(WithinMargin(Pixels(b.v, side, "GND")));
    // One more would not fit: the largest scale that does.
    const BoardBox box = *FoundBox(b.v, side);
    EXPECT_TRUE((box.x2 - box.x1) * (vs.Scale + 1) > view::kWidth - 2 * view::kWholeMargin ||
                (box.y2 - box.y1) * (vs.Scale + 1) > view::kHeight - 2 * view::kWholeMargin);
    EXPECT_EQ(vs.DotRadius, Round(vs.Scale / 40.0));
    EXPECT_EQ(vs.BoxMargin, 2 * vs.DotRadius);
    EXPECT_EQ(vs.ZoomLevel, 0);
    EXPECT_EQ(b.v.DisplayMode, DisplayMode::NetOverlay);
    // Flipping keeps the place: the other side has the same board point at the middle.
    EXPECT_EQ(vs.TopOffsetX, vs.BottomOffsetX);
    EXPECT_EQ(vs.TopOffsetY + vs.BottomOffsetY, view::kHeight);
  }
}

// /MCU/PWM has one pin on the top side, U1.34: a box of no size, shown at the zoom keys' limit.
TEST(ZoomToFound, ASinglePinIsCentredAtTheMostScale) {
  test::OpenedLists b(test::ExampleBoard());
  b.v.texts.net = "/MCU/PWM";
  NetSearch(b.v);
  ASSERT_TRUE(ZoomToFound(b.v));
  EXPECT_EQ(b.v.vs.Scale, kMostFoundScale);
  const Mapping m = TopMapping(b.v.vs);
  EXPECT_EQ(m.RoundedX(3.7747), view::kCentreX);
  EXPECT_EQ(m.RoundedY(-3.678), view::kCentreY);
}

// The pin search marks its pin and frames its part: the view shows the part, and the pin mode
// stops holding the pin at the middle, as "Whole board" does there.
TEST(ZoomToFound, ThePinModeShowsThePartAndPansFreely) {
  test::OpenedLists b(test::ExampleBoard());
  b.v.texts.pin = "U1.5";
  PinSearch(b.v);
  ASSERT_EQ(b.v.DisplayMode, DisplayMode::PinOverlay);
  ASSERT_TRUE(ZoomToFound(b.v));
  EXPECT_EQ(b.v.DisplayMode, DisplayMode::PinMarks);
  // U1's box, 0.5494 square, and the pin within it.
  const BoardBox box = *FoundBox(b.v, SideKind::Top);
  EXPECT_DOUBLE_EQ(box.x1, 3.2753);
  EXPECT_DOUBLE_EQ(box.x2, 3.8247);
  EXPECT_EQ(b.v.vs.Scale, static_cast<int>((view::kHeight - 20) / (3.8247 - 3.2753)));
  const std::int32_t x = TopMapping(b.v.vs).RoundedX(3.3253);
  Pan(b.v.vs, 80, 0);
  RedrawView(b.v);
  EXPECT_EQ(TopMapping(b.v.vs).RoundedX(3.3253), x + 80);
}

TEST(ZoomToFound, NothingFoundOnTheSideShownChangesNothing) {
  test::OpenedLists b(test::ExampleBoard());
  // The plain board marks nothing.
  EXPECT_FALSE(ZoomToFound(b.v));
  // A part of the top side only, with the bottom on screen.
  b.v.texts.parts = {"U1", "", ""};
  PartSearch(b.v);
  b.v.Image1Visible = false;
  const ViewState before = b.v.vs;
  EXPECT_FALSE(ZoomToFound(b.v));
  EXPECT_EQ(b.v.vs.Scale, before.Scale);
  EXPECT_EQ(b.v.vs.TopOffsetX, before.TopOffsetX);
  b.v.Image1Visible = true;
  EXPECT_TRUE(ZoomToFound(b.v));
}

}  // namespace
}  // namespace zelmora
