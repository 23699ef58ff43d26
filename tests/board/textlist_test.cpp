#include "board/textlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zelmora {
namespace {

// A home of its own over `bytes`: its texts are views of them.
TextHome Home(std::string bytes) {
  auto kept = std::make_shared<const std::string>(std::move(bytes));
  return {kept, *kept};
}

// The line of `home` that starts at `at`.
std::string_view LineAt(const TextHome& home, std::size_t at) {
  const std::string_view rest = home.bytes.substr(at);
  return rest.substr(0, rest.find('\n'));
}

// Texts of two homes, a copy that lies in none (as a reader's copy of a line with a CR), and the
// caller's own, appended in turn; the list outlives the sources and, but for itself, their homes.
TEST(TextList, JoinsTextsOfHomesCopiesAndTheCallersInOrder) {
  std::weak_ptr<const void> top, bottom;
  TextList list;
  {
    const TextHome a = Home(" U1.1\n U1.2\n\n"), b = Home(" R7.1\n J\rx\n");
    top = a.keep, bottom = b.keep;
    const std::string copy = " Jx", callers = " C3";
    // Runs change home text by text, and come back to one already used.
    list.Append(a, LineAt(a, 0));
    list.Append(b, LineAt(b, 0));
    list.Append(b, copy);
    list.Append({}, callers);
    list.Append(a, LineAt(a, 6));
    list.Append(a, LineAt(a, 12));
  }
  ASSERT_FALSE(top.expired());
  ASSERT_FALSE(bottom.expired());
  std::string joined = "$";
  list.AppendJoined(joined, " ", "|");
  EXPECT_EQ(joined, "$  U1.1|  R7.1|  Jx|  C3|  U1.2| |");
  EXPECT_EQ(list.size(), 6u);
  EXPECT_EQ(list.JoinedSize(" ", "|"), joined.size() - 1);
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(top.expired());
  EXPECT_TRUE(bottom.expired());
  joined.clear();
  list.AppendJoined(joined, " ", "|");
  EXPECT_EQ(joined, "");
}

// Many texts of every length up to past the short copy, from a home and from copies, join as
// plain concatenation does.
TEST(TextList, ALongListJoinsAsConcatenation) {
  std::string bytes, expected;
  for (int i = 0; i < 300; ++i) bytes += std::string(i % 41, char('a' + i % 26)) + "\n";
  const TextHome home = Home(bytes);
  for (const bool inHome : {true, false}) {
    TextList list;
    expected.assign(1, '[');
    for (std::size_t at = 0; at < bytes.size();) {
      const std::string_view line = LineAt(home, at);
      const std::string copy(line);
      list.Append(inHome ? home : TextHome{}, inHome ? line : std::string_view(copy));
      expected.append(", ").append(line).append(";");
      at += line.size() + 1;
    }
    std::string joined = "[";
    list.AppendJoined(joined, ", ", ";");
    EXPECT_EQ(joined, expected) << inHome;
  }
}

TEST(TextList, ClearForLengthKeepsARoomThatFitsAndDropsOneFarTooLarge) {
  std::string line(1000, 'x');
  const char* const room = line.data();
  ClearForLength(line, 600);
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(line.data(), room);
  ClearForLength(line, 10);
  EXPECT_TRUE(line.empty());
  EXPECT_LT(line.capacity(), 1000u);
}

}  // namespace
}  // namespace zelmora
