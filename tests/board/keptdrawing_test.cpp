#include "board/keptdrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/recordingcanvas.h"

namespace zelmora {
namespace {

// A drawing of every kind of call, with pen, brush and font changing between them.
void Draw(Canvas& c) {
  c.SetPen(colours::kRed, 1);
  c.MoveTo(3, 4);
  c.LineTo(50, 60);
  const std::vector<PixelPoint> points{{1, 2}, {30, 40}, {-5, 7}};
  c.LinesTo(points);
  c.SetPen(colours::kOlive, 2);
  c.SetBrush(colours::kBlack);
  c.Rectangle(10, 10, 20, 30);
  const std::vector<PixelRect> boxes{{0, 0, 5, 5}, {6, 6, 9, 12}};
  c.Rectangles(boxes);
  c.Ellipse(5, 5, 15, 9);
  c.Dots(points, 3);
  c.SetFont("Times New Roman", 12, colours::kYellow);
  c.TextOut(7, 8, std::string("U1\0x", 4));
  c.FillRect(2, 2, 4, 4);
}

std::vector<std::string> Calls(void (*draw)(Canvas&)) {
  RecordingCanvas r("P", 100, 50);
  draw(r);
  return r.lines();
}

TEST(KeptDrawing, HandsEveryCallOnAndReplaysThemAsTheyCame) {
  RecordingCanvas target("P", 100, 50);
  KeptDrawing kept(target, 100, 50);
  Draw(kept);
  EXPECT_EQ(target.lines(), Calls(Draw));
  ASSERT_TRUE(kept.complete());
  RecordingCanvas again("P", 100, 50);
  kept.Replay(again);
  // The pen's place comes first, so that a line after the replay starts where it would have.
  std::vector<std::string> expected = Calls(Draw);
  expected.insert(expected.begin(), "P moveto 0 0");
  EXPECT_EQ(again.lines(), expected);
}

TEST(KeptDrawing, AWholeFillForgetsWhatItCovers) {
  RecordingCanvas target("P", 100, 50);
  KeptDrawing kept(target, 100, 50);
  Draw(kept);
  kept.MoveTo(9, 9);
  kept.SetBrush(colours::kBlack);
  kept.FillRect(100, 50, 0, 0);  // corners either way round
  kept.LineTo(1, 1);
  RecordingCanvas again("P", 100, 50);
  kept.Replay(again);
  EXPECT_EQ(again.lines(), (std::vector<std::string>{"P moveto 9 9", "P fill 100 50 0 0 #000000",
                                                     "P lineto 1 1 #808000 2"}));
}

TEST(KeptDrawing, PastItsBudgetItKeepsNothingUntilTheNextWholeFill) {
  // Draws nothing, and a run at once.
  struct Nothing : RecordingCanvas {
    Nothing() : RecordingCanvas("P", 100, 50, [](const std::string&) {}) {}
    void Dots(std::span<const PixelPoint>, std::int32_t) override {}
  } target;
  KeptDrawing kept(target, 100, 50);
  const std::vector<PixelPoint> many(std::size_t(10) << 20, PixelPoint{1, 1});  // 80 MB
  kept.Dots(many, 2);
  EXPECT_FALSE(kept.complete());
  EXPECT_LT(kept.Bytes(), std::size_t(1) << 20);
  kept.Ellipse(0, 0, 4, 4);
  EXPECT_FALSE(kept.complete());
  kept.FillRect(0, 0, 100, 50);
  EXPECT_TRUE(kept.complete());
}

}  // namespace
}  // namespace zelmora
