#include "search/find.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/boarderror.h"
#include "board/compare.h"
#include "board/decimal.h"
#include "board/netindex.h"
#include "board/side.h"
#include "search/fixturelists.h"
#include "search/fixturetable.h"

namespace zelmora {

namespace {

// The order of the list: whole names, then those that begin with the text, then the rest.
enum Class { kWhole = 0, kBeginning = 1, kInside = 2 };
constexpr std::size_t kClasses = 3;

constexpr const char* kSideWords[] = {"top", "bottom", "both"};

// The line feeds in [p, end), many bytes at a time: each byte's count kept in a lane of its own
// (a match subtracts -1) for up to 255 blocks, then the lanes summed.
std::size_t CountLineFeeds(const char* p, const char* end) {
  std::size_t n = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int block = 0; block < 255 && end - p >= 16; ++block, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, feed));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; p < end; ++p) n += *p == '\n';
  return n;
}

// The places of a byte that folds to `lead` (an ASCII letter in lower case stands for both its
// cases), found by memchr a case at a time, which goes many bytes at once.
class Leads {
 public:
  Leads(const char* end, unsigned char lead) : end_(end) {
    byte_[0] = byte_[1] = lead;
    if (lead >= 'a' && lead <= 'z') {
      byte_[1] = static_cast<unsigned char>(lead - 'a' + 'A');
      cases_ = 2;
    }
  }
  // The first at or after `from`; null where there is none.
  const char* From(const char* from) {
    const char* first = nullptr;
    for (int c = 0; c < cases_; ++c) {
      if (!known_[c] || (next_[c] && next_[c] < from)) {
        next_[c] = static_cast<const char*>(
            std::memchr(from, byte_[c], static_cast<std::size_t>(end_ - from)));
        known_[c] = true;
      }
      if (next_[c] && (!first || next_[c] < first)) first = next_[c];
    }
    return first;
  }

 private:
  const char* end_;
  unsigned char byte_[2];
  int cases_ = 1;
  const char* next_[2] = {nullptr, nullptr};
  bool known_[2] = {false, false};
};

// Calls `hit(entry, at, length, class)` for each name of `bytes` (each followed by a line feed)
// that `mode` takes for `needle` (folded, no line feed, not empty), in order.
template <typename Hit>
void ScanNames(const std::string& bytes, std::string_view needle, FindMode mode, Hit&& hit) {
  const char* const base = bytes.data();
  const char* const end = base + bytes.size();
  const std::size_t m = needle.size();
  const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
  Leads leads(end, n[0]);
  // `cursor` begins entry `entry`: the line feeds before it are counted.
  const char* cursor = base;
  std::size_t entry = 0;
  const char* from = base;
  for (;;) {
    const char* p = leads.From(from);
    if (!p) return;
    if (static_cast<std::size_t>(end - p) < m) return;
    std::size_t k = 1;
    while (k < m && kFold[static_cast<unsigned char>(p[k])] == n[k]) ++k;
    if (k < m) {
      from = p + 1;
      continue;
    }
    // The name it lies in: far ahead, the line feeds are counted many at a time.
    const char* start = cursor;
    if (p - cursor > 64) {
      entry += CountLineFeeds(cursor, p);
      if (const void* last = memrchr(cursor, '\n', static_cast<std::size_t>(p - cursor)))
        start = static_cast<const char*>(last) + 1;
    } else {
      for (const char* q = cursor; q < p; ++q)
        if (*q == '\n') ++entry, start = q + 1;
    }
    const char* stop = p + m;
    while (*stop != '\n') ++stop;
    const bool beginning = p == start;
    const bool whole = beginning && stop == p + m;
    if (mode == FindMode::Substring || (mode == FindMode::Prefix && beginning) ||
        (mode == FindMode::Whole && whole))
      hit(entry, static_cast<std::size_t>(start - base), static_cast<std::size_t>(stop - start),
          whole       ? kWhole
          : beginning ? kBeginning
                      : kInside);
    // One hit a name.
    cursor = from = stop + 1;
    ++entry;
  }
}

