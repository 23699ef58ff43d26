#include "board/filestore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "board/boarderror.h"
#include "board/compare.h"

namespace zelmora {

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

}  // namespace

BoardReader FileStore::Open(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos)
    throw BoardError(errors::kInvalidFilename, path);
  // Non-blocking, so that a FIFO named as a board file does not hang the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) ThrowOpenError(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) ThrowOpenError(errno, path);
  if (!S_ISREG(st.st_mode)) throw BoardError(errors::kAccessDenied, path);
  Key key{static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};

  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.path == path; });
  if (it != entries_.end()) {
    if (it->key == key) return BoardReader(it->bytes, path);
    entries_.erase(it);  // free the old bytes before reading the new ones
  }
  if (key.size > kMaxFileSize) throw BoardError("File too large", path);

  auto bytes = std::make_shared<FileBytes>();
  std::string& data = bytes->data;
  data.resize(key.size);
  std::size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      // All that fstat promised is in. Probe for more before growing: a file that grew since
      // is read on within the limit, and the usual file costs no second buffer.
      char probe[65536];
      const ssize_t n = ::read(fd.get(), probe, sizeof probe);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw BoardError(errors::kReadError, path);
      if (n == 0) break;
      if (data.size() + static_cast<std::size_t>(n) > kMaxFileSize)
        throw BoardError("File too large", path);
      data.append(probe, static_cast<std::size_t>(n));
      got = data.size();
      continue;
    }
    const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw BoardError(errors::kReadError, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  NormaliseBoardBytes(data);
  bytes->loneCR = data.find('\r') != std::string::npos;
  // Give back a large unused tail only: shrinking copies, and a copy of a huge file would
  // double the memory it takes.
  if (data.capacity() - data.size() > data.size()) data.shrink_to_fit();

  if (entries_.size() >= kKeep) entries_.erase(entries_.begin());
  entries_.push_back({path, key, bytes});
  return BoardReader(std::move(bytes), path);
}

std::string ResolveBottomFile(const std::string& boardFile, std::string_view name) {
  std::string::size_type slash = boardFile.rfind('/');
  // Never empty: "." or everything up to and with the last slash.
  std::string dir = slash == std::string::npos ? std::string(".") : boardFile.substr(0, slash + 1);
  std::string prefix = slash == std::string::npos ? std::string() : dir;
  std::string exact = prefix + std::string(name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return exact;

  DIR* d = ::opendir(dir.c_str());
  if (!d) return exact;
  std::string best;
  bool found = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (EqualsNoCase(entry, name) && (!found || entry < best)) {
      best.assign(entry);
      found = true;
    }
  }
  ::closedir(d);
  return found ? prefix + best : exact;
}

}  // namespace zelmora
