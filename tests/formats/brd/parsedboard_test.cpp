// The parsed board against reading the bytes: every pass and search run over the same pair of
// files, once served from the parsed form and once reading the bytes, must make the same calls
// on every picture, raise the same errors at the same point and leave the same state.
#include "formats/brd/parsedboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>

#include "board/boarderror.h"
#include "board/viewstate.h"
#include "formats/brd/sections.h"
#include "fuzz/fuzzdriver.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "support/testboard.h"
#include "tools/boardgen_lib.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything one run shows: the pictures' calls, each step's error and the state after it.
std::vector<std::string> Session(const std::string& top, const std::string& bottom, bool parsed) {
  test::TestViewer t(top, bottom);
  Viewer& v = t.v;
  test::PairOf(v).UseParsed(parsed);
  std::vector<std::string> log;
  const auto step = [&](const char* name, const std::function<void()>& f) {
    t.ClearTraces();
    std::string error = test::ErrorOf(f);
    log.push_back(std::string(name) + " -> " + error);
    for (const RecordingCanvas* c :
         {&t.image1, &t.image2, &t.image3, &t.form8Image1, &t.form8Image2})
      log.insert(log.end(), c->lines().begin(), c->lines().end());
    std::ostringstream s;
    const ViewState& vs = v.vs;
    s << "mode " << static_cast<int>(v.DisplayMode) << " side " << v.Image1Visible << " view "
      << vs.Scale << ' ' << vs.TopOffsetX << ' ' << vs.TopOffsetY << ' ' << vs.BottomOffsetX << ' '
      << vs.BottomOffsetY << ' ' << vs.BoxMargin << ' ' << vs.DotRadius << ' ' << vs.BoardMinX
      << ' ' << vs.BoardMaxX << ' ' << vs.BoardMinY << ' ' << vs.BoardMaxY << " magnifier "
      << v.magnifier.visible << v.magnifier.shows;
    for (const std::string& x : v.status) s << " |" << x;
    for (int k = 0; k < 3; ++k) {
      std::string pins;
      v.nail.NailPinList[k].AppendJoined(pins, " ", "");
      s << " |" << v.nail.NailNet[k] << '/' << v.nail.NailLabel[k] << '/' << pins;
    }
    s << " |" << v.pin.PinNetName << '/' << v.pin.PinLine4 << '/' << v.query.QueryPinName << '/'
      << v.query.QueryNetName;
    log.push_back(s.str());
  };
  step("open", [&] { t.Open(); });
  v.DisplayMode = DisplayMode::PlainBoard;  // go on even where the open failed
  const std::string longText(30, 'A');
  const char* const texts[] = {"1",       "12",      "GND",     "U1",      "U1.1", "u1.1",
                               "1 1 1 1", "2 2 2 2", "4 4 4 4", "5 5 5 5", " ",    "0 0",
                               "R7",      "J1.2",    "VCC",     "SENSE"};
  std::size_t k = top.size() + bottom.size();
  const auto pick = [&]() -> std::string {
    k = k * 31 + 7;
    return k % 17 == 16 ? longText : texts[k % (sizeof texts / sizeof *texts)];
  };
  for (int round = 0; round < 2; ++round) {
    v.texts.nail = {pick(), pick(), pick()};
    v.texts.pin = pick();
    v.texts.parts = {pick(), pick(), pick()};
    v.texts.net = pick();
    step("nail", [&] { NailSearch(v); });
    step("pin", [&] { PinSearch(v); });
    step("part", [&] { PartSearch(v); });
    step("net", [&] { NetSearch(v); });
    for (DisplayMode mode :
         {DisplayMode::PlainBoard, DisplayMode::NailOverlay, DisplayMode::PinOverlay,
          DisplayMode::PartOverlay, DisplayMode::NetOverlay, DisplayMode::PointQuery}) {
      v.DisplayMode = mode;
      step("redraw", [&] { RedrawView(v); });
      v.Image1Visible = !v.Image1Visible;
    }
    v.DisplayMode = DisplayMode::PlainBoard;
    for (const auto& point : {std::pair{view::kCentreX, view::kCentreY},
                              {235, 311},
                              {0, 0},
                              {view::kWidth - 1, view::kHeight - 1}}) {
      // Named, not bound: clang 14 cannot capture a structured binding.
      const int x = point.first, y = point.second;
      step("query top", [&] { QueryPoint(v, SideKind::Top, x, y); });
      step("query bottom", [&] { QueryPoint(v, SideKind::Bottom, x, y); });
    }
    step("zoom", [&] { ZoomIn(v.vs) && (RedrawView(v), true); });
    step("pan", [&] { Pan(v.vs, -600, 400), RedrawView(v); });
    step("home", [&] { ResetToPlainBoard(v); });
  }
  return log;
}

