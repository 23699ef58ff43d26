// The Fixture window's lists against a plain reading of the files: lines split at LF, records
// counted off after their markers, nets compared with ASCII letters folded.
#include "search/fixturelists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "board/boarderror.h"
#include "search/tabletext.h"
#include "support/csvreader.h"
#include "support/progressreports.h"
#include "support/testboard.h"
#include "tools/boardgen_lib.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

// Only LF ends a line, so "a\r\nb" and "a\nb" both give "a" and "b", while a lone CR joins what
// stands around it. An empty line before an LF is kept, since a record may hold an empty net and
// the records are counted off by lines.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      // A CR is dropped wherever it stands.
      std::erase(line, '\r');
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // The tail after the last LF counts as a line only if something is left once its CRs are gone,
  // so a file ending in LF gains no empty line at its end.
  std::erase(line, '\r');
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Setting bit 0x20 turns 'G' (0x47) into 'g' (0x67). The range check leaves digits, marks and
// bytes beyond ASCII as they are, so 0xC9 and 0xE9 stay different.
std::string Fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  return s;
}

// Runs of blanks count as one separator, and the pieces stay text: "+2.  3E2" gives "+2." and
// "3E2", so coordinates are compared as they are spelled, not by value.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> t;
  std::istringstream in(line);
  for (std::string w; in >> w;) t.push_back(w);
  return t;
}

// The index of the first line equal to `marker` plus one, or the number of lines.
std::size_t After(const std::vector<std::string>& lines, const std::string& marker) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == marker) return i + 1;
  // A missing marker gives an index past the end, so the loops in ReadPlain that start here do not
  // run and the section is empty.
  return lines.size();
}

// One side's records in file order, with the spelling of the file kept. Folding is left to
// Expected.
struct PlainSide {
  std::vector<std::string> parts;
  std::vector<std::pair<std::string, std::string>> pins;  // name, net
  std::vector<std::vector<std::string>> nails;            // nail, x, y, net, label
};

// Each loop steps by the length of its record: two lines for a part, four for a pin or a nail. An
// end marker is therefore looked for only where a record would start, and a label that reads like
// a marker does not end its section.
PlainSide ReadPlain(const std::string& bytes, bool bottom) {
  const std::vector<std::string> lines = SplitLines(bytes);
  PlainSide s;
  for (std::size_t i = After(lines, "1 1 1 1"); i < lines.size() && lines[i] != "2 2 2 2"; i += 2)
    s.parts.push_back(lines[i]);
  // The net is the third line of the pin's record. A file cut off inside the record still gives
  // the pin, with an empty net.
  for (std::size_t i = After(lines, "3 3 3 3"); i < lines.size() && lines[i] != "4 4 4 4"; i += 4)
    s.pins.push_back({lines[i], i + 2 < lines.size() ? lines[i + 2] : ""});
  for (std::size_t i = After(lines, "4 4 4 4"); i < lines.size(); i += 4) {
    if (lines[i] == "5 5 5 5" && !bottom) break;
    // The bottom's nails run on past the marker.
    if (lines[i] == "5 5 5 5") {
      // Together with the loop's step of four this moves one line on: a marker at index 10 goes to
      // 7 and then to 11, where the next nail starts. An index below 3 wraps round and back, which
      // is well defined for an unsigned type.
      i -= 3;
      continue;
    }
    // Lines past the end of the file read as empty texts, so a last nail that is cut short still
    // gives a full row.
    const auto at = [&](std::size_t k) { return i + k < lines.size() ? lines[i + k] : ""; };
    std::vector<std::string> xy = Tokens(at(1));
    // Pads a missing coordinate with an empty text and drops any further tokens, so that xy[0] and
    // xy[1] exist below.
    xy.resize(2);
    s.nails.push_back({lines[i], xy[0], xy[1], at(2), at(3)});
  }
  return s;
}

// The cells of each row stand in the column order of the matching FixtureTable, because
// ExpectLists compares whole rows.
struct PlainLists {
  Rows nails, uncovered, nets, parts;
};

