/*
 * Checks what opening and redrawing a board puts on the viewer's pictures, and which error and
 * state remain when a file is damaged or missing. Each test gives a TestViewer the text of a top
 * and a bottom file, runs Open or RedrawView, and then reads the recorded drawing operations and
 * the view state. Sections of a board text are closed by marker lines such as "1 1 1 1", and many
 * tests vary exactly those lines. The drawing passes run one after another, so a failure leaves
 * the earlier passes' operations in place.
 */
#include "board/basepasses.h"

#include <gtest/gtest.h>

#include "board/boarderror.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

using test::ErrorOf;
using test::Lines;
using test::TestViewer;
using Ops = std::vector<std::string>;

// The small board of the format's description: a 10 x 8 outline, one part, one pad, one pin,
// one nail.
const std::string kExample = Lines(
    {"TEST BOARD", "0 0",     "10 0",    "10 8",    "0 8",          "0 0",     "1 1 1 1", "U1",
     "2 4 3 5",    "2 2 2 2", "2.5 3.5", "3 3 3 3", " U1.1",        "2.5 3.5", "GND",     "X",
     "4 4 4 4",    "12",      "6 4",     "GND",     "GROUND PROBE", "5 5 5 5"});

// At scale 62 a board point lands at 82 + 62x on both pictures, and at 528 - 62y on the top but 32
// + 62y on the bottom. The pad at (2.5, 3.5) is thus centred on (237, 311) and (237, 249), with 2
// pixels to each side. The part line "2 4 3 5" gives x from 2 to 4 and y from 3 to 5; its box
// spans 206 to 330 across and is drawn 4 pixels wider at each side, 202 to 334.
TEST(BasePasses, OpenDrawsBothSidesPassByPass) {
  TestViewer t(kExample, kExample);
  t.Open();
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
  EXPECT_EQ(t.v.vs.Scale, 62);
  EXPECT_EQ(t.image1.lines(),
            (Ops{"Image1 fill 0 0 784 490 #000000", "Image1 moveto 82 528",
                 "Image1 lineto 702 528 #ff0000 1", "Image1 lineto 702 32 #ff0000 1",
                 "Image1 lineto 82 32 #ff0000 1", "Image1 lineto 82 528 #ff0000 1",
                 "Image1 rect 202 214 334 346 #808000 1 #000000",
                 "Image1 ellipse 235 309 239 313 #0054e3 1 #000000"}));
  // Mirrored about a horizontal line: the bottom box's upper edge is Y(y1) - M.
  EXPECT_EQ(t.image2.lines(),
            (Ops{"Image2 fill 0 0 784 490 #000000", "Image2 moveto 82 32",
                 "Image2 lineto 702 32 #ff0000 1", "Image2 lineto 702 528 #ff0000 1",
                 "Image2 lineto 82 528 #ff0000 1", "Image2 lineto 82 32 #ff0000 1",
                 "Image2 rect 202 214 334 346 #808000 1 #000000",
                 "Image2 ellipse 235 247 239 251 #0054e3 1 #000000"}));
  EXPECT_EQ(t.image3.lines(),
            (Ops{"Image3 fill 0 0 784 50 #000000", "Image3 fill 0 0 784 50 #000000"}));
}

TEST(BasePasses, OutlineEndsAtTheFirstXOfOneAndStaysOpen) {
  // (1, 5) ends the polyline; the fit still counts it and ends only at (1, 1).
  const std::string board = Lines({"H", "0 0", "10 0", "10 8", "1 5", "0 8", "1 1 1 1", "2 2 2 2",
                                   "3 3 3 3", "4 4 4 4", "5 5 5 5"});
  TestViewer t(board, board);
  t.Open();
  // The first point only moves the pen, so (10, 0) and (10, 8) give the two lines. Nothing is
  // drawn back to the start.
  EXPECT_EQ(TestViewer::Ops(t.image1, "lineto").size(), 2u);
  EXPECT_EQ(t.v.vs.BoardMinX, 0);
  EXPECT_EQ(t.v.vs.BoardMaxY, 8);
}

// A 3 in one coordinate is not enough to end the section, so (3, 7) and (7, 3) are pads. The line
// "3 3" ends it, and (9, 9) after it is not drawn.
TEST(BasePasses, OnlyThreeThreeEndsThePads) {
  const std::string board =
      Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "3 7", "", "7 3", "3 3", "9 9", "3 3 3 3"});
  TestViewer t(board, board);
  t.Open();
  const Ops pads = TestViewer::Ops(t.image1, "ellipse");
  ASSERT_EQ(pads.size(), 2u);  // (3, 7) and (7, 3); the empty line is skipped
}

TEST(BasePasses, APartBoxMarkerWithATrailingBlankIsNoMarker) {
  // The outline readers still end at "1 1 1 1 " (as the point (1, 1)); the part pass does not
  // see the section start and finds no part.
  const std::string board =
      Lines({"H", "0 0", "10 8", "1 1 1 1 ", "U1", "2 4 3 5", "2 2 2 2", "3 3 3 3"});
  TestViewer t(board, board);
  t.Open();
  EXPECT_EQ(t.v.vs.Scale, 62);
  EXPECT_TRUE(TestViewer::Ops(t.image1, "rect").empty());
}

