#include "board/filestore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "board/boarderror.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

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
  // A bare board name looks in the current folder.
  EXPECT_EQ(ResolveBottomFile("x.brd", "jet.CON"), "jet.CON");
}

}  // namespace
}  // namespace zelmora
