// Find over the Fixture lists and the pins: a table of finds on the example board, and every
// mode on the real boards against a plain reading of the same lists (each name tested whole).
#include "search/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "board/compare.h"
#include "search/exampleboard.h"
#include "search/fixturelists.h"
#include "search/fixturetable.h"
#include "support/testboard.h"
#include "tools/boardgen_lib.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

// A board opened and drawn, its lists read and Find's names taken.
struct OpenBoardLists : test::OpenedLists {
  explicit OpenBoardLists(const std::string& path) : OpenedLists(path) { finder.Follow(lists); }
  Finder finder;
};

std::string Example() {
  return test::ExampleBoard();
}

std::vector<std::string> Lines(const std::vector<FoundItem>& items) {
  std::vector<std::string> out;
  for (const FoundItem& i : items) out.push_back(i.Line());
  return out;
}

TEST(Find, OnTheExampleBoard) {
  OpenBoardLists b(Example());
  const struct {
    const char* text;
    FindMode mode;
    const char* count;
    std::vector<std::string> listed;  // from the first
    std::vector<std::string> suggestions;
  } cases[] = {
      // A whole name first, then those that begin with it, then the rest, each kind by kind
      // (nails, pins, parts, nets) in natural order, the top side first.
      {"TP1", FindMode::Substring, "2 found", {"part top TP1", "pin top TP1.1"}, {}},
      // ASCII case ignored; the names as the board spells them.
      {"tp1", FindMode::Substring, "2 found", {"part top TP1", "pin top TP1.1"}, {}},
      // A name on both sides: listed on each.
      {"J1.1",
       FindMode::Substring,
       "4 found",
       {"pin top J1.1", "pin bottom J1.1", "pin top J1.10", "pin bottom J1.10"},
       {}},
      {"j1.1", FindMode::Whole, "2 found", {"pin top J1.1", "pin bottom J1.1"}, {}},
      // Nails by their number's text: a whole number first, the numbers that begin with it next
      // (the top side's before the bottom's), then the pins that hold it.
      {"4", FindMode::Whole, "1 found", {"nail top 4"}, {}},
      {"4",
       FindMode::Prefix,
       "9 found",
       {"nail top 4", "nail bottom 40", "nail bottom 41", "nail bottom 42", "nail bottom 43",
        "nail bottom 44", "nail bottom 45", "nail bottom 46", "nail bottom 47"},
       {}},
      {"12",
       FindMode::Substring,
       "10 found",
       {"nail top 12", "pin bottom C12.1", "pin bottom C12.2", "pin top J2.12", "pin bottom J2.12",
        "pin top J5.12", "pin bottom J5.12", "pin top U1.12", "pin top U4.12", "part bottom C12"},
       {}},
      // A net is of the board: one item, where its pins are.
      {"gnd", FindMode::Whole, "1 found", {"net both GND"}, {}},
      {"gnd", FindMode::Prefix, "1 found", {"net both GND"}, {}},
      {"Net-(Q1", FindMode::Substring, "1 found", {"net bottom Net-(Q1-Pad1)"}, {}},
      {"/drv/out",
       FindMode::Prefix,
       "8 found",
       {"net both /DRV/OUT1", "net both /DRV/OUT2", "net both /DRV/OUT3", "net both /DRV/OUT4",
        "net both /DRV/OUT5", "net both /DRV/OUT6", "net both /DRV/OUT7", "net both /DRV/OUT8"},
       {}},
      // Nothing found: the nearest names, at most two edits away, nearest first, then in natural
      // order.
      {"U1.99",
       FindMode::Substring,
       "No match",
       {},
       {"pin top U1.9", "pin top U1.19", "pin top U1.29", "pin top U1.49", "pin top U1.59"}},
      // As near: the kinds in order, pins before parts.
      {"c1.3",
       FindMode::Whole,
       "No match",
       {},
       {"pin top C1.1", "pin top C1.2", "pin top J1.3", "pin bottom J1.3", "pin bottom Q1.3"}},
      {"rx",
       FindMode::Prefix,
       "No match",
       {},
       {"part top R1", "part top R2", "part top R3", "part top R4", "part top R5"}},
      {"QQQQQQ", FindMode::Substring, "No match", {}, {}},
      {"", FindMode::Substring, "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + kFindModeNames[static_cast<int>(c.mode)]);
    b.finder.Find(c.text, c.mode);
    EXPECT_EQ(b.finder.CountLine(nullptr), c.count);
    EXPECT_EQ(Lines(b.finder.listed()), c.listed);
    EXPECT_EQ(Lines(b.finder.suggestions()), c.suggestions);
  }
}

// What the Finder should find, by a plain reading of the same lists: each name tested whole, in
// the list's order.
struct Oracle {
  struct Named {
    FindKind kind;
    FindSides sides;
    std::string name;
  };
  std::vector<Named> all;

  explicit Oracle(OpenBoardLists& b) {
    const auto column = [&](const FixtureTable& t, FindKind kind) {
      for (std::size_t r = 0; r < t.rows(); ++r)
        all.push_back({kind, t.Cell(r, 1) == "top" ? FindSides::Top : FindSides::Bottom,
                       std::string(t.Cell(r, 0))});
    };
    column(b.lists.nails, FindKind::Nail);
    for (SideKind side : {SideKind::Top, SideKind::Bottom})
      b.v.SideOf(side).Now()->ForEachPinRun([&](std::span<const PinRecord> run) {
        for (const PinRecord& p : run)
          all.push_back({FindKind::Pin, side == SideKind::Top ? FindSides::Top : FindSides::Bottom,
                         std::string(p.name.substr(1))});
        return true;
      });
    column(b.lists.parts, FindKind::Part);
    for (std::size_t r = 0; r < b.lists.nets.rows(); ++r) {
      const bool top = b.lists.nets.Cell(r, 1) != "0", bottom = b.lists.nets.Cell(r, 2) != "0";
      all.push_back({FindKind::Net,
                     top && bottom ? FindSides::Both
                     : top         ? FindSides::Top
                                   : FindSides::Bottom,
                     std::string(b.lists.nets.Cell(r, 0))});
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Named& a, const Named& b) { return a.kind < b.kind; });
  }

  static std::string Fold(std::string s) {
    for (char& c : s) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
    return s;
  }

  // The class of a name for the text: 0 whole, 1 beginning, 2 inside; none where it is not found.
  static std::optional<int> ClassOf(const std::string& name, const std::string& text,
                                    FindMode mode) {
    const std::string n = Fold(name), t = Fold(text);
    const std::size_t at = n.find(t);
    if (at == std::string::npos) return std::nullopt;
    const int c = n == t ? 0 : at == 0 ? 1 : 2;
    if (mode == FindMode::Prefix && c == 2) return std::nullopt;
    if (mode == FindMode::Whole && c != 0) return std::nullopt;
    return c;
  }

  std::pair<std::size_t, std::vector<std::string>> Find(const std::string& text,
                                                        FindMode mode) const {
    std::vector<Named> byClass[3];
    std::size_t count = 0;
    for (const Named& n : all)
      if (const std::optional<int> c = ClassOf(n.name, text, mode)) {
        ++count;
        byClass[*c].push_back(n);
      }
    // As many as are listed of each class, in the lists' order, then shown in natural order.
    std::vector<std::string> listed;
    for (std::vector<Named>& named : byClass) {
      named.resize(std::min(named.size(), Finder::kMostListed - listed.size()));
      std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (NaturalLess(a.name, b.name) != NaturalLess(b.name, a.name))
          return NaturalLess(a.name, b.name);
        return a.sides < b.sides;
      });
      for (const Named& n : named) listed.push_back(FoundItem{n.kind, n.sides, 0, n.name}.Line());
    }
    return {count, listed};
  }
};

