/*
 * Draws small bitmaps front to back through a FrontCover and checks that the first write to a
 * pixel keeps it. The cases fill part of a Picture, lay more over it, and compare the pixels and
 * the cover's own answers about free columns and full rows with what the calls should have left.
 * Calls on one cover build on each other, so their order decides the expected colours, and a new
 * Picture is made for each width. The last case compares two pictures, one drawn with masks and
 * fills and one with spans.
 */
#include "paint/frontcover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelmora {
namespace {

// A bitmap of 0s with its cover, for widths on either side of the masks' 64-column words.
struct Picture {
  Picture(std::int64_t w, std::int64_t h)
      : w(w), h(h), px(std::size_t(w * h), 0u), cover(px.data(), w, w, h, storage) {}
  std::uint32_t At(std::int64_t x, std::int64_t y) const { return px[std::size_t(y * w + x)]; }
  std::int64_t w, h;
  std::vector<std::uint32_t> px;
  FrontCover::Storage storage;
  // Declared last because members are built in this order, and the cover needs the pixels and the
  // storage to exist.
  FrontCover cover;
};

// One column, then one below, at and one above a word's end at 64, the same around 128 without
// 129, and two columns into a third word.
const std::int64_t kWidths[] = {1, 63, 64, 65, 127, 128, 130};

TEST(FrontCover, TheFirstSpanOverAPixelKeepsIt) {
  for (const std::int64_t w : kWidths) {
    Picture p(w, 3);
    // The middle part is taken first: columns 21 to 47 of 64. At width 1 it is the whole row, as a
    // is 0 and b is 1.
    const std::int64_t a = w / 3, b = w - w / 4;
    p.cover.Span(1, a, b, [](std::int64_t) { return 7u; });
    // Reaches past both edges and is cut to the row. The callback gets the column, so each pixel
    // written here shows where it came from.
    p.cover.Span(1, -5, w + 9, [](std::int64_t x) { return 100u + std::uint32_t(x); });
    p.cover.Span(-1, 0, w, [](std::int64_t) { return 9u; });  // beyond the bitmap: nothing
    p.cover.Span(3, 0, w, [](std::int64_t) { return 9u; });
    for (std::int64_t x = 0; x < w; ++x) {
      ASSERT_EQ(p.At(x, 1), x >= a && x < b ? 7u : 100u + std::uint32_t(x)) << w << " at " << x;
      ASSERT_EQ(p.At(x, 0), 0u) << w;
      ASSERT_EQ(p.At(x, 2), 0u) << w;
    }
    // Row 1 is full, so the next row not full from 1 is row 2; rows 0 and 2 are untouched.
    EXPECT_EQ(p.cover.NextRow(0), 0) << w;
    EXPECT_EQ(p.cover.NextRow(1), 2) << w;
    // The box is left, top, right, bottom with the last two outside it, so this asks about row 1
    // alone.
    EXPECT_TRUE(p.cover.Covered(0, 1, w, 2)) << w;
    EXPECT_FALSE(p.cover.Covered(0, 0, w, 2)) << w;
  }
}

// Runs are handed over whole and only where nothing was written, across the words' ends.
TEST(FrontCover, RunsAreTheFreeColumnsBetweenWrittenOnes) {
  for (const std::int64_t w : kWidths) {
    Picture p(w, 1);
    const std::int64_t a = w / 3, b = w - w / 4;
    p.cover.Span(0, a, b, [](std::int64_t) { return 7u; });
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    p.cover.Runs(0, -4, w + 4, [&](std::uint32_t* row, std::int64_t from, std::int64_t to) {
      runs.emplace_back(from, to);
      // The row pointer is indexed by the bitmap's column, not from the start of the run.
      for (std::int64_t x = from; x < to; ++x) row[x] = 9u;
    });
    std::vector<std::pair<std::int64_t, std::int64_t>> want;
    // Width 1 leaves no free run, as the span took everything. At 130 the second run is 98 to 130,
    // which crosses the word's end at 128 and still has to come as one.
    if (a > 0) want.emplace_back(0, a);
    if (b < w) want.emplace_back(b, w);
    EXPECT_EQ(runs, want) << w;
    for (std::int64_t x = 0; x < w; ++x)
      ASSERT_EQ(p.At(x, 0), x >= a && x < b ? 7u : 9u) << w << " at " << x;
    // Columns handed to the callback count as written, so the row is full and the answer is the
    // height.
    EXPECT_EQ(p.cover.NextRow(0), 1) << w;
  }
}

TEST(FrontCover, AVisitWritesOnlyTheColumnsItChooses) {
  for (const std::int64_t w : kWidths) {
    Picture p(w, 1);
    // The colour is set at every call, but only a column for which the callback returns true
    // counts as written. The span below can therefore still turn the odd ones to 2.
    p.cover.Visit(0, 0, w, [](std::int64_t x, std::uint32_t& c) {
      c = 1;
      return x % 2 == 0;
    });
    // The odd columns are free, on both sides of a word's end.
    EXPECT_TRUE(p.cover.Covered(0, 0, 1, 1)) << w;
    if (w > 1) {
      EXPECT_FALSE(p.cover.Covered(1, 0, 2, 1)) << w;
    }
    // Column 63 is the last of the first word and odd, 64 the first of the second and even.
    if (w > 64) {
      EXPECT_FALSE(p.cover.Covered(63, 0, 64, 1)) << w;
      EXPECT_TRUE(p.cover.Covered(64, 0, 65, 1)) << w;
    }
    p.cover.Span(0, 0, w, [](std::int64_t) { return 2u; });
    for (std::int64_t x = 0; x < w; ++x)
      ASSERT_EQ(p.At(x, 0), x % 2 == 0 ? 1u : 2u) << w << " " << x;
    // Only the part of the box inside the bitmap counts.
    EXPECT_TRUE(p.cover.Covered(-3, -3, w + 3, 4)) << w;
    EXPECT_EQ(p.cover.NextRow(0), 1) << w;
  }
}

TEST(FrontCover, ASingleFreePixelLeavesABoxUncovered) {
  for (const std::int64_t w : kWidths) {
    for (const std::int64_t hole : {std::int64_t(0), w / 2, w - 1}) {
      Picture p(w, 2);
      // With the hole at column 0 this span is empty, and with the hole at the last column the
      // next one is.
      p.cover.Span(0, 0, hole, [](std::int64_t) { return 1u; });
      p.cover.Span(0, hole + 1, w, [](std::int64_t) { return 1u; });
      p.cover.Span(1, 0, w, [](std::int64_t) { return 1u; });
      const std::string what = std::to_string(w) + " hole " + std::to_string(hole);
      EXPECT_FALSE(p.cover.Covered(0, 0, w, 2)) << what;
      EXPECT_FALSE(p.cover.Covered(hole, 0, hole + 1, 1)) << what;
      EXPECT_TRUE(p.cover.Covered(0, 1, w, 2)) << what;
      if (hole > 0) {
        EXPECT_TRUE(p.cover.Covered(0, 0, hole, 1)) << what;
      }
      EXPECT_EQ(p.cover.NextRow(0), 0) << what;
      EXPECT_EQ(p.cover.NextRow(1), 2) << what;
      EXPECT_EQ(p.At(hole, 0), 0u) << what;
    }
  }
}

// Bits and Fill write what spans of single columns would: the same pixels, the same columns
// left free and the same rows full, for masks placed across the words' ends and beyond both
// edges, over columns partly written before.
TEST(FrontCover, MasksAndFillsWriteWhatSpansWould) {
  const std::uint64_t kMasks[] = {0x1ull, 0x8000000000000001ull, 0xf0f0f0f0f0f0f0f0ull, ~0ull,
                                  0x00ffff0000ffff00ull};
  // From masks that end left of the bitmap, such as one word at -130 or -64, to ones that start
  // right of the narrower widths.
  const std::int64_t kOffsets[] = {-130, -64, -63, -1, 0, 1, 31, 63, 64, 65, 100};
  for (const std::int64_t w : kWidths) {
    for (const std::int64_t x : kOffsets) {
      for (std::size_t n = 1; n <= 3; ++n) {
        std::vector<std::uint64_t> bits(n);
        // Adding 200 keeps the index positive for the offset -130, which gives 70 and so starts at
        // the first mask.
        for (std::size_t k = 0; k < n; ++k) bits[k] = kMasks[(std::size_t(x + 200) + k) % 5];
        Picture fast(w, 2), slow(w, 2);
        for (Picture* p : {&fast, &slow}) {
          // Takes every third column of row 0 beforehand, so masks and fills meet written columns
          // inside a word.
          for (std::int64_t c = 0; c < w; c += 3)
            p->cover.Span(0, c, c + 1, [](std::int64_t) { return 5u; });
        }
        fast.cover.Bits(0, x, bits.data(), std::int64_t(n), 7u);
        // Comes after the mask on the same row, so it may only reach columns the mask left free.
        fast.cover.Fill(0, x + 2, x + 90, 8u);
        fast.cover.Fill(1, x, x + 64 * std::int64_t(n), 9u);
        // The lowest bit is the leftmost column: 0x8000000000000001 at offset 63 writes columns 63
        // and 126.
        for (std::int64_t i = 0; i < 64 * std::int64_t(n); ++i)
          if (bits[std::size_t(i / 64)] >> (i % 64) & 1)
            slow.cover.Span(0, x + i, x + i + 1, [](std::int64_t) { return 7u; });
        slow.cover.Span(0, x + 2, x + 90, [](std::int64_t) { return 8u; });
        slow.cover.Span(1, x, x + 64 * std::int64_t(n), [](std::int64_t) { return 9u; });
        const std::string what =
            std::to_string(w) + " at " + std::to_string(x) + " words " + std::to_string(n);
        for (std::int64_t y = 0; y < 2; ++y) {
          for (std::int64_t c = 0; c < w; ++c) {
            ASSERT_EQ(fast.At(c, y), slow.At(c, y)) << what << " (" << c << ", " << y << ")";
            ASSERT_EQ(fast.cover.AnyFree(y, c, c + 1), slow.cover.AnyFree(y, c, c + 1)) << what;
          }
          EXPECT_EQ(fast.cover.AnyFree(y, -5, w + 5), slow.cover.AnyFree(y, -5, w + 5)) << what;
          EXPECT_EQ(fast.cover.NextRow(y), slow.cover.NextRow(y)) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelmora
