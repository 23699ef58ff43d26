// Two revisions of a board compared as a fixture shop asks: nails and pins moved, renetted,
// added and removed, nets that gained or lost their nail, and a shift of the whole board taken
// off before the rest is compared.
#include "search/changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

using test::Lines;

// A side's file of a board pair: a part, the pins and nails given.
std::string Side(const std::vector<std::string>& pins, const std::vector<std::string>& nails) {
  // Pins go between "3 3 3 3" and "4 4 4 4", nails between "4 4 4 4" and "5 5 5 5". The outline
  // and the part U1 are the same in each file made here, even where a case shifts the points, so
  // the expected rows come from pins and nails alone.
  std::vector<std::string> lines{"B",       "0 0", "10 0",    "10 8",    "0 8",    "0 0",
                                 "1 1 1 1", "U1",  "2 4 3 5", "2 2 2 2", "3 3 3 3"};
  lines.insert(lines.end(), pins.begin(), pins.end());
  lines.push_back("4 4 4 4");
  lines.insert(lines.end(), nails.begin(), nails.end());
  lines.push_back("5 5 5 5");
  return Lines(lines);
}

// The old revision: on the top three pins (one name twice) and two nails, on the bottom a pin
// and a nail.
const std::vector<std::string> kPins = {" U1.1", "2.5 3.5", "GND",   "X",   " U1.2", "3.5 4.5",
                                        "VCC",   "X",       " U1.2", "5 5", "N1",    "X"};
// Four lines a record, as with the pins: name, point, net and one more. Index 1 is therefore nail
// 12's point, 2 its net, and 5 nail 13's point; the cases below edit by these indexes.
const std::vector<std::string> kNails = {"12", "6 4", "GND", "J5", "13", "7 4", "VCC", "J6"};
const std::vector<std::string> kBottomPins = {" C3.1", "5.5 1.5", "GND", "Y"};
const std::vector<std::string> kBottomNails = {"14", "5.5 1.5", "GND", "J7"};

// The lines with line `at` as `to`.
std::vector<std::string> With(std::vector<std::string> lines, std::size_t at, std::string to) {
  // The vector came in by value, so the shared constants stay as they are for the other cases.
  // `at` must lie inside it, as nothing checks it.
  lines[at] = std::move(to);
  return lines;
}

// Two board pairs, each in a folder of its own, since the bottom's file has the same name in both.
struct Revisions {
  Revisions(const std::string& oldTop, const std::string& newTop, const std::string& oldBottom,
            const std::string& newBottom) {
    before.Write("board.brd", oldTop);
    before.Write("jet.CON", oldBottom);
    now.Write("board.brd", newTop);
    now.Write("jet.CON", newBottom);
    // Only the .brd is named here, so jet.CON has to be written beside it before this call.
    oldBoard = OpenBoard((before.path() / "board.brd").string());
    newBoard = OpenBoard((now.path() / "board.brd").string());
  }
  RevisionChanges Compare(double tolerance = kChangeTolerance) {
    // The new revision is the first argument and the old one the second. Swapped, an added nail
    // would come out as removed and a shift would change its sign.
    const RevisionSides n{newBoard->Source(SideKind::Top).Now(),
                          newBoard->Source(SideKind::Bottom).Now()};
    const RevisionSides o{oldBoard->Source(SideKind::Top).Now(),
                          oldBoard->Source(SideKind::Bottom).Now()};
    return CompareRevisions(n, o, tolerance);
  }
  // Declared before the boards so that they are destroyed after them: each folder outlives the
  // board opened from it.
  test::TempDir before, now;
  std::unique_ptr<OpenedBoard> oldBoard, newBoard;
};

// Each change as "change what name side old_x old_y new_x new_y old_net new_net".
std::vector<std::string> Rows(const RevisionChanges& r) {
  // A field that is empty still gets its separating space. An added nail has no old point or net,
  // so its row reads "top   7 4  VCC", with three spaces and then two; a removed one ends in a
  // space. The expected rows must keep these spaces exactly.
  std::vector<std::string> rows;
  for (const Change& c : r.changes)
    rows.push_back(std::string(kChangeKindNames[int(c.kind)]) + " " +
                   kChangeWhatNames[int(c.what)] + " " + c.name + " " +
                   (c.sided ? (c.side == SideKind::Top ? "top" : "bottom") : "-") + " " + c.oldX +
                   " " + c.oldY + " " + c.newX + " " + c.newY + " " + c.oldNet + " " + c.newNet);
  return rows;
}

