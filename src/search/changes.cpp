#include "search/changes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <tuple>

#include "board/boarderror.h"
#include "board/compare.h"
#include "board/decimal.h"
#include "board/netindex.h"

namespace zelmora {

std::string ShortestText(double v) {
  // Without an exponent, as the board files write numbers: 0.0005, not 5e-04.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

namespace {

// Texts kept from a revision: its own where they stay, else copies.
class Kept {
 public:
  explicit Kept(const SideVersion& side) : stay_(side.TextsStay()) {}
  std::string_view operator()(std::string_view text) {
    return stay_ ? text : copies_.emplace_back(text);
  }

 private:
  bool stay_;
  std::deque<std::string> copies_;
};

std::string_view Bare(std::string_view pinName) {
  return pinName.substr(pinName.starts_with(' ') ? 1 : 0);
}

struct OldNail {
  std::string_view number, x, y, net;
  double xValue, yValue;
};

// One side's pins of the old revision, found by name with ASCII case ignored: the k-th pin of a
// name meets the k-th of the same name in the new one. Some 60 bytes a pin, held one side at a
// time: a hash table of its own rather than a NetIndex, which would copy every name.
class OldPins {
 public:
  static constexpr std::uint32_t kNone = NetIndex::kNone;
  struct Pin {
    const char* name;
    const char* net;
    std::uint32_t nameSize, netSize;
    double x, y;
    std::string_view Name() const { return {name, nameSize}; }
    std::string_view Net() const { return {net, netSize}; }
  };

  // Reads a side, in place of the one before: the room it took is used again.
  void Read(const SideVersion& side) {
    kept_.emplace(side);
    pins.clear();
    side.ForEachPinRun([&](std::span<const PinRecord> run) {
      for (const PinRecord& p : run) {
        const std::string_view name = (*kept_)(Bare(p.name)), net = (*kept_)(p.net);
        pins.push_back({name.data(), net.data(), Size32(name), Size32(net), p.x, p.y});
      }
      return true;
    });
    if (pins.size() >= kNone) throw BoardError("Too many pins to compare");
    // At most three in four slots taken: a third more slots than pins.
    slots_.assign(std::max<std::size_t>(16, pins.size() + pins.size() / 3 + 1), 0);
    matched.assign(pins.size(), false);
    // The tags first, where the links will go, so that each slot is asked for ahead.
    next_.resize(pins.size());
    for (std::uint32_t i = 0; i < pins.size(); ++i) next_[i] = NetIndex::KeyOf(pins[i].Name()).tag;
    // Each name's pins chained in file order: while the table is made, each chain is a ring whose
    // slot holds its last pin (any pin of the name will do to compare names by), so that a pin is
    // added in one step however many share its name; then each slot is set to its first.
    constexpr std::uint32_t kAhead = 16;
    for (std::uint32_t i = 0; i < pins.size(); ++i) {
      if (i + kAhead < pins.size()) Prefetch(next_[i + kAhead]);
      const std::uint32_t tag = next_[i];
      std::uint64_t* slot = Probe(pins[i].Name(), tag);
      if (*slot == 0) {
        next_[i] = i;
      } else {
        const std::uint32_t last = static_cast<std::uint32_t>(*slot) - 1;
        next_[i] = next_[last];
        next_[last] = i;
      }
      *slot = std::uint64_t{tag} << 32 | (i + 1);
    }
    for (std::uint64_t& slot : slots_) {
      if (slot == 0) continue;
      const std::uint32_t last = static_cast<std::uint32_t>(slot) - 1, first = next_[last];
      next_[last] = kNone;
      slot = (slot & ~std::uint64_t{0xffffffffu}) | (first + 1);
    }
  }

  void Release() { *this = OldPins(); }

  void Prefetch(std::uint32_t tag) const { __builtin_prefetch(slots_.data() + Home(tag)); }
  // The old pin the next new pin of `name` (whose tag is given) meets; kNone for none.
  std::uint32_t Meet(std::string_view name, std::uint32_t tag) {
    std::uint64_t* slot = Probe(name, tag);
    if (*slot == 0) return kNone;
    const std::uint32_t i = static_cast<std::uint32_t>(*slot) - 1;
    if (matched[i]) return kNone;  // every pin of the name met
    matched[i] = true;
    if (next_[i] != kNone) *slot = std::uint64_t{tag} << 32 | (next_[i] + 1);
    return i;
  }

  std::vector<Pin> pins;
  std::vector<bool> matched;

 private:
  static std::uint32_t Size32(std::string_view s) {
    if (s.size() > 0xffffffffu) throw BoardError("A pin's text is too long to compare");
    return static_cast<std::uint32_t>(s.size());
  }
  // Where a tag's probe starts: the tag scaled to the table, which need not be a power of two.
  std::size_t Home(std::uint32_t tag) const {
    return static_cast<std::size_t>((std::uint64_t{tag} * slots_.size()) >> 32);
  }
  // The slot of that name: its own, or the free one where it would go.
  std::uint64_t* Probe(std::string_view name, std::uint32_t tag) {
    for (std::size_t at = Home(tag);; at = at + 1 == slots_.size() ? 0 : at + 1) {
      std::uint64_t& slot = slots_[at];
      if (slot == 0) return &slot;
      if (static_cast<std::uint32_t>(slot >> 32) == tag &&
          EqualsNoCase(pins[static_cast<std::uint32_t>(slot) - 1].Name(), name))
        return &slot;
    }
  }

  std::optional<Kept> kept_;
  std::vector<std::uint64_t> slots_;  // the name's tag in the high half, a pin + 1 in the low
  std::vector<std::uint32_t> next_;   // the next pin of the same name; kNone after the last
};

// The shift most of the matched points share: where at least nine in ten lie within the
// tolerance of one point, the median of each coordinate lies within it too; the shift is the
// mean of those near the medians, kept where nine in ten lie within the tolerance of it and it is
// more than the tolerance. The moves are reordered, and nothing the size of them is made.
struct Shift {
  bool shifted = false;
  double dx = 0, dy = 0;
};

Shift CommonShift(std::deque<std::pair<double, double>>& moves, double tolerance) {
  Shift s;
  if (moves.empty()) return s;
  const auto middle = moves.begin() + static_cast<std::ptrdiff_t>(moves.size() / 2);
  std::nth_element(moves.begin(), middle, moves.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const double medianX = middle->first;
  std::nth_element(moves.begin(), middle, moves.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  const double medianY = middle->second;
  const auto near = [&](double x, double y, const auto& m) {
    return std::fabs(m.first - x) <= tolerance && std::fabs(m.second - y) <= tolerance;
  };
  double sx = 0, sy = 0;
  std::size_t n = 0;
  for (const auto& m : moves)
    if (near(medianX, medianY, m)) sx += m.first, sy += m.second, ++n;
  if (n * 10 < moves.size() * 9) return s;
  const double mx = sx / double(n), my = sy / double(n);
  std::size_t within = 0;
  for (const auto& m : moves) within += near(mx, my, m);
  if (within * 10 < moves.size() * 9) return s;
  if (std::fabs(mx) <= tolerance && std::fabs(my) <= tolerance) return s;
  // Rounded to well below the tolerance: a shift of a whole inch reads as one.
  const auto round = [](double v) { return std::round(v * 1e9) / 1e9; };
  s = {true, round(mx), round(my)};
  return s;
}

class Comparison {
 public:
  Comparison(const RevisionSides& now, const RevisionSides& before, double tolerance)
      : now_(now), before_(before), tolerance_(tolerance) {}

  RevisionChanges Run() {
    // Each side's old pins are held while that side is matched, in the room of the side before:
    // first for the shift, then again for the changes, so that one side's table is held at a
    // time.
    for (int s = 0; s < 2; ++s) {
      old_.Read(*before_[s]);
      MatchPins(s, old_, [&](const PinRecord& p, std::uint32_t k) {
        if (k != OldPins::kNone) moves_.push_back({p.x - old_.pins[k].x, p.y - old_.pins[k].y});
      });
    }
    // The nails need their room: the pins' is made again for them after.
    old_.Release();
    const Shift shift = CommonShift(moves_, tolerance_);
    std::deque<std::pair<double, double>>().swap(moves_);
    out_.shifted = shift.shifted;
    out_.dx = shift.dx;
    out_.dy = shift.dy;
    if (shift.shifted) {
      Change c;
      c.kind = ChangeKind::Offset;
      c.what = ChangeWhat::Board;
      c.hasNew = true;
      c.newX = ShortestText(shift.dx), c.newY = ShortestText(shift.dy);
      c.newXValue = shift.dx, c.newYValue = shift.dy;
      Add(std::move(c));
    }
    for (int s = 0; s < 2; ++s) CompareNails(s);
    for (int s = 0; s < 2; ++s) ComparePins(s);
    old_.Release();
    CompareCover();
    return std::move(out_);
  }

 private:
  static SideKind SideOf(int s) { return s == 0 ? SideKind::Top : SideKind::Bottom; }

  void Add(Change c) {
    ++out_.counts[static_cast<int>(c.what)][static_cast<int>(c.kind)];
    out_.changes.push_back(std::move(c));
  }

  bool Moved(double oldX, double oldY, double newX, double newY) const {
    return std::fabs(newX - oldX - out_.dx) > tolerance_ ||
           std::fabs(newY - oldY - out_.dy) > tolerance_;
  }

  // Each new pin of side s with the old one it meets (kNone for a pin added), to `met`. The old
  // pins' table is far larger than the caches: each name's place in it is asked for some pins
  // ahead.
  template <typename Met>
  void MatchPins(int s, OldPins& old, Met&& met) {
    constexpr std::size_t kAhead = 16;
    now_[s]->ForEachPinRun([&](std::span<const PinRecord> run) {
      std::array<std::uint32_t, kAhead> tags;
      const auto ask = [&](std::size_t i) {
        tags[i % kAhead] = NetIndex::KeyOf(Bare(run[i].name)).tag;
        old.Prefetch(tags[i % kAhead]);
      };
      for (std::size_t i = 0; i < std::min(kAhead, run.size()); ++i) ask(i);
      for (std::size_t i = 0; i < run.size(); ++i) {
        const std::uint32_t tag = tags[i % kAhead];
        if (i + kAhead < run.size()) ask(i + kAhead);
        met(run[i], old.Meet(Bare(run[i].name), tag));
      }
      return true;
    });
  }

  void ComparePins(int s) {
    OldPins& old = old_;
    old.Read(*before_[s]);
    MatchPins(s, old, [&](const PinRecord& p, std::uint32_t i) {
      const std::string_view name = Bare(p.name);
      if (i == OldPins::kNone) {
        Add(PinChange(ChangeKind::Added, s, name, nullptr, &p));
        return;
      }
      const OldPins::Pin& o = old.pins[i];
      if (Moved(o.x, o.y, p.x, p.y)) Add(PinChange(ChangeKind::Moved, s, name, &o, &p));
      if (!EqualsNoCase(o.Net(), p.net)) Add(PinChange(ChangeKind::Net, s, name, &o, &p));
    });
    for (std::size_t i = 0; i < old.pins.size(); ++i)
      if (!old.matched[i])
        Add(PinChange(ChangeKind::Removed, s, old.pins[i].Name(), &old.pins[i], nullptr));
  }

  static Change Sided(ChangeKind kind, ChangeWhat what, int s, std::string_view name) {
    Change c;
    c.kind = kind;
    c.what = what;
    c.sided = true;
    c.side = SideOf(s);
    c.name.assign(name);
    return c;
  }

  static Change PinChange(ChangeKind kind, int s, std::string_view name, const OldPins::Pin* o,
                          const PinRecord* p) {
    Change c = Sided(kind, ChangeWhat::Pin, s, name);
    if (o) {
      c.hasOld = true;
      c.oldX = ShortestText(o->x), c.oldY = ShortestText(o->y);
      c.oldXValue = o->x, c.oldYValue = o->y;
      c.oldNet.assign(o->Net());
    }
    if (p) {
      c.hasNew = true;
      c.newX = ShortestText(p->x), c.newY = ShortestText(p->y);
      c.newXValue = p->x, c.newYValue = p->y;
      c.newNet.assign(p->net);
    }
    return c;
  }

  void CompareNails(int s) {
    const SideVersion& before = *before_[s];
    Kept& kept = nailTexts_.emplace_back(before);
    Kept& keptNew = nailTexts_.emplace_back(*now_[s]);
    std::vector<OldNail> old;
    before.ForEachNailRun([&](std::span<const PlacedNail> run) {
      for (const PlacedNail& p : run) {
        const NailRecord& n = p.record;
        OldNail o{kept(n.nail), kept(n.x), kept(n.y), kept(n.net), 0, 0};
        ParseDecimal(o.x, o.xValue);
        ParseDecimal(o.y, o.yValue);
        old.push_back(o);
        oldNailNets_.push_back(o.net);
      }
      return true;
    });
    // The old nails by number, each number's in their order: the k-th nail of a number meets the
    // k-th of the new revision, found by halving.
    std::vector<std::uint32_t> byNumber(old.size());
    for (std::uint32_t i = 0; i < byNumber.size(); ++i) byNumber[i] = i;
    std::stable_sort(byNumber.begin(), byNumber.end(), [&](std::uint32_t a, std::uint32_t b) {
      return old[a].number < old[b].number;
    });
    std::vector<std::uint32_t> taken(byNumber.size(), 0);  // at each number's first place
    std::vector<bool> matched(old.size(), false);
    const auto meet = [&](std::string_view number) -> const OldNail* {
      const auto at =
          std::lower_bound(byNumber.begin(), byNumber.end(), number,
                           [&](std::uint32_t i, std::string_view n) { return old[i].number < n; });
      if (at == byNumber.end() || old[*at].number != number) return nullptr;
      const std::size_t first = static_cast<std::size_t>(at - byNumber.begin());
      const std::size_t k = first + taken[first];
      if (k == byNumber.size() || old[byNumber[k]].number != number) return nullptr;
      ++taken[first];
      matched[byNumber[k]] = true;
      return &old[byNumber[k]];
    };
    now_[s]->ForEachNailRun([&](std::span<const PlacedNail> run) {
      for (const PlacedNail& p : run) {
        const NailRecord& n = p.record;
        newNailNets_.push_back(keptNew(n.net));
        const OldNail* o = meet(n.nail);
        if (!o) {
          Add(NailChange(ChangeKind::Added, s, n.nail, nullptr, &n));
          continue;
        }
        double x = 0, y = 0;
        ParseDecimal(n.x, x);
        ParseDecimal(n.y, y);
        if (Moved(o->xValue, o->yValue, x, y)) Add(NailChange(ChangeKind::Moved, s, n.nail, o, &n));
        if (!EqualsNoCase(o->net, n.net)) Add(NailChange(ChangeKind::Net, s, n.nail, o, &n));
      }
      return true;
    });
    for (std::size_t i = 0; i < old.size(); ++i)
      if (!matched[i]) Add(NailChange(ChangeKind::Removed, s, old[i].number, &old[i], nullptr));
  }

  static Change NailChange(ChangeKind kind, int s, std::string_view number, const OldNail* o,
                           const NailRecord* n) {
    Change c = Sided(kind, ChangeWhat::Nail, s, number);
    if (o) {
      c.hasOld = true;
      c.oldX.assign(o->x), c.oldY.assign(o->y);
      c.oldXValue = o->xValue, c.oldYValue = o->yValue;
      c.oldNet.assign(o->net);
    }
    if (n) {
      c.hasNew = true;
      c.newX.assign(n->x), c.newY.assign(n->y);
      ParseDecimal(n->x, c.newXValue);
      ParseDecimal(n->y, c.newYValue);
      c.newNet.assign(n->net);
    }
    return c;
  }

  // The nets with a nail in one revision and none in the other, ASCII case ignored.
  void CompareCover() {
    const NetIndex before(oldNailNets_.size(), [this](std::size_t i) { return oldNailNets_[i]; });
    const NetIndex now(newNailNets_.size(), [this](std::size_t i) { return newNailNets_[i]; });
    const auto net = [](ChangeKind kind, std::string_view name) {
      Change c;
      c.kind = kind;
      c.what = ChangeWhat::Net;
      c.name.assign(name);
      (kind == ChangeKind::Covered ? c.newNet : c.oldNet).assign(name);
      return c;
    };
    for (std::uint32_t g = 0; g < now.groups(); ++g)
      if (before.Find(now.Net(g)) == NetIndex::kNone) Add(net(ChangeKind::Covered, now.Net(g)));
    for (std::uint32_t g = 0; g < before.groups(); ++g)
      if (now.Find(before.Net(g)) == NetIndex::kNone)
        Add(net(ChangeKind::Uncovered, before.Net(g)));
  }

  const RevisionSides& now_;
  const RevisionSides& before_;
  double tolerance_;
  // One side's old pins at a time; the matched pins' shifts, in pieces, never copied whole.
  OldPins old_;
  std::deque<std::pair<double, double>> moves_;
  // The nails' nets of both sides, copied: the nets are few beside the pins.
  std::vector<std::string_view> oldNailNets_, newNailNets_;
  std::deque<Kept> nailTexts_;  // where the nails' nets lie where their revision's do not stay
  RevisionChanges out_;
};

// "3 nails moved" then "1 changed net": the noun with the first count of a group.
void Part(std::string& out, bool& first, std::size_t n, const char* one, const char* many,
          std::string_view what, std::string_view whatOfOne = {}) {
  if (n == 0) return;
  if (!out.empty()) out += ", ";
  out += std::to_string(n) + " ";
  if (first) out += std::string(n == 1 ? one : many) + " ";
  out += n == 1 && !whatOfOne.empty() ? whatOfOne : what;
  first = false;
}

}  // namespace

std::string RevisionChanges::Summary() const {
  std::string out;
  using K = ChangeKind;
  using W = ChangeWhat;
  for (const auto& [what, one, many] :
       {std::tuple{W::Nail, "nail", "nails"}, std::tuple{W::Pin, "pin", "pins"}}) {
    bool first = true;
    Part(out, first, Count(what, K::Moved), one, many, "moved");
    Part(out, first, Count(what, K::Net), one, many, "changed net");
    Part(out, first, Count(what, K::Added), one, many, "added");
    Part(out, first, Count(what, K::Removed), one, many, "removed");
  }
  bool first = true;
  Part(out, first, Count(W::Net, K::Uncovered), "net", "nets", "lost their nail", "lost its nail");
  Part(out, first, Count(W::Net, K::Covered), "net", "nets", "gained a nail");
  if (shifted)
    out += std::string(out.empty() ? "" : "; ") + "origin moved by (" + ShortestText(dx) + ", " +
           ShortestText(dy) + ")";
  return out.empty() ? "No changes" : out;
}

RevisionChanges CompareRevisions(const RevisionSides& now, const RevisionSides& before,
                                 double tolerance) {
  return Comparison(now, before, tolerance).Run();
}

}  // namespace zelmora
