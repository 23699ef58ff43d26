#include "board/netindex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

// EqualsNoCase, eight folded bytes a step: equal folded bytes are the same byte or the two
// cases of one ASCII letter.
inline bool SameFolded(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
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

NetIndex::NetIndex(std::size_t count, const NetsOf& netsOf,
                   const std::function<bool(std::size_t)>& take, bool records) {
  // Asks for the room of what grows with the groups; without it the index is given up.
  const auto giveUp = [this] {
    *this = NetIndex();
    built_ = false;
  };
  const auto room = [&](std::size_t bytes) {
    if (!take || take(bytes)) return true;
    giveUp();
    return false;
  };
  // Each record's group, numbered by first appearance; the table grows at half full.
  std::vector<std::uint32_t> groupOf(records ? count : 0);
  std::vector<std::uint32_t> counts;  // each group's records
  if (!room(64 * sizeof(std::uint64_t))) return;
  slots_.assign(64, 0);
  textStarts_.assign(1, 0);
  std::vector<std::uint32_t> tags;  // each group's hash tag, for growing the table
  const auto place = [&](std::uint32_t g) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = tags[g] & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = Slot(tags[g], g);
  };
  // The table is far larger than the caches: each record's slot is asked for some records
  // ahead, so that its miss overlaps the work on those before it.
  constexpr std::size_t kAhead = 16;
  std::array<std::string_view, kAhead> aheadNet;
  std::array<std::uint32_t, kAhead> aheadTag{};
  // The nets of records from batchFirst on, asked for a batch at a time.
  constexpr std::size_t kBatch = 256;
  std::array<std::string_view, kBatch> batch;
  std::size_t batchFirst = 0, batchEnd = 0;
  const auto fetch = [&](std::size_t i) {
    if (i == batchEnd) {
      batchFirst = i;
      batchEnd = std::min(count, i + kBatch);
      netsOf(batchFirst, std::span(batch.data(), batchEnd - batchFirst));
    }
    const std::string_view net = batch[i - batchFirst];
    const std::uint32_t tag = Tag(net);
    aheadNet[i % kAhead] = net;
    aheadTag[i % kAhead] = tag;
    __builtin_prefetch(slots_.data() + (tag & (slots_.size() - 1)));
  };
  for (std::size_t i = 0; i < std::min(count, kAhead); ++i) fetch(i);
  std::string_view last;
  std::uint32_t lastGroup = kNone;
  for (std::size_t i = 0; i < count; ++i) {
    if ((i & kLinesAReport) == kLinesAReport) ReportBusy();
    const std::string_view net = aheadNet[i % kAhead];
    const std::uint32_t tag = aheadTag[i % kAhead];
    if (i + kAhead < count) fetch(i + kAhead);
    // Records of one net often follow each other.
    if (lastGroup != kNone && SameFolded(net, last)) {
      if (records) groupOf[i] = lastGroup;
      ++counts[lastGroup];
      continue;
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = tag & mask;
    std::uint32_t g = kNone;
    for (; slots_[at]; at = (at + 1) & mask) {
      if (static_cast<std::uint32_t>(slots_[at] >> 32) != tag) continue;
      const std::uint32_t candidate = static_cast<std::uint32_t>(slots_[at]) - 1;
      if (SameFolded(Net(candidate), net)) {
        g = candidate;
        break;
      }
    }
    if (g == kNone) {
      g = static_cast<std::uint32_t>(tags.size());
      if (textStarts_.size() == textStarts_.capacity()) {
        const std::size_t more = std::max<std::size_t>(16, textStarts_.capacity());
        if (!room(more * 3 * sizeof(std::uint32_t))) return;
        textStarts_.reserve(textStarts_.capacity() + more);
        tags.reserve(textStarts_.capacity());
        counts.reserve(textStarts_.capacity());
      }
      if (texts_.size() + net.size() > texts_.capacity()) {
        // Offsets are 32 bits: texts that would pass them give the index up.
        const std::size_t grown = std::max(texts_.capacity() * 2, texts_.size() + net.size());
        if (grown > 0xffffffffu) {
          giveUp();
          return;
        }
        if (!room(grown - texts_.capacity())) return;
        texts_.reserve(grown);
      }
      texts_.append(net);
      textStarts_.push_back(static_cast<std::uint32_t>(texts_.size()));
      tags.push_back(tag);
      counts.push_back(0);
      slots_[at] = Slot(tag, g);
      if (tags.size() * 2 > slots_.size()) {
        if (!room(slots_.size() * 2 * sizeof(std::uint64_t))) return;
        slots_.assign(slots_.size() * 2, 0);
        for (std::uint32_t k = 0; k < tags.size(); ++k) place(k);
      }
    }
    if (records) groupOf[i] = g;
    ++counts[g];
    last = net;
    lastGroup = g;
  }
  // A stable counting sort by group keeps each group's records in list order.
  if (!room((records ? 2 : 1) * (tags.size() + 1) * sizeof(std::uint32_t))) return;
  starts_.assign(tags.size() + 1, 0);
  for (std::size_t g = 0; g < tags.size(); ++g) starts_[g + 1] = starts_[g] + counts[g];
  std::vector<std::uint32_t>().swap(counts);
  std::vector<std::uint32_t> next;
  if (records) {
    records_.resize(count);
    next.assign(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
      records_[next[groupOf[i]]++] = static_cast<std::uint32_t>(i);
  }
  // What was made room for ahead is let go, once the work lists are gone.
  std::vector<std::uint32_t>().swap(groupOf);
  std::vector<std::uint32_t>().swap(next);
  texts_.shrink_to_fit();
  textStarts_.shrink_to_fit();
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
