#include "board/paintercanvas.h"

#include <QColor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "board/frontcover.h"
#include "board/vectorstate.h"

namespace zelmora {
namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;
using i128 = __int128;
using u128 = unsigned __int128;

// 96 dots per inch, so that point sizes give the pixel sizes the pictures were designed with.
constexpr int kDotsPerMeter = 3780;

// Texts up to this length are laid out whole; longer ones only around the bitmap.
constexpr std::size_t kLongText = 512;
// Characters kept beyond each visible end of a long text, for glyphs overhanging their advance.
constexpr std::size_t kTextSlack = 4;

// Single-byte text as Qt lays it out. Qt expands tabs to tab stops and cuts measurements at
// U+009C, the separator of its length variants; the desktop draws both as plain characters, so
// they are given the glyph of an ordinary control character, which also keeps each character's
// advance independent of what precedes it.
QString LatinText(const char* text, std::size_t size) {
  QString s = QString::fromLatin1(text, qsizetype(size));
  for (QChar& c : s) {
    if (c == u'\t' || c == u'\x9c') c = u'\x01';
  }
  return s;
}

constexpr std::uint32_t Argb(Rgb c) {
  return 0xff000000u | (c & 0xffffffu);
}

// The bitmap's pixels for one drawing call. Taken once per call: bits() detaches the image from
// any copy a caller holds, which keeps that copy unchanged.
struct Surface {
  std::uint32_t* bits;
  i64 stride;
  i64 width, height;

  explicit Surface(QImage& image)
      : bits(reinterpret_cast<std::uint32_t*>(image.bits())),
        stride(image.bytesPerLine() / 4),
        width(image.width()),
        height(image.height()) {}

  // Columns [x1, x2) of row y, clipped.
  void Span(i64 y, i64 x1, i64 x2, std::uint32_t c) const {
    if (y < 0 || y >= height) return;
    x1 = std::max<i64>(x1, 0);
    x2 = std::min(x2, width);
    if (x1 < x2) std::fill(bits + y * stride + x1, bits + y * stride + x2, c);
  }

  // [x1, x2) x [y1, y2), clipped.
  void Box(i64 x1, i64 y1, i64 x2, i64 y2, std::uint32_t c) const {
    x1 = std::max<i64>(x1, 0);
    x2 = std::min(x2, width);
    if (x1 >= x2) return;
    const i64 top = std::max<i64>(y1, 0), bottom = std::min(y2, height);
    for (i64 y = top; y < bottom; ++y) std::fill(bits + y * stride + x1, bits + y * stride + x2, c);
  }
};

struct Box {
  i64 x1, y1, x2, y2;
  bool Empty() const { return x1 == x2 || y1 == y2; }
};

Box Normalised(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

i128 CeilDiv(i128 a, i128 b) {  // b > 0
  return a > 0 ? (a + b - 1) / b : a / b;
}

// The rows of the ellipse inscribed in a box, tested exactly: with u = 2p + 1 - (c1 + c2), the
// doubled offset of a pixel centre from the box centre, a pixel is inside when
// ux^2 h^2 + uy^2 w^2 <= w^2 h^2. A box side is below 2^32, so with |ux| < w and |uy| < h both
// sides of ux^2 h^2 <= w^2 (h^2 - uy^2) fit in 128 bits.
class EllipseRows {
 public:
  static constexpr i64 kNone = std::numeric_limits<i64>::max();

  explicit EllipseRows(const Box& b)
      : x1_(b.x1),
        y1_(b.y1),
        y2_(b.y2),
        w_(u64(b.x2 - b.x1)),
        h_(u64(b.y2 - b.y1)),
        w2_(w_ * w_),
        h2_(h_ * h_) {}

  // The columns [l, r] of row y inside the ellipse; l = kNone, r = -kNone when there are none,
  // so that intersecting with an empty row gives an empty range.
  void Span(i64 y, i64& l, i64& r) const {
    l = kNone;
    r = -kNone;
    if (y < y1_ || y >= y2_) return;
    const u64 a = u64(std::abs(2 * (y - y1_) + 1 - i64(h_)));
    const u128 rhs = u128(w2_) * ((h_ - a) * (h_ + a));
    const auto inside = [&](i64 j) {
      const u64 ux = u64(std::abs(2 * j + 1 - i64(w_)));
      return u128(ux * ux) * h2_ <= rhs;
    };
    // The column nearest the centre; thin rows of a tall thin ellipse may miss it.
    const i64 mid = i64(w_ / 2);
    if (!inside(mid)) return;
    // The exact edge is within a step of the floating-point one.
    const double half = double(w_) * std::sqrt(double(h_ - a) * double(h_ + a)) / double(h_);
    i64 j = std::clamp(i64(std::floor((double(w_) - 1 + half) / 2)), mid, i64(w_) - 1);
    while (!inside(j)) --j;
    while (j + 1 < i64(w_) && inside(j + 1)) ++j;
    r = x1_ + j;
    l = x1_ + (i64(w_) - 1 - j);
  }

 private:
  i64 x1_, y1_, y2_;
  u64 w_, h_, w2_, h2_;
};

inline std::int32_t Sat(i64 v) {
  return std::int32_t(std::clamp<i64>(v, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()));
}

bool Outside(const Box& b, i64 width, i64 height) {
  return b.x2 <= 0 || b.y2 <= 0 || b.x1 >= width || b.y1 >= height;
}

// The clipped area, as an estimate of what drawing the box costs.
double ClippedArea(const Box& b, i64 width, i64 height) {
  const i64 w = std::min(b.x2, width) - std::max<i64>(b.x1, 0);
  const i64 h = std::min(b.y2, height) - std::max<i64>(b.y1, 0);
  return w > 0 && h > 0 ? double(w) * double(h) : 0;
}

// A rectangle's rim and interior, as Rectangle draws them.
void DrawRectangle(const Surface& s, const Box& b, std::uint32_t pen, std::uint32_t brush) {
  if (b.x1 >= 0 && b.y1 >= 0 && b.x2 <= s.width && b.y2 <= s.height) {
    // Wholly inside, as most part boxes are: row by row, unclipped.
    std::uint32_t* row = s.bits + b.y1 * s.stride;
    std::fill(row + b.x1, row + b.x2, pen);
    for (i64 y = b.y1 + 1; y < b.y2 - 1; ++y) {
      row += s.stride;
      row[b.x1] = pen;
      if (b.x2 - 1 > b.x1 + 1) std::fill(row + b.x1 + 1, row + b.x2 - 1, brush);
      row[b.x2 - 1] = pen;
    }
    if (b.y2 - 1 > b.y1) {
      row = s.bits + (b.y2 - 1) * s.stride;
      std::fill(row + b.x1, row + b.x2, pen);
    }
    return;
  }
  s.Box(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, brush);
  s.Span(b.y1, b.x1, b.x2, pen);
  s.Span(b.y2 - 1, b.x1, b.x2, pen);
  s.Box(b.x1, b.y1, b.x1 + 1, b.y2, pen);
  s.Box(b.x2 - 1, b.y1, b.x2, b.y2, pen);
}

// Row y of an ellipse as columns [a, b) pen, [b, c) brush, [c, d) pen; all equal when the row is
// empty. The rim rule: a pixel is on the rim when a 4-neighbour is outside.
struct EllipseRow {
  i64 a = 0, b = 0, c = 0, d = 0;
};

void EllipseRowsOf(const EllipseRows& rows, i64 top, i64 bottom, std::vector<EllipseRow>& out) {
  out.clear();
  i64 al, ar, l, r, bl, br;
  rows.Span(top - 1, al, ar);
  rows.Span(top, l, r);
  for (i64 y = top; y < bottom; ++y) {
    rows.Span(y + 1, bl, br);
    EllipseRow row;
    if (l <= r) {
      const i64 il = std::max({l + 1, al, bl}), ir = std::min({r - 1, ar, br});
      if (il <= ir)
        row = {l, il, ir + 1, r + 1};
      else
        row = {l, r + 1, r + 1, r + 1};
    }
    out.push_back(row);
    al = l, ar = r, l = bl, r = br;
  }
}

// Stamps are kept for ellipses up to this side; larger ones are rasterised where they show.
constexpr i64 kMaxStamp = 4096;

// Texts whose scratch picture would exceed this are drawn only where the bitmap is, and not kept.
constexpr i64 kMaxTextScratch = i64(1) << 22;
// Kept text pixels and collected text bytes are let go beyond these.
constexpr std::size_t kMaxKeptTextBytes = std::size_t(32) << 20;
constexpr std::size_t kMaxBatchTextBytes = std::size_t(32) << 20;
constexpr std::size_t kMaxBatchItems = std::size_t(1) << 18;
// Runs kept for drawing later are drawn at once beyond this.
constexpr std::size_t kMaxRunBytes = std::size_t(64) << 20;

}  // namespace

// Shapes that cover the bitmap at most this many times over are drawn in order, as they come;
// beyond it, front to back, each pixel once.
constexpr double kInOrderCover = 16;

// The tallest font whose glyphs are drawn one by one to learn their ink and how they compose;
// taller ones (marks far into a zoom) keep the whole-text path and the widest margins.
constexpr int kMaxMeasuredTextHeight = 64;

// The largest dot drawn from a list of its pixels.
constexpr i64 kListedStamp = 8;

struct PainterCanvas::InkReach {
  std::array<int, 256> above{}, below{};
};

struct PainterCanvas::Stamp {
  i64 w = 0, h = 0;
  std::vector<EllipseRow> rows;
};

struct PainterCanvas::TextPixels {
  struct Run {
    std::int32_t y, x1, x2;
  };
  i64 wx = 0, wy = 0;  // the box: [0, wx) x [0, wy)
  std::vector<Run> ink;
  std::size_t Bytes() const { return sizeof(*this) + ink.size() * sizeof(Run); }
};

// A font's glyphs as drawText leaves them: a glyph's pixels depend only on its byte and on the
// 64th of a pixel its pen stands at, and are placed at the pen's whole pixel, the pens at the sums
// of the advances. Texts put together from them match drawText unless they hold a sequence that
// is shaped into other glyphs (ligatures), found once per font and listed as bad pairs and
// triples.
struct PainterCanvas::GlyphSet {
  struct Image {
    // The ink's box, relative to the pen's whole pixel and the text's top, and its pixels.
    std::int32_t left = 0, top = 0, w = 0, h = 0;
    std::vector<std::uint8_t> bits;
    bool Ink(i64 col, i64 row) const {
      col -= left;
      row -= top;
      return col >= 0 && col < w && row >= 0 && row < h && bits[std::size_t(row * w + col)];
    }
  };
  bool usable = false;
  std::array<i64, 256> advance{};  // 64ths of a pixel
  std::array<bool, 256> rendered{};
  std::vector<std::int32_t> index = std::vector<std::int32_t>(256 * 64, -1);
  std::vector<Image> images;
  std::vector<std::uint64_t> badPairs = std::vector<std::uint64_t>(65536 / 64, 0);
  std::vector<std::uint32_t> badTriples;  // sorted
  // Bytes that shaping looks through, so that the bytes on either side may join however far
  // apart (a soft hyphen between two f's still makes their ligature): a text holding one is
  // drawn whole. Byte 0 too, which Qt does not draw as a character.
  std::array<bool, 256> whole{};
  std::size_t bytes = 0;