void ExpectSameSessions(const std::string& top, const std::string& bottom,
                        const std::string& what) {
  const std::vector<std::string> read = Session(top, bottom, false);
  const std::vector<std::string> parsed = Session(top, bottom, true);
  ASSERT_EQ(parsed.size(), read.size()) << what;
  for (std::size_t i = 0; i < read.size(); ++i)
    ASSERT_EQ(parsed[i], read[i]) << what << ", line " << i;
}

// The small board of the format's description.
const std::string kExample =
    test::Lines({"TEST BOARD", "0 0",     "10 0",    "10 8",    "0 8",     "0 0",   "1 1 1 1",
                 "U1",         "2 4 3 5", "2 2 2 2", "2.5 3.5", "3 3 3 3", " U1.1", "2.5 3.5",
                 "GND",        "X",       "4 4 4 4", "12",      "6 4",     "GND",   "GROUND PROBE",
                 "5 5 5 5",    "GND",     "HEAD",    "L1",      ""});

TEST(ParsedBoard, ServesTheKeptBytesOfAFileWithoutCRsInLines) {
  test::TempDir dir;
  FileStore s(BoardFileReading());
  EXPECT_NE(FormOf(*s.Open(dir.Write("lf.brd", kExample))).parsed, nullptr);
  EXPECT_EQ(FormOf(*s.Open(dir.Write("cr.brd", "H\n0 0\r1\n"))).parsed, nullptr);
}

// Point lists bigger than their file and a fixed floor more (room that the forms of a file
// share) are not kept: the passes read those bytes instead, so that millions of short lines cost
// no more than the file itself.
TEST(ParsedBoard, KeepsNoPointListBiggerThanItsText) {
  const struct {
    const char* name;
    std::size_t points;
    const char* line;
    bool kept;
  } kCases[] = {
      {"small", 1000, "2 -2\n", true},
      {"both within the floor", kAlwaysKeptBytes / (4 * sizeof(BoardPoint)), "2 -2\n", true},
      {"past the floor, short lines", kAlwaysKeptBytes / sizeof(BoardPoint) + 10, "2 -2\n", false},
      {"past the floor, long lines", kAlwaysKeptBytes / sizeof(BoardPoint) + 10,
       "2.000000000000 -2.00000000000\n", true},
  };
  for (const auto& c : kCases) {
    std::string points;
    points.reserve(c.points * std::strlen(c.line));
    for (std::size_t i = 0; i < c.points; ++i) points += c.line;
    const std::string outline = "BOARD\n" + points + "1 1 1 1\n2 2 2 2\n" + points + "3 3 3 3\n";
    const ParsedBoard parsed(outline);
    EXPECT_EQ(parsed.Outline().kept, c.kept) << c.name;
    EXPECT_EQ(parsed.Pads().kept, c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(parsed.Outline().rest.size() + 1, c.points) << c.name;
      EXPECT_EQ(parsed.Pads().centres.size(), c.points) << c.name;
    } else {
      EXPECT_TRUE(parsed.Outline().rest.empty()) << c.name;
      EXPECT_TRUE(parsed.Pads().centres.empty()) << c.name;
    }
  }
}

// A line index made again from an earlier line gives back what the first one took: the room
// kept is that of the second alone.
TEST(ParsedBoard, ALineIndexMadeAgainGivesItsRoomBack) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "line " + std::to_string(i) + "\n";
  const ParsedBoard again(bytes), once(bytes);
  ASSERT_NE(again.LineStarts(bytes.size() / 2), nullptr);
  ASSERT_NE(again.LineStarts(0), nullptr);
  ASSERT_NE(once.LineStarts(0), nullptr);
  EXPECT_EQ(again.LineStarts(0)->size(), 1000u);
  EXPECT_EQ(again.KeptBytes(), once.KeptBytes());
}

