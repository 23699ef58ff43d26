#include "formats/ipc356/ipcfile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "board/progress.h"

namespace zelmora::ipc356 {

namespace {

// What a malformed record is told as, with the file and its line.
constexpr const char* kNoAccess = "A feature record without its access code (columns 39-41)";
constexpr const char* kNoX = "A feature record without its X coordinate (columns 42-49)";
constexpr const char* kNoY = "A feature record without its Y coordinate (columns 50-57)";
constexpr const char* kLoneContinuation =
    "A continuation record (017, 027) with no 317 or 327 record before it";
constexpr const char* kLoneEdge = "An outline continuation (089) with no 389 record before it";
constexpr const char* kUnknownUnit = "Unknown unit";

// Counts of 0.0001 in, or of 0.001 mm, a divisor each to inches.
constexpr double kInchCounts = 10000.0, kMmCounts = 25400.0;
// The board edge's default: the features' rectangle grown by this, in inches.
constexpr double kEdgeMargin = 0.05;
// The size of a feature whose size and hole are unknown, in inches.
constexpr double kUnknownSize = 0.005;
// Past this many digits a count would not be a whole double.
constexpr std::size_t kMaxDigits = 15;

bool IsBlank(char c) {
  return c == ' ';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Columns `first` to `last` (from 1) of a line: what of them it has, a short line being as if
// padded with blanks.
std::string_view Cols(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, std::min(last, line.size()) - (first - 1));
}
char Col(std::string_view line, std::size_t c) {
  return c <= line.size() ? line[c - 1] : ' ';
}

enum class Count { None, Bad, Read };

// A count as the columns write it: blanks, a sign where allowed, blanks, at most 15 digits,
// blanks. Blanks alone are none.
Count ParseCount(std::string_view s, bool sign, std::int64_t& value) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i == s.size()) return Count::None;
  bool negative = false;
  if (sign && (s[i] == '+' || s[i] == '-')) {
    negative = s[i++] == '-';
    while (i < s.size() && IsBlank(s[i])) ++i;
  }
  std::int64_t v = 0;
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    if (digits == kMaxDigits) return Count::Bad;
    v = v * 10 + (s[i] - '0');
  }
  if (digits == 0) return Count::Bad;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i != s.size()) return Count::Bad;
  value = negative ? -v : v;
  return Count::Read;
}

bool IsCode(std::string_view line, const char (&code)[4]) {
  return line.size() >= 3 && std::memcmp(line.data(), code, 3) == 0;
}

// A comment or parameter line: its letter alone or followed by a blank.
bool IsLineOf(std::string_view line, char letter) {
  return !line.empty() && line[0] == letter && (line.size() == 1 || IsBlank(line[1]));
}

// The solder mask: "S" and a digit 0-3 in columns 73-74, else in 72-73, else none.
std::uint8_t MaskOf(std::string_view line) {
  for (const std::size_t at : {73u, 72u}) {
    const char digit = Col(line, at + 1);
    if (Col(line, at) == 'S' && digit >= '0' && digit <= '3')
      return static_cast<std::uint8_t>(digit - '0');
  }
  return 0;
}

// The access number of columns 39-41 where column 39 is "A".
Count AccessOf(std::string_view line, std::int64_t& access) {
  if (Col(line, 39) != 'A') return Count::None;
  const Count c = ParseCount(Cols(line, 40, 41), false, access);
  return c == Count::None ? Count::Bad : c;
}

// The reference designator's or pin's columns without their blanks, into `out`.
std::size_t NonBlanks(std::string_view cols, char* out) {
  std::size_t n = 0;
  for (const char c : cols)
    if (!IsBlank(c)) out[n++] = c;
  return n;
}