  const Image& ImageAt(unsigned char byte, i64 pen) const {
    return images[std::size_t(index[std::size_t(byte) * 64 + std::size_t(pen & 63)])];
  }
  bool BadPair(unsigned a, unsigned b) const {
    const unsigned k = a << 8 | b;
    return (badPairs[k >> 6] >> (k & 63)) & 1;
  }
  void MarkPair(unsigned a, unsigned b) {
    const unsigned k = a << 8 | b;
    badPairs[k >> 6] |= std::uint64_t(1) << (k & 63);
  }
  bool BadTriple(unsigned a, unsigned b, unsigned c) const {
    return std::binary_search(badTriples.begin(), badTriples.end(), a << 16 | b << 8 | c);
  }
  // Whether the text may be put together from glyphs: no byte 0, no bad sequence.
  bool Composable(std::string_view text) const {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (whole[p[i]]) return false;
      if (i > 0 && BadPair(p[i - 1], p[i])) return false;
      if (i > 1 && !badTriples.empty() && BadTriple(p[i - 2], p[i - 1], p[i])) return false;
    }
    return true;
  }
};

struct PainterCanvas::Batch {
  enum class Kind : std::uint8_t { kFill, kRect, kEllipse, kText };
  struct Item {
    Box box;  // a text's corner is (x1, y1)
    std::uint32_t pen, brush;
    Kind kind;
    std::uint32_t font = 0, length = 0;
    std::size_t offset = 0;
  };
  std::vector<Item> items;
  std::string bytes;
  std::vector<Font> fonts;
  double area = 0;  // of the items since the last run

  // Runs of lines, boxes and stamped dots, kept to be drawn in their place among the items: a
  // run stands after the first `end` items, and those since the run before it are drawn as a
  // batch of their own, of `area`, as they would have been had the run been drawn at once.
  struct Run {
    enum class Kind : std::uint8_t { kLines, kRects, kDots } kind;
    std::uint32_t pen = 0, brush = 0;
    std::int32_t r = 0;
    bool frontToBack = false;  // dots that cover the bitmap many times over
    i64 x0 = 0, y0 = 0;        // the pen where a run of lines starts
    std::size_t end = 0;
    double area = 0;
    std::vector<PixelPoint> points;
    std::vector<PixelRect> boxes;
  };
  std::vector<Run> runs;
  std::size_t runBytes = 0;

  Run& AddRun(Run::Kind kind, std::uint32_t pen, std::uint32_t brush) {
    Run& run = runs.emplace_back();
    run.kind = kind;
    run.pen = pen;
    run.brush = brush;
    run.end = items.size();
    run.area = area;
    area = 0;
    return run;
  }
  // True when the runs kept have grown too large and must be drawn.
  bool RunAdded() {
    const Run& run = runs.back();
    runBytes +=
        sizeof(Run) + run.points.size() * sizeof(PixelPoint) + run.boxes.size() * sizeof(PixelRect);
    return runBytes >= kMaxRunBytes;
  }

  std::vector<Stamp> stamps;
  std::vector<EllipseRow> rowScratch;
  std::vector<i64> dotRim, dotInside;
  FrontCover::Storage cover;

  std::unordered_map<std::string, TextPixels> kept;
  std::size_t keptBytes = 0;
  TextPixels scratch;
  // Fonts whose glyphs come out in two colours only, so that their pixels can be kept.
  std::unordered_map<std::string, bool> twoColour;
  std::unordered_map<std::string, InkReach> ink;
  struct Advances {
    std::array<double, 256> of{};
    double max = 0;
  };
  std::unordered_map<std::string, Advances> advances;
  // A text's pens' whole pixels and images, as it is put together.
  std::vector<i64> pens;
  std::vector<const GlyphSet::Image*> penImages;

  const Stamp& StampFor(i64 w, i64 h) {
    for (const Stamp& s : stamps)
      if (s.w == w && s.h == h) return s;
    if (stamps.size() >= 8) stamps.erase(stamps.begin());
    Stamp s;
    s.w = w;
    s.h = h;
    EllipseRowsOf(EllipseRows(Box{0, 0, w, h}), 0, h, s.rows);
    stamps.push_back(std::move(s));
    return stamps.back();
  }

  void Clear() {
    items.clear();
    bytes.clear();
    fonts.clear();
    area = 0;
    runs.clear();
    runBytes = 0;
  }
};

