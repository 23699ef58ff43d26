// Nail lists: CSV files of nails given to any board in place of its files' own, read as RFC 4180
// in UTF-8 or Latin-1, bad rows refused with their lines; an exported Nails list reads back as
// the same nails.
#include "board/naillist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats.h"
#include "search/fixturelists.h"
#include "search/tabletext.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

// The nails of both sides: "top 12 6 4 GND J5".
std::vector<std::string> NailsOf(OpenedBoard& board) {
  std::vector<std::string> out;
  // The top's nails come first whatever the order of the rows, so a list that names a bottom nail
  // before a top one is still expected top first.
  for (const SideKind side : {SideKind::Top, SideKind::Bottom})
    board.Source(side).Now()->ForEachNailRun([&](std::span<const PlacedNail> run) {
      for (const PlacedNail& p : run) {
        const NailRecord& n = p.record;
        // The brackets make blanks and empty texts show in a comparison: a nail read as " 8 "
        // gives "[ 8 ]", a missing label "[]".
        out.push_back(std::string(side == SideKind::Top ? "top" : "bottom") + " [" +
                      std::string(n.nail) + "] [" + std::string(n.x) + "] [" + std::string(n.y) +
                      "] [" + std::string(n.net) + "] [" + std::string(n.label) + "]");
      }
      return true;
    });
  return out;
}

// The board every list is laid over; its own files hold four nails, which the bad-row test counts
// again after each refusal.
const std::string kBoard = std::string(ZELMORA_TEST_DATA) + "/search_fixture/board.brd";

// A list that must be read: its bytes, and the nails it gives in the form NailsOf writes them.
struct Good {
  const char* name;
  std::string list;
  std::vector<std::string> nails;
};

TEST(NailList, EachRowIsANailOfItsSide) {
  // The label column may be missing and net_pins is passed over. Blanks go from around a number
  // but stay in a text: " 1 " as x gives "1", while " 8 " as a nail stays " 8 ". In the UTF-8 case
  // C3 89 is U+00C9 and becomes the one byte C9, but the euro sign lies past U+00FF and keeps its
  // three bytes. In the Latin-1 case C9 followed by T is not valid UTF-8, so nothing is converted.
  const std::vector<Good> cases = {
      {"as the export writes it",
       "nail,side,x,y,net,label,net_pins\n12,top,6,4,GND,J5,3\n14,bottom,15,3,GND,BOTTOM ONLY,3\n",
       {"top [12] [6] [4] [GND] [J5]", "bottom [14] [15] [3] [GND] [BOTTOM ONLY]"}},
      {"no label, the columns in another order, the header's case and blanks aside",
       "Net, X ,y,SIDE,Nail\r\nVCC,1.5,-2e-1,Bottom,7\r\n\r\nGND,.5,5.,top, 8 \r\n",
       {"top [ 8 ] [.5] [5.] [GND] []", "bottom [7] [1.5] [-2e-1] [VCC] []"}},
      {"quoted fields with commas, quotes and line ends",
       "nail,side,x,y,net,label\n\"1\",top,\" 1 \",2,\"N,1\",\"say \"\"hi\"\"\"\n"
       "2,top,3,4,GND,\"two\nlines\"\n",
       {"top [1] [1] [2] [N,1] [say \"hi\"]", "top [2] [3] [4] [GND] [two\nlines]"}},
      {"UTF-8 with a byte order mark: each character up to U+00FF a byte",
       "\xef\xbb\xbfnail,side,x,y,net,label\n1,top,0,0,N\xc3\x89T,\xe2\x82\xac 5\n",
       {"top [1] [0] [0] [N\xc9T] [\xe2\x82\xac 5]"}},
      {"Latin-1: the bytes as they are",
       "nail,side,x,y,net,label\n1,top,0,0,N\xc9T,\xb5\n",
       {"top [1] [0] [0] [N\xc9T] [\xb5]"}},
      {"a header alone", "nail,side,x,y,net\n", {}},
  };
  for (const Good& c : cases) {
    test::TempDir dir;
    std::shared_ptr<OpenedBoard> board = OpenBoard(kBoard);
    NailListBoard listed(board, dir.Write("nails.csv", c.list));
    EXPECT_EQ(NailsOf(listed), c.nails) << c.name;
  }
}

// A list that must be refused, with the exact message and the 1-based line the error has to name.
struct Bad {
  const char* name;
  std::string list;
  std::string error;
  std::uint64_t line;
};