// A net's names joined as the status lines join them, from the same records as reading the
// bytes gives, for more nets than are kept at once: one let go is joined again when asked for,
// and the room the kept ones take is given back as they go.
TEST(ParsedBoard, JoinsTheNamesOfTheNetsLastAskedFor) {
  std::vector<std::string> lines = {"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"};
  constexpr int kNets = 12;
  for (int i = 0; i < 100; ++i) {
    // An empty name, first on its net and elsewhere; a net spelled in two cases.
    lines.push_back(i % 29 == 0 ? " " : " P" + std::to_string(i) + ".1");
    lines.push_back(std::to_string(i) + " 1");
    lines.push_back(i % kNets == 1 && i % 2 ? "net1" : "NET" + std::to_string(i % kNets));
    lines.push_back("L");
  }
  lines.push_back("4 4 4 4");
  const std::string bytes = test::Lines(lines);
  // Reading the bytes: each net's names, as the status line joins them (a blank before each).
  std::map<std::string, std::string> expected;
  BoardReader r(bytes);
  ReadPinSection(r, [&](const PinRecord& p) {
    std::string net(p.net);
    for (char& c : net) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expected[net] += " " + std::string(p.name);
    return true;
  });
  const ParsedBoard parsed(bytes);
  const NetIndex* index = parsed.PinNets();
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->groups(), std::size_t{kNets});
  std::size_t keptAfterFirstRound = 0;
  for (int round = 0; round < 3; ++round) {
    for (std::uint32_t g = 0; g < kNets; ++g) {
      const ParsedBoard::JoinedNames* names = parsed.NamesOnNet(g);
      ASSERT_NE(names, nullptr) << g;
      std::string net(index->Net(g));
      for (char& c : net) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(" " + names->text, expected[net]) << net;
      const std::span<const std::uint32_t> records = index->Records(g);
      ASSERT_EQ(names->starts.size(), records.size() + 1) << net;
      ASSERT_EQ(names->points.size(), records.size()) << net;
      for (std::size_t j = 0; j < records.size(); ++j) {
        const ParsedPin& p = parsed.Pins().records[records[j]];
        EXPECT_EQ(names->Name(j), parsed.Text(p.name, p.nameLength)) << net << ' ' << j;
        EXPECT_EQ(names->points[j].x, p.x) << net << ' ' << j;
        EXPECT_EQ(names->points[j].y, p.y) << net << ' ' << j;
      }
    }
    if (round == 0) keptAfterFirstRound = parsed.KeptBytes();
    EXPECT_EQ(parsed.KeptBytes(), keptAfterFirstRound) << round;
  }
  EXPECT_EQ(parsed.NamesOnNet(kNets), nullptr);
}

TEST(ParsedBoard, AgreesWithReadingTheFixtures) {
  for (const fs::path& folder :
       {fs::path(ZELMORA_TEST_DATA), fs::path(ZELMORA_FUZZ_DIR) / ".." / "examples"}) {
    for (const auto& sub : fs::directory_iterator(folder)) {
      if (!sub.is_directory()) continue;
      for (const auto& e : fs::directory_iterator(sub.path())) {
        if (e.path().extension() != ".brd") continue;
        const fs::path bottom = sub.path() / "jet.CON";
        ExpectSameSessions(Slurp(e.path()), fs::exists(bottom) ? Slurp(bottom) : "",
                           e.path().string());
      }
    }
  }
}

TEST(ParsedBoard, AgreesWithReadingTheFuzzCorpus) {
  for (const auto& e : fs::directory_iterator(fs::path(ZELMORA_FUZZ_DIR) / "corpus" / "board")) {
    const std::string all = Slurp(e.path());
    const BoardInput in = SplitBoardInput(all);
    // An empty bottom means a missing jet.CON to the viewer here; the driver writes it empty.
    ExpectSameSessions(std::string(in.board), in.bottom.empty() ? "\n" : std::string(in.bottom),
                       e.path().string());
  }
}

TEST(ParsedBoard, AgreesWithReadingGeneratedBoards) {
  for (const std::int64_t pins : {1, 7, 40, 1000}) {
    boardgen::Options o;
    o.pins = pins;
    o.seed = 5;
    const boardgen::GeneratedPair p = boardgen::Generate(o);
    ExpectSameSessions(p.top, p.bottom, "generated " + std::to_string(pins));
  }
}

// Sections longer than the runs their bytes are read in, ending or failing in a later run.
std::string LongSections() {
  std::vector<std::string> lines = {"H", "0 0"};
  // The outline pass stops at x = 1, before the number that fails the fit.
  for (int i = 1; i < 700; ++i) lines.push_back(i == 600 ? "1 5" : i == 650 ? "x 8" : "2 2");
  lines.push_back("1 1 1 1");
  for (int i = 0; i < 900; ++i) {
    lines.push_back("U" + std::to_string(i));
    lines.push_back(i == 800 ? "1 2 x 4" : "1 2 3 4");
  }
  lines.push_back("2 2 2 2");
  for (int i = 0; i < 1300; ++i) lines.push_back(i == 1100 ? "3 x" : "4 " + std::to_string(i));
  lines.push_back("3 3 3 3");
  return test::Lines(lines);
}

