// The board generator: its pairs must read back through the board reader with the counts it
// reports, fit the view, and be the same bytes for the same seed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "board/basepasses.h"
#include "board/viewstate.h"
#include "formats/brd/boardreader.h"
#include "formats/brd/brdversion.h"
#include "formats/formats.h"
#include "support/testboard.h"
#include "tools/boardgen_lib.h"

namespace zelmora {
namespace {

using boardgen::FileCounts;
using boardgen::GeneratedPair;
using boardgen::Options;
using test::TestViewer;

// Counts each section with the readers' own rules: points up to their closing marker read as a
// point, records up to the end marker read as a text line.
FileCounts ReadBack(const std::string& bytes, bool hasNetInfo) {
  // The reader only moves forward, so the sections are consumed in file order: each loop stops
  // just past its own marker, and the next one starts there. Skipping or reordering a loop would
  // make every later section read the wrong lines.
  FileCounts c;
  BoardReader r(bytes);
  r.ReadLine();
  double x = 0, y = 0;
  // The first point is read outside the loop and counted without being compared to the marker, so
  // the count starts at 1.
  EXPECT_TRUE(r.ReadPoint(x, y));
  c.outlinePoints = 1;
  while (r.ReadPoint(x, y) && !(x == 1 && y == 1)) ++c.outlinePoints;
  // The loop also stops when a point can't be read, so the last values have to be checked to tell
  // a proper close from an outline that simply broke off.
  EXPECT_TRUE(x == 1 && y == 1) << "outline not closed by its marker";
  // The test of the loop itself consumes the part's name line, leaving only the box for the body.
  // The end marker is consumed the same way, so the pads start on the next read.
  while (!r.AtEnd() && r.ReadLine() != markers::kPartsEnd) {
    double x1, x2, y1, y2;
    r.ReadBox(x1, x2, y1, y2);
    EXPECT_LE(x1, x2);
    EXPECT_LE(y1, y2);
    ++c.parts;
  }
  while (r.ReadPoint(x, y) && !(x == 3 && y == 3)) ++c.pads;
  EXPECT_TRUE(x == 3 && y == 3) << "pad list not closed by its marker";
  // A pin record is a name line with a leading space and a dot in it, a point, a net line and a
  // pad kind line. All four must be read in each pass, or the marker test would fall on the wrong
  // line.
  while (!r.AtEnd()) {
    const std::string_view name = r.ReadLine();
    if (name == markers::kPinsEnd) break;
    EXPECT_EQ(name.substr(0, 1), " ");
    EXPECT_NE(name.find('.'), std::string_view::npos);
    r.ReadPoint(x, y);
    EXPECT_FALSE(r.ReadLine().empty());  // net
    EXPECT_FALSE(r.ReadLine().empty());  // pad kind
    ++c.pins;
  }
  while (!r.AtEnd()) {
    const std::string number(r.ReadLine());
    if (number == markers::kNailsEnd) break;
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    r.ReadPoint(x, y);
    r.ReadLine();
    const std::string_view label = r.ReadLine();
    // The label has to repeat the nail's own number: for 12 the first 12's length plus 2, so 4
    // characters, must be "P12 ". The trailing space keeps "P123" from passing as nail 12.
    EXPECT_EQ(label.substr(0, number.size() + 2), "P" + number + " ");
    EXPECT_LE(label.size(), 29u);
    ++c.nails;
  }
  // Without net info this loop is skipped, and the check for the end below then demands that
  // nothing follows the nails marker.
  while (hasNetInfo && !r.AtEnd()) {
    EXPECT_LE(r.ReadLine().size(), 20u);
    EXPECT_EQ(r.ReadLine().substr(0, 5), "PINS ");
    // The condition does the work: it reads the lines of pin names up to and including the blank
    // line that closes the entry.
    while (!r.AtEnd() && !r.ReadLine().empty()) {
    }
    ++c.netInfo;
  }
  EXPECT_TRUE(r.AtEnd());
  return c;
}

// The markers as text: each found once, in order, by the whole-line readers.
void ExpectMarkers(const std::string& bytes) {
  BoardReader r(bytes);
  for (std::string_view m : {markers::kOutlineEnd, markers::kPartsEnd, markers::kPadsEnd,
                             markers::kPinsEnd, markers::kNailsEnd})
    EXPECT_TRUE(r.SkipToMarker(m)) << m;
}

// The generator's reported counts are compared with a fresh count from the bytes. Only the top
// file carries net info, with one entry per net of the board, while the nails are split between
// the two files and must add up to the full list.
void ExpectReadsBack(const GeneratedPair& p) {
  ExpectMarkers(p.top);
  ExpectMarkers(p.bottom);
  EXPECT_EQ(ReadBack(p.top, true), p.topCounts);
  EXPECT_EQ(ReadBack(p.bottom, false), p.bottomCounts);
  EXPECT_EQ(p.topCounts.netInfo, p.board.nets.size());
  EXPECT_EQ(p.topCounts.nails + p.bottomCounts.nails, p.nails.size());
}

// The part of the net-info section for one key: its head and pin names.
std::vector<std::string> NetInfoEntry(const std::string& top, const std::string& key,
                                      std::string& head) {
  BoardReader r(top);
  r.SkipToMarker(markers::kNailsEnd);
  std::vector<std::string> names;
  while (!r.AtEnd()) {
    // The lines of other nets are still read through to their blank line, just not kept; otherwise
    // a pin line would be taken for the next key.
    const bool match = r.ReadLine() == key;
    const std::string h(r.ReadLine());
    for (std::string_view line = r.ReadLine(); !line.empty(); line = r.ReadLine()) {
      if (!match) continue;
      // One line can hold several pin names, so the result counts words and not lines.
      std::istringstream words{std::string(line)};
      for (std::string w; words >> w;) names.push_back(w);
    }
    if (match) {
      head = h;
      return names;
    }
  }
  // Reached when the key isn't found: the list is empty and the caller's head is left as it was.
  return names;
}

TEST(Boardgen, PinCountsAreExactOnBothSides) {
  for (const std::int64_t pins : {1, 2, 7, 39, 40, 1000, 10000}) {
    Options o;
    o.pins = pins;
    o.seed = 11;
    const GeneratedPair p = boardgen::Generate(o);
    // Both files must report the full number of pins; unlike nails, pins are not divided between
    // the sides.
    EXPECT_EQ(p.topCounts.pins, static_cast<std::size_t>(pins)) << pins;
    EXPECT_EQ(p.bottomCounts.pins, static_cast<std::size_t>(pins)) << pins;
    ExpectReadsBack(p);
  }
}

TEST(Boardgen, TheSameSeedGivesTheSameBytes) {
  Options o;
  o.pins = 5000;
  o.seed = 42;
  const GeneratedPair a = boardgen::Generate(o), b = boardgen::Generate(o);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.bottom, b.bottom);
  // Without this second seed, a generator that ignored its seed would pass as well.
  o.seed = 43;
  EXPECT_NE(boardgen::Generate(o).top, a.top);
}

TEST(Boardgen, ANetOfAGivenSize) {
  Options o;
  o.pins = 20000;
  o.nets = {{"GND", 10000}, {"SENSE", 1000}};
  const GeneratedPair p = boardgen::Generate(o);
  ExpectReadsBack(p);
  ASSERT_GE(p.board.nets.size(), 2u);
  // The requested nets come first, in the order given, and netPins runs parallel to the board's
  // nets by index.
  EXPECT_EQ(p.board.nets[0], "GND");
  EXPECT_EQ(p.netPins[0], 10000);
  EXPECT_EQ(p.netPins[1], 1000);
  std::string head;
  // The names are counted from the list itself and the head is checked separately, so a right
  // total above a wrong list is still caught.
  EXPECT_EQ(NetInfoEntry(p.top, "GND", head).size(), 10000u);
  EXPECT_EQ(head, "PINS 10000");
  EXPECT_EQ(NetInfoEntry(p.top, "SENSE", head).size(), 1000u);
  // Nails are numbered by net, so the big net's nail is number 1.
  ASSERT_FALSE(p.nails.empty());
  EXPECT_EQ(p.nails[0].number, 1);
  EXPECT_EQ(p.nails[0].net, 0);
}

TEST(Boardgen, ImpossibleNetsAreRefused) {
  Options o;
  o.pins = 10;
  o.nets = {{"GND", 100}};
  EXPECT_THROW(boardgen::Generate(o), std::invalid_argument);
  // From here the net asks for 2 of the 10 pins, which would fit, so it is the name alone that
  // must be refused.
  o.nets = {{"4 4 4 4", 2}};
  EXPECT_THROW(boardgen::Generate(o), std::invalid_argument);
  o.nets = {{" GND", 2}};
  EXPECT_THROW(boardgen::Generate(o), std::invalid_argument);
  o.nets = {{"12", 2}};
  EXPECT_THROW(boardgen::Generate(o), std::invalid_argument);
  // The nets are cleared so that the zero pin count is the only thing left to refuse.
  o.nets = {};
  o.pins = 0;
  EXPECT_THROW(boardgen::Generate(o), std::invalid_argument);
}

TEST(Boardgen, PadsLieInTheirPartsAndPartsInTheOutline) {
  for (const boardgen::Board& b :
       {boardgen::GenerateBoard(Options{3000, 5, {}}), boardgen::DemoBoard()}) {
    // The limits start at the first outline point and grow from there, so the outline must not be
    // empty. Parts are held against this bounding box, edges included, not against the exact shape
    // of the outline.
    boardgen::Coord minX = b.outline[0].x, maxX = minX, minY = b.outline[0].y, maxY = minY;
    for (const auto& pt : b.outline) {
      EXPECT_NE(pt.x, boardgen::kInch);  // x = 1 would end the outline drawing
      minX = std::min(minX, pt.x);
      maxX = std::max(maxX, pt.x);
      minY = std::min(minY, pt.y);
      maxY = std::max(maxY, pt.y);
    }
    // The outline repeats its first point as its last, which is what closes the drawn shape.
    EXPECT_EQ(b.outline.front().x, b.outline.back().x);
    EXPECT_EQ(b.outline.front().y, b.outline.back().y);
    for (const auto& part : b.parts) {
      EXPECT_TRUE(part.x1 >= minX && part.x2 <= maxX && part.y1 >= minY && part.y2 <= maxY)
          << part.ref;
      for (const auto& pad : part.pads)
        EXPECT_TRUE(pad.at.x >= part.x1 && pad.at.x <= part.x2 && pad.at.y >= part.y1 &&
                    pad.at.y <= part.y2)
            << part.ref << "." << pad.number;
    }
  }
}

TEST(Boardgen, TheOutlineFitsTheView) {
  for (const std::int64_t pins : {1000, 10000, 100000}) {
    Options o;
    o.pins = pins;
    const GeneratedPair p = boardgen::Generate(o);
    // The box comes from the rendered text by way of the viewer's board reading, not from the
    // generator's own coordinates.
    const OutlineBox box = ReadOutlineBox(*BoardVersionOf(p.top, SideKind::Top));
    const double w = box.maxX - box.minX, h = box.maxY - box.minY;
    EXPECT_GT(w, h) << pins;
    EXPECT_GE(w, 4.0) << pins;
    ViewState vs;
    FitBox(vs, box.minX, box.maxX, box.minY, box.maxY);
    // Pads stay visible and pins can be clicked: at least one pixel of dot radius.
    EXPECT_GE(vs.DotRadius, 1) << pins;
    // The height sets the scale: a board 4 high would give 500 / 4 = 125.
    EXPECT_EQ(vs.Scale, Round(500 / h));
  }
}

TEST(Boardgen, OpeningDrawsEveryShapeOfBothFiles) {
  Options o;
  o.pins = 2000;
  const GeneratedPair p = boardgen::Generate(o);
  TestViewer t(p.top, p.bottom);
  t.Open();
  EXPECT_EQ(t.v.DisplayMode, DisplayMode::PlainBoard);
  const std::pair<const RecordingCanvas*, FileCounts> sides[] = {{&t.image1, p.topCounts},
                                                                 {&t.image2, p.bottomCounts}};
  for (const auto& [canvas, counts] : sides) {
    // The first point only starts the line, so an outline of 5 points takes 4 strokes.
    EXPECT_EQ(TestViewer::Ops(*canvas, "lineto").size(), counts.outlinePoints - 1);
    EXPECT_EQ(TestViewer::Ops(*canvas, "rect").size(), counts.parts);
    EXPECT_EQ(TestViewer::Ops(*canvas, "ellipse").size(), counts.pads);
  }
}

TEST(Boardgen, RenderRefusesWhatTheReadersWouldMisread) {
  boardgen::Board b = boardgen::DemoBoard();
  // Changing x alone must be enough for a refusal, whatever y is.
  b.outline[3].x = boardgen::kInch;
  EXPECT_THROW(boardgen::Render(b), std::invalid_argument);
  // Start again from an unchanged board, so that the second refusal can come only from the pad.
  b = boardgen::DemoBoard();
  // This position would be written as 3, 3, the point that closes the pad list, and the pads after
  // it would be lost to a reader.
  b.parts[0].pads[0].at = {3 * boardgen::kInch, 3 * boardgen::kInch};
  EXPECT_THROW(boardgen::Render(b), std::invalid_argument);
}

// Coordinates are whole numbers of ten-thousandths. Trailing zeros are dropped (-39370 gives
// -3.937), zeros after the point are kept (5 gives 0.0005), and the sign must survive when the
// whole part is 0.
TEST(Boardgen, Coordinates) {
  EXPECT_EQ(boardgen::FormatCoord(0), "0");
  EXPECT_EQ(boardgen::FormatCoord(20000), "2");
  EXPECT_EQ(boardgen::FormatCoord(-39370), "-3.937");
  EXPECT_EQ(boardgen::FormatCoord(5), "0.0005");
  EXPECT_EQ(boardgen::FormatCoord(-5), "-0.0005");
  EXPECT_EQ(boardgen::FormatCoord(123456), "12.3456");
}

// Binary mode keeps line ends untouched, as the results are compared byte by byte. A file that
// can't be opened gives an empty string, which then shows up as a mismatch.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Boardgen, TheSampleBoardIsTheDemoOutput) {
  // The stored sample is compared with fresh output, so a change to the demo board or to the
  // rendering means the sample files must be written anew.
  const GeneratedPair p = boardgen::Render(boardgen::DemoBoard());
  ExpectReadsBack(p);
  const std::string dir = ZELMORA_TEST_DATA "/../../examples/fixture-demo/";
  EXPECT_EQ(Slurp(dir + "demo.brd"), p.top) << "regenerate with: boardgen --demo " << dir;
  EXPECT_EQ(Slurp(dir + "jet.CON"), p.bottom);
  // A small fixture board: parts and nails on both sides.
  EXPECT_GT(p.topCounts.parts, 0u);
  EXPECT_GT(p.bottomCounts.parts, 0u);
  EXPECT_GT(p.topCounts.nails, 0u);
  EXPECT_GT(p.bottomCounts.nails, 0u);
  EXPECT_EQ(p.nails.size(), p.board.nets.size());
}

