#include "board/netindex.h"

#include <algorithm>

#include "board/compare.h"

namespace zelmora {

std::uint32_t NetIndex::Tag(std::string_view net) {
  // FNV-1a over the bytes with ASCII letters folded, so that equal nets hash alike.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char ch : net) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c |= 0x20;
    h = (h ^ c) * 0x100000001b3ull;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

NetIndex::NetIndex(std::size_t count, const std::function<std::string_view(std::size_t)>& netOf,
                   const std::function<bool(std::size_t)>& take) {
  // Asks for the room of what grows with the groups; without it the index is given up.
  const auto room = [&](std::size_t bytes) {
    if (!take || take(bytes)) return true;
    *this = NetIndex();
    built_ = false;
    return false;
  };
  // Each record's group, numbered by first appearance; the table grows at half full.
  std::vector<std::uint32_t> groupOf(count);
  if (!room(64 * sizeof(std::uint64_t))) return;
  slots_.assign(64, 0);
  std::vector<std::uint32_t> tags;  // each group's hash tag, for growing the table
  const auto place = [&](std::uint32_t g) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = tags[g] & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = Slot(tags[g], g);
  };
  std::string_view last;
  std::uint32_t lastGroup = kNone;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view net = netOf(i);
    // Records of one net often follow each other.
    if (lastGroup != kNone && EqualsNoCase(net, last)) {
      groupOf[i] = lastGroup;
      continue;
    }
    const std::uint32_t tag = Tag(net);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = tag & mask;
    std::uint32_t g = kNone;
    for (; slots_[at]; at = (at + 1) & mask) {
      if (static_cast<std::uint32_t>(slots_[at] >> 32) != tag) continue;
      const std::uint32_t candidate = static_cast<std::uint32_t>(slots_[at]) - 1;
      if (EqualsNoCase(nets_[candidate], net)) {
        g = candidate;
        break;
      }
    }
    if (g == kNone) {
      g = static_cast<std::uint32_t>(nets_.size());
      if (nets_.size() == nets_.capacity()) {
        const std::size_t more = std::max<std::size_t>(16, nets_.capacity());
        if (!room(more * (sizeof(std::string_view) + sizeof(std::uint32_t)))) return;
        nets_.reserve(nets_.capacity() + more);
        tags.reserve(nets_.capacity());
      }
      nets_.push_back(net);
      tags.push_back(tag);
      slots_[at] = Slot(tag, g);
      if (nets_.size() * 2 > slots_.size()) {
        if (!room(slots_.size() * 2 * sizeof(std::uint64_t))) return;
        slots_.assign(slots_.size() * 2, 0);
        for (std::uint32_t k = 0; k < nets_.size(); ++k) place(k);
      }
    }
    groupOf[i] = g;
    last = net;
    lastGroup = g;
  }
  // A stable counting sort by group keeps each group's records in list order.
  if (!room(2 * (nets_.size() + 1) * sizeof(std::uint32_t))) return;
  starts_.assign(nets_.size() + 1, 0);
  for (const std::uint32_t g : groupOf) ++starts_[g + 1];
  for (std::size_t g = 0; g < nets_.size(); ++g) starts_[g + 1] += starts_[g];
  records_.resize(count);
  std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < count; ++i)
    records_[next[groupOf[i]]++] = static_cast<std::uint32_t>(i);
}

std::uint32_t NetIndex::Find(std::string_view net) const {
  if (slots_.empty()) return kNone;
  const std::uint32_t tag = Tag(net);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = tag & mask; slots_[at]; at = (at + 1) & mask) {
    if (static_cast<std::uint32_t>(slots_[at] >> 32) != tag) continue;
    const std::uint32_t g = static_cast<std::uint32_t>(slots_[at]) - 1;
    if (EqualsNoCase(Net(g), net)) return g;
  }
  return kNone;
}

}  // namespace zelmora