// Lists made at once as large as their section's lines promise: a box or point over two lines
// or three takes them, and a point that takes the marker's line into its own goes on past it,
// so that the list outgrows what its lines promised.
std::string ListsBeyondTheirLines() {
  std::vector<std::string> lines = {"H", "0 0", "10 8", "1 1 1 1"};
  for (int i = 0; i < 600; ++i) {
    lines.push_back("U" + std::to_string(i));
    lines.push_back(i % 3 == 0 ? "1 2 3 4" : i % 3 == 1 ? "1 2\n3 4" : "1\n2\n3 4");
  }
  lines.push_back("2 2 2 2");
  for (int i = 0; i < 700; ++i) lines.push_back(i % 5 ? "5 " + std::to_string(i) : "5\n6");
  lines.push_back("6");
  lines.push_back("3 3 3 3");
  for (int i = 0; i < 900; ++i) lines.push_back("7 " + std::to_string(i));
  lines.push_back("3 3 3 3");
  return test::Lines(lines);
}

TEST(ParsedBoard, ListsOutgrowingTheirLinesAgreeWithReading) {
  const std::string board = ListsBeyondTheirLines();
  const ParsedBoard parsed(board);
  std::size_t boxes = 0, pads = 0;
  BoardReader r(board);
  ReadPartSection(r, [&](std::string_view, const BoardBox&) { return ++boxes; });
  BoardReader q(board);
  ReadPadSection(q, [&](const BoardPoint&) { return ++pads; });
  EXPECT_EQ(parsed.PartBoxes().boxes.size(), boxes);
  EXPECT_EQ(parsed.Pads().centres.size(), pads);
  EXPECT_GT(pads, 1000u);
  ExpectSameSessions(board, kExample, "board");
  ExpectSameSessions(kExample, board, "bottom");
}

// A board whose pins' section holds `pins` as they are, between records of the usual shape
// enough for the parse to read them at once, and ends with `end`.
std::string PinsAmongUsual(const std::vector<std::string>& pins, const std::string& end) {
  std::vector<std::string> lines = {"H",       "0 0",     "10 8",    "1 1 1 1", "U1",
                                    "2 4 3 5", "2 2 2 2", "2.5 3.5", "3 3 3 3"};
  const auto usual = [&](int n) {
    for (int i = 0; i < n; ++i)
      lines.insert(lines.end(), {" U1." + std::to_string(i), "2.5 -3.25", "NET" + std::to_string(i),
                                 "thru_hole oval"});
  };
  usual(8);
  lines.insert(lines.end(), pins.begin(), pins.end());
  usual(8);
  std::string board = test::Lines(lines) + end;
  return board;
}

// The end of the pins' section ("4 4 4 4") found after their parse as from the top, wherever such
// a line lies: before the section, as any line of a record read at once or line by line, after a
// number that fails, nowhere, or at the end without an LF.
TEST(ParsedBoard, FindsThePinsEndAfterTheirParseAsFromTheTop) {
  const std::string nails = test::Lines({"4 4 4 4", "12", "6 4", "N", "L", "5 5 5 5"});
  const std::vector<std::pair<std::string, std::string>> boards = {
      {"section end", PinsAmongUsual({}, nails)},
      {"point line", PinsAmongUsual({" P.1", "4 4 4 4", "N", "L"}, nails)},
      {"net line", PinsAmongUsual({" P.1", "1 2", "4 4 4 4", "L"}, nails)},
      {"fourth line", PinsAmongUsual({" P.1", "1 2", "N", "4 4 4 4"}, nails)},
      {"point over lines", PinsAmongUsual({" P.1", "", "4 4 4 4", "N", "L"}, nails)},
      {"after a point over lines", PinsAmongUsual({" P.1", "", "1 2", "N", "L"}, nails)},
      {"net line after a long name",
       PinsAmongUsual({" " + std::string(200, 'P'), "1 2", "4 4 4 4", "L"}, nails)},
      {"a failing number", PinsAmongUsual({" P.1", "x 2", "N", "L"}, nails)},
      {"no end", PinsAmongUsual({}, "")},
      {"end without LF", PinsAmongUsual({}, "4 4 4 4")},
      {"end with a blank", PinsAmongUsual({}, "4 4 4 4 \n4 4 4 4\n")},
      {"before the pins",
       test::Lines({"H", "0 0", "1 1 1 1", "4 4 4 4", "1 2 3 4", "2 2 2 2", "3 3 3 3"}) +
           PinsAmongUsual({}, nails)},
      {"no pins' section", test::Lines({"H", "0 0", "1 1 1 1", "2 2 2 2", "1 2", "4 4 4 4"})},
  };
  for (const auto& [what, board] : boards) {
    BoardReader top = BoardReader::OverNormalised(board);
    const std::size_t expected =
        top.SkipToMarker(markers::kPinsEnd) ? top.offset() : ParsedBoard::kNoMarker;
    const ParsedBoard parsed(board);
    parsed.Pins();
    EXPECT_EQ(parsed.MarkerEnd(3), expected) << what;
    EXPECT_EQ(ParsedBoard(board).MarkerEnd(3), expected) << what;
  }
}