TEST(Boardgen, CommandLine) {
  test::TempDir dir;
  // The test doesn't create this directory; the command has to do so for the files to be found
  // below.
  const std::string out = (dir.path() / "pair").string();
  std::ostringstream o, e;
  const char* ok[] = {"boardgen",  "--pins", "500",       "--seed", "3",
                      "--big-net", "100",    out.c_str(), "b"};
  // The count must match the array by hand: 9 entries. The last one names only the .brd file, and
  // the other file is jet.CON regardless.
  EXPECT_EQ(boardgen::RunCli(9, ok, o, e), 0);
  EXPECT_EQ(o.str() + e.str(), "");  // silent on success
  Options opt;
  opt.pins = 500;
  opt.seed = 3;
  // The command's big net of 100 must equal a net called GND in the options.
  opt.nets = {{"GND", 100}};
  const GeneratedPair p = boardgen::Generate(opt);
  EXPECT_EQ(Slurp(out + "/b.brd"), p.top);
  EXPECT_EQ(Slurp(out + "/jet.CON"), p.bottom);

  const char* demo[] = {"boardgen", "--demo", out.c_str()};
  EXPECT_EQ(boardgen::RunCli(3, demo, o, e), 0);
  EXPECT_EQ(Slurp(out + "/demo.brd"), boardgen::Render(boardgen::DemoBoard()).top);

  for (const std::vector<const char*>& bad : std::vector<std::vector<const char*>>{
           {"boardgen"},
           {"boardgen", "--pins", "x", out.c_str()},
           {"boardgen", "--pins", "10", "--bogus", out.c_str()},
           {"boardgen", "--pins", "10"},
           {"boardgen", "--pins", "10", "--big-net", "99", out.c_str()},
           {"boardgen", "--demo", "--pins", "5", out.c_str()},
           {"boardgen", "--demo", "--format", "gerber", out.c_str()}}) {
    // Fresh streams for each case, so that one case's message can't satisfy the check of another.
    std::ostringstream bo, be;
    EXPECT_EQ(boardgen::RunCli(static_cast<int>(bad.size()), bad.data(), bo, be), 1);
    EXPECT_EQ(bo.str(), "");
    EXPECT_EQ(be.str().substr(0, 10), "boardgen: ");
  }
}

