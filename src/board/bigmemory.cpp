#include "board/bigmemory.h"

#include <sys/mman.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace zelmora {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// How long the first huge page of a block may take to fault in before the rest is made of small
// pages, in nanoseconds.
constexpr std::int64_t kFetchedPage = 1000000;

std::size_t Pages(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

std::int64_t Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Small pages for what is left of a block from `from` on, from the huge page after it.
void SmallPagesFrom(char* block, std::size_t size, std::size_t from) {
  const std::size_t at = Pages(from);
  if (at < size) ::madvise(block + at, size - at, MADV_NOHUGEPAGE);
}

}  // namespace

void* AllocateBig(std::size_t bytes) {
  if (bytes < kBigBlock) return std::malloc(bytes == 0 ? 1 : bytes);
  const std::size_t size = Pages(bytes);
  if (size < bytes) return nullptr;
  // A huge page's worth more, so that the block can start where one does; the rest is given back.
  const std::size_t reach = size + kHugePage;
  void* map = ::mmap(nullptr, reach, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t start = (at + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
  if (start > at) ::munmap(map, start - at);
  if (start + size < at + reach)
    ::munmap(reinterpret_cast<void*>(start + size), at + reach - (start + size));
  // Where the system keeps no huge pages for the asking, the block is made of small ones.
  char* const block = reinterpret_cast<char*>(start);
  ::madvise(block, size, MADV_HUGEPAGE);
  // A huge page is cleared in a tenth of a millisecond; one that takes far longer had to be
  // fetched first (a virtual machine whose host took freed memory back), and then small pages,
  // which the system keeps at hand, cost less for the rest of the block.
  const std::int64_t before = Now();
  *static_cast<volatile char*>(static_cast<void*>(block)) = 0;
  if (Now() - before > kFetchedPage) SmallPagesFrom(block, size, 1);
  return block;
}

void FreeBig(void* p, std::size_t bytes) noexcept {
  if (bytes < kBigBlock) {
    std::free(p);
    return;
  }
  if (p) ::munmap(p, Pages(bytes));
}

FirstWrites::FirstWrites(const ByteBuffer& block, std::size_t size)
    : block_(block.get()), size_(Pages(size)), watching_(block.get_deleter().big != 0) {}

void FirstWrites::Start() {
  if (watching_) started_ = Now();
}

void FirstWrites::Done(std::size_t end) {
  if (!watching_ || end <= from_) return;
  // Fresh small pages cost about 0.4 ms a MiB here, huge pages at hand 0.05, fetched ones 2.
  const std::int64_t took = Now() - started_;
  const auto mib = static_cast<std::int64_t>((end - from_ + (std::size_t{1} << 20) - 1) >> 20);
  from_ = end;
  if (took <= kFetchedPage * mib) return;
  SmallPagesFrom(block_, size_, end);
  watching_ = false;
}

ByteBuffer AllocateBytes(std::size_t size) {
  if (size == 0) size = 1;
  if (size < kBigBlock) return ByteBuffer(new char[size]);
  void* p = AllocateBig(size);
  if (!p) throw std::bad_alloc();
  ByteRelease release;
  release.big = size;
  return ByteBuffer(static_cast<char*>(p), release);
}

}  // namespace zelmora
