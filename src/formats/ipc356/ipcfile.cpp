#include "formats/ipc356/ipcfile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
inline std::string_view Cols(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, std::min(last, line.size()) - (first - 1));
}
inline char Col(std::string_view line, std::size_t c) {
  return c <= line.size() ? line[c - 1] : ' ';
}

enum class Count { None, Bad, Read };

// x / d and y / d, in one instruction where there is one: each quotient rounded as alone.
inline void DivideBoth(double x, double y, double d, double& qx, double& qy) {
#if defined(__SSE2__)
  double q[2];
  _mm_storeu_pd(q, _mm_div_pd(_mm_set_pd(y, x), _mm_set1_pd(d)));
  qx = q[0], qy = q[1];
#else
  qx = x / d, qy = y / d;
#endif
}

// The usual field, all digits but for a leading sign where one is allowed: read without the
// general reading's steps. False for any other.
inline bool PlainCount(std::string_view s, bool sign, std::int64_t& value) {
  if (s.empty()) return false;
  std::size_t i = 0;
  const bool negative = s[0] == '-';
  if (sign && (s[0] == '+' || negative)) i = 1;
  if (i == s.size()) return false;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(s[i]) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  value = negative ? -v : v;
  return true;
}

// A count as the columns write it: blanks, a sign where allowed, blanks, at most 15 digits,
// blanks. Blanks alone are none.
// `n` digits at `p` into `value`; false where one is not a digit.
template <std::size_t n>
[[gnu::always_inline]] inline bool Digits(const char* p, std::int64_t& value) {
  std::int64_t v = 0;
  unsigned bad = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned d = static_cast<unsigned char>(p[i]) - '0';
    bad |= d > 9;
    v = v * 10 + d;
  }
  if (bad) return false;
  value = v;
  return true;
}

