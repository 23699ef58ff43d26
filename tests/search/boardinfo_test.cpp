// The Fixture window's info panel: the example board's files, format and counts, and the
// outline's size in its units, in mm where the unit is known.
#include "search/boardinfo.h"

#include <gtest/gtest.h>

#include "search/exampleboard.h"

namespace zelmora {
namespace {

TEST(BoardInfo, OfTheExampleBoard) {
  test::OpenedLists b(test::ExampleBoard());
  const BoardInfo info = InfoOf(b.lists, *b.v.board);
  EXPECT_EQ(info.files, (std::vector<std::string>{"demo.brd", "jet.CON"}));
  EXPECT_EQ(info.format, "ZELMORA");
  // Counted from the files with awk: parts, pins, nets (ASCII case folded) and nails.
  const BoardInfo::Counts top = info.sides[0], bottom = info.sides[1];
  EXPECT_EQ(std::vector<std::size_t>({top.parts, top.pins, top.nets, top.nails}),
            std::vector<std::size_t>({34, 154, 46, 24}));
  EXPECT_EQ(std::vector<std::size_t>({bottom.parts, bottom.pins, bottom.nets, bottom.nails}),
            std::vector<std::size_t>({14, 72, 27, 23}));
  EXPECT_FALSE(info.unit);  // a board pair states none
  EXPECT_EQ(OutlineSize(info), "5 x 3.4 board units");
}

TEST(BoardInfo, OutlineSizes) {
  const struct {
    BoardBox outline;
    std::optional<BoardUnit> unit;
    const char* gives;
  } cases[] = {
      {{2, 7, -5.4, -2}, std::nullopt, "5 x 3.4 board units"},
      {{0, 1.23456789, 0, 2}, std::nullopt, "1.2346 x 2 board units"},
      {{2, 7, -5.4, -2}, BoardUnit{"in", 25.4}, "5 x 3.4 in (127 x 86.36 mm)"},
      {{0, 80, 0, 50.5}, BoardUnit{"mm", 1}, "80 x 50.5 mm"},
  };
  for (const auto& c : cases) {
    BoardInfo info;
    info.outline = c.outline;
    info.unit = c.unit;
    EXPECT_EQ(OutlineSize(info), c.gives);
  }
  EXPECT_EQ(OutlineSize(BoardInfo{}), "no outline");
}

}  // namespace
}  // namespace zelmora
