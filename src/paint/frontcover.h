#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace zelmora {

// Front to back: each pixel is written by the first shape that reaches it, which is the last
// one drawn over it. Per row a mask of the columns not yet written finds the next one a word at
// a time (the masks of a whole bitmap stay in the nearer caches, where a pointer per pixel would
// not), and a forest over the rows skips rows already full.
class FrontCover {
 public:
  using i64 = std::int64_t;
  using u64 = std::uint64_t;

  // What a cover keeps, held by its owner so that one cover after another reuses it.
  struct Storage {
    std::vector<u64> freeColumns;
    std::vector<std::int32_t> rowFree, rows;
  };

  // A cover of the bitmap of `width` x `height` pixels at `bits`, `stride` pixels a row, with
  // every pixel free.
  FrontCover(std::uint32_t* bits, i64 stride, i64 width, i64 height, Storage& storage)
      : bits_(bits), stride_(stride), w_(width), h_(height), words_((width + 63) / 64) {
    storage.freeColumns.assign(std::size_t(words_ * h_), ~u64(0));
    storage.rowFree.assign(std::size_t(h_), std::int32_t(w_));
    storage.rows.resize(std::size_t(h_ + 1));
    free_ = storage.freeColumns.data();
    rowFree_ = storage.rowFree.data();
    rows_ = storage.rows.data();
    // Columns past the width are never free.
    if (w_ % 64 != 0)
      for (i64 y = 0; y < h_; ++y) free_[y * words_ + words_ - 1] = (u64(1) << (w_ % 64)) - 1;
    for (i64 y = 0; y <= h_; ++y) rows_[y] = std::int32_t(y);
  }

  i64 Height() const { return h_; }
  i64 NextRow(i64 y) { return Find(rows_, y); }
  bool Full(i64 y) const { return rows_[y] != y; }

  // Writes colour(x) to the columns of [x1, x2) in row y not yet written, a run of free columns
  // at a time.
  template <typename Colour>
  void Span(i64 y, i64 x1, i64 x2, Colour colour) {
    Runs(y, x1, x2, [&](std::uint32_t* px, i64 from, i64 to) {
      for (i64 k = from; k < to; ++k) px[k] = colour(k);
    });
  }

  // Hands each run [from, to) of the columns of [x1, x2) in row y not yet written to
  // write(row, from, to), which writes them (row being the row's first pixel), and takes them:
  // a caller whose colours come in runs fills them whole, not a pixel at a time.
  template <typename Write>
  void Runs(i64 y, i64 x1, i64 x2, Write write) {
    if (!Clip(y, x1, x2)) return;
    const u64* row = free_ + y * words_;
    std::uint32_t* px = bits_ + y * stride_;
    for (i64 x = NextFree(row, x1, x2); x < x2;) {
      const i64 end = NextTaken(row, x, x2);
      write(px, x, end);
      Take(y, x, end);
      x = NextFree(row, end, x2);
    }
  }

  // For each column of [x1, x2) in row y not yet written, colour(x, c) says whether to write c.
  template <typename Colour>
  void Visit(i64 y, i64 x1, i64 x2, Colour colour) {
    if (!Clip(y, x1, x2)) return;
    const u64* row = free_ + y * words_;
    std::uint32_t* px = bits_ + y * stride_;
    for (i64 x = NextFree(row, x1, x2); x < x2; x = NextFree(row, x + 1, x2)) {
      std::uint32_t c;
      if (!colour(x, c)) continue;
      px[x] = c;
      Take(y, x, x + 1);
    }
  }

  // Writes c to each column x + i of row y not yet written whose bit i is set in the n words of
  // `bits` (bit i of word i / 64), a word of columns at a time.
  void Bits(i64 y, i64 x, const u64* bits, i64 n, std::uint32_t c) {
    if (y < 0 || y >= h_ || Full(y)) return;
    const i64 lo = std::max<i64>(x, 0), hi = std::min(x + 64 * n, w_);
    if (lo >= hi) return;
    u64* row = free_ + y * words_;
    std::uint32_t* px = bits_ + y * stride_;
    i64 taken = 0;
    for (i64 j = lo / 64; j * 64 < hi; ++j) {
      // Column 64 j + t is bit 64 j + t - x of `bits`; bits before the first word or past the
      // last are clear.
      const i64 first = 64 * j - x, q = first >= 0 ? first / 64 : -((63 - first) / 64);
      const int shift = int(first - 64 * q);
      const u64 low = q >= 0 && q < n ? bits[q] : 0;
      const u64 high = q + 1 >= 0 && q + 1 < n ? bits[q + 1] : 0;
      taken += Write(row, px, j, shift == 0 ? low : low >> shift | high << (64 - shift), c);
    }
    Took(y, taken);
  }

