#include "board/netindex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "board/bigmemory.h"
#include "board/progress.h"

namespace zelmora {

namespace {

// Eight bytes with their ASCII capitals made small, all at once: a byte is a capital when its
// low seven bits lie from 'A' to 'Z' and its high bit is clear.
std::uint64_t Folded(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const std::uint64_t low = w & ~kHigh;
  const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;
  const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t capital = fromA & ~pastZ & ~w & kHigh;
  return w | capital >> 2;
}

// The last n (1 to 7) bytes of a text in the low bytes of a word, the others 0: by loads that
// overlap instead of a copy of n bytes; `longer` where the text holds at least 8 bytes, all
// before these n.
std::uint64_t Tail(const char* p, std::size_t n, bool longer) {
  if constexpr (std::endian::native == std::endian::little) {
    if (longer) {
      std::uint64_t w;
      std::memcpy(&w, p + n - 8, 8);
      return w >> (8 * (8 - n));
    }
    // Each byte lands once at its place; where two loads overlap, OR puts the same byte twice.
    if (n >= 4) {
      std::uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      return std::uint64_t{lo} | std::uint64_t{hi} << (8 * (n - 4));
    }
    const auto byte = [p](std::size_t k) {
      return std::uint64_t{static_cast<unsigned char>(p[k])};
    };
    return byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
  }
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

// Most nets are 3 to 24 bytes: such a text is read as three folded words, whichever bytes they
// overlap, with a branch on its length only at 8 bytes, as a net's length is as likely one as
// another. Two texts of one length are equal folded where their words are.
constexpr std::size_t kShortText = 24;
struct ShortWords {
  std::uint64_t a = 0, b = 0, c = 0;
};
inline ShortWords FoldedWords(const char* p, std::size_t n) {
  ShortWords w;
  if (n >= 8) {
    std::memcpy(&w.a, p, 8);
    std::memcpy(&w.b, p + std::min<std::size_t>(8, n - 8), 8);
    std::memcpy(&w.c, p + n - 8, 8);
    w.a = Folded(w.a), w.b = Folded(w.b), w.c = Folded(w.c);
  } else if (n > 0) {
    w.a = Folded(Tail(p, n, false));
  }
  return w;
}

// EqualsNoCase, eight folded bytes a step: equal folded bytes are the same byte or the two
// cases of one ASCII letter.
inline bool SameFolded(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n <= kShortText) {
    const ShortWords x = FoldedWords(a.data(), n), y = FoldedWords(b.data(), n);
    return ((x.a ^ y.a) | (x.b ^ y.b) | (x.c ^ y.c)) == 0;
  }
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (Folded(x) != Folded(y)) return false;
  }
  return i == n ||
         Folded(Tail(a.data() + i, n - i, n >= 8)) == Folded(Tail(b.data() + i, n - i, n >= 8));
}

}  // namespace

std::uint32_t NetIndex::Tag(std::string_view net) {
  // Eight folded bytes a step, so that equal nets hash alike; the length tells apart tails that
  // differ only in zero bytes.
  constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ull;
  std::uint64_t h = net.size() * kMul;
  if (net.size() <= kShortText) {
    const ShortWords w = FoldedWords(net.data(), net.size());
    h = (h ^ w.a) * kMul;
    h = (h ^ (h >> 29) ^ w.b) * kMul;
    h = (h ^ (h >> 29) ^ w.c) * kMul;
    h ^= h >> 29;
    h *= kMul;
    return static_cast<std::uint32_t>(h >> 32);
  }
  std::size_t i = 0;
  for (; i + 8 <= net.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, net.data() + i, 8);
    h = (h ^ Folded(w)) * kMul;
    h ^= h >> 29;
  }
  if (i < net.size()) {
    h = (h ^ Folded(Tail(net.data() + i, net.size() - i, net.size() >= 8))) * kMul;
    h ^= h >> 29;
  }
  h *= kMul;
  return static_cast<std::uint32_t>(h >> 32);
}

NetIndex::NetIndex(std::size_t count, const std::function<std::string_view(std::size_t)>& netOf,
                   const std::function<bool(std::size_t)>& take, bool records)
    : NetIndex(count, NetsOf([&netOf](std::size_t first, std::span<std::string_view> nets) {
                 for (std::size_t k = 0; k < nets.size(); ++k) nets[k] = netOf(first + k);
               }),
               take, records) {}

