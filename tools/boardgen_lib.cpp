/*
 * Builds sample boards and turns them into a pair of text files. GenerateBoard draws modules of
 * parts from one seeded generator, packs them in rows on each side, places them in board
 * coordinates and then connects the pads; DemoBoard places fixed parts and connects them by pin
 * name. Render checks a board, groups its pads by net, picks the nails and makes the text of both
 * sides, which WritePair puts on disk. The sequence of draws from the generator decides the
 * result, so adding, dropping or moving one changes the boards that existing seeds give.
 */
#include "tools/boardgen_lib.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zelmora::boardgen {

namespace {

// A pad that is to get a net; kNoNet pads stay without a pin record.
constexpr std::int32_t kPending = -2;

// The frame every board is laid out in, like converted CAD data: x from 2 inches to the right,
// y negative and falling downwards, so no outline vertex has x = 1 and no pad lies at (3, 3).
constexpr Coord kX0 = 2 * kInch;
constexpr Coord kYTop = -2 * kInch;

// splitmix64: tiny, fast and the same everywhere, unlike the standard distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed odd step and just the returned copy is mixed, so a seed of zero
  // works like the others. Unsigned wraparound is part of the algorithm.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::uint64_t Below(std::uint64_t n) {
    // Scales a 64-bit draw by taking the high half of a 128-bit product: a draw of 2^63 with n =
    // 100 gives 50. It costs exactly one draw, with no loop.
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(Next()) * n) >> 64);
  }
  // Uniform in [lo, hi].
  std::int64_t Range(std::int64_t lo, std::int64_t hi) {
    // lo must not exceed hi, or the unsigned difference wraps to a huge span.
    return lo + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
  }
  bool Percent(unsigned p) { return Below(100) < p; }

 private:
  std::uint64_t state_;
};

// ---------------------------------------------------------------------------------------------
// Footprints: pads about the part's centre, v growing downwards, and the part's box.

struct Footprint {
  std::vector<Pad> pads;  // at = offset (u, v) from the centre
  Coord minU = 0, maxU = 0, minV = 0, maxV = 0;
  bool throughHole = false;
  bool testPoint = false;
};

// Pads ask for a net unless the caller passes kNoNet. ConnectedPads counts that default and
// AssignNets later replaces it.
void AddPad(Footprint& f, std::string number, Coord u, Coord v, const char* kind,
            std::int32_t net = kPending) {
  f.pads.push_back({std::move(number), {u, v}, net, kind});
}

// The box is the pads' extent grown by a courtyard, so every pad lies inside its part box.
void FitBox(Footprint& f, Coord mu, Coord mv) {
  // Needs at least one pad, since the box starts from the first. For Chip0402 the pads at u = -190
  // and 190 with mu = 270 give a box from -460 to 460.
  f.minU = f.maxU = f.pads.front().at.x;
  f.minV = f.maxV = f.pads.front().at.y;
  for (const Pad& p : f.pads) {
    f.minU = std::min(f.minU, p.at.x);
    f.maxU = std::max(f.maxU, p.at.x);
    f.minV = std::min(f.minV, p.at.y);
    f.maxV = std::max(f.maxV, p.at.y);
  }
  f.minU -= mu;
  f.maxU += mu;
  f.minV -= mv;
  f.maxV += mv;
}

// A quarter turn: (u, v) -> (-v, u).
Footprint Rotate(Footprint f) {
  for (Pad& p : f.pads) p.at = {-p.at.y, p.at.x};
  // The new u is -v, so the old v range comes back negated with its ends swapped. All four values
  // are computed before f is overwritten, because the new v range still needs the old minU and
  // maxU.
  const Coord minU = -f.maxV, maxU = -f.minV, minV = f.minU, maxV = f.maxU;
  f.minU = minU;
  f.maxU = maxU;
  f.minV = minV;
  f.maxV = maxV;
  return f;
}

Coord Width(const Footprint& f) {
  return f.maxU - f.minU;
}
Coord Height(const Footprint& f) {
  return f.maxV - f.minV;
}

// Two-pad chips: 0402, 0603 and 0805 by pad offset.
Footprint Chip(Coord offset, Coord mu, Coord mv, const char* kind = "smd roundrect") {
  Footprint f;
  AddPad(f, "1", -offset, 0, kind);
  AddPad(f, "2", offset, 0, kind);
  FitBox(f, mu, mv);
  return f;
}
Footprint Chip0402() {
  return Chip(190, 270, 230);
}
Footprint Chip0603() {
  return Chip(315, 280, 295);
}
Footprint Chip0805() {
  return Chip(375, 300, 380);
}

// Dual rows: pins 1..n/2 down the left, the rest up the right.
Footprint DualRow(int n, Coord pitch, Coord row, const char* kind = "smd rect") {
  Footprint f;
  const int half = n / 2;
  // Centres the column on v = 0; n has to be even. For Soic(8) top is -750, so pins 1 to 4 stand
  // at -750, -250, 250 and 750 on the left, and on the right pin 5 starts at 750 and pin 8 ends at
  // -750, facing pin 1.
  const Coord top = -(pitch * (half - 1)) / 2;
  for (int i = 0; i < half; ++i) AddPad(f, std::to_string(i + 1), -row, top + i * pitch, kind);
  for (int i = 0; i < half; ++i)
    AddPad(f, std::to_string(half + i + 1), row, top + (half - 1 - i) * pitch, kind);
  FitBox(f, 600, 450);
  return f;
}
Footprint Soic(int n) {
  return DualRow(n, 500, 1070);
}
Footprint Tssop(int n) {
  return DualRow(n, 256, 1140);
}

// Four rows, counter-clockwise from pin 1 at the top of the left row.
Footprint Quad(int n, Coord pitch, Coord extra, bool exposedPad) {
  Footprint f;
  const int k = n / 4;
  // n must be a multiple of four. extra sets how far each row stands outside the ends of its
  // neighbours: with 64 pins at pitch 197, len is 2955, half 1477 and, with 770 extra, d is 2247.
  const Coord len = pitch * (k - 1), half = len / 2, d = half + extra;
  int pin = 1;
  for (int i = 0; i < k; ++i) AddPad(f, std::to_string(pin++), -d, -half + i * pitch, "smd rect");
  for (int i = 0; i < k; ++i) AddPad(f, std::to_string(pin++), -half + i * pitch, d, "smd rect");
  for (int i = 0; i < k; ++i) AddPad(f, std::to_string(pin++), d, half - i * pitch, "smd rect");
  for (int i = 0; i < k; ++i) AddPad(f, std::to_string(pin++), half - i * pitch, -d, "smd rect");
  if (exposedPad) AddPad(f, std::to_string(pin), 0, 0, "smd rect");
  FitBox(f, 500, 500);
  return f;
}
Footprint Qfp(int n, Coord pitch) {
  return Quad(n, pitch, 770, false);
}
Footprint Qfn(int n) {
  return Quad(n, 197, 380, true);
}