PlainLists Expected(const std::string& top, const std::string& bottom) {
  const PlainSide sides[2] = {ReadPlain(top, false), ReadPlain(bottom, true)};
  const char* names[2] = {"top", "bottom"};
  std::vector<std::string> order;  // folded nets in order of first appearance
  std::map<std::string, std::string> spelled;
  std::map<std::string, std::array<std::size_t, 3>> count;  // top, bottom, nails
  for (int s = 0; s < 2; ++s)
    for (const auto& [name, net] : sides[s].pins) {
      const std::string f = Fold(net);
      if (!spelled.count(f)) order.push_back(f), spelled[f] = net;
      ++count[f][s];
    }
  PlainLists e;
  for (int s = 0; s < 2; ++s)
    for (const auto& n : sides[s].nails) {
      const std::string f = Fold(n[3]);
      std::size_t pins = 0;
      if (spelled.count(f)) pins = count[f][0] + count[f][1], ++count[f][2];
      e.nails.push_back({n[0], names[s], n[1], n[2], n[3], n[4], std::to_string(pins)});
    }
  for (const std::string& f : order) {
    const auto& c = count[f];
    // A board pair says nothing of a solder mask: every pin of a side is open there.
    e.nets.push_back({spelled[f], std::to_string(c[0]), std::to_string(c[1]), std::to_string(c[2]),
                      std::to_string(c[0]), std::to_string(c[1])});
    if (!c[2]) e.uncovered.push_back({spelled[f], std::to_string(c[0]), std::to_string(c[1])});
  }
  for (int s = 0; s < 2; ++s)
    for (const std::string& part : sides[s].parts) {
      std::size_t pins = 0;
      for (const auto& pin : sides[s].pins)
        if (Fold(pin.first).rfind(" " + Fold(part) + ".", 0) == 0 &&
            pin.first.find('.') == part.size() + 1)
          ++pins;
      e.parts.push_back({part, names[s], std::to_string(pins)});
    }
  return e;
}

// Follows shown(), so the rows come in the order of the current sort and without those the filter
// hides. The cells become strings of their own, which later changes to the table leave alone.
Rows Shown(const FixtureTable& t) {
  Rows rows;
  for (std::uint32_t r : t.shown()) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < t.columns().size(); ++c) row.emplace_back(t.Cell(r, c));
    rows.push_back(row);
  }
  return rows;
}

void ExpectLists(const std::string& top, const std::string& bottom, const std::string& what,
                 std::size_t nails) {
  test::TestViewer t(top, bottom);
  t.Open();
  FixtureLists lists;
  ASSERT_EQ(test::ErrorOf([&] { lists.Follow(t.v); }), "") << what;
  const PlainLists e = Expected(top, bottom);
  EXPECT_EQ(lists.nails.rows(), nails) << what;
  EXPECT_EQ(Shown(lists.nails), e.nails) << what;
  EXPECT_EQ(Shown(lists.uncovered), e.uncovered) << what;
  EXPECT_EQ(Shown(lists.nets), e.nets) << what;
  EXPECT_EQ(Shown(lists.parts), e.parts) << what;
  // Filters that the bytes around the texts hold too: between two numbers, in a marker passed
  // over, across a line end; on the nets, counts and names alike.
  for (const auto& [table, expected] : {std::pair{&lists.nails, &e.nails},
                                        {&lists.uncovered, &e.uncovered},
                                        {&lists.nets, &e.nets}})
    for (const std::string filter :
         {"1", "GnD", "2 3", "5 5", "top", "BOT", "\xe9", "p", "4\n", "0", "n"}) {
      Rows matching;
      for (const auto& row : *expected)
        if (std::any_of(row.begin(), row.end(), [&](const std::string& cell) {
              return Fold(cell).find(Fold(filter)) != std::string::npos;
            }))
          matching.push_back(row);
      table->SetFilter(filter);
      EXPECT_EQ(Shown(*table), matching) << what << ", filter " << filter;
    }
  // The pin names offered, with or without a parsed form to take them from: each once, those
  // that begin with the text first, each part in natural order, the first 50.
  for (const std::string typed : {"", "u1", "\xc9", ".2", "1"}) {
    std::vector<std::string> offered;
    for (const bool onBottom : {false, true})
      for (const auto& pin : ReadPlain(onBottom ? bottom : top, onBottom).pins) {
        const std::string bare = pin.first.substr(pin.first.starts_with(' ') ? 1 : 0);
        if (Fold(bare).find(Fold(typed)) != std::string::npos &&
            std::find(offered.begin(), offered.end(), bare) == offered.end())
          offered.push_back(bare);
      }
    const auto rank = [&](const std::string& n) { return Fold(n).rfind(Fold(typed), 0) != 0; };
    std::sort(offered.begin(), offered.end(), [&](const std::string& a, const std::string& b) {
      if (rank(a) != rank(b)) return rank(b);
      if (NaturalLess(a, b) != NaturalLess(b, a)) return NaturalLess(a, b);
      return a < b;
    });
    offered.resize(std::min<std::size_t>(offered.size(), 50));
    EXPECT_EQ(lists.Matching(FixtureLists::Names::Pins, typed, 50), offered)
        << what << ", typed " << typed;
  }
}

