#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/bigmemory.h"

namespace zelmora {

// What a format makes of a version of a file once it is read (its parsed records), kept with the
// bytes and let go with them.
struct FileForm {
  virtual ~FileForm() = default;
  // What it holds, in bytes.
  virtual std::size_t KeptBytes() const { return 0; }
};

// The bytes of one file as read at one moment; shared by the readers of the passes that find the
// file unchanged since, and never changed once read.
struct FileBytes {
  // Not value-initialised: the read fills it.
  ByteBuffer buffer;
  std::size_t size = 0;
  bool hasCR = false;  // whether a CR was read
  std::shared_ptr<const FileForm> form;

  std::string_view view() const { return {buffer.get(), size}; }
};

// How a format reads its files: the byte that ends a file's text wherever it stands (none for -1),
// what it drops of a file that holds a CR (the new size), and what it makes of each version's
// bytes once they are in (its records parsed).
struct FileReading {
  int endByte = -1;
  std::function<std::size_t(char* bytes, std::size_t size)> dropCRs;
  std::function<void(FileBytes& bytes, const std::string& path)> prepare;
};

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
  explicit FileStore(FileReading reading = {}) : reading_(std::move(reading)) {}
  ~FileStore();
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  // Throws BoardError "File not found", "Invalid filename", "File access denied" (also for a
  // folder or any other file that is not a regular one), "Too many open files", "Disk read
  // error", or "File too large" beyond kMaxFileSize or when it reads on past ReadLimit() of its
  // size (a pseudo-file of size 0 that never ends). A file that fails to open is not kept; a
  // version too large is remembered, and fails again without being read while it stays as it was.
  std::shared_ptr<const FileBytes> Open(const std::string& path);

  // Forget every kept file but those named (the files of the board on screen).
  void KeepOnly(const std::vector<std::string>& paths);
  // Forget every kept file (frees their bytes).
  void Clear();

  // For the tests: as where the kernel cannot watch a file, and, with WholeSecondTimes, on a file
  // system that keeps its times in whole seconds (ext2 with small inodes).
  enum class Unwatchable { No, Yes, WholeSecondTimes };
  void ActAsUnwatchable(Unwatchable how) { unwatchable_ = how; }

  std::size_t KeptFiles() const { return entries_.size(); }
  std::uint64_t KeptBytes() const;
  // What the forms of the kept files hold.
  std::uint64_t ParsedBytes() const;
  // Every byte read from a file so far.
  std::uint64_t BytesRead() const { return bytesRead_; }

  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{4} << 30;
  // How far a file is read past the size it states: room for a file that grows while it is read.
  static constexpr std::uint64_t kReadPastSize = std::uint64_t{64} << 20;
  static std::uint64_t ReadLimit(std::uint64_t statSize);
  // The two files of a board: a store serves one board.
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
  FileReading reading_;
  int notify_ = -1;  // the inotify instance; -2 when none can be made
  Unwatchable unwatchable_ = Unwatchable::No;
  std::uint64_t bytesRead_ = 0;
};

// Whether a file or folder whose times are these can be told from a change made after `at` by its
// times alone: a change within the same tick of the file system's clock would not show in them.
bool TimesSettledAt(const struct timespec& mtime, const struct timespec& ctime,
                    const struct timespec& at);
struct timespec WallClock();

}  // namespace zelmora
