#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace zelmora {

// A list that grows in blocks of a fixed size: nothing is moved or freed as it grows, so that a
// million records cost their own size once, with no second copy while growing. Nor does it
// leave freed blocks of many MB behind: glibc serves a block from the system only above the
// largest one freed so far, so a list grown by doubling would have the later buffers of the
// passes grow on the heap, and leave holes of tens of MB there.
template <typename T>
class BlockList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  // The items in blocks, for loops that go through them all: block k holds items from
  // k * kBlock on.
  std::size_t blocks() const { return blocks_.size(); }
  std::span<const T> block(std::size_t k) const {
    return {blocks_[k].get(), k + 1 < blocks_.size() ? kBlock : size_ - k * kBlock};
  }
  static constexpr std::size_t kBlock = 8192;
  void push_back(const T& value) {
    // A block is not cleared first: each item is written as it is added.
    if (size_ % kBlock == 0) blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    blocks_.back()[size_ % kBlock] = value;
    ++size_;
  }
  void clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace zelmora
