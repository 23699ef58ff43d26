#include "search/nailsearch.h"

#include <gtest/gtest.h>

#include "board/boarderror.h"
#include "search/searchfixture.h"

namespace zelmora {
namespace {

using test::SearchBottom;
using test::SearchTop;
using test::SearchViewer;
using test::TestViewer;

TEST(NailSearch, StatusLinesOfBothFlavours) {
  struct Case {
    const char* slot1;
    std::string search, redraw;
    bool topShown;
  };
  const Case cases[] = {
      // In both files: the bottom pass's label stays.
      {"12", "$12 J5 BOTTOM   GND    U1.1  R7.1  C3.1", "$12   J5 BOTTOM  GND   U1.1  R7.1  C3.1",
       false},
      // Only on the top side: the bottom nail pass empties the label.
      {"13", "$13   VCC    U1.2", "$13    VCC   U1.2", true},
      // Only past "5 5 5 5" of the bottom file: the top pin pass had no net yet.
      {"14", "$14 BOTTOM ONLY   GND    C3.1", "$14   BOTTOM ONLY  GND   U1.1  R7.1  C3.1", false},
      // Nowhere: five blanks, then the pins on the (empty) net: none here.
      {"99", "$99     ", "$99     ", true},
  };
  for (const Case& c : cases) {
    SearchViewer t;
    t.v.Image1Visible = true;
    t.v.texts.nail = {c.slot1, "", ""};
    NailSearch(t.v);
    EXPECT_EQ(t.v.DisplayMode, DisplayMode::NailOverlay);
    EXPECT_EQ(t.v.status[0], c.search) << c.slot1;
    EXPECT_EQ(t.v.status[1], "");
    EXPECT_EQ(t.v.Image1Visible, c.topShown) << c.slot1;
    RedrawView(t.v);
    EXPECT_EQ(t.v.status[0], c.redraw) << c.slot1;
    EXPECT_EQ(t.v.Image1Visible, c.topShown) << "the redraw never switches sides";
  }
}

// A board whose files give no nail says so, however many slots ask; one with nails answers nail
// by nail.
TEST(NailSearch, ABoardWithoutNailsSaysSo) {
  const std::string noNails =
      test::Lines({"B", "0 0", "10 0", "10 8", "0 0", "1 1 1 1", "2 2 2 2", "3 3 3 3", " U1.1",
                   "1 1", "GND", "X", "4 4 4 4", "5 5 5 5"});
  TestViewer t(noNails, noNails);
  t.Open();
  t.v.texts.nail = {"12", "", "7"};
  NailSearch(t.v);
  EXPECT_EQ(t.v.answer, "The board has no nails");
  SearchViewer withNails;
  withNails.v.texts.nail = {"99", "", ""};
  NailSearch(withNails.v);
  EXPECT_EQ(withNails.v.answer, "Nail 99: not on either side");
}

TEST(NailSearch, MarksTheNailAndItsNetPins) {
  SearchViewer t;
  t.v.texts.nail = {"12", "", ""};
  NailSearch(t.v);
  // The base board first (both sides), then nail and pins; the label of the nail at
  // (rX - R + M, rY - R - M), the pin names 3 pixels further right.
  const auto ellipses = TestViewer::Ops(t.image1, "ellipse");
  ASSERT_EQ(ellipses.size(), 4u);  // one pad, one nail, two pins
  EXPECT_EQ(ellipses[1], "Image1 ellipse 191 329 193 331 #ffffff 1 #000000");
  EXPECT_EQ(ellipses[2], "Image1 ellipse 16 354 18 356 #ff0000 1 #000000");  // slot 1 is red
  EXPECT_EQ(ellipses[3], "Image1 ellipse 416 204 418 206 #ff0000 1 #000000");
  EXPECT_EQ(TestViewer::Ops(t.image1, "text"),
            (std::vector<std::string>{
                R"(Image1 text 193 327 #ff0000 6 #000000 "Times New Roman" "J5")",
                R"(Image1 text 21 352 #ffff00 6 #000000 "Times New Roman" " U1.1")",
                R"(Image1 text 421 202 #ffff00 6 #000000 "Times New Roman" " R7.1")"}));
  // "GND " with its trailing blank is another net.
  for (const auto& l : t.image1.lines()) EXPECT_EQ(l.find("R7.2"), std::string::npos);
}

TEST(NailSearch, RimColoursBySlotOnTopWhiteElsewhere) {
  SearchViewer t;
  t.v.texts.nail = {"", "12", "13"};
  NailSearch(t.v);
  const auto top = TestViewer::Ops(t.image1, "ellipse");
  // pad, nail 12, nail 13, the GND pins in yellow (slot 2), the VCC pin in white (slot 3)
  ASSERT_EQ(top.size(), 6u);
  EXPECT_NE(top[3].find("#ffff00 1"), std::string::npos);
  EXPECT_NE(top[4].find("#ffff00 1"), std::string::npos);
  EXPECT_NE(top[5].find("#ffffff 1"), std::string::npos);
  for (const auto& l : TestViewer::Ops(t.image2, "ellipse"))
    if (l.find("#0054e3") == std::string::npos) {
      EXPECT_NE(l.find("#ffffff 1"), std::string::npos);
    }
  EXPECT_EQ(t.v.status[0], "");
  EXPECT_EQ(t.v.status[1], "$12 J5 BOTTOM   GND    U1.1  R7.1  C3.1");
  EXPECT_EQ(t.v.status[2], "$13   VCC    U1.2");
  t.ClearTraces();
  RedrawView(t.v);
  for (const auto& l : TestViewer::Ops(t.image1, "ellipse"))
    if (l.find("#0054e3") == std::string::npos) {
      EXPECT_NE(l.find("#ffffff 1"), std::string::npos);
    }
}

TEST(NailSearch, NumbersCompareExactlyAndLabelsAreCut) {
  const char* misses[] = {" 12", "12 ", "012"};
  for (const char* text : misses) {
    SearchViewer t;
    t.v.texts.nail = {text, "", ""};
    NailSearch(t.v);
    EXPECT_EQ(TestViewer::Ops(t.image1, "text").size(), 0u) << text;
  }
  SearchViewer t;
  t.v.texts.nail = {"13", "", ""};
  NailSearch(t.v);
  const auto texts = TestViewer::Ops(t.image1, "text");
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts[0].find("\"A LABEL LONGER THAN \""), std::string::npos) << texts[0];
}

TEST(NailSearch, ATextEqualToAnotherLineTakesTheLinesAfterIt) {
  // "GND" is the net line of nail 12: "J5" is then read as the coordinates.
  SearchViewer t;
  t.v.texts.nail = {"GND", "", ""};
  try {
    NailSearch(t.v);
    FAIL() << "no error";
  } catch (const BoardError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
}

TEST(NailSearch, RedrawsFollowAChangedFile) {
  // The redraw after a file changed draws what a search over the new file draws: nail 13 moved,
  // on another net, or gone.
  const std::string top = SearchTop();
  const std::string kNail = "13\n8 8\nVCC\n";
  ASSERT_NE(top.find(kNail), std::string::npos);
  for (const char* now : {"13\n9.5 7\nGND\n", "31\n8 8\nVCC\n"}) {
    std::string changed = top;
    changed.replace(changed.find(kNail), kNail.size(), now);
    SearchViewer t;
    t.v.texts.nail = {"13", "", ""};
    NailSearch(t.v);
    RedrawView(t.v);
    t.dir.Write("board.brd", changed);
    t.ClearTraces();
    RedrawView(t.v);
    TestViewer fresh(changed, SearchBottom());
    fresh.Open();
    fresh.v.texts.nail = {"13", "", ""};
    NailSearch(fresh.v);
    fresh.ClearTraces();
    RedrawView(fresh.v);
    EXPECT_EQ(t.image1.lines(), fresh.image1.lines()) << now;
    EXPECT_EQ(t.image2.lines(), fresh.image2.lines()) << now;
    EXPECT_EQ(t.v.status, fresh.v.status) << now;
  }
}

TEST(NailSearch, RefusedWithNoBoardShown) {
  TestViewer t(test::SearchTop(), test::SearchBottom());
  t.v.texts.nail = {"12", "", ""};
  EXPECT_THROW(NailSearch(t.v), BoardError);
  EXPECT_TRUE(t.image1.lines().empty());
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::NoBoard);
}

TEST(NailSearch, EmptySlotsReplayNothing) {
  SearchViewer t;
  t.v.texts.nail = {"12", "", ""};
  NailSearch(t.v);
  t.v.texts.nail = {};
  t.ClearTraces();
  RedrawView(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::NailOverlay);
  EXPECT_EQ(t.v.status, (std::array<std::string, 3>{}));
  EXPECT_EQ(TestViewer::Ops(t.image1, "ellipse").size(), 1u);  // the pad only
}

}  // namespace
}  // namespace zelmora
