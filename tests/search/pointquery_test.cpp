/*
 * Checks what a click on a picture finds. QueryPoint compares the pointer with the screen points
 * of the pins on the clicked side. A hit stores pin and net in v.query, marks them on that side,
 * empties the nail boxes and switches to PointQuery mode; a miss draws nothing and keeps the
 * former query. RedrawView later replays the stored query on both sides and leaves the status
 * alone.
 */
#include "search/pointquery.h"

#include <gtest/gtest.h>

#include "search/searchfixture.h"

namespace zelmora {
namespace {

using test::SearchViewer;
using test::TestViewer;

// U1.1 (2.5, 3.5) lands on the unrounded point (100.0, 50.0) of the top picture.
void PlaceU11At100x50(Viewer& v) {
  // x is 75 + 2.5 * 10 = 100 and y is 85 - 3.5 * 10 = 50, as board y grows upwards on the top
  // picture.
  v.vs.Scale = 10;
  v.vs.TopOffsetX = 75;
  v.vs.TopOffsetY = 85;
  v.vs.DotRadius = 2;
  v.vs.BoxMargin = 4;
}

TEST(PointQuery, TheHitSquareIsOpen) {
  struct Case {
    int x, y;
    bool hit;
  };
  // With DotRadius 2 both distances must be below 2: 99 to 101 hit, whereas 98 and 102 lie exactly
  // 2 away and miss.
  const Case cases[] = {{99, 50, true},   {100, 50, true},  {101, 50, true},  {98, 50, false},
                        {102, 50, false}, {100, 48, false}, {100, 52, false}, {101, 51, true}};
  for (const Case& c : cases) {
    SearchViewer t;
    PlaceU11At100x50(t.v);
    EXPECT_EQ(QueryPoint(t.v, SideKind::Top, c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(t.v.DisplayMode, c.hit ? DisplayMode::PointQuery : DisplayMode::PlainBoard);
  }
}

TEST(PointQuery, MarksThePinAtThePointerAndItsNet) {
  SearchViewer t;
  PlaceU11At100x50(t.v);
  t.v.texts.nail = {"12", "13", "14"};
  t.v.status = {"a", "b", "c"};
  ASSERT_TRUE(QueryPoint(t.v, SideKind::Top, 101, 51));
  EXPECT_EQ(t.v.query.QueryPinName, " U1.1");
  EXPECT_EQ(t.v.query.QueryNetName, "GND");
  EXPECT_EQ(t.v.texts.nail, (std::array<std::string, 3>{}));
  // The list after the net names its other pins, so R7.1 but not the clicked pin again.
  EXPECT_EQ(t.v.status[0], " U1.1  GND   R7.1 ");
  EXPECT_EQ(t.v.status[1], "b");
  const auto texts = TestViewer::Ops(t.image1, "text");
  ASSERT_EQ(texts.size(), 1u);
  // Placed from the pointer: (101 - 2 + 4 + 3, 51 - 2 - 4); the circle about the pin.
  EXPECT_EQ(texts[0], R"(Image1 text 106 45 #ff0000 8 #000000 "Times New Roman" " U1.1")");
  const auto dots = TestViewer::Ops(t.image1, "ellipse");
  EXPECT_NE(std::find(dots.begin(), dots.end(), "Image1 ellipse 98 48 102 52 #ffffff 1 #000000"),
            dots.end());
  EXPECT_TRUE(t.image2.lines().empty()) << "only the clicked side";
}

TEST(PointQuery, ALonePinAndAMiss) {
  SearchViewer t;
  PlaceU11At100x50(t.v);
  ASSERT_TRUE(QueryPoint(t.v, SideKind::Top, 110, 50));  // U1.2 at (110, 50), alone on VCC
  EXPECT_EQ(t.v.status[0], " U1.2  VCC  ");
  t.ClearTraces();
  EXPECT_FALSE(QueryPoint(t.v, SideKind::Top, 300, 300));
  EXPECT_TRUE(t.image1.lines().empty());
  EXPECT_EQ(t.v.query.QueryPinName, " U1.2");
}

TEST(PointQuery, ReplayMarksBothSides) {
  SearchViewer t;
  PlaceU11At100x50(t.v);
  ASSERT_TRUE(QueryPoint(t.v, SideKind::Top, 100, 50));
  t.v.status[0] = "kept";
  // Back at home scale the label is placed from the pin at (17, 355), no longer from the pointer:
  // 17 - 1 + 2 + 3 = 21 and 355 - 1 - 2 = 352.
  RestoreHome(t.v.vs);
  t.ClearTraces();
  RedrawView(t.v);
  EXPECT_EQ(t.v.status[0], "kept");
  // On the top the pin is white and named beside itself; its net mate R7.1 yellow; on the
  // bottom, C3.1 lies on the same net.
  const auto texts = TestViewer::Ops(t.image1, "text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], R"(Image1 text 21 352 #ff0000 6 #000000 "Times New Roman" " U1.1")");
  EXPECT_EQ(TestViewer::Ops(t.image2, "ellipse").back(),
            "Image2 ellipse 641 179 643 181 #ffff00 1 #000000");
}

TEST(PointQuery, NothingToAskWithNoBoardShown) {
  TestViewer t(test::SearchTop(), test::SearchBottom());
  // This click would hit U1.1 if the board were open; the answer is false, not an exception.
  PlaceU11At100x50(t.v);
  EXPECT_FALSE(QueryPoint(t.v, SideKind::Top, 100, 50));
  EXPECT_TRUE(t.image1.lines().empty());
}

}  // namespace
}  // namespace zelmora