namespace {

using Batch = PainterCanvas::Batch;

// Adds a shape inside or across the bitmap to the batch; true when the batch is full and must be
// drawn. A box over the whole bitmap hides everything collected before it.
bool Collect(Batch& batch, const Box& b, std::uint32_t pen, std::uint32_t brush, Batch::Kind kind,
             i64 width, i64 height) {
  if (Outside(b, width, height)) return false;
  if (kind != Batch::Kind::kEllipse && b.x1 <= 0 && b.y1 <= 0 && b.x2 >= width && b.y2 >= height)
    batch.Clear();
  batch.items.push_back({b, pen, brush, kind});
  batch.area += ClippedArea(b, width, height);
  return batch.items.size() >= kMaxBatchItems;
}

// An ellipse from its stamp: rows of three spans at the box's corner.
void StampEllipse(const Surface& s, const PainterCanvas::Stamp& st, i64 x1, i64 y1,
                  std::uint32_t pen, std::uint32_t brush) {
  const i64 top = std::max<i64>(0, -y1), bottom = std::min(st.h, s.height - y1);
  if (x1 >= 0 && x1 + st.w <= s.width) {
    for (i64 dy = top; dy < bottom; ++dy) {
      const EllipseRow& r = st.rows[dy];
      std::uint32_t* p = s.bits + (y1 + dy) * s.stride + x1;
      std::fill(p + r.a, p + r.b, pen);
      std::fill(p + r.b, p + r.c, brush);
      std::fill(p + r.c, p + r.d, pen);
    }
    return;
  }
  for (i64 dy = top; dy < bottom; ++dy) {
    const EllipseRow& r = st.rows[dy];
    s.Span(y1 + dy, x1 + r.a, x1 + r.b, pen);
    s.Span(y1 + dy, x1 + r.b, x1 + r.c, brush);
    s.Span(y1 + dy, x1 + r.c, x1 + r.d, pen);
  }
}

void DrawEllipseFast(const Surface& s, Batch& batch, const Box& b, std::uint32_t pen,
                     std::uint32_t brush) {
  const i64 w = b.x2 - b.x1, h = b.y2 - b.y1;
  if (w <= kMaxStamp && h <= kMaxStamp) {
    StampEllipse(s, batch.StampFor(w, h), b.x1, b.y1, pen, brush);
    return;
  }
  const i64 top = std::max<i64>(b.y1, 0), bottom = std::min(b.y2, s.height);
  EllipseRowsOf(EllipseRows(b), top, bottom, batch.rowScratch);
  for (i64 y = top; y < bottom; ++y) {
    const EllipseRow& r = batch.rowScratch[y - top];
    s.Span(y, r.a, r.b, pen);
    s.Span(y, r.b, r.c, brush);
    s.Span(y, r.c, r.d, pen);
  }
}

// The line from (x0, y0) to (x1, y1), its end pixel left out: see LineTo.
// The plain path always cuts the steps to the bitmap; the fast one skips that when both ends lie
// in it.
void WalkLine(const Surface& s, i64 x0, i64 y0, i64 x1, i64 y1, std::uint32_t pen, bool quick) {
  const i64 dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const i64 major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const i64 dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  const i64 majorSize = xMajor ? s.width : s.height, minorSize = xMajor ? s.height : s.width;
  const i64 d = std::abs(dMajor), n = std::abs(dMinor);
  const i64 majorSign = dMajor > 0 ? 1 : -1, minorSign = dMinor >= 0 ? 1 : -1;

  i64 kLo = 0, kHi = d - 1;
  i64 q, rem;
  const bool inside = quick && x0 >= 0 && y0 >= 0 && x0 < s.width && y0 < s.height && x1 >= 0 &&
                      y1 >= 0 && x1 < s.width && y1 < s.height;
  if (inside) {
    // Both ends in the bitmap: every step lands in it.
    q = 0;
    rem = d;
  } else {
    if (majorSign > 0) {
      kLo = std::max(kLo, -major0);
      kHi = std::min(kHi, majorSize - 1 - major0);
    } else {
      kLo = std::max(kLo, major0 - (majorSize - 1));
      kHi = std::min(kHi, major0);
    }
    if (kLo > kHi) return;

    // The rounded minor offset q must stay within [qLo, qHi].
    const i64 qLo = minorSign > 0 ? -minor0 : minor0 - (minorSize - 1);
    const i64 qHi = minorSign > 0 ? minorSize - 1 - minor0 : minor0;
    if (qLo > qHi || qHi < 0) return;
    if (n == 0) {
      if (qLo > 0) return;
    } else {
      // q(k) >= qLo  <=>  2kN >= 2D qLo - D;  q(k) <= qHi  <=>  2kN < 2D (qHi + 1) - D.
      const i128 first = CeilDiv(i128(2) * d * qLo - d, i128(2) * n);
      const i128 past = CeilDiv(i128(2) * d * (i128(qHi) + 1) - d, i128(2) * n);
      kLo = i64(std::max<i128>(kLo, first));
      kHi = i64(std::min<i128>(kHi, past - 1));
      if (kLo > kHi) return;
    }
    const i128 num = i128(2) * kLo * n + d;
    q = i64(num / (2 * d));
    rem = i64(num % (2 * d));
  }

  i64 major = major0 + majorSign * kLo;
  if (xMajor) {
    for (i64 k = kLo; k <= kHi; ++k, major += majorSign) {
      s.bits[(minor0 + minorSign * q) * s.stride + major] = pen;
      rem += 2 * n;
      if (rem >= 2 * d) rem -= 2 * d, ++q;
    }
  } else {
    for (i64 k = kLo; k <= kHi; ++k, major += majorSign) {
      s.bits[major * s.stride + minor0 + minorSign * q] = pen;
      rem += 2 * n;
      if (rem >= 2 * d) rem -= 2 * d, ++q;
    }
  }
}

// The cover of a picture's bitmap, kept in the batch.
FrontCover CoverOf(const Surface& s, Batch& b) {
  return FrontCover(s.bits, s.stride, s.width, s.height, b.cover);
}

// An ellipse drawn front to back: its rows, from its stamp or computed where they show.
void CoverEllipse(FrontCover& c, Batch& b, const Box& x, std::uint32_t pen, std::uint32_t brush) {
  const i64 top = std::max<i64>(x.y1, 0), bottom = std::min<i64>(x.y2, c.Height());
  const i64 w = x.x2 - x.x1, h = x.y2 - x.y1;
  // A stamp's rows are relative to the box's corner, the others are the bitmap's own.
  const EllipseRow* rows;
  i64 first, left;
  if (w <= kMaxStamp && h <= kMaxStamp) {
    rows = b.StampFor(w, h).rows.data();
    first = x.y1;
    left = x.x1;
  } else {
    EllipseRowsOf(EllipseRows(x), top, bottom, b.rowScratch);
    rows = b.rowScratch.data();
    first = top;
    left = 0;
  }
  for (i64 y = c.NextRow(top); y < bottom; y = c.NextRow(y + 1)) {
    const EllipseRow& r = rows[y - first];
    if (r.a == r.d) continue;
    const i64 pb = left + r.b, pc = left + r.c;
    c.Span(y, left + r.a, left + r.d, [&](i64 col) { return col < pb || col >= pc ? pen : brush; });
  }
}

// A text put together from its glyphs, front to back: each pixel not yet written within reach of
// its ink or its box takes the pen where a glyph inks it, the brush where the box holds it. Only
// the glyphs near a pixel are asked, so that a text hidden but for a corner costs little more
// than summing its advances.
void DrawComposed(FrontCover& c, Batch& b, const PainterCanvas::GlyphSet& g, i64 x1, i64 y1,
                  std::string_view text, i64 cellHeight, i64 height, std::uint32_t pen,
                  std::uint32_t brush) {
  std::vector<i64>& pens = b.pens;
  std::vector<const PainterCanvas::GlyphSet::Image*>& images = b.penImages;
  pens.clear();
  images.clear();
  i64 at = 64 * x1;
  i64 minLeft = std::numeric_limits<i64>::max(), maxRight = std::numeric_limits<i64>::min();
  i64 top = 0, bottom = cellHeight;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const PainterCanvas::GlyphSet::Image& im = g.ImageAt(byte, at);
    const i64 px = at >> 6;
    at += g.advance[byte];
    if (im.w == 0) continue;
    pens.push_back(px);
    images.push_back(&im);
    minLeft = std::min<i64>(minLeft, im.left);
    maxRight = std::max<i64>(maxRight, im.left + im.w);
    top = std::min<i64>(top, im.top);
    bottom = std::max<i64>(bottom, im.top + im.h);
  }
  const i64 boxRight = x1 + ((at - 64 * x1 + 32) >> 6);
  // The plain path draws nothing of a text whose box ends left of the bitmap.
  if (boxRight <= 0) return;
  i64 left = x1, right = boxRight;
  if (pens.empty()) {
    // No glyph has ink (blanks only): the box alone, and no bounds beyond the range to ask with.
    minLeft = maxRight = 0;
  } else {
    left = std::min(left, pens.front() + minLeft);
    right = std::max(right, pens.back() + maxRight);
  }
  const i64 n = i64(pens.size());
  const i64 first = std::clamp<i64>(y1 + top, 0, height),
            last = std::clamp<i64>(y1 + bottom, 0, height);
  for (i64 y = c.NextRow(first); y < last; y = c.NextRow(y + 1)) {
    const i64 row = y - y1;
    const bool boxRow = row >= 0 && row < cellHeight;
    c.Visit(y, left, right, [&](i64 x, std::uint32_t& colour) {
      // The glyphs whose ink may hold column x have their pens in [x - maxRight + 1, x - minLeft].
      for (i64 i = std::lower_bound(pens.begin(), pens.end(), x - maxRight + 1) - pens.begin();
           i < n && pens[std::size_t(i)] <= x - minLeft; ++i) {
        if (images[std::size_t(i)]->Ink(x - pens[std::size_t(i)], row)) {
          colour = pen;
          return true;
        }
      }
      if (boxRow && x >= x1 && x < boxRight) {
        colour = brush;
        return true;
      }
      return false;
    });
  }
}

}  // namespace

