#include "board/textlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zelmora {
namespace {

std::shared_ptr<const FileBytes> Kept(std::string bytes) {
  NormaliseBoardBytes(bytes);
  auto f = std::make_shared<FileBytes>();
  f->buffer = std::make_unique<char[]>(bytes.size());
  std::memcpy(f->buffer.get(), bytes.data(), bytes.size());
  f->size = NormaliseCRs(f->buffer.get(), bytes.size(), f->loneCR);
  return f;
}

// Every line of each reader in turn, appended as read; the list outlives the readers and, but
// for itself, the kept bytes.
TEST(TextList, JoinsLinesOfKeptCopiedAndCallersBytesInOrder) {
  std::weak_ptr<const FileBytes> top, bottom;
  TextList list;
  {
    std::shared_ptr<const FileBytes> a = Kept(" U1.1\n U1.2\n\n");
    std::shared_ptr<const FileBytes> b = Kept(" R7.1\r\n J\rx\n");  // one line keeps a CR
    top = a, bottom = b;
    const std::string callers = " C3\n";
    BoardReader ra(a, "a"), rb(b, "b"), rc(callers);
    // Runs change source line by line, and come back to one already used.
    BoardReader* const order[] = {&ra, &rb, &rb, &rc, &ra, &ra};
    for (BoardReader* r : order) list.Append(*r, r->ReadLine());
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

// Many texts of every length up to past the short copy, from kept bytes and from copies, join
// as plain concatenation does.
TEST(TextList, ALongListJoinsAsConcatenation) {
  std::string bytes, expected;
  for (int i = 0; i < 300; ++i) bytes += std::string(i % 41, char('a' + i % 26)) + "\n";
  std::shared_ptr<const FileBytes> kept = Kept(bytes);
  const std::string copy = bytes;
  for (const bool fromKept : {true, false}) {
    BoardReader r = fromKept ? BoardReader(kept, "a") : BoardReader(copy);
    TextList list;
    expected.assign(1, '[');
    while (!r.AtEnd()) {
      const std::string_view line = r.ReadLine();
      list.Append(r, line);
      expected.append(", ").append(line).append(";");
    }
    std::string joined = "[";
    list.AppendJoined(joined, ", ", ";");
    EXPECT_EQ(joined, expected) << fromKept;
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