TEST(NailList, ABadRowIsAnErrorWithItsLineAndGivesNoNails) {
  const std::vector<Bad> cases = {
      {"an empty file", "", "The nail list's header has no column \"nail\"", 1},
      {"no net column", "nail,side,x,y,label\n1,top,0,0,L\n",
       "The nail list's header has no column \"net\"", 1},
      {"a missing column", "nail,side,x,y,net\n1,top,0,0,GND\n2,top,0\n",
       "A nail without its \"y\" column", 3},
      {"a bad number", "nail,side,x,y,net\n\n1,top,0,1 2,GND\n", "Invalid numeric input", 3},
      {"a decimal comma", "nail,side,x,y,net\n1,top,\"0,5\",0,GND\n", "Invalid numeric input", 2},
      {"an unknown side", "nail,side,x,y,net\n\"a\nb\",left,0,0,GND\n",
       "A nail on the side \"left\": top or bottom", 2},
      {"a quote that does not end", "nail,side,x,y,net\n1,top,0,0,\"GND\n2,top,0,0,X\n",
       "A quoted field of the nail list does not end", 2},
      {"text after a closing quote", "nail,side,x,y,net\n1,top,0,0,\"GND\"x\n",
       "A quoted field of the nail list has text after its closing quote", 2},
  };
  for (const Bad& c : cases) {
    test::TempDir dir;
    const std::string path = dir.Write("nails.csv", c.list);
    std::shared_ptr<OpenedBoard> board = OpenBoard(kBoard);
    try {
      NailListBoard listed(board, path);
      // The constructor itself must throw. This records a failure without leaving the test, so the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BoardError& e) {
      EXPECT_EQ(e.what(), c.error) << c.name;
      EXPECT_EQ(e.file(), path) << c.name;
      EXPECT_EQ(e.line(), c.line) << c.name;
    }
    // The board keeps its files' own nails.
    EXPECT_EQ(NailsOf(*board).size(), 4u) << c.name;
  }
}

// What the Nails export writes, read back as a nail list: the same nails, texts beyond ASCII and
// with commas and quotes included.
TEST(NailList, AnExportedNailsListGivesTheSameNails) {
  // After the line "4 4 4 4" each nail takes four lines: name, place, net and label. The top has
  // two, one with a comma in its net and quotes in its label, which the CSV must quote, and one
  // with an empty label.
  const std::string top = test::Lines({"B",
                                       "0 0",
                                       "10 0",
                                       "10 8",
                                       "0 0",
                                       "1 1 1 1",
                                       "2 2 2 2",
                                       "3 3 3 3",
                                       " U1.1",
                                       "1 1",
                                       "N\xc9T,1",
                                       "X",
                                       "4 4 4 4",
                                       "7",
                                       "1.25 -3",
                                       "N\xc9T,1",
                                       "say \"\xb5\", twice",
                                       "12",
                                       "6 4",
                                       "GND",
                                       "",
                                       "5 5 5 5"});
  // One nail with an empty net and a number in exponent form; the file ends without the "5 5 5 5"
  // line that closes the top's nails.
  const std::string bottom = test::Lines({"B", "0 0", "10 0", "10 8", "0 0", "1 1 1 1", "2 2 2 2",
                                          "3 3 3 3", "4 4 4 4", "9", "2e1 .5", "", "LABEL"});
  test::TestViewer t(top, bottom);
  t.Open();
  FixtureLists lists;
  lists.Follow(t.v);
  test::TempDir dir;
  // All seven columns are written, net_pins too, so the reader has to cope with a column that it
  // takes nothing from.
  const std::string csv =
      dir.Write("nails.csv", TableCsv(lists.nails, lists.nails.Header(), {0, 1, 2, 3, 4, 5, 6}));
  const std::vector<std::string> own = NailsOf(*t.v.board);
  // Two nails of the top and one of the bottom. Without this check two empty lists would compare
  // equal and the test would prove nothing.
  ASSERT_EQ(own.size(), 3u);
  NailListBoard listed(t.v.board, csv);
  EXPECT_EQ(NailsOf(listed), own);
}

TEST(NailList, TheListIsAFileOfTheBoardReadAsItIsNow) {
  test::TempDir dir;
  const std::string path = dir.Write("nails.csv", "nail,side,x,y,net\n1,top,0,0,GND\n");
  std::shared_ptr<OpenedBoard> board = OpenBoard(kBoard);
  NailListBoard listed(board, path);
  // The board's two files keep their places and the list comes after them.
  EXPECT_EQ(listed.Files(), (std::vector<std::string>{kBoard, board->Files()[1], path}));
  EXPECT_EQ(listed.SideFile(SideKind::Bottom), board->Files()[1]);
  // Compared by address: the very format object of the board, not an equal copy.
  EXPECT_EQ(&listed.format(), &board->format());
  // The board's own answers but for the nails.
  EXPECT_TRUE(listed.Source(SideKind::Top).Now()->FindPin("U1.1").found);
  // Held across the rewrite below, so that the old version can still be compared with the new one.
  const std::shared_ptr<const SideVersion> before = listed.Source(SideKind::Top).Now();
  EXPECT_TRUE(before->SameAs(*listed.Source(SideKind::Top).Now()));
  dir.Write("nails.csv", "nail,side,x,y,net\n1,top,0,0,GND\n2,bottom,1,1,VCC\n");
  // The added row is a bottom nail, yet the top's version changes as well, since both sides depend
  // on the one list.
  EXPECT_FALSE(before->SameAs(*listed.Source(SideKind::Top).Now()));
  EXPECT_EQ(NailsOf(listed),
            (std::vector<std::string>{"top [1] [0] [0] [GND] []", "bottom [2] [1] [1] [VCC] []"}));
  dir.Write("nails.csv", "nail,side,x,y,net\n1,top,0,x,GND\n");
  // The bad row is a top nail but the bottom is asked: either side reads the whole list, so an
  // error anywhere in it reaches both.
  EXPECT_EQ(test::ErrorOf([&] { listed.Source(SideKind::Bottom).Now(); }), "Invalid numeric input");
}

}  // namespace
}  // namespace zelmora
