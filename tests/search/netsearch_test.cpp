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

TEST(NetSearch, MarksEveryPinOfTheNetOnBothSides) {
  struct Case {
    const char* net;
    std::size_t top, bottom;
    std::string topLine, finalLine;
  };
  const Case cases[] = {
      // The net name shown is the last match's; the bottom pass writes last.
      {"gnd", 2, 1, "gnd    U1.1  R7.1", "GND    C3.1"},
      {"VCC", 1, 0, "VCC    U1.2", "  "},
      {"GND ", 1, 0, "GND     R7.2", "  "},
      {"NOSUCH", 0, 0, "  ", "  "},
  };
  for (const Case& c : cases) {
    SearchViewer t;
    t.v.texts.net = c.net;
    MarkNet(t.v, SideKind::Top);
    EXPECT_EQ(t.v.status[0], c.topLine) << c.net;
    // MarkNet has already drawn the top marks; kept in the trace, they would make "gnd" count 4
    // instead of 2.
    t.ClearTraces();
    NetSearch(t.v);
    EXPECT_EQ(t.v.DisplayMode, DisplayMode::NetOverlay);
    EXPECT_EQ(Yellow(t.image1), c.top) << c.net;
    EXPECT_EQ(Yellow(t.image2), c.bottom) << c.net;
    EXPECT_EQ(t.v.status[0], c.finalLine) << c.net;
  }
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
  EXPECT_EQ(t.v.status[0], "GND    C3.1") << "each pass starts from an empty list";
  // Two redraws with two GND pins each on the top side: 2 + 2 marks.
  EXPECT_EQ(Yellow(t.image1), 4u);
}

}  // namespace
}  // namespace zelmora
