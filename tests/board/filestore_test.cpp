#include "board/filestore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "board/bigmemory.h"
#include "board/boarderror.h"
#include "board/progress.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

using test::ErrorOf;

// The first line of the bytes read.
std::string_view FirstLine(const std::shared_ptr<const FileBytes>& bytes) {
  const std::string_view text = bytes->view();
  return text.substr(0, text.find('\n'));
}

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
  EXPECT_EQ(FirstLine(s.Open(path)), "first");
  EXPECT_EQ(FirstLine(s.Open(path)), "first");
  // Same size, new content: the modification time (or inode) tells.
  dir.Write("b.brd", "secnd\n");
  EXPECT_EQ(FirstLine(s.Open(path)), "secnd");
  // Replaced by another file of the same size and time stamp: the inode tells.
  const std::string other = dir.Write("c.brd", "third\n");
  struct stat st {};
  ::stat(path.c_str(), &st);
  std::filesystem::rename(other, path);
  EXPECT_EQ(FirstLine(s.Open(path)), "third");
  std::filesystem::remove(path);
  EXPECT_EQ(ErrorOf(s, path), "File not found");
}

// Rewritten in place with the same size: the modification time put back (an editor saving in
// place, cp -p), or two rewrites within one tick of the clock, must still show at the next open.
TEST(FileStore, SeesSameSizeRewritesWhateverTheTimes) {
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", "first\n");
  FileStore s;
  EXPECT_EQ(FirstLine(s.Open(path)), "first");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  dir.Write("b.brd", "secnd\n");
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(FirstLine(s.Open(path)), "secnd");
  // Written in place from one descriptor, microseconds apart: well within one tick.
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (const char* text : {"third\n", "forth\n", "fifth\n", "sixth\n"}) {
    ASSERT_EQ(::pwrite(fd, text, 6, 0), 6);
    EXPECT_EQ(FirstLine(s.Open(path)), std::string_view(text, 5));
  }
  ::close(fd);
}

// A store keeps the two files of one board: a third file lets the oldest go before it is read, and
// a board that takes the store over keeps only its own.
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
  EXPECT_EQ(s.KeptBytes(), 7u);
  // The next board keeps only what it reads too.
  s.KeepOnly({c, dir.path() / "jet.CON"});
  EXPECT_EQ(s.KeptFiles(), 1u);
  EXPECT_EQ(s.KeptBytes(), 4u);
  // A kept file that has gone, or cannot be read any more, is let go.
  std::filesystem::remove(c);
  EXPECT_EQ(ErrorOf(s, c), "File not found");
  EXPECT_EQ(s.KeptFiles(), 0u);
}

// Where no watch can be had, a same-size rewrite within the tick of a coarse clock leaves the
// times as they were: the version read within that tick is read again at the next open.
TEST(FileStore, UnwatchedFilesAreReadAgainUntilTheirTimesSettle) {
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", "first\n");
  FileStore s;
  s.ActAsUnwatchable(FileStore::Unwatchable::WholeSecondTimes);
  EXPECT_EQ(FirstLine(s.Open(path)), "first");
  for (const char* text : {"secnd\n", "third\n"}) {
    dir.Write("b.brd", text);
    EXPECT_EQ(FirstLine(s.Open(path)), std::string_view(text, 5));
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

// Large files are read into memory from the system, small ones into the heap: each reads as its
// bytes, up to a Ctrl-Z where the reading stops at one, also where most of the buffer is left
// over then.
TEST(FileStore, ReadsLargeFilesWhole) {
  test::TempDir dir;
  std::uint64_t seed = 3;
  for (const std::size_t size : {kBigBlock - 1, kBigBlock, kBigBlock + (2u << 20) + 3}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      c = static_cast<char>(seed >> 56);
      if (c == '\x1a') c = 'z';
    }
    const std::string path = dir.Write("big.brd", bytes);
    FileStore plain;
    EXPECT_EQ(plain.Open(path)->view(), bytes) << size;
    for (const std::size_t stop : {size - 1, size / 3, std::size_t{10}}) {
      std::string ended = bytes;
      ended[stop] = '\x1a';
      dir.Write("big.brd", ended);
      FileReading reading;
      reading.endByte = 0x1a;
      FileStore boards(reading);
      EXPECT_EQ(boards.Open(path)->view(), std::string_view(bytes).substr(0, stop))
          << size << " " << stop;
    }
  }
}

TEST(FileStore, KeptBytesOutliveAChange) {
  test::TempDir dir;
  const std::string path = dir.Write("b.brd", "one\ntwo\n");
  FileStore s;
  const std::shared_ptr<const FileBytes> first = s.Open(path);
  dir.Write("b.brd", "changed completely\n");
  EXPECT_EQ(FirstLine(s.Open(path)), "changed completely");
  EXPECT_EQ(first->view(), "one\ntwo\n");
}

}  // namespace
}  // namespace zelmora
