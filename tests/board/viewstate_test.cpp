/*
 * Checks the arithmetic that places a board on the screen. A fit turns a box in board units into a
 * scale, pixel offsets for the top and bottom sides and mark sizes; zooming, panning, the wheel
 * and the whole-board view then change that state in place. On the top side a board point lies at
 * TopOffsetX + x * Scale and TopOffsetY - y * Scale, while on the bottom side y is added to its
 * offset instead. The zoom calls tell by a bool whether they did anything. Expected values are
 * exact pixels, so a changed rounding rule or constant shows up here.
 */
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
  // 0.49999999999999994 is the double just below one half: adding 0.5 and taking the floor would
  // give 1, because the sum itself rounds up to 1.0. NaN has no nearest integer and gives 0.
  // Values beyond either end of the range stop at that end instead of wrapping.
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
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of FitCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, WorkedExamples) {
  const FitCase& c = GetParam();
  ViewState vs;
  // Starts away from 0 so that the check of ZoomLevel below proves that a fit resets it.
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
  // A fit also keeps its own result as the home values, against which later zooming can be
  // compared.
  EXPECT_EQ(vs.HomeScale, vs.Scale);
  EXPECT_EQ(vs.HomeTopOffsetY, vs.TopOffsetY);
  EXPECT_EQ(vs.HomeBottomOffsetY, vs.BottomOffsetY);
  EXPECT_EQ(vs.HomeDotRadius, vs.DotRadius);
  EXPECT_EQ(vs.HomeBoxMargin, vs.BoxMargin);
  EXPECT_EQ(vs.BoardMaxX, c.maxX);
}

// A box wider than tall takes 500 / height as its scale, any other 400 / width. Its middle goes to
// pixel (392, 280): for 4 x 10 at scale 100, 392 - 2 * 100 = 192, 280 + 5 * 100 = 780 on the top
// side and 280 - 5 * 100 = -220 on the bottom. The dot is Scale / 40, rounded, and the margin
// twice the dot. For 3000 x 1000, 500 / 1000 = 0.5 rounds to 0, so every offset is the middle
// itself.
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

// The boxes have no height, no width and neither. The error must come before anything is stored,
// or a failed fit would leave the state half old and half new.
TEST(ViewState, ZeroExtentsDivideByZeroAndChangeNothing) {
  const double boxes[][4] = {{0, 10, 3, 3}, {2, 2, 0, 10}, {4, 4, 4, 4}};
  for (const auto& b : boxes) {
    ViewState vs;
    // A good fit first, so that there are nonzero values a failed one could spoil.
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

// The box starts at the origin, so its middle is simply (w / 2, h / 2) in the sums below.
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
  // A zoom step changes Scale by 40. Reaching level 2 or 3 from below grows the dot by 1 and the
  // margin by 2, but going back from 2 to 1 and from 1 to 0 takes nothing off. For "+++-" the dot
  // therefore grows by 0, 1 and 1 and shrinks by 1, which leaves 1.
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
    // The zoom functions return whether they zoomed, so adding the results counts the accepted
    // keys. A character other than + zooms out.
    for (const char* k = c.keys; *k; ++k) zoomed += *k == '+' ? ZoomIn(vs) : ZoomOut(vs);
    EXPECT_EQ(zoomed, c.zoomed);
    EXPECT_EQ(vs.Scale, c.scale);
    EXPECT_EQ(vs.ZoomLevel, c.level);
    // Compared with the home size rather than a fixed number, since boards of different scales
    // start with different dots.
    EXPECT_EQ(vs.DotRadius, vs.HomeDotRadius + c.dotGrowth);
    EXPECT_EQ(vs.BoxMargin, vs.HomeBoxMargin + c.marginGrowth);
  }
}

// A fit puts the middle of the box at height 280, a zoom at 245. Zooming in and out again thus
// restores the scale but not the offsets: TopOffsetY goes from 528 to 4 * 62 + 245 = 493.
TEST(Navigation, ZoomCentresOn245AndRefusesFrom1000) {
  ViewState vs = Fitted(10, 8);
  ZoomIn(vs);
  ZoomOut(vs);
  EXPECT_EQ(vs.Scale, 62);
  EXPECT_EQ(vs.TopOffsetY, 4 * 62 + 245);  // the middle of the box at 245, not 280
  EXPECT_EQ(vs.BottomOffsetY, 245 - 4 * 62);
  EXPECT_EQ(vs.TopOffsetX, 392 - 5 * 62);
  // Only Scale is set by hand here, since the limit depends on it alone: 1000 is refused and 999
  // still accepted.
  vs.Scale = 1000;
  EXPECT_FALSE(ZoomIn(vs));
  vs.Scale = 999;
  EXPECT_TRUE(ZoomIn(vs));
}