PainterCanvas::PainterCanvas(int width, int height)
    : image_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32),
      width_(image_.width()),
      height_(image_.height()),
      batch_(std::make_unique<Batch>()) {
  image_.setDotsPerMeterX(kDotsPerMeter);
  image_.setDotsPerMeterY(kDotsPerMeter);
  image_.fill(Argb(colours::kWhite));
}

PainterCanvas::~PainterCanvas() = default;
PainterCanvas::PainterCanvas(PainterCanvas&&) noexcept = default;
PainterCanvas& PainterCanvas::operator=(PainterCanvas&&) noexcept = default;

void PainterCanvas::SetFastPaths(bool on) {
  Flush();
  fastPaths_ = on;
}

void PainterCanvas::SetFrontToBackAlways(bool on) {
  Flush();
  frontToBackAlways_ = on;
}

bool PainterCanvas::Deferring() const {
  return fastPaths_ && width_ > 0 && height_ > 0;
}

void PainterCanvas::Flush() const {
  if (batch_ && (!batch_->items.empty() || !batch_->runs.empty()))
    const_cast<PainterCanvas*>(this)->DrawBatch();
}

void PainterCanvas::FillRect(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Normalised(x1, y1, x2, y2);
  if (b.Empty()) return;
  if (!Deferring()) {
    Surface(image_).Box(b.x1, b.y1, b.x2, b.y2, Argb(brush_));
    return;
  }
  if (Collect(*batch_, b, 0, Argb(brush_), Batch::Kind::kFill, width_, height_)) DrawBatch();
}

void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Normalised(x1, y1, x2, y2);
  if (b.Empty()) return;
  if (!Deferring()) {
    DrawRectangle(Surface(image_), b, Argb(pen_.colour), Argb(brush_));
    return;
  }
  if (Collect(*batch_, b, Argb(pen_.colour), Argb(brush_), Batch::Kind::kRect, width_, height_))
    DrawBatch();
}

void PainterCanvas::Rectangles(std::span<const PixelRect> boxes) {
  ClearUpperVectorState();
  if (!Deferring()) {
    Canvas::Rectangles(boxes);
    return;
  }
  // A run that, with what is collected before it, covers the bitmap a few times at most is drawn
  // at once, in order, as the batch would draw it: collecting it would only cost.
  double area = batch_->area;
  for (const PixelRect& r : boxes)
    area += ClippedArea(Normalised(r.x1, r.y1, r.x2, r.y2), width_, height_);
  if (frontToBackAlways_ || area > kInOrderCover * double(width_) * double(height_)) {
    for (const PixelRect& r : boxes) Rectangle(r.x1, r.y1, r.x2, r.y2);
    return;
  }
  changes_ += boxes.size();
  // Kept, as dots are, with only the boxes that reach the bitmap.
  Batch::Run& run = batch_->AddRun(Batch::Run::Kind::kRects, Argb(pen_.colour), Argb(brush_));
  for (const PixelRect& r : boxes) {
    const Box b = Normalised(r.x1, r.y1, r.x2, r.y2);
    if (!b.Empty() && !Outside(b, width_, height_))
      run.boxes.push_back(
          {std::int32_t(b.x1), std::int32_t(b.y1), std::int32_t(b.x2), std::int32_t(b.y2)});
  }
  if (batch_->RunAdded()) DrawBatch();
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Normalised(x1, y1, x2, y2);
  if (b.Empty()) return;
  if (!Deferring()) {
    const Surface s(image_);
    const i64 top = std::max<i64>(b.y1, 0), bottom = std::min(b.y2, s.height);
    if (top >= bottom || b.x2 <= 0 || b.x1 >= s.width) return;
    const std::uint32_t pen = Argb(pen_.colour), brush = Argb(brush_);
    const EllipseRows rows(b);
    // A pixel is on the rim when a 4-neighbour is outside: the interior of a row is its span
    // less its end pixels, intersected with the spans of the rows above and below.
    i64 al, ar, l, r, bl, br;
    rows.Span(top - 1, al, ar);
    rows.Span(top, l, r);
    for (i64 y = top; y < bottom; ++y) {
      rows.Span(y + 1, bl, br);
      if (l <= r) {
        const i64 il = std::max({l + 1, al, bl}), ir = std::min({r - 1, ar, br});
        if (il <= ir) {
          s.Span(y, l, il, pen);
          s.Span(y, il, ir + 1, brush);
          s.Span(y, ir + 1, r + 1, pen);
        } else {
          s.Span(y, l, r + 1, pen);
        }
      }
      al = l, ar = r, l = bl, r = br;
    }
    return;
  }
  if (Collect(*batch_, b, Argb(pen_.colour), Argb(brush_), Batch::Kind::kEllipse, width_, height_))
    DrawBatch();
}