  // Writes c to the columns of [x1, x2) in row y not yet written, a word of columns at a time.
  void Fill(i64 y, i64 x1, i64 x2, std::uint32_t c) {
    if (!Clip(y, x1, x2)) return;
    u64* row = free_ + y * words_;
    std::uint32_t* px = bits_ + y * stride_;
    i64 taken = 0;
    for (i64 j = x1 / 64; j * 64 < x2; ++j) {
      const i64 lo = std::max(x1, j * 64) - j * 64, hi = std::min(x2, j * 64 + 64) - j * 64;
      taken += Write(row, px, j, (hi == 64 ? ~u64(0) : (u64(1) << hi) - 1) & (~u64(0) << lo), c);
    }
    Took(y, taken);
  }

  // Whether row y has a column of [x1, x2) not yet written: its words of the mask at once.
  bool AnyFree(i64 y, i64 x1, i64 x2) const {
    if (!Clip(y, x1, x2)) return false;
    const u64* row = free_ + y * words_;
    const i64 a = x1 / 64, z = (x2 - 1) / 64;
    const u64 head = ~u64(0) << (x1 % 64), tail = ~u64(0) >> (63 - (x2 - 1) % 64);
    if (a == z) return (row[a] & head & tail) != 0;
    u64 any = (row[a] & head) | (row[z] & tail);
    for (i64 j = a + 1; j < z; ++j) any |= row[j];
    return any != 0;
  }

  // Whether every pixel of [x1, x2) x [y1, y2) has been written.
  bool Covered(i64 x1, i64 y1, i64 x2, i64 y2) {
    x1 = std::max<i64>(x1, 0);
    x2 = std::min(x2, w_);
    y1 = std::max<i64>(y1, 0);
    y2 = std::min(y2, h_);
    if (x1 >= x2) return true;
    for (i64 y = NextRow(y1); y < y2; y = NextRow(y + 1))
      if (NextFree(free_ + y * words_, x1, x2) < x2) return false;
    return true;
  }

 private:
  // Cuts [x1, x2) to the bitmap; false when row y has nothing left to write there.
  bool Clip(i64 y, i64& x1, i64& x2) const {
    x1 = std::max<i64>(x1, 0);
    x2 = std::min(x2, w_);
    return x1 < x2 && y >= 0 && y < h_ && !Full(y);
  }
  // The first free column of [x, limit) in a row's mask, or limit; with `flip` all ones, the
  // first written one.
  static i64 Next(const u64* row, i64 x, i64 limit, u64 flip) {
    if (x >= limit) return limit;
    i64 i = x / 64;
    u64 word = (row[i] ^ flip) & (~u64(0) << (x % 64));
    while (word == 0) {
      if (++i * 64 >= limit) return limit;
      word = row[i] ^ flip;
    }
    return std::min(i * 64 + std::countr_zero(word), limit);
  }
  static i64 NextFree(const u64* row, i64 x, i64 limit) { return Next(row, x, limit, 0); }
  static i64 NextTaken(const u64* row, i64 x, i64 limit) { return Next(row, x, limit, ~u64(0)); }
  // Marks the free columns [x1, x2) of row y written.
  void Take(i64 y, i64 x1, i64 x2) {
    u64* row = free_ + y * words_;
    for (i64 i = x1 / 64; i * 64 < x2; ++i) {
      const i64 lo = std::max(x1, i * 64) - i * 64, hi = std::min(x2, i * 64 + 64) - i * 64;
      const u64 bits = (hi == 64 ? ~u64(0) : (u64(1) << hi) - 1) & (~u64(0) << lo);
      row[i] &= ~bits;
    }
    rowFree_[y] -= std::int32_t(x2 - x1);
    if (rowFree_[y] == 0) rows_[y] = std::int32_t(y + 1);
  }
  // Writes c to the columns of word j that `want` holds and are not yet written, a run at a
  // time, and marks them written; how many it wrote.
  static i64 Write(u64* row, std::uint32_t* px, i64 j, u64 want, std::uint32_t c) {
    u64 m = want & row[j];
    if (m == 0) return 0;
    row[j] &= ~m;
    i64 n = 0;
    for (std::uint32_t* at = px + 64 * j; m != 0;) {
      const int t = std::countr_zero(m), run = std::countr_one(m >> t);
      std::fill_n(at + t, run, c);
      n += run;
      m &= m + (m & -m);  // the lowest run of ones cleared
    }
    return n;
  }
  void Took(i64 y, i64 n) {
    rowFree_[y] -= std::int32_t(n);
    if (rowFree_[y] == 0) rows_[y] = std::int32_t(y + 1);
  }
  static i64 Find(std::int32_t* p, i64 x) {
    while (p[x] != x) {
      p[x] = p[p[x]];
      x = p[x];
    }
    return x;
  }
  std::uint32_t* bits_;
  i64 stride_, w_, h_, words_;
  u64* free_;
  std::int32_t* rowFree_;
  std::int32_t* rows_;
};

}  // namespace zelmora