// Kind by kind, in natural order (U2 before U10, ASCII case ignored), the top side first.
bool ListedBefore(const FoundItem& a, const FoundItem& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (NaturalLess(a.name, b.name)) return true;
  if (NaturalLess(b.name, a.name)) return false;
  return a.sides < b.sides;
}

std::string Folded(std::string_view text) {
  std::string f(text);
  for (char& c : f) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
  return f;
}

// A table's first column, rows in order, into `bytes`; the rows of the top side, as the lists make
// them, first.
void TakeColumn(const FixtureTable& table, int sideColumn, std::string& bytes, std::size_t& entries,
                std::size_t& topEntries) {
  std::size_t size = 0;
  for (std::size_t row = 0; row < table.rows(); ++row) size += table.Cell(row, 0).size() + 1;
  bytes.reserve(size);
  for (std::size_t row = 0; row < table.rows(); ++row) {
    bytes.append(table.Cell(row, 0));
    bytes.push_back('\n');
    if (sideColumn >= 0 && table.Cell(row, static_cast<std::size_t>(sideColumn)) == "top")
      topEntries = row + 1;
  }
  entries = table.rows();
}

}  // namespace

std::size_t BoundedDistance(std::string_view a, std::string_view b, std::size_t most) {
  const std::size_t m = a.size(), n = b.size();
  if ((m > n ? m - n : n - m) > most) return most + 1;
  if (m == 0 || n == 0) return std::max(m, n);
  // Rows along b, columns along a, only the cells within `most` of the diagonal: beyond them the
  // distance is more than `most` anyway. Stops once a whole row is past it.
  const std::size_t far = most + 1;
  std::vector<std::size_t> row(m + 1), next(m + 1);
  for (std::size_t j = 0; j <= m; ++j) row[j] = j <= most ? j : far;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t lo = i > most ? i - most : 1, hi = std::min(m, i + most);
    std::size_t best = far;
    next[lo - 1] = lo == 1 ? std::min(i, far) : far;
    const unsigned char bi = kFold[static_cast<unsigned char>(b[i - 1])];
    for (std::size_t j = lo; j <= hi; ++j) {
      const std::size_t same = bi == kFold[static_cast<unsigned char>(a[j - 1])] ? 0 : 1;
      std::size_t d = row[j - 1] + same;
      d = std::min(d, row[j] + 1);
      d = std::min(d, next[j - 1] + 1);
      next[j] = std::min(d, far);
      best = std::min(best, next[j]);
    }
    if (hi < m) next[hi + 1] = far;
    if (best > most) return far;
    std::swap(row, next);
  }
  return std::min(row[m], far);
}

std::string FoundItem::Line() const {
  const int side = sides == FindSides::Top ? 0 : sides == FindSides::Bottom ? 1 : 2;
  return std::string(kFindKindNames[static_cast<int>(kind)]) + " " + kSideWords[side] + " " + name;
}

void Finder::Clear() {
  names_ = {};
  versions_ = {};
  taken_ = false;
  Find({}, mode_);
}

bool Finder::Follow(const FixtureLists& lists) {
  if (taken_ && lists.versions() == versions_) return false;
  Take(lists);
  Find(std::string(text_), mode_);
  return true;
}

