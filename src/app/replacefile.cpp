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

std::optional<std::string> Reason(int error) {
  if (error == 0) return std::nullopt;
  return std::string(std::strerror(error));
}

std::optional<std::string> WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Reason(errno);
  int failure = WriteAll(fd, bytes);
  // Some file systems report a full disk only at the close.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return Reason(failure);
}

// What a file made anew gets: all may read and write it, but for the process's mask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes) {
  // The system would take the name as ending at the NUL, and write another file.
  if (path.find('\0') != std::string::npos) return std::string(errors::kInvalidFilename);
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  struct stat entry {};
  const bool danglingLink = !exists && ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  // Nothing can take the place of a device or a pipe, and a dangling link is written through.
  if ((exists && !S_ISREG(old.st_mode)) || danglingLink) return WriteInPlace(path, bytes);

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
    if (exists && (errno == EACCES || errno == EPERM)) return WriteInPlace(path, bytes);
    return Reason(errno);
  }
  // Only the superuser can give the file to its old owner; anyone else makes it their own.
  // Before the mode, which a change of owner would strip of its set-id bits.
  if (exists) {
    [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
  }
  int failure = 0;
  if (::fchmod(fd, exists ? old.st_mode & 07777 : NewFileMode()) != 0) failure = errno;
  if (failure == 0) failure = WriteAll(fd, bytes);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) ::unlink(temporary.c_str());
  return Reason(failure);
}

}  // namespace zelmora