// The records' point lines moved by (dx, dy).
std::vector<std::string> Shifted(const std::vector<std::string>& lines, double dx, double dy) {
  std::vector<std::string> out = lines;
  // Starts at the first record's point and steps a whole record, so names and nets are never read
  // as numbers. By (-1, -1), "2.5 3.5" becomes "1.5 2.5".
  for (std::size_t i = 1; i < out.size(); i += 4) {
    double x = 0, y = 0;
    if (std::sscanf(out[i].c_str(), "%lf %lf", &x, &y) != 2) continue;
    out[i] = ShortestText(x + dx) + " " + ShortestText(y + dy);
  }
  return out;
}

// The new top is given whole, already shifted where the case has a shift, while the bottom is made
// from `dx` and `dy`. A case that shifts the board must therefore give the same shift in both
// places.
struct Case {
  const char* what;
  std::vector<std::string> newPins, newNails;
  std::vector<std::string> rows;
  std::string summary;
  // Where the whole new revision lies shifted, the bottom with it.
  double dx = 0, dy = 0;
};

class Changes : public testing::TestWithParam<Case> {};

// The rows are compared in order as well as in content, so a case also fixes the order in which
// changes are reported, such as the offset before the nail that moved besides.
TEST_P(Changes, AreFoundAsTheShopAsksThem) {
  const Case& c = GetParam();
  Revisions r(Side(kPins, kNails), Side(c.newPins, c.newNails), Side(kBottomPins, kBottomNails),
              Side(Shifted(kBottomPins, c.dx, c.dy), Shifted(kBottomNails, c.dx, c.dy)));
  const RevisionChanges changes = r.Compare();
  EXPECT_EQ(Rows(changes), c.rows);
  EXPECT_EQ(changes.Summary(), c.summary);
}