// Ball rows are lettered without I, O, Q, S, X and Z, then AA, AB and so on.
std::string BallRow(int i) {
  static constexpr char kLetters[] = "ABCDEFGHJKLMNPRTUVWY";
  // The array size counts the closing zero, hence the minus one, leaving 20 letters. Row 19 is Y,
  // row 20 AA and row 33 AP; the scheme holds up to row 419.
  constexpr int kCount = sizeof(kLetters) - 1;
  std::string s;
  if (i >= kCount) s.push_back(kLetters[i / kCount - 1]);
  s.push_back(kLetters[i % kCount]);
  return s;
}

Footprint Bga(int g, Coord pitch) {
  Footprint f;
  f.pads.reserve(static_cast<std::size_t>(g) * g);
  const Coord half = pitch * (g - 1) / 2;
  for (int r = 0; r < g; ++r) {
    const std::string row = BallRow(r);
    for (int c = 0; c < g; ++c)
      AddPad(f, row + std::to_string(c + 1), -half + c * pitch, -half + r * pitch, "smd circle");
  }
  FitBox(f, 500, 500);
  return f;
}

// A pin header, 0.1 inch pitch, columns along u; with two rows pins 1 and 2 share a column.
Footprint Header(int rows, int cols) {
  Footprint f;
  f.throughHole = true;
  const Coord pitch = 1000, half = pitch * (cols - 1) / 2;
  int pin = 1;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      // Numbering goes across the rows first, then to the next column: in a 2 by 5 header pins 1
      // and 2 are at (-2000, -500) and (-2000, 500), pin 3 at (-1000, -500).
      const Coord v = rows == 2 ? (r == 0 ? -pitch / 2 : pitch / 2) : 0;
      AddPad(f, std::to_string(pin), -half + c * pitch, v,
             pin == 1 ? "thru_hole rect" : "thru_hole oval");
      ++pin;
    }
  }
  FitBox(f, 500, 500);
  return f;
}

Footprint TestPoint() {
  Footprint f;
  f.testPoint = true;
  AddPad(f, "1", 0, 0, "smd circle");
  FitBox(f, 400, 400);
  return f;
}

Footprint Sot23() {
  Footprint f;
  AddPad(f, "1", -375, 440, "smd rect");
  AddPad(f, "2", 375, 440, "smd rect");
  AddPad(f, "3", 0, -440, "smd rect");
  FitBox(f, 300, 260);
  return f;
}

Footprint Sot223() {
  Footprint f;
  AddPad(f, "1", -900, 1240, "smd rect");
  AddPad(f, "2", 0, 1240, "smd rect");
  AddPad(f, "3", 900, 1240, "smd rect");
  AddPad(f, "4", 0, -1240, "smd rect");
  FitBox(f, 550, 500);
  return f;
}

Footprint Crystal() {
  Footprint f;
  AddPad(f, "1", -1900, 0, "smd rect");
  AddPad(f, "2", 1900, 0, "smd rect");
  FitBox(f, 700, 900);
  return f;
}

// A hole with no pad number and no net: it adds nothing to the pin counts and gets no pin record,
// but as a through-hole part its position is listed among the pads of both files.
Footprint MountingHole() {
  Footprint f;
  f.throughHole = true;
  AddPad(f, "", 0, 0, "np_thru_hole circle", kNoNet);
  FitBox(f, 800, 800);
  return f;
}

// The footprint placed with its centre at board point (cx, cy).
Part Place(std::string ref, Layer side, const Footprint& f, Coord cx, Coord cy) {
  Part p;
  p.ref = std::move(ref);
  p.side = side;
  p.throughHole = f.throughHole;
  p.testPoint = f.testPoint;
  p.x1 = cx + f.minU;
  p.x2 = cx + f.maxU;
  // Board y grows upwards while v grows downwards, so the lower y of the box comes from maxV. A
  // Sot23 at cy = -50000, with v from -700 to 700, gets y1 = -50700 and y2 = -49300.
  p.y1 = cy - f.maxV;
  p.y2 = cy - f.minV;
  p.pads = f.pads;
  for (Pad& pad : p.pads) pad.at = {cx + pad.at.x, cy - pad.at.y};
  return p;
}

// Reference designators numbered per prefix across the whole board.
class RefCounter {
 public:
  std::string Next(const std::string& prefix) { return prefix + std::to_string(++next_[prefix]); }

 private:
  std::unordered_map<std::string, int> next_;
};

// Pads marked kNoNet are left out. This count is the measure for module sizes and pin budgets.
std::int64_t ConnectedPads(const Footprint& f) {
  return std::count_if(f.pads.begin(), f.pads.end(),
                       [](const Pad& p) { return p.net == kPending; });
}

// ---------------------------------------------------------------------------------------------
// Random boards: modules (an IC with its passives and test points, small clusters) shelf-packed
// in rows, connectors in a strip along the top edge, mounting holes in the corners.

struct Item {
  std::string prefix;
  Footprint fp;
  Coord u = 0, v = 0;  // centre within the module, v downwards
};

// Parts placed from the module's own origin, its top left corner. w and h reach one gap past the
// furthest part, and pins counts the pads that will get a net.
struct Module {
  std::vector<Item> items;
  Coord w = 0, h = 0;
  std::int64_t pins = 0;
};

constexpr Coord kGap = 150;  // between a module's parts and around them

// The size grows to the right and downwards only, so a caller has to keep the part's left and
// upper edges inside by subtracting minU and minV. The pins are counted before fp is moved away.
void AddItem(Module& m, std::string prefix, Footprint fp, Coord u, Coord v) {
  m.w = std::max(m.w, u + fp.maxU + kGap);
  m.h = std::max(m.h, v + fp.maxV + kGap);
  m.pins += ConnectedPads(fp);
  m.items.push_back({std::move(prefix), std::move(fp), u, v});
}

// Parts laid out in a grid of equal cells from (u0, v0).
void AddGrid(Module& m, const std::vector<std::pair<std::string, Footprint>>& parts, Coord u0,
             Coord v0, int columns) {
  if (parts.empty()) return;
  Coord cw = 0, ch = 0;
  for (const auto& [prefix, fp] : parts) {
    cw = std::max(cw, Width(fp) + 100);
    ch = std::max(ch, Height(fp) + 100);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Footprint& fp = parts[i].second;
    // Subtracting minU and minV puts a part's corner, not its centre, on the cell's corner. With
    // four columns part 5 goes to column 1 of row 1, both counted from 0.
    const Coord u = u0 + static_cast<Coord>(i % columns) * cw - fp.minU;
    const Coord v = v0 + static_cast<Coord>(i / columns) * ch - fp.minV;
    AddItem(m, parts[i].first, fp, u, v);
  }
}

