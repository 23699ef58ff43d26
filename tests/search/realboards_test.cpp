// The three real open-hardware boards (outside the repository, beside it under shared/): what
// the viewer reads and draws of them must match what their conversion put in.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>

#include "board/viewstate.h"
#include "formats/formats.h"
#include "search/nailsearch.h"
#include "search/pinsearch.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

// The table below fills these by position, so the order of the fields matters. Nets are counted as
// distinct names: on the first board's top side 198 pins share 43 nets.
struct SideCounts {
  std::size_t parts, pads, pins, nails, nets;
};
struct RealBoard {
  const char* folder;
  SideCounts top, bottom;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in RealBoard's namespace;
// without it a failing parameter would be printed as raw bytes.
void PrintTo(const RealBoard& b, std::ostream* os) {
  *os << b.folder;
}

// The counts published with the boards.
const RealBoard kBoards[] = {
    {"teres-pcb5-keyboard", {48, 217, 198, 36, 43}, {0, 28, 28, 6, 6}},
    {"lpddr4-test-board", {227, 1495, 1475, 227, 602}, {103, 368, 288, 28, 45}},
    {"kria-k26-devboard", {302, 1871, 1539, 296, 393}, {211, 790, 690, 117, 195}},
};

fs::path Folder(const char* name) {
  return fs::path(ZELMORA_SHARED) / "realboards" / name;
}

// Opens a board straight from its folder with no window, drawing into recording canvases. The
// viewer holds pointers to the canvases beside it, so an object of this type must not be copied or
// moved.
struct RealViewer {
  explicit RealViewer(const fs::path& dir) {
    // Directory order is unspecified: with several .brd files the last one visited becomes the
    // board.
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".brd") v.board = OpenBoard(e.path().string());
    v.pictures = {&image1, &image2, &image3, &m1, &m2};
    v.Image1Visible = true;
    // Must come last, since it draws the board opened above into the pictures just attached.
    FitAndDraw(v);
  }
  Viewer v;
  RecordingCanvas image1{"Image1", view::kWidth, view::kHeight},
      image2{"Image2", view::kWidth, view::kHeight},
      image3{"Image3", view::kWidth, view::kStripHeight}, m1{"Form8.Image1", 287, 215},
      m2{"Form8.Image2", 287, 215};
};

// Parts and pads are counted from what was drawn, the rest from the records read, so both halves
// of the viewer are checked. The picture must hold a single plain drawing: a second one would
// double the counts, and search marks are ellipses as well.
SideCounts Count(Viewer& v, const RecordingCanvas& picture, SideKind side) {
  SideCounts c{};
  c.parts = test::TestViewer::Ops(picture, "rect").size();
  c.pads = test::TestViewer::Ops(picture, "ellipse").size();
  // Holding the shared pointer keeps this version of the side alive while the spans into it are
  // read.
  const std::shared_ptr<const SideVersion> version = v.SideOf(side).Now();
  std::set<std::string> nets;
  version->ForEachPinRun([&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) {
      ++c.pins;
      nets.emplace(p.net);
    }
    return true;
  });
  c.nets = nets.size();
  version->ForEachNailRun([&](std::span<const PlacedNail> run) {
    c.nails += run.size();
    return true;
  });
  return c;
}

class RealBoards : public testing::TestWithParam<RealBoard> {
 protected:
  // Skipping here keeps the test body from running, where iterating over an absent folder would
  // throw.
  void SetUp() override {
    if (!fs::exists(Folder(GetParam().folder)))
      GTEST_SKIP() << "the real boards are not here: " << Folder(GetParam().folder);
  }
};

TEST_P(RealBoards, OpenDrawsEveryPartAndPadAndReadsEveryRecord) {
  RealViewer t(Folder(GetParam().folder));
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
  EXPECT_GT(t.v.vs.Scale, 0);
  // The first board's bottom side expects 0 parts but 28 pads, so pads must be drawn even where no
  // part is.
  for (const auto& [picture, side, want] :
       {std::tuple{&t.image1, SideKind::Top, GetParam().top},
        std::tuple{&t.image2, SideKind::Bottom, GetParam().bottom}}) {
    const SideCounts got = Count(t.v, *picture, side);
    EXPECT_EQ(got.parts, want.parts);
    EXPECT_EQ(got.pads, want.pads);
    EXPECT_EQ(got.pins, want.pins);
    EXPECT_EQ(got.nails, want.nails);
    EXPECT_EQ(got.nets, want.nets);
  }
}

TEST_P(RealBoards, EveryNailOfTheTopSideIsFoundWithItsNet) {
  RealViewer t(Folder(GetParam().folder));
  // Nails are numbered from 1; each search shows its number, label and net in status line 1.
  for (int n = 1; n <= 5; ++n) {
    t.v.texts.nail = {std::to_string(n), "", ""};
    NailSearch(t.v);
    const std::string& line = t.v.status[0];
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // such as "$3".
    ASSERT_EQ(line.rfind('$' + std::to_string(n), 0), 0u) << line;
    // The net check applies only while the top side is shown.
    if (t.v.Image1Visible) continue;  // the bottom side's label replaced the top's
    EXPECT_FALSE(t.v.nail.NailNet[0].empty()) << line;
  }
}

// GoogleTest allows only letters, digits and underscores in parameter names, so
// "kria-k26-devboard" becomes "kria_k26_devboard".
INSTANTIATE_TEST_SUITE_P(Shared, RealBoards, testing::ValuesIn(kBoards), [](const auto& info) {
  std::string n = info.param.folder;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

TEST(RealBoardsPins, AnEmptyPadNumberAndARepeatedNetKey) {
  const fs::path teres = Folder("teres-pcb5-keyboard");
  const fs::path kria = Folder("kria-k26-devboard");
  // This test stands outside the fixture and needs two boards, so it does its own check for both
  // folders.
  if (!fs::exists(teres) || !fs::exists(kria)) GTEST_SKIP() << "the real boards are not here";
  // A mounting hole's pin is named "MountingHole." and its part "MountingHole".
  RealViewer t(teres);
  // With an empty pad number the name ends in its ".", and the text before it still has to lead to
  // the part, with case ignored.
  t.v.texts.pin = "mountinghole.";
  PinSearch(t.v);
  EXPECT_EQ(t.v.pin.PinNetName, "GND");
  EXPECT_EQ(t.v.status[0].rfind("mountinghole. PINS 66 GND $", 0), 0u) << t.v.status[0];
  std::size_t white = 0;
  for (const auto& l : test::TestViewer::Ops(t.image1, "lineto"))
    white += l.find("#ffffff") != std::string::npos;
  EXPECT_EQ(white, 4u) << "its part is framed";

  // Net names cut to 20 characters share their key: the first entry of that key answers.
  RealViewer k(kria);
  k.v.texts.pin = "R59.1";
  PinSearch(k.v);
  // "/Xilinx K26 SOM/MODE" is exactly 20 characters, so longer names that begin this way fall on
  // the same key. The pins listed are those of the first such entry, which need not include R59.1.
  EXPECT_EQ(k.v.pin.PinNetName, "/Xilinx K26 SOM/MODE");
  EXPECT_NE(k.v.status[0].find(" J_SOM240_1.A27 R60.1"), std::string::npos) << k.v.status[0];
}

}  // namespace
}  // namespace zelmora