namespace {

// A run of dots of radius r stamped one after the other, as Ellipse draws each.
void StampDots(const Surface& s, Batch& batch, std::span<const PixelPoint> centres, i64 r,
               std::uint32_t pen, std::uint32_t brush) {
  const i64 n = -r, size = 2 * std::abs(r), half = size / 2;
  const PainterCanvas::Stamp* stamp = size <= kMaxStamp ? &batch.StampFor(size, size) : nullptr;
  // Small dots wholly inside, as the pads of a whole board are: pixel by pixel from a list of
  // offsets, which costs less than three short spans a row.
  std::vector<i64>& rim = batch.dotRim;
  std::vector<i64>& inside = batch.dotInside;
  rim.clear();
  inside.clear();
  if (stamp && size <= kListedStamp) {
    for (i64 dy = 0; dy < size; ++dy) {
      const EllipseRow& row = stamp->rows[std::size_t(dy)];
      for (i64 dx = row.a; dx < row.d; ++dx)
        (dx < row.b || dx >= row.c ? rim : inside).push_back(dy * s.stride + dx);
    }
  }
  const bool listed = !rim.empty();
  // The smallest dot, a whole board's at the fit, when its stamp is all four pixels of rim.
  const bool fullSquare = size == 2 && rim.size() == 4;
  for (const PixelPoint& p : centres) {
    const i64 left = i64(p.x) - half, top = i64(p.y) - half;
    if (left + size <= 0 || top + size <= 0 || left >= s.width || top >= s.height) continue;
    if (listed && left >= 0 && top >= 0 && left + size <= s.width && top + size <= s.height) {
      std::uint32_t* corner = s.bits + top * s.stride + left;
      if (fullSquare) {
        corner[0] = corner[1] = corner[s.stride] = corner[s.stride + 1] = pen;
        continue;
      }
      for (const i64 offset : rim) corner[offset] = pen;
      for (const i64 offset : inside) corner[offset] = brush;
      continue;
    }
    const Box b = Normalised(Sat(p.x + n), Sat(p.y + n), Sat(p.x + i64(r)), Sat(p.y + i64(r)));
    if (b.Empty() || Outside(b, s.width, s.height)) continue;
    if (stamp && b.x2 - b.x1 == size && b.y2 - b.y1 == size)
      StampEllipse(s, *stamp, b.x1, b.y1, pen, brush);
    else
      DrawEllipseFast(s, batch, b, pen, brush);
  }
}

// A kept run, drawn as it would have been when it came.
void DrawRun(const Surface& s, Batch& batch, const Batch::Run& run) {
  switch (run.kind) {
    case Batch::Run::Kind::kLines: {
      i64 x0 = run.x0, y0 = run.y0;
      for (const PixelPoint& p : run.points) {
        // A segment wholly beyond one edge paints nothing.
        const bool beyond = (x0 < 0 && p.x < 0) || (y0 < 0 && p.y < 0) ||
                            (x0 >= s.width && p.x >= s.width) ||
                            (y0 >= s.height && p.y >= s.height);
        if (!beyond) WalkLine(s, x0, y0, p.x, p.y, run.pen, true);
        x0 = p.x;
        y0 = p.y;
      }
      break;
    }
    case Batch::Run::Kind::kRects:
      for (const PixelRect& r : run.boxes)
        DrawRectangle(s, Box{r.x1, r.y1, r.x2, r.y2}, run.pen, run.brush);
      break;
    case Batch::Run::Kind::kDots:
      if (!run.frontToBack) {
        StampDots(s, batch, run.points, run.r, run.pen, run.brush);
        break;
      }
      {
        FrontCover c = CoverOf(s, batch);
        const i64 r = run.r;
        for (auto p = run.points.rbegin(); p != run.points.rend(); ++p) {
          const Box b = Normalised(Sat(p->x - r), Sat(p->y - r), Sat(p->x + r), Sat(p->y + r));
          if (!b.Empty() && !Outside(b, s.width, s.height))
            CoverEllipse(c, batch, b, run.pen, run.brush);
        }
      }
      break;
  }
}

}  // namespace

// How many times over stamped dots may cover the bitmap: beyond it, drawing front to back writes
// fewer pixels than stamping each dot.
constexpr double kStampedCover = 16;

void PainterCanvas::Dots(std::span<const PixelPoint> centres, std::int32_t r) {
  ClearUpperVectorState();
  if (!Deferring()) {
    Canvas::Dots(centres, r);
    return;
  }
  const i64 size = 2 * std::abs(i64(r));
  const double side = double(std::min<i64>(size, std::max(width_, height_)));
  // Only the dots that reach the bitmap count, and are kept: zoomed in, most of a board's lie
  // beyond its edges.
  const i64 half = size / 2;
  // p.x + half > 0 and p.x - half < width_ (and the same for y), tested in 32 bits and without
  // branches, so that the loops run as vector loops.
  const std::int32_t low = std::int32_t(-half);
  const std::int32_t highX = Sat(width_ + half - 1), highY = Sat(height_ + half - 1);
  const auto reaches = [&](const PixelPoint& p) {
    return (p.x > low) & (p.y > low) & (p.x <= highX) & (p.y <= highY);
  };
  std::size_t reaching = 0;
  for (const PixelPoint& p : centres) reaching += reaches(p);
  changes_ += centres.size();
  if (size == 0) return;
  // Kept to be drawn when the pixels are asked for: a picture drawn again before then, as the
  // one not on view is at every key, costs only the copy of the dots that reach it. Drawn
  // front to back among themselves when they cover the bitmap many times over, as a zoomed
  // board's large pads do; else stamped one by one.
  Batch::Run& run = batch_->AddRun(Batch::Run::Kind::kDots, Argb(pen_.colour), Argb(brush_));
  run.r = r;
  run.frontToBack = frontToBackAlways_ ||
                    double(reaching) * side * side > kStampedCover * double(width_) * height_;
  if (reaching == centres.size()) {
    run.points.assign(centres.begin(), centres.end());
  } else {
    run.points.resize(centres.size());
    std::size_t k = 0;
    for (const PixelPoint& p : centres) {
      run.points[k] = p;
      k += reaches(p);
    }
    run.points.resize(k);
  }
  if (batch_->RunAdded()) DrawBatch();
}

void PainterCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// Step k = 0 .. D-1 along the major axis from the start puts the minor coordinate at
// start + sign * round_half_away(k N / D), with D and N the major and minor extents; the rounded
// value is floor((2kN + D) / 2D), which grows by at most one a step, so it is kept as a quotient
// and remainder. The steps are first cut to those landing inside the bitmap, on both axes.
void PainterCanvas::LineTo(int x, int y) {
  ++changes_;
  Flush();
  const i64 x0 = penX_, y0 = penY_;
  penX_ = x;
  penY_ = y;
  if (x0 == x && y0 == y) return;
  WalkLine(Surface(image_), x0, y0, x, y, Argb(pen_.colour), fastPaths_);
}

void PainterCanvas::LinesTo(std::span<const PixelPoint> points) {
  ClearUpperVectorState();
  if (!fastPaths_) {
    Canvas::LinesTo(points);
    return;
  }
  changes_ += points.size();
  if (points.empty()) return;
  Batch::Run& run = batch_->AddRun(Batch::Run::Kind::kLines, Argb(pen_.colour), 0);
  run.x0 = penX_;
  run.y0 = penY_;
  run.points.assign(points.begin(), points.end());
  penX_ = points.back().x;
  penY_ = points.back().y;
  if (batch_->RunAdded()) DrawBatch();
}

void PainterCanvas::SelectTextFont(const std::string& face, int size) {
  if (textSize_ == size && textFace_ == face) return;
  textFace_ = face;
  textSize_ = size;
  textFont_ = QFont(QString::fromLatin1(face.data(), qsizetype(face.size())));
  textFont_.setPointSize(size);
  textFont_.setStyleStrategy(QFont::NoAntialias);
  // Desktop text output places each character at its own advance, with no kerning pairs.
  textFont_.setKerning(false);
  const QFontMetrics metrics(textFont_, &image_);
  textAscent_ = metrics.ascent();
  textHeight_ = metrics.height();
  textMaxWidth_ = metrics.maxWidth();
  advancesKnown_ = false;
  ink_ = nullptr;
  glyphs_ = nullptr;
}

void PainterCanvas::MeasureAdvances() {
  if (advancesKnown_) return;
  // Kept per font: labels in alternating sizes would otherwise lay out 256 texts each.
  auto [kept, added] = batch_->advances.try_emplace(FontKey());
  if (added) {
    const QFontMetricsF metrics(textFont_, &image_);
    kept->second.max = 0;
    for (int c = 0; c < 256; ++c) {
      const char byte = char(c);
      kept->second.of[c] = metrics.horizontalAdvance(LatinText(&byte, 1));
      kept->second.max = std::max(kept->second.max, kept->second.of[c]);
    }
  }
  advances_ = kept->second.of;
  maxAdvance_ = kept->second.max;
  advancesKnown_ = true;
}

