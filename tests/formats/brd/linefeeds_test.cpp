// Line ends found a word at a time against a byte at a time, wherever the LFs fall in and
// across the words, and the line index and the reader built on them.
#include "board/linefeeds.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formats/brd/boardreader.h"
#include "formats/brd/parsedboard.h"

namespace zelmora {
namespace {

// Texts of every length up to three words and a half, LFs at spacings from none to every byte,
// starting from every offset of the first word.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 28; ++length)
    for (std::size_t every : {0, 1, 2, 3, 7, 8, 9, 17}) {
      std::string t(length, 'x');
      for (std::size_t i = 0; every && i < length; ++i)
        if (i % every == every - 1) t[i] = '\n';
      // The bytes around an LF differ from it only in one bit, or are 0x8a and 0x0b.
      if (length > 3) t[1] = '\x0b', t[2] = '\x8a', t[3] = '\x0e';
      texts.push_back(t);
    }
  return texts;
}

std::vector<std::pair<std::size_t, std::size_t>> LinesByBytes(const std::string& t,
                                                              std::size_t from) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t begin = from;
  for (std::size_t i = from; i < t.size(); ++i)
    if (t[i] == '\n') lines.push_back({begin, i}), begin = i + 1;
  if (begin < t.size()) lines.push_back({begin, t.size()});
  return lines;
}

TEST(LineFeeds, FindEveryLineAsAByteAtATimeDoes) {
  for (const std::string& t : Texts()) {
    for (std::size_t from = 0; from <= std::min<std::size_t>(t.size(), 9); ++from) {
      const auto expected = LinesByBytes(t, from);
      std::vector<std::pair<std::size_t, std::size_t>> lines;
      ForEachLineOf(t.data(), from, t.size(), [&](std::size_t b, std::size_t e) {
        lines.push_back({b, e});
        return true;
      });
      EXPECT_EQ(lines, expected) << testing::PrintToString(t) << " from " << from;
      // Stopped at the first line, the walk visits no other.
      std::size_t visits = 0;
      ForEachLineOf(t.data(), from, t.size(), [&](std::size_t, std::size_t) {
        ++visits;
        return false;
      });
      EXPECT_EQ(visits, std::min<std::size_t>(1, expected.size()));
    }
    for (std::size_t at = 0; at + 8 <= t.size(); ++at) {
      const std::uint64_t m = LineFeeds(t.data() + at);
      std::size_t count = 0, first = 8;
      for (std::size_t i = 0; i < 8; ++i)
        if (t[at + i] == '\n') ++count, first = std::min(first, i);
      EXPECT_EQ(CountOf(m), count);
      if (count) {
        EXPECT_EQ(FirstOf(m), first);
      }
    }
  }
}

TEST(LineFeeds, TheLineIndexAndTheReaderTakeTheSameLines) {
  for (const std::string& t : Texts()) {
    for (std::size_t from = 0; from < t.size(); ++from) {
      const ParsedBoard parsed(t);
      const std::vector<std::uint32_t>* starts = parsed.LineStarts(from);
      ASSERT_NE(starts, nullptr);
      const auto expected = LinesByBytes(t, from);
      ASSERT_EQ(starts->size(), expected.size()) << testing::PrintToString(t) << " from " << from;
      BoardReader r = BoardReader::OverNormalised(t);
      r.SeekTo(from);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string_view line(t.data() + expected[i].first,
                                    expected[i].second - expected[i].first);
        EXPECT_EQ((*starts)[i], expected[i].first);
        EXPECT_EQ(parsed.Line(*starts, i), line);
        EXPECT_EQ(r.ReadLine(), line);
      }
      EXPECT_TRUE(r.AtEnd());
    }
  }
}

}  // namespace
}  // namespace zelmora
