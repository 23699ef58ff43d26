// The side drawn once and handed to its pages: each page gets the operations that reach it, in
// their order and with their pen, brush and font, and nothing drawn before a whole fill.

#include "print/pagebins.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/recordingcanvas.h"

namespace zelmora {
namespace {

// Three pages by two, 100 x 80 pixels each, sharing 10: columns start at 0, 90 and 180, rows at
// 0 and 70.
PageGrid Grid() {
  PageGrid g;
  g.columns = 3;
  g.rows = 2;
  g.width = 100;
  g.height = 80;
  g.overlap = 10;
  return g;
}
constexpr std::int32_t kReach = 2;

std::vector<std::string> Replayed(const PageBins& bins, std::int64_t page) {
  RecordingCanvas to("P", 280, 150);
  bins.Replay(page, to);
  return to.lines();
}

TEST(PageBins, AShapeGoesToEveryPageItsBoxReachesAndNoOther) {
  const std::vector<PixelPoint> corner = {{95, 75}};
  const struct {
    const char* what;
    std::function<void(Canvas&)> draw;
    std::set<std::int64_t> pages;
  } cases[] = {
      {"a box inside one page", [](Canvas& c) { c.Rectangle(10, 10, 20, 20); }, {0}},
      {"a box in the overlap of two", [](Canvas& c) { c.Rectangle(92, 10, 98, 20); }, {0, 1}},
      {"a circle on the corner of four",
       [](Canvas& c) { c.Ellipse(94, 74, 96, 76); },
       {0, 1, 3, 4}},
      {"a dot there, by a run", [&](Canvas& c) { c.Dots(corner, 1); }, {0, 1, 3, 4}},
      {"a box the pen's reach puts on the page beside",
       [](Canvas& c) { c.Rectangle(101, 30, 105, 35); },
       {0, 1}},
      {"a box just beyond that reach", [](Canvas& c) { c.Rectangle(103, 30, 105, 35); }, {1}},
      {"a box given right to left", [](Canvas& c) { c.Rectangle(20, 20, 10, 10); }, {0}},
      {"a line along the top row",
       [](Canvas& c) {
         c.MoveTo(5, 5);
         c.LineTo(275, 5);
       },
       {0, 1, 2}},
      {"a line down the last column",
       [](Canvas& c) {
         c.MoveTo(270, 5);
         c.LinesTo(std::vector<PixelPoint>{{270, 145}});
       },
       {2, 5}},
      {"a text, as far as its size can reach",
       [](Canvas& c) {
         c.SetFont("Arial", 8, colours::kWhite);
         c.TextOut(185, 60, "AB");
       },
       {1, 2, 4, 5}},
      {"a box off the grid", [](Canvas& c) { c.Rectangle(-50, -50, -20, -20); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PageBins bins(Grid(), kReach);
    c.draw(bins);
    for (std::int64_t page = 0; page < 6; ++page)
      EXPECT_EQ(!Replayed(bins, page).empty(), c.pages.count(page) == 1) << "page " << page;
  }
}

// On a page that every shape reaches, the replay is the drawing itself: the same calls with the
// same pens, brushes and fonts, dots and boxes of a run one by one as a recording takes them.
TEST(PageBins, APageReachedByAllGetsTheDrawingAsItWasMade) {
  const auto draw = [](Canvas& c) {
    c.SetBrush(colours::kBlack);
    c.SetPen(colours::kRed, 1);
    c.MoveTo(80, 60);
    c.LineTo(100, 75);
    c.LineTo(95, 78);
    c.SetPen(colours::kOlive, 2);
    c.Rectangles(std::vector<PixelRect>{{85, 65, 99, 79}, {91, 71, 93, 73}});
    c.SetPen(colours::kWhite, 1);
    c.SetBrush(colours::kYellow);
    c.Dots(std::vector<PixelPoint>{{92, 72}, {96, 76}}, 3);
    c.SetFont("Times New Roman", 12, colours::kRed);
    c.TextOut(88, 68, "U1");
    c.Ellipse(90, 70, 98, 74);
  };
  PageBins bins(Grid(), kReach);
  draw(bins);
  RecordingCanvas direct("P", 280, 150);
  draw(direct);
  // Page 0's corner at (90, 70) is where the four pages meet.
  for (const std::int64_t page : {0, 1, 3, 4}) EXPECT_EQ(Replayed(bins, page), direct.lines());
}

TEST(PageBins, AFillOfTheWholeSideDropsWhatCameBefore) {
  PageBins bins(Grid(), kReach);
  bins.SetBrush(colours::kWhite);
  bins.Rectangle(10, 10, 20, 20);
  bins.FillRect(0, 0, bins.Width(), bins.Height());
  bins.Rectangle(30, 30, 40, 40);
  EXPECT_EQ(Replayed(bins, 0), (std::vector<std::string>{
                                   "P fill 0 0 280 150 #ffffff",
                                   "P rect 30 30 40 40 #000000 1 #ffffff",
                               }));
  // Only part of it: what came before stays.
  bins.FillRect(0, 0, 100, 80);
  EXPECT_EQ(Replayed(bins, 0).size(), 3u);
}

}  // namespace
}  // namespace zelmora