inline Count ParseCount(std::string_view s, bool sign, std::int64_t& value) {
  // The fields as writers fill them: a sign and six digits, or four digits.
  if (sign && s.size() == 7 && (s[0] == '+' || s[0] == '-') && Digits<6>(s.data() + 1, value)) {
    if (s[0] == '-') value = -value;
    return Count::Read;
  }
  if (!sign && s.size() == 4 && Digits<4>(s.data(), value)) return Count::Read;
  if (s.size() <= kMaxDigits && PlainCount(s, sign, value)) return Count::Read;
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
// Without a branch a byte: how long a designator is varies from record to record.
std::size_t NonBlanks(std::string_view cols, char* out) {
  std::size_t n = 0;
  for (const char c : cols) {
    out[n] = c;
    n += !IsBlank(c);
  }
  return n;
}

// A reference designator (at most six bytes) packed into a word with its length.
std::uint64_t RefKey(std::string_view ref) {
  std::uint64_t key = std::uint64_t{ref.size()} << 56;
  for (std::size_t i = 0; i < ref.size() && i < 7; ++i)
    key |= std::uint64_t{static_cast<unsigned char>(ref[i])} << (8 * i);
  return key;
}

// The long names of P  NNAME lines by their keys. A record's net field holds at most 14
// characters, so only keys that short are looked for, packed into two words: a look-up a record
// costs no hashing of a string.
class LongNames {
 public:
  bool empty() const { return count_ == 0; }
  void Set(std::string_view key, std::string_view name) {
    if (key.size() > kMaxKey) return;
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Slot& s = Find(Pack(key));
    if (!s.used) ++count_;
    s = {Pack(key), name, true};
  }
  // The long name of `key`, or nothing.
  const std::string_view* Of(std::string_view key) const {
    if (key.size() > kMaxKey || slots_.empty()) return nullptr;
    const Slot& s = const_cast<LongNames*>(this)->Find(Pack(key));
    return s.used ? &s.name : nullptr;
  }

 private:
  static constexpr std::size_t kMaxKey = 14;
  struct Key {
    std::uint64_t a = 0, b = 0;
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    Key key;
    std::string_view name;
    bool used = false;
  };
  static Key Pack(std::string_view k) {
    Key key;
    char bytes[16] = {};
    std::memcpy(bytes, k.data(), k.size());
    bytes[15] = static_cast<char>(k.size());
    std::memcpy(&key.a, bytes, 8);
    std::memcpy(&key.b, bytes + 8, 8);
    return key;
  }
  Slot& Find(const Key& key) {
    std::uint64_t h = (key.a ^ (key.b * 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
    for (std::size_t i = (h ^ (h >> 32)) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1))
      if (!slots_[i].used || slots_[i].key == key) return slots_[i];
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
    for (const Slot& s : old)
      if (s.used) Find(s.key) = s;
  }
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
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

// A feature record with what its continuations add, as both readings take it.
struct Record {
  double x = 0, y = 0;  // inches
  std::uint32_t line = 0;
  std::int64_t size = 0;  // its largest size, else its hole, in counts; 0 for neither
  bool hole = false;      // a tooling hole (367)
  bool named = false;     // its pin columns name a pin
  bool mm = false;
  bool access00 = false, access01 = false;
  std::uint8_t access = 0;  // its highest access number
  std::uint8_t mask = 0;
  std::uint8_t refLength = 0, pinLength = 0;
  char ref[6];
  char pin[4];
  std::string_view net;  // columns 4-17 without the blanks at either end, as the file has them
  bool On(SideKind side, std::uint8_t bottomLayer) const {
    if (side == SideKind::Top) return access00 || access01;
    return access00 || (bottomLayer != 0 && access == bottomLayer);
  }
};

// Reads the lines of the file, keeping its parameters and board edge, and hands each feature
// record, once its continuations are in, to `sink(record)`. Raises the first malformed record's
// error with the file and its line.
class FileReader {
 public:
  // `texts`: each record's net and solder mask read too, which the pins want and the drawing
  // does not.
  FileReader(std::string_view bytes, const std::string& path, bool texts)
      : bytes_(bytes), path_(path), texts_(texts) {}

  template <typename Sink>
  void Read(Sink&& sink) {
    const char* const base = bytes_.data();
    const std::size_t size = bytes_.size();
    // A line at a time by memchr: its lines are long, which it is quick on.
    for (std::size_t begin = 0; begin < size;) {
      const void* lf = std::memchr(base + begin, '\n', size - begin);
      const std::size_t end =
          lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : size;
      std::string_view line(base + begin, end - begin);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++number_;
      if ((number_ & kLinesAReport) == 0) ReportProgress(path_, begin, size);
      if (!Line(line, static_cast<std::uint32_t>(begin), sink)) break;
      begin = end + 1;
    }
    Flush(sink);
  }

  // The P  NNAME lines' keys and long names, in file order.
  const std::vector<std::pair<std::string_view, std::string_view>>& longNames() const {
    return longNames_;
  }
  std::vector<BoardPoint>& edge() { return edge_.vertices; }

 private:
  [[noreturn]] void Fail(const char* text) { throw BoardError(text, path_, number_); }
  [[noreturn]] void Fail(const std::string& text) { throw BoardError(text, path_, number_); }

  template <typename Sink>
  void Flush(Sink&& sink) {
    if (pending_) sink(record_);
    pending_ = false;
  }

  // False at the end record. Comments and blank lines change nothing; any record but a
  // continuation ends what went before it.
  template <typename Sink>
  bool Line(std::string_view line, std::uint32_t start, Sink&& sink) {
    if (line.empty()) return true;
    // The feature records first: most lines are.
    if (IsFeature(line)) {
      Flush(sink);
      continuing_ = false;
      edgeGoesOn_ = otherEdge_ = false;
      Feature(line, start);
      return true;
    }
    const char first = line[0];
    if (first == 'C' && (line.size() == 1 || IsBlank(line[1]))) return true;
    if (first == ' ' && line.find_first_not_of(' ') == std::string_view::npos) return true;
    if (IsCode(line, "017") || IsCode(line, "027")) {
      Continuation(line);
      return true;
    }
    Flush(sink);
    continuing_ = false;
    const bool edgeRecord = IsCode(line, "089");
    if (!edgeRecord && !IsCode(line, "389")) edgeGoesOn_ = otherEdge_ = false;
    if (first == 'P' && (line.size() == 1 || IsBlank(line[1]))) {
      Parameter(Trimmed(line.substr(1)));
    } else if (IsCode(line, "389")) {
      edgeGoesOn_ = !edgeRead_ && Cols(line, 4, 17).starts_with("BOARD_EDGE");
      if (edgeGoesOn_ && !edge_.Read(line, divisor_)) Fail(errors::kInvalidNumber);
      edgeRead_ = edgeRead_ || edgeGoesOn_;
      otherEdge_ = !edgeGoesOn_;
    } else if (edgeRecord) {
      if (!edgeGoesOn_ && !otherEdge_) Fail(kLoneEdge);
      if (edgeGoesOn_ && !edge_.Read(line, divisor_)) Fail(errors::kInvalidNumber);
    } else if (IsCode(line, "999")) {
      return false;
    }
    // Any other record (conductors, adjacency, ...) is passed over.
    return true;
  }

  // 317, 327, 307 or 367.
  static bool IsFeature(std::string_view line) {
    if (line.size() < 3 || line[0] != '3' || line[2] != '7') return false;
    const char b = line[1];
    return b == '1' || b == '2' || b == '0' || b == '6';
  }

  void Parameter(std::string_view p) {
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
      if (!key.empty()) longNames_.emplace_back(key, Trimmed(rest.substr(blank)));
    }
  }

  void Feature(std::string_view line, std::uint32_t start) {
    Record& r = record_;
    r.line = start;
    const char code = line[1];  // of 317, 327, 307 or 367
    r.hole = code == '6';
    r.pinLength = static_cast<std::uint8_t>(NonBlanks(Cols(line, 28, 31), r.pin));
    r.named = !r.hole && r.pinLength > 0;
    // The drawing wants the designator of a part's pins only.
    r.refLength = 0;
    if (texts_ || r.named) {
      std::size_t ref = NonBlanks(Cols(line, 21, 26), r.ref);
      if (ref == 0) {
        std::memcpy(r.ref, "VIA", 3);
        ref = 3;
      }
      r.refLength = static_cast<std::uint8_t>(ref);
    }
    r.mm = divisor_ == kMmCounts;
    if (texts_) r.net = Trimmed(Cols(line, 4, 17));

    std::int64_t holeCount = 0, access = 0, x = 0, y = 0, width = 0, height = 0;
    if (!UsualNumbers(line, holeCount, access, x, y, width, height)) {
      // Afresh: the usual reading may have read some fields before it gave up.
      holeCount = access = x = y = width = height = 0;
      Numbers(line, holeCount, access, x, y, width, height);
    }
    DivideBoth(static_cast<double>(x), static_cast<double>(y), divisor_, r.x, r.y);
    const std::int64_t size = std::max(width, height);
    r.size = size > 0 ? size : holeCount;
    r.access00 = r.access01 = false;
    r.access = 0;
    Access(access);
    r.mask = texts_ ? MaskOf(line) : 0;
    pending_ = true;
    // 317 and 327 records are continued.
    continuing_ = line[2] == '7' && (code == '1' || code == '2');
  }

  // The numbers as writers most often put them: each field at its columns, all digits, the
  // coordinates signed, the sizes there or the line ended before them. False for anything else,
  // which the general reading takes.
  static bool UsualNumbers(std::string_view line, std::int64_t& hole, std::int64_t& access,
                           std::int64_t& x, std::int64_t& y, std::int64_t& width,
                           std::int64_t& height) {
    const char* p = line.data();
    const std::size_t n = line.size();
    if (n < 57 || p[38] != 'A' || p[41] != 'X' || p[49] != 'Y') return false;
    if (!Digits<2>(p + 39, access)) return false;
    const auto coordinate = [](const char* at, std::int64_t& v) {
      if ((at[0] != '+' && at[0] != '-') || !Digits<6>(at + 1, v)) return false;
      if (at[0] == '-') v = -v;
      return true;
    };
    if (!coordinate(p + 42, x) || !coordinate(p + 50, y)) return false;
    if (p[32] == 'D' && !Digits<4>(p + 33, hole)) return false;
    if (p[32] != 'D' && p[32] != ' ') return false;
    if (n < 62) return n == 57;
    if (p[57] == 'X' && !Digits<4>(p + 58, width)) return false;
    if (p[57] != 'X' && p[57] != ' ') return false;
    if (n < 67) return n == 62;
    if (p[62] == 'Y') return Digits<4>(p + 63, height);
    return p[62] == ' ';
  }

  // The numbers of a feature record by the general reading, the errors of its fields raised.
  void Numbers(std::string_view line, std::int64_t& holeCount, std::int64_t& access,
               std::int64_t& x, std::int64_t& y, std::int64_t& width, std::int64_t& height) {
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
  }

  void Access(std::int64_t access) {
    record_.access00 = record_.access00 || access == 0;
    record_.access01 = record_.access01 || access == 1;
    record_.access = std::max(record_.access, static_cast<std::uint8_t>(access));
  }

  void Continuation(std::string_view line) {
    if (!continuing_) Fail(kLoneContinuation);
    std::int64_t access = 0;
    const Count a = AccessOf(line, access);
    if (a == Count::Bad) Fail(errors::kInvalidNumber);
    if (a == Count::Read) Access(access);
    if (texts_) record_.mask |= MaskOf(line);
  }

  std::string_view bytes_;
  const std::string& path_;
  bool texts_;
  std::uint64_t number_ = 0;
  double divisor_ = kInchCounts;
  std::vector<std::pair<std::string_view, std::string_view>> longNames_;
  Record record_;
  bool pending_ = false;     // record_ is a feature not yet handed on
  bool continuing_ = false;  // the next 017 or 027 record continues it
  Edge edge_;
  bool edgeRead_ = false;    // the board edge's 389 record was read
  bool edgeGoesOn_ = false;  // an 089 record goes on with it
  bool otherEdge_ = false;   // an 089 record goes on with another outline, passed over
};

// The parts of one side: each reference designator with a named pin there, in order of its
// first pin, its box the pins' bounding box grown by half their largest size. The pins of a
// part mostly follow each other: each run of pins of one part is a part until the end, when the
// runs of one part are taken together, a look-up a run instead of a pin.
class SideParts {
 public:
  void Add(std::uint64_t key, double x, double y, double size) {
    if (!started_ || last_.key != key) {
      if (started_) runs_.push_back(last_);
      last_ = {key, {x, x, y, y}, size};
      started_ = true;
      return;
    }
    Run& r = last_;
    r.box = {std::min(r.box.x1, x), std::max(r.box.x2, x), std::min(r.box.y1, y),
             std::max(r.box.y2, y)};
    r.size = std::max(r.size, size);
  }

  // The parts, into `parts` with their names in `names`.
  void Finish(std::vector<IpcPart>& parts, std::string& names) {
    if (started_) runs_.push_back(last_);
    // Open addressing over the runs' keys: a slot holds a part's index + 1.
    std::size_t slots = 64;
    while (slots < 2 * runs_.size()) slots *= 2;
    std::vector<std::uint32_t> table(slots, 0);
    std::vector<double> sizes;
    // At most a part a run: made once, never moved.
    parts.reserve(runs_.size());
    sizes.reserve(runs_.size());
    keys_.reserve(runs_.size());
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      if (i + kAhead < runs_.size())
        __builtin_prefetch(&table[Hash(runs_[i + kAhead].key) & (slots - 1)]);
      const Run& run = runs_[i];
      std::size_t at = Hash(run.key) & (slots - 1);
      while (table[at] != 0 && keys_[table[at] - 1] != run.key) at = (at + 1) & (slots - 1);
      if (table[at] == 0) {
        table[at] = static_cast<std::uint32_t>(parts.size() + 1);
        keys_.push_back(run.key);
        const std::size_t length = run.key >> 56;
        parts.push_back(
            {static_cast<std::uint32_t>(names.size()), static_cast<std::uint8_t>(length), run.box});
        for (std::size_t k = 0; k < length; ++k)
          names.push_back(static_cast<char>(run.key >> (8 * k)));
        sizes.push_back(run.size);
        continue;
      }
      const std::size_t p = table[at] - 1;
      BoardBox& b = parts[p].box;
      b = {std::min(b.x1, run.box.x1), std::max(b.x2, run.box.x2), std::min(b.y1, run.box.y1),
           std::max(b.y2, run.box.y2)};
      sizes[p] = std::max(sizes[p], run.size);
    }
    for (std::size_t p = 0; p < parts.size(); ++p) {
      BoardBox& b = parts[p].box;
      const double grow = sizes[p] / 2;
      b = {b.x1 - grow, b.x2 + grow, b.y1 - grow, b.y2 + grow};
    }
    runs_.clear();
    started_ = false;
    std::vector<std::uint64_t>().swap(keys_);
  }

 private:
  struct Run {
    std::uint64_t key;
    BoardBox box;
    double size;
  };
  static std::uint64_t Hash(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    return k ^ (k >> 29);
  }
  BlockList<Run> runs_;
  Run last_{};  // the run going on
  bool started_ = false;
  std::vector<std::uint64_t> keys_;  // each part's, in order
};

// What the drawing of both sides reads at once: each side's pads and parts, and the outline. The
// bottom is the highest layer above 01 that the file uses: read as the first such layer that
// comes, which it almost always is; where a higher one comes after it, the reading is to be made
// again with the bottom known (`again()`).
class BoardReading {
 public:
  // `bottom`: the bottom layer where it is known, else 0.
  BoardReading(IpcFile& file, std::uint8_t bottom)
      : file_(file), bottom_(bottom), known_(bottom != 0), parts_{} {}

  void operator()(const Record& r) {
    if (r.access > 1 && r.access != bottom_) {
      if (!known_ && (bottom_ == 0 || r.access > bottom_)) {
        again_ = again_ || bottom_ != 0;
        bottom_ = r.access;
      }
    }
    const bool top = r.access00 || r.access01;
    const bool bottom = r.access00 || (r.access > 1 && r.access == bottom_);
    if (top) Add(0, r);
    if (bottom) Add(1, r);
    if (top || bottom) {
      any_ = true;
      minX_ = std::min(minX_, r.x), maxX_ = std::max(maxX_, r.x);
      minY_ = std::min(minY_, r.y), maxY_ = std::max(maxY_, r.y);
    }
  }
  bool again() const { return again_; }
  std::uint8_t bottom() const { return bottom_; }

  // The parts' boxes grown, and the outline: the board edge, else the rectangle about the
  // features grown by 0.05 in, closed.
  void Finish(std::vector<BoardPoint>&& edge) {
    file_.bottomLayer = bottom_;
    for (int s = 0; s < 2; ++s) parts_[s].Finish(file_.parts[s], file_.partNames);
    if (!edge.empty()) {
      file_.outline = std::move(edge);
      return;
    }
    if (!any_) minX_ = maxX_ = minY_ = maxY_ = 0;
    const double x1 = minX_ - kEdgeMargin, x2 = maxX_ + kEdgeMargin, y1 = minY_ - kEdgeMargin,
                 y2 = maxY_ + kEdgeMargin;
    file_.outline = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  }

 private:
  void Add(int side, const Record& r) {
    file_.pads[side].push_back({r.x, r.y});
    if (!r.named) return;
    const double size =
        r.size > 0 ? double(r.size) / (r.mm ? kMmCounts : kInchCounts) : kUnknownSize;
    parts_[side].Add(RefKey({r.ref, r.refLength}), r.x, r.y, size);
  }

  IpcFile& file_;
  std::uint8_t bottom_;
  bool known_, again_ = false;
  std::array<SideParts, 2> parts_;
  bool any_ = false;
  double minX_ = std::numeric_limits<double>::infinity(), maxX_ = -minX_, minY_ = minX_,
         maxY_ = -minX_;
};

}  // namespace

