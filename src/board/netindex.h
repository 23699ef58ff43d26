#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora {

// The records of a list grouped by their net text with ASCII case folded, as the net
// comparisons of the passes see it: each group's records in list order, the groups in order of
// their first record. 4 bytes a record, and 24 to 40 a group and its net's text (past some
// millions of groups, 19 to 30).
class NetIndex {
 public:
  static constexpr std::uint32_t kNone = 0xffffffffu;

  NetIndex() = default;
  // `netOf(i)` is record i's net text, for i below `count`. Beyond 8 bytes a record, which the
  // caller provides for, the index asks `take` (where given) for the bytes of each growth; when it
  // refuses, the index is given up and not built(). netOf is asked for each record once, in order,
  // and the texts it gave must stay where they are while the index is made: it may read them as it
  // goes. Without `records`, the groups keep only how many records they have (Count), and Records
  // is not to be asked: nothing is kept a record.
  NetIndex(std::size_t count, const std::function<std::string_view(std::size_t)>& netOf,
           const std::function<bool(std::size_t)>& take = {}, bool records = true);
  // The same with the net texts asked for some hundred records at a time: `netsOf(first, nets)`
  // fills nets[k] with record first + k's, the records asked for in order.
  using NetsOf = std::function<void(std::size_t first, std::span<std::string_view> nets)>;
  NetIndex(std::size_t count, const NetsOf& netsOf, const std::function<bool(std::size_t)>& take,
           bool records = true);
  bool built() const { return built_; }

 private:
  class Builder;

 public:
  // An index made as the records are read, their nets handed over in order one at a time, while
  // the texts are still near: the same index as the constructors make. Each growth beyond 8
  // bytes a record (which the caller provides for as the records come) is asked of `take`;
  // `expected` records are made room for at once.
  class Making {
   public:
    Making(const std::function<bool(std::size_t)>& take, std::size_t expected);
    ~Making();
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    // False once the index was given up (its room refused); the nets after are not looked at.
    bool Add(std::string_view net);
    // The index of the nets handed over; not built() where it was given up.
    NetIndex Finish();

   private:
    std::unique_ptr<NetIndex> index_;
    std::unique_ptr<Builder> builder_;
    bool going_ = true;
  };

  std::size_t groups() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // A net with its hash, made once for the look-ups of it in every index and for asking ahead.
  struct Key {
    std::string_view net;
    std::uint32_t tag = 0;
  };
  static Key KeyOf(std::string_view net) { return {net, Tag(net)}; }
  // The group whose net equals `net` without regard to ASCII case; kNone where none does.
  std::uint32_t Find(const Key& key) const;
  std::uint32_t Find(std::string_view net) const { return Find(KeyOf(net)); }
  // Asks for the memory Find(key) starts at, some look-ups before it: the table is far larger
  // than the caches.
  void Prefetch(const Key& key) const {
    if (!slots_.empty()) __builtin_prefetch(slots_.data() + (key.tag & (slots_.size() - 1)));
  }
  void Prefetch(std::string_view net) const { Prefetch(KeyOf(net)); }
  // How many records group g has.
  std::size_t Count(std::uint32_t g) const { return starts_[g + 1] - starts_[g]; }
  // Whether Records may be asked: the index was made with them.
  bool KeepsRecords() const { return !starts_.empty() && records_.size() == starts_.back(); }
  // The records of group g, in list order.
  std::span<const std::uint32_t> Records(std::uint32_t g) const {
    return {records_.data() + starts_[g], starts_[g + 1] - starts_[g]};
  }
  // The net as its group's first record spells it.
  std::string_view Net(std::uint32_t g) const {
    return std::string_view(texts_).substr(textStarts_[g], textStarts_[g + 1] - textStarts_[g]);
  }

  // What it keeps written: the room its lists have beyond is never written, and takes no memory.
  std::size_t MemoryBytes() const {
    return (records_.size() + starts_.size() + textStarts_.size()) * sizeof(std::uint32_t) +
           slots_.size() * sizeof(std::uint64_t) + texts_.size();
  }

 private:
  static std::uint32_t Tag(std::string_view net);
  static std::uint64_t Slot(std::uint32_t tag, std::uint32_t g) {
    return std::uint64_t{tag} << 32 | (g + 1);
  }
  // Each group's net, copied together: a look-up reads no record, and the texts compared while
  // the index is made lie near each other instead of across the file.
  std::string texts_;
  std::vector<std::uint32_t> textStarts_;  // group g's from textStarts_[g] to textStarts_[g + 1]
  std::vector<std::uint32_t> records_;     // grouped
  std::vector<std::uint32_t> starts_;      // group g's records from starts_[g] to starts_[g + 1]
  // Open addressing: the net's hash in the high half, so that most other nets are told apart
  // without reading their texts, and the group + 1 in the low half; 0 for a free slot.
  std::vector<std::uint64_t> slots_;
  bool built_ = true;
};

}  // namespace zelmora
