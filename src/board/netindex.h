#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace zelmora {

// The records of a list grouped by their net text with ASCII case folded, as the net
// comparisons of the passes see it: each group's records in list order, the groups in order of
// their first record. 4 bytes a record and 36 to 52 a group; the texts stay where they are.
class NetIndex {
 public:
  static constexpr std::uint32_t kNone = 0xffffffffu;

  NetIndex() = default;
  // `netOf(i)` is record i's net text, for i below `count`; the texts must stay where they are
  // while the index lives. Beyond 8 bytes a record, which the caller provides for, the index
  // asks `take` (where given) for the bytes of each growth; when it refuses, the index is given
  // up and not built().
  NetIndex(std::size_t count, const std::function<std::string_view(std::size_t)>& netOf,
           const std::function<bool(std::size_t)>& take = {});
  bool built() const { return built_; }

  std::size_t groups() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // The group whose net equals `net` without regard to ASCII case; kNone where none does.
  std::uint32_t Find(std::string_view net) const;
  // Asks for the memory Find(net) starts at, some look-ups before it: the table is far larger
  // than the caches.
  void Prefetch(std::string_view net) const {
    if (!slots_.empty()) __builtin_prefetch(slots_.data() + (Tag(net) & (slots_.size() - 1)));
  }
  // The records of group g, in list order.
  std::span<const std::uint32_t> Records(std::uint32_t g) const {
    return {records_.data() + starts_[g], starts_[g + 1] - starts_[g]};
  }
  // The net as its group's first record spells it.
  std::string_view Net(std::uint32_t g) const { return nets_[g]; }

  std::size_t MemoryBytes() const {
    return (records_.capacity() + starts_.capacity()) * sizeof(std::uint32_t) +
           slots_.capacity() * sizeof(std::uint64_t) + nets_.capacity() * sizeof(std::string_view);
  }

 private:
  static std::uint32_t Tag(std::string_view net);
  static std::uint64_t Slot(std::uint32_t tag, std::uint32_t g) {
    return std::uint64_t{tag} << 32 | (g + 1);
  }
  std::vector<std::string_view> nets_;  // each group's, read once: a look-up reads no record
  std::vector<std::uint32_t> records_;  // grouped
  std::vector<std::uint32_t> starts_;   // group g's records from starts_[g] to starts_[g + 1]
  // Open addressing: the net's hash in the high half, so that most other nets are told apart
  // without reading their texts, and the group + 1 in the low half; 0 for a free slot.
  std::vector<std::uint64_t> slots_;
  bool built_ = true;
};

}  // namespace zelmora
