#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace zelmora {

// Memory for the large buffers of a board (a file's bytes, its parsed lists) straight from the
// system and in its huge pages where it has them at hand: the bytes of a file of 100 MB then cost
// 50 faults of a page instead of 25,000, each page cleared at the speed of a memset, and are
// given back whole when freed, also at exit. Smaller blocks come from the heap as before.
inline constexpr std::size_t kBigBlock = std::size_t{4} << 20;

// `bytes` of memory, uninitialised, from the system when big (a multiple of the huge page's
// size), else from the heap; null where the system has none to give.
void* AllocateBig(std::size_t bytes);
// Gives back what AllocateBig(bytes) gave, `bytes` the same.
void FreeBig(void* p, std::size_t bytes) noexcept;

// How a file's bytes are let go: as they were allocated, by AllocateBig or by new[]. Converts
// from the default deleter, so that a buffer made by new[] can be handed over as before.
struct ByteRelease {
  std::size_t big = 0;  // the size AllocateBig was asked for; 0 for new[]
  ByteRelease() = default;
  ByteRelease(std::default_delete<char[]>) {}  // NOLINT: implicit, as unique_ptr converts
  void operator()(char* p) const noexcept {
    if (big != 0)
      FreeBig(p, big);
    else
      delete[] p;
  }
};
using ByteBuffer = std::unique_ptr<char[], ByteRelease>;

// A buffer of `size` bytes, uninitialised (at least one byte); throws std::bad_alloc.
ByteBuffer AllocateBytes(std::size_t size);

// A big block written for the first time a chunk at a time (a file read into it): where a chunk
// took as long as huge pages the system must fetch first take, the rest of the block is made of
// small pages, which cost less then. Does nothing for a block from the heap.
class FirstWrites {
 public:
  FirstWrites(const ByteBuffer& block, std::size_t size);
  // Around the writing of each chunk; `end` is where the block is written up to.
  void Start();
  void Done(std::size_t end);

 private:
  char* block_;
  std::size_t size_;
  std::size_t from_ = 0;
  std::int64_t started_ = 0;
  bool watching_;
};

// An allocator for the lists of millions of records: their buffers by AllocateBig.
template <typename T>
struct BigAllocator {
  using value_type = T;
  BigAllocator() = default;
  template <typename U>
  BigAllocator(const BigAllocator<U>&) {}  // NOLINT: implicit, as allocators rebind
  T* allocate(std::size_t n) {
    void* p = AllocateBig(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBig(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const BigAllocator<U>&) const {
    return true;
  }
};

}  // namespace zelmora
