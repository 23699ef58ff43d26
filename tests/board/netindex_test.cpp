#include "board/netindex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/progressreports.h"

namespace zelmora {
namespace {

std::vector<std::uint32_t> RecordsOf(const NetIndex& index, std::string_view net) {
  const std::uint32_t g = index.Find(net);
  if (g == NetIndex::kNone) return {};
  return {index.Records(g).begin(), index.Records(g).end()};
}

// Groups as the passes compare nets: whole, ASCII letters folded, nothing trimmed.
TEST(NetIndex, GroupsRecordsAsTheNetComparisonDoes) {
  const std::vector<std::string> nets = {"GND",   "vcc", "gnd", "",    "GND ", "\xc4N",
                                         "\xe4N", "Gnd", "",    "VCC", "a-b",  "A-B"};
  const NetIndex index(nets.size(), [&](std::size_t i) { return std::string_view(nets[i]); });
  const struct {
    const char* net;
    std::vector<std::uint32_t> records;
  } kCases[] = {
      {"gNd", {0, 2, 7}},                // file order within the net
      {"VCC", {1, 9}},    {"", {3, 8}},  // an empty net line is a net like any other
      {"GND ", {4}},                     // a trailing blank makes another net
      {"\xc4n", {5}},                    // only ASCII letters fold
      {"\xe4N", {6}},     {"A-b", {10, 11}}, {"GN", {}}, {"GNDX", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(RecordsOf(index, c.net), c.records) << c.net;
  // Groups in order of their first record, each spelled as that record has it.
  ASSERT_EQ(index.groups(), 7u);
  const std::vector<std::string> spelled = {"GND", "vcc", "", "GND ", "\xc4N", "\xe4N", "a-b"};
  for (std::uint32_t g = 0; g < spelled.size(); ++g) EXPECT_EQ(index.Net(g), spelled[g]);
}

// Nets of every length up to five words, past those read as three words at once: a letter in the
// other case at any place is the same net, any other byte changed (to a neighbour or to the byte
// 0x20 away that only letters may differ by) is another, whichever word and tail it falls in.
TEST(NetIndex, ComparesEveryByteOfNetsOfEveryLength) {
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string base;
    for (std::size_t i = 0; i < length; ++i) base += i % 3 ? char('a' + i % 26) : char('@' + i % 2);
    std::vector<std::string> nets = {base};
    for (std::size_t i = 0; i < length; ++i) {
      std::string next = base, away = base;
      next[i] = char(next[i] + 1);
      away[i] = char(away[i] ^ 0x20);
      nets.push_back(next);
      nets.push_back(away);
    }
    const NetIndex index(nets.size(), [&](std::size_t i) { return std::string_view(nets[i]); });
    for (std::size_t i = 0; i < nets.size(); ++i) {
      const bool letter =
          i % 2 == 0 && i > 0 && std::isalpha(static_cast<unsigned char>(base[(i - 1) / 2]));
      // Changed to the other case of a letter, a record joins the first net's group.
      const std::vector<std::uint32_t> records = RecordsOf(index, nets[i]);
      ASSERT_FALSE(records.empty()) << nets[i];
      EXPECT_EQ(records.front() == 0, i == 0 || letter) << nets[i];
    }
  }
}

// Many groups grow the table many times; every record must still be found in its group.
TEST(NetIndex, FindsEveryGroupOfALargeList) {
  std::vector<std::string> nets;
  for (int i = 0; i < 20000; ++i) nets.push_back("N" + std::to_string(i % 7001));
  const NetIndex index(nets.size(), [&](std::size_t i) { return std::string_view(nets[i]); });
  ASSERT_EQ(index.groups(), 7001u);
  for (std::uint32_t g = 0; g < index.groups(); ++g) {
    ASSERT_EQ(index.Find("n" + std::to_string(g)), g);
    for (const std::uint32_t i : index.Records(g)) ASSERT_EQ(i % 7001, g);
  }
  EXPECT_EQ(NetIndex().Find("N1"), NetIndex::kNone);
}

// Building the index of millions of records says it is busy, a block of records at a time.
TEST(NetIndex, ManyRecordsReportThatTheWorkIsBusy) {
  const std::size_t count = 3 * (kLinesAReport + 1) + 5;
  test::ProgressReports sink;
  const NetIndex index(count, [](std::size_t i) { return i % 2 ? "A" : "B"; });
  ASSERT_EQ(index.groups(), 2u);
  EXPECT_EQ(sink.reports.size(), 3u);
  for (const auto& report : sink.reports) EXPECT_EQ(report.file, "");
}

// The room the index grows into is asked for as it grows: many nets need more than few, and an
// index refused its room is given up whole.
TEST(NetIndex, AsksForTheRoomItGrowsInto) {
  std::vector<std::string> few(5000, "GND"), many;
  for (int i = 0; i < 5000; ++i) many.push_back("N" + std::to_string(i));
  const auto asked = [](const std::vector<std::string>& nets, std::size_t limit) {
    std::size_t taken = 0;
    const NetIndex index(
        nets.size(), [&](std::size_t i) { return std::string_view(nets[i]); },
        [&](std::size_t bytes) { return (taken += bytes) <= limit; });
    return std::pair{index.built() && index.Find(nets.back()) != NetIndex::kNone, taken};
  };
  const std::size_t none = std::size_t(-1);
  EXPECT_LT(asked(few, none).second, 2000u);
  EXPECT_GT(asked(many, none).second, 5000u * 20);
  EXPECT_TRUE(asked(few, 2000).first);
  EXPECT_FALSE(asked(many, 5000 * 20).first);
  EXPECT_TRUE(asked(many, none).first);
}

}  // namespace
}  // namespace zelmora
