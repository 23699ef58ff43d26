#include "search/netsearch.h"

#include <gtest/gtest.h>

#include "search/searchfixture.h"

namespace zelmora {
namespace {

using test::SearchViewer;
using test::TestViewer;

std::size_t Yellow(const RecordingCanvas& c) {
  std::size_t n = 0;
  for (const auto& l : TestViewer::Ops(c, "ellipse")) n += l.find("#ffff00 1") != std::string::npos;
  return n;
}

// Status line 1 lists the net's pins of both sides: the top pass begins the line, the bottom
// pass goes on with it, and the net name is the last match's on either side.
TEST(NetSearch, MarksEveryPinOfTheNetOnBothSides) {
  struct Case {
    const char* net;
    std::size_t top, bottom;
    std::string topLine, finalLine, answer;
  };
  const Case cases[] = {
      {"gnd", 2, 1, "gnd    U1.1  R7.1", "GND    U1.1  R7.1  C3.1", "Net GND: 3 pins"},
      {"GnD", 2, 1, "gnd    U1.1  R7.1", "GND    U1.1  R7.1  C3.1", "Net GND: 3 pins"},
      // On the top only: the bottom pass leaves the top's line as it stands.
      {"VCC", 1, 0, "VCC    U1.2", "VCC    U1.2", "Net VCC: 1 pin"},
      {"vcc", 1, 0, "VCC    U1.2", "VCC    U1.2", "Net VCC: 1 pin"},
      {"GND ", 1, 0, "GND     R7.2", "GND     R7.2", "Net GND : 1 pin"},
      {"NOSUCH", 0, 0, "  ", "  ", "no such net"},
  };
  for (const Case& c : cases) {
    SearchViewer t;
    t.v.texts.net = c.net;
    MarkNet(t.v, SideKind::Top);
    EXPECT_EQ(t.v.status[0], c.topLine) << c.net;
    t.ClearTraces();
    NetSearch(t.v);
    EXPECT_EQ(t.v.DisplayMode, DisplayMode::NetOverlay);
    EXPECT_EQ(Yellow(t.image1), c.top) << c.net;
    EXPECT_EQ(Yellow(t.image2), c.bottom) << c.net;
    EXPECT_EQ(t.v.status[0], c.finalLine) << c.net;
    EXPECT_EQ(t.v.answer, c.answer) << c.net;
  }
}

// A net on the bottom only: the top pass finds nothing and the bottom's pins make the line.
TEST(NetSearch, ANetOnTheBottomOnly) {
  const std::string bottom =
      test::Lines({"B", "0 0", "20 10", "1 1 1 1", "2 2 2 2", "3 3 3 3", " Q1.1", "1 1", "SENSE",
                   "x", " Q1.2", "2 2", "sense", "x", "4 4 4 4", "5 5 5 5"});
  TestViewer t(test::SearchTop(), bottom);
  t.Open();
  t.v.texts.net = "Sense";
  NetSearch(t.v);
  EXPECT_EQ(t.v.status[0], "sense    Q1.1  Q1.2");
  EXPECT_EQ(t.v.answer, "Net sense: 2 pins");
}

TEST(NetSearch, EmptyBoxKeepsTheStatusAndRedrawsRewriteIt) {
  SearchViewer t;
  t.v.status[0] = "before";
  NetSearch(t.v);
  EXPECT_EQ(t.v.status[0], "before");
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::NetOverlay);
  t.v.texts.net = "gnd";
  ZoomIn(t.v.vs);
  t.ClearTraces();
  RedrawView(t.v);
  RedrawView(t.v);
  EXPECT_EQ(t.v.status[0], "GND    U1.1  R7.1  C3.1") << "each redraw's top pass begins anew";
  EXPECT_EQ(Yellow(t.image1), 4u);
}

}  // namespace
}  // namespace zelmora
