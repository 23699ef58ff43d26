/*
 * Hashes a file in one pass: each block read goes into a SHA-256 context, progress is reported
 * after it, and the finished digest becomes hex. Failures to open or read are raised as
 * BoardErrors that carry the path.
 */
#include "print/filehash.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "board/boarderror.h"
#include "board/progress.h"

namespace zelmora {

namespace {

struct Digest {
  Digest() : ctx(EVP_MD_CTX_new()) {
    // If this throws, the already built ctx member still frees the context.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
      throw BoardError(errors::kReadError);
  }
  void Add(const void* data, std::size_t size) { EVP_DigestUpdate(ctx.get(), data, size); }
  std::string Hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Finalising ends the context, so Hex is called once, after the last Add.
    EVP_DigestFinal_ex(ctx.get(), md, &n);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
      // High half first, so the byte 0xa5 gives "a5".
      hex.push_back(kDigits[md[i] >> 4]);
      hex.push_back(kDigits[md[i] & 15]);
    }
    return hex;
  }
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx;
};

BoardError OpenError(int error, const std::string& path) {
  if (error == ENOENT || error == ENOTDIR) return BoardError(errors::kFileNotFound, path);
  if (error == EACCES || error == EPERM) return BoardError(errors::kAccessDenied, path);
  return BoardError(errors::kReadError, path);
}

}  // namespace

std::string FileSha256(const std::string& path) {
  Digest digest;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OpenError(errno, path);
  struct stat st {};
  ::fstat(fd, &st);
  std::vector<char> block(std::size_t{1} << 20);
  std::uint64_t done = 0;
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    // A signal interrupted the read before it got any bytes, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      throw BoardError(errors::kReadError, path);
    }
    // The end is where read returns 0, not at st_size, which serves only the progress report.
    if (n == 0) break;
    digest.Add(block.data(), std::size_t(n));
    done += std::uint64_t(n);
    ReportProgress(path, done, std::uint64_t(st.st_size));
  }
  ::close(fd);
  return digest.Hex();
}

}  // namespace zelmora
