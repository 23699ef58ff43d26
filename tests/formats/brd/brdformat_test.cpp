// The board pair as a format: its files (the board file and the "jet.CON" beside it), what it
// keeps of them, and the files it claims.
#include "formats/brd/brdformat.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "board/boarderror.h"
#include "formats/formats.h"
#include "search/redraw.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

using test::ErrorOf;

TEST(BoardPair, AFailedOpenLeavesNothingKept) {
  const std::string good = test::Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"});
  test::TestViewer t(good, good);
  t.Open();
  EXPECT_EQ(t.v.board->KeptFiles(), 2u);
  for (const std::string& bad :
       {test::Lines({"H", "0 0", "10 x"}), test::Lines({"H", "0 0", "10 0", "1 1 1 1"})}) {
    const std::string other = t.dir.Write("other.brd", bad);
    t.Choose(other);
    EXPECT_NE(ErrorOf([&] { t.Open(); }), "");
    EXPECT_EQ(t.v.board->KeptFiles(), 0u);
  }
  // A missing jet.CON: the board file read for the outline is let go too.
  test::TestViewer lone(good, "");
  EXPECT_EQ(ErrorOf([&] { lone.Open(); }), "File not found");
  EXPECT_EQ(lone.v.board->KeptFiles(), 0u);
}

// A file that reads on past its size (procfs, sysfs) is read to a bound that fits a board, and
// that version is not read again while it stays as it was: every redraw fails at once.
TEST(BoardPair, AFileThatNeverEndsIsReadOnlyToABound) {
  const std::string endless = "/proc/self/pagemap";
  if (::access(endless.c_str(), R_OK) != 0) GTEST_SKIP() << endless << " cannot be read here";
  const std::string good = test::Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"});
  test::TestViewer t(good, good);
  t.Open();
  test::TempDir other;
  const std::string board = other.Write("board.brd", good);
  std::filesystem::create_symlink(endless, other.path() / "jet.CON");
  t.Choose(board);
  FileStore& s = test::PairOf(t.v).store();
  const std::uint64_t before = s.BytesRead();
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "File too large");
  EXPECT_LE(s.BytesRead() - before, FileStore::ReadLimit(0) + good.size());
  // The failed open leaves the last board's display mode: each key redraws, and fails alike.
  const std::uint64_t failed = s.BytesRead();
  for (int key = 0; key < 3; ++key) {
    EXPECT_EQ(ErrorOf([&] { RedrawView(t.v); }), "File too large");
    EXPECT_LE(s.BytesRead() - failed, std::uint64_t(key + 1) * good.size());
  }
}

TEST(BottomFile, ExactNameFirstThenCaseFoldedInByteOrder) {
  test::TempDir dir;
  const std::string board = dir.Write("x.brd", "");
  EXPECT_EQ(ResolveBottomFile(board, "jet.CON"), (dir.path() / "jet.CON").string());
  dir.Write("jet.con", "");
  dir.Write("JET.con", "");
  EXPECT_EQ(ResolveBottomFile(board, "jet.CON"), (dir.path() / "JET.con").string());
  dir.Write("jet.CON", "");
  EXPECT_EQ(ResolveBottomFile(board, "jet.CON"), (dir.path() / "jet.CON").string());
  // The lookup follows the folder: a spelling removed or added is seen at once.
  std::filesystem::remove(dir.path() / "jet.CON");
  std::filesystem::remove(dir.path() / "JET.con");
  EXPECT_EQ(ResolveBottomFile(board, "jet.CON"), (dir.path() / "jet.con").string());
  EXPECT_EQ(ResolveBottomFile(board, "jet.CON"), (dir.path() / "jet.con").string());
  dir.Write("Jet.con", "");
  EXPECT_EQ(ResolveBottomFile(board, "jet.CON"), (dir.path() / "Jet.con").string());
  std::filesystem::remove(dir.path() / "Jet.con");
  std::filesystem::remove(dir.path() / "jet.con");
  EXPECT_EQ(ResolveBottomFile(board, "jet.CON"), (dir.path() / "jet.CON").string());
  // A bare board name looks in the current folder.
  EXPECT_EQ(ResolveBottomFile("x.brd", "jet.CON"), "jet.CON");
}

// A board is the file chosen and the bottom file found beside it as the folder is now.
TEST(BoardPair, ItsFilesAreTheBoardAndTheBottomFoundBesideIt) {
  test::TempDir dir;
  const std::string board = dir.Write("x.brd", "");
  const std::unique_ptr<OpenedBoard> pair = OpenBoard(board);
  EXPECT_EQ(&pair->format(), &BoardPairFormat());
  EXPECT_EQ(pair->file(), board);
  EXPECT_EQ(pair->Files(), (std::vector<std::string>{board, (dir.path() / "jet.CON").string()}));
  dir.Write("JET.con", "");
  EXPECT_EQ(pair->Files()[1], (dir.path() / "JET.con").string());
}

TEST(BoardPair, ClaimsTheBoardFilesByName) {
  for (const char* name : {"a.brd", "A.BRD", "dir.x/b.Brd"})
    EXPECT_TRUE(NamedAsBoard(name)) << name;
  for (const char* name : {"a.brd.txt", "brd", "jet.CON", ""})
    EXPECT_FALSE(NamedAsBoard(name)) << name;
  // What no format claims is read as a board pair all the same, as the open dialog's answer.
  EXPECT_EQ(&FormatOf("/no/such/file.txt"), &BoardPairFormat());
}

}  // namespace
}  // namespace zelmora