// The parts of one side as their pins come: each reference designator with a named pin, in
// order of its first, found by its bytes (at most six) packed into a word.
class PartTable {
 public:
  explicit PartTable(std::vector<IpcPart>& parts) : parts_(parts) {}
  // The part of `ref`, made at its first pin.
  std::size_t Of(std::string_view ref, std::uint32_t name) {
    std::uint64_t key = std::uint64_t{ref.size()} << 56;
    for (std::size_t i = 0; i < ref.size() && i < 7; ++i)
      key |= std::uint64_t{static_cast<unsigned char>(ref[i])} << (8 * i);
    if (parts_.size() * 2 >= slots_.size()) Grow();
    for (std::size_t i = Hash(key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].part == kFree) {
        slots_[i] = {key, static_cast<std::uint32_t>(parts_.size())};
        parts_.push_back({name + 1, static_cast<std::uint8_t>(ref.size()), {}});
        sizes_.push_back(0);
        return parts_.size() - 1;
      }
      if (slots_[i].key == key) return slots_[i].part;
    }
  }
  // The largest size of each part's pins so far, in inches.
  std::vector<double>& sizes() { return sizes_; }

 private:
  static constexpr std::uint32_t kFree = ~std::uint32_t{0};
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t part = kFree;
  };
  static std::uint64_t Hash(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    return k ^ (k >> 29);
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    for (const Slot& s : old) {
      if (s.part == kFree) continue;
      std::size_t i = Hash(s.key) & (slots_.size() - 1);
      while (slots_[i].part != kFree) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }
  std::vector<IpcPart>& parts_;
  std::vector<Slot> slots_;
  std::vector<double> sizes_;
};

// The board edge: the first 389 record whose field begins BOARD_EDGE and its 089
// continuations. Each X or Y in a token sets that coordinate; from the token that makes both
// known on, every token ends a vertex.
struct Edge {
  bool hasX = false, hasY = false;
  double x = 0, y = 0;
  std::vector<BoardPoint> vertices;
  // Tokens from column 18 on; false for one that is not X and Y counts.
  bool Read(std::string_view line, double divisor) {
    std::string_view rest = line.size() > 17 ? line.substr(17) : std::string_view();
    while (!rest.empty()) {
      const std::size_t start = rest.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      const std::size_t end = std::min(rest.find(' '), rest.size());
      if (!Token(rest.substr(0, end), divisor)) return false;
      rest.remove_prefix(end);
    }
    return true;
  }

 private:
  bool Token(std::string_view t, double divisor) {
    while (!t.empty()) {
      const char axis = t[0];
      if (axis != 'X' && axis != 'Y') return false;
      std::size_t end = 1;
      while (end < t.size() && t[end] != 'X' && t[end] != 'Y') ++end;
      std::int64_t count = 0;
      if (ParseCount(t.substr(1, end - 1), true, count) != Count::Read) return false;
      (axis == 'X' ? x : y) = static_cast<double>(count) / divisor;
      (axis == 'X' ? hasX : hasY) = true;
      t.remove_prefix(end);
    }
    if (hasX && hasY) vertices.push_back({x, y});
    return true;
  }
};

class Reader {
 public:
  Reader(std::string_view bytes, const std::string& path, IpcFile& file)
      : bytes_(bytes), path_(path), file_(file) {
    // Each feature line is at least 51 bytes and its name at most 13: the names never move.
    file_.names.reserve(bytes.size() / 4 + 16);
  }

  void Read() {
    std::size_t at = 0;
    while (at < bytes_.size()) {
      const char* const begin = bytes_.data() + at;
      const void* lf = std::memchr(begin, '\n', bytes_.size() - at);
      const std::size_t end =
          lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data())
             : bytes_.size();
      std::string_view line(begin, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++number_;
      if ((number_ & kLinesAReport) == 0) ReportProgress(path_, at, bytes_.size());
      const std::uint32_t start = static_cast<std::uint32_t>(at);
      at = end + 1;
      if (!Line(line, start)) break;
    }
    Finish();
  }

 private:
  [[noreturn]] void Fail(const char* text) { throw BoardError(text, path_, number_); }
  [[noreturn]] void Fail(const std::string& text) { throw BoardError(text, path_, number_); }