// Every byte alone and between two f's (the ligatures of Latin fonts), drawn as texts are drawn,
// each in a block of its own with room all round: the rows of ink above and below the cell. A
// text's glyphs are the font's glyphs for its bytes, so that a text whose cell, widened by its
// bytes' reach, is covered is hidden whole.
void PainterCanvas::MeasureInk() {
  if (ink_) return;
  const auto key = FontKey();
  if (auto it = batch_->ink.find(key); it != batch_->ink.end()) {
    ink_ = &it->second;
    return;
  }
  MeasureAdvances();
  InkReach reach;
  if (textHeight_ > kMaxMeasuredTextHeight) {
    // Too big to draw every byte of: the reach of any glyph, as wide as the whole cell.
    reach.above.fill(textHeight_);
    reach.below.fill(textHeight_);
    ink_ = &batch_->ink.emplace(key, reach).first->second;
    return;
  }
  const int margin = textHeight_ + textMaxWidth_;
  const int block = int(std::ceil(3 * (maxAdvance_ + 1))) + 2 * margin;
  QImage scratch(block * 255, textHeight_ + 2 * margin, QImage::Format_RGB32);
  scratch.setDotsPerMeterX(kDotsPerMeter);
  scratch.setDotsPerMeterY(kDotsPerMeter);
  for (const bool between : {false, true}) {
    scratch.fill(0xffffffffu);
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(textFont_);
    painter.setPen(QColor::fromRgb(0xff000000u));
    for (int c = 1; c < 256; ++c) {
      const std::string probe = between ? std::string{'f', char(c), 'f'} : std::string(1, char(c));
      painter.drawText(QPointF((c - 1) * block + margin, double(margin + textAscent_)),
                       LatinText(probe.data(), probe.size()));
    }
    painter.end();
    for (int row = 0; row < scratch.height(); ++row) {
      const auto* px = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(row));
      for (int c = 1; c < 256; ++c) {
        const std::uint32_t* from = px + (c - 1) * block;
        if (std::all_of(from, from + block, [](std::uint32_t v) { return v == 0xffffffffu; }))
          continue;
        reach.above[c] = std::max(reach.above[c], margin - row);
        reach.below[c] = std::max(reach.below[c], row + 1 - margin - textHeight_);
      }
    }
  }
  ink_ = &batch_->ink.emplace(key, reach).first->second;
}

namespace {

// Every ordered pair of the bytes 1..255 once: the de Bruijn sequence of the Lyndon words of
// length one and two in order.
std::string PairSequence() {
  std::string out;
  for (int i = 1; i < 256; ++i) {
    out += char(i);
    for (int j = i + 1; j < 256; ++j) {
      out += char(i);
      out += char(j);
    }
  }
  out += char(1);
  return out;
}

// A scratch picture for drawing texts in black on white, as the bitmap is set up.
QImage TextScratch(i64 w, i64 h) {
  QImage scratch(int(w), int(h), QImage::Format_RGB32);
  scratch.setDotsPerMeterX(kDotsPerMeter);
  scratch.setDotsPerMeterY(kDotsPerMeter);
  scratch.fill(0xffffffffu);
  return scratch;
}

void BlackPen(QPainter& painter, const QFont& font) {
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(font);
  painter.setPen(QColor::fromRgb(0xff000000u));
}

}  // namespace

// One byte at each 64th of a pixel, each in a block of its own with a rim that must stay white;
// false when a glyph reaches the rim or is blended.
bool PainterCanvas::RenderGlyphs(GlyphSet& g, int byte) {
  if (g.rendered[byte]) return true;
  g.rendered[byte] = true;
  const i64 mx = i64(textHeight_) + textMaxWidth_;
  const int above = ink_->above[byte], below = ink_->below[byte];
  const i64 block = (g.advance[byte] >> 6) + 2 * mx + 4,
            rows = i64(textHeight_) + above + below + 2;
  QImage scratch = TextScratch(block * 64, rows);
  const char ch = char(byte);
  const QString laid = LatinText(&ch, 1);
  {
    QPainter painter(&scratch);
    BlackPen(painter, textFont_);
    for (int f = 0; f < 64; ++f)
      painter.drawText(
          QPointF(double(f * block + mx + 1) + f / 64.0, double(above + 1 + textAscent_)), laid);
  }
  const std::size_t first = g.images.size();
  for (int f = 0; f < 64; ++f) {
    i64 l = block, r = -1, t = rows, b = -1;
    for (i64 row = 0; row < rows; ++row) {
      const auto* px =
          reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(int(row))) + f * block;
      for (i64 col = 0; col < block; ++col) {
        if (px[col] == 0xffffffffu) continue;
        if (px[col] != 0xff000000u) return false;
        l = std::min(l, col), r = std::max(r, col), t = std::min(t, row), b = std::max(b, row);
      }
    }
    GlyphSet::Image im;
    if (r >= 0) {
      if (l == 0 || r == block - 1 || t == 0 || b == rows - 1) return false;
      im.left = std::int32_t(l - (mx + 1));
      im.top = std::int32_t(t - (above + 1));
      im.w = std::int32_t(r - l + 1);
      im.h = std::int32_t(b - t + 1);
      im.bits.resize(std::size_t(im.w * im.h));
      for (i64 row = t; row <= b; ++row) {
        const auto* px =
            reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(int(row))) + f * block;
        for (i64 col = l; col <= r; ++col)
          im.bits[std::size_t((row - t) * im.w + col - l)] = px[col] == 0xff000000u;
      }
    }
    std::size_t k = first;
    while (k < g.images.size() &&
           !(g.images[k].left == im.left && g.images[k].top == im.top && g.images[k].w == im.w &&
             g.images[k].h == im.h && g.images[k].bits == im.bits))
      ++k;
    if (k == g.images.size()) {
      g.bytes += sizeof(im) + im.bits.size();
      g.images.push_back(std::move(im));
    }
    g.index[std::size_t(byte) * 64 + std::size_t(f)] = std::int32_t(k);
  }
  return true;
}

// The text drawn by drawText against the text put together from its glyphs, pixel for pixel, and
// its advance against the sum of its bytes'.
bool PainterCanvas::ComposesAsDrawn(const GlyphSet& g, std::string_view text) {
  const QString laid = LatinText(text.data(), text.size());
  int above = 0, below = 0;
  i64 total = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    above = std::max(above, ink_->above[c]);
    below = std::max(below, ink_->below[c]);
    total += g.advance[c];
  }
  if (QFontMetricsF(textFont_, &image_).horizontalAdvance(laid) * 64 != double(total) ||
      QFontMetrics(textFont_, &image_).horizontalAdvance(laid) != (total + 32) >> 6)
    return false;
  const i64 mx = i64(textHeight_) + textMaxWidth_;
  const i64 w = (total >> 6) + 2 * mx + 4, h = i64(textHeight_) + above + below + 2;
  const i64 x0 = mx + 1, y0 = above + 1;
  std::vector<std::uint8_t> expected(std::size_t(w * h), 0);
  i64 at = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const GlyphSet::Image& im = g.ImageAt(c, at);
    const i64 px = x0 + (at >> 6);
    at += g.advance[c];
    for (i64 row = 0; row < im.h; ++row) {
      for (i64 col = 0; col < im.w; ++col) {
        if (!im.bits[std::size_t(row * im.w + col)]) continue;
        const i64 ex = px + im.left + col, ey = y0 + im.top + row;
        if (ex < 0 || ex >= w || ey < 0 || ey >= h) return false;
        expected[std::size_t(ey * w + ex)] = 1;
      }
    }
  }
  QImage scratch = TextScratch(w, h);
  {
    QPainter painter(&scratch);
    BlackPen(painter, textFont_);
    painter.drawText(QPointF(double(x0), double(y0 + textAscent_)), laid);
  }
  for (i64 row = 0; row < h; ++row) {
    const auto* px = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(int(row)));
    for (i64 col = 0; col < w; ++col) {
      if (px[col] != (expected[std::size_t(row * w + col)] ? 0xff000000u : 0xffffffffu))
        return false;
    }
  }
  return true;
}

namespace {

// A font's glyphs depend on the font alone (every bitmap has the same resolution), so the
// pictures of the process share them; a canvas holds on to the set it uses.
struct SharedGlyphs {
  std::unordered_map<std::string, std::shared_ptr<PainterCanvas::GlyphSet>> sets;
  std::size_t bytes = 0;
};

SharedGlyphs& GlyphCache() {
  static SharedGlyphs cache;
  return cache;
}

}  // namespace

