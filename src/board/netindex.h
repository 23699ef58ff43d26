#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace zelmora {

// The records of a list grouped by their net text with ASCII case folded, as the net
// comparisons of the passes see it: each group's records in list order, the groups in order of
// their first record. 4 bytes a record and 20 to 36 a group; the texts stay where they are.
class NetIndex {
 public:
  static constexpr std::uint32_t kNone = 0xffffffffu;

  NetIndex() = default;
  // `netOf(i)` is record i's net text, for i below `count`; it must stay the same while the
  // index lives (the index keeps it for its look-ups).
  NetIndex(std::size_t count, std::function<std::string_view(std::size_t)> netOf);

  std::size_t groups() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // The group whose net equals `net` without regard to ASCII case; kNone where none does.
  std::uint32_t Find(std::string_view net) const;
  // The records of group g, in list order.
  std::span<const std::uint32_t> Records(std::uint32_t g) const {
    return {records_.data() + starts_[g], starts_[g + 1] - starts_[g]};
  }
  // The net as its group's first record spells it.
  std::string_view Net(std::uint32_t g) const { return netOf_(records_[starts_[g]]); }

  std::size_t MemoryBytes() const {
    return (records_.capacity() + starts_.capacity()) * sizeof(std::uint32_t) +
           slots_.capacity() * sizeof(std::uint64_t);
  }

 private:
  static std::uint32_t Tag(std::string_view net);
  static std::uint64_t Slot(std::uint32_t tag, std::uint32_t g) {
    return std::uint64_t{tag} << 32 | (g + 1);
  }
  std::function<std::string_view(std::size_t)> netOf_;
  std::vector<std::uint32_t> records_;  // grouped
  std::vector<std::uint32_t> starts_;   // group g's records from starts_[g] to starts_[g + 1]
  // Open addressing: the net's hash in the high half, so that most other nets are told apart
  // without reading their texts, and the group + 1 in the low half; 0 for a free slot.
  std::vector<std::uint64_t> slots_;
};

}  // namespace zelmora