// The steps seen here fit 80 * (ZoomLevel + 1): 80 at level 0, 160 at level 1 and 80 * -2 = -160
// at level -3. Below level -1 the sign is negative, so the same call moves the board the opposite
// way.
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
  // One saved value serves both sides, because their x offsets are equal after a fit and centred
  // zooms.
  const std::int32_t x = z.TopOffsetX;
  Pan(z, PanStep(z), 0);
  EXPECT_EQ(z.TopOffsetX, x - 160);
  EXPECT_EQ(z.BottomOffsetX, x - 160);
}

// The clicked point moves towards the middle, not exactly onto it. Board x 2 lands at 212 + 2 * 80
// = 372, which is 20 short of 392, and board y 2 at 425 - 2 * 80 = 265, which is 20 below 245.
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

struct Offsets {
  std::int32_t topX, topY, bottomX, bottomY;
  bool operator==(const Offsets&) const = default;
};
// Lets EXPECT_EQ print the four offsets when they differ; the defaulted comparison above lets it
// compare them in one go.
std::ostream& operator<<(std::ostream& o, const Offsets& v) {
  return o << v.topX << " " << v.topY << " " << v.bottomX << " " << v.bottomY;
}
Offsets OffsetsOf(const ViewState& vs) {
  return {vs.TopOffsetX, vs.TopOffsetY, vs.BottomOffsetX, vs.BottomOffsetY};
}

// An offset O becomes P + (O - P) * newScale / oldScale for the pointer P, on both sides at once.
// With the pointer at x 392 and the scale going from 62 to 102, 82 becomes 392 - 310 * 102 / 62 =
// -118. A refused step must leave every field as it was.
TEST(Navigation, WheelKeepsThePointUnderThePointer) {
  struct Case {
    const char* what;
    ViewState from;
    bool forward;
    std::int32_t x, y;
    bool zooms;
    std::int32_t scale, zoomLevel, dotRadius, boxMargin;
    Offsets offsets;
  };
  // With the pointer at 0 the offsets 3, 1, -1 and -3 become 4.5, 1.5, -1.5 and -4.5, which round
  // to 4, 2, -2 and -4.
  ViewState halves;  // (O - P) x 120 / 80 lands on halves, which go to the even neighbour
  halves.Scale = 80;
  halves.TopOffsetX = 3;
  halves.BottomOffsetX = 1;
  halves.TopOffsetY = -1;
  halves.BottomOffsetY = -3;
  ViewState zoomed;  // two steps in, panned apart
  zoomed.Scale = 142;
  zoomed.ZoomLevel = 2;
  zoomed.DotRadius = 3;
  zoomed.BoxMargin = 6;
  zoomed.TopOffsetX = 10;
  zoomed.TopOffsetY = 600;
  zoomed.BottomOffsetX = -20;
  zoomed.BottomOffsetY = -40;
  // Scale 0 cannot be divided by, so the box kept from the fit is centred at the new scale 40: 392
  // - 5 * 40 = 192 and 245 + 4 * 40 = 405.
  ViewState dot = Fitted(10, 8);  // a board fitted as a dot: no point to keep
  dot.Scale = 0;
  // Growing this offset by 120 / 80 leaves the 32-bit range, so it has to stay at the maximum.
  ViewState far = halves;
  far.TopOffsetX = std::numeric_limits<std::int32_t>::max();
  ViewState top = halves;
  top.Scale = 1000;
  ViewState bottom = halves;
  bottom.Scale = 80;
  const Case cases[] = {
      // Fit of 10 x 8: Scale 62, offsets 82 528 82 32; level 1 grows no marks.
      {"forward at the middle",
       Fitted(10, 8),
       true,
       392,
       245,
       true,
       102,
       1,
       2,
       4,
       {-118, 711, -118, -105}},
      {"forward at a corner", Fitted(10, 8), true, 0, 0, true, 102, 1, 2, 4, {135, 869, 135, 53}},
      {"forward far from the board",
       Fitted(10, 8),
       true,
       783,
       489,
       true,
       102,
       1,
       2,
       4,
       {-370, 553, -370, -263}},
      {"halves to even", halves, true, 0, 0, true, 120, 1, 0, 0, {4, -2, 2, -4}},
      {"back to level 1 keeps the marks",
       zoomed,
       false,
       100,
       50,
       true,
       102,
       1,
       3,
       6,
       {35, 445, 14, -15}},
      {"from Scale 0 the board is centred",
       dot,
       true,
       700,
       10,
       true,
       40,
       1,
       2,
       4,
       {192, 405, 192, 85}},
      {"offsets saturate",
       far,
       true,
       0,
       0,
       true,
       120,
       1,
       0,
       0,
       {std::numeric_limits<std::int32_t>::max(), -2, 2, -4}},
      {"forward refused from 1000", top, true, 5, 5, false, 1000, 0, 0, 0, {3, -1, 1, -3}},
      {"back refused at 80", bottom, false, 5, 5, false, 80, 0, 0, 0, {3, -1, 1, -3}},
  };
  for (const Case& c : cases) {
    ViewState vs = c.from;
    EXPECT_EQ(WheelZoom(vs, c.forward, c.x, c.y), c.zooms) << c.what;
    EXPECT_EQ(vs.Scale, c.scale) << c.what;
    EXPECT_EQ(vs.ZoomLevel, c.zoomLevel) << c.what;
    EXPECT_EQ(vs.DotRadius, c.dotRadius) << c.what;
    EXPECT_EQ(vs.BoxMargin, c.boxMargin) << c.what;
    EXPECT_EQ(OffsetsOf(vs), c.offsets) << c.what;
  }
}

