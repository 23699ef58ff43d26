// Inputs at the edges of what a board file can hold: every one gets the error it calls for or a
// drawing, in time linear in its size.
#include <gtest/gtest.h>

#include <limits>

#include "board/boarderror.h"
#include "formats/brd/parsedboard.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

using test::ErrorOf;
using test::Lines;
using test::TestViewer;

const std::string kTail =
    Lines({"0 0", "10 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4", "5 5 5 5"});

TEST(Limits, AHundredMegabyteLine) {
  const std::string big(100u << 20, 'x');
  // As the header it is passed over; as a pin name it is a name like any other.
  TestViewer header(big + "\n" + kTail, kTail);
  header.Open();
  EXPECT_EQ(header.v.vs.Scale, 62);

  const std::string pins = Lines({"H", "0 0", "10 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"}) +
                           " " + big + "\n5 4\nGND\nX\n4 4 4 4\n";
  TestViewer t(pins, "H\n" + kTail);
  t.Open();
  t.v.texts.net = "GND";
  MarkNet(t.v, SideKind::Top);
  EXPECT_EQ(t.v.status[0].size(), 3 + 2 + 1 + 1 + big.size());
  // As a number it is "Invalid numeric input" after its first 64 bytes.
  TestViewer n("H\n" + big + "\n", "");
  EXPECT_EQ(ErrorOf([&] { n.Open(); }), "Invalid numeric input");
}

TEST(Limits, OnlyLineEnds) {
  const std::string ends(1u << 20, '\n');
  TestViewer t(ends, ends);
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "Floating point division by zero");
  const std::string crlf = std::string(1u << 19, '\r') + std::string(1u << 19, '\n');
  TestViewer c(crlf, crlf);
  EXPECT_EQ(ErrorOf([&] { c.Open(); }), "Floating point division by zero");
}

TEST(Limits, NumbersBeyondADouble) {
  TestViewer t("H\n0 0\n1e999 8\n", "");
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "Invalid numeric input");
  TestViewer u("H\n0 0\n10 8\n1e-999 3\n1 1 1 1\n", "H\n0 0\n");
  EXPECT_EQ(ErrorOf([&] { u.Open(); }), "");
}

TEST(Limits, CoordinatesFarOutsideThePictureSaturate) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  // The fit reads the top outline only: the far points are in the other sections and in the
  // bottom outline.
  const std::string board = Lines({"H",
                                   "0 0",
                                   "10 0",
                                   "10 8",
                                   "1 1 1 1",
                                   "P",
                                   "-1e300 1e300 -1e300 1e300",
                                   "2 2 2 2",
                                   "1e308 1e308",
                                   "3 3 3 3",
                                   " P.1",
                                   "1e308 -1e308",
                                   "N",
                                   "X",
                                   "4 4 4 4",
                                   "1",
                                   "-1e308 1e308",
                                   "N",
                                   "L",
                                   "5 5 5 5"});
  const std::string bottom = Lines({"H", "0 0", "10 0", "1e300 1e300", "1 1 1 1"});
  TestViewer t(board, bottom);
  t.Open();
  const auto lines = TestViewer::Ops(t.image2, "lineto");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "Image2 lineto " + std::to_string(kMax) + " " + std::to_string(kMax) + " #ff0000 1");
  EXPECT_EQ(TestViewer::Ops(t.image1, "rect")[0],
            "Image1 rect " + std::to_string(kMin) + " " + std::to_string(kMin) + " " +
                std::to_string(kMax) + " " + std::to_string(kMax) + " #808000 1 #000000");
  t.v.texts.nail = {"1", "", ""};
  NailSearch(t.v);
  RedrawView(t.v);
  EXPECT_FALSE(QueryPoint(t.v, SideKind::Top, kMax, kMin));
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::NailOverlay);
}

// Files of very short lines: what the viewer keeps of them, parsed for the passes and the
// searches, stays within their own size (or a small floor), however many lines they hold.
TEST(Limits, WhatIsKeptOfShortLinesIsBoundedByTheirBytes) {
  const std::size_t kSize = kAlwaysKeptBytes + (8u << 20);
  const std::string head =
      Lines({"H", "0 0", "10 0", "10 8", "1 1 1 1", "U1", "2 4 3 5", "2 2 2 2", "3 3 3 3"});
  // A nail section of empty lines, and a pin section of minimal records on a net not sought.
  std::string emptyNails = head + Lines({" U1.1", "5 4", "GND", "X", "4 4 4 4"});
  emptyNails.append(kSize, '\n');
  std::string minimalPins = head;
  minimalPins.reserve(kSize + 64);
  while (minimalPins.size() < kSize) minimalPins += "\n0 0\nN\n\n";
  minimalPins += Lines({"4 4 4 4", "5 5 5 5"});
  for (const std::string* board : {&emptyNails, &minimalPins}) {
    TestViewer t(*board, *board);
    t.Open();
    const auto bounded = [&](const char* after) {
      const FileStore& store = test::PairOf(t.v).store();
      EXPECT_LE(store.ParsedBytes(), store.KeptBytes() + 2 * kAlwaysKeptBytes) << after;
    };
    t.v.texts.parts = {"U1", "", ""};
    PartSearch(t.v);
    bounded("part search");
    t.v.texts.nail = {"12", "", ""};
    NailSearch(t.v);
    bounded("nail search");
    t.v.texts.pin = "U1.1";
    PinSearch(t.v);
    bounded("pin search");
    t.v.texts.net = "GND";
    NetSearch(t.v);
    bounded("net search");
    QueryPoint(t.v, SideKind::Top, 0, 0);
    bounded("point query");
  }
}

TEST(Limits, ManyRecordsOneScanEach) {
  // 20,000 pins on one net: a search and its redraw stay linear (no rescans per record).
  std::string board = Lines({"H", "0 0", "10 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"});
  for (int i = 0; i < 20000; ++i) board += " U" + std::to_string(i) + ".1\n5 4\nGND\nX\n";
  board += "4 4 4 4\n12\n5 4\nGND\nL\n5 5 5 5\n";
  TestViewer t(board, board);
  t.Open();
  t.v.texts.nail = {"12", "12", "12"};
  NailSearch(t.v);
  EXPECT_EQ(t.v.status[2].substr(0, 12), "$12 L   GND ");
  EXPECT_EQ(TestViewer::Ops(t.image1, "ellipse").size(), 3u + 3u * 20000u);
}

}  // namespace
}  // namespace zelmora