const PainterCanvas::GlyphSet& PainterCanvas::Glyphs() {
  if (glyphs_) return *glyphs_;
  SharedGlyphs& cache = GlyphCache();
  const std::string key = FontKey();
  if (auto it = cache.sets.find(key); it != cache.sets.end()) return *(glyphs_ = it->second);
  if (cache.bytes > kMaxKeptTextBytes) {
    cache.sets.clear();
    cache.bytes = 0;
  }
  auto g = std::make_shared<GlyphSet>();
  g->whole[0] = true;
  // Large fonts are drawn as whole texts: checking every glyph and pair would cost seconds.
  g->usable = textHeight_ <= kMaxMeasuredTextHeight && CheckGlyphs(*g);
  cache.bytes += g->bytes;
  cache.sets.emplace(key, g);
  glyphs_ = g;
  return *g;
}

// Every byte at every 64th, then every pair of bytes in context, 256 bytes at a time. Where a
// stretch differs, each of its pairs and triples is tried alone; the ones that differ are listed,
// and the pieces of the stretch between them must then match. Anything else unexplained keeps
// the font on the whole-text path.
bool PainterCanvas::CheckGlyphs(GlyphSet& g) {
  MeasureAdvances();
  MeasureInk();
  for (int c = 0; c < 256; ++c) {
    const double a = advances_[c] * 64;
    if (!(a >= 0 && a < 1e9 && a == std::floor(a))) return false;
    g.advance[c] = i64(a);
  }
  for (int c = 1; c < 256; ++c) {
    if (!RenderGlyphs(g, c)) return false;
  }
  const std::string seq = PairSequence();
  const auto seqByte = [&](std::size_t i) { return static_cast<unsigned char>(seq[i]); };
  for (std::size_t at = 0; at + 1 < seq.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(256, seq.size() - at);
    if (ComposesAsDrawn(g, std::string_view(seq).substr(at, n))) continue;
    // Breaks between bytes i - 1 and i of the stretch.
    std::vector<bool> breakBefore(n + 1, false);
    for (std::size_t i = at; i + 1 < at + n; ++i) {
      if (ComposesAsDrawn(g, std::string_view(seq).substr(i, 2))) continue;
      g.MarkPair(seqByte(i), seqByte(i + 1));
      breakBefore[i + 1 - at] = true;
    }
    for (std::size_t i = at; i + 2 < at + n; ++i) {
      if (breakBefore[i + 1 - at] || breakBefore[i + 2 - at]) continue;
      if (ComposesAsDrawn(g, std::string_view(seq).substr(i, 3))) continue;
      g.badTriples.push_back(std::uint32_t(seqByte(i)) << 16 | std::uint32_t(seqByte(i + 1)) << 8 |
                             seqByte(i + 2));
      breakBefore[i + 2 - at] = true;
    }
    std::size_t from = 0;
    for (std::size_t i = 1; i <= n; ++i) {
      if (i < n && !breakBefore[i]) continue;
      if (!ComposesAsDrawn(g, std::string_view(seq).substr(at + from, i - from))) return false;
      from = i;
    }
  }
  std::sort(g.badTriples.begin(), g.badTriples.end());
  g.badTriples.erase(std::unique(g.badTriples.begin(), g.badTriples.end()), g.badTriples.end());
  for (const std::uint32_t t : g.badTriples)
    if (g.BadPair(t >> 16, t & 255)) g.whole[t >> 8 & 255] = true;
  return true;
}

void PainterCanvas::TextOut(int x, int y, std::string_view text) {
  ++changes_;
  if (!Deferring()) {
    PlainTextOut(x, y, text);
    return;
  }
  if (text.empty() || font_.size <= 0 || x >= width_ || y >= height_) return;
  SelectTextFont(font_.face, font_.size);
  if (i64(y) + textHeight_ <= 0) return;
  Batch& batch = *batch_;
  // Fonts drawn in more than two colours (antialiased despite the request) blend with what lies
  // beneath, so they are drawn at once.
  const std::string fontKey = FontKey();
  auto two = batch.twoColour.find(fontKey);
  if (two == batch.twoColour.end()) {
    std::string probe;
    for (int c = 1; c < 256; ++c) probe += char(c);
    batch.twoColour[fontKey] = true;
    const bool ok = Text(0, 0, probe) != nullptr;
    two = batch.twoColour.find(fontKey);
    two->second = ok;
  }
  if (!two->second) {
    Flush();
    PlainTextOut(x, y, text);
    return;
  }
  MeasureAdvances();
  // A long text is cut around the bitmap by the plain path, which bounds its cost already.
  if (text.size() > kLongText) {
    Flush();
    PlainTextOut(x, y, text);
    return;
  }
  if (double(x) + double(text.size()) * (maxAdvance_ + 1) <= 0) return;
  const std::string_view kept = text;
  if (batch.fonts.empty() || batch.fonts.back().face != font_.face ||
      batch.fonts.back().size != font_.size)
    batch.fonts.push_back(font_);
  Batch::Item item{{x, y, x, y}, Argb(font_.colour), Argb(brush_), Batch::Kind::kText};
  item.font = std::uint32_t(batch.fonts.size() - 1);
  item.offset = batch.bytes.size();
  item.length = std::uint32_t(std::min<std::size_t>(kept.size(), UINT32_MAX));
  batch.bytes.append(kept.data(), item.length);
  // The box's width is not known before the text is laid out: reckon with all of the row.
  const double reach = std::min<double>(double(kept.size()) * (maxAdvance_ + 1), width_);
  batch.area += reach * textHeight_;
  batch.items.push_back(item);
  if (batch.items.size() >= kMaxBatchItems || batch.bytes.size() >= kMaxBatchTextBytes) DrawBatch();
}

std::string PainterCanvas::FontKey() const {
  return textFace_ + '\0' + std::to_string(textSize_);
}

// The plain text path: laid out and drawn with QPainter on the bitmap itself.
void PainterCanvas::PlainTextOut(int x, int y, std::string_view text) {
  if (image_.isNull() || text.empty() || font_.size <= 0) return;
  const i64 width = Width(), height = Height();
  if (x >= width || y >= height) return;
  SelectTextFont(font_.face, font_.size);
  if (i64(y) + textHeight_ <= 0) return;

  std::size_t first = 0, last = text.size();
  double startX = x;  // where text[first] begins
  i64 right;          // the background box's right edge
  QString laid;
  if (text.size() <= kLongText) {
    laid = LatinText(text.data(), text.size());
    right = i64(x) + QFontMetrics(textFont_, &image_).horizontalAdvance(laid);
  } else {
    MeasureAdvances();
    const auto advance = [&](std::size_t i) {
      return advances_[static_cast<unsigned char>(text[i])];
    };
    if (double(x) + double(text.size()) * maxAdvance_ <= 0) return;
    // Skip the characters wholly left of the bitmap, then stop at the first past its right edge.
    std::size_t i = 0;
    double pos = x;
    while (i < text.size() && pos + advance(i) <= 0) pos += advance(i++);
    if (i == text.size()) return;
    first = i > kTextSlack ? i - kTextSlack : 0;
    startX = pos;
    for (std::size_t k = first; k < i; ++k) startX -= advance(k);
    // Bounded in count too, for runs of characters of (almost) no advance: past a quarter pixel
    // a character, four per column fill the bitmap.
    const std::size_t cap = i + std::size_t(width) * 4 + kTextSlack;
    while (i < text.size() && i < cap && pos < double(width)) pos += advance(i++);
    last = std::min(text.size(), i + kTextSlack);
    laid = LatinText(text.data() + first, last - first);
    const double laidWidth = QFontMetricsF(textFont_, &image_).horizontalAdvance(laid);
    right = last < text.size() ? width : i64(std::lround(startX + laidWidth));
  }
  if (right <= 0) return;

  Surface(image_).Box(x, y, right, i64(y) + textHeight_, Argb(brush_));
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(textFont_);
  painter.setPen(QColor::fromRgb(Argb(font_.colour)));
  painter.drawText(QPointF(startX, double(y) + textAscent_), laid);
}