std::string Board(const std::vector<std::string>& pins, const std::vector<std::string>& nails,
                  const std::vector<std::string>& after = {"5 5 5 5"}) {
  std::vector<std::string> lines = {"B",  "0 0",     "10 0", "10 8",    "0 0",     "1 1 1 1",
                                    "U1", "2 4 3 5", "u2",   "5 6 3 5", "2 2 2 2", "3 3 3 3"};
  lines.insert(lines.end(), pins.begin(), pins.end());
  lines.push_back("4 4 4 4");
  lines.insert(lines.end(), nails.begin(), nails.end());
  lines.insert(lines.end(), after.begin(), after.end());
  return test::Lines(lines);
}

// Binary mode keeps CR and LF as they stand in the file. A file that cannot be opened gives an
// empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rules of the records, each in a small pair of files.
TEST(FixtureLists, ListTheRecordsAsAPlainReadingOfTheFiles) {
  // Three pins on two nets, because "GND" and "gnd" fold together; U1 has two of the pins and u2
  // one.
  const std::vector<std::string> pinsTop = {" U1.1", "2.5 3.5", "GND",   "X",   " U1.2", "3 4",
                                            "VCC",   "Y",       " u2.1", "5 4", "gnd",   "Z"};
  const struct {
    const char* name;
    std::string top, bottom;
    // Nails of both files together: the second case has one on top and two on the bottom, with a
    // marker between them.
    std::size_t nails;
  } kCases[] = {
      {"the example",
       test::Lines({"TEST BOARD", "0 0",     "10 0",         "10 8",    "0 8",     "0 0",
                    "1 1 1 1",    "U1",      "2 4 3 5",      "2 2 2 2", "2.5 3.5", "3 3 3 3",
                    " U1.1",      "2.5 3.5", "GND",          "X",       "4 4 4 4", "12",
                    "6 4",        "GND",     "GROUND PROBE", "5 5 5 5"}),
       test::Lines({"TEST BOARD", "0 0", "10 0", "10 8", "0 8", "0 0", "1 1 1 1", "2 2 2 2",
                    "3 3 3 3", "4 4 4 4", "5 5 5 5"}),
       1},
      {"the bottom's nails run to the end of the file", Board(pinsTop, {"1", "2 3", "GND", "P1"}),
       Board({" U1.1", "1 1", "SENSE", "X"},
             {"7", "1 2", "SENSE", "P7", "5 5 5 5", "8", "4e1 -2.50", "NC", "P8", "5 5 5 5"}, {}),
       3},
      {"the top's nails end at the marker",
       Board(pinsTop, {"1", "2 3", "GND", "P1"}, {"5 5 5 5", "2", "2 3", "GND", "P2"}),
       Board({}, {}), 1},
      {"an empty net and nets differing only in case",
       Board({" U1.1", "1 1", "", "X", " U1.2", "1 2", "Gnd", "X", " U1.3", "1 3", "GND", "X"},
             {"1", "2 3", "gND", "P1"}),
       Board({" U1.1", "1 1", "gnd", "X", " U1.9", "1 1", "", "X"}, {}), 1},
      {"a label with a comma and a quote, and bytes beyond ASCII",
       Board(pinsTop, {"\"3\"", "+2.  3E2", "N\xe9T,1", "say \"hi\", \xff", "4", "1 1", "VCC",
                       "rest  of  line  "}),
       Board({" \xc9.1", "1 1", "N\xc9T,1", "X"}, {}), 2},
      {"CR LF line ends", Board(pinsTop, {"1", "2 3", "GND", "P1"}),
       [] {
         // Only this side gets CR LF. Its "VCC" must still join the top's "VCC", which ends in a
         // plain LF.
         std::string b = Board({" U1.1", "1 1", "VCC", "X"}, {"2", "1 2", "VCC", "P2"});
         std::string crlf;
         for (char c : b) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }(),
       2},
      {"a CR inside a line", Board(pinsTop, {"1\r", "2 3", "G\rND", "P\r1"}),
       Board({" U1.1", "1 1", "VCC", "X"}, {"2", "1 2", "VCC", "P2"}), 2},
  };
  for (const auto& c : kCases) ExpectLists(c.top, c.bottom, c.name, c.nails);
}

