#include "search/pinsearch.h"

#include <gtest/gtest.h>

#include "board/boarderror.h"
#include "search/searchfixture.h"

namespace zelmora {
namespace {

using test::SearchViewer;
using test::TestViewer;
using Ops = std::vector<std::string>;

TEST(PinSearch, CentresMarksFramesAndShowsTheNetEntry) {
  SearchViewer t;
  t.v.texts.pin = "u1.1";
  PinSearch(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PinOverlay);
  EXPECT_TRUE(t.v.Image1Visible);
  EXPECT_EQ(t.v.vs.TopOffsetX, 267);  // Round(392 - 2.5 * 50)
  EXPECT_EQ(t.v.vs.TopOffsetY, 427);  // Round(252 + 3.5 * 50)
  // The bottom side has no U1.1, so its offset keeps the value it had before the search.
  EXPECT_EQ(t.v.vs.BottomOffsetX, -108);
  const Ops& top = t.image1.lines();
  // The plain board is drawn first and the overlay last, so only the final seven operations belong
  // to the search: mark, name, one moveto and four lineto. The frame spans x from (365 - 267) / 50
  // = 1.96 to (469 - 267) / 50 = 4.04 in board units, around the pin at 2.5.
  const Ops tail(top.end() - 7, top.end());
  EXPECT_EQ(tail, (Ops{"Image1 ellipse 391 251 393 253 #ffffff 1 #000000",
                       R"(Image1 text 396 249 #ff0000 6 #000000 "Times New Roman" " U1.1")",
                       "Image1 moveto 365 175", "Image1 lineto 469 175 #ffffff 1",
                       "Image1 lineto 469 279 #ffffff 1", "Image1 lineto 365 279 #ffffff 1",
                       "Image1 lineto 365 175 #ffffff 1"}));
  EXPECT_TRUE(t.image2.lines().empty()) << "not on the bottom side: its picture stays";
  EXPECT_EQ(t.v.pin.PinNetName, "GND");
  EXPECT_EQ(t.v.pin.PinLine4, "smd rect");
  // Head and list cut to 20 characters, blanks included.
  EXPECT_EQ(t.v.status[0], "u1.1 PINS 2 AND A LONG HE GND $smd rect  U1.1 R7.1 AND MORE ");
  EXPECT_EQ(t.v.status[1], "");
}

TEST(PinSearch, StatusAndSideByPin) {
  struct Case {
    const char* pin;
    std::string status;
    bool topShown;
  };
  // The name is shown as typed, so "c3.1" stays in lower case. The pad text "smd roundrect with a"
  // fills exactly 20 characters, the same limit as the head and the list.
  const Case cases[] = {
      {"U1.2", "U1.2 PINS 1 VCC $smd roundrect with a  U1.2 ", true},
      {"c3.1", "c3.1 PINS 2 AND A LONG HE GND $tht  U1.1 R7.1 AND MORE ", false},
  };
  for (const Case& c : cases) {
    SearchViewer t;
    t.v.texts.pin = c.pin;
    PinSearch(t.v);
    EXPECT_EQ(t.v.status[0], c.status) << c.pin;
    EXPECT_EQ(t.v.Image1Visible, c.topShown) << c.pin;
  }
}

// A pin on neither side gets no net: neither the one of the pin found before, nor, with no net
// kept yet, the entry after the first empty line of the net entries.
TEST(PinSearch, StatusOnlyForAPinThisSearchFound) {
  const std::vector<std::pair<const char*, std::string>> searches[] = {
      {{"U99.1", ""}},
      {{"u1.1", "u1.1 PINS 2 AND A LONG HE GND $smd rect  U1.1 R7.1 AND MORE "}, {"U99.1", ""}},
      {{"c3.1", "c3.1 PINS 2 AND A LONG HE GND $tht  U1.1 R7.1 AND MORE "}, {"U99.1", ""}},
  };
  // One viewer serves a whole session, so whatever the first search kept is still there when U99.1
  // misses.
  for (const auto& session : searches) {
    SearchViewer t;
    for (const auto& [pin, status] : session) {
      // Filling all three lines beforehand shows that a search clears every one of them, even when
      // it finds nothing.
      t.v.status = {"left", "from", "before"};
      t.v.texts.pin = pin;
      PinSearch(t.v);
      EXPECT_EQ(t.v.status, (std::array<std::string, 3>{status, "", ""})) << pin;
    }
    EXPECT_EQ(t.v.pin.PinNetName, "");
    EXPECT_EQ(t.v.pin.PinLine4, "");
  }
}

TEST(PinSearch, StatusWithoutANetReadsNoFile) {
  SearchViewer t;
  // No pin has been searched yet, so there is no net to look up; the lines must be emptied without
  // touching the chosen path, which would otherwise raise an error.
  t.Choose(t.topPath + ".gone");
  t.v.status = {"a", "b", "c"};
  ShowPinStatus(t.v);
  EXPECT_EQ(t.v.status, (std::array<std::string, 3>{}));
}

TEST(PinSearch, TypedTextComparesWholeWithoutTrimming) {
  // Outer blanks count, a part name alone matches no pin, and an empty box matches nothing. A miss
  // moves and draws nothing, yet the mode still changes to PinOverlay.
  for (const char* text : {" u1.1", "u1.1 ", "U1", ""}) {
    SearchViewer t;
    t.v.Image1Visible = true;
    t.v.texts.pin = text;
    const ViewState before = t.v.vs;
    PinSearch(t.v);
    EXPECT_EQ(t.v.vs.TopOffsetX, before.TopOffsetX) << text;
    EXPECT_TRUE(t.image1.lines().empty()) << text;
    EXPECT_EQ(t.v.DisplayMode, DisplayMode::PinOverlay);
  }
}

TEST(PinSearch, ReplayKeepsThePinCentredOnItsSide) {
  SearchViewer t;
  t.v.texts.pin = "U1.1";
  PinSearch(t.v);
  // The redraw finds the pin again from the Pin box and recentres its side, which cancels the pan
  // on top.
  Pan(t.v.vs, 80, 80);
  RedrawView(t.v);
  EXPECT_EQ(t.v.vs.TopOffsetX, 267);
  EXPECT_EQ(t.v.vs.TopOffsetY, 427);
  EXPECT_EQ(t.v.vs.BottomOffsetX, -108 + 80);  // no such pin there: it pans
  // Zooming changes the scale, so the offsets must be worked out anew for the mark to stay on the
  // same pixels. The 31 characters compared end after the coordinates and leave the colours out.
  ZoomIn(t.v.vs);
  t.ClearTraces();
  RedrawView(t.v);
  EXPECT_EQ(TestViewer::Ops(t.image1, "ellipse").back().substr(0, 31),
            "Image1 ellipse 391 251 393 253 ");
  // An emptied Pin box replays nothing while the mode stays.
  t.v.texts.pin.clear();
  t.ClearTraces();
  RedrawView(t.v);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PinOverlay);
  EXPECT_TRUE(TestViewer::Ops(t.image1, "lineto").size() == 4u);  // the outline only
}

TEST(PinSearch, PartNames) {
  // No "." among the first 20 characters: the 20 characters name the part.
  const std::string board = test::Lines({"H",
                                         "0 0",
                                         "20 10",
                                         "1 1 1 1",
                                         "ABCDEFGHIJKLMNOPQRST",
                                         "1 2 1 2",
                                         "U9",
                                         "3 4 3 4",
                                         "2 2 2 2",
                                         "3 3 3 3",
                                         " ABCDEFGHIJKLMNOPQRSTUV",
                                         "1.5 1.5",
                                         "N",
                                         "X",
                                         " U9.1",
                                         "3.5 3.5",
                                         "N",
                                         "X",
                                         " U8.1",
                                         "5 5",
                                         "N",
                                         "X",
                                         "4 4 4 4",
                                         "5 5 5 5"});
  struct Case {
    const char* pin;
    std::size_t frameLines;
  };
  const Case cases[] = {{"ABCDEFGHIJKLMNOPQRSTUV", 4}, {"u9.1", 4}, {"U8.1", 0}};
  for (const Case& c : cases) {
    TestViewer t(board, board);
    t.Open();
    t.ClearTraces();
    t.v.texts.pin = c.pin;
    PinSearch(t.v);
    // The board outline is drawn with lineto too, so only white lines count as frame.
    std::size_t white = 0;
    for (const auto& l : TestViewer::Ops(t.image1, "lineto"))
      white += l.find("#ffffff") != std::string::npos;
    EXPECT_EQ(white, c.frameLines) << c.pin;
  }
}

TEST(PinSearch, MissingBottomFileEndsTheSearch) {
  SearchViewer t;
  // The file goes after the viewer was set up, so the failure arises in the search itself, once
  // the top side has been drawn. The mode must then still read PlainBoard.
  std::filesystem::remove(t.bottomPath);
  t.v.texts.pin = "U1.1";
  EXPECT_THROW(PinSearch(t.v), BoardError);
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
  EXPECT_FALSE(t.image1.lines().empty()) << "the top side was drawn before";
}

}  // namespace
}  // namespace zelmora
