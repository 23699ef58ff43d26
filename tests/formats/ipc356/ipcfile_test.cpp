// IPC-D-356 files as the board's two sides read them: small made files for each rule of the
// record layout, and the errors of malformed records with their lines.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "board/boarderror.h"
#include "formats/formats.h"
#include "formats/ipc356/ipcformat.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

// GCC warns of the members a designated initializer leaves to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// A feature record with each field at its columns, blanks between.
struct Record {
  // A test names just the fields it cares about. The rest fall back to a 327 surface feature on
  // layer 1 with mask S0, and an unset field is an empty string, which leaves its columns blank.
  // The members must be named in this order, since designated initializers follow the order of
  // declaration.
  std::string code = "327", net, ref, pin, hole, access = "A01", x, y, size, mask = "S0";
  // Counted from 1, like the other columns in Line. The "S in column 72" case moves the mask one
  // column left to sit directly after the rotation.
  std::size_t maskColumn = 73;
};

// Columns count from 1, so column must be at least 1, or column - 1 wraps around. The line only
// grows: Put({}, 4, "GND") gives three blanks and GND, six characters in all. An empty text still
// pads the line up to the column before it. A text longer than its field runs on into the next
// columns, and nothing here cuts it off.
std::string Put(std::string line, std::size_t column, const std::string& text) {
  if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
  line.replace(column - 1, text.size(), text);
  return line;
}

// Fields go in from left to right, so a field that is too long is overwritten by the next one that
// has text. Together the field widths tile the record: a hole such as D0080P fills 33-38, the
// access code 39-41, X 42-49, Y 50-57, and the size with its rotation starts at 58.
std::string Line(const Record& r) {
  std::string l = Put({}, 1, r.code);
  l = Put(l, 4, r.net);
  l = Put(l, 21, r.ref);
  // The dash belongs to the pin. Without a pin, columns 27-32 stay blank and the feature is read
  // by its reference alone, as "VIA" and not "VIA.1".
  if (!r.pin.empty()) l = Put(Put(l, 27, "-"), 28, r.pin);
  l = Put(l, 33, r.hole);
  l = Put(l, 39, r.access);
  l = Put(l, 42, r.x);
  l = Put(l, 50, r.y);
  l = Put(l, 58, r.size);
  // With an empty mask this still pads the line with blanks to the column before the mask, so a
  // continuation made here has its full width and is not a short line.
  return Put(l, r.maskColumn, r.mask);
}

