#include "board/filestore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "board/boarderror.h"
#include "board/progress.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

using test::ErrorOf;

std::string ErrorOf(FileStore& s, const std::string& path) {
  try {
    s.Open(path);
  } catch (const BoardError& e) {
    return e.what();
  }
  return "";
}

TEST(FileStore, OpenErrors) {
  test::TempDir dir;
  const std::string sub = (dir.path() / "folder").string();
  std::filesystem::create_directory(sub);
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FileStore s;
  EXPECT_EQ(ErrorOf(s, (dir.path() / "missing.brd").string()), "File not found");
  EXPECT_EQ(ErrorOf(s, (dir.path() / "missing" / "x.brd").string()), "File not found");
  EXPECT_EQ(ErrorOf(s, sub), "File access denied");
  EXPECT_EQ(ErrorOf(s, fifo), "File access denied");
  EXPECT_EQ(ErrorOf(s, ""), "Invalid filename");
  EXPECT_EQ(ErrorOf(s, std::string(5000, 'a')), "Invalid filename");
  if (::geteuid() != 0) {
    const std::string locked = dir.Write("locked.brd", "x\n");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(ErrorOf(s, locked), "File access denied");
  }
}

TEST(FileStore, SeesEveryChangeOnDisk) {
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", "first\n");
  FileStore s;
  EXPECT_EQ(s.Open(path).ReadLine(), "first");
  EXPECT_EQ(s.Open(path).ReadLine(), "first");
  // Same size, new content: the modification time (or inode) tells.
  dir.Write("b.brd", "secnd\n");
  EXPECT_EQ(s.Open(path).ReadLine(), "secnd");
  // Replaced by another file of the same size and time stamp: the inode tells.
  const std::string other = dir.Write("c.brd", "third\n");
  struct stat st {};
  ::stat(path.c_str(), &st);
  std::filesystem::rename(other, path);
  EXPECT_EQ(s.Open(path).ReadLine(), "third");
  std::filesystem::remove(path);
  EXPECT_EQ(ErrorOf(s, path), "File not found");
}

// Rewritten in place with the same size: the modification time put back (an editor saving in
// place, cp -p), or two rewrites within one tick of the clock, must still show at the next open.
TEST(FileStore, SeesSameSizeRewritesWhateverTheTimes) {
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", "first\n");
  FileStore s;
  EXPECT_EQ(s.Open(path).ReadLine(), "first");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  dir.Write("b.brd", "secnd\n");
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(s.Open(path).ReadLine(), "secnd");
  // Written in place from one descriptor, microseconds apart: well within one tick.
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (const char* text : {"third\n", "forth\n", "fifth\n", "sixth\n"}) {
    ASSERT_EQ(::pwrite(fd, text, 6, 0), 6);
    EXPECT_EQ(s.Open(path).ReadLine(), std::string_view(text, 5));
  }
  ::close(fd);
}

// Only the two files of the board on screen stay; a failed open keeps nothing, and opening
// another board lets the last one's files go before reading.
TEST(FileStore, KeepsTheFilesOfOneBoardOnly) {
  test::TempDir dir;
  const std::string a = dir.Write("a.brd", "a\n"), b = dir.Write("b.brd", "bb\n"),
                    c = dir.Write("c.brd", "ccc\n");
  FileStore s;
  s.Open(a);
  s.Open(b);
  EXPECT_EQ(s.KeptFiles(), 2u);
  EXPECT_EQ(s.KeptBytes(), 5u);
  s.Open(c);
  EXPECT_EQ(s.KeptFiles(), 2u);
  s.KeepOnly(c, "");
  EXPECT_EQ(s.KeptFiles(), 1u);
  EXPECT_EQ(s.KeptBytes(), 4u);
  // A kept file that has gone, or cannot be read any more, is let go.
  std::filesystem::remove(c);
  EXPECT_EQ(ErrorOf(s, c), "File not found");
  EXPECT_EQ(s.KeptFiles(), 0u);
}

TEST(FileStore, AFailedOpenLeavesNothingKept) {
  const std::string good = test::Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"});
  test::TestViewer t(good, good);
  t.Open();
  EXPECT_EQ(t.v.store.KeptFiles(), 2u);
  for (const std::string& bad :
       {test::Lines({"H", "0 0", "10 x"}), test::Lines({"H", "0 0", "10 0", "1 1 1 1"})}) {
    const std::string other = t.dir.Write("other.brd", bad);
    t.v.BoardFile = other;
    EXPECT_NE(ErrorOf([&] { t.Open(); }), "");
    EXPECT_EQ(t.v.store.KeptFiles(), 0u);
  }
  // A missing jet.CON: the board file read for the outline is let go too.
  test::TestViewer lone(good, "");
  EXPECT_EQ(ErrorOf([&] { lone.Open(); }), "File not found");
  EXPECT_EQ(lone.v.store.KeptFiles(), 0u);
}

// Where no watch can be had, a same-size rewrite within the tick of a coarse clock leaves the
// times as they were: the version read within that tick is read again at the next open.
TEST(FileStore, UnwatchedFilesAreReadAgainUntilTheirTimesSettle) {
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", "first\n");
  FileStore s;
  s.ActAsUnwatchable(FileStore::Unwatchable::WholeSecondTimes);
  EXPECT_EQ(s.Open(path).ReadLine(), "first");
  for (const char* text : {"secnd\n", "third\n"}) {
    dir.Write("b.brd", text);
    EXPECT_EQ(s.Open(path).ReadLine(), std::string_view(text, 5));
  }
}

// A file that reads on past its size (procfs, sysfs) is read to a bound that fits a board, and
// that version is not read again while it stays as it was: every redraw fails at once.
TEST(FileStore, AFileThatNeverEndsIsReadOnlyToABound) {
  const std::string endless = "/proc/self/pagemap";
  if (::access(endless.c_str(), R_OK) != 0) GTEST_SKIP() << endless << " cannot be read here";
  const std::string good = test::Lines({"H", "0 0", "10 8", "1 1 1 1", "2 2 2 2", "3 3 3 3"});
  test::TestViewer t(good, good);
  t.Open();
  test::TempDir other;
  const std::string board = other.Write("board.brd", good);
  std::filesystem::create_symlink(endless, other.path() / "jet.CON");
  t.v.BoardFile = board;
  FileStore& s = t.v.store;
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

// Reading reports its progress a megabyte at a time, up to the whole file.
TEST(FileStore, ReportsTheProgressOfItsReading) {
  struct Reports : ProgressSink {
    std::vector<std::uint64_t> done;
    std::uint64_t total = 0;
    void Progress(std::string_view, std::uint64_t d, std::uint64_t t) override {
      done.push_back(d);
      total = t;
    }
  } reports;
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", std::string((3u << 20) + 5, '\n'));
  FileStore s;
  ProgressSink* outer = SetProgressSink(&reports);
  s.Open(path);
  SetProgressSink(outer);
  ASSERT_EQ(reports.done.size(), 4u);
  EXPECT_TRUE(std::is_sorted(reports.done.begin(), reports.done.end()));
  EXPECT_EQ(reports.done.back(), (3u << 20) + 5);
  EXPECT_EQ(reports.total, (3u << 20) + 5);
}

TEST(FileStore, KeptBytesOutliveAChange) {
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", "one\ntwo\n");
  FileStore s;
  BoardReader r = s.Open(path);
  EXPECT_EQ(r.ReadLine(), "one");
  dir.Write("b.brd", "changed completely\n");
  s.Open(path);
  EXPECT_EQ(r.ReadLine(), "two");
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

}  // namespace
}  // namespace zelmora
