#include "board/filestore.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "board/bigmemory.h"
#include "board/boarderror.h"
#include "board/progress.h"

namespace zelmora {

// Two seconds cover the coarsest clocks of common file systems.
bool TimesSettledAt(const timespec& mtime, const timespec& ctime, const timespec& at) {
  constexpr std::int64_t kSettled = 2;
  return ctime.tv_sec + kSettled < at.tv_sec && mtime.tv_sec + kSettled < at.tv_sec;
}

timespec WallClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

namespace {

[[noreturn]] void ThrowOpenError(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      throw BoardError(errors::kFileNotFound, path);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:
      throw BoardError(errors::kAccessDenied, path);
    case EMFILE:
    case ENFILE:
      throw BoardError(errors::kTooManyOpenFiles, path);
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EILSEQ:
      throw BoardError(errors::kInvalidFilename, path);
    default:
      throw BoardError(errors::kReadError, path);
  }
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the file into a buffer of the size fstat gave, not zero-filled first (a large one in huge
// pages: bigmemory.h), and scans each chunk for the byte that ends the text (Ctrl-Z for board
// files) and for CRs while it is fresh in the cache: reading stops at the end byte, and a
// format's CR pass runs only over files that have one. A file that reads on past its size (it
// grew, or it is a pseudo-file of size 0 that never ends) is read to `limit` bytes at most.
std::shared_ptr<FileBytes> ReadBytes(int fd, std::uint64_t statSize, std::uint64_t limit,
                                     const FileReading& reading, const std::string& path,
                                     std::uint64_t& bytesRead) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  auto bytes = std::make_shared<FileBytes>();
  std::size_t capacity = static_cast<std::size_t>(statSize);
  ByteBuffer buf = AllocateBytes(capacity);
  FirstWrites writes(buf, capacity);
  std::size_t got = 0;
  bool cr = false;
  const auto scan = [&](std::size_t from) {
    bytesRead += got - from;
    ReportProgress(path, got, std::max<std::uint64_t>(statSize, got));
    if (reading.endByte >= 0)
      if (const void* z = std::memchr(buf.get() + from, reading.endByte, got - from)) {
        got = static_cast<std::size_t>(static_cast<const char*>(z) - buf.get());
        return true;
      }
    if (!cr) cr = std::memchr(buf.get() + from, '\r', got - from) != nullptr;
    return false;
  };
  for (;;) {
    if (got == capacity) {
      // All that fstat promised is in. Probe for more before growing: a file that grew since
      // is read on within the limit, and the usual file costs no second buffer.
      char probe[65536];
      const ssize_t n = ::read(fd, probe, sizeof probe);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw BoardError(errors::kReadError, path);
      if (n == 0) break;
      if (got + static_cast<std::size_t>(n) > limit) throw BoardError(errors::kTooLarge, path);
      capacity = static_cast<std::size_t>(std::min<std::uint64_t>(
          std::max(capacity * 2, got + static_cast<std::size_t>(n)), limit));
      ByteBuffer grown = AllocateBytes(capacity);
      std::memcpy(grown.get(), buf.get(), got);
      buf = std::move(grown);
      writes = FirstWrites(buf, capacity);  // the old block is gone
      std::memcpy(buf.get() + got, probe, static_cast<std::size_t>(n));
      got += static_cast<std::size_t>(n);
      if (scan(got - static_cast<std::size_t>(n))) break;
      continue;
    }
    writes.Start();
    const ssize_t n = ::read(fd, buf.get() + got, std::min(capacity - got, kChunk));
    if (n > 0) writes.Done(got + static_cast<std::size_t>(n));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw BoardError(errors::kReadError, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (scan(got - static_cast<std::size_t>(n))) break;
  }
  if (cr && reading.dropCRs) got = reading.dropCRs(buf.get(), got);
  // Give back a large unused tail only (a Ctrl-Z early in a big file): the copy is small then.
  if (capacity - got > got) {
    ByteBuffer fit = AllocateBytes(got);
    std::memcpy(fit.get(), buf.get(), got);
    buf = std::move(fit);
  }
  bytes->buffer = std::move(buf);
  bytes->size = got;
  bytes->hasCR = cr;
  if (reading.prepare) reading.prepare(*bytes, path);
  return bytes;
}

}  // namespace

FileStore::~FileStore() {
  if (notify_ >= 0) ::close(notify_);
}

std::uint64_t FileStore::KeptBytes() const {
  std::uint64_t n = 0;
  for (const Entry& e : entries_) n += e.bytes->size;
  return n;
}

std::uint64_t FileStore::ParsedBytes() const {
  std::uint64_t n = 0;
  for (const Entry& e : entries_)
    if (e.bytes->form) n += e.bytes->form->KeptBytes();
  return n;
}

void FileStore::Erase(std::vector<Entry>::iterator it) {
  const int watch = it->watch;
  entries_.erase(it);
  ReleaseWatch(watch);
}

void FileStore::EraseFailed(std::vector<Entry>::iterator it) {
  const int watch = it->watch;
  failed_.erase(it);
  ReleaseWatch(watch);
}

void FileStore::ReleaseWatch(int watch) {
  // Two names of one file share a watch.
  const auto uses = [&](const Entry& e) { return e.watch == watch; };
  if (watch >= 0 && std::none_of(entries_.begin(), entries_.end(), uses) &&
      std::none_of(failed_.begin(), failed_.end(), uses))
    ::inotify_rm_watch(notify_, watch);
}

void FileStore::KeepOnly(const std::vector<std::string>& paths) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (std::find(paths.begin(), paths.end(), it->path) != paths.end()) {
      ++it;
    } else {
      Erase(it);
      it = entries_.begin();
    }
  }
}

