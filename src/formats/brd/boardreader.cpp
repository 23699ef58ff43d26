#include "formats/brd/boardreader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "board/boarderror.h"
#include "board/decimal.h"
#include "board/linefeeds.h"
#include "formats/brd/parsedboard.h"

namespace zelmora {

namespace {

constexpr std::size_t kMaxNumberToken = 64;

std::size_t DataEnd(std::string_view bytes) {
  const void* z = std::memchr(bytes.data(), kBoardFileEnd, bytes.size());
  return z ? static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()) : bytes.size();
}

// Offset of the next LF, or `left` when there is none.
std::size_t LineLength(const char* start, std::size_t left) {
  // Most lines end within two words.
  if (kWordsOfLineFeeds && left >= 16) {
    if (const std::uint64_t m = LineFeeds(start)) return FirstOf(m);
    if (const std::uint64_t m = LineFeeds(start + 8)) return 8 + FirstOf(m);
  }
  const void* lf = std::memchr(start, '\n', left);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : left;
}

// -v where `negative`, else v, for v >= +0, without a branch: the sign of a coordinate is as
// likely one way as the other.
double WithSign(double v, bool negative) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) | std::uint64_t{negative} << 63);
}

// ScanPlainNumberBytes for a token whose digits and point after the sign are at most eight bytes,
// from one word: past the token, or null where the word does not settle it (the byte by byte
// scan then does). There must be at least ten bytes from `p`.
const char* ScanShortNumber(const char* p, double& value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const bool negative = *p == '-';
  const char* const q = p + (negative || *p == '+');
  std::uint64_t w;
  std::memcpy(&w, q, 8);
  const std::uint64_t x = w ^ (0x30 * kOnes);  // a digit's byte is now its value
  const std::uint64_t nonDigit = (((x & ~kHigh) + 0x76 * kOnes) | x) & kHigh;
  const std::uint64_t y = w ^ ('.' * kOnes);
  const std::uint64_t points = ~(((y & ~kHigh) + ~kHigh) | y | ~kHigh);
  const std::uint64_t stops = nonDigit & ~points;
  const unsigned length = stops ? static_cast<unsigned>(std::countr_zero(stops)) / 8 : 8;
  if (static_cast<unsigned char>(q[length]) > 32) return nullptr;
  const std::uint64_t inToken = length == 8 ? ~0ull : (std::uint64_t{1} << (8 * length)) - 1;
  const std::uint64_t point = points & inToken;
  if (point & (point - 1)) return nullptr;  // a second point ends the usual token
  const unsigned digits = length - (point != 0);
  if (digits == 0) return nullptr;
  std::uint64_t d = x & inToken;
  unsigned fraction = 0;
  if (point) {
    // The point's byte taken out, the digits after it moved down.
    const unsigned at = static_cast<unsigned>(std::countr_zero(point)) / 8;
    const std::uint64_t before = (std::uint64_t{1} << (8 * at)) - 1;
    d = (d & before) | ((d >> 8) & ~before);
    fraction = length - at - 1;
  }
  // Eight digits, the first one the highest, those missing in front as zeros, converted by
  // pairs, fours and eights.
  d <<= 8 * (8 - digits);
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000ff000000ffull) * (100 + (1000000ull << 32))) +
       (((d >> 16) & 0x000000ff000000ffull) * (1 + (10000ull << 32)))) >>
      32;
  const double v = static_cast<double>(static_cast<std::uint32_t>(d)) / kPowersOfTen[fraction];
  value = WithSign(v, negative);
  return q + length;
}

// The usual coordinate at `p`, converted as it is scanned byte by byte: a sign, 1 to 15 digits
// with at most one point, up to a byte <= 32 or `end`. Past its last byte, or null for any
// other token. Both the digits and the power of ten are exact doubles, so one division rounds
// exactly as a full conversion does.
const char* ScanPlainNumberBytes(const char* p, const char* end, double& value) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  std::uint64_t m = 0;
  unsigned digits = 0, fraction = 0;
  bool point = false;
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d < 10) {
      if (++digits > 15) return nullptr;
      m = m * 10 + d;
      fraction += point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || (p != end && static_cast<unsigned char>(*p) > 32)) return nullptr;
  const double v = static_cast<double>(m) / kPowersOfTen[fraction];
  value = WithSign(v, negative);
  return p;
}

// The same, from one word where the token is short and the bytes go on far enough.
const char* ScanPlainNumber(const char* p, const char* end, double& value) {
  if (kWordsOfLineFeeds && end - p >= 10)
    if (const char* after = ScanShortNumber(p, value)) return after;
  return ScanPlainNumberBytes(p, end, value);
}

// A plain number at `p` on a line that ends at `lineEnd`, where the bytes go on at least ten
// past `p`: a token never runs past the line's LF, so reading a word past the line is safe.
const char* ScanLineNumber(const char* p, const char* lineEnd, double& value) {
  const char* after = ScanShortNumber(p, value);
  return after ? after : ScanPlainNumberBytes(p, lineEnd, value);
}

