#include "board/netindex.h"

#include "board/compare.h"

namespace zelmora {

std::uint64_t NetIndex::Hash(std::string_view net) {
  // FNV-1a over the bytes with ASCII letters folded, so that equal nets hash alike.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char ch : net) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c |= 0x20;
    h = (h ^ c) * 0x100000001b3ull;
  }
  return h ^ (h >> 29);
}

NetIndex::NetIndex(std::size_t count, std::function<std::string_view(std::size_t)> netOf)
    : netOf_(std::move(netOf)) {
  // Each record's group, numbered by first appearance; the table grows at half full.
  std::vector<std::uint32_t> groupOf(count);
  std::vector<std::uint32_t> firsts;  // each group's first record
  slots_.assign(64, 0);
  const auto place = [&](std::uint32_t g, std::uint64_t h) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = h & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = g + 1;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view net = netOf_(i);
    const std::uint64_t h = Hash(net);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = h & mask;
    std::uint32_t g = kNone;
    for (; slots_[at]; at = (at + 1) & mask) {
      const std::uint32_t candidate = slots_[at] - 1;
      if (EqualsNoCase(netOf_(firsts[candidate]), net)) {
        g = candidate;
        break;
      }
    }
    if (g == kNone) {
      g = static_cast<std::uint32_t>(firsts.size());
      firsts.push_back(static_cast<std::uint32_t>(i));
      slots_[at] = g + 1;
      if (firsts.size() * 2 > slots_.size()) {
        slots_.assign(slots_.size() * 2, 0);
        for (std::uint32_t k = 0; k < firsts.size(); ++k) place(k, Hash(netOf_(firsts[k])));
      }
    }
    groupOf[i] = g;
  }
  // A stable counting sort by group keeps each group's records in list order.
  starts_.assign(firsts.size() + 1, 0);
  for (const std::uint32_t g : groupOf) ++starts_[g + 1];
  for (std::size_t g = 0; g < firsts.size(); ++g) starts_[g + 1] += starts_[g];
  records_.resize(count);
  std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < count; ++i)
    records_[next[groupOf[i]]++] = static_cast<std::uint32_t>(i);
}

std::uint32_t NetIndex::Find(std::string_view net) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Hash(net) & mask; slots_[at]; at = (at + 1) & mask) {
    const std::uint32_t g = slots_[at] - 1;
    if (EqualsNoCase(Net(g), net)) return g;
  }
  return kNone;
}

}  // namespace zelmora