// The empty line is taken as a part's name, so "U2" is read where the box's numbers belong and the
// open fails. Only U1's box has been drawn by then.
TEST(BasePasses, EmptyLineInThePartSectionIsANameLine) {
  const std::string board =
      Lines({"H", "0 0", "10 8", "1 1 1 1", "U1", "2 4 3 5", "", "U2", "1 2 1 2", "2 2 2 2"});
  TestViewer t(board, board);
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "Invalid numeric input");
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::NoBoard);
  EXPECT_EQ(TestViewer::Ops(t.image1, "rect").size(), 1u);  // drawn before the error stays
}

// The fit succeeds without the bottom file. Both outlines come before the parts, so the top
// picture has its four outline lines but no part box.
TEST(BasePasses, MissingBottomFileStopsAfterTheTopOutline) {
  TestViewer t(kExample, "");
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "File not found");
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::NoBoard);
  EXPECT_EQ(t.v.vs.Scale, 62);  // the fit itself had succeeded
  EXPECT_EQ(TestViewer::Ops(t.image1, "lineto").size(), 4u);
  EXPECT_TRUE(TestViewer::Ops(t.image1, "rect").empty());
  // The bottom outline pass cleared its picture before it failed to open the file.
  EXPECT_EQ(t.image2.lines(), Ops{"Image2 fill 0 0 784 490 #000000"});
}

// Running out of lines ends a section quietly, even after a part name without its box. Errors come
// from text that is no number, or from an outline without extent: in flat_outline both points have
// y 0, so the height is 0.
TEST(BasePasses, FilesCutShortEndEveryLoop) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
    std::int32_t scale;  // when no error
  };
  const std::vector<Case> cases = {
      {"outline_without_marker", Lines({"H", "0 0", "10 0", "10 8"}), "", 62},
      {"part_record_cut", Lines({"H", "0 0", "10 8", "1 1 1 1", "U1"}), "", 62},
      {"no_markers_at_all", "H\n0 0\n10 8\n", "", 62},
      {"empty_file", "", "Floating point division by zero", 0},
      {"header_only", "H\n", "Floating point division by zero", 0},
      {"single_point", "H\n4 4\n", "Floating point division by zero", 0},
      {"flat_outline", "H\n0 0\n10 0\n1 1\n", "Floating point division by zero", 0},
      {"junk", test::TestData("junk/binary_lines_no_final_end.brd"), "Invalid numeric input", 0},
      {"junk_without_line_ends", test::TestData("junk/binary_without_line_ends.brd"),
       "Floating point division by zero", 0},
      {"decimal_commas", "H\n0,0 0\n", "Invalid numeric input", 0},
  };
  // Each row gets a fresh viewer, so no scale or mode carries over from the row before.
  for (const Case& c : cases) {
    TestViewer t(c.bytes, c.bytes);
    EXPECT_EQ(ErrorOf([&] { t.Open(); }), c.error) << c.name;
    EXPECT_EQ(t.v.vs.Scale, c.scale) << c.name;
    EXPECT_EQ(t.v.DisplayMode, c.error.empty() ? DisplayMode::PlainBoard : DisplayMode::NoBoard)
        << c.name;
  }
}

TEST(BasePasses, ARedrawSeesTheFileAsItIsNow) {
  TestViewer t(kExample, kExample);
  t.Open();
  // Drops the operations recorded by Open, so the counts below are those of the redraw alone.
  t.ClearTraces();
  // Replaces the bottom file with one that has no parts; the top file keeps its single part.
  t.dir.Write("jet.CON", Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"}));
  RedrawView(t.v);
  EXPECT_TRUE(TestViewer::Ops(t.image2, "rect").empty());
  EXPECT_EQ(TestViewer::Ops(t.image1, "rect").size(), 1u);
  std::filesystem::remove(t.bottomPath);
  EXPECT_EQ(ErrorOf([&] { RedrawView(t.v); }), "File not found");
}

TEST(BasePasses, DotRadiusZeroGivesEmptyBoxes) {
  const std::string board =
      Lines({"H", "0 0", "3000 1000", "1 1 1 1", "2 2 2 2", "5 5", "3 3 3 3"});
  TestViewer t(board, board);
  t.Open();
  EXPECT_EQ(t.v.vs.DotRadius, 0);
  const Ops pads = TestViewer::Ops(t.image1, "ellipse");
  ASSERT_EQ(pads.size(), 1u);
  // Compares only the start of the line, leaving pen and brush open. Both corners are the same
  // point, yet the ellipse is still issued.
  EXPECT_EQ(pads[0].rfind("Image1 ellipse 392 280 392 280", 0), 0u) << pads[0];
}

}  // namespace
}  // namespace zelmora