// std::to_chars without a format writes the shortest text that reads back as the same double. Two
// results of N are equal only for equal values, so comparing the strings compares coordinates
// exactly, with no tolerance. 64 characters hold any double in this form, which is why the error
// code is not looked at.
std::string N(double v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Everything the sides say: the outline once, then each side's pins (with their fourth lines),
// pads and parts, and which pins are open there.
std::vector<std::string> Read(const std::string& text) {
  // Declared before the board, so it is destroyed after it: the directory outlives everything that
  // may still read from it.
  test::TempDir dir;
  const std::string path = dir.Write("board.ipc", text);
  std::unique_ptr<OpenedBoard> board = OpenBoard(path);
  // Formats are told apart by address, so this asks for the very object that Ipc356Format()
  // returns. A mismatch is recorded without the case's name, and reading goes on.
  EXPECT_EQ(&board->format(), &Ipc356Format());
  std::vector<std::string> out;
  // True for the first side only. The outline is therefore taken from the top, and the bottom's
  // outline is not compared.
  bool outline = true;
  for (const SideKind kind : {SideKind::Top, SideKind::Bottom}) {
    const std::string side = kind == SideKind::Top ? "top " : "bottom ";
    // Holding the shared pointer keeps this version alive while its runs are walked. The records
    // are turned into strings of our own inside the callbacks, so nothing in out refers back to
    // it.
    const std::shared_ptr<const SideVersion> v = board->Source(kind).Now();
    if (outline)
      v->ForEachOutlineRun(
          [&](const BoardPoint& p) { out.push_back("edge " + N(p.x) + " " + N(p.y)); },
          [&](std::span<const BoardPoint> run) {
            // Single points and runs are written in the same form, so the expected lists hold the
            // vertices in order but do not show where a run begins.
            for (const BoardPoint& p : run) out.push_back("edge " + N(p.x) + " " + N(p.y));
            return true;
          });
    outline = false;
    v->ForEachPinAndFourthRun(
        [&](std::span<const PinRecord> pins, std::span<const std::string_view> fourths) {
          // fourths runs parallel to pins: entry i belongs to pin i. A pin's name carries its own
          // leading blank (" U1.1"), hence "pin" without one here. A pin without a net leaves two
          // blanks before the bar, as in "top pin R1.1 1 1  | 327 A01 S0".
          for (std::size_t i = 0; i < pins.size(); ++i)
            out.push_back(side + "pin" + std::string(pins[i].name) + " " + N(pins[i].x) + " " +
                          N(pins[i].y) + " " + std::string(pins[i].net) + " | " +
                          std::string(fourths[i]));
          return true;
        });
    v->ForEachPadRun([&](std::span<const BoardPoint> pads) {
      for (const BoardPoint& p : pads) out.push_back(side + "pad " + N(p.x) + " " + N(p.y));
      return true;
    });
    v->ForEachPartRun([&](std::span<const PartRecord> parts) {
      // The box is written as both x values and then both y values, not as two corners. Expected
      // part lines must keep that order.
      for (const PartRecord& p : parts)
        out.push_back(side + "part " + std::string(p.name) + " " + N(p.box.x1) + " " + N(p.box.x2) +
                      " " + N(p.box.y1) + " " + N(p.box.y2));
      return true;
    });
    // By the expected results, a pin counts as open on a side when its mask code does not cover
    // that side: S0 covers neither, S1 the top, S2 the bottom and S3 both. A record without a mask
    // is read as S0. Only the number of pins is compared, not their nets.
    const PinGroups open = v->OpenPinNets();
    out.push_back(side + "open " + std::to_string(open.pins));
    std::size_t nails = 0;
    v->ForEachNailRun([&](std::span<const PlacedNail> run) {
      nails += run.size();
      return true;
    });
    // No expected list has a nails line, so a single nail on either side makes a case fail.
    if (nails) out.push_back(side + "nails " + std::to_string(nails));
  }
  return out;
}

// The end is added after the last line too. Files that must end without a line break are put
// together by hand in the error cases.
std::string LinesOf(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

// The rectangle about the features' points, grown by 0.05 in.
std::vector<std::string> Rectangle(double minX, double maxX, double minY, double maxY) {
  // The sums are done here once and compared through N to the last digit, so the margin must be
  // applied to the extremes just as the reader does it; another order of operations could differ
  // in the last bit. Rectangle(1, 1.5, -0.5, 2) runs from 0.95 to 1.55 in x and from -0.55 to 2.05
  // in y.
  const double x1 = minX - 0.05, x2 = maxX + 0.05, y1 = minY - 0.05, y2 = maxY + 0.05;
  // Five points: round from the lower left corner by the lower right, and back to the start so
  // that the outline is closed.
  return {"edge " + N(x1) + " " + N(y1), "edge " + N(x2) + " " + N(y1),
          "edge " + N(x2) + " " + N(y2), "edge " + N(x1) + " " + N(y2),
          "edge " + N(x1) + " " + N(y1)};
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A surface pad of U1 and a through via, on a board of two layers.
const std::vector<std::string> kPadAndVia = {"P  UNITS CUST 0",
                                             Line({.net = "GND",
                                                   .ref = "U1",
                                                   .pin = "1",
                                                   .x = "X+010000",
                                                   .y = "Y+020000",
                                                   .size = "X0100Y0200"}),
                                             Line({.code = "317",
                                                   .net = "GND",
                                                   .ref = "VIA",
                                                   .hole = "D0080P",
                                                   .access = "A00",
                                                   .x = "X+015000",
                                                   .y = "Y-005000",
                                                   .size = "X0160",
                                                   .mask = "S3"}),
                                             "999"};
// At 0.0001 in a unit, X+015000 is 1.5 and D0080P is a hole of 0.008. A01 puts U1.1 on the top
// only, while A00 puts the via on both sides. The via has a pin and a pad but no part line. One
// pin is open on top, because U1.1 has S0 and the via S3.
const std::vector<std::string> kPadAndViaRead = Joined(
    {Rectangle(1, 1.5, -0.5, 2),
     {"top pin U1.1 1 2 GND | 327 A01 S0", "top pin VIA 1.5 -0.5 GND | 317 D0.008P A00 S3",
      "top pad 1 2", "top pad 1.5 -0.5",
      // Grown by half of U1.1's largest size, 0.02 in.
      "top part U1 " + N(1 - 0.01) + " " + N(1 + 0.01) + " " + N(2 - 0.01) + " " + N(2 + 0.01),
      "top open 1", "bottom pin VIA 1.5 -0.5 GND | 317 D0.008P A00 S3", "bottom pad 1.5 -0.5",
      "bottom open 0"}});

struct Case {
  // Printed when a case fails; it plays no part in the reading.
  const char* name;
  std::string file;
  // In the order Read writes it: the outline, then for the top its pins, pads, parts and open
  // count, then the same for the bottom. Within one kind the lines follow the order of the records
  // in the file, so moving a record moves its lines.
  std::vector<std::string> read;
};

// Sides follow from access codes: A00 is on both, A01 on the top, and the highest layer named in
// the file is the bottom. With A04 present, the A03 via at (9, 9) is on neither side and does not
// widen the outline, which stays Rectangle(1, 3, 1, 1). Adding a record with a higher layer to a
// case therefore moves what was on its bottom to an inner layer. In the via with continuations,
// A01 and A10 add up to both sides, and S1 and S2 to S3.
std::vector<Case> Cases() {
  // A part's box spans its pins' points, grown by half of the largest size. A pin's size is the
  // larger of its width and height, else its hole, else 0.005 in: hence 0.0025 in many cases, and
  // 0.02 for J1 with its 0.04 hole. Metric values are written as the division by 25400 and not as
  // rounded decimals, since the comparison is exact: 254 is 254 / 25400.0 = 0.01 in, half of it
  // 0.005. A BOARD_EDGE outline replaces the rectangle; PANEL_EDGE with its continuation and the
  // lone vertex X7Y7 add nothing to it.
  return {
      {"a pad and a via", LinesOf(kPadAndVia), kPadAndViaRead},
      {"CR LF line ends", LinesOf(kPadAndVia, "\r\n"), kPadAndViaRead},
      {"no unit: 0.0001 in", LinesOf({kPadAndVia.begin() + 1, kPadAndVia.end()}), kPadAndViaRead},
      {"CUST alone: 0.0001 in", LinesOf({"P  UNITS CUST", kPadAndVia[1], kPadAndVia[2]}),
       kPadAndViaRead},
      {"CUST 2: 0.0001 in", LinesOf({"P  UNITS CUST 2", kPadAndVia[1], kPadAndVia[2]}),
       kPadAndViaRead},
      {"CUST 1: 0.001 mm",
       LinesOf({"P  UNITS CUST 1", Line({.net = "N1",
                                         .ref = "R1",
                                         .pin = "1",
                                         .x = "X+025400",
                                         .y = "Y-012700",
                                         .size = "X0254Y0127"})}),
       Joined({Rectangle(1, 1, -0.5, -0.5),
               {"top pin R1.1 1 -0.5 N1 | 327 A01 S0", "top pad 1 -0.5",
                "top part R1 " + N(1 - 254 / 25400.0 / 2) + " " + N(1 + 254 / 25400.0 / 2) + " " +
                    N(-0.5 - 254 / 25400.0 / 2) + " " + N(-0.5 + 254 / 25400.0 / 2),
                "top open 1", "bottom open 0"}})},
      {"SI: 0.001 mm",
       LinesOf({"P  UNITS SI", Line({.net = "N1",
                                     .ref = "R1",
                                     .pin = "1",
                                     .hole = "D0254U",
                                     .access = "A00",
                                     .x = "X+001000",
                                     .y = "Y+002000"})}),
       Joined({Rectangle(1000 / 25400.0, 1000 / 25400.0, 2000 / 25400.0, 2000 / 25400.0),
               {"top pin R1.1 " + N(1000 / 25400.0) + " " + N(2000 / 25400.0) + " N1 | 327 D" +
                    N(254 / 25400.0) + "U A00 S0",
                "top pad " + N(1000 / 25400.0) + " " + N(2000 / 25400.0),
                // No size: the hole's.
                "top part R1 " + N(1000 / 25400.0 - 254 / 25400.0 / 2) + " " +
                    N(1000 / 25400.0 + 254 / 25400.0 / 2) + " " +
                    N(2000 / 25400.0 - 254 / 25400.0 / 2) + " " +
                    N(2000 / 25400.0 + 254 / 25400.0 / 2),
                "top open 1",
                "bottom pin R1.1 " + N(1000 / 25400.0) + " " + N(2000 / 25400.0) + " N1 | 327 D" +
                    N(254 / 25400.0) + "U A00 S0",
                "bottom pad " + N(1000 / 25400.0) + " " + N(2000 / 25400.0),
                "bottom part R1 " + N(1000 / 25400.0 - 254 / 25400.0 / 2) + " " +
                    N(1000 / 25400.0 + 254 / 25400.0 / 2) + " " +
                    N(2000 / 25400.0 - 254 / 25400.0 / 2) + " " +
                    N(2000 / 25400.0 + 254 / 25400.0 / 2),
                "bottom open 1"}})},
      // EAGLE's record as it writes it: no sign, digits padded with blanks, no mask.
      {"blank signs and padded digits",
       "317GND              VIA         D  24PA00X  14900Y   1450X 396Y 396\n"
       "327VCC              C3    -1          A01X   3850Y  -9924X 512Y 591R270\n",
       Joined({Rectangle(0.385, 1.49, -0.9924, 0.145),
               {"top pin VIA 1.49 0.145 GND | 317 D0.0024P A00 S0",
                "top pin C3.1 0.385 -0.9924 VCC | 327 A01 S0", "top pad 1.49 0.145",
                "top pad 0.385 -0.9924",
                "top part C3 " + N(0.385 - 0.0591 / 2) + " " + N(0.385 + 0.0591 / 2) + " " +
                    N(-0.9924 - 0.0591 / 2) + " " + N(-0.9924 + 0.0591 / 2),
                "top open 2", "bottom pin VIA 1.49 0.145 GND | 317 D0.0024P A00 S0",
                "bottom pad 1.49 0.145", "bottom open 1"}})},
      // A via as Allegro writes it: a top record, a bottom continuation and a drill
      // continuation; comments between them change nothing.
      {"a 027 and a 017 continuation",
       LinesOf({Line({.code = "317",
                      .net = "SIG",
                      .ref = "VIA",
                      .hole = "D0080P",
                      .x = "X+010000",
                      .y = "Y+010000",
                      .mask = "S1"}),
                "C  the via's bottom side", Line({.code = "027", .access = "A10", .mask = "S2"}),
                Line({.code = "017", .hole = "D0080P", .access = "", .mask = ""}),
                Line({.net = "SIG",
                      .ref = "U9",
                      .pin = "3",
                      .access = "A10",
                      .x = "X+020000",
                      .y = "Y+010000",
                      .mask = "S2"})}),
       Joined({Rectangle(1, 2, 1, 1),
               {"top pin VIA 1 1 SIG | 317 D0.008P A01 A10 S3", "top pad 1 1", "top open 0",
                "bottom pin VIA 1 1 SIG | 317 D0.008P A01 A10 S3",
                "bottom pin U9.3 2 1 SIG | 327 A10 S2", "bottom pad 1 1", "bottom pad 2 1",
                "bottom part U9 " + N(2 - 0.005 / 2) + " " + N(2 + 0.005 / 2) + " " +
                    N(1 - 0.005 / 2) + " " + N(1 + 0.005 / 2),
                "bottom open 0"}})},
      // As Allegro writes a round pad: the height's field blank, then the rotation.
      {"a size without its height is round",
       LinesOf({Line({.net = "A",
                      .ref = "U7",
                      .pin = "1",
                      .x = "X+010000",
                      .y = "Y+010000",
                      .size = "X0110Y    R090",
                      .mask = "S1"})}),
       Joined({Rectangle(1, 1, 1, 1),
               {"top pin U7.1 1 1 A | 327 A01 S1", "top pad 1 1",
                "top part U7 " + N(1 - 0.011 / 2) + " " + N(1 + 0.011 / 2) + " " +
                    N(1 - 0.011 / 2) + " " + N(1 + 0.011 / 2),
                "top open 0", "bottom open 0"}})},
      {"long net names by NNAME, as key and as NNAMEkey",
       LinesOf(
           {"P  NNAMEm0000 A LONG NET NAME  ", "P  NNAME1 A_REALLY_LONG_NET_NAME",
            Line({.net = "m0000", .ref = "R1", .pin = "1", .x = "X+010000", .y = "Y+010000"}),
            Line({.net = "NNAMEm0000", .ref = "R1", .pin = "2", .x = "X+020000", .y = "Y+010000"}),
            Line({.net = "NNAME1", .ref = "R2", .pin = "1", .x = "X+030000", .y = "Y+010000"}),
            Line({.net = "m0001", .ref = "R2", .pin = "2", .x = "X+040000", .y = "Y+010000"})}),
       Joined({Rectangle(1, 4, 1, 1),
               {"top pin R1.1 1 1 A LONG NET NAME | 327 A01 S0",
                "top pin R1.2 2 1 A LONG NET NAME | 327 A01 S0",
                "top pin R2.1 3 1 A_REALLY_LONG_NET_NAME | 327 A01 S0",
                "top pin R2.2 4 1 m0001 | 327 A01 S0", "top pad 1 1", "top pad 2 1", "top pad 3 1",
                "top pad 4 1",
                "top part R1 " + N(1 - 0.0025) + " " + N(2 + 0.0025) + " " + N(1 - 0.0025) + " " +
                    N(1 + 0.0025),
                "top part R2 " + N(3 - 0.0025) + " " + N(4 + 0.0025) + " " + N(1 - 0.0025) + " " +
                    N(1 + 0.0025),
                "top open 4", "bottom open 0"}})},
      {"NNAME keys hold wherever their P line stands; a key given twice means the later",
       LinesOf({Line({.net = "k1", .ref = "R1", .pin = "1", .x = "X+010000", .y = "Y+010000"}),
                "P  NNAMEk1 FIRST", "P  NNAMEk1 SECOND"}),
       Joined({Rectangle(1, 1, 1, 1),
               {"top pin R1.1 1 1 SECOND | 327 A01 S0", "top pad 1 1",
                "top part R1 " + N(1 - 0.0025) + " " + N(1 + 0.0025) + " " + N(1 - 0.0025) + " " +
                    N(1 + 0.0025),
                "top open 1", "bottom open 0"}})},
      {"N/C and a blank net are no net",
       LinesOf({Line({.net = "N/C", .ref = "R1", .pin = "1", .x = "X+010000", .y = "Y+010000"}),
                Line({.ref = "R1", .pin = "2", .x = "X+010000", .y = "Y+010000"})}),
       Joined({Rectangle(1, 1, 1, 1),
               {"top pin R1.1 1 1  | 327 A01 S0", "top pin R1.2 1 1  | 327 A01 S0", "top pad 1 1",
                "top pad 1 1",
                "top part R1 " + N(1 - 0.0025) + " " + N(1 + 0.0025) + " " + N(1 - 0.0025) + " " +
                    N(1 + 0.0025),
                "top open 2", "bottom open 0"}})},
      // KiCad writes the mask's S right after the rotation.
      {"S in column 72",
       LinesOf({Line({.net = "A",
                      .ref = "R1",
                      .pin = "1",
                      .access = "A02",
                      .x = "X+010000",
                      .y = "Y+010000",
                      .mask = "S2",
                      .maskColumn = 72}),
                Line({.net = "A",
                      .ref = "R1",
                      .pin = "2",
                      .access = "A02",
                      .x = "X+020000",
                      .y = "Y+010000",
                      .mask = "S0",
                      .maskColumn = 72})}),
       Joined({Rectangle(1, 2, 1, 1),
               {"top open 0", "bottom pin R1.1 1 1 A | 327 A02 S2",
                "bottom pin R1.2 2 1 A | 327 A02 S0", "bottom pad 1 1", "bottom pad 2 1",
                "bottom part R1 " + N(1 - 0.0025) + " " + N(2 + 0.0025) + " " + N(1 - 0.0025) +
                    " " + N(1 + 0.0025),
                "bottom open 1"}})},
      {"A00, A01 and the highest layer; a feature on an inner layer only is on neither side",
       LinesOf({Line({.code = "317",
                      .net = "A",
                      .ref = "J1",
                      .pin = "1",
                      .hole = "D0400P",
                      .access = "A00",
                      .x = "X+010000",
                      .y = "Y+010000"}),
                Line({.net = "B",
                      .ref = "U1",
                      .pin = "1",
                      .access = "A01",
                      .x = "X+020000",
                      .y = "Y+010000"}),
                Line({.code = "307",
                      .net = "B",
                      .ref = "VIA",
                      .hole = "D0040P",
                      .access = "A03",
                      .x = "X+090000",
                      .y = "Y+090000"}),
                Line({.net = "C",
                      .ref = "U2",
                      .pin = "1",
                      .access = "A04",
                      .x = "X+030000",
                      .y = "Y+010000"})}),
       Joined({Rectangle(1, 3, 1, 1),
               {"top pin J1.1 1 1 A | 317 D0.04P A00 S0", "top pin U1.1 2 1 B | 327 A01 S0",
                "top pad 1 1", "top pad 2 1",
                "top part J1 " + N(1 - 0.02) + " " + N(1 + 0.02) + " " + N(1 - 0.02) + " " +
                    N(1 + 0.02),
                "top part U1 " + N(2 - 0.0025) + " " + N(2 + 0.0025) + " " + N(1 - 0.0025) + " " +
                    N(1 + 0.0025),
                "top open 2", "bottom pin J1.1 1 1 A | 317 D0.04P A00 S0",
                "bottom pin U2.1 3 1 C | 327 A04 S0", "bottom pad 1 1", "bottom pad 3 1",
                "bottom part J1 " + N(1 - 0.02) + " " + N(1 + 0.02) + " " + N(1 - 0.02) + " " +
                    N(1 + 0.02),
                "bottom part U2 " + N(3 - 0.0025) + " " + N(3 + 0.0025) + " " + N(1 - 0.0025) +
                    " " + N(1 + 0.0025),
                "bottom open 2"}})},
      {"a 367 tooling hole is a pad of both sides, no pin",
       LinesOf({Line({.code = "367",
                      .ref = "H1",
                      .pin = "1",
                      .hole = "D1180U",
                      .access = "A00",
                      .x = "X+010000",
                      .y = "Y+010000",
                      .size = "X1800",
                      .mask = "S3"})}),
       Joined({Rectangle(1, 1, 1, 1),
               {"top pad 1 1", "top open 0", "bottom pad 1 1", "bottom open 0"}})},
      // Each X or Y sets its coordinate; once both are known every token ends a vertex.
      {"a 389 BOARD_EDGE outline and its 089 continuation",
       LinesOf({"389PANEL_EDGE         X0Y0 X90000 Y90000", "089                   X50000",
                "389BOARD_EDGE         X0Y0 X22500 Y15000 X0", "C  a comment between",
                "089                   X1300Y240 Y-10", "389BOARD_EDGE         X7Y7",
                Line({.net = "A", .ref = "R1", .pin = "1", .x = "X+010000", .y = "Y+010000"})}),
       {"edge 0 0", "edge 2.25 0", "edge 2.25 1.5", "edge 0 1.5", "edge 0.13 0.024",
        "edge 0.13 -0.001", "top pin R1.1 1 1 A | 327 A01 S0", "top pad 1 1",
        "top part R1 " + N(1 - 0.0025) + " " + N(1 + 0.0025) + " " + N(1 - 0.0025) + " " +
            N(1 + 0.0025),
        "top open 1", "bottom open 0"}},
      {"no feature on either side: the rectangle about (0, 0)", "P  UNITS CUST 0\nC  empty\n",
       Joined({Rectangle(0, 0, 0, 0), {"top open 0", "bottom open 0"}})},
      {"reading ends at 999; other records are passed over",
       LinesOf({"C  conductors first",
                "378GND              U1    -1     A01X+000000Y+000000X0100Y0100X+000100",
                "078                  X+000200Y+000300",
                Line({.net = "A", .ref = "R1", .pin = "1", .x = "X+010000", .y = "Y+010000"}),
                "999",
                Line({.net = "A", .ref = "R1", .pin = "2", .x = "X+020000", .y = "Y+010000"})}),
       Joined({Rectangle(1, 1, 1, 1),
               {"top pin R1.1 1 1 A | 327 A01 S0", "top pad 1 1",
                "top part R1 " + N(1 - 0.0025) + " " + N(1 + 0.0025) + " " + N(1 - 0.0025) + " " +
                    N(1 + 0.0025),
                "top open 1", "bottom open 0"}})},
  };
}

TEST(Ipc356, EachRuleOfTheRecordLayoutAsTheSidesReadIt) {
  // EXPECT lets the remaining cases run after a mismatch. An exception out of Read is different:
  // it ends the whole test, and the cases after it are not tried.
  for (const Case& c : Cases()) EXPECT_EQ(Read(c.file), c.read) << c.name;
}

struct Bad {
  const char* name;
  std::string file;
  // The whole message, compared exactly; rewording an error means changing it here too.
  std::string error;
  // Counted from 1 over every line of the file, comments and parameters included.
  std::uint64_t line;
};

TEST(Ipc356, AMalformedRecordIsAnErrorWithTheFileAndItsLine) {
  const std::string good =
      Line({.net = "A", .ref = "R1", .pin = "1", .x = "X+010000", .y = "Y+010000"});
  // A P line between a feature and its 017 breaks the tie, although a C line does not, as the
  // reading cases show; a 367 cannot be continued at all. Blanks may pad a number in front, but a
  // blank inside its digits, as in "X01 0", is an error. Each file must still begin with a line
  // that marks it as this format, or another reader would get it.
  const std::vector<Bad> cases = {
      {"a short line", good + "\n327GND            U1    -1\n",
       "A feature record without its access code (columns 39-41)", 2},
      {"no X", good + "\n" + good.substr(0, 41) + "\n",
       "A feature record without its X coordinate (columns 42-49)", 2},
      {"no Y", "C  a comment\n" + good.substr(0, 49) + "\n",
       "A feature record without its Y coordinate (columns 50-57)", 2},
      {"a bad number", Line({.x = "X+01A000", .y = "Y+010000"}), "Invalid numeric input", 1},
      {"a sign inside the digits", Line({.x = "X+0100-0", .y = "Y+010000"}),
       "Invalid numeric input", 1},
      {"a bad access code", Line({.access = "A0X", .x = "X+010000", .y = "Y+010000"}),
       "Invalid numeric input", 1},
      {"a bad hole", Line({.hole = "D00?0P", .x = "X+010000", .y = "Y+010000"}),
       "Invalid numeric input", 1},
      {"a bad size", Line({.x = "X+010000", .y = "Y+010000", .size = "X01 0"}),
       "Invalid numeric input", 1},
      {"a continuation with nothing before it",
       "P  UNITS CUST 0\n" + Line({.code = "027", .access = "A10"}),
       "A continuation record (017, 027) with no 317 or 327 record before it", 2},
      {"a continuation after a parameter", good + "\nP  JOB X\n" + Line({.code = "017"}),
       "A continuation record (017, 027) with no 317 or 327 record before it", 3},
      {"a continuation of a tooling hole",
       Line({.code = "367", .access = "A00", .x = "X+010000", .y = "Y+010000"}) + "\n" +
           Line({.code = "017", .access = "A01"}),
       "A continuation record (017, 027) with no 317 or 327 record before it", 2},
      {"an outline continuation with nothing before it", good + "\n089   X0Y0\n",
       "An outline continuation (089) with no 389 record before it", 2},
      {"a bad outline token", "389BOARD_EDGE         X0Y0 X1Z2\n", "Invalid numeric input", 1},
      {"an unknown unit", "C  a comment\nC\nP  UNITS CUST 7\n" + good, "Unknown unit \"CUST 7\"",
       3},
      {"an unknown unit word", "P  UNITS ENGLISH\n", "Unknown unit \"ENGLISH\"", 1},
      {"digits past a double's whole numbers", "389BOARD_EDGE         X1234567890123456Y0\n",
       "Invalid numeric input", 1},
  };
  for (const Bad& c : cases) {
    test::TempDir dir;
    const std::string path = dir.Write("bad.ipc", c.file);
    // Outside the try block: opening must succeed even for a malformed file, and the error has to
    // come from the question put to a side.
    std::unique_ptr<OpenedBoard> board = OpenBoard(path);
    // Both sides are asked of the same board, so the bottom must report the error again after the
    // top has already thrown it.
    for (const SideKind side : {SideKind::Top, SideKind::Bottom}) {
      try {
        board->Source(side).Now();
        // Reached only when Now() returns. It records the failure and lets the loop go on to the
        // next side.
        ADD_FAILURE() << c.name << ": no error";
      } catch (const BoardError& e) {
        // c.error is a std::string, so this compares the text and not pointers.
        EXPECT_EQ(e.what(), c.error) << c.name;
        EXPECT_EQ(e.file(), path) << c.name;
        EXPECT_EQ(e.line(), c.line) << c.name;
      }
    }
  }
}

// The file is read by its first line that is not blank, whatever its name; a .brd is always a
// board file of its own format.
TEST(Ipc356, AFileIsKnownByItsFirstLine) {
  const struct {
    const char* name;
    std::string head;
    // Whether the first line that is not blank marks the format. The letters P and C need two
    // blanks after them: "P  JOB X" counts, but "P JOB X" and a bare "C" do not. A record code is
    // enough by itself, as "317" and "999" show, and a line of blanks with a CR is passed over as
    // blank.
    bool ipc;
  } cases[] = {
      {"board.ipc", "P  JOB X\n", true},
      {"board", "C  IPC-D-356 from a CAD tool\n", true},
      {"board.net", "\n   \r\n327GND\n", true},
      {"board.356", "317\n", true},
      {"board.d356", "999\n", true},
      {"board.txt", "089 X0\n", true},
      {"board.ipc", "P JOB X\n", false},
      {"board.ipc", "C\n", false},
      {"board.ipc", "BOARD demo\n0 0\n", false},
      {"board.brd", "P  JOB X\n", false},
      {"BOARD.BRD", "C  a comment\n", false},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string path = dir.Write(c.name, c.head);
    // Compares addresses, so every format that is not this one counts as false, whichever it is.
    EXPECT_EQ(&FormatOf(path) == &Ipc356Format(), c.ipc) << c.name << " " << c.head;
    // A name ending in .brd opens as a board even though its content is not this format, while
    // board.ipc with a foreign first line does not open as one. ends_with minds upper and lower
    // case, so both spellings are asked for.
    EXPECT_EQ(OpensAsBoard(path), c.ipc || std::string(c.name).ends_with(".brd") ||
                                      std::string(c.name).ends_with(".BRD"))
        << c.name;
  }
}

TEST(Ipc356, OneFileHoldsBothSidesInInches) {
  test::TempDir dir;
  const std::string path = dir.Write("board.ipc", LinesOf(kPadAndVia));
  std::unique_ptr<OpenedBoard> board = OpenBoard(path);
  // One entry although there are two sides: the shared file is listed once.
  EXPECT_EQ(board->Files(), std::vector<std::string>{path});
  EXPECT_EQ(board->SideFile(SideKind::Top), path);
  EXPECT_EQ(board->SideFile(SideKind::Bottom), path);
  // ASSERT and not EXPECT, because the next lines dereference the unit and must not run without
  // one.
  ASSERT_TRUE(board->Unit());
  EXPECT_EQ(board->Unit()->name, "in");
  EXPECT_EQ(board->Unit()->millimetres, 25.4);
  // The component pin search finds a pin with its fourth line.
  const FoundPin pin = board->Source(SideKind::Top).Now()->FindPin("u1.1");
  EXPECT_TRUE(pin.found);
  // The name keeps the leading blank that the pin records carry.
  EXPECT_EQ(pin.nameLine, " U1.1");
  EXPECT_EQ(pin.fourth, "327 A01 S0");
  // U1.1 has access A01 and is on the top only, so the bottom must not find it, though both sides
  // come from one file.
  EXPECT_FALSE(board->Source(SideKind::Bottom).Now()->FindPin("U1.1").found);
}

// A changed file is read again at the next question; its new error names its line.
TEST(Ipc356, TheNextQuestionSeesTheFileAsItIsNow) {
  test::TempDir dir;
  const std::string path = dir.Write("board.ipc", LinesOf(kPadAndVia));
  std::unique_ptr<OpenedBoard> board = OpenBoard(path);
  const std::shared_ptr<const SideVersion> before = board->Source(SideKind::Top).Now();
  // With the file unchanged, asking twice must give the same version; this is the counterpart of
  // the check after the rewrite below.
  EXPECT_TRUE(before->SameAs(*board->Source(SideKind::Top).Now()));
  // "327 short" ends long before column 39, so the first thing missing is its access code.
  dir.Write("board.ipc", LinesOf({kPadAndVia[0], kPadAndVia[1], "327 short"}));
  EXPECT_EQ(test::ErrorOf([&] { board->Source(SideKind::Top).Now(); }),
            "A feature record without its access code (columns 39-41)");
  // Valid again, without the via. The same board object must recover from the error without being
  // opened anew.
  dir.Write("board.ipc", LinesOf({kPadAndVia[0], kPadAndVia[1]}));
  const std::shared_ptr<const SideVersion> after = board->Source(SideKind::Top).Now();
  // before is still held here, so the old version stays usable for the comparison after the file
  // has changed twice.
  EXPECT_FALSE(after->SameAs(*before));
  std::vector<std::string> pins;
  after->ForEachPinRun([&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) pins.emplace_back(p.name);
    return true;
  });
  // The via's record is gone from the file, so its pin must be gone too: a list still holding it
  // would come from the old content.
  EXPECT_EQ(pins, std::vector<std::string>{" U1.1"});
}

}  // namespace
}  // namespace zelmora
