/*
 * Prepares what the benchmarks run on. A seeded generator writes a board pair to disk, and search
 * terms that are known to exist are picked from the generated data. Pair and RevisedPair write
 * each size once per process and hand out references to the cached result. The two harnesses then
 * load a pair into the viewer and the reference viewer, Enter brings either one to a display mode
 * through the same steps, and Disagreement compares the states they end in.
 */
#include "bench/fixtures.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "formats/formats.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace zelmora::bench {

// The same pin count has to give the same board each time, because WriteRevisedPair generates it
// again instead of reading the files; hence the fixed seed. The floor of 2 matters for small
// boards: 50 pins give GND 5, and SENSE 2 where the division gives 0.
boardgen::Options PairOptions(std::int64_t pins) {
  boardgen::Options o;
  o.pins = pins;
  o.seed = 1;
  o.nets = {{"GND", std::max<std::int64_t>(2, pins / 10)},
            {"SENSE", std::max<std::int64_t>(2, pins / 100)}};
  return o;
}

BenchPair WriteBenchPair(std::int64_t pins, const std::string& dir) {
  const boardgen::GeneratedPair g = boardgen::Generate(PairOptions(pins));
  boardgen::WritePair(g, dir, "board");
  BenchPair p;
  p.pins = pins;
  p.board = dir + "/board.brd";
  p.bottom = dir + "/jet.CON";
  p.boardBytes = std::filesystem::file_size(p.board);
  p.bottomBytes = std::filesystem::file_size(p.bottom);

  const std::vector<boardgen::Nail>& nails = g.nails;
  // Needs at least one nail; with exactly one, all three texts are the same number.
  p.nails = {std::to_string(nails.front().number), std::to_string(nails[nails.size() / 2].number),
             std::to_string(nails.back().number)};
  // Indices 0 and 1 follow the order of the nets in PairOptions, GND then SENSE; reordering them
  // there would swap these counts.
  p.nailNetPins = g.netPins[0];
  p.netPins = g.netPins[1];

  const std::vector<boardgen::Part>& parts = g.board.parts;
  std::vector<const boardgen::Part*> top, bottom;
  for (const boardgen::Part& part : parts)
    (part.side == boardgen::Layer::Top ? top : bottom).push_back(&part);
  // Both sides must have a part, or the indexing and back() run on an empty vector.
  p.parts = {bottom[bottom.size() / 2]->ref, top[top.size() / 2]->ref, top.back()->ref};

  // The first connected pad from a given part on, optionally on a small net only.
  const auto pinFrom =
      [&](std::size_t i, bool smallNet) -> std::pair<const boardgen::Part*, const boardgen::Pad*> {
    // The scan runs to the end of the top parts without wrapping round. The net is tested for
    // being connected before it is used as an index, and a small net is one of 2 to 8 pins.
    for (; i < top.size(); ++i)
      for (const boardgen::Pad& pad : top[i]->pads)
        if (pad.net >= 0 && (!smallNet || (g.netPins[pad.net] >= 2 && g.netPins[pad.net] <= 8)))
          return {top[i], &pad};
    throw std::logic_error("no pin to pick");
  };
  const auto [pinPart, pinPad] = pinFrom(top.size() / 2, false);
  p.pin = pinPart->ref + "." + pinPad->number;
  const auto [clickPart, clickPad] = pinFrom(top.size() * 3 / 4, true);
  (void)clickPart;
  // Generator coordinates are counted in units of kInch to the inch; the click point is kept in
  // inches.
  p.clickX = static_cast<double>(clickPad->at.x) / boardgen::kInch;
  p.clickY = static_cast<double>(clickPad->at.y) / boardgen::kInch;
  return p;
}