TEST(Find, OnTheRealBoardsAsAPlainReadingFindsThem) {
  const fs::path folder = fs::path(ZELMORA_SHARED) / "realboards" / "kria-k26-devboard";
  if (!fs::exists(folder)) GTEST_SKIP() << "no real boards at " << folder;
  OpenBoardLists b((folder / "kria-k26-devboard.brd").string());
  const Oracle oracle(b);
  ASSERT_GT(oracle.all.size(), 3000u);
  // From texts that find nearly everything to texts found once, in each mode.
  for (const char* text : {"1", "c", "u1", "GND", "gnd", "/", "R1", "ddr", "vcc", "J1.A", "-"}) {
    for (const FindMode mode : {FindMode::Substring, FindMode::Prefix, FindMode::Whole}) {
      SCOPED_TRACE(std::string(text) + " " + kFindModeNames[static_cast<int>(mode)]);
      b.finder.Find(text, mode);
      const auto [count, listed] = oracle.Find(text, mode);
      EXPECT_EQ(b.finder.count(), count);
      EXPECT_EQ(Lines(b.finder.listed()), listed);
    }
  }
}

// The suggestions against every name's distance, worked out in full for each.
TEST(Find, SuggestsTheNearestNamesOfTheRealBoard) {
  const fs::path folder = fs::path(ZELMORA_SHARED) / "realboards" / "lpddr4-test-board";
  if (!fs::exists(folder)) GTEST_SKIP() << "no real boards at " << folder;
  OpenBoardLists b((folder / "lpddr4-test-board.brd").string());
  const Oracle oracle(b);
  const auto distance = [](const std::string& a, const std::string& b) {
    // The whole table, no band.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
      for (std::size_t j = 1; j <= b.size(); ++j)
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                            d[i - 1][j - 1] + (kFold[static_cast<unsigned char>(a[i - 1])] ==
                                                       kFold[static_cast<unsigned char>(b[j - 1])]
                                                   ? 0
                                                   : 1)});
    return d[a.size()][b.size()];
  };
  for (const char* text : {"DDR_CKK", "u2.Z9", "GMD", "R1OO", "VDDQQ", "zz"}) {
    SCOPED_TRACE(text);
    b.finder.Find(text, FindMode::Substring);
    ASSERT_EQ(b.finder.count(), 0u);
    std::vector<std::size_t> got;
    for (const FoundItem& s : b.finder.suggestions()) {
      got.push_back(distance(text, s.name));
      EXPECT_LE(got.back(), Finder::kMostDistance) << s.name;
      EXPECT_EQ(BoundedDistance(text, s.name, Finder::kMostDistance), got.back());
    }
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    // None nearer was left out; the same name twice on a side is one suggestion.
    std::set<std::string> seen;
    std::vector<std::size_t> all;
    for (const Oracle::Named& n : oracle.all) {
      const std::size_t d = distance(text, n.name);
      const FoundItem item{n.kind, n.sides, 0, Oracle::Fold(n.name)};
      if (d <= Finder::kMostDistance && seen.insert(item.Line()).second) all.push_back(d);
    }
    std::sort(all.begin(), all.end());
    if (all.size() > Finder::kMostSuggestions) all.resize(Finder::kMostSuggestions);
    EXPECT_EQ(got, all);
  }
}