// The making of an index: each record's group found or added in list order, then the records
// sorted by group. Every growth asks for its room first; where it is refused, the index is given
// up. The nets come one at a time (Add), each hashed as it comes and its slot asked for: the
// table is far larger than the caches, so a record's group is looked for some records later,
// and its miss overlaps the work on those before it.
class NetIndex::Builder {
 public:
  Builder(NetIndex& index, const std::function<bool(std::size_t)>& take, bool records)
      : index_(index), take_(take), records_(records) {}

  // Room for the records' groups, where their number is known ahead.
  void Reserve(std::size_t records) {
    if (records_) groupOf_.reserve(records);
  }
  // False where the index was given up.
  bool Start() {
    if (!Room(64 * sizeof(std::uint64_t))) return false;
    index_.slots_.assign(64, 0);
    index_.textStarts_.assign(1, 0);
    return true;
  }
  bool Add(std::string_view net) {
    const std::uint32_t tag = Tag(net);
    __builtin_prefetch(index_.slots_.data() + (tag & (index_.slots_.size() - 1)));
    // The record kAhead before this one is grouped first: its place in the ring is this one's.
    if (added_ >= kAhead && !Group(added_ - kAhead)) return false;
    aheadNet_[added_ % kAhead] = net;
    aheadTag_[added_ % kAhead] = tag;
    ++added_;
    return true;
  }
  bool Finish() {
    for (std::size_t i = added_ > kAhead ? added_ - kAhead : 0; i < added_; ++i)
      if (!Group(i)) return false;
    return SortRecords();
  }

 private:
  void GiveUp() {
    index_ = NetIndex();
    index_.built_ = false;
  }
  bool Room(std::size_t bytes) {
    if (!take_ || take_(bytes)) return true;
    GiveUp();
    return false;
  }

  // Puts a slot of the table before it grew into the table, by the tag it holds.
  void Place(std::uint64_t slot) {
    const std::size_t mask = index_.slots_.size() - 1;
    std::size_t at = (slot >> 32) & mask;
    while (index_.slots_[at]) at = (at + 1) & mask;
    index_.slots_[at] = slot;
  }

  // A new group for `net` at the free slot `at`; kNone where its room is refused.
  std::uint32_t AddGroup(std::string_view net, std::uint32_t tag, std::size_t at) {
    NetIndex& x = index_;
    const auto g = static_cast<std::uint32_t>(counts_.size());
    if (x.textStarts_.size() == x.textStarts_.capacity()) {
      const std::size_t more = std::max<std::size_t>(16, x.textStarts_.capacity());
      if (!Room(more * 2 * sizeof(std::uint32_t))) return kNone;
      x.textStarts_.reserve(x.textStarts_.capacity() + more);
      // As many as the text starts, one a group more: the counts become the groups' starts.
      counts_.reserve(x.textStarts_.capacity());
    }
    if (x.texts_.size() + net.size() > x.texts_.capacity()) {
      // Offsets are 32 bits: texts that would pass them give the index up.
      const std::size_t grown = std::max(x.texts_.capacity() * 2, x.texts_.size() + net.size());
      if (grown > 0xffffffffu) {
        GiveUp();
        return kNone;
      }
      if (!Room(grown - x.texts_.capacity())) return kNone;
      x.texts_.reserve(grown);
    }
    x.texts_.append(net);
    x.textStarts_.push_back(static_cast<std::uint32_t>(x.texts_.size()));
    counts_.push_back(0);
    x.slots_[at] = Slot(tag, g);
    // The table grows at half full, and past 32 MB at three quarters: there every look-up misses
    // the caches anyway, the slots probed after the first mostly lie in its cache line, and a
    // net a pin then costs 11 to 21 bytes of table rather than 16 to 32. The table before it is
    // read for the tags.
    constexpr std::size_t kLargeTable = std::size_t{1} << 22;
    const std::size_t full =
        x.slots_.size() < kLargeTable ? x.slots_.size() / 2 : x.slots_.size() / 4 * 3;
    if (counts_.size() > full) {
      if (!Room(x.slots_.size() * 2 * sizeof(std::uint64_t))) return kNone;
      std::vector<std::uint64_t> before(x.slots_.size() * 2, 0);
      before.swap(x.slots_);
      for (const std::uint64_t slot : before)
        if (slot) Place(slot);
    }
    return g;
  }