// Some cases turn on how records are paired. With the first U1.2 gone, the one left at (5, 5) on
// N1 pairs with the old first at (3.5, 4.5) on VCC, which gives a move and a net change, and the
// old second is left over as removed. Under the (2, 0) shift, nail 13 goes from (7, 4) to (9, 5):
// less the shift it is at (7, 5), so it has moved, yet its row gives the points as the files have
// them. VCC is uncovered only when nail 13 goes and no nail 15 takes its place.
INSTANTIATE_TEST_SUITE_P(
    MadeRevisions, Changes,
    testing::Values(
        Case{"nothing", kPins, kNails, {}, "No changes"},
        Case{"a nail moved past the tolerance",
             kPins,
             With(kNails, 1, "6.001 4"),
             {"moved nail 12 top 6 4 6.001 4 GND GND"},
             "1 nail moved"},
        Case{"a nail moved within it", kPins, With(kNails, 1, "6.0004 4"), {}, "No changes"},
        Case{"a net renamed in case only",
             With(kPins, 2, "gnd"),
             With(kNails, 2, "Gnd"),
             {},
             "No changes"},
        Case{"a nail added, one removed",
             kPins,
             {"12", "6 4", "GND", "J5", "15", "7 4", "VCC", "J6"},
             {"added nail 15 top   7 4  VCC", "removed nail 13 top 7 4   VCC "},
             "1 nail added, 1 removed"},
        Case{"a pin moved to another net",
             With(kPins, 6, "N1"),
             kNails,
             {"net pin U1.2 top 3.5 4.5 3.5 4.5 VCC N1"},
             "1 pin changed net"},
        Case{"a net losing its only nail",
             kPins,
             {"12", "6 4", "GND", "J5"},
             {"removed nail 13 top 7 4   VCC ", "uncovered net VCC -     VCC "},
             "1 nail removed, 1 net lost its nail"},
        Case{"the second pin of a name moved, the first not",
             With(kPins, 9, "5 6"),
             kNails,
             {"moved pin U1.2 top 5 5 5 6 N1 N1"},
             "1 pin moved"},
        Case{"a third pin of a name added",
             [] {
               // Appended at the end, so the two U1.2 before it keep their places and still pair
               // with the old two; only the third has no partner.
               std::vector<std::string> pins = kPins;
               pins.insert(pins.end(), {" u1.2", "6 6", "N2", "X"});
               return pins;
             }(),
             kNails,
             {"added pin u1.2 top   6 6  N2"},
             "1 pin added"},
        Case{"the first of two pins of a name gone: the second meets the old first",
             {" U1.1", "2.5 3.5", "GND", "X", " U1.2", "5 5", "N1", "X"},
             kNails,
             {"moved pin U1.2 top 3.5 4.5 5 5 VCC N1", "net pin U1.2 top 3.5 4.5 5 5 VCC N1",
              "removed pin U1.2 top 5 5   N1 "},
             "1 pin moved, 1 changed net, 1 removed"},
        Case{"the origin moved and nothing else",
             Shifted(kPins, -1, -1),
             Shifted(kNails, -1, -1),
             {"offset board  -   -1 -1  "},
             "origin moved by (-1, -1)",
             -1,
             -1},
        Case{"the origin moved, and a nail besides",
             Shifted(kPins, 2, 0),
             With(Shifted(kNails, 2, 0), 5, "9 5"),
             {"offset board  -   2 0  ", "moved nail 13 top 7 4 9 5 VCC VCC"},
             "1 nail moved; origin moved by (2, 0)",
             2,
             0},
        Case{"most moved alike but fewer than nine in ten: no shift",
             {" U1.1", "3.5 3.5", "GND", "X", " U1.2", "4.5 4.5", "VCC", "X", " U1.2", "5 5", "N1",
              "X"},
             kNails,
             {"moved pin U1.1 top 2.5 3.5 3.5 3.5 GND GND",
              "moved pin U1.2 top 3.5 4.5 4.5 4.5 VCC VCC"},
             "2 pins moved"}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores in these names and needs them
      // unique, so two descriptions that differ in punctuation alone would clash. The cast is
      // there because isalnum is undefined for a negative char.
      for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// A real board against a copy of itself with a nail moved, a pin's net renamed and a pin of the
// bottom removed: those three, and nothing of its thousands of records besides.
std::vector<std::string> FileLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line after the section marker `marker`, from 0.
std::size_t SectionStart(const std::vector<std::string>& lines, const std::string& marker) {
  // The whole line must equal the marker. The marker has to be present: without it the result is
  // one past the size, which is no valid index.
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), marker) - lines.begin()) +
         1;
}

// The first pin from the `k`-th on whose name no other pin of the side has.
std::size_t UniquePin(const std::vector<std::string>& lines, std::size_t k) {
  // `end` is the index of the "4 4 4 4" line itself, one past the last pin's last line.
  const std::size_t first = SectionStart(lines, "3 3 3 3"),
                    end = SectionStart(lines, "4 4 4 4") - 1;
  for (std::size_t at = first + 4 * k; at + 4 <= end; at += 4) {
    // The count includes the pin itself, so 1 means unique. A repeated name would not do for the
    // edits, because pins of one name are paired in order and removing one could show its
    // namesakes as moved too.
    std::size_t same = 0;
    for (std::size_t i = first; i < end; i += 4) same += lines[i] == lines[at];
    if (same == 1) return at;
  }
  return end;
}

std::pair<double, double> Point(const std::string& line) {
  double x = 0, y = 0;
  std::istringstream(line) >> x >> y;
  return {x, y};
}

