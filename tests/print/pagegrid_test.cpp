// The pages' grid: how many pages a side takes at true scale, the scale of a fitted page, where
// the board lands on the grid, and the scale as printed.

#include "print/pagegrid.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmora {
namespace {

// 100 dots an inch, a page's board area 1000 x 800 dots, neighbours sharing 50.
constexpr int kDpi = 100;
// A second column starts 950 dots after the first and a second row 750 after, so n columns cover
// 950n + 50 dots and n rows 750n + 50.
constexpr std::int32_t kW = 1000, kH = 800, kOverlap = 50;

// Boxes are given as minX, maxX, minY, maxY in inches. The two y offsets differ because board y
// runs up the page on the top side and down it on the bottom side.
struct TrueScaleCase {
  const char* what;
  OutlineBox box;
  std::int32_t columns, rows;
  std::int32_t offsetX, topOffsetY, bottomOffsetY;
};

// A box 10.01 wide is 1001 dots, one more than a page holds, so it takes two columns of 1950 dots
// in all; of the 949 left over, 474 go before the board. A box from -7 to -2 is 500 dots wide with
// 250 free on its left, so x 0 lands at 250 + 700 = 950.
TEST(PageGrid, TrueScaleTakesAsManyPagesAsTheBoardNeedsAndCentresIt) {
  const TrueScaleCase cases[] = {
      {"smaller than a page", {0, 5, 0, 4}, 1, 1, 250, 600, 200},
      {"exactly a page", {0, 10, 0, 8}, 1, 1, 0, 800, 0},
      {"a dot wider than a page", {0, 10.01, 0, 8}, 2, 1, 474, 800, 0},
      {"three by two", {0, 28.5, 0, 15.5}, 3, 2, 25, 1550, 0},
      {"off the origin, below zero", {-7, -2, -3, -1}, 1, 1, 950, 200, 600},
  };
  for (const TrueScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PageGrid g = TrueScaleGrid(c.box, kDpi, kW, kH, kOverlap);
    EXPECT_EQ(g.scale, kDpi);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.offsetX, c.offsetX);
    EXPECT_EQ(g.topOffsetY, c.topOffsetY);
    EXPECT_EQ(g.bottomOffsetY, c.bottomOffsetY);
    // The grid covers the board: its box lies within the grid on both sides, as much room left
    // as right.
    for (const SideKind side : {SideKind::Top, SideKind::Bottom}) {
      const Mapping m = g.MappingOf(side);
      const std::int32_t left = m.RoundedX(c.box.minX), right = m.RoundedX(c.box.maxX);
      const std::int32_t upper = m.RoundedY(side == SideKind::Top ? c.box.maxY : c.box.minY);
      const std::int32_t lower = m.RoundedY(side == SideKind::Top ? c.box.minY : c.box.maxY);
      EXPECT_GE(left, 0);
      EXPECT_LE(right, g.Width());
      // An odd remainder can't be split evenly: 949 dots leave 474 on the left and 475 on the
      // right, hence the tolerance of one.
      EXPECT_NEAR(left, g.Width() - right, 1);
      EXPECT_GE(upper, 0);
      EXPECT_LE(lower, g.Height());
      EXPECT_NEAR(upper, g.Height() - lower, 1);
    }
  }
}

TEST(PageGrid, PagesAreCountedRowByRowAndShareTheOverlap) {
  const PageGrid g = TrueScaleGrid({0, 28.5, 0, 15.5}, kDpi, kW, kH, kOverlap);
  ASSERT_EQ(g.Pages(), 6);
  EXPECT_EQ(g.Width(), 3 * (kW - kOverlap) + kOverlap);
  EXPECT_EQ(g.Height(), 2 * (kH - kOverlap) + kOverlap);
  const struct {
    std::int64_t page;
    PixelRect rect;
  } pages[] = {{0, {0, 0, 1000, 800}},
               {2, {1900, 0, 2900, 800}},
               {3, {0, 750, 1000, 1550}},
               {4, {950, 750, 1950, 1550}}};
  // Page 4 is the second of the second row, so it starts one step in each way, at (950, 750).
  for (const auto& p : pages) {
    const PixelRect r = g.Page(p.page);
    EXPECT_EQ(r.x1, p.rect.x1) << p.page;
    EXPECT_EQ(r.y1, p.rect.y1) << p.page;
    EXPECT_EQ(r.x2, p.rect.x2) << p.page;
    EXPECT_EQ(r.y2, p.rect.y2) << p.page;
  }
}

TEST(PageGrid, ABoardOfThousandsOfInchesIsCountedPastTheLimitOnly) {
  // At 100 dots an inch this side would be 1e11 dots, more than 32 bits hold, so the count has to
  // stop before the sizes are worked out; a width or height that wrapped could come out negative.
  const PageGrid g = TrueScaleGrid({0, 1e9, 0, 1e9}, kDpi, kW, kH, kOverlap);
  EXPECT_GT(g.Pages(), kMaxPagesASide);
  EXPECT_LT(g.Pages(), 2 * (kMaxPagesASide + 1) * (kMaxPagesASide + 1));
  EXPECT_GT(g.Width(), 0);
  EXPECT_GT(g.Height(), 0);
}

// The scale is the smaller of 1000 / width and 800 / height, rounded down: 20 by 4 inches gives 50
// against 200, so 50. An extent of zero sets no limit.
TEST(PageGrid, AFittedBoardTakesTheLargestWholeScaleThatFits) {
  const struct {
    const char* what;
    OutlineBox box;
    std::int32_t scale;
  } cases[] = {
      {"wider than the page is", {0, 20, 0, 4}, 50},
      {"taller than the page is", {0, 4, 0, 20}, 40},
      {"small, so enlarged", {0, 2, 0, 1}, 500},
      {"no height", {0, 10, 3, 3}, 100},
      {"a point, at true scale", {1, 1, 2, 2}, kDpi},
      {"thousands of inches, at one dot an inch at the least", {0, 1e7, 0, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PageGrid g = FittedGrid(c.box, kDpi, kW, kH);
    EXPECT_EQ(g.scale, c.scale);
    EXPECT_EQ(g.Pages(), 1);
    EXPECT_EQ(g.overlap, 0);
    const Mapping m = g.MappingOf(SideKind::Bottom);
    // This holds at the least scale too, where the board is wider than the page and overhangs it
    // equally on both sides.
    EXPECT_NEAR(m.RoundedX(c.box.minX), kW - m.RoundedX(c.box.maxX), 1);
  }
}

// The larger number goes on the side that is bigger: 1200 / 506 prints as 1:2.37, a reduction, and
// 2208 / 1200 as 1.84:1, an enlargement. Only equal values drop the decimals.
TEST(PageGrid, TheScaleIsPrintedAsARatioToTrueSize) {
  const struct {
    int resolution;
    std::int32_t scale;
    const char* text;
  } cases[] = {{1200, 1200, "1:1"},
               {1200, 506, "1:2.37"},
               {1200, 600, "1:2.00"},
               {1200, 2208, "1.84:1"},
               {600, 1, "1:600.00"}};
  for (const auto& c : cases) EXPECT_EQ(ScaleText(c.resolution, c.scale), c.text) << c.scale;
}

}  // namespace
}  // namespace zelmora
