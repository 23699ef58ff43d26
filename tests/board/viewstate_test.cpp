#include "board/viewstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "board/boarderror.h"

namespace zelmora {
namespace {

TEST(Round, HalvesGoToTheEvenNeighbourAndExtremesSaturate) {
  struct Case {
    double v;
    std::int32_t r;
  };
  const Case cases[] = {
      {62.5, 62},
      {63.5, 64},
      {-2.5, -2},
      {1.55, 2},
      {2.5, 2},
      {0.49999999999999994, 0},
      {1e300, std::numeric_limits<std::int32_t>::max()},
      {-1e300, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {-0.5, 0},
      {-1.5, -2},
      {2147483646.5, 2147483646},
      {2147483647.5, std::numeric_limits<std::int32_t>::max()},
      {-2147483648.5, std::numeric_limits<std::int32_t>::min()},
      {1e15 + 0.5, std::numeric_limits<std::int32_t>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::min()}};
  for (const Case& c : cases) EXPECT_EQ(Round(c.v), c.r) << c.v;
  // Every half and its neighbours within the range agree with the library's rounding.
  for (double v = -3000.0; v <= 3000.0; v += 0.25)
    for (double w : {std::nextafter(v, -1e9), v, std::nextafter(v, 1e9)})
      ASSERT_EQ(Round(w), static_cast<std::int32_t>(std::nearbyint(w))) << w;
}

struct FitCase {
  const char* name;
  double minX, maxX, minY, maxY;
  std::int32_t scale, topX, topY, bottomX, bottomY, dot, margin;
};
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, WorkedExamples) {
  const FitCase& c = GetParam();
  ViewState vs;
  vs.ZoomLevel = 5;
  FitBox(vs, c.minX, c.maxX, c.minY, c.maxY);
  EXPECT_EQ(vs.Scale, c.scale);
  EXPECT_EQ(vs.TopOffsetX, c.topX);
  EXPECT_EQ(vs.TopOffsetY, c.topY);
  EXPECT_EQ(vs.BottomOffsetX, c.bottomX);
  EXPECT_EQ(vs.BottomOffsetY, c.bottomY);
  EXPECT_EQ(vs.DotRadius, c.dot);
  EXPECT_EQ(vs.BoxMargin, c.margin);
  EXPECT_EQ(vs.ZoomLevel, 0);
  EXPECT_EQ(vs.HomeScale, vs.Scale);
  EXPECT_EQ(vs.HomeTopOffsetY, vs.TopOffsetY);
  EXPECT_EQ(vs.HomeBottomOffsetY, vs.BottomOffsetY);
  EXPECT_EQ(vs.HomeDotRadius, vs.DotRadius);
  EXPECT_EQ(vs.HomeBoxMargin, vs.BoxMargin);
  EXPECT_EQ(vs.BoardMaxX, c.maxX);
}

INSTANTIATE_TEST_SUITE_P(ViewState, Fit,
                         testing::Values(
                             // 10 x 8: 500 / 8 = 62.5 rounds to 62.
                             FitCase{"wide_10x8", 0, 10, 0, 8, 62, 82, 528, 82, 32, 2, 4},
                             // 4 x 10: 400 / 4 = 100; 100 / 40 = 2.5 rounds to 2.
                             FitCase{"tall_4x10", 0, 4, 0, 10, 100, 192, 780, 192, -220, 2, 4},
                             // A square is fitted like a tall board.
                             FitCase{"square_5x5", 0, 5, 0, 5, 80, 192, 480, 192, 80, 2, 4},
                             // Large boards are drawn as a dot.
                             FitCase{"huge_wide", 0, 3000, 0, 1000, 0, 392, 280, 392, 280, 0, 0},
                             FitCase{"negative_y", 2, 6, -9, -1, 100, -8, -220, -8, 780, 2, 4}),
                         [](const auto& info) { return info.param.name; });

TEST(ViewState, ZeroExtentsDivideByZeroAndChangeNothing) {
  const double boxes[][4] = {{0, 10, 3, 3}, {2, 2, 0, 10}, {4, 4, 4, 4}};
  for (const auto& b : boxes) {
    ViewState vs;
    FitBox(vs, 0, 10, 0, 8);
    const ViewState before = vs;
    try {
      FitBox(vs, b[0], b[1], b[2], b[3]);
      FAIL() << "no error";
    } catch (const BoardError& e) {
      EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    EXPECT_EQ(vs.Scale, before.Scale);
    EXPECT_EQ(vs.BoardMaxX, before.BoardMaxX);
    EXPECT_EQ(vs.BoardMinY, before.BoardMinY);
  }
}

ViewState Fitted(double w, double h) {
  ViewState vs;
  FitBox(vs, 0, w, 0, h);
  return vs;
}

TEST(Navigation, ZoomStepsFollowTheirAsymmetricRules) {
  // The keys + and - from a fit; the marks as grown past their home sizes.
  struct Case {
    const char* name;
    double w, h;
    const char* keys;
    int zoomed;  // how many of the keys zoomed
    std::int32_t scale, level, dotGrowth, marginGrowth;
  };
  const Case cases[] = {
      // Scale 62: "-" is refused; "+" gives 102, "+" again 142 with the dots one larger.
      {"refused at 62", 10, 8, "-", 0, 62, 0, 0, 0},
      {"in to level 1 grows nothing", 10, 8, "+", 1, 102, 1, 0, 0},
      {"in to level 2 grows the marks", 10, 8, "++", 2, 142, 2, 1, 2},
      // Back down twice: one dot and two margin pixels larger than at the fit.
      {"in twice, out twice", 4, 10, "++--", 4, 100, 0, 1, 2},
      // "-" then "+" does the same.
      {"out, then in", 4, 10, "-+", 2, 100, 0, 1, 2},
      // Out from level 3 to 2 shrinks the marks again.
      {"in three times, out once", 4, 10, "+++-", 4, 180, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewState vs = Fitted(c.w, c.h);
    int zoomed = 0;
    for (const char* k = c.keys; *k; ++k) zoomed += *k == '+' ? ZoomIn(vs) : ZoomOut(vs);
    EXPECT_EQ(zoomed, c.zoomed);
    EXPECT_EQ(vs.Scale, c.scale);
    EXPECT_EQ(vs.ZoomLevel, c.level);
    EXPECT_EQ(vs.DotRadius, vs.HomeDotRadius + c.dotGrowth);
    EXPECT_EQ(vs.BoxMargin, vs.HomeBoxMargin + c.marginGrowth);
  }
}

TEST(Navigation, ZoomCentresOn245AndRefusesFrom1000) {
  ViewState vs = Fitted(10, 8);
  ZoomIn(vs);
  ZoomOut(vs);
  EXPECT_EQ(vs.Scale, 62);
  EXPECT_EQ(vs.TopOffsetY, 4 * 62 + 245);  // the middle of the box at 245, not 280
  EXPECT_EQ(vs.BottomOffsetY, 245 - 4 * 62);
  EXPECT_EQ(vs.TopOffsetX, 392 - 5 * 62);
  vs.Scale = 1000;
  EXPECT_FALSE(ZoomIn(vs));
  vs.Scale = 999;
  EXPECT_TRUE(ZoomIn(vs));
}

TEST(Navigation, PanStepGrowsWithZoomAndTurnsBelowMinusOne) {
  ViewState vs;
  FitBox(vs, 0, 10, 0, 2);  // scale 250
  EXPECT_EQ(PanStep(vs), 80);
  ZoomIn(vs);
  EXPECT_EQ(PanStep(vs), 160);
  ViewState z;
  FitBox(z, 0, 10, 0, 2.5);  // scale 200
  ZoomOut(z);
  ZoomOut(z);
  ZoomOut(z);
  EXPECT_EQ(z.Scale, 80);
  EXPECT_EQ(z.ZoomLevel, -3);
  EXPECT_EQ(PanStep(z), -160);
  const std::int32_t x = z.TopOffsetX;
  Pan(z, PanStep(z), 0);
  EXPECT_EQ(z.TopOffsetX, x - 160);
  EXPECT_EQ(z.BottomOffsetX, x - 160);
}

TEST(Navigation, DoubleClickBringsThePointerTowardsTheMiddle) {
  ViewState vs;
  vs.Scale = 40;
  vs.TopOffsetX = 100;
  vs.TopOffsetY = 300;
  vs.BottomOffsetX = 7;
  vs.MouseX = 180;  // board x 2
  vs.MouseY = 220;  // board y 2 on the top side
  ASSERT_TRUE(DoubleClickZoom(vs, SideKind::Top));
  EXPECT_EQ(vs.Scale, 80);
  EXPECT_EQ(vs.ZoomLevel, 1);
  // Whole-number products, real division: 392 - (80 * 90) / 40, 245 - (-80 * 90) / 40.
  EXPECT_EQ(vs.TopOffsetX, 392 - 180);
  EXPECT_EQ(vs.TopOffsetY, 245 + 180);
  EXPECT_EQ(vs.BottomOffsetX, 7);  // only the clicked side moves
  EXPECT_EQ(vs.DotRadius, 0);      // level 1 grows no marks
  vs.Scale = 2000;
  EXPECT_FALSE(DoubleClickZoom(vs, SideKind::Bottom));
}

TEST(Navigation, SaturatesInsteadOfOverflowing) {
  ViewState vs;
  vs.TopOffsetX = std::numeric_limits<std::int32_t>::max() - 10;
  Pan(vs, 80, 0);
  EXPECT_EQ(vs.TopOffsetX, std::numeric_limits<std::int32_t>::max());
  ViewState tiny;
  FitBox(tiny, 0, 1e-300, 0, 1);
  EXPECT_EQ(tiny.Scale, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Round(TopMapping(tiny).UnroundedX(1e308)), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace zelmora