void Finder::Take(const FixtureLists& lists) {
  names_ = {};
  versions_ = lists.versions();
  taken_ = true;
  Names& nails = names_[static_cast<int>(FindKind::Nail)];
  TakeColumn(lists.nails, 1, nails.bytes, nails.entries, nails.topEntries);
  Names& parts = names_[static_cast<int>(FindKind::Part)];
  TakeColumn(lists.parts, 1, parts.bytes, parts.entries, parts.topEntries);
  Names& nets = names_[static_cast<int>(FindKind::Net)];
  TakeColumn(lists.nets, -1, nets.bytes, nets.entries, nets.topEntries);
  nets.sides.resize(nets.entries);
  for (std::size_t row = 0; row < nets.entries; ++row) {
    const bool top = lists.nets.Cell(row, 1) != "0", bottom = lists.nets.Cell(row, 2) != "0";
    nets.sides[row] = top && bottom ? FindSides::Both : bottom ? FindSides::Bottom : FindSides::Top;
  }
  // The pins as the pin search takes them, without their leading blank, up to where the lists'
  // reading of them stopped.
  Names& pins = names_[static_cast<int>(FindKind::Pin)];
  const auto eachName = [&](int s, auto&& take) {
    if (!versions_[s] || !lists.PinsRead(s)) return;
    try {
      versions_[s]->ForEachPinRun([&](std::span<const PinRecord> run) {
        for (const PinRecord& p : run) take(p.name.substr(p.name.starts_with(' ') ? 1 : 0));
        return true;
      });
    } catch (const BoardError&) {
    }
  };
  // Measured first and made once: a text grown by doubling would hold two copies at once.
  std::size_t bytes = 0;
  for (int s = 0; s < 2; ++s) eachName(s, [&](std::string_view name) { bytes += name.size() + 1; });
  pins.bytes.reserve(bytes);
  for (int s = 0; s < 2; ++s) {
    eachName(s, [&](std::string_view name) {
      // Never past the room measured, whatever a second reading gives.
      if (pins.bytes.size() + name.size() + 1 > bytes) return;
      pins.bytes.append(name);
      pins.bytes.push_back('\n');
      ++pins.entries;
    });
    if (s == 0) pins.topEntries = pins.entries;
  }
}

FoundItem Finder::Item(const Hit& hit) const {
  const Names& names = names_[hit.kind];
  return {static_cast<FindKind>(hit.kind), names.SidesOf(hit.entry),
          static_cast<std::uint32_t>(hit.entry), names.bytes.substr(hit.at, hit.length)};
}

void Finder::Find(std::string_view text, FindMode mode) {
  text_.assign(text);
  mode_ = mode;
  count_ = 0;
  sideCount_ = {};
  listed_.clear();
  suggestions_.clear();
  for (auto& side : marked_)
    for (std::vector<Hit>& hits : side) hits.clear();
  if (text_.empty()) return;
  const std::string needle = Folded(text_);
  // No name holds a line feed.
  if (needle.find('\n') == std::string::npos) {
    std::array<std::vector<Hit>, kClasses> listed;
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
      const Names& names = names_[kind];
      ScanNames(names.bytes, needle, mode,
                [&](std::size_t entry, std::size_t at, std::size_t length, Class c) {
                  ++count_;
                  const Hit hit{static_cast<std::uint32_t>(entry), kind, at, length};
                  if (listed[c].size() < kMostListed) listed[c].push_back(hit);
                  const FindSides sides = names.SidesOf(entry);
                  for (int s = 0; s < 2; ++s) {
                    if (!OnSide(sides, s == 0 ? SideKind::Top : SideKind::Bottom)) continue;
                    ++sideCount_[s];
                    if (marked_[s][c].size() < kMostMarks) marked_[s][c].push_back(hit);
                  }
                });
    }
    // Each class shown in natural order, kind by kind: the first of the lists' order, as many as
    // are listed, sorted.
    for (std::vector<Hit>& hits : listed) {
      const std::size_t first = listed_.size();
      for (const Hit& hit : hits) {
        if (listed_.size() == kMostListed) break;
        listed_.push_back(Item(hit));
      }
      std::stable_sort(listed_.begin() + static_cast<std::ptrdiff_t>(first), listed_.end(),
                       ListedBefore);
    }
  }
  if (count_ == 0) Suggest();
}