// Returns the footprint and writes the matching prefix: 45 % C, 40 % R, 8 % L, the rest D. Three
// draws are made whichever part comes out.
Footprint RandomPassive(Rng& rng, std::string& prefix) {
  const std::uint64_t r = rng.Below(100);
  prefix = r < 45 ? "C" : r < 85 ? "R" : r < 93 ? "L" : "D";
  const std::uint64_t size = rng.Below(100);
  Footprint f = size < 55 ? Chip0402() : size < 90 ? Chip0603() : Chip0805();
  if (prefix == "D") f = Chip(375, 300, 380, "smd rect");
  return rng.Percent(25) ? Rotate(std::move(f)) : f;
}

// Some pads of an IC stay unconnected, as on real boards.
void MarkUnconnected(Rng& rng, Footprint& f) {
  // One draw per pad, with a 3 % chance of losing its net, so an IC's pin count is settled only
  // after this call.
  for (Pad& p : f.pads)
    if (rng.Percent(3)) p.net = kNoNet;
}

Footprint RandomIc(Rng& rng) {
  const std::uint64_t r = rng.Below(100);
  Footprint f;
  if (r < 20) {
    static constexpr int kPins[] = {8, 14, 16};
    // The bound given to Below is the length of the table above it; change both together, here and
    // in the branches below.
    f = Soic(kPins[rng.Below(3)]);
  } else if (r < 36) {
    static constexpr int kPins[] = {14, 16, 20, 24, 28};
    f = Tssop(kPins[rng.Below(5)]);
  } else if (r < 54) {
    static constexpr int kPins[] = {16, 20, 24, 32, 48, 64};
    f = Qfn(kPins[rng.Below(6)]);
  } else if (r < 72) {
    static constexpr int kPins[] = {32, 44, 48, 64, 100, 144};
    const int n = kPins[rng.Below(6)];
    f = Qfp(n, n <= 44 ? 315 : 197);
  } else {
    static constexpr int kSide[] = {8, 10, 12, 16, 20, 24, 28, 34};
    const int g = kSide[rng.Below(8)];
    f = Bga(g, g <= 16 ? 394 : 315);
  }
  MarkUnconnected(rng, f);
  return f;
}

// Two-pin passives and, for an odd count, a test point: exactly `pins` pins.
Module Filler(Rng& rng, std::int64_t pins) {
  Module m;
  std::vector<std::pair<std::string, Footprint>> parts;
  // Five pins become two passives and one test point; a budget of zero gives an empty module.
  // SideModules relies on the exact count to end on its target.
  for (; pins >= 2; pins -= 2) {
    std::string prefix;
    Footprint f = RandomPassive(rng, prefix);
    parts.emplace_back(std::move(prefix), std::move(f));
  }
  if (pins == 1) parts.emplace_back("TP", TestPoint());
  const int columns = std::max(4, static_cast<int>(std::sqrt(static_cast<double>(parts.size()))));
  AddGrid(m, parts, kGap, kGap, columns);
  return m;
}

// Takes no more pins than cap as long as cap is at least 8; RandomModule calls it from 12 up. A
// drawn IC that is too big is redrawn up to 16 times, and then an 8-pin one steps in.
Module IcModule(Rng& rng, std::int64_t cap) {
  Footprint ic = RandomIc(rng);
  for (int tries = 0; ConnectedPads(ic) > cap && tries < 16; ++tries) ic = RandomIc(rng);
  if (ConnectedPads(ic) > cap) {
    ic = Soic(8);
    MarkUnconnected(rng, ic);
  }
  Module m;
  const Coord icW = Width(ic), icH = Height(ic);
  const std::int64_t icPins = ConnectedPads(ic);
  AddItem(m, "U", ic, kGap - ic.minU, kGap - ic.minV);

  // Decoupling and pull-ups in rows under the IC.
  std::int64_t left = cap - icPins;
  const std::int64_t want =
      rng.Range(std::max<std::int64_t>(1, icPins / 10), std::max<std::int64_t>(2, icPins / 5));
  // Each passive costs two pins, hence left / 2. An IC with 97 connected pins wants 9 to 19 of
  // them, and 40 is the limit for very large ones.
  const std::int64_t passives = std::min({want, left / 2, std::int64_t{40}});
  std::vector<std::pair<std::string, Footprint>> parts;
  for (std::int64_t i = 0; i < passives; ++i) {
    std::string prefix;
    Footprint f = RandomPassive(rng, prefix);
    parts.emplace_back(std::move(prefix), std::move(f));
  }
  left -= 2 * passives;
  const int columns = std::max<int>(3, static_cast<int>(icW / 1300));
  AddGrid(m, parts, kGap, kGap + icH + kGap, columns);

  // Test points in a column beside the IC.
  const std::int64_t tps = std::min<std::int64_t>(rng.Range(0, 2), left);
  for (std::int64_t i = 0; i < tps; ++i) {
    const Footprint tp = TestPoint();
    AddItem(m, "TP", tp, kGap + icW + kGap - tp.minU, kGap + i * (Height(tp) + 150) - tp.minV);
  }
  return m;
}

// Takes no cap: the largest result, an array of 16 passives, has 32 pins, and RandomModule checks
// the size afterwards.
Module ClusterModule(Rng& rng) {
  Module m;
  std::vector<std::pair<std::string, Footprint>> parts;
  const std::uint64_t kind = rng.Below(3);
  if (kind == 0) {  // a transistor stage
    parts.emplace_back("Q", Sot23());
    parts.emplace_back("R", Chip0603());
    parts.emplace_back("R", Chip0603());
    parts.emplace_back("C", Chip0603());
    if (rng.Percent(50)) parts.emplace_back("D", Chip(375, 300, 380, "smd rect"));
  } else if (kind == 1) {  // a crystal with its load capacitors
    parts.emplace_back("Y", Crystal());
    parts.emplace_back("C", Chip0402());
    parts.emplace_back("C", Chip0402());
  } else {  // a passive array
    const std::int64_t n = rng.Range(4, 16);
    for (std::int64_t i = 0; i < n; ++i) {
      std::string prefix;
      Footprint f = RandomPassive(rng, prefix);
      parts.emplace_back(std::move(prefix), std::move(f));
    }
  }
  AddGrid(m, parts, kGap, kGap, 4);
  return m;
}

// Each path stays within cap, and below 12 the filler uses it up exactly. A cluster that turns out
// too big is dropped and its place filled with passives; its draws are spent all the same.
Module RandomModule(Rng& rng, std::int64_t cap) {
  if (cap < 12) return Filler(rng, cap);
  if (rng.Percent(72)) return IcModule(rng, cap);
  Module m = ClusterModule(rng);
  return m.pins <= cap ? m : Filler(rng, cap);
}

// Each module gets what is left as its cap, so used never passes target, and the exact filler
// makes it end there. With 10 pins left, for instance, Filler makes five passives and the loop
// ends.
std::vector<Module> SideModules(Rng& rng, std::int64_t target) {
  std::vector<Module> modules;
  for (std::int64_t used = 0; used < target;) {
    modules.push_back(RandomModule(rng, target - used));
    used += modules.back().pins;
  }
  return modules;
}

