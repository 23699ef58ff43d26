#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/boardreader.h"

namespace zelmora {

// Opens board files by name, once per pass, as the passes expect. The bytes read by an earlier
// pass are used again only while the file is unchanged on disk (same size, modification time
// to the nanosecond, inode and device), so every pass sees the file as it is now and fails as
// reading it afresh would.
class FileStore {
 public:
  // Throws BoardError "File not found", "Invalid filename", "File access denied" (also for a
  // folder or any other file that is not a regular one), "Too many open files", "Disk read
  // error", or "File too large" beyond kMaxFileSize.
  BoardReader Open(const std::string& path);

  // Forget every kept file (frees their bytes).
  void Clear() { entries_.clear(); }

  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{4} << 30;

 private:
  struct Key {
    std::uint64_t size = 0, dev = 0, ino = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    std::string path;
    Key key;
    std::shared_ptr<const FileBytes> bytes;
  };
  // The two files of a board, and room for a third while boards change.
  static constexpr std::size_t kKeep = 3;
  std::vector<Entry> entries_;
};

// The path of the bottom-side file `name` in the folder of `boardFile`: the entry of exactly
// that name if there is one, else the first entry, in byte order of names, that equals `name`
// without regard to ASCII case, else the exact path (which then fails to open as missing).
std::string ResolveBottomFile(const std::string& boardFile, std::string_view name);

}  // namespace zelmora