void FileStore::Clear() {
  while (!entries_.empty()) Erase(entries_.begin());
}

void FileStore::TakeNotifications() {
  if (notify_ < 0 || (entries_.empty() && failed_.empty())) return;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(notify_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing more is queued
    for (ssize_t i = 0; i < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
      for (std::vector<Entry>* list : {&entries_, &failed_}) {
        for (Entry& e : *list) {
          if (ev->mask & IN_Q_OVERFLOW) {
            e.written = true;  // events were lost: trust nothing kept
          } else if (e.watch == ev->wd) {
            e.written = true;
            if (ev->mask & IN_IGNORED) e.watch = -1;  // the kernel dropped the watch
          }
        }
      }
      i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
  }
}

int FileStore::Watch(int fd, const std::string& path) {
  if (notify_ == -1) {
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ < 0) notify_ = -2;
  }
  if (notify_ < 0 || unwatchable_ != Unwatchable::No) return -1;
  constexpr std::uint32_t kWrites =
      IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
  // The open file itself, so that a rename between open and watch cannot mislead; its name
  // where /proc is not mounted.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int wd = ::inotify_add_watch(notify_, self.c_str(), kWrites);
  if (wd < 0) wd = ::inotify_add_watch(notify_, path.c_str(), kWrites);
  return wd < 0 ? -1 : wd;
}

std::shared_ptr<const FileBytes> FileStore::Open(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos)
    throw BoardError(errors::kInvalidFilename, path);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.path == path; });
  auto failed =
      std::find_if(failed_.begin(), failed_.end(), [&](const Entry& e) { return e.path == path; });
  // Non-blocking, so that a FIFO named as a board file does not hang the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  const int err = fd.get() < 0 || ::fstat(fd.get(), &st) != 0 ? errno : 0;
  if (err != 0 || !S_ISREG(st.st_mode)) {
    if (it != entries_.end()) Erase(it);
    if (failed != failed_.end()) EraseFailed(failed);
    if (err != 0) ThrowOpenError(err, path);
    throw BoardError(errors::kAccessDenied, path);
  }
  const timespec readAt = WallClock();
  if (unwatchable_ == Unwatchable::WholeSecondTimes) st.st_mtim.tv_nsec = st.st_ctim.tv_nsec = 0;
  const Key key{static_cast<std::uint64_t>(st.st_size),
                static_cast<std::uint64_t>(st.st_dev),
                static_cast<std::uint64_t>(st.st_ino),
                st.st_mtim.tv_sec,
                st.st_mtim.tv_nsec,
                st.st_ctim.tv_sec,
                st.st_ctim.tv_nsec};

  TakeNotifications();
  if (it != entries_.end()) {
    if (it->Unchanged(key)) return it->bytes;
    Erase(it);  // free the old bytes before reading the new ones
  }
  // A version too large to read is not read again while it stays as it was.
  if (failed != failed_.end()) {
    if (failed->Unchanged(key)) throw BoardError(errors::kTooLarge, path);
    EraseFailed(failed);
  }
  // Only the files of one board are kept; make room before reading, not after.
  while (entries_.size() >= kKeep) Erase(entries_.begin());
  if (key.size > kMaxFileSize) throw BoardError(errors::kTooLarge, path);

  const int watch = Watch(fd.get(), path);
  // Unwatched, a version whose times lie within a tick of the moment it was read could hide a
  // change made after the read: it serves this pass only.
  const bool settled = watch >= 0 || TimesSettledAt(st.st_mtim, st.st_ctim, readAt);
  std::shared_ptr<FileBytes> bytes;
  try {
    bytes = ReadBytes(fd.get(), key.size, ReadLimit(key.size), reading_, path, bytesRead_);
  } catch (const BoardError& e) {
    if (std::string_view(e.what()) == errors::kTooLarge) {
      while (failed_.size() >= kKeep) EraseFailed(failed_.begin());
      failed_.push_back({path, key, watch, false, settled, nullptr});
    } else {
      ReleaseWatch(watch);
    }
    throw;
  } catch (...) {
    ReleaseWatch(watch);
    throw;
  }
  entries_.push_back({path, key, watch, false, settled, bytes});
  return bytes;
}

std::uint64_t FileStore::ReadLimit(std::uint64_t statSize) {
  return std::min(statSize + kReadPastSize, kMaxFileSize);
}

}  // namespace zelmora
