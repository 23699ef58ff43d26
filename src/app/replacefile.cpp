#include "app/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/boarderror.h"

namespace zelmora {

namespace {

// 0, or the error that stopped the bytes going out.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(std::size_t(n));
  }
  return 0;
}

// The pieces a producer puts, gathered into writes of a fair size. The first write that fails
// ends the producing: nothing after it could reach the file.
class Sink {
 public:
  struct Stopped {};
  explicit Sink(int fd) : fd_(fd) { buffer_.reserve(kSize); }
  void Put(std::string_view piece) {
    if (buffer_.size() + piece.size() > kSize) Flush();
    if (piece.size() >= kSize) {
      Fail(WriteAll(fd_, piece));
      return;
    }
    buffer_.append(piece);
  }
  void Flush() {
    const int failure = WriteAll(fd_, buffer_);
    buffer_.clear();
    Fail(failure);
  }
  int failure() const { return failure_; }

 private:
  void Fail(int failure) {
    if (failure == 0) return;
    failure_ = failure;
    throw Stopped{};
  }
  static constexpr std::size_t kSize = std::size_t(1) << 16;
  int fd_;
  int failure_ = 0;
  std::string buffer_;
};

// 0, or the error that kept the produced bytes from the file.
int WriteProduced(int fd, const Produce& produce) {
  Sink sink(fd);
  try {
    produce([&sink](std::string_view piece) { sink.Put(piece); });
    sink.Flush();
  } catch (const Sink::Stopped&) {
  }
  return sink.failure();
}

std::optional<std::string> Reason(int error) {
  if (error == 0) return std::nullopt;
  // Opened without waiting, a pipe that no program reads from says so by this error.
  if (error == ENXIO) return std::string("no program reads from it");
  return std::string(std::strerror(error));
}

// Closes the descriptor, keeping the first error: some file systems report a full disk only at
// the close.
int CloseKeeping(int fd, int failure) {
  if (::close(fd) != 0 && failure == 0) return errno;
  return failure;
}

std::optional<std::string> WriteInPlace(const std::string& path, bool pipe,
                                        const Produce& produce) {
  // A pipe is opened without waiting for a reader that may never come, then written as usual.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (pipe ? O_NONBLOCK : 0), 0666);
  if (fd < 0) return Reason(errno);
  if (pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int failure = 0;
  try {
    failure = WriteProduced(fd, produce);
  } catch (...) {
    ::close(fd);
    throw;
  }
  return Reason(CloseKeeping(fd, failure));
}

// What a file made anew gets: all may read and write it, but for the process's mask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool IsOneOf(const std::string& path, std::span<const std::string> files) {
  struct stat st {};
  if (files.empty() || ::stat(path.c_str(), &st) != 0) return false;
  for (const std::string& f : files) {
    struct stat other {};
    if (f.find('\0') == std::string::npos && ::stat(f.c_str(), &other) == 0 &&
        other.st_dev == st.st_dev && other.st_ino == st.st_ino)
      return true;
  }
  return false;
}

std::optional<std::string> ReplaceFile(const std::string& path, const Produce& produce,
                                       std::span<const std::string> untouchable) {
  // The system would take the name as ending at the NUL, and write another file.
  if (path.find('\0') != std::string::npos) return std::string(errors::kInvalidFilename);
  if (IsOneOf(path, untouchable)) return std::string(kBoardOnScreen);
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  struct stat entry {};
  const bool danglingLink = !exists && ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  // Nothing can take the place of a device or a pipe, and a dangling link is written through.
  if ((exists && !S_ISREG(old.st_mode)) || danglingLink)
    return WriteInPlace(path, exists && S_ISFIFO(old.st_mode), produce);

  std::string target = path;
  if (exists) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const std::size_t slash = target.rfind('/');
  std::string temporary =
      (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
      ".zelmora-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    // A folder that takes no new entry may still hold a file that can be written over.
    if (exists && (errno == EACCES || errno == EPERM)) return WriteInPlace(path, false, produce);
    return Reason(errno);
  }
  // Only the superuser can give the file to its old owner; anyone else makes it their own.
  // Before the mode, which a change of owner would strip of its set-id bits.
  if (exists) {
    [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
  }
  int failure = 0;
  if (::fchmod(fd, exists ? old.st_mode & 07777 : NewFileMode()) != 0) failure = errno;
  try {
    if (failure == 0) failure = WriteProduced(fd, produce);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  failure = CloseKeeping(fd, failure);
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) ::unlink(temporary.c_str());
  return Reason(failure);
}

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes,
                                       std::span<const std::string> untouchable) {
  return ReplaceFile(
      path, [bytes](const Put& put) { put(bytes); }, untouchable);
}

}  // namespace zelmora