// The lists of a file version with its parsed form and of one read from its bytes alone (as
// for a file with a CR inside a line) agree, also where a bad number ends the reading.
TEST(FixtureLists, ReadFromTheBytesAsFromTheParsedForm) {
  const std::vector<std::string> pins = {" U1.1", "1 1", "GND",   "X",   " U1.2", "1 2",
                                         "vcc",   "X",   " U2.1", "2 1", "Gnd",   "X"};
  boardgen::Options o;
  o.pins = 300;
  o.seed = 3;
  const boardgen::GeneratedPair generated = boardgen::Generate(o);
  const struct {
    const char* name;
    std::string top, bottom;
  } kCases[] = {
      {"good files", Board(pins, {"1", "2 3", "GND", "P1"}),
       Board(pins, {"2", "1 2", "VCC", "P2"})},
      {"a bad number among the top's pins",
       Board({" U1.1", "1 1", "GND", "X", " U1.2", "1,5 2", "VCC", "X"}, {"1", "2 3", "GND", "P1"}),
       Board(pins, {})},
      {"a bad number among the bottom's pins", Board(pins, {"1", "2 3", "GND", "P1"}),
       Board({" U1.1", "1 1", "GND", "X", " U1.2", "x 2", "VCC", "X", " U1.3", "1 3", "GND", "X"},
             {})},
      {"a generated pair", generated.top, generated.bottom},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> seen[2];
    for (const bool parsed : {true, false}) {
      test::TestViewer t(c.top, c.bottom);
      test::PairOf(t.v).UseParsed(parsed);
      t.Open();
      FixtureLists lists;
      std::vector<std::string>& out = seen[parsed];
      out.push_back(test::ErrorOf([&] { lists.Follow(t.v); }));
      for (const FixtureTable* table : {&lists.nails, &lists.uncovered, &lists.nets, &lists.parts})
        out.push_back(testing::PrintToString(Shown(*table)));
    }
    EXPECT_EQ(seen[false], seen[true]) << c.name;
    EXPECT_GT(seen[true][3].size(), 4u) << c.name;  // some nets listed
    EXPECT_EQ(seen[true][0].empty(), std::string_view(c.name).find("bad") == std::string::npos)
        << c.name << ": " << seen[true][0];
  }
}

TEST(FixtureLists, ListAGeneratedBoard) {
  boardgen::Options o;
  o.pins = 3000;
  o.nets = {{"GND", 300}};
  const boardgen::GeneratedPair pair = boardgen::Generate(o);
  // The expected number of nails comes from the generator's own counts, not from reading the text
  // again.
  ExpectLists(pair.top, pair.bottom, "generated", pair.topCounts.nails + pair.bottomCounts.nails);
}

TEST(FixtureLists, ListTheRealBoards) {
  const fs::path boards = fs::path(ZELMORA_SHARED) / "realboards";
  if (!fs::exists(boards)) GTEST_SKIP() << "the real boards are not here: " << boards;
  // The nail counts published with the boards.
  for (const auto& [name, nails] : {std::pair{"teres-pcb5-keyboard", 42},
                                    {"lpddr4-test-board", 255},
                                    {"kria-k26-devboard", 413}}) {
    const fs::path dir = boards / name;
    std::string top;
    // The order of a directory's entries is unspecified and the last ".brd" wins, so each
    // directory should hold a single one.
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".brd") top = Slurp(e.path());
    ExpectLists(top, Slurp(dir / "jet.CON"), name, std::size_t(nails));
  }
}
// One column of the rows shown, in their current order; enough to tell which rows a filter or a
// sort leaves.
std::vector<std::string> Column(const FixtureTable& t, std::size_t c) {
  std::vector<std::string> out;
  for (std::uint32_t r : t.shown()) out.emplace_back(t.Cell(r, c));
  return out;
}