void Finder::Suggest() {
  // The best so far, nearest first; among names as near, in the list's order of kinds, then in
  // natural order, then the top side first.
  struct Near {
    std::size_t distance;
    Hit hit;
  };
  std::vector<Near> best;
  const auto before = [&](const Near& a, const Near& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.hit.kind != b.hit.kind) return a.hit.kind < b.hit.kind;
    const Names& an = names_[a.hit.kind];
    const std::string_view x = std::string_view(an.bytes).substr(a.hit.at, a.hit.length);
    const std::string_view y = std::string_view(an.bytes).substr(b.hit.at, b.hit.length);
    if (NaturalLess(x, y)) return true;
    if (NaturalLess(y, x)) return false;
    return a.hit.entry < b.hit.entry;
  };
  const std::size_t m = text_.size();
  for (std::uint8_t kind = 0; kind < 4; ++kind) {
    const Names& names = names_[kind];
    const char* const base = names.bytes.data();
    const char* p = base;
    const char* const end = base + names.bytes.size();
    for (std::size_t entry = 0; p < end; ++entry) {
      const char* stop =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const std::size_t n = static_cast<std::size_t>(stop - p);
      const std::size_t most =
          best.size() == kMostSuggestions ? best.back().distance : kMostDistance;
      if ((n > m ? n - m : m - n) <= most) {
        const std::size_t d = BoundedDistance(text_, std::string_view(p, n), most);
        const Near near{
            d, Hit{static_cast<std::uint32_t>(entry), kind, static_cast<std::size_t>(p - base), n}};
        if (d <= most && (best.size() < kMostSuggestions || before(near, best.back()))) {
          const auto at = std::upper_bound(best.begin(), best.end(), near, before);
          // The same name again on the same side is the same suggestion.
          const bool again = std::any_of(best.begin(), best.end(), [&](const Near& b) {
            return b.hit.kind == kind && names.SidesOf(b.hit.entry) == names.SidesOf(entry) &&
                   EqualsNoCase(std::string_view(names.bytes).substr(b.hit.at, b.hit.length),
                                std::string_view(p, n));
          });
          if (!again) {
            best.insert(at, near);
            if (best.size() > kMostSuggestions) best.pop_back();
          }
        }
      }
      p = stop + 1;
    }
  }
  for (const Near& n : best) suggestions_.push_back(Item(n.hit));
}

std::string Finder::CountLine(const FindMarks* marks) const {
  if (text_.empty()) return {};
  if (count_ == 0) return "No match";
  std::string line = GroupedNumber(count_) + " found";
  if (count_ > listed_.size()) line += ", " + GroupedNumber(listed_.size()) + " listed";
  if (marks && marks->capped) line += ", only " + GroupedNumber(marks->size()) + " marked";
  return line;
}