// The way in errs by at most 0.5; the way back scales that by 62 / 102 to about 0.3 and adds at
// most 0.5 of its own, which stays within the tolerance of 1.
TEST(Navigation, WheelForwardThenBackReturnsWithinRounding) {
  ViewState vs = Fitted(10, 8);
  ViewState w = vs;
  ASSERT_TRUE(WheelZoom(w, true, 300, 200));
  ASSERT_TRUE(WheelZoom(w, false, 300, 200));
  EXPECT_EQ(w.Scale, vs.Scale);
  EXPECT_NEAR(w.TopOffsetX, vs.TopOffsetX, 1);
  EXPECT_NEAR(w.TopOffsetY, vs.TopOffsetY, 1);
  EXPECT_NEAR(w.BottomOffsetY, vs.BottomOffsetY, 1);
}

TEST(Navigation, WholeBoardFillsTheViewLessTenPixelsEachSide) {
  struct Case {
    const char* what;
    double minX, maxX, minY, maxY;
    bool fits;
    std::int32_t scale, dotRadius;
    Offsets offsets;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The scale is cut down, not rounded: 59 * 8 = 472 would not fit into 470 pixels, 58 * 8 = 464
  // does. It is never less than 1, even where the board then runs far past the view. An extent of
  // 0 leaves the choice to the other one.
  const Case cases[] = {
      // 764 / 10 = 76.4, 470 / 8 = 58.75: the height decides.
      {"10 x 8", 0, 10, 0, 8, true, 58, 1, {102, 477, 102, 13}},
      {"far taller than wide", 0, 2, 0, 100, true, 4, 0, {388, 445, 388, 45}},
      {"far wider than tall", -50, 50, 1, 2, true, 7, 0, {392, 256, 392, 234}},
      {"no height: the width alone", 0, 10, 3, 3, true, 76, 2, {12, 473, 12, 17}},
      {"no width: the height alone", 2, 2, 0, 10, true, 47, 1, {298, 480, 298, 10}},
      {"too large for a pixel a unit", 0, 1e6, 0, 1, true, 1, 0, {-499608, 246, -499608, 244}},
      {"too small to count", 0, 1e-300, 0, 1e-300, true, kMax, kMax / 40, {392, 245, 392, 245}},
      {"no extent at all", 4, 4, 5, 5, false, 62, 2, {82, 528, 82, 32}},
  };
  for (const Case& c : cases) {
    ViewState vs = Fitted(10, 8);
    // Leaves level 1 behind, so that the level 0 expected below shows a reset. The box without
    // extent changes nothing, so it starts from a fresh fit, whose values its row repeats.
    ZoomIn(vs);
    if (!c.fits) vs = Fitted(10, 8);
    // WholeBoard takes the box from the state, so it is replaced there after the fit.
    vs.BoardMinX = c.minX;
    vs.BoardMaxX = c.maxX;
    vs.BoardMinY = c.minY;
    vs.BoardMaxY = c.maxY;
    EXPECT_EQ(WholeBoard(vs), c.fits) << c.what;
    EXPECT_EQ(vs.Scale, c.scale) << c.what;
    EXPECT_EQ(vs.DotRadius, c.dotRadius) << c.what;
    EXPECT_EQ(vs.BoxMargin, SatAdd(c.dotRadius, c.dotRadius)) << c.what;
    EXPECT_EQ(vs.ZoomLevel, 0) << c.what;
    EXPECT_EQ(OffsetsOf(vs), c.offsets) << c.what;
  }
}

TEST(Navigation, SaturatesInsteadOfOverflowing) {
  ViewState vs;
  vs.TopOffsetX = std::numeric_limits<std::int32_t>::max() - 10;
  Pan(vs, 80, 0);
  EXPECT_EQ(vs.TopOffsetX, std::numeric_limits<std::int32_t>::max());
  ViewState tiny;
  FitBox(tiny, 0, 1e-300, 0, 1);
  EXPECT_EQ(tiny.Scale, std::numeric_limits<std::int32_t>::max());
  // The largest scale times 1e308 is beyond what a double holds and becomes infinity, which Round
  // turns into the maximum.
  EXPECT_EQ(Round(TopMapping(tiny).UnroundedX(1e308)), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace zelmora