TEST(FixtureTable, FiltersWithinOneTextIgnoringAsciiCase) {
  FixtureTable t({{"Name", "name", FixtureTable::Order::Text},
                  {"Count", "count", FixtureTable::Order::Number}});
  t.AddRow({"GND", "12"});
  t.AddRow({"gnd2", "3"});
  t.AddRow({"\xc9N", "100"});
  t.AddRow({"VCC", "1"});
  const struct {
    const char* filter;
    std::vector<std::string> shown;
  } kCases[] = {
      {"", {"GND", "gnd2", "\xc9N", "VCC"}},
      {"Gn", {"GND", "gnd2"}},
      {"1", {"GND", "\xc9N", "VCC"}},  // the numbers are texts shown too
      {"\xe9n", {}},                   // only ASCII letters fold
      {"\xc9n", {"\xc9N"}},
      {"D1", {}},  // never across two texts of a row
      {"gnd\n", {}},
      {"GND2X", {}},
  };
  for (const auto& c : kCases) {
    t.SetFilter(c.filter);
    EXPECT_EQ(Column(t, 0), c.shown) << c.filter;
  }
}

TEST(FixtureTable, SortsStablyByNumberOrTextAndKeepsTheFilter) {
  FixtureTable t({{"Name", "name", FixtureTable::Order::Text},
                  {"Count", "count", FixtureTable::Order::Number}});
  for (const auto& [name, count] : {std::pair{"b", "10"}, {"a", "9"}, {"B", "10"}, {"c", "-1e1"}})
    t.AddRow({name, count});
  t.SortBy(1, false);
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"c", "a", "b", "B"}));
  t.SortBy(1, true);
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"b", "B", "a", "c"}));
  // ASCII case ignored, as the filter compares: "b" and "B" are equal and keep the file's order.
  t.SortBy(0, false);
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"a", "b", "B", "c"}));
  t.SortBy(0, true);
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"c", "b", "B", "a"}));
  t.SetFilter("b");
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"b", "B"}));
  t.SortBy(-1, false);
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"b", "B"}));
}

// Names by their numbers: nails 1, 2, 10, not 1, 10, 100; parts U2 before U10.
TEST(FixtureTable, NamesSortInNaturalOrder) {
  const struct {
    const char* name;
    std::vector<std::string> texts, sorted;
  } kCases[] = {
      {"nail numbers", {"100", "10", "2", "1", "007"}, {"1", "2", "007", "10", "100"}},
      {"part names", {"U10", "u2", "U1", "R10", "r9"}, {"r9", "R10", "U1", "u2", "U10"}},
      {"digits inside", {"J1.10", "J1.9", "J10.1", "J1.1"}, {"J1.1", "J1.9", "J1.10", "J10.1"}},
      {"numbers and names", {"TP3", "12", "TP", "3"}, {"3", "12", "TP", "TP3"}},
      {"long numbers",
       {"99999999999999999999", "100000000000000000000", "7"},
       {"7", "99999999999999999999", "100000000000000000000"}},
  };
  for (const auto& c : kCases) {
    FixtureTable t({{"Name", "name", FixtureTable::Order::Natural}});
    for (const std::string& text : c.texts) t.AddRow({text});
    t.SortBy(0, false);
    EXPECT_EQ(Column(t, 0), c.sorted) << c.name;
    t.SortBy(0, true);
    EXPECT_EQ(Column(t, 0), std::vector<std::string>(c.sorted.rbegin(), c.sorted.rend())) << c.name;
  }
}