std::size_t IpcFile::KeptBytes() const {
  std::size_t n = partNames.capacity() + outline.capacity() * sizeof(BoardPoint);
  for (int s = 0; s < 2; ++s)
    n += parts[s].capacity() * sizeof(IpcPart) + pads[s].size() * sizeof(BoardPoint);
  if (pins_) n += pins_->names.capacity() + pins_->all.size() * sizeof(Pin);
  return n;
}

// The file read again, as it read the first time, for its pin records: each with its name line
// (" REF.PIN", " REF") and its net (a long name's key resolved wherever its P line stands, the
// later where a key is given twice; N/C none).
const Pins& IpcFile::PinRecords() const {
  if (pins_) return *pins_;
  const std::string unnamed;
  FileReader reader(bytes, unnamed, true);
  Pins pins;
  LongNames keys;
  reader.Read([&](const Record& r) {
    if (r.hole) return;
    const std::uint8_t sides =
        static_cast<std::uint8_t>((r.On(SideKind::Top, bottomLayer) ? kOnTop : 0) |
                                  (r.On(SideKind::Bottom, bottomLayer) ? kOnBottom : 0));
    if (!sides) return;
    Pin p;
    p.x = r.x, p.y = r.y, p.line = r.line, p.sides = sides, p.mask = r.mask, p.mm = r.mm;
    p.name = static_cast<std::uint32_t>(pins.names.size());
    pins.names.push_back(' ');
    pins.names.append(r.ref, r.refLength);
    if (r.pinLength) pins.names.append(1, '.').append(r.pin, r.pinLength);
    p.nameLength = static_cast<std::uint8_t>(pins.names.size() - p.name);
    // The net as its field has it, resolved once the keys are known.
    p.net = static_cast<std::uint32_t>(r.net.empty() ? 0 : r.net.data() - bytes.data());
    p.netLength = static_cast<std::uint32_t>(r.net.size());
    pins.all.push_back(p);
  });
  for (const auto& [key, name] : reader.longNames()) keys.Set(key, name);
  // The nets' keys resolved, N/C none; written back into the list, which never moves them.
  for (std::size_t k = 0; k < pins.all.blocks(); ++k)
    for (const Pin& c : pins.all.block(k)) {
      Pin& p = const_cast<Pin&>(c);
      const std::string_view net = bytes.substr(p.net, p.netLength);
      std::string_view resolved = net;
      if (net == "N/C") {
        resolved = {};
      } else if (!keys.empty()) {
        const std::string_view* name = keys.Of(net);
        if (!name && net.starts_with("NNAME")) name = keys.Of(net.substr(5));
        if (name) resolved = *name;
      }
      p.net = static_cast<std::uint32_t>(resolved.empty() ? 0 : resolved.data() - bytes.data());
      p.netLength = static_cast<std::uint32_t>(resolved.size());
    }
  return *(pins_ = std::move(pins));
}