// The `count` plain numbers of a line that starts at `p` with the first of them, blanks between
// them on the line, into `values`; false where the line is not of that shape. What follows the
// last one is the rest of the line, not read.
bool ScanLineNumbers(const char* p, const char* lineEnd, double* values, int count) {
  if (static_cast<unsigned char>(*p) <= 32) return false;
  for (int k = 0; k < count; ++k) {
    if (k > 0) {
      while (p < lineEnd && static_cast<unsigned char>(*p) <= 32) ++p;
      if (p == lineEnd) return false;
    }
    p = ScanLineNumber(p, lineEnd, values[k]);
    if (!p) return false;
  }
  return true;
}

// The offset of the first LF in the 32 bytes at `p`, or 32 where there is none.
std::size_t LineFeedIn32(const char* p) {
  for (std::size_t w = 0; w < 32; w += 8)
    if (const std::uint64_t m = LineFeeds(p + w)) return w + FirstOf(m);
  return 32;
}

}  // namespace

BoardReader::BoardReader(std::shared_ptr<const FileBytes> bytes, std::string path, bool useParsed)
    : keep_(std::move(bytes)), path_(std::move(path)) {
  // Kept bytes were normalised when they were read: no Ctrl-Z is left in them.
  form_ = &FormOf(*keep_);
  begin_ = keep_->buffer.get();
  end_ = keep_->size;
  loneCR_ = form_->loneCR;
  if (useParsed) parsed_ = form_->parsed.get();
}

BoardReader BoardReader::OverNormalised(std::string_view bytes, std::string path) {
  BoardReader r;
  r.path_ = std::move(path);
  r.begin_ = bytes.data();
  r.end_ = bytes.size();
  r.loneCR_ = false;
  return r;
}

void BoardReader::FailNumberAt(std::size_t offset) {
  pos_ = offset;
  throw NumberErrorAt(offset);
}

BoardError BoardReader::NumberErrorAt(std::size_t offset) const {
  return BoardError(errors::kInvalidNumber, path_, LineAt({begin_, end_}, offset));
}

BoardReader::BoardReader(std::string_view bytes, std::string path) : path_(std::move(path)) {
  begin_ = bytes.data();
  end_ = DataEnd(bytes);
  loneCR_ = std::memchr(begin_, '\r', end_) != nullptr;
}

std::string_view BoardReader::ReadLine() {
  if (pos_ >= end_) return {};
  const char* start = begin_ + pos_;
  const std::size_t left = end_ - pos_;
  const std::size_t len = LineLength(start, left);
  pos_ += len < left ? len + 1 : len;
  std::string_view line(start, len);
  if (!loneCR_ || line.find('\r') == std::string_view::npos) return line;
  // Rare: copy without the carriage returns, kept as long as the reader.
  std::string& copy = copies_.emplace_back();
  copy.reserve(line.size());
  for (char c : line)
    if (c != '\r') copy.push_back(c);
  return copy;
}

std::size_t NormaliseCRs(char* bytes, std::size_t n, bool& loneCR) {
  loneCR = false;
  const void* first = std::memchr(bytes, '\r', n);
  if (!first) return n;
  std::size_t out = static_cast<std::size_t>(static_cast<const char*>(first) - bytes);
  for (std::size_t i = out; i < n;) {
    if (bytes[i] != '\r') {
      bytes[out++] = bytes[i++];
      continue;
    }
    std::size_t j = i;
    while (j < n && bytes[j] == '\r') ++j;
    if (j < n && bytes[j] != '\n') {
      loneCR = true;
      while (i < j) bytes[out++] = bytes[i++];  // lone CRs inside a line stay
    }
    i = j;
  }
  return out;
}

void NormaliseBoardBytes(std::string& bytes) {
  bytes.resize(DataEnd(bytes));
  bool loneCR = false;
  bytes.resize(NormaliseCRs(bytes.data(), bytes.size(), loneCR));
}

bool BoardReader::SkipBlanks() {
  while (pos_ < end_ && static_cast<unsigned char>(begin_[pos_]) <= 32) ++pos_;
  return pos_ < end_;
}

double BoardReader::ReadNumber() {
  if (!SkipBlanks()) return 0.0;
  const std::size_t start = pos_;
  double value = 0.0;
  if (const char* after = ScanPlainNumber(begin_ + pos_, begin_ + end_, value)) {
    pos_ = static_cast<std::size_t>(after - begin_);
    return value;
  }
  while (pos_ < end_ && (pos_ - start) < kMaxNumberToken &&
         static_cast<unsigned char>(begin_[pos_]) > 32)
    ++pos_;
  if (!ParseDecimal(std::string_view(begin_ + start, pos_ - start), value)) FailNumberAt(start);
  return value;
}

std::string_view BoardReader::ReadNumberToken() {
  if (!SkipBlanks()) return {};
  const std::size_t start = pos_;
  ReadNumber();
  return {begin_ + start, pos_ - start};
}

void BoardReader::SkipRestOfLine() {
  if (pos_ >= end_) return;
  const std::size_t left = end_ - pos_;
  const std::size_t len = LineLength(begin_ + pos_, left);
  pos_ += len < left ? len + 1 : len;
}