// A generated pair of 12,000 pins a side: "." is in every pin's name, more than the marks hold.
TEST(Find, TheMarksOfASideStopAtTheirMostAndTheCountSaysSo) {
  boardgen::Options o;
  o.pins = 12000;
  o.seed = 5;
  const boardgen::GeneratedPair pair = boardgen::Generate(o);
  test::TempDir dir;
  const std::string board = dir.Write("board.brd", pair.top);
  dir.Write("jet.CON", pair.bottom);
  OpenBoardLists b(board);
  b.finder.Find(".", FindMode::Substring);
  std::size_t pins = 0;
  for (SideKind side : {SideKind::Top, SideKind::Bottom})
    b.v.SideOf(side).Now()->ForEachPinRun([&](std::span<const PinRecord> run) {
      pins += run.size();
      return true;
    });
  ASSERT_GE(b.finder.count(), pins);
  EXPECT_EQ(b.finder.listed().size(), Finder::kMostListed);
  const FindMarks marks = b.finder.Marks(b.lists, SideKind::Top);
  EXPECT_EQ(marks.size(), Finder::kMostMarks);
  EXPECT_TRUE(marks.capped);
  EXPECT_EQ(b.finder.CountLine(&marks),
            GroupedNumber(b.finder.count()) + " found, 500 listed, only 10,000 marked");
  // A text found less often marks all it found on the side.
  b.finder.Find(pair.board.parts.front().ref, FindMode::Whole);
  const FindMarks one = b.finder.Marks(b.lists, SideKind::Top);
  EXPECT_FALSE(one.capped);
  EXPECT_EQ(one.boxes.size(), b.finder.count());
  EXPECT_EQ(b.finder.CountLine(&one), GroupedNumber(b.finder.count()) + " found");
}

TEST(Find, BoundedDistance) {
  const struct {
    const char* a;
    const char* b;
    std::size_t most, gives;
  } cases[] = {
      {"", "", 2, 0},
      {"abc", "", 2, 3},
      {"abc", "", 3, 3},
      {"kitten", "sitting", 2, 3},
      {"kitten", "sitting", 3, 3},
      {"U1.5", "u1.5", 2, 0},
      {"U1.5", "U1.50", 2, 1},
      {"U1.5", "U15", 2, 1},
      {"ab", "ba", 2, 2},
      {"abcdef", "abcxef", 1, 1},
      {"abcdef", "xbcdey", 1, 2},
      {"GND", "AGND_1", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(BoundedDistance(c.a, c.b, c.most), c.gives);
    EXPECT_EQ(BoundedDistance(c.b, c.a, c.most), c.gives);
  }
}

}  // namespace
}  // namespace zelmora