  // False at the end record.
  bool Line(std::string_view line, std::uint32_t start) {
    if (line.find_first_not_of(' ') == std::string_view::npos || IsLineOf(line, 'C')) return true;
    if (IsLineOf(line, 'P')) {
      Parameter(Trimmed(line.substr(1)));
    } else if (IsCode(line, "317") || IsCode(line, "327") || IsCode(line, "307") ||
               IsCode(line, "367")) {
      Feature(line, start);
      return true;
    } else if (IsCode(line, "017") || IsCode(line, "027")) {
      Continuation(line);
      return true;
    } else if (IsCode(line, "389")) {
      edgeGoesOn_ = !edgeRead_ && Cols(line, 4, 17).starts_with("BOARD_EDGE");
      if (edgeGoesOn_ && !edge_.Read(line, divisor_)) Fail(errors::kInvalidNumber);
      edgeRead_ = edgeRead_ || edgeGoesOn_;
      otherEdge_ = !edgeGoesOn_;
      continuing_ = nullptr;
      return true;
    } else if (IsCode(line, "089")) {
      if (!edgeGoesOn_ && !otherEdge_) Fail(kLoneEdge);
      if (edgeGoesOn_ && !edge_.Read(line, divisor_)) Fail(errors::kInvalidNumber);
      continuing_ = nullptr;
      return true;
    } else if (IsCode(line, "999")) {
      return false;
    }
    // Any other record (conductors, adjacency, ...) is passed over, and ends what went before.
    continuing_ = nullptr;
    edgeGoesOn_ = otherEdge_ = false;
    return true;
  }

  void Parameter(std::string_view p) {
    continuing_ = nullptr;
    edgeGoesOn_ = otherEdge_ = false;
    if (p.starts_with("UNITS") && (p.size() == 5 || IsBlank(p[5]))) {
      const std::string_view unit = Trimmed(p.substr(5));
      if (unit == "CUST" || unit == "CUST 0" || unit == "CUST 2")
        divisor_ = kInchCounts;
      else if (unit == "CUST 1" || unit == "SI")
        divisor_ = kMmCounts;
      else
        Fail(std::string(kUnknownUnit) + " \"" + std::string(unit) + "\"");
    } else if (p.starts_with("NNAME")) {
      const std::string_view rest = p.substr(5);
      const std::size_t blank = std::min(rest.find(' '), rest.size());
      const std::string_view key = rest.substr(0, blank);
      if (!key.empty()) names_[key] = Trimmed(rest.substr(blank));
    }
  }

  // The net of columns 4-17: a long name's key resolved, "N/C" none.
  std::string_view NetOf(std::string_view line) const {
    std::string_view net = Trimmed(Cols(line, 4, 17));
    if (net == "N/C") return {};
    if (!names_.empty()) {
      auto it = names_.find(net);
      if (it == names_.end() && net.starts_with("NNAME")) it = names_.find(net.substr(5));
      if (it != names_.end()) return it->second;
    }
    return net;
  }

  void Feature(std::string_view line, std::uint32_t start) {
    ipc356::Feature f;
    f.line = start;
    f.code = static_cast<std::uint8_t>((line[1] - '0') * 10 + (line[2] - '0'));
    const bool hole = f.code == 67;
    const std::string_view net = NetOf(line);
    f.net = static_cast<std::uint32_t>(net.empty() ? 0 : net.data() - bytes_.data());
    f.netLength = static_cast<std::uint32_t>(net.size());

    char name[16];
    name[0] = ' ';
    std::size_t ref = NonBlanks(Cols(line, 21, 26), name + 1);
    if (ref == 0) {
      std::memcpy(name + 1, "VIA", 3);
      ref = 3;
    }
    std::size_t length = 1 + ref;
    char pin[4];
    const std::size_t pinLength = NonBlanks(Cols(line, 28, 31), pin);
    if (pinLength > 0) {
      name[length++] = '.';
      std::memcpy(name + length, pin, pinLength);
      length += pinLength;
    }
    f.name = static_cast<std::uint32_t>(file_.names.size());
    file_.names.append(name, length);
    f.nameLength = static_cast<std::uint8_t>(length);
    f.refLength = static_cast<std::uint8_t>(ref);
    f.flags = static_cast<std::uint8_t>((hole ? 0 : kPin) | (!hole && pinLength ? kNamed : 0) |
                                        (divisor_ == kMmCounts ? kMm : 0));

    std::int64_t holeCount = 0, access = 0, x = 0, y = 0, width = 0, height = 0;
    if (Col(line, 33) == 'D' && ParseCount(Cols(line, 34, 37), false, holeCount) == Count::Bad)
      Fail(errors::kInvalidNumber);
    const Count a = AccessOf(line, access);
    if (a == Count::None) Fail(kNoAccess);
    if (a == Count::Bad) Fail(errors::kInvalidNumber);
    if (Col(line, 42) != 'X') Fail(kNoX);
    const Count cx = ParseCount(Cols(line, 43, 49), true, x);
    if (cx == Count::None) Fail(kNoX);
    if (cx == Count::Bad) Fail(errors::kInvalidNumber);
    if (Col(line, 50) != 'Y') Fail(kNoY);
    const Count cy = ParseCount(Cols(line, 51, 57), true, y);
    if (cy == Count::None) Fail(kNoY);
    if (cy == Count::Bad) Fail(errors::kInvalidNumber);
    if ((Col(line, 58) == 'X' && ParseCount(Cols(line, 59, 62), false, width) == Count::Bad) ||
        (Col(line, 63) == 'Y' && ParseCount(Cols(line, 64, 67), false, height) == Count::Bad))
      Fail(errors::kInvalidNumber);
    f.x = static_cast<double>(x) / divisor_;
    f.y = static_cast<double>(y) / divisor_;
    const std::int64_t size = std::max(width, height);
    f.size = static_cast<std::uint16_t>(size > 0 ? size : holeCount);
    f.access = 0;
    f.mask = 0;
    Access(f, access);
    f.mask = MaskOf(line);
    file_.features.push_back(f);
    // 317 and 327 records are continued.
    continuing_ = f.code == 17 || f.code == 27 ? &last_ : nullptr;
    last_ = file_.features.size() - 1;
    edgeGoesOn_ = otherEdge_ = false;
  }