namespace {

// The scratch folder of the pairs; removed when the program ends.
class Scratch {
 public:
  Scratch() {
    std::string t = (std::filesystem::temp_directory_path() / "zelmora-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = t;
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const BenchPair& Pair(std::int64_t pins) {
  static Scratch scratch;
  static std::map<std::int64_t, std::unique_ptr<BenchPair>> pairs;
  // A slot stays null if writing throws, so the next call tries again. Map nodes and the
  // pointed-to pairs don't move, so earlier references survive later insertions.
  auto& slot = pairs[pins];
  if (!slot)
    slot = std::make_unique<BenchPair>(
        WriteBenchPair(pins, scratch.path() + "/" + std::to_string(pins)));
  return *slot;
}

std::string WriteRevisedPair(std::int64_t pins, const std::string& dir) {
  boardgen::Board b = boardgen::GenerateBoard(PairOptions(pins));
  const auto nets = static_cast<std::int32_t>(b.nets.size());
  // Counts connected pads across all parts: numbers 0, 100, 200 are moved and 50, 150, 250 change
  // net, so no pad gets both changes. The modulo wraps the last net to the first.
  std::size_t k = 0;
  for (boardgen::Part& part : b.parts)
    for (boardgen::Pad& pad : part.pads) {
      if (pad.net == boardgen::kNoNet) continue;
      if (k % 100 == 0) pad.at.x += boardgen::kInch / 100;
      if (k % 100 == 50) pad.net = (pad.net + 1) % nets;
      ++k;
    }
  boardgen::WritePair(boardgen::Render(std::move(b)), dir, "board");
  return dir + "/board.brd";
}

const std::string& RevisedPair(std::int64_t pins) {
  // A separate folder from Pair's, since both name the subfolder by pin count and the file
  // board.brd.
  static Scratch scratch;
  static std::map<std::int64_t, std::string> boards;
  std::string& board = boards[pins];
  if (board.empty()) board = WriteRevisedPair(pins, scratch.path() + "/" + std::to_string(pins));
  return board;
}

ImplHarness::ImplHarness(const BenchPair& p) : pair(p) {
  v.board = OpenBoard(p.board);
  // The viewer points at this harness's own canvases, so a copied or moved harness would still
  // draw on the old one's. The pair is held by reference and must outlive it.
  v.pictures = {&image1, &image2, &image3, &form8Image1, &form8Image2};
  v.Image1Visible = true;
}

// Uses the view's current scale and offsets, so the pixel must be asked for again after a zoom.
std::int32_t ImplHarness::ClickX() const {
  return TopMapping(v.vs).RoundedX(pair.clickX);
}
std::int32_t ImplHarness::ClickY() const {
  return TopMapping(v.vs).RoundedY(pair.clickY);
}

void ImplHarness::SetSearchTexts() {
  v.texts.nail = pair.nails;
  v.texts.pin = pair.pin;
  v.texts.parts = pair.parts;
  v.texts.net = pair.net;
}

RefHarness::RefHarness(const BenchPair& p) : pair(p) {
  v.BoardFile = p.board;
  v.BottomFile = p.bottom;
}

int RefHarness::ClickX() const {
  return static_cast<int>(std::nearbyint(pair.clickX * v.vs.Scale + v.vs.TopOffsetX));
}
int RefHarness::ClickY() const {
  // Y is negated because board y grows upward and pixel rows grow downward.
  return static_cast<int>(std::nearbyint(-pair.clickY * v.vs.Scale + v.vs.TopOffsetY));
}

void RefHarness::SetSearchTexts() {
  v.nailTexts = pair.nails;
  v.pinText = pair.pin;
  v.partTexts = pair.parts;
  v.netText = pair.net;
}

// The view numbers are compared exactly, without tolerance. Status lines are compared whole but
// quoted only to 80 characters, so two quotes may look alike when the difference lies further on.
std::string Disagreement(const ImplHarness& a, const RefHarness& b) {
  std::string d;
  for (int k = 0; k < 3; ++k)
    if (a.v.status[k] != b.v.status[k])
      d += "status " + std::to_string(k + 1) + ": \"" + a.v.status[k].substr(0, 80) + "\" vs \"" +
           b.v.status[k].substr(0, 80) + "\"; ";
  if (static_cast<int>(a.v.DisplayMode) != b.v.DisplayMode) d += "mode; ";
  if (a.v.Image1Visible != b.v.Image1Visible) d += "side shown; ";
  const ViewState& x = a.v.vs;
  const RefView& y = b.v.vs;
  if (x.Scale != y.Scale || x.TopOffsetX != y.TopOffsetX || x.TopOffsetY != y.TopOffsetY ||
      x.BottomOffsetX != y.BottomOffsetX || x.BottomOffsetY != y.BottomOffsetY ||
      x.BoxMargin != y.BoxMargin || x.DotRadius != y.DotRadius ||
      x.MagnifierOffsetX != y.MagnifierOffsetX || x.MagnifierOffsetY != y.MagnifierOffsetY)
    d += "view; ";
  if (a.v.magnifier.visible != b.v.MagnifierShown) d += "magnifier; ";
  return d;
}

namespace {
long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}
}  // namespace

// A high-water mark of the whole process: it doesn't fall when memory is freed, so a step's cost
// shows only as a rise over an earlier reading.
long PeakMemoryKb() {
  return StatusKb("VmHWM:");
}
long CurrentMemoryKb() {
  return StatusKb("VmRSS:");
}

void Enter(ImplHarness& h, int mode) {
  if (mode == 0) return;
  // The fit comes before any search, and mode 1 stops there with just the plain board drawn.
  FitAndDraw(h.v);
  h.SetSearchTexts();
  switch (mode) {
    case 2:
      NailSearch(h.v);
      break;
    case 3:
      PinSearch(h.v);
      break;
    case 5:
      PartSearch(h.v);
      break;
    case 6:
      NetSearch(h.v);
      break;
    case 7:
      // At the fit of a board of a million pins the pads have no radius, and no click can hit
      // one: the query is made where the zoom keys first give them one.
      while (h.v.vs.DotRadius < 1 && ZoomIn(h.v.vs)) RedrawView(h.v);
      // The click pixel is computed after the zoom loop, at the scale it ended on. A miss throws,
      // so a benchmark can't go on to time the wrong mode.
      if (!QueryPoint(h.v, SideKind::Top, h.ClickX(), h.ClickY()))
        throw std::runtime_error("the click hits no pin");
      break;
    default:
      break;
  }
}

// Mirrors the other overload step for step; a step changed in one alone would make the two
// viewers' states differ.
void Enter(RefHarness& h, int mode) {
  if (mode == 0) return;
  RefFitAndDraw(h.v);
  h.SetSearchTexts();
  switch (mode) {
    case 2:
      RefNailSearch(h.v);
      break;
    case 3:
      RefPinSearch(h.v);
      break;
    case 5:
      RefPartSearch(h.v);
      break;
    case 6:
      RefNetSearch(h.v);
      break;
    case 7:
      while (h.v.vs.DotRadius < 1 && RefZoomIn(h.v)) RefRedrawView(h.v);  // as the viewer's, above
      if (!RefQueryPoint(h.v, true, h.ClickX(), h.ClickY()))
        throw std::runtime_error("the click hits no pin");
      break;
    default:
      break;
  }
}

}  // namespace zelmora::bench