TEST(FixtureTable, HeaderAndColumnsByKey) {
  FixtureLists lists;
  EXPECT_EQ(lists.nails.Header(), "nail,side,x,y,net,label,net_pins");
  EXPECT_EQ(lists.uncovered.Header(), "net,top_pins,bottom_pins");
  EXPECT_EQ(lists.nails.ColumnOf("net_pins"), 6);
  EXPECT_EQ(lists.parts.ColumnOf("net_pins"), -1);
  EXPECT_TRUE(IsFixtureColumn("pins"));
  EXPECT_FALSE(IsFixtureColumn("Nail"));
}

// Texts sort byte by byte as unsigned bytes, ASCII letters folded, whatever their first sixteen
// bytes share: texts alike up to 8 and 16 bytes and beyond, one text the start of another, a 0
// byte against the text's end, bytes past ASCII, letters in either case; equal texts keep the
// file's order both ways.
TEST(FixtureTable, SortsTextsByEveryByte) {
  const std::string l8(8, 'k'), l16(16, 'k'), L16(16, 'K');
  const std::vector<std::string> texts = {
      l16 + "b", l8 + "b", l16 + "a", l16,       "",    std::string("a\0", 2),     "a",
      "\xe9",    l8 + "a", "\x7f",    l16 + "a", l8,    l8 + std::string("\0", 1), "a",
      L16 + "A", "_",      "Z",       "[",       "\xc9"};
  const auto fold = [](std::string t) {
    for (char& c : t)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
  };
  FixtureTable t(
      {{"Text", "text", FixtureTable::Order::Text}, {"Row", "row", FixtureTable::Order::Number}});
  for (std::size_t i = 0; i < texts.size(); ++i) t.AddRow({texts[i], std::to_string(i)});
  std::vector<std::size_t> expected(texts.size());
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  for (const bool descending : {false, true}) {
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
      const auto less = [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
              return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
            });
      };
      return descending ? less(fold(texts[b]), fold(texts[a]))
                        : less(fold(texts[a]), fold(texts[b]));
    });
    t.SortBy(0, descending);
    std::vector<std::string> rows;
    for (const std::size_t i : expected) rows.push_back(std::to_string(i));
    EXPECT_EQ(Column(t, 1), rows) << descending;
    std::sort(expected.begin(), expected.end());
  }
}

// The names offered from a list of hundreds of thousands say that the work is busy as they go,
// so that the window shows it.
TEST(FixtureLists, OfferingNamesOfALongListSaysItIsBusy) {
  std::vector<std::string> pins;
  const std::size_t nets = kLinesAReport + 2;
  for (std::size_t i = 0; i < nets; ++i)
    pins.insert(pins.end(), {" U1." + std::to_string(i), "1 1", "N" + std::to_string(i), ""});
  test::TestViewer t(Board(pins, {}), Board({}, {}));
  t.Open();
  FixtureLists lists;
  lists.Follow(t.v);
  ASSERT_EQ(lists.nets.rows(), nets);
  test::ProgressReports sink;
  EXPECT_EQ(lists.Matching(FixtureLists::Names::Nets, "N1", 50).size(), 50u);
  EXPECT_FALSE(sink.reports.empty());
}

TEST(FixtureLists, CountsWithGroupedDigits) {
  const struct {
    std::uint64_t n;
    const char* text;
  } kCases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {4146, "4,146"}, {1234567, "1,234,567"}};
  for (const auto& c : kCases) EXPECT_EQ(GroupedNumber(c.n), c.text);

  test::TestViewer t(
      Board({" U1.1", "1 1", "GND", "X", " U1.2", "1 2", "A", "X", " U1.3", "1 3", "B", "X"},
            {"1", "2 3", "gnd", "P1", "2", "2 3", "none", "P2"}),
      Board({}, {}));
  t.Open();
  FixtureLists lists;
  lists.Follow(t.v);
  lists.nails.SetFilter("1");
  EXPECT_EQ(lists.CountLine(FixtureTab::Nails), "1 of 2 nails");
  EXPECT_EQ(lists.CountLine(FixtureTab::Uncovered), "2 of 2 nets");
  EXPECT_EQ(lists.CoverageLine(), "1 of 3 nets have a nail (33.3 %)");

  // Once read, a board without a nail says so on both tabs of nails.
  test::TestViewer none(Board({" U1.1", "1 1", "GND", "X"}, {}), Board({}, {}));
  none.Open();
  FixtureLists empty;
  EXPECT_EQ(empty.CountLine(FixtureTab::Nails), "0 of 0 nails");
  empty.Follow(none.v);
  EXPECT_EQ(empty.CountLine(FixtureTab::Nails), "The board has no nails");
  EXPECT_EQ(empty.CountLine(FixtureTab::Uncovered), "1 of 1 nets");
  EXPECT_EQ(empty.CoverageLine(), "The board has no nails: 0 of 1 nets have a nail (0.0 %)");
}

