#pragma once

// What the benchmarks share: generated board pairs on disk, the search terms picked from them,
// and the viewer and the reference viewer set up on pictures of the program's sizes.

#include <array>
#include <cstdint>
#include <string>

#include "bench/reference.h"
#include "board/viewstate.h"
#include "paint/paintercanvas.h"
#include "search/redraw.h"
#include "tools/boardgen_lib.h"

namespace zelmora::bench {

// The big nets scale with the board: GND has a tenth of a side's pin count over both sides,
// SENSE a hundredth, so the 100k pair has nets of 10,000 and 1,000 pins.
boardgen::Options PairOptions(std::int64_t pins);

struct BenchPair {
  std::int64_t pins = 0;
  std::string board, bottom;  // the two files' paths
  std::uintmax_t boardBytes = 0, bottomBytes = 0;

  std::array<std::string, 3> nails;  // on GND, on a small net, the last nail
  std::int64_t nailNetPins = 0;      // GND's pins
  std::string pin;                   // a top-side pin in the middle of the pin section
  std::array<std::string, 3> parts;  // a bottom part, a top part, the last top part
  std::string net = "SENSE";
  std::int64_t netPins = 0;
  double clickX = 0, clickY = 0;  // board point of a top-side pin on a small net
};

// Generates and writes the pair of `pins` pins a side into `dir`.
BenchPair WriteBenchPair(std::int64_t pins, const std::string& dir);
// The pair of that size, written on first use into a scratch folder removed at exit.
const BenchPair& Pair(std::int64_t pins);
// Another revision of that pair: a pin in a hundred moved by 0.01 in, another in a hundred on
// another net (the nails move with their pins); its board file, written on first use.
const std::string& RevisedPair(std::int64_t pins);
// Writes that revision into `dir`; its board file.
std::string WriteRevisedPair(std::int64_t pins, const std::string& dir);

struct ImplHarness {
  explicit ImplHarness(const BenchPair& p);
  PainterCanvas image1{view::kWidth, view::kHeight}, image2{view::kWidth, view::kHeight},
      image3{view::kWidth, view::kStripHeight}, form8Image1{287, 215}, form8Image2{287, 215};
  Viewer v;
  const BenchPair& pair;
  // The picture pixel of the click point in the top view as fitted.
  std::int32_t ClickX() const;
  std::int32_t ClickY() const;
  void SetSearchTexts();
};

struct RefHarness {
  explicit RefHarness(const BenchPair& p);
  RefViewer v;
  const BenchPair& pair;
  int ClickX() const;
  int ClickY() const;
  void SetSearchTexts();
};

// Empty when both report the same status lines, mode, side and view; else what differs.
std::string Disagreement(const ImplHarness& a, const RefHarness& b);

// Mode 0 leaves the board closed; the others open it and run the search that shows the mode
// (the point query must hit a pin).
void Enter(ImplHarness& h, int mode);
void Enter(RefHarness& h, int mode);

// The redraws timed in each display mode: the plain board, then the overlays of three nails
// (one on GND), a pin, three parts, the SENSE net and a click.
struct RedrawCase {
  const char* name;
  int mode;
};
inline constexpr RedrawCase kRedrawCases[] = {{"Redraw1", 1},    {"Redraw2Nails", 2},
                                              {"Redraw3Pin", 3}, {"Redraw5Parts", 5},
                                              {"Redraw6Net", 6}, {"Redraw7Query", 7}};

// Peak resident memory so far (VmHWM of /proc/self/status), in kB; -1 when unknown.
long PeakMemoryKb();
long CurrentMemoryKb();

}  // namespace zelmora::bench
