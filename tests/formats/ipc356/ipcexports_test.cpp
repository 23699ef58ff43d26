// The Fixture window's Nets and Parts exports of IPC-D-356 netlists, and the sides' pads and part
// boxes, against a straightforward reading of the files: their lines cut at the columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>

#include "search/fixturelists.h"
#include "search/tabletext.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

// Columns count from 1 and both ends are included: Cols(l, 4, 17) is the 14 characters from index
// 3. A line that ends inside the range gives what it has, and one that ends before it gives an
// empty text, so callers can ask for late columns of short lines unchecked.
std::string Cols(const std::string& line, std::size_t first, std::size_t last) {
  if (line.size() < first) return "";
  return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

std::string Trim(std::string s) {
  // A text of blanks alone is emptied here, as the search gives npos; below, npos + 1 wraps to 0
  // and the second erase has nothing left to remove.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string NoBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

std::string Fold(std::string s) {
  // Only ASCII capitals change (0x41 becomes 0x61); bytes from 0x80 up stay as they are, so names
  // differing in those stay apart.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  return s;
}

std::string CsvField(const std::string& s) {
  std::string out;
  for (const unsigned char c : s) {
    if (c == '"') out += '"';
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The byte is taken as Latin-1 and written as two bytes of UTF-8: 0xe9 becomes 0xc3 0xa9.
      out += static_cast<char>(0xc0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  // A text a spreadsheet would run as a formula is written as text, after an apostrophe.
  const bool formula = !s.empty() && std::string("=+-@\t\r").find(s[0]) != std::string::npos;
  // Quoted even where no comma or quote asks for it: -5V comes out as "'-5V".
  if (formula) return "\"'" + out + "\"";
  return s.find_first_of(",\"\r\n") == std::string::npos ? out : "\"" + out + "\"";
}

// A feature of the file: a pin where it is not a tooling hole.
struct Pin {
  std::string ref, pin, net;
  // Bit 1 set means covered on the top, bit 2 on the bottom; 0 leaves both sides open and 3 covers
  // both.
  int mask = 0;
  bool top = false, bottom = false, hole = false;
  double x = 0, y = 0, size = 0;  // inches; size 0 where neither size nor hole is known
};

// A count of the columns, blanks aside, in 0.0001 in.
double Inches(const std::string& cols) {
  // Blanks go first so that a blank field counts as 0 instead of making stod throw. A sign may
  // stay: +010000 is 1 in, 0080 is 0.008 in.
  const std::string digits = NoBlanks(cols);
  return digits.empty() ? 0 : std::stod(digits) / 10000.0;
}

// The features of a netlist with their sides.
std::vector<Pin> PinsOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    // A last line without an LF still counts; at then passes the end and the loop stops.
    if (lf == std::string::npos) lf = bytes.size();
    std::string line = bytes.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = lf + 1;
  }
  std::map<std::string, std::string> names;
  struct Feature {
    Pin pin;
    std::vector<int> access;
    bool hole = false;
  };
  std::vector<Feature> features;
  const auto maskOf = [](const std::string& l) {
    // The S stands in column 73, or in 72 where no blank precedes it, and its digit in the column
    // after. A missing digit is an empty text, which compares below "0" and so is refused.
    for (std::size_t at : {73u, 72u})
      if (Cols(l, at, at) == "S" && Cols(l, at + 1, at + 1) >= "0" &&
          Cols(l, at + 1, at + 1) <= "3")
        return Cols(l, at + 1, at + 1)[0] - '0';
    return 0;
  };
  for (const std::string& l : lines) {
    const std::string code = l.substr(0, 3);
    if (code == "999") break;
    if (l.rfind("P  NNAME", 0) == 0) {
      // The name's key runs up to the first blank and the rest is the full name: "n1 LONG, NET"
      // maps n1 to LONG, NET. Features look names up as they are read, so a name must come before
      // the lines that use it.
      const std::string rest = l.substr(8);
      const std::size_t blank = std::min(rest.find(' '), rest.size());
      names[rest.substr(0, blank)] = Trim(rest.substr(blank));
    } else if (code == "317" || code == "327" || code == "307" || code == "367") {
      Feature f;
      std::string net = Trim(Cols(l, 4, 17));
      // A net may give the key alone (n1) or with NNAME before it (NNAMEn1); both end as the same
      // full name.
      if (names.count(net)) net = names[net];
      if (net.rfind("NNAME", 0) == 0 && names.count(net.substr(5))) net = names[net.substr(5)];
      // An unconnected pin keeps an empty net name, under which NetsCsv still counts it as a row.
      f.pin.net = net == "N/C" ? "" : net;
      f.pin.ref = NoBlanks(Cols(l, 21, 26));
      f.pin.pin = NoBlanks(Cols(l, 28, 31));
      f.pin.mask = maskOf(l);
      f.access.push_back(std::stoi(Cols(l, 40, 41)));
      f.hole = code == "367";
      f.pin.x = Inches(Cols(l, 43, 49));
      f.pin.y = Inches(Cols(l, 51, 57));
      const double w = Cols(l, 58, 58) == "X" ? Inches(Cols(l, 59, 62)) : 0;
      const double h = Cols(l, 63, 63) == "Y" ? Inches(Cols(l, 64, 67)) : 0;
      const double drill = Cols(l, 33, 33) == "D" ? Inches(Cols(l, 34, 37)) : 0;
      // The larger of width and height wins; the drill serves only where both are blank or 0.
      f.pin.size = std::max(w, h) > 0 ? std::max(w, h) : drill;
      features.push_back(f);
    } else if (code == "017" || code == "027") {
      // A continuation line belongs to the feature read last, so one must precede it. It can add
      // an access, and its mask bits join those already there: S1 followed by S2 gives 3.
      if (Cols(l, 39, 39) == "A") features.back().access.push_back(std::stoi(Cols(l, 40, 41)));
      features.back().pin.mask |= maskOf(l);
    }
  }
  // The bottom is the highest access number in the whole file, so sides can be settled only after
  // every line is read.
  int highest = 0;
  for (const Feature& f : features)
    for (int a : f.access)
      if (a > 1) highest = std::max(highest, a);
  std::vector<Pin> pins;
  for (Feature& f : features) {
    f.pin.hole = f.hole;
    for (int a : f.access) {
      // Access 0 reaches both sides, 1 the top, the highest the bottom. With 4 the highest, a
      // feature with access 2 alone is on neither side and appears in no list.
      f.pin.top = f.pin.top || a <= 1;
      f.pin.bottom = f.pin.bottom || a == 0 || (highest > 1 && a == highest);
    }
    pins.push_back(f.pin);
  }
  return pins;
}

// The Nets export: the top's nets in order of their first pin, then the bottom's others.
std::string NetsCsv(const std::vector<Pin>& pins) {
  std::vector<std::string> order;
  std::map<std::string, std::string> spelled;
  std::map<std::string, std::array<int, 4>> counts;  // top, bottom, top open, bottom open
  for (const bool top : {true, false})
    for (const Pin& p : pins) {
      // A pin reaching both sides is counted once in each pass.
      if (p.hole || !(top ? p.top : p.bottom)) continue;
      const std::string f = Fold(p.net);
      // The order and spelling are shared by both passes, so the first top pin decides the
      // spelling even where a bottom pin comes earlier in the file.
      if (!spelled.count(f)) order.push_back(f), spelled[f] = p.net;
      ++counts[f][top ? 0 : 1];
      // Counted as accessible only where this side's own mask bit is clear.
      if (!(p.mask & (top ? 1 : 2))) ++counts[f][top ? 2 : 3];
    }
  std::string csv = "net,top_pins,bottom_pins,nails,top_access,bottom_access\n";
  for (const std::string& f : order) {
    const auto& c = counts[f];
    csv += CsvField(spelled[f]) + "," + std::to_string(c[0]) + "," + std::to_string(c[1]) + ",0," +
           std::to_string(c[2]) + "," + std::to_string(c[3]) + "\n";
  }
  return csv;
}

// The Parts export: each side's references with a named pin, in order of their first pin there,
// with the pins of the side that name them (part names compared without regard to case).
std::string PartsCsv(const std::vector<Pin>& pins) {
  std::string csv = "part,side,pins\n";
  for (const bool top : {true, false}) {
    std::vector<std::string> order;
    std::map<std::string, int> count;
    for (const Pin& p : pins) {
      if (p.hole || !(top ? p.top : p.bottom) || p.pin.empty()) continue;
      const std::string ref = p.ref.empty() ? "VIA" : p.ref;
      // Spellings differing in case get a row each, but share the folded count: with one top pin
      // each, U1 and u1 both show 2.
      if (std::find(order.begin(), order.end(), ref) == order.end()) order.push_back(ref);
      ++count[Fold(ref)];
    }
    for (const std::string& ref : order)
      csv += CsvField(ref) + (top ? ",top," : ",bottom,") + std::to_string(count[Fold(ref)]) + "\n";
  }
  return csv;
}

std::string N(double v) {
  char buf[40];
  // Seventeen significant digits tell any two different doubles apart, so comparing these texts
  // compares the values exactly.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Each side's pads in file order, and its parts' boxes: the named pins' bounding box grown by
// half their largest size (the hole's where no size is given, 0.005 in where neither is).
std::vector<std::string> PadsAndBoxes(const std::vector<Pin>& pins) {
  std::vector<std::string> out;
  for (const bool top : {true, false}) {
    // Holes and pins without a name count as pads too; only the boxes below leave them out.
    for (const Pin& p : pins)
      if (top ? p.top : p.bottom) out.push_back("pad " + N(p.x) + " " + N(p.y));
    std::vector<std::string> order;
    std::map<std::string, std::array<double, 5>> boxes;  // x1 x2 y1 y2 size
    for (const Pin& p : pins) {
      if (p.hole || !(top ? p.top : p.bottom) || p.pin.empty()) continue;
      const std::string ref = p.ref.empty() ? "VIA" : p.ref;
      const double size = p.size > 0 ? p.size : 0.005;
      // Boxes are kept by exact spelling, unlike the counts of PartsCsv, so U1 and u1 have
      // separate boxes.
      if (!boxes.count(ref)) {
        order.push_back(ref);
        boxes[ref] = {p.x, p.x, p.y, p.y, size};
      }
      auto& b = boxes[ref];
      b = {std::min(b[0], p.x), std::max(b[1], p.x), std::min(b[2], p.y), std::max(b[3], p.y),
           std::max(b[4], size)};
    }
    for (const std::string& ref : order) {
      const auto& b = boxes[ref];
      // One margin, from the part's largest pin, goes on all four sides: a single pin at x = 3
      // with size 0.06 spans 2.97 to 3.03.
      const double g = b[4] / 2;
      out.push_back("part " + ref + " " + N(b[0] - g) + " " + N(b[1] + g) + " " + N(b[2] - g) +
                    " " + N(b[3] + g));
    }
  }
  return out;
}

std::vector<std::string> PadsAndBoxesOf(OpenedBoard& board) {
  std::vector<std::string> out;
  for (const SideKind side : {SideKind::Top, SideKind::Bottom}) {
    // Held for both walks, so that pads and boxes come from the same version of the side. The
    // output order, pads before parts and top before bottom, must match PadsAndBoxes, as the two
    // vectors are compared whole.
    const std::shared_ptr<const SideVersion> v = board.Source(side).Now();
    v->ForEachPadRun([&](std::span<const BoardPoint> run) {
      for (const BoardPoint& p : run) out.push_back("pad " + N(p.x) + " " + N(p.y));
      return true;
    });
    v->ForEachPartRun([&](std::span<const PartRecord> run) {
      for (const PartRecord& p : run)
        out.push_back("part " + std::string(p.name) + " " + N(p.box.x1) + " " + N(p.box.x2) + " " +
                      N(p.box.y1) + " " + N(p.box.y2));
      return true;
    });
  }
  return out;
}

void ExpectExports(const std::string& path, const std::string& what) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  test::TestViewer t("", "");
  t.Choose(path);
  t.Open();
  FixtureLists lists;
  // A failed assertion leaves only this helper, so the caller goes on to its next file.
  ASSERT_EQ(test::ErrorOf([&] { lists.Follow(t.v); }), "") << what;
  const std::vector<Pin> pins = PinsOf(bytes);
  EXPECT_EQ(TableCsv(lists.nets, lists.nets.Header(), {0, 1, 2, 3, 4, 5}), NetsCsv(pins)) << what;
  EXPECT_EQ(TableCsv(lists.parts, lists.parts.Header(), {0, 1, 2}), PartsCsv(pins)) << what;
  EXPECT_EQ(lists.CountLine(FixtureTab::Nails), "The board has no nails") << what;
  EXPECT_EQ(PadsAndBoxesOf(*t.v.board), PadsAndBoxes(pins)) << what;
}

TEST(Ipc356Exports, TheRealNetlistsNetsAndPartsAsAPlainReadingCountsThem) {
  const fs::path dir = fs::path(ZELMORA_SHARED) / "ipc356";
  std::set<std::string> files;
  std::error_code error;
  // With the error code, an absent folder gives an empty walk instead of an exception, and the
  // test is skipped below. The set puts the files in a fixed order.
  for (const auto& e : fs::recursive_directory_iterator(dir, error))
    if (e.path().extension() == ".ipc") files.insert(e.path().string());
  if (files.empty()) GTEST_SKIP() << dir << " is absent";
  for (const std::string& f : files) ExpectExports(f, f);
}

TEST(Ipc356Exports, AMadeNetlistsNetsAndPartsAsAPlainReadingCountsThem) {
  test::TempDir dir;
  // Between them the lines cover both ways of naming a net, a via on two sides through its
  // continuation, masks in columns 72 and 73, nets and parts spelled in two cases, an unconnected
  // pin with access 0, an inner access and a tooling hole. The first net's row is "LONG,
  // NET",2,1,0,1,0: the via is covered on both sides, and U1's pin 1 is open on the top.
  const std::string path = dir.Write(
      "made.ipc", test::Lines({
                      "P  NNAMEn1 LONG, NET",
                      "317n1               VIA         D0080PA01X+010000Y+010000X0160Y    R270 S1",
                      "027                                   A04                               S2",
                      "327NNAMEn1          U1    -1          A01X+020000Y+010000X0100Y0100R000 S0",
                      "327gnd              U1    -2          A04X+020000Y+012000X0100Y0100R000S2",
                      "327GND              u1    -3          A01X+020000Y+014000X0100Y0100R000 S1",
                      "317N/C              J1    -1    D0400PA00X+030000Y+010000X0600Y0600R000 S0",
                      "307GND              VIA         D0040PA02X+040000Y+010000X0100     R000 S0",
                      "367                             D1180UA00X+050000Y+010000X1800Y         S3",
                  }));
  ExpectExports(path, "made");
}

}  // namespace
}  // namespace zelmora