// The rows of an export's text, which quotes some field and closes every quote.
Rows ReadCsv(const std::string& text) {
  const test::CsvText csv = test::ReadCsv(text);
  EXPECT_TRUE(csv.closed);
  EXPECT_TRUE(csv.quoted);
  return csv.rows;
}

// Latin-1 bytes of UTF-8 text of code points below 256.
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Accepts the lead byte of a two-byte sequence; a longer sequence fails the test here.
      EXPECT_EQ(c & 0xe0, 0xc0);
      // Joins five bits of the lead byte with six of the next: 0xC3 0xA9 gives 0xC0 | 0x29, which
      // is 0xE9.
      out += static_cast<char>(((c & 0x1f) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
    }
  }
  return out;
}

TEST(FixtureLists, ExportReadsBackAsTheRowsShown) {
  const std::string top =
      Board({" U1.1", "1 1", "N\xe9T,1", "X", " U1.2", "1 2", "q\"t", "X"},
            {"\"3\"", "+2.  3E2", "N\xe9T,1", "say \"hi\", \xff", "4", "1 1", "VCC", "a\rb"});
  test::TestViewer t(top, Board({" U1.1", "1 1", "solo", "X"}, {}));
  t.Open();
  FixtureLists lists;
  lists.Follow(t.v);
  // The file has the nail "3", quotes included, before 4. Sorting turns them round, so the export
  // must follow the order shown and not the file's.
  lists.nails.SortBy(0, true);
  const std::string csv =
      TableCsv(lists.nails, "nail,side,x,y,net,label,net_pins", {0, 1, 2, 3, 4, 5, 6});
  // The label "a\rb" has lost its CR and reads "ab" below, and the rows end in LF alone.
  EXPECT_EQ(csv.find('\r'), std::string::npos);
  const Rows nails = ReadCsv(Latin1(csv));
  const Rows expected = {{"nail", "side", "x", "y", "net", "label", "net_pins"},
                         {"4", "top", "1", "1", "VCC", "ab", "0"},
                         {"\"3\"", "top", "+2.", "3E2", "N\xe9T,1", "say \"hi\", \xff", "1"}};
  EXPECT_EQ(nails, expected);
  const Rows uncovered =
      ReadCsv(Latin1(TableCsv(lists.uncovered, "net,top_pins,bottom_pins", {0, 1, 2})));
  EXPECT_EQ(uncovered,
            (Rows{{"net", "top_pins", "bottom_pins"}, {"q\"t", "1", "0"}, {"solo", "0", "1"}}));
  // The text form has no header and no quoting: cells are parted by tabs, rows end in LF, and the
  // quote in q"t stays single.
  EXPECT_EQ(TableText(lists.uncovered, lists.uncovered.shown()), "q\"t\t1\t0\nsolo\t0\t1\n");
}