// Each edit is made to the lines in memory and its expected row written beside it, in the order
// the comparison reports them: nail, renetted pin, removed pin.
TEST(Changes, OfARealBoardAreTheEditsMadeToIt) {
  const std::filesystem::path folder =
      std::filesystem::path(ZELMORA_SHARED) / "realboards" / "kria-k26-devboard";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "the real boards are not here: " << folder;
  std::vector<std::string> top = FileLines(folder / "kria-k26-devboard.brd");
  std::vector<std::string> bottom = FileLines(folder / "jet.CON");
  std::vector<std::string> rows;

  const std::size_t nail = SectionStart(top, "4 4 4 4");
  const auto [nx, ny] = Point(top[nail + 1]);
  const std::string oldNailPoint = top[nail + 1];
  // A move of 0.01 in x is ten times the 0.001 that the made cases already see reported. The old
  // text was copied first because this overwrites it.
  top[nail + 1] = ShortestText(nx + 0.01) + " " + ShortestText(ny);
  rows.push_back("moved nail " + top[nail] + " top " + oldNailPoint + " " + top[nail + 1] + " " +
                 top[nail + 2] + " " + top[nail + 2]);

  const std::size_t pin = UniquePin(top, 100);
  const auto [px, py] = Point(top[pin + 1]);
  const std::string oldNet = top[pin + 2];
  // The new net has no nail, but it never had one, so no uncovered net is expected for it.
  top[pin + 2] = "ZELMORA_RENAMED";
  // The name's first character, a space in the pins above, is not part of the reported name. The
  // point appears twice because only the net changed.
  rows.push_back("net pin " + top[pin].substr(1) + " top " + ShortestText(px) + " " +
                 ShortestText(py) + " " + ShortestText(px) + " " + ShortestText(py) + " " + oldNet +
                 " ZELMORA_RENAMED");

  const std::size_t gone = UniquePin(bottom, 50);
  const auto [gx, gy] = Point(bottom[gone + 1]);
  rows.push_back("removed pin " + bottom[gone].substr(1) + " bottom " + ShortestText(gx) + " " +
                 ShortestText(gy) + "   " + bottom[gone + 2] + " ");
  // All four lines go, or the records after it would fall out of step. The row above is built
  // first, as afterwards `gone` would index whatever followed the pin.
  bottom.erase(bottom.begin() + static_cast<std::ptrdiff_t>(gone),
               bottom.begin() + static_cast<std::ptrdiff_t>(gone + 4));

  test::TempDir edited;
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  };
  edited.Write("kria.brd", joined(top));
  edited.Write("jet.CON", joined(bottom));
  const std::unique_ptr<OpenedBoard> now = OpenBoard((edited.path() / "kria.brd").string());
  const std::unique_ptr<OpenedBoard> before =
      OpenBoard((folder / "kria-k26-devboard.brd").string());
  const auto sides = [](OpenedBoard& b) {
    return RevisionSides{b.Source(SideKind::Top).Now(), b.Source(SideKind::Bottom).Now()};
  };
  // The two .brd files have different names here, and that is not reported as a change.
  const RevisionChanges changes = CompareRevisions(sides(*now), sides(*before));
  EXPECT_EQ(Rows(changes), rows);
  // The noun is given once for a kind, so "1 removed" still means a pin, and pins of both sides
  // are counted together.
  EXPECT_EQ(changes.Summary(), "1 nail moved, 1 pin changed net, 1 removed");
  // And the board against itself: nothing.
  EXPECT_EQ(CompareRevisions(sides(*before), sides(*before)).Summary(), "No changes");
}

// Two exports of one real board whose origin moved by (-1 in, -1 in) and nothing else: the
// shift is found and taken off, and no pin is reported moved.
TEST(Changes, OfARealShiftOfOriginAreTheOffsetAlone) {
  const std::filesystem::path folder =
      std::filesystem::path(ZELMORA_SHARED) / "ipc356" / "headcontrol2";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "the netlists are not here: " << folder;
  const std::unique_ptr<OpenedBoard> now =
      OpenBoard((folder / "HeadControl2-2022-12-13.ipc").string());
  const std::unique_ptr<OpenedBoard> before =
      OpenBoard((folder / "HeadControl2-2022-11-30.ipc").string());
  const auto sides = [](OpenedBoard& b) {
    return RevisionSides{b.Source(SideKind::Top).Now(), b.Source(SideKind::Bottom).Now()};
  };
  const RevisionChanges changes = CompareRevisions(sides(*now), sides(*before));
  // A single pin or nail still off by more than the tolerance once the shift is taken off would
  // add a row here.
  EXPECT_EQ(Rows(changes), std::vector<std::string>{"offset board  -   -1 -1  "});
  EXPECT_EQ(changes.Summary(), "origin moved by (-1, -1)");
  EXPECT_TRUE(changes.shifted);
  // The shift is new less old, in the board's own units. EXPECT_DOUBLE_EQ allows only a few units
  // in the last place, so a shift merely close to -1, within the tolerance for moves, would fail.
  EXPECT_DOUBLE_EQ(changes.dx, -1);
  EXPECT_DOUBLE_EQ(changes.dy, -1);
}

}  // namespace
}  // namespace zelmora
