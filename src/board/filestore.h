#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/boardreader.h"

namespace zelmora {

// Opens board files by name, once per pass, as the passes expect. The bytes read by an earlier
// pass, and what was parsed of them, are used again only while the file is unchanged on disk:
// the same size, modification and change times to the nanosecond, inode and device, and no
// write reported by the kernel (inotify) since it was read. So every pass sees the file as it
// is now and fails as reading it afresh would. Where the kernel cannot watch a file (some
// network file systems, the inotify limits reached) the times alone tell, and a version whose
// times lie within two seconds of the moment it was read is read again at the next open, until
// it has settled.
class FileStore {
 public:
  FileStore() = default;
  ~FileStore();
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  // Throws BoardError "File not found", "Invalid filename", "File access denied" (also for a
  // folder or any other file that is not a regular one), "Too many open files", "Disk read
  // error", or "File too large" beyond kMaxFileSize or when it reads on past ReadLimit() of its
  // size (a pseudo-file of size 0 that never ends). A file that fails to open is not kept; a
  // version too large is remembered, and fails again without being read while it stays as it was.
  BoardReader Open(const std::string& path);

  // Forget every kept file but those named (the files of the board on screen).
  void KeepOnly(std::string_view a, std::string_view b);
  // Forget every kept file (frees their bytes).
  void Clear();

  // Off, the passes read the bytes even where a parsed form could serve them (the two are held
  // against each other in the tests).
  void UseParsed(bool on) { useParsed_ = on; }

  // For the tests: as where the kernel cannot watch a file, and, with WholeSecondTimes, on a file
  // system that keeps its times in whole seconds (ext2 with small inodes).
  enum class Unwatchable { No, Yes, WholeSecondTimes };
  void ActAsUnwatchable(Unwatchable how) { unwatchable_ = how; }

  std::size_t KeptFiles() const { return entries_.size(); }
  std::uint64_t KeptBytes() const;
  // What the parsed forms of the kept files hold.
  std::uint64_t ParsedBytes() const;
  // Every byte read from a file so far.
  std::uint64_t BytesRead() const { return bytesRead_; }

  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{4} << 30;
  // How far a file is read past the size it states: room for a file that grows while it is read.
  static constexpr std::uint64_t kReadPastSize = std::uint64_t{64} << 20;
  static std::uint64_t ReadLimit(std::uint64_t statSize);
  // The two files of a board.
  static constexpr std::size_t kKeep = 2;

 private:
  struct Key {
    std::uint64_t size = 0, dev = 0, ino = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    std::string path;
    Key key;
    int watch = -1;        // inotify watch, -1 where none could be set
    bool written = false;  // a write was reported since the bytes were read
    bool settled = true;   // watched, or its times tell a later change
    std::shared_ptr<const FileBytes> bytes;
    bool Unchanged(const Key& now) const { return key == now && !written && settled; }
  };
  void Erase(std::vector<Entry>::iterator it);
  void EraseFailed(std::vector<Entry>::iterator it);
  // Removes the watch unless a kept entry still shares it.
  void ReleaseWatch(int watch);
  // Marks the entries whose files the kernel reported written.
  void TakeNotifications();
  int Watch(int fd, const std::string& path);

  std::vector<Entry> entries_;
  // Versions too large to read, without bytes; Clear() keeps them, as they hold no memory.
  std::vector<Entry> failed_;
  int notify_ = -1;  // the inotify instance; -2 when none can be made
  bool useParsed_ = true;
  Unwatchable unwatchable_ = Unwatchable::No;
  std::uint64_t bytesRead_ = 0;
};

// The path of the bottom-side file `name` in the folder of `boardFile`: the entry of exactly
// that name if there is one, else the first entry, in byte order of names, that equals `name`
// without regard to ASCII case, else the exact path (which then fails to open as missing). The
// folder's listing is looked up again only when the folder changed.
std::string ResolveBottomFile(const std::string& boardFile, std::string_view name);

}  // namespace zelmora