  void Access(ipc356::Feature& f, std::int64_t access) {
    if (access == 0) f.flags |= kAccess00;
    if (access == 1) f.flags |= kAccess01;
    f.access = std::max(f.access, static_cast<std::uint8_t>(access));
    if (access > 1) highest_ = std::max(highest_, static_cast<std::uint8_t>(access));
  }

  void Continuation(std::string_view line) {
    if (!continuing_) Fail(kLoneContinuation);
    std::int64_t access = 0;
    const Count a = AccessOf(line, access);
    if (a == Count::Bad) Fail(errors::kInvalidNumber);
    // Written back: the list never moves what it holds.
    ipc356::Feature& f = const_cast<ipc356::Feature&>(file_.features[*continuing_]);
    if (a == Count::Read) Access(f, access);
    f.mask |= MaskOf(line);
    edgeGoesOn_ = otherEdge_ = false;
  }

  // The sides, their pads and parts, and the outline, once every access number is known.
  void Finish() {
    file_.bottomLayer = highest_;
    std::array<PartTable, 2> tables{PartTable(file_.parts[0]), PartTable(file_.parts[1])};
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    bool any = false;
    for (std::size_t k = 0; k < file_.features.blocks(); ++k) {
      for (const ipc356::Feature& f : file_.features.block(k)) {
        bool on = false;
        for (int s = 0; s < 2; ++s) {
          const SideKind side = s == 0 ? SideKind::Top : SideKind::Bottom;
          if (!file_.OnSide(f, side)) continue;
          on = true;
          file_.pads[s].push_back({f.x, f.y});
          if (!(f.flags & kPin)) continue;
          ++file_.pins[s];
          if (f.flags & kNamed) AddToPart(tables[s], file_.parts[s], f);
        }
        if (!on) continue;
        any = true;
        minX = std::min(minX, f.x), maxX = std::max(maxX, f.x);
        minY = std::min(minY, f.y), maxY = std::max(maxY, f.y);
      }
    }
    for (int s = 0; s < 2; ++s) {
      const std::vector<double>& sizes = tables[s].sizes();
      for (std::size_t p = 0; p < file_.parts[s].size(); ++p) {
        BoardBox& b = file_.parts[s][p].box;
        const double grow = sizes[p] / 2;
        b = {b.x1 - grow, b.x2 + grow, b.y1 - grow, b.y2 + grow};
      }
    }
    if (!edge_.vertices.empty()) {
      file_.outline = std::move(edge_.vertices);
      return;
    }
    if (!any) minX = maxX = minY = maxY = 0;
    minX -= kEdgeMargin, maxX += kEdgeMargin, minY -= kEdgeMargin, maxY += kEdgeMargin;
    file_.outline = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}, {minX, minY}};
  }

  void AddToPart(PartTable& table, std::vector<IpcPart>& parts, const ipc356::Feature& f) {
    const std::string_view ref = file_.NameOf(f).substr(1, f.refLength);
    const std::size_t p = table.Of(ref, f.name);
    const double divisor = f.flags & kMm ? kMmCounts : kInchCounts;
    const double size = f.size > 0 ? f.size / divisor : kUnknownSize;
    double& largest = table.sizes()[p];
    BoardBox& b = parts[p].box;
    if (largest == 0) {
      b = {f.x, f.x, f.y, f.y};
    } else {
      b = {std::min(b.x1, f.x), std::max(b.x2, f.x), std::min(b.y1, f.y), std::max(b.y2, f.y)};
    }
    largest = std::max(largest, size);
  }

  std::string_view bytes_;
  const std::string& path_;
  IpcFile& file_;
  std::uint64_t number_ = 0;
  double divisor_ = kInchCounts;
  std::unordered_map<std::string_view, std::string_view> names_;
  std::uint8_t highest_ = 0;
  // The feature the next 017 or 027 record continues, where there is one.
  std::size_t last_ = 0;
  const std::size_t* continuing_ = nullptr;
  Edge edge_;
  bool edgeRead_ = false;    // the board edge's 389 record was read
  bool edgeGoesOn_ = false;  // an 089 record goes on with it
  bool otherEdge_ = false;   // an 089 record goes on with another outline, passed over
};

}  // namespace

