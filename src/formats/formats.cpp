/*
 * Keeps one list of board formats and answers questions about them by asking each in list order. A
 * path is matched by name first and by its first bytes only when no name matches, and the format
 * found then opens it. The list is shared, unlocked state, so registering or unregistering changes
 * what later calls see. The rest names and writes the pair of files a board can be saved as.
 */
#include "formats/formats.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "board/naillist.h"
#include "formats/brd/brdformat.h"
#include "formats/brd/brdwriter.h"
#include "formats/ipc356/ipcformat.h"

namespace zelmora {

namespace {

// The program's formats, a line each.
std::vector<const BoardFormat*>& Registered() {
  // Order matters: the first format to claim a path wins, and the front one is the fallback in
  // FormatOf.
  static std::vector<const BoardFormat*> formats{&BoardPairFormat(), &Ipc356Format()};
  return formats;
}

// The first bytes of a file, for the formats that know their files by them; empty where it
// cannot be read (its open will say why).
std::string Head(const std::string& path) {
  constexpr std::size_t kHead = 4096;
  std::string head;
  // c_str() would end at the NUL, so a different file would be opened.
  if (path.find('\0') != std::string::npos) return head;
  // Without waiting: a pipe named as a board must not hold the choice.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return head;
  head.resize(kHead);
  ssize_t n = 0;
  do {
    n = ::read(fd, head.data(), kHead);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  // A failed read, including one with no data ready yet, gives an empty head, which callers take
  // as no match.
  head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return head;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<const BoardFormat*> Formats() {
  return Registered();
}

// Only the address is kept, so the format must outlive its registration. Adding it twice lists it
// twice; one UnregisterFormat removes both.
void RegisterFormat(const BoardFormat& format) {
  Registered().push_back(&format);
}

void UnregisterFormat(const BoardFormat& format) {
  std::vector<const BoardFormat*>& formats = Registered();
  formats.erase(std::remove(formats.begin(), formats.end(), &format), formats.end());
}

bool NamedAsBoard(std::string_view path) {
  const std::vector<const BoardFormat*>& formats = Registered();
  return std::any_of(formats.begin(), formats.end(),
                     [&](const BoardFormat* f) { return f->ClaimsName(path); });
}

const BoardFormat& FormatOf(const std::string& path) {
  const std::vector<const BoardFormat*>& formats = Registered();
  for (const BoardFormat* f : formats)
    if (f->ClaimsName(path)) return *f;
  // With a single format the content could not change the answer, so the file is not read.
  if (formats.size() > 1) {
    const std::string head = Head(path);
    for (const BoardFormat* f : formats)
      if (!head.empty() && f->ClaimsContent(head)) return *f;
  }
  return *formats.front();
}

// Unlike FormatOf there is no fallback: a file that nothing claims gives false.
bool OpensAsBoard(const std::string& path) {
  if (NamedAsBoard(path)) return true;
  const std::string head = Head(path);
  const std::vector<const BoardFormat*>& formats = Registered();
  return !head.empty() && std::any_of(formats.begin(), formats.end(),
                                      [&](const BoardFormat* f) { return f->ClaimsContent(head); });
}

// `replacing` may be null: the cast then gives null and null is passed on.
std::unique_ptr<OpenedBoard> OpenBoard(const std::string& path, OpenedBoard* replacing) {
  // The board under a nail list is the one replaced: its store serves the next board.
  if (auto* listed = dynamic_cast<NailListBoard*>(replacing)) replacing = &listed->board();
  return FormatOf(path).Open(path, replacing);
}

std::string DialogFilters() {
  std::string filters;
  for (const BoardFormat* f : Registered()) {
    if (!filters.empty()) filters += ";;";
    filters += f->DialogFilter();
  }
  return filters;
}

std::string HelpText() {
  std::string text;
  for (const BoardFormat* f : Registered()) text += f->HelpText();
  return text;
}

// Formats are compared by address, after looking through a nail list to its board.
bool SavesAsPair(const OpenedBoard& board) {
  const OpenedBoard* under = &board;
  if (const auto* listed = dynamic_cast<const NailListBoard*>(under)) under = &listed->board();
  return &under->format() != &BoardPairFormat();
}

// "/a/demo.v2.ipc" gives "demo.v2.brd", and ".ipc" gives ".ipc.brd".
std::string PairBoardFileName(const OpenedBoard& board) {
  std::string name = FileNameOf(board.file());
  // Without its extension; a name that is all extension (".ipc") keeps it.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
    name.resize(dot);
  return name + ".brd";
}

std::string PairBottomFileName() {
  return std::string(kBottomFileName);
}

void WritePairSide(const OpenedBoard& board, const SideVersion& side, SideKind kind,
                   const std::function<void(std::string_view)>& put) {
  const std::string header = "Zelmora board pair of " + FileNameOf(board.file()) +
                             (kind == SideKind::Top ? ", top side" : ", bottom side");
  WritePairFile(side, kind, header, put);
}

}  // namespace zelmora
