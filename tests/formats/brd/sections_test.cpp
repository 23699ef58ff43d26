#include "formats/brd/sections.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "formats/brd/scans.h"
#include "support/progressreports.h"

namespace zelmora {
namespace {

// A file of millions of short lines read from the bytes says how far it got, a megabyte at a
// time, naming the file and its size: each section's reader, a scan for a line that is not
// there, and the line-by-line skip to a marker that a lone CR makes.
TEST(Sections, ReadingFromTheBytesReportsItsProgress) {
  const auto repeat = [](std::string head, std::string_view record, std::size_t bytes) {
    while (head.size() < bytes) head += record;
    return head;
  };
  constexpr std::size_t kBytes = 3u << 20;
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(BoardReader&)> read;
  };
  const auto any = [](const auto&...) { return true; };
  const Case cases[] = {
      {"outline", repeat("H\n0 0\n", "2 3\n", kBytes),
       [&](BoardReader& r) { ReadOutlineSection(r, any, any); }},
      {"parts", repeat("1 1 1 1\n", "U\n1 2 3 4\n", kBytes),
       [&](BoardReader& r) { ReadPartSection(r, any); }},
      {"pads", repeat("2 2 2 2\n", "2 3\n", kBytes),
       [&](BoardReader& r) { ReadPadSection(r, any); }},
      {"pins", repeat("3 3 3 3\n", " P\n1 2\nN\nx\n", kBytes),
       [&](BoardReader& r) { ReadPinSection(r, any); }},
      {"nails", repeat("4 4 4 4\n", "1\n1 2\nN\nL\n", kBytes),
       [&](BoardReader& r) { ReadNailSection(r, true, any); }},
      {"scan", repeat("", "a\n", kBytes),
       [](BoardReader& r) { ScanLines(r, {}, [](std::string_view) { return false; }); }},
      {"marker", repeat("", "a\rb\n", kBytes),
       [](BoardReader& r) { r.SkipToMarker(markers::kOutlineEnd); }},
  };
  for (const Case& c : cases) {
    test::ProgressReports sink;
    BoardReader r(c.bytes, "dir/b.brd");
    c.read(r);
    EXPECT_TRUE(r.AtEnd()) << c.name;
    ASSERT_GE(sink.reports.size(), 2u) << c.name;
    std::uint64_t last = 0;
    for (const auto& report : sink.reports) {
      EXPECT_EQ(report.file, "dir/b.brd") << c.name;
      EXPECT_EQ(report.total, c.bytes.size()) << c.name;
      EXPECT_GT(report.done, last) << c.name;
      EXPECT_LE(report.done, report.total) << c.name;
      last = report.done;
    }
  }
  // A section of less than a megabyte says nothing.
  test::ProgressReports sink;
  const std::string small = repeat("2 2 2 2\n", "2 3\n", kBytesAReport / 2);
  BoardReader r(small, "b.brd");
  ReadPadSection(r, any);
  EXPECT_TRUE(sink.reports.empty());
}

}  // namespace
}  // namespace zelmora