// The same board as a netlist: each side's pads, and its pins on nets, as the pair has them
// (the netlist's unconnected pads are pins without a net, as the format has no bare pad).
TEST(Boardgen, TheNetlistOfABoardIsThePairsBoard) {
  Options opt;
  opt.pins = 3000;
  boardgen::Board board = boardgen::GenerateBoard(opt);
  // Long names beside the short ones, as a large board has them.
  for (std::size_t i = 0; i < 30; ++i) board.parts[i].ref = "C" + std::to_string(100000 + i);
  // The names are shortened in the board itself before the netlist is rendered, and the pair is
  // rendered from the same board; otherwise the pin names of the two could not match.
  boardgen::FitRefsToIpc356(board);
  const GeneratedPair pair = boardgen::Render(board);
  test::TempDir dir;
  const std::string netlist = dir.Write("board.ipc", boardgen::RenderIpc356(board));
  const std::unique_ptr<OpenedBoard> ipc = OpenBoard(netlist);
  // A single netlist file supplies both sides, where the pair needs one file for each.
  ASSERT_EQ(ipc->Files(), std::vector<std::string>{netlist});
  for (const SideKind side : {SideKind::Top, SideKind::Bottom}) {
    const std::shared_ptr<const SideVersion> fromPair =
        BoardVersionOf(side == SideKind::Top ? pair.top : pair.bottom, side);
    const std::shared_ptr<const SideVersion> fromIpc = ipc->Source(side).Now();
    // Index 0 holds what the pair gives and index 1 what the netlist gives, each as text in
    // reading order, so the comparison covers order as well as content.
    std::vector<std::string> pads[2], pins[2];
    for (int k = 0; k < 2; ++k) {
      const SideVersion& v = k == 0 ? *fromPair : *fromIpc;
      v.ForEachPadRun([&](std::span<const BoardPoint> run) {
        for (const BoardPoint& p : run)
          pads[k].push_back(std::to_string(p.x) + " " + std::to_string(p.y));
        return true;
      });
      v.ForEachPinRun([&](std::span<const PinRecord> run) {
        for (const PinRecord& p : run)
          if (!p.net.empty())
            pins[k].push_back(std::string(p.name) + " " + std::to_string(p.x) + " " +
                              std::to_string(p.y) + " " + std::string(p.net));
        return true;
      });
    }
    // Guards against two empty lists comparing equal.
    EXPECT_GT(pads[0].size(), 1000u);
    EXPECT_EQ(pads[1], pads[0]);
    EXPECT_EQ(pins[1], pins[0]);
  }
  // The names set above, such as C100000, have 7 characters, so this holds only if they were
  // really shortened.
  EXPECT_LE(
      std::max_element(board.parts.begin(), board.parts.end(),
                       [](const auto& a, const auto& b) { return a.ref.size() < b.ref.size(); })
          ->ref.size(),
      6u);

  // The command line writes the same netlist.
  const std::string out = (dir.path() / "out").string();
  const char* args[] = {"boardgen", "--pins", "3000", "--format", "ipc356", out.c_str()};
  std::ostringstream o, e;
  EXPECT_EQ(boardgen::RunCli(6, args, o, e), 0);
  // Generated afresh because the first board had 30 parts renamed by hand, which the command line
  // knows nothing about.
  boardgen::Board same = boardgen::GenerateBoard(opt);
  boardgen::FitRefsToIpc356(same);
  EXPECT_EQ(Slurp(out + "/board.ipc"), boardgen::RenderIpc356(same));
}

}  // namespace
}  // namespace zelmora
