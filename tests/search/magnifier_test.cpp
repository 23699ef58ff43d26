#include "search/magnifier.h"

#include <gtest/gtest.h>

#include "board/boarderror.h"
#include "search/searchfixture.h"

namespace zelmora {
namespace {

using test::SearchViewer;
using test::TestViewer;
using Ops = std::vector<std::string>;

TEST(Magnifier, CentresTheLastMatchOnItsPicture) {
  // U1 twice: the main view frames the first, the magnifier the second.
  const std::string board =
      test::Lines({"H", "0 0", "20 0", "20 10", "0 10", "0 0", "1 1 1 1", "U1", "2 4 3 5", "u1",
                   "10 12 6 8", "2 2 2 2", "3 3 3 3", "4 4 4 4"});
  struct Case {
    bool top;
    std::int32_t offX, offY;
    Ops frame;
  };
  // Z = 150: x 10..12 maps to 1500 + off .. 1800 + off, centred on 143.
  const Case cases[] = {
      {true,
       -1507,
       1157,
       {"moveto -13 -49", "lineto 299 -49 #ffffff 1", "lineto 299 263 #ffffff 1",
        "lineto -13 263 #ffffff 1", "lineto -13 -49 #ffffff 1"}},
      {false,
       -1507,
       -943,
       {"moveto -13 -49", "lineto 299 -49 #ffffff 1", "lineto 299 263 #ffffff 1",
        "lineto -13 263 #ffffff 1", "lineto -13 -49 #ffffff 1"}},
  };
  for (const Case& c : cases) {
    TestViewer t(board, board);
    t.Open();
    t.ClearTraces();
    t.v.texts.parts = {"u1", "", ""};
    ShowPartMagnifier(t.v, c.top ? SideKind::Top : SideKind::Bottom);
    EXPECT_EQ(t.v.vs.MagnifierOffsetX, c.offX);
    EXPECT_EQ(t.v.vs.MagnifierOffsetY, c.offY);
    const RecordingCanvas& pic = c.top ? t.form8Image1 : t.form8Image2;
    const std::string prefix = c.top ? "Form8.Image1 " : "Form8.Image2 ";
    // One drawing, of the last match: its board, frame and name.
    EXPECT_EQ(TestViewer::Ops(pic, "fill").size(), 1u);
    const Ops& l = pic.lines();
    Ops frame;
    for (auto it = l.end() - 6; it != l.end() - 1; ++it) frame.push_back(it->substr(prefix.size()));
    EXPECT_EQ(frame, c.frame);
    EXPECT_EQ(l.back().substr(prefix.size()),
              R"(text 300 -43 #ff0000 10 #000000 "Times New Roman" "u1")");
    EXPECT_TRUE(t.image3.lines().empty()) << "the status strip is left alone";
    EXPECT_TRUE(t.v.magnifier.visible);
    EXPECT_EQ(t.v.magnifier.picture, c.top ? MagnifierPicture::Top : MagnifierPicture::Bottom);
  }
}

TEST(Magnifier, ABoxLineThatFailsEndsTheSearchAfterTheMatchBefore) {
  // Searched line by line, the name "2 4 3 5" matches box lines: the first is followed by the
  // numeric name line of the next part, the second by the name "C".
  const std::string board =
      test::Lines({"H", "0 0", "20 0", "20 10", "0 10", "0 0", "1 1 1 1", "A", "2 4 3 5", "7 8 9 9",
                   "1 2 1 2", "B", "2 4 3 5", "C", "3 4 3 4", "2 2 2 2"});
  TestViewer t(board, board);
  t.Open();
  t.ClearTraces();
  t.v.texts.parts = {"2 4 3 5", "", ""};
  EXPECT_THROW(ShowPartMagnifier(t.v, SideKind::Top), BoardError);
  EXPECT_EQ(t.v.vs.MagnifierOffsetX, -982);  // the picture of the first match, box 7 8 9 9
  EXPECT_EQ(t.v.vs.MagnifierOffsetY, 1457);
  EXPECT_EQ(TestViewer::Ops(t.form8Image1, "fill").size(), 1u);
  EXPECT_FALSE(t.v.magnifier.visible);
}

TEST(Magnifier, ManyMatchesCostOneDrawing) {
  // Thousands of records of one name: the picture is drawn once, not once per record.
  std::vector<std::string> lines = {"H", "0 0", "20 0", "20 10", "0 10", "0 0", "1 1 1 1"};
  for (int i = 0; i < 5000; ++i) {
    lines.push_back("U1");
    lines.push_back("2 4 3 5");
  }
  lines.push_back("2 2 2 2");
  const std::string board = test::Lines(lines);
  TestViewer t(board, board);
  t.Open();
  t.ClearTraces();
  t.v.texts.parts = {"U1", "", ""};
  ShowPartMagnifier(t.v, SideKind::Top);
  EXPECT_EQ(TestViewer::Ops(t.form8Image1, "fill").size(), 1u);
  EXPECT_TRUE(t.v.magnifier.visible);
}

TEST(Magnifier, MarksGrowByFourAndTwo) {
  SearchViewer t;
  t.v.texts.parts = {"C3", "", ""};
  ShowPartMagnifier(t.v, SideKind::Bottom);
  // Pad radius DotRadius + 2 = 3, box margin BoxMargin + 4 = 6, at Scale + 100.
  const auto pads = TestViewer::Ops(t.form8Image2, "ellipse");
  ASSERT_EQ(pads.size(), 1u);
  EXPECT_EQ(pads[0], "Form8.Image2 ellipse 140 104 146 110 #0054e3 1 #000000");
  const auto boxes = TestViewer::Ops(t.form8Image2, "rect");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Form8.Image2 rect -13 -49 299 263 #808000 1 #000000");
}

}  // namespace
}  // namespace zelmora