FindMarks Finder::Marks(const FixtureLists& lists, SideKind side) const {
  FindMarks marks;
  const int s = side == SideKind::Top ? 0 : 1;
  const std::shared_ptr<const SideVersion>& version = versions_[s];
  std::size_t room = kMostMarks, hits = 0;
  // The pins' and parts' places in their side's records, and the nets' index of its pins.
  std::vector<std::uint32_t> pins, parts;
  PinGroups groups;
  bool grouped = false;
  std::size_t netsByName = 0;  // nets of a side whose index keeps no records, read whole
  constexpr std::size_t kMostNetsByName = 4;
  for (const std::vector<Hit>& bucket : marked_[s]) {
    for (const Hit& hit : bucket) {
      if (room == 0) break;
      ++hits;
      const Names& names = names_[hit.kind];
      const std::size_t first = s == 0 ? 0 : names.topEntries;
      switch (static_cast<FindKind>(hit.kind)) {
        case FindKind::Nail: {
          double x = 0, y = 0;
          if (hit.entry < lists.nails.rows() && ParseDecimal(lists.nails.Cell(hit.entry, 2), x) &&
              ParseDecimal(lists.nails.Cell(hit.entry, 3), y)) {
            marks.points.push_back({x, y});
            --room;
          }
          break;
        }
        case FindKind::Pin:
          pins.push_back(static_cast<std::uint32_t>(hit.entry - first));
          --room;
          break;
        case FindKind::Part:
          parts.push_back(static_cast<std::uint32_t>(hit.entry - first));
          --room;
          break;
        case FindKind::Net: {
          if (!version) break;
          const std::string_view net = std::string_view(names.bytes).substr(hit.at, hit.length);
          if (!grouped) {
            grouped = true;
            groups = version->PinNets();
          }
          if (groups.index && groups.index->KeepsRecords()) {
            const std::uint32_t g = groups.index->Find(net);
            if (g == NetIndex::kNone) break;
            const std::span<const std::uint32_t> records = groups.index->Records(g);
            const std::size_t take = std::min(room, records.size());
            if (take < records.size()) marks.capped = true;
            pins.insert(pins.end(), records.begin(), records.begin() + take);
            room -= take;
          } else if (netsByName++ < kMostNetsByName) {
            // Without the records of each net the side's pins are read for each.
            try {
              version->ForEachPinOnNet(net, [&](std::span<const PinRecord> run) {
                for (const PinRecord& p : run) {
                  if (room == 0) {
                    marks.capped = true;
                    return false;
                  }
                  marks.points.push_back({p.x, p.y});
                  --room;
                }
                return true;
              });
            } catch (const BoardError&) {
            }
          } else {
            marks.capped = true;
          }
          break;
        }
      }
    }
  }
  if (hits < sideCount_[s]) marks.capped = true;
  if (!version) return marks;
  std::sort(pins.begin(), pins.end());
  pins.erase(std::unique(pins.begin(), pins.end()), pins.end());
  std::sort(parts.begin(), parts.end());
  // Each wanted record taken in one pass over the side's records.
  const auto pick = [](const std::vector<std::uint32_t>& wanted, auto&& each) {
    std::size_t next = 0, at = 0;
    return [&wanted, each, next, at](const auto& run) mutable {
      for (const auto& record : run) {
        if (next == wanted.size()) return false;
        if (at++ == wanted[next]) {
          each(record);
          while (next < wanted.size() && wanted[next] < at) ++next;
        }
      }
      return next < wanted.size();
    };
  };
  try {
    if (!pins.empty())
      version->ForEachPinRun(pick(pins, [&](const PinRecord& p) {
        marks.points.push_back({p.x, p.y});
      }));
  } catch (const BoardError&) {
  }
  try {
    if (!parts.empty())
      version->ForEachPartBoxRun(pick(parts, [&](const BoardBox& b) { marks.boxes.push_back(b); }));
  } catch (const BoardError&) {
  }
  return marks;
}

std::size_t Finder::MemoryBytes() const {
  std::size_t bytes = 0;
  for (const Names& n : names_) bytes += n.bytes.capacity() + n.sides.capacity();
  return bytes;
}

void DrawFindMarks(const Side& side, const FindMarks& marks) {
  if (marks.size() == 0) return;
  Canvas& c = *side.canvas;
  const Pen pen = c.pen();
  const Rgb brush = c.brush();
  c.SetPen(colours::kAqua, 1);
  c.SetBrush(colours::kAqua);
  // Seen also where the board is drawn too small for the pads to have a radius.
  const std::int32_t r = std::max<std::int32_t>(side.dotRadius, 2);
  const PointMapping map(side.map);
  std::vector<PixelPoint> centres;
  centres.reserve(marks.points.size());
  for (const BoardPoint& p : marks.points)
    centres.push_back({map.RoundedX(p.x), map.RoundedY(p.y)});
  c.Dots(centres, r);
  for (const BoardBox& b : marks.boxes) {
    const PixelBox f = MapBox(side.map, b.x1, b.x2, b.y1, b.y2, side.boxMargin);
    c.MoveTo(f.left, f.upper);
    c.LineTo(f.right, f.upper);
    c.LineTo(f.right, f.lower);
    c.LineTo(f.left, f.lower);
    c.LineTo(f.left, f.upper);
  }
  c.SetPen(pen.colour, pen.width);
  c.SetBrush(brush);
}

}  // namespace zelmora