  // The group of `net`, found in the table or added where it is not there.
  std::uint32_t GroupOf(std::string_view net, std::uint32_t tag) {
    const std::vector<std::uint64_t>& slots = index_.slots_;
    const std::size_t mask = slots.size() - 1;
    std::size_t at = tag & mask;
    for (; slots[at]; at = (at + 1) & mask) {
      if (static_cast<std::uint32_t>(slots[at] >> 32) != tag) continue;
      const std::uint32_t candidate = static_cast<std::uint32_t>(slots[at]) - 1;
      if (SameFolded(index_.Net(candidate), net)) return candidate;
    }
    return AddGroup(net, tag, at);
  }

  // Record i's group, numbered by first appearance.
  bool Group(std::size_t i) {
    if ((i & kLinesAReport) == kLinesAReport) ReportBusy();
    // Each record looked up afresh: checking first whether it has its neighbour's net costs more
    // than it saves, the check's outcome being hard to foresee.
    const std::uint32_t g = GroupOf(aheadNet_[i % kAhead], aheadTag_[i % kAhead]);
    if (g == kNone) return false;
    if (records_) groupOf_.push_back(g);
    ++counts_[g];
    return true;
  }

  // A stable counting sort by group keeps each group's records in list order. The counts
  // become the groups' ends, each record is put before its group's end from the last record
  // back, and the ends are then the starts: no list besides them.
  bool SortRecords() {
    NetIndex& x = index_;
    std::uint32_t end = 0;
    for (std::uint32_t& c : counts_) c = end += c;
    if (records_) {
      x.records_.resize(added_);
      for (std::size_t i = added_; i-- > 0;)
        x.records_[--counts_[groupOf_[i]]] = static_cast<std::uint32_t>(i);
    } else {
      for (std::size_t g = counts_.size(); g-- > 0;) counts_[g] = g ? counts_[g - 1] : 0;
    }
    counts_.push_back(end);  // within the room made with the text starts
    x.starts_ = std::move(counts_);
    // The work list goes. What was made room for ahead and not used stays unwritten, and so
    // takes no memory: copied to fit, a list would be held twice for a while.
    decltype(groupOf_)().swap(groupOf_);
    return true;
  }

  static constexpr std::size_t kAhead = 16;
  NetIndex& index_;
  const std::function<bool(std::size_t)>& take_;
  const bool records_;
  // Each record's group, where the records are kept: room the caller provides for, and memory
  // from the system once it is large.
  std::vector<std::uint32_t, BigAllocator<std::uint32_t>> groupOf_;
  std::vector<std::uint32_t> counts_;  // each group's records
  std::array<std::string_view, kAhead> aheadNet_;
  std::array<std::uint32_t, kAhead> aheadTag_{};
  std::size_t added_ = 0;
};

NetIndex::NetIndex(std::size_t count, const NetsOf& netsOf,
                   const std::function<bool(std::size_t)>& take, bool records) {
  Builder b(*this, take, records);
  b.Reserve(count);
  if (!b.Start()) return;
  // The nets come a batch at a time.
  constexpr std::size_t kBatch = 256;
  std::array<std::string_view, kBatch> batch;
  for (std::size_t first = 0; first < count; first += kBatch) {
    const std::size_t n = std::min(kBatch, count - first);
    netsOf(first, std::span(batch.data(), n));
    for (std::size_t k = 0; k < n; ++k)
      if (!b.Add(batch[k])) return;
  }
  b.Finish();
}

NetIndex::Making::Making(const std::function<bool(std::size_t)>& take, std::size_t expected)
    : index_(std::make_unique<NetIndex>()),
      builder_(std::make_unique<Builder>(*index_, take, true)) {
  builder_->Reserve(expected);
  going_ = builder_->Start();
}

NetIndex::Making::~Making() = default;

bool NetIndex::Making::Add(std::string_view net) {
  return going_ = going_ && builder_->Add(net);
}

NetIndex NetIndex::Making::Finish() {
  if (going_) builder_->Finish();
  builder_.reset();
  return std::move(*index_);
}

std::uint32_t NetIndex::Find(const Key& key) const {
  if (slots_.empty()) return kNone;
  const auto [net, tag] = key;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = tag & mask; slots_[at]; at = (at + 1) & mask) {
    if (static_cast<std::uint32_t>(slots_[at] >> 32) != tag) continue;
    const std::uint32_t g = static_cast<std::uint32_t>(slots_[at]) - 1;
    if (SameFolded(Net(g), net)) return g;
  }
  return kNone;
}

}  // namespace zelmora
