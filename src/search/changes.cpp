#include "search/changes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <tuple>

#include "board/compare.h"
#include "board/decimal.h"
#include "board/netindex.h"

namespace zelmora {

std::string ShortestText(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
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

struct OldPin {
  std::string_view name, net;
  double x, y;
};

struct OldNail {
  std::string_view number, x, y, net;
  double xValue, yValue;
};

// One side's pins of the old revision, grouped by name (ASCII case ignored) so that the k-th pin
// of a name meets the k-th of the same name in the new one.
struct OldPins {
  explicit OldPins(const SideVersion& side) : kept(side) {
    side.ForEachPinRun([&](std::span<const PinRecord> run) {
      for (const PinRecord& p : run) pins.push_back({kept(Bare(p.name)), kept(p.net), p.x, p.y});
      return true;
    });
    byName.emplace(pins.size(), [this](std::size_t i) { return pins[i].name; });
    taken.assign(byName->groups(), 0);
    matched.assign(pins.size(), false);
  }
  // The old pin the next new pin of `name` meets; kNone for none. `key` is the name's.
  std::uint32_t Meet(const NetIndex::Key& key) {
    const std::uint32_t g = byName->Find(key);
    if (g == NetIndex::kNone || taken[g] == byName->Count(g)) return NetIndex::kNone;
    const std::uint32_t i = byName->Records(g)[taken[g]++];
    matched[i] = true;
    return i;
  }

  Kept kept;
  std::vector<OldPin> pins;
  std::optional<NetIndex> byName;
  std::vector<std::uint32_t> taken;  // each group's pins met so far
  std::vector<bool> matched;
};

// The shift most of the matched points share: the most frequent of their shifts taken to the
// tolerance's grid, as the mean of those near it; `shifted` where at least nine in ten lie within
// the tolerance of it and it is more than the tolerance.
struct Shift {
  bool shifted = false;
  double dx = 0, dy = 0;
};

Shift CommonShift(const std::vector<std::pair<double, double>>& moves, double tolerance) {
  Shift s;
  if (moves.empty()) return s;
  std::vector<std::pair<std::int64_t, std::int64_t>> grid(moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i)
    grid[i] = {std::llround(moves[i].first / tolerance), std::llround(moves[i].second / tolerance)};
  std::vector<std::pair<std::int64_t, std::int64_t>> sorted = grid;
  std::sort(sorted.begin(), sorted.end());
  std::pair<std::int64_t, std::int64_t> mode = sorted[0];
  std::size_t best = 0;
  for (std::size_t i = 0, j = 0; i < sorted.size(); i = j) {
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > best) best = j - i, mode = sorted[i];
  }
  double sx = 0, sy = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < moves.size(); ++i)
    if (grid[i] == mode) sx += moves[i].first, sy += moves[i].second, ++n;
  const double mx = sx / double(n), my = sy / double(n);
  std::size_t near = 0;
  for (const auto& [dx, dy] : moves)
    if (std::fabs(dx - mx) <= tolerance && std::fabs(dy - my) <= tolerance) ++near;
  if (near * 10 < moves.size() * 9) return s;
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
    for (int s = 0; s < 2; ++s) oldPins_[s].emplace(*before_[s]);
    MatchPins();
    const Shift shift = CommonShift(moves_, tolerance_);
    std::vector<std::pair<double, double>>().swap(moves_);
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

  // Each new pin's old one (kNone for a pin added), and the shifts of those matched. The old
  // pins' table is far larger than the caches: each name's place in it is asked for some pins
  // ahead.
  void MatchPins() {
    constexpr std::size_t kAhead = 16;
    for (int s = 0; s < 2; ++s) {
      OldPins& old = *oldPins_[s];
      now_[s]->ForEachPinRun([&](std::span<const PinRecord> run) {
        std::array<NetIndex::Key, kAhead> keys;
        const auto ask = [&](std::size_t i) {
          keys[i % kAhead] = NetIndex::KeyOf(Bare(run[i].name));
          old.byName->Prefetch(keys[i % kAhead]);
        };
        for (std::size_t i = 0; i < std::min(kAhead, run.size()); ++i) ask(i);
        for (std::size_t i = 0; i < run.size(); ++i) {
          const NetIndex::Key key = keys[i % kAhead];
          if (i + kAhead < run.size()) ask(i + kAhead);
          const PinRecord& p = run[i];
          const std::uint32_t k = old.Meet(key);
          meet_[s].push_back(k);
          if (k != NetIndex::kNone) moves_.push_back({p.x - old.pins[k].x, p.y - old.pins[k].y});
        }
        return true;
      });
    }
  }

  void ComparePins(int s) {
    const OldPins& old = *oldPins_[s];
    std::size_t k = 0;
    now_[s]->ForEachPinRun([&](std::span<const PinRecord> run) {
      for (const PinRecord& p : run) {
        const std::uint32_t i = meet_[s][k++];
        const std::string_view name = Bare(p.name);
        if (i == NetIndex::kNone) {
          Add(PinChange(ChangeKind::Added, s, name, nullptr, &p));
          continue;
        }
        const OldPin& o = old.pins[i];
        if (Moved(o.x, o.y, p.x, p.y)) Add(PinChange(ChangeKind::Moved, s, name, &o, &p));
        if (!EqualsNoCase(o.net, p.net)) Add(PinChange(ChangeKind::Net, s, name, &o, &p));
      }
      return true;
    });
    for (std::size_t i = 0; i < old.pins.size(); ++i)
      if (!old.matched[i])
        Add(PinChange(ChangeKind::Removed, s, old.pins[i].name, &old.pins[i], nullptr));
  }

  static Change PinChange(ChangeKind kind, int s, std::string_view name, const OldPin* o,
                          const PinRecord* p) {
    Change c;
    c.kind = kind;
    c.what = ChangeWhat::Pin;
    c.sided = true;
    c.side = SideOf(s);
    c.name.assign(name);
    if (o) {
      c.hasOld = true;
      c.oldX = ShortestText(o->x), c.oldY = ShortestText(o->y);
      c.oldXValue = o->x, c.oldYValue = o->y;
      c.oldNet.assign(o->net);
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
    Kept kept(before);
    std::vector<OldNail> old;
    before.ForEachNailRun([&](std::span<const PlacedNail> run) {
      for (const PlacedNail& p : run) {
        const NailRecord& n = p.record;
        OldNail o{kept(n.nail), kept(n.x), kept(n.y), kept(n.net), 0, 0};
        ParseDecimal(o.x, o.xValue);
        ParseDecimal(o.y, o.yValue);
        old.push_back(o);
        oldNailNets_.emplace_back(o.net);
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
        newNailNets_.emplace_back(n.net);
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
    Change c;
    c.kind = kind;
    c.what = ChangeWhat::Nail;
    c.sided = true;
    c.side = SideOf(s);
    c.name.assign(number);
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
    const NetIndex before(oldNailNets_.size(),
                          [this](std::size_t i) { return std::string_view(oldNailNets_[i]); });
    const NetIndex now(newNailNets_.size(),
                       [this](std::size_t i) { return std::string_view(newNailNets_[i]); });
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
  std::array<std::optional<OldPins>, 2> oldPins_;
  std::array<std::vector<std::uint32_t>, 2> meet_;
  std::vector<std::pair<double, double>> moves_;
  // The nails' nets of both sides, copied: the nets are few beside the pins.
  std::vector<std::string> oldNailNets_, newNailNets_;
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