std::vector<Module> Connectors(Rng& rng, std::int64_t target) {
  static constexpr int kPins[] = {4, 6, 8, 10, 14, 16, 20, 26, 34, 40};
  std::vector<Module> modules;
  // A single pin left over is not placed; GenerateBoard counts the pins really made and gives the
  // difference to the sides.
  for (std::int64_t used = 0; target - used >= 2;) {
    const int pins = static_cast<int>(std::min<std::int64_t>(kPins[rng.Below(10)], target - used));
    // Two rows need an even count of six or more: 10 pins become 2 by 5, while 4 or 7 stay in one
    // row.
    const int rows = pins >= 6 && pins % 2 == 0 ? 2 : 1;
    Module m;
    const Footprint f = Header(rows, pins / rows);
    AddItem(m, "J", f, kGap - f.minU, kGap - f.minV);
    used += m.pins;
    modules.push_back(std::move(m));
  }
  return modules;
}

// Points into a vector of modules, which has to stay alive and unchanged until the parts are
// emitted.
struct Placed {
  const Module* module;
  Coord u, v;
};

// Rows of modules, left to right, from v0; returns the lowest v used.
Coord ShelfPack(const std::vector<Module>& modules, Coord width, Coord v0,
                std::vector<Placed>& out) {
  Coord u = 0, v = v0, rowH = 0;
  for (const Module& m : modules) {
    // The test for u > 0 keeps a module wider than the row from opening an empty row before
    // itself.
    if (u > 0 && u + m.w > width) {
      v += rowH;
      u = 0;
      rowH = 0;
    }
    out.push_back({&m, u, v});
    u += m.w;
    rowH = std::max(rowH, m.h);
  }
  // The last row is still open and has to be added. Without modules this returns v0, so an absent
  // connector strip takes no height.
  return v + rowH;
}

double Area(const std::vector<Module>& modules) {
  double a = 0;
  for (const Module& m : modules) a += static_cast<double>(m.w) * static_cast<double>(m.h);
  return a;
}