std::shared_ptr<IpcFile> ReadIpcFile(std::string_view bytes, const std::string& path) {
  auto file = std::make_shared<IpcFile>();
  try {
    file->bytes = bytes;
    FileReader reader(bytes, path, false);
    BoardReading board(*file, 0);
    reader.Read(board);
    if (board.again()) {
      // A higher layer came after the one taken for the bottom.
      const std::uint8_t bottom = board.bottom();
      file = std::make_shared<IpcFile>();
      file->bytes = bytes;
      FileReader second(bytes, path, false);
      BoardReading known(*file, bottom);
      second.Read(known);
      known.Finish(std::move(second.edge()));
    } else {
      board.Finish(std::move(reader.edge()));
    }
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

void FourthLine(std::string_view bytes, const Pin& p, std::string& out) {
  out.clear();
  const auto lineAt = [&](std::size_t at) {
    const std::size_t lf = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::pair{line, lf + 1};
  };
  auto [line, next] = lineAt(p.line);
  out.append(line.substr(0, 3));
  std::int64_t count = 0;
  if (Col(line, 33) == 'D' && ParseCount(Cols(line, 34, 37), false, count) == Count::Read) {
    out.append(" D");
    AppendNumber(out, static_cast<double>(count) / (p.mm ? kMmCounts : kInchCounts));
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
  out.push_back(static_cast<char>('0' + p.mask));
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