// Every reading rule where it matters: numbers that fail in each section, points across lines,
// the ends of the file before each marker, markers with a blank, x = 1 in the outline, (3, 3)
// and its neighbours among the pads, empty lines, Ctrl-Z, a CR inside a line (read from the
// bytes either way), and sections longer than a run of the bytes' reading.
TEST(ParsedBoard, AgreesWithReadingAtEveryRule) {
  const std::vector<std::string> boards = {
      LongSections(),
      test::Lines({"H", "0 0", "1 5", "x 8", "1 1 1 1"}),
      kExample,
      test::Lines({"H", "0 0", "10 x", "10 8", "1 1 1 1"}),
      test::Lines({"H", "0,5 0", "10 8", "1 1 1 1", "2 2 2 2"}),
      test::Lines({"H", "0", "0", "10 8 junk", "", "1 5", "0 8", "1 1 1 1", "U1", "2 4 3 5", "U2",
                   "2 4", "x 5", "2 2 2 2", "3 3 3 3"}),
      test::Lines({"H",     "0 0",     "10 8",    "1 1 1 1 ", "1 1 1 1", "U1",  "1 2 3 4 extra",
                   "",      "5 6",     "7 8",     "2 2 2 2",  "3 7",     "",    "7 3",
                   "3 3 ",  "9 9e1",   "3 3 3 3", " U1.1",    "2.5 3.5", "GND", "X",
                   " U1.2", "1e400 2", "GND",     "Y",        "4 4 4 4"}),
      test::Lines({"H", "0 0", "10 8", "1 1 1 1", "U1", "2 4 3 5", "2 2 2 2", "1 1", "3 3", "2 2",
                   "3 3 3 3", " U1.1", "2.5 3.5", "GND", "X", " U1.2", "6 7", "gnd"}),
      test::Lines({"H",   "0 0", "10 8",  "1 1 1 1", "2 2 2 2", "3 3 3 3", " A.1",    "1 1",
                   "N",   "L",   " A.2",  "2 2",     "N",       "L",       "4 4 4 4", "12",
                   "6 4", "N",   "LABEL", "5 5 5 5", "N",       "HEAD"}),
      test::Lines({"H", "0 0", "10 8", "1 1 1 1", "U1"}),
      test::Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "4 5", "3 3 3 3", " P.1", "4 5"}),
      test::Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "4 5", "3 3 3 3", " P.1", "4 x", "N",
                   "L", "4 4 4 4"}),
      "H\n0 0\n10 8\n1 1 1 1\nU1\n2 4 3 5\x1a\n2 2 2 2\n",
      "H\r\n0 0\r\n10 8\r\n1 1 1 1\r\nU1\r\n2 4 3 5\r\n2 2 2 2\r\n",
      "H\n0 0\n10 8\n1 1 1 1\nU\r1\n2 4 3 5\n2 2 2 2\n4 4\n3 3 3 3\n",
      "",
      "H",
      "H\n",
  };
  for (std::size_t i = 0; i < boards.size(); ++i) {
    ExpectSameSessions(boards[i], kExample, "board " + std::to_string(i));
    ExpectSameSessions(kExample, boards[i].empty() ? "\n" : boards[i],
                       "bottom " + std::to_string(i));
  }
}

// One byte of the example spoilt at every place in turn: the numbers fail at every record in
// turn, lines merge and split.
TEST(ParsedBoard, AgreesWithReadingWhereverOneByteIsSpoilt) {
  for (const char spoil : {'x', '\n'}) {
    for (std::size_t at = 0; at < kExample.size(); ++at) {
      std::string board = kExample;
      board[at] = spoil;
      std::string where = "'";
      where += spoil;
      where += "' at ";
      where += std::to_string(at);
      ExpectSameSessions(board, board, where);
    }
  }
}

}  // namespace
}  // namespace zelmora