bool BoardReader::SkipToMarker(std::string_view marker) {
  if (const ParsedBoard* board = parsed_ ? parsed_ : markers_; board && pos_ == 0) {
    // From the top to one of the five markers: found once per file version.
    for (int k = 0; k < 5; ++k) {
      if (marker != markers::kAll[k]) continue;
      const std::size_t after = board->MarkerEnd(k);
      pos_ = after == ParsedBoard::kNoMarker ? end_ : after;
      return after != ParsedBoard::kNoMarker;
    }
  }
  if (loneCR_ || marker.empty() || marker.find('\n') != std::string_view::npos) {
    ReadReports report(*this);
    while (!AtEnd()) {
      if (ReadLine() == marker) return true;
      report(*this);
    }
    return false;
  }
  // Without CRs inside lines a line equals the marker exactly where the marker's bytes stand
  // between two line ends: search the bytes instead of stepping line by line.
  std::size_t from = pos_;
  while (from < end_) {
    const void* hit = ::memmem(begin_ + from, end_ - from, marker.data(), marker.size());
    if (!hit) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - begin_);
    const std::size_t after = at + marker.size();
    if ((at == pos_ || begin_[at - 1] == '\n') && (after == end_ || begin_[after] == '\n')) {
      pos_ = after < end_ ? after + 1 : after;
      return true;
    }
    from = at + 1;
  }
  pos_ = end_;
  return false;
}

bool BoardReader::ReadUsualLine(double* values, int count) {
  // The line's end is looked for in 32 bytes, and a number is read a word at a time up to ten
  // bytes past its start.
  constexpr std::size_t kPast = 48;
  if (!kWordsOfLineFeeds || loneCR_ || end_ - pos_ < kPast) return false;
  const char* const p = begin_ + pos_;
  const std::size_t length = LineFeedIn32(p);
  if (length == 32 || !ScanLineNumbers(p, p + length, values, count)) return false;
  pos_ += length + 1;
  return true;
}

bool BoardReader::ReadPoint(double& x, double& y) {
  // Most point lines are two plain numbers and their line end: read at once.
  double xy[2];
  if (ReadUsualLine(xy, 2)) {
    x = xy[0];
    y = xy[1];
    return true;
  }
  if (!SkipBlanks()) return false;
  x = ReadNumber();
  y = ReadNumber();
  SkipRestOfLine();
  return true;
}

bool BoardReader::ReadUsualPointRecord(std::string_view endMarker, std::string_view& first,
                                       double& x, double& y, std::string_view& third,
                                       std::string_view& fourth) {
  // The record's lines lie in the window; a number is read a word at a time up to ten bytes past
  // its start, so the bytes must go on that far past the window.
  constexpr std::size_t kWindow = 128, kPast = 16;
  if (!kWordsOfLineFeeds || loneCR_ || end_ - pos_ < kWindow + kPast) return false;
  const char* const p = begin_ + pos_;
  // The first four line ends, from the line feeds of 64 bytes packed into one bit each: no
  // branch a line.
  const auto lineFeedsOf64 = [](const char* at) {
    std::uint64_t bits = 0;
    for (std::size_t w = 0; w < 8; ++w)
      bits |= ((LineFeeds(at + 8 * w) * 0x0002040810204081ull) >> 56) << (8 * w);
    return bits;
  };
  std::array<std::size_t, 4> lf{};
  std::size_t found = 0;
  for (std::size_t half = 0; half < kWindow && found < 4; half += 64)
    for (std::uint64_t bits = lineFeedsOf64(p + half); bits && found < 4; bits &= bits - 1)
      lf[found++] = half + static_cast<std::size_t>(std::countr_zero(bits));
  if (found < 4) return false;
  const std::string_view line1(p, lf[0]);
  if (line1 == endMarker) return false;
  // The point line as ReadPoint reads it where neither number needs more than its line.
  double xy[2];
  if (!ScanLineNumbers(p + lf[0] + 1, p + lf[1], xy, 2)) return false;
  x = xy[0];
  y = xy[1];
  first = line1;
  third = std::string_view(p + lf[1] + 1, lf[2] - lf[1] - 1);
  fourth = std::string_view(p + lf[2] + 1, lf[3] - lf[2] - 1);
  pos_ += lf[3] + 1;
  return true;
}

void BoardReader::ReadBox(double& x1, double& x2, double& y1, double& y2) {
  double box[4];
  if (ReadUsualLine(box, 4)) {
    x1 = box[0], x2 = box[1], y1 = box[2], y2 = box[3];
    return;
  }
  x1 = ReadNumber();
  x2 = ReadNumber();
  y1 = ReadNumber();
  y2 = ReadNumber();
  SkipRestOfLine();
}

std::uint64_t LineAt(std::string_view bytes, std::size_t offset) {
  const std::size_t n = std::min(offset, bytes.size());
  return 1 + static_cast<std::uint64_t>(std::count(bytes.data(), bytes.data() + n, '\n'));
}

}  // namespace zelmora