Coord MaxWidth(const std::vector<Module>& modules) {
  Coord w = 0;
  for (const Module& m : modules) w = std::max(w, m.w);
  return w;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsMarker(std::string_view s) {
  return s.size() == 7 && s[0] >= '0' && s[0] <= '9' && s[1] == ' ' && s[2] == s[0] &&
         s[3] == ' ' && s[4] == s[0] && s[5] == ' ' && s[6] == s[0];
}

// Names the readers can tell from every other line: no control bytes, no leading blank (pin
// lines start with one), not a marker and not a bare number (nail lines are numbers).
void CheckName(std::string_view name, const char* what) {
  // Throws, so later checks can build on earlier ones: front() is reached only for a name that is
  // not empty.
  const auto fail = [&](const char* why) {
    throw std::invalid_argument(std::string(what) + " \"" + std::string(name) + "\" " + why);
  };
  if (name.empty()) fail("is empty");
  // As unsigned char the bytes above 127 pass; as signed char they would count as below 32.
  for (unsigned char c : name)
    if (c < 32 || c == 127) fail("holds a control character");
  if (name.front() == ' ') fail("starts with a blank");
  if (IsMarker(name)) fail("is a section marker");
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    fail("is a number");
}

// Works on a flat list of the waiting pads. Requested and power nets take random pads from the
// whole board, signal nets share out the rest in runs, then names are made and the ids written
// back. Parts must be complete and have their final designators before the call, since pointers
// into b.parts are held and signal names quote designators.
void AssignNets(Board& b, const Options& o, Rng& rng) {
  std::vector<Pad*> pads;
  std::vector<const Part*> owner;
  for (Part& part : b.parts)
    for (Pad& pad : part.pads)
      if (pad.net == kPending) {
        pads.push_back(&pad);
        owner.push_back(&part);
      }
  const std::size_t total = pads.size();

  // Nets of fixed size, spread over the whole board.
  std::vector<NetRequest> global;
  // Holds lower-case names, so GND and gnd clash. Each name that goes to the board is entered
  // here, which keeps them distinct.
  std::unordered_set<std::string> names;
  std::int64_t globalPins = 0;
  for (const NetRequest& r : o.nets) {
    CheckName(r.name, "net name");
    if (r.pins < 1) throw std::invalid_argument("net " + r.name + " needs at least one pin");
    if (!names.insert(Lower(r.name)).second)
      throw std::invalid_argument("net " + r.name + " is asked for twice");
    global.push_back(r);
    globalPins += r.pins;
  }
  // Checked before drawing: below, total - k must stay above zero for each pad taken.
  if (globalPins > static_cast<std::int64_t>(total))
    throw std::invalid_argument("the nets asked for need " + std::to_string(globalPins) +
                                " pins; the board has " + std::to_string(total));
  static constexpr std::pair<const char*, double> kPower[] = {
      {"GND", 0.08}, {"+3V3", 0.04}, {"VCC", 0.02}, {"+1V8", 0.015}, {"+5V", 0.01}};
  for (const auto& [name, share] : kPower) {
    // Shares round down and a net under two pins is skipped: 20 pads give GND 1.6, so none. A
    // power net also gives way if its name was requested or the pads would run out.
    const auto pins = static_cast<std::int64_t>(static_cast<double>(total) * share);
    if (pins < 2 || globalPins + pins > static_cast<std::int64_t>(total)) continue;
    if (!names.insert(Lower(name)).second) continue;
    global.push_back({name, pins});
    globalPins += pins;
  }

  std::vector<std::int32_t> netOf(total, kPending);
  std::vector<std::uint32_t> perm(total);
  std::iota(perm.begin(), perm.end(), 0u);
  std::size_t k = 0;
  for (std::size_t n = 0; n < global.size(); ++n) {
    for (std::int64_t i = 0; i < global[n].pins; ++i, ++k) {
      // A partial shuffle: the pad drawn from positions k and up is swapped into place k, so the
      // first k entries are the pads already taken and no pad is drawn twice.
      std::swap(perm[k], perm[k + rng.Below(total - k)]);
      netOf[perm[k]] = static_cast<std::int32_t>(n);
    }
  }

  // Signal nets on the other pads, mostly small and local: consecutive pads belong to nearby
  // parts, and a shuffle within short windows spreads a net over a few of them.
  std::vector<std::uint32_t> rest;
  rest.reserve(total - k);
  // Scanning in pad order, not in the order of perm, keeps neighbouring pads next to each other
  // for the runs of signal nets.
  for (std::uint32_t i = 0; i < total; ++i)
    if (netOf[i] == kPending) rest.push_back(i);
  std::vector<std::int32_t> ids(rest.size());
  auto next = static_cast<std::int32_t>(global.size());
  for (std::size_t i = 0; i < ids.size();) {
    const std::uint64_t r = rng.Below(100);
    // Nearly half of the nets get two pads, 3 % a single one and 5 % between 9 and 32. The last
    // net may end short when the pads run out, but it holds at least one.
    const std::int64_t size = r < 3    ? 1
                              : r < 48 ? 2
                              : r < 68 ? 3
                              : r < 80 ? 4
                              : r < 95 ? rng.Range(5, 8)
                                       : rng.Range(9, 32);
    for (std::int64_t j = 0; j < size && i < ids.size(); ++j) ids[i++] = next;
    ++next;
  }
  constexpr std::size_t kWindow = 32;
  for (std::size_t start = 0; start < ids.size(); start += kWindow) {
    const std::size_t len = std::min(kWindow, ids.size() - start);
    for (std::size_t i = len; i > 1; --i) std::swap(ids[start + i - 1], ids[start + rng.Below(i)]);
  }
  for (std::size_t i = 0; i < rest.size(); ++i) netOf[rest[i]] = ids[i];

  // Names: the fixed nets as asked, signals in the styles of converted CAD data.
  for (const NetRequest& r : global) b.nets.push_back(r.name);
  // The lowest pad index of each net, with UINT32_MAX for none yet. Each net has a pad by now, so
  // the names below can read first[n] without a check.
  std::vector<std::uint32_t> first(static_cast<std::size_t>(next), UINT32_MAX);
  for (std::uint32_t i = 0; i < total; ++i)
    if (first[netOf[i]] == UINT32_MAX) first[netOf[i]] = i;
  static constexpr const char* kSheets[] = {"CPU", "DDR", "USB", "ETH", "PWR",
                                            "IO",  "ADC", "CLK", "CAN", "SPI"};
  static constexpr const char* kSignals[] = {"GPIO", "DQ",    "ADDR", "DATA", "CTRL",
                                             "SIG",  "SENSE", "EN",   "INT",  "CS"};
  for (auto n = static_cast<std::size_t>(global.size()); n < first.size(); ++n) {
    std::string name;
    if (rng.Percent(40)) {
      const std::uint32_t p = first[n];
      name = "Net-(" + owner[p]->ref + "-Pad" + pads[p]->number + ")";
    } else {
      name = std::string("/") + kSheets[rng.Below(10)] + "/" + kSignals[rng.Below(10)] +
             std::to_string(n - global.size() + 1);
    }
    // A taken name grows by _2 and, if that is taken too, by _3: X becomes X_2 and then X_2_3.
    // insert both tests and records the name.
    for (int dup = 2; !names.insert(Lower(name)).second; ++dup) {
      name += '_';
      name += std::to_string(dup);
    }
    // Pushed in id order, so the index in b.nets is the id the pads carry.
    b.nets.push_back(std::move(name));
  }
  for (std::size_t i = 0; i < total; ++i) pads[i]->net = netOf[i];
}

// A rectangle with its corners cut off.
std::vector<Point> ChamferedOutline(Coord x0, Coord yTop, Coord w, Coord h, Coord c) {
  // y falls towards the bottom edge. The first vertex is repeated at the end to close the outline,
  // and c has to stay below half of either side.
  const Coord x1 = x0 + w, yBot = yTop - h;
  return {{x0 + c, yTop}, {x1 - c, yTop}, {x1, yTop - c}, {x1, yBot + c}, {x1 - c, yBot},
          {x0 + c, yBot}, {x0, yBot + c}, {x0, yTop - c}, {x0 + c, yTop}};
}

// ---------------------------------------------------------------------------------------------
// Output.

void AppendCoord(std::string& s, Coord v) {
  char buf[32];
  char* p = buf;
  // Negating in unsigned arithmetic also works for the lowest Coord, which has no positive
  // counterpart.
  std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (v < 0) *p++ = '-';
  p = std::to_chars(p, buf + sizeof buf, a / kInch).ptr;
  std::uint64_t frac = a % kInch;
  if (frac != 0) {
    *p++ = '.';
    // Trailing zeros are dropped and leading ones kept, without floating point: 25300 has frac
    // 5300, cut to 53 with two digits, and gives 2.53; 20050 ends as 5 with three digits and gives
    // 2.005.
    int digits = 4;
    while (frac % 10 == 0) {
      frac /= 10;
      --digits;
    }
    for (int i = digits - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    p += digits;
  }
  s.append(buf, p);
}

void AppendPoint(std::string& s, Point p) {
  AppendCoord(s, p.x);
  s.push_back(' ');
  AppendCoord(s, p.y);
  s.push_back('\n');
}

void AppendLine(std::string& s, std::string_view line) {
  s.append(line);
  s.push_back('\n');
}

void AppendPinName(std::string& s, const Part& part, const Pad& pad) {
  s.append(part.ref);
  s.push_back('.');
  s.append(pad.number);
}

// Through-hole pads belong to both files. Render uses this for pads and pins, while a part's box
// goes by side alone and appears once.
bool InFile(const Part& p, Layer file) {
  return p.side == file || p.throughHole;
}

// Refuses what would make the text ambiguous, before a byte is rendered. The marker 1 1 1 1 starts
// like a vertex with x = 1, and 3 3 3 3 like a pad at (3, 3), so the board may hold neither.
void Validate(const Board& b) {
  const auto fail = [](const std::string& why) { throw std::invalid_argument(why); };
  if (b.outline.size() < 2) fail("the outline needs at least two points");
  for (const Point& p : b.outline)
    if (p.x == kInch) fail("an outline vertex has x = 1, which ends the outline early");
  if (b.header.find_first_of("\n\r\x1a") != std::string::npos) fail("bad header line");
  for (const std::string& n : b.nets) CheckName(n, "net name");
  for (const Part& part : b.parts) {
    CheckName(part.ref, "part name");
    // Pins are written as part.pin, so a dot in the part name would blur where the pin starts.
    if (part.ref.find('.') != std::string::npos) fail("part name " + part.ref + " holds a '.'");
    if (part.x1 > part.x2 || part.y1 > part.y2) fail("part " + part.ref + " has an empty box");
    for (const Pad& pad : part.pads) {
      if (pad.at.x == 3 * kInch && pad.at.y == 3 * kInch)
        fail("a pad of " + part.ref + " lies at (3, 3), which ends the pad list early");
      if (pad.net >= static_cast<std::int32_t>(b.nets.size()) || pad.net < kNoNet)
        fail("a pad of " + part.ref + " has no valid net");
      if (pad.number.find_first_of("\n\r\x1a") != std::string::npos)
        fail("bad pad number on " + part.ref);
    }
  }
}

}  // namespace

std::string FormatCoord(Coord v) {
  std::string s;
  AppendCoord(s, v);
  return s;
}

Board GenerateBoard(const Options& o) {
  if (o.pins < 1) throw std::invalid_argument("--pins must be at least 1");
  if (o.pins > 20'000'000) throw std::invalid_argument("--pins must be at most 20000000");
  Rng rng(o.seed);
  Board b;
  b.name = "boardgen-" + std::to_string(o.pins) + "-" + std::to_string(o.seed);
  b.header = "BOARD " + b.name + " synthetic fixture board (zelmora boardgen, seed " +
             std::to_string(o.seed) + ", " + std::to_string(o.pins) + " pins a side)";

  // Through-hole connector pins count in both files.
  const std::vector<Module> connectors = Connectors(rng, o.pins >= 40 ? o.pins * 3 / 100 : 0);
  std::int64_t thPins = 0;
  for (const Module& m : connectors) thPins += m.pins;
  // The connector pins appear in both files, so each side makes up the rest: with 30 of them and
  // 1000 asked for, each side gets 970 of its own.
  const std::vector<Module> top = SideModules(rng, o.pins - thPins);
  const std::vector<Module> bottom = SideModules(rng, o.pins - thPins);

  // Shelves of modules of falling height pack densely; the width is then adjusted until the
  // board comes out about 3 : 2.
  const auto tallestFirst = [](std::vector<Module> v) {
    // Stable, so modules of equal height keep their drawn order and the result does not depend on
    // the library's sort.
    std::stable_sort(v.begin(), v.end(),
                     [](const Module& a, const Module& b) { return a.h > b.h; });
    return v;
  };
  // Placed entries point into these two vectors and into connectors, so they have to last until
  // both emit calls are done.
  const std::vector<Module> topSorted = tallestFirst(top), bottomSorted = tallestFirst(bottom);
  constexpr Coord kMargin = 3500;  // outline to the parts, room for the mounting holes
  const Coord minWidth =
      std::max({MaxWidth(top), MaxWidth(bottom), MaxWidth(connectors), 4 * kInch - 2 * kMargin});
  std::vector<Placed> topPlaced, bottomPlaced;
  // For a board of 3 : 2 the width squared is 1.5 times the area, here that of the fuller side.
  Coord width = std::max(
      minWidth,
      static_cast<Coord>(std::sqrt(std::max(Area(top) + Area(connectors), Area(bottom)) * 1.5)));
  Coord strip = 0, topUsed = 0, bottomUsed = 0;
  for (int round = 0;; ++round) {
    topPlaced.clear();
    bottomPlaced.clear();
    // Connectors go first and share one list with the top modules. The bottom also starts below
    // strip, because the connector pins come through the board there.
    strip = ShelfPack(connectors, width, 0, topPlaced);
    topUsed = ShelfPack(topSorted, width, strip, topPlaced);
    bottomUsed = ShelfPack(bottomSorted, width, strip, bottomPlaced);
    const double used = static_cast<double>(std::max(topUsed, bottomUsed));
    const Coord better =
        std::max(minWidth, static_cast<Coord>(std::sqrt(static_cast<double>(width) * used * 1.5)));
    // Stops after seven packings or once the change is below 2 %. The break comes before width
    // changes, so the placed lists, the used heights and width still belong together.
    if (round == 6 || std::abs(better - width) * 50 < width) break;
    width = better;
  }
  const Coord boardW = width + 2 * kMargin;
  Coord boardH = std::max(std::max(topUsed, bottomUsed) + 2 * kMargin, Coord{25000});
  if (boardH == boardW) boardH += 100;  // a square box has no fit of its own

  RefCounter refs;
  const auto emit = [&](const std::vector<Placed>& placed, Layer side) {
    for (const Placed& pl : placed)
      for (const Item& it : pl.module->items)
        b.parts.push_back(Place(refs.Next(it.prefix), side, it.fp, kX0 + kMargin + pl.u + it.u,
                                kYTop - (kMargin + pl.v + it.v)));
  };
  emit(topPlaced, Layer::Top);
  // A hole's box reaches 800 units from its centre, that is to 2800 from the edge, which stays
  // inside the 3500 margin and clear of the parts.
  const Coord inset = 2000;
  const Point holes[] = {{kX0 + inset, kYTop - inset},
                         {kX0 + boardW - inset, kYTop - inset},
                         {kX0 + boardW - inset, kYTop - boardH + inset},
                         {kX0 + inset, kYTop - boardH + inset}};
  for (const Point& h : holes)
    b.parts.push_back(Place(refs.Next("H"), Layer::Top, MountingHole(), h.x, h.y));
  emit(bottomPlaced, Layer::Bottom);

  b.outline = ChamferedOutline(kX0, kYTop, boardW, boardH, 1500);
  AssignNets(b, o, rng);
  return b;
}

// Takes the board by value and hands it back in the result, moved at the very end, since both
// sides are rendered from it.
GeneratedPair Render(Board board) {
  Validate(board);
  GeneratedPair out;
  const std::size_t nets = board.nets.size();

  // The pads of each net in board order: offsets into one array.
  struct PadRef {
    std::uint32_t part, pad;
  };
  // Pad counts go one slot late and are then summed up, so net n owns byNet from start[n] up to,
  // but not including, start[n + 1]. Nets with 2, 0 and 3 pads give start 0, 2, 2, 5.
  std::vector<std::size_t> start(nets + 1, 0);
  for (const Part& part : board.parts)
    for (const Pad& pad : part.pads)
      if (pad.net >= 0) ++start[static_cast<std::size_t>(pad.net) + 1];
  for (std::size_t n = 0; n < nets; ++n) start[n + 1] += start[n];
  std::vector<PadRef> byNet(start[nets]);
  {
    // A moving copy of the starts, so start itself keeps the bounds.
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < board.parts.size(); ++i)
      for (std::uint32_t j = 0; j < board.parts[i].pads.size(); ++j)
        if (const std::int32_t net = board.parts[i].pads[j].net; net >= 0)
          byNet[fill[static_cast<std::size_t>(net)]++] = {i, j};
  }
  out.netPins.resize(nets);
  for (std::size_t n = 0; n < nets; ++n)
    out.netPins[n] = static_cast<std::int64_t>(start[n + 1] - start[n]);

  // One nail per net of two or more pins.
  for (std::size_t n = 0; n < nets; ++n) {
    if (start[n + 1] - start[n] < 2) continue;
    const PadRef* chosen = nullptr;
    // A test point wins, then a through-hole pad, then the net's first pad. Each search stops at
    // its first hit, and the second is skipped once chosen is set.
    for (std::size_t i = start[n]; i < start[n + 1] && !chosen; ++i)
      if (board.parts[byNet[i].part].testPoint) chosen = &byNet[i];
    for (std::size_t i = start[n]; i < start[n + 1] && !chosen; ++i)
      if (board.parts[byNet[i].part].throughHole) chosen = &byNet[i];
    if (!chosen) chosen = &byNet[start[n]];
    const Part& part = board.parts[chosen->part];
    const Pad& pad = part.pads[chosen->pad];
    Nail nail;
    // The net's index plus one, so the numbers have gaps where a net has fewer than two pins.
    nail.number = static_cast<std::int64_t>(n) + 1;
    nail.net = static_cast<std::int32_t>(n);
    // A through-hole pad reaches both sides; its nail goes to the bottom file even if the part
    // sits on top.
    nail.file = part.throughHole ? Layer::Bottom : part.side;
    nail.at = pad.at;
    nail.label =
        "P" + std::to_string(nail.number) + " " + part.ref + "." + pad.number + " " + board.nets[n];
    if (nail.label.size() > 29) nail.label.resize(29);
    out.nails.push_back(std::move(nail));
  }

  const auto render = [&](Layer file, FileCounts& c) {
    std::string s;
    s.reserve(board.parts.size() * 64 + start[nets] * 96 + nets * 96 + 4096);
    AppendLine(s, board.header);
    for (const Point& p : board.outline) AppendPoint(s, p);
    c.outlinePoints = board.outline.size();
    AppendLine(s, "1 1 1 1");
    for (const Part& part : board.parts) {
      // By side, not by InFile: a through-hole part has its box in one file while its pads are in
      // both.
      if (part.side != file) continue;
      AppendLine(s, part.ref);
      AppendCoord(s, part.x1);
      s.push_back(' ');
      AppendCoord(s, part.x2);
      s.push_back(' ');
      AppendCoord(s, part.y1);
      s.push_back(' ');
      AppendCoord(s, part.y2);
      s.push_back('\n');
      ++c.parts;
    }
    AppendLine(s, "2 2 2 2");
    for (const Part& part : board.parts) {
      if (!InFile(part, file)) continue;
      for (const Pad& pad : part.pads) AppendPoint(s, pad.at);
      c.pads += part.pads.size();
    }
    AppendLine(s, "3 3 3 3");
    for (const Part& part : board.parts) {
      if (!InFile(part, file)) continue;
      for (const Pad& pad : part.pads) {
        if (pad.net < 0) continue;
        s.push_back(' ');
        AppendPinName(s, part, pad);
        s.push_back('\n');
        AppendPoint(s, pad.at);
        AppendLine(s, board.nets[static_cast<std::size_t>(pad.net)]);
        AppendLine(s, pad.kind);
        ++c.pins;
      }
    }
    AppendLine(s, "4 4 4 4");
    for (const Nail& nail : out.nails) {
      if (nail.file != file) continue;
      AppendLine(s, std::to_string(nail.number));
      AppendPoint(s, nail.at);
      AppendLine(s, board.nets[static_cast<std::size_t>(nail.net)]);
      AppendLine(s, nail.label);
      ++c.nails;
    }
    AppendLine(s, "5 5 5 5");
    // Written once, in the top file, though the pins named come from both sides.
    if (file == Layer::Top) {
      for (std::size_t n = 0; n < nets; ++n) {
        if (start[n + 1] == start[n]) continue;
        AppendLine(s, std::string_view(board.nets[n]).substr(0, 20));
        s.append("PINS ").append(std::to_string(start[n + 1] - start[n])).push_back('\n');
        for (std::size_t i = start[n]; i < start[n + 1]; ++i) {
          const Part& part = board.parts[byNet[i].part];
          AppendPinName(s, part, part.pads[byNet[i].pad]);
          // Eight pins to a line, with the line also ended after the last pin: ten pins make lines
          // of eight and two. The newline after the loop then leaves a blank line behind each net.
          s.push_back((i - start[n]) % 8 == 7 || i + 1 == start[n + 1] ? '\n' : ' ');
        }
        s.push_back('\n');
        ++c.netInfo;
      }
    }
    return s;
  };
  out.top = render(Layer::Top, out.topCounts);
  out.bottom = render(Layer::Bottom, out.bottomCounts);
  out.board = std::move(board);
  return out;
}