// Drawn as the plain path would, on a white scratch picture in black, and read back as runs of
// ink. Drawing at a whole-pixel offset gives the same pixels, so a short text's pixels are kept
// for the next time its font and text repeat; one too large for that is drawn only where the
// bitmap is.
const PainterCanvas::TextPixels* PainterCanvas::Text(i64 x, i64 y, std::string_view text) {
  Batch& b = *batch_;
  std::string key = FontKey();
  key += '\0';
  key.append(text.data(), text.size());
  if (auto it = b.kept.find(key); it != b.kept.end()) return &it->second;

  const QString laid = LatinText(text.data(), text.size());
  const i64 wx = QFontMetrics(textFont_, &image_).horizontalAdvance(laid);
  // Glyphs may reach beyond their advance and above or below the line. Drawn whole, the pixels
  // are kept; cut to the bitmap, they hold for this place only.
  const i64 mx = i64(textHeight_) + textMaxWidth_, my = textHeight_;
  i64 left = -mx, top = -my, right = std::max<i64>(wx, 0) + mx, bottom = textHeight_ + my;
  const bool keep = left >= -x && top >= -y && right <= i64(width_) - x &&
                    bottom <= i64(height_) - y &&
                    (right - left) * (bottom - top) <= kMaxTextScratch;
  if (!keep) {
    left = std::max(left, -x);
    right = std::min(right, i64(width_) - x);
    top = std::max(top, -y);
    bottom = std::min(bottom, i64(height_) - y);
  }
  TextPixels out;
  out.wx = wx;
  out.wy = textHeight_;
  if (left < right && top < bottom) {
    QImage scratch(int(right - left), int(bottom - top), QImage::Format_RGB32);
    scratch.setDotsPerMeterX(kDotsPerMeter);
    scratch.setDotsPerMeterY(kDotsPerMeter);
    scratch.fill(0xffffffffu);
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(textFont_);
    painter.setPen(QColor::fromRgb(0xff000000u));
    painter.drawText(QPointF(double(-left), double(-top + textAscent_)), laid);
    painter.end();
    const int sw = scratch.width(), sh = scratch.height();
    for (int row = 0; row < sh; ++row) {
      const auto* px = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(row));
      for (int col = 0; col < sw;) {
        if (px[col] == 0xffffffffu) {
          ++col;
          continue;
        }
        if (px[col] != 0xff000000u) return nullptr;  // blended: not two colours
        const int start = col;
        while (col < sw && px[col] == 0xff000000u) ++col;
        out.ink.push_back(
            {std::int32_t(row + top), std::int32_t(start + left), std::int32_t(col + left)});
      }
    }
  }
  if (!keep) {
    b.scratch = std::move(out);
    return &b.scratch;
  }
  if (b.keptBytes + out.Bytes() + key.size() > kMaxKeptTextBytes) {
    b.kept.clear();
    b.keptBytes = 0;
  }
  b.keptBytes += out.Bytes() + key.size();
  return &b.kept.emplace(std::move(key), std::move(out)).first->second;
}

void PainterCanvas::DrawBatch() {
  ClearUpperVectorState();
  Batch& b = *batch_;
  std::size_t first = 0;
  for (const Batch::Run& run : b.runs) {
    DrawItems(first, run.end, run.area);
    DrawRun(Surface(image_), b, run);
    first = run.end;
  }
  DrawItems(first, b.items.size(), b.area);
  b.Clear();
}

void PainterCanvas::DrawItems(std::size_t first, std::size_t last, double area) {
  if (first == last) return;
  Batch& b = *batch_;
  const Surface s(image_);
  using Kind = Batch::Kind;
  const auto itemText = [&](const Batch::Item& it) -> const TextPixels* {
    const Font& f = b.fonts[it.font];
    SelectTextFont(f.face, f.size);
    const TextPixels* t =
        Text(it.box.x1, it.box.y1, std::string_view(b.bytes).substr(it.offset, it.length));
    // The plain path draws nothing of a text whose box ends left of the bitmap.
    return t && it.box.x1 + t->wx > 0 ? t : nullptr;
  };

  const auto begin = b.items.begin() + std::ptrdiff_t(first);
  const auto end = b.items.begin() + std::ptrdiff_t(last);
  if (!frontToBackAlways_ && area <= kInOrderCover * double(width_) * double(height_)) {
    // Little overlap: in order, each shape as it comes.
    for (auto i = begin; i != end; ++i) {
      const Batch::Item& it = *i;
      const Box& x = it.box;
      switch (it.kind) {
        case Kind::kFill:
          s.Box(x.x1, x.y1, x.x2, x.y2, it.brush);
          break;
        case Kind::kRect:
          DrawRectangle(s, x, it.pen, it.brush);
          break;
        case Kind::kEllipse:
          DrawEllipseFast(s, b, x, it.pen, it.brush);
          break;
        case Kind::kText:
          if (const TextPixels* t = itemText(it)) {
            s.Box(x.x1, x.y1, x.x1 + t->wx, x.y1 + t->wy, it.brush);
            for (const TextPixels::Run& r : t->ink)
              s.Span(x.y1 + r.y, x.x1 + r.x1, x.x1 + r.x2, it.pen);
          }
          break;
      }
    }
    return;
  }

  FrontCover c = CoverOf(s, b);
  for (auto i = std::make_reverse_iterator(end); i != std::make_reverse_iterator(begin); ++i) {
    const Batch::Item& it = *i;
    const Box& x = it.box;
    const std::uint32_t pen = it.pen, brush = it.brush;
    const i64 top = std::max<i64>(x.y1, 0), bottom = std::min<i64>(x.y2, height_);
    switch (it.kind) {
      case Kind::kFill:
        for (i64 y = c.NextRow(top); y < bottom; y = c.NextRow(y + 1))
          c.Span(y, x.x1, x.x2, [&](i64) { return brush; });
        break;
      case Kind::kRect:
        for (i64 y = c.NextRow(top); y < bottom; y = c.NextRow(y + 1)) {
          if (y == x.y1 || y == x.y2 - 1)
            c.Span(y, x.x1, x.x2, [&](i64) { return pen; });
          else
            c.Span(y, x.x1, x.x2,
                   [&](i64 col) { return col == x.x1 || col == x.x2 - 1 ? pen : brush; });
        }
        break;
      case Kind::kEllipse:
        CoverEllipse(c, b, x, pen, brush);
        break;
      case Kind::kText: {
        const Font& f = b.fonts[it.font];
        SelectTextFont(f.face, f.size);
        MeasureAdvances();
        MeasureInk();
        // Hidden whole: not laid out at all. Its rows are known from its bytes' ink; its
        // columns reckon with glyphs that reach well beyond their advances.
        int above = 0, below = 0;
        for (const char ch : std::string_view(b.bytes).substr(it.offset, it.length)) {
          above = std::max(above, ink_->above[static_cast<unsigned char>(ch)]);
          below = std::max(below, ink_->below[static_cast<unsigned char>(ch)]);
        }
        const i64 mx = i64(textHeight_) + textMaxWidth_;
        const double reach = double(it.length) * (maxAdvance_ + 1) + double(mx);
        const i64 right = i64(std::min(double(x.x1) + reach, double(width_)));
        if (c.Covered(x.x1 - mx, x.y1 - above, right, x.y1 + textHeight_ + below)) break;
        const std::string_view text = std::string_view(b.bytes).substr(it.offset, it.length);
        if (const GlyphSet& g = Glyphs(); g.usable && g.Composable(text)) {
          DrawComposed(c, b, g, x.x1, x.y1, text, textHeight_, height_, pen, brush);
          break;
        }
        const TextPixels* t = itemText(it);
        if (!t) break;
        for (const TextPixels::Run& r : t->ink)
          c.Span(x.y1 + r.y, x.x1 + r.x1, x.x1 + r.x2, [&](i64) { return pen; });
        const i64 boxBottom = std::min<i64>(x.y1 + t->wy, height_);
        for (i64 y = c.NextRow(std::max<i64>(x.y1, 0)); y < boxBottom; y = c.NextRow(y + 1))
          c.Span(y, x.x1, x.x1 + t->wx, [&](i64) { return brush; });
        break;
      }
    }
  }
}

}  // namespace zelmora
