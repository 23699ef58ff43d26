#include "formats/brd/brdformat.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "board/compare.h"
#include "formats/brd/brdversion.h"
#include "formats/brd/parsedboard.h"

namespace zelmora {

std::string_view BrdFormat::DialogFilter() const {
  return "ZELMORA (*.brd)";
}

std::vector<std::string> BrdFormat::Patterns() const {
  return {"*.brd"};
}

std::string_view BrdFormat::MimeType() const {
  return "application/x-zelmora-board";
}

std::string_view BrdFormat::HelpText() const {
  return "FILE is a .brd board file, opened as with\n"
         "File > Open; its bottom side \"jet.CON\" is read from the same folder.\n";
}

bool BrdFormat::ClaimsName(std::string_view path) const {
  constexpr std::string_view kExtension = ".brd";
  return path.size() >= kExtension.size() &&
         EqualsNoCase(path.substr(path.size() - kExtension.size()), kExtension);
}

bool BrdFormat::ClaimsContent(std::string_view) const {
  // Any text reads as a board file's: the first format opens what no other claims.
  return false;
}

std::unique_ptr<OpenedBoard> BrdFormat::Open(const std::string& path,
                                             OpenedBoard* replacing) const {
  std::unique_ptr<FileStore> store;
  if (auto* last = dynamic_cast<BrdBoard*>(replacing)) store = last->HandOver();
  if (!store) store = std::make_unique<FileStore>(BoardFileReading());
  auto board = std::make_unique<BrdBoard>(path, std::move(store));
  // Only this board's files stay kept: the last board's bytes go before the new ones are read.
  board->store().KeepOnly(board->Files());
  return board;
}

const BrdFormat& BoardPairFormat() {
  static const BrdFormat format;
  return format;
}

BrdBoard::BrdBoard(std::string path, std::unique_ptr<FileStore> store)
    : path_(std::move(path)), store_(std::move(store)) {}

void BrdBoard::Forget() {
  store_->Clear();
}

std::unique_ptr<FileStore> BrdBoard::HandOver() {
  std::unique_ptr<FileStore> store = std::move(store_);
  store_ = std::make_unique<FileStore>(BoardFileReading());
  return store;
}

std::shared_ptr<const SideVersion> BrdSource::Now() {
  std::string path = side_ == SideKind::Top ? board_.file() : board_.BottomFile();
  std::shared_ptr<const FileBytes> bytes = board_.store().Open(path);
  return std::make_shared<const BrdSideVersion>(std::move(bytes), std::move(path), side_,
                                                board_.useParsed());
}

namespace {

// The last listing of a folder for a missing exact name: kept while the folder's identity and
// times stay, and only for a folder that had not changed for a while when it was listed (a
// change within the same tick of its clock would not show in its times).
struct FolderLookup {
  std::string dir, name, result;
  std::uint64_t dev = 0, ino = 0;
  timespec mtime{}, ctime{};
  bool valid = false;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::string ResolveBottomFile(const std::string& boardFile, std::string_view name) {
  std::string::size_type slash = boardFile.rfind('/');
  // Never empty: "." or everything up to and with the last slash.
  std::string dir = slash == std::string::npos ? std::string(".") : boardFile.substr(0, slash + 1);
  std::string prefix = slash == std::string::npos ? std::string() : dir;
  std::string exact = prefix + std::string(name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return exact;

  static FolderLookup last;
  struct stat ds {};
  const bool folder = ::stat(dir.c_str(), &ds) == 0;
  if (folder && last.valid && last.dir == dir && last.name == name &&
      last.dev == static_cast<std::uint64_t>(ds.st_dev) &&
      last.ino == static_cast<std::uint64_t>(ds.st_ino) && SameTime(last.mtime, ds.st_mtim) &&
      SameTime(last.ctime, ds.st_ctim))
    return last.result;
  last.valid = false;

  DIR* d = ::opendir(dir.c_str());
  if (!d) return exact;
  const timespec listed = WallClock();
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
  std::string result = found ? prefix + best : exact;
  if (folder && TimesSettledAt(ds.st_mtim, ds.st_ctim, listed)) {
    last.dir = dir;
    last.name.assign(name);
    last.result = result;
    last.dev = static_cast<std::uint64_t>(ds.st_dev);
    last.ino = static_cast<std::uint64_t>(ds.st_ino);
    last.mtime = ds.st_mtim;
    last.ctime = ds.st_ctim;
    last.valid = true;
  }
  return result;
}

}  // namespace zelmora