// No generator here: parts, positions and nets are fixed. Parts come first, then the pin table,
// then the nets, and each step needs the one before. Pins that no net names stay unconnected.
Board DemoBoard() {
  Board b;
  b.name = "fixture-demo";
  b.header =
      "BOARD fixture-demo Zelmora sample fixture board rev A (MCU, SPI flash, driver, EEPROM)";
  // Rounds, because a product such as 2.95 * kInch may fall just below the whole number and a
  // plain cast would cut it.
  const auto in = [](double inches) { return static_cast<Coord>(std::llround(inches * kInch)); };
  // (u, v): inches from the board's top-left corner, v downwards.
  const auto at = [&](double u, double v) { return Point{kX0 + in(u), kYTop - in(v)}; };

  // Corner cuts and a keying notch in the lower edge.
  static constexpr double kOutline[][2] = {{0.15, 0},   {4.85, 0},    {5.0, 0.15},  {5.0, 3.4},
                                           {2.95, 3.4}, {2.95, 2.85}, {2.05, 2.85}, {2.05, 3.4},
                                           {0.3, 3.4},  {0, 3.1},     {0, 0.15},    {0.15, 0}};
  for (const auto& p : kOutline) b.outline.push_back(at(p[0], p[1]));

  const auto add = [&](const char* ref, Layer side, Footprint f, double u, double v) {
    for (Pad& p : f.pads) p.net = kNoNet;  // the nets below connect them
    const Point c = at(u, v);
    b.parts.push_back(Place(ref, side, f, c.x, c.y));
  };
  constexpr Layer T = Layer::Top, B = Layer::Bottom;
  add("U1", T, Qfp(64, 197), 1.55, 1.55);          // microcontroller
  add("U2", T, Soic(8), 3.1, 0.9);                 // SPI flash
  add("U3", T, Sot223(), 3.5, 2.5);                // 3.3 V regulator
  add("U4", T, Soic(16), 3.8, 1.7);                // output driver
  add("J1", T, Rotate(Header(2, 5)), 0.45, 1.6);   // debug
  add("J2", T, Rotate(Header(2, 8)), 4.55, 1.75);  // outputs
  add("J3", T, Header(1, 6), 1.75, 0.5);           // serial
  add("J4", T, Header(1, 3), 4.1, 2.95);           // supply
  add("J5", T, Rotate(Header(2, 6)), 2.5, 1.55);   // expansion
  add("Y1", T, Crystal(), 1.2, 2.45);
  add("C1", T, Chip0603(), 1.55, 1.12);
  add("C2", T, Rotate(Chip0603()), 1.98, 1.55);
  add("C3", T, Chip0603(), 1.55, 1.98);
  add("C4", T, Rotate(Chip0603()), 1.12, 1.55);
  add("C5", T, Chip0603(), 1.01, 2.7);
  add("C6", T, Chip0603(), 1.39, 2.7);
  add("C7", T, Chip0603(), 0.95, 1.1);
  add("C8", T, Chip0603(), 3.1, 0.6);
  add("C9", T, Chip0603(), 3.8, 1.3);
  add("C10", T, Rotate(Chip0805()), 3.9, 2.5);
  add("R1", T, Chip0603(), 0.95, 0.95);
  add("R2", T, Chip0603(), 1.95, 2.45);
  add("R3", T, Chip0603(), 3.55, 0.8);
  add("R4", T, Chip0603(), 3.2, 1.45);
  add("R5", T, Chip0603(), 3.2, 1.6);
  add("R6", T, Chip0603(), 3.2, 1.75);
  add("R7", T, Chip0603(), 3.2, 1.9);
  add("R8", T, Chip0603(), 4.3, 0.85);
  add("D1", T, Chip0805(), 4.3, 0.65);
  add("TP1", T, TestPoint(), 2.3, 0.95);
  add("TP2", T, TestPoint(), 2.3, 2.6);
  add("H1", T, MountingHole(), 0.3, 0.35);
  add("H2", T, MountingHole(), 4.7, 0.35);
  add("H3", T, MountingHole(), 4.7, 3.05);
  add("U5", B, Soic(8), 3.1, 1.65);  // I2C EEPROM
  add("C11", B, Chip0805(), 3.5, 2.9);
  add("C12", B, Chip0603(), 3.1, 1.35);
  add("C13", B, Chip0603(), 1.55, 1.55);
  add("R9", B, Chip0603(), 3.6, 1.55);
  add("R10", B, Chip0603(), 3.6, 1.75);
  add("R11", B, Chip0603(), 3.6, 2.35);
  add("Q1", B, Sot23(), 4.0, 2.35);
  add("TP3", B, TestPoint(), 0.95, 2.1);
  add("TP4", B, TestPoint(), 1.25, 2.1);
  add("TP5", B, TestPoint(), 2.0, 2.1);
  add("TP6", B, TestPoint(), 2.2, 1.0);
  add("TP7", B, TestPoint(), 0.85, 1.3);
  add("TP8", B, TestPoint(), 0.85, 1.75);

  // Built after the last add, because adding parts can relocate what the pointers refer to.
  std::unordered_map<std::string, Pad*> pins;
  for (Part& part : b.parts)
    for (Pad& pad : part.pads) pins[part.ref + "." + pad.number] = &pad;
  // Joins a list of pins, parted by single blanks, to a new net. An unknown pin, or one that
  // already has a net, throws, so a pin belongs to one net at most.
  const auto net = [&](std::string name, std::string_view list) {
    const auto id = static_cast<std::int32_t>(b.nets.size());
    b.nets.push_back(std::move(name));
    while (!list.empty()) {
      const std::size_t cut = std::min(list.find(' '), list.size());
      const auto it = pins.find(std::string(list.substr(0, cut)));
      if (it == pins.end() || it->second->net != kNoNet)
        throw std::logic_error("demo net " + b.nets.back() + ": bad pin " +
                               std::string(list.substr(0, cut)));
      it->second->net = id;
      list.remove_prefix(std::min(cut + 1, list.size()));
    }
  };
  net("GND",
      "U1.12 U1.18 U1.31 U1.47 U1.63 U2.4 U3.1 U4.8 J1.3 J1.5 J1.9 J2.13 J2.14 J2.15 J2.16 J3.1 "
      "J4.2 J4.3 J5.2 J5.10 J5.12 C1.2 C2.2 C3.2 C4.2 C5.2 C6.2 C7.2 C8.2 C9.2 C10.2 R2.2 D1.2 "
      "U5.1 U5.2 U5.3 U5.4 U5.7 C11.2 C12.2 C13.2 Q1.2 TP3.1");
  net("+3V3",
      "U1.1 U1.13 U1.19 U1.32 U1.48 U1.64 U2.3 U2.7 U2.8 U3.2 U3.4 J1.1 J5.1 J5.11 C1.1 C2.1 "
      "C3.1 C4.1 C8.1 C10.1 R1.1 R3.1 U5.8 R9.1 R10.1 C12.1 C13.1 TP2.1");
  net("+5V", "U3.3 U4.16 J2.9 J2.10 J2.11 J2.12 J3.3 J4.1 J5.9 C9.1 C11.1 TP4.1");
  net("/MCU/NRST", "U1.7 R1.2 C7.1 J1.10 TP1.1");
  net("/MCU/OSC_IN", "U1.5 Y1.1 C5.1");
  net("/MCU/OSC_OUT", "U1.6 Y1.2 C6.1");
  net("/MCU/BOOT0", "U1.60 R2.1");
  net("/MCU/SWDIO", "U1.46 J1.2 TP7.1");
  net("/MCU/SWCLK", "U1.49 J1.4 TP8.1");
  net("/MCU/SWO", "U1.55 J1.6");
  net("/MCU/LED", "U1.2 R8.1");
  net("Net-(D1-Pad1)", "R8.2 D1.1");
  net("/MCU/PWM", "U1.34 R11.1");
  net("Net-(Q1-Pad1)", "R11.2 Q1.1");
  net("/UART/TX", "U1.42 J3.4 TP5.1");
  net("/UART/RX", "U1.43 J3.5");
  net("/FLASH/CS", "U1.20 U2.1 R3.2");
  net("/FLASH/SCK", "U1.21 U2.6");
  net("/FLASH/MISO", "U1.22 U2.2");
  net("/FLASH/MOSI", "U1.23 U2.5");
  net("/I2C/SDA", "U1.59 U5.5 R9.2 TP6.1");
  net("/I2C/SCL", "U1.58 U5.6 R10.2");
  // Inputs 1 to 4 run through a series resistor and so take two nets each: for i = 1, U1.24 goes
  // to R4.1 and R4.2 to U4.1.
  for (int i = 1; i <= 4; ++i) {
    const std::string r = "R" + std::to_string(i + 3);
    net("/DRV/IN" + std::to_string(i), "U1." + std::to_string(23 + i) + " " + r + ".1");
    net("Net-(" + r + "-Pad2)", r + ".2 U4." + std::to_string(i));
  }
  for (int i = 5; i <= 7; ++i)
    net("/DRV/IN" + std::to_string(i), "U1." + std::to_string(23 + i) + " U4." + std::to_string(i));
  for (int i = 1; i <= 7; ++i)
    net("/DRV/OUT" + std::to_string(i),
        "U4." + std::to_string(16 - i) + " J2." + std::to_string(i));
  net("/DRV/OUT8", "Q1.3 J2.8");
  // Pins 12 and 13 are left out since GND and +3V3 hold them already. The six pins go to J5.3 up
  // to J5.8.
  static constexpr int kPortPins[] = {8, 9, 10, 11, 14, 15};
  for (int i = 0; i < 6; ++i)
    net("/IO/PB" + std::to_string(i),
        "U1." + std::to_string(kPortPins[i]) + " J5." + std::to_string(i + 3));
  return b;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(path).parent_path();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing here and not in the destructor brings errors of the last flush into the check below.
  if (f) f.close();
  if (!f) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

// name is used for the top file alone; a second pair written to the same directory replaces
// jet.CON.
void WritePair(const GeneratedPair& pair, const std::string& dir, const std::string& name) {
  WriteFileBytes(dir + "/" + name + ".brd", pair.top);
  WriteFileBytes(dir + "/jet.CON", pair.bottom);
}

}  // namespace zelmora::boardgen