std::size_t IpcFile::KeptBytes() const {
  std::size_t n = features.size() * sizeof(Feature) + names.capacity() +
                  outline.capacity() * sizeof(BoardPoint);
  for (int s = 0; s < 2; ++s)
    n += parts[s].capacity() * sizeof(IpcPart) + pads[s].size() * sizeof(BoardPoint);
  return n;
}

std::shared_ptr<IpcFile> ReadIpcFile(std::string_view bytes, const std::string& path) {
  auto file = std::make_shared<IpcFile>();
  try {
    Reader(bytes, path, *file).Read();
  } catch (const BoardError& e) {
    // Nothing of a file that fails is kept but its error.
    file = std::make_shared<IpcFile>();
    file->error = e;
  }
  return file;
}

namespace {

void AppendNumber(std::string& out, double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec == std::errc()) out.append(buf, end);
}

void AppendAccess(std::string& out, std::int64_t access) {
  out.push_back(' ');
  out.push_back('A');
  out.push_back(static_cast<char>('0' + access / 10));
  out.push_back(static_cast<char>('0' + access % 10));
}

}  // namespace

void FourthLine(std::string_view bytes, const Feature& f, std::string& out) {
  out.clear();
  const auto lineAt = [&](std::size_t at) {
    const std::size_t lf = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::pair{line, lf + 1};
  };
  auto [line, next] = lineAt(f.line);
  out.append(line.substr(0, 3));
  std::int64_t count = 0;
  if (Col(line, 33) == 'D' && ParseCount(Cols(line, 34, 37), false, count) == Count::Read) {
    out.append(" D");
    AppendNumber(out, static_cast<double>(count) / (f.flags & kMm ? kMmCounts : kInchCounts));
    if (Col(line, 38) != ' ') out.push_back(Col(line, 38));
  }
  if (AccessOf(line, count) == Count::Read) AppendAccess(out, count);
  // Its continuations' access numbers, comments between them passed over.
  while (next < bytes.size()) {
    std::tie(line, next) = lineAt(next);
    if (line.find_first_not_of(' ') == std::string_view::npos || IsLineOf(line, 'C')) continue;
    if (!IsCode(line, "017") && !IsCode(line, "027")) break;
    if (AccessOf(line, count) == Count::Read) AppendAccess(out, count);
  }
  out.append(" S");
  out.push_back(static_cast<char>('0' + f.mask));
}

bool LooksLikeIpc(std::string_view head) {
  while (!head.empty()) {
    const std::size_t lf = std::min(head.find('\n'), head.size());
    std::string_view line = head.substr(0, lf);
    head.remove_prefix(std::min(lf + 1, head.size()));
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (line.starts_with("P  ") || line.starts_with("C  ")) return true;
    for (const char* code : {"317", "327", "307", "367", "017", "027", "389", "089", "999"})
      if (line.starts_with(code)) return true;
    return false;
  }
  return false;
}

}  // namespace zelmora::ipc356