// No cell runs as a formula where a spreadsheet opens the export or takes the copy: a text that
// begins with = + - @, a tab or a CR is written with an apostrophe before it, inside quotes, and
// reads back so; a number of a column of numbers is written bare, as a number. A tab or line end
// inside a cell never shifts the columns of the copy.
TEST(FixtureTable, NoCellRunsAsAFormula) {
  const struct {
    std::string text, number;          // the cells as the lists hold them
    std::string written;               // the CSV's line
    std::string readText, readNumber;  // as a CSV reader reads them back
    std::string copied;                // the copy's line
  } kCases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "1", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",1",
       "'=HYPERLINK(\"http://x\",\"y\")", "1", "'=HYPERLINK(\"http://x\",\"y\")\t1"},
      {"=cmd|' /C calc'!A0", "2", "\"'=cmd|' /C calc'!A0\",2", "'=cmd|' /C calc'!A0", "2",
       "'=cmd|' /C calc'!A0\t2"},
      {"+5V", "+2.5", "\"'+5V\",+2.5", "'+5V", "+2.5", "'+5V\t+2.5"},
      {"-12V", "-4.7183", "\"'-12V\",-4.7183", "'-12V", "-4.7183", "'-12V\t-4.7183"},
      {"@SUM(A1)", "1e-3", "\"'@SUM(A1)\",1e-3", "'@SUM(A1)", "1e-3", "'@SUM(A1)\t1e-3"},
      {"\t=1+1", "3", "\"'\t=1+1\",3", "'\t=1+1", "3", "' =1+1\t3"},
      {"\r=1+1", "4", "\"'\r=1+1\",4", "'\r=1+1", "4", "' =1+1\t4"},
      {"x", "-1+1", "x,\"'-1+1\"", "x", "'-1+1", "x\t'-1+1"},
      {"a=b\tc\rd", "5", "\"a=b\tc\rd\",5", "a=b\tc\rd", "5", "a=b c d\t5"},
      {"GND", "0", "GND,0", "GND", "0", "GND\t0"},
  };
  FixtureTable table(std::vector<FixtureTable::Column>{{"Net", "net", FixtureTable::Order::Text},
                                                       {"X", "x", FixtureTable::Order::Number}});
  std::string written = "net,x\n";
  for (const auto& c : kCases) {
    table.AddRow({c.text, c.number});
    written += c.written + "\n";
  }
  table.SetFilter("");
  const std::string csv = TableCsv(table, "net,x", {0, 1});
  EXPECT_EQ(csv, written);
  const Rows read = ReadCsv(csv);
  ASSERT_EQ(read.size(), std::size(kCases) + 1);
  std::vector<std::uint32_t> all(std::size(kCases));
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  std::vector<std::string> copied;
  std::istringstream lines(TableText(table, all));
  for (std::string line; std::getline(lines, line);) copied.push_back(line);
  ASSERT_EQ(copied.size(), std::size(kCases));
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    EXPECT_EQ(read[i + 1], (std::vector<std::string>{c.readText, c.readNumber})) << c.written;
    EXPECT_EQ(copied[i], c.copied) << c.written;
  }
}

// A bad number lists the rows before it and raises the error with its file and line; a changed
// file is read again, an unchanged one is not, and no board lists nothing.
TEST(FixtureLists, FollowTheFilesAndStopAtABadNumber) {
  test::TestViewer t(
      Board({" U1.1", "1 1", "GND", "X"}, {"1", "2 3", "GND", "P1"}),
      Board({" U1.1", "1 1", "GND", "X"}, {"7", "1 2", "GND", "P7", "8", "1,5 2", "GND", "P8"}));
  t.Open();
  FixtureLists lists;
  std::string file;
  std::uint64_t line = 0;
  try {
    lists.Follow(t.v);
    ADD_FAILURE() << "no error";
  } catch (const BoardError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
    // Copied out here, since the exception is gone after the handler.
    file = e.file();
    line = e.line();
  }
  EXPECT_EQ(file, t.bottomPath);
  EXPECT_EQ(line, 23u);
  EXPECT_EQ(Column(lists.nails, 0), (std::vector<std::string>{"1", "7"}));
  // A version whose reading ended in an error counts as read, so the error is not raised again
  // until the file changes.
  EXPECT_FALSE(lists.Follow(t.v));  // the same versions: read once

  t.dir.Write("jet.CON", Board({}, {"9", "1 2", "GND", "P9"}));
  EXPECT_TRUE(lists.Follow(t.v));
  EXPECT_EQ(Column(lists.nails, 0), (std::vector<std::string>{"1", "9"}));
  // Column 2 holds the bottom's pins. The new bottom file has none, so a 1 left here would mean
  // that old counts had survived.
  EXPECT_EQ(Column(lists.nets, 2), (std::vector<std::string>{"0"}));

  // Leaving the board is a change as well, so Follow returns true and empties the lists although
  // both files are the same as before.
  t.v.DisplayMode = DisplayMode::NoBoard;
  EXPECT_TRUE(lists.Follow(t.v));
  EXPECT_EQ(lists.nails.rows(), 0u);
}

}  // namespace
}  // namespace zelmora
