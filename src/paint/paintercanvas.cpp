#include "paint/paintercanvas.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "board/progress.h"
#include "board/vectorstate.h"
#include "board/viewstate.h"
#include "paint/frontcover.h"
#include "paint/painterparts.h"

namespace zelmora {

using namespace painter;

namespace {

using u64 = std::uint64_t;
using i128 = __int128;
using u128 = unsigned __int128;

// Stamps are kept for ellipses up to this side; larger ones are rasterised where they show.
constexpr i64 kMaxStamp = 4096;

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

// A scaled ellipse's box, its sides brought back to 32 bits as the logical sums are, which the
// exact row test needs.
Box Ellipse32(const Box& b) {
  return {Sat(b.x1), Sat(b.y1), Sat(b.x2), Sat(b.y2)};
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

// A rectangle's rim, `band` pixels wide, and its interior, as Rectangle draws them.
void DrawRectangle(const Surface& s, const Box& b, std::uint32_t pen, std::uint32_t brush,
                   i64 band = 1) {
  if (band > 1) {
    // Row by row, each row's pixels written once: a rim band across it, or the two rims and the
    // interior between them.
    const i64 left = std::min(b.x1 + band, b.x2), right = std::max(b.x2 - band, b.x1);
    const i64 top = std::max<i64>(b.y1, 0), bottom = std::min(b.y2, s.height);
    if (top >= bottom) return;
    if (b.x1 >= 0 && b.x2 <= s.width) {
      // Within the bitmap's columns, as most part boxes are: rows unclipped. Where the rims
      // meet (right < left) the second one writes pen over pen.
      std::uint32_t* row = s.bits + top * s.stride;
      for (i64 y = top; y < bottom; ++y, row += s.stride) {
        if (y < b.y1 + band || y >= b.y2 - band) {
          FillPixels(row + b.x1, b.x2 - b.x1, pen);
          continue;
        }
        FillPixels(row + b.x1, left - b.x1, pen);
        if (right > left) FillPixels(row + left, right - left, brush);
        FillPixels(row + right, b.x2 - right, pen);
      }
      return;
    }
    for (i64 y = top; y < bottom; ++y) {
      if (y < b.y1 + band || y >= b.y2 - band) {
        s.Span(y, b.x1, b.x2, pen);
        continue;
      }
      s.Span(y, b.x1, left, pen);
      s.Span(y, left, right, brush);
      s.Span(y, right, b.x2, pen);
    }
    return;
  }
  if (b.x1 >= 0 && b.y1 >= 0 && b.x2 <= s.width && b.y2 <= s.height) {
    // Wholly inside, as most part boxes are: row by row, unclipped.
    std::uint32_t* row = s.bits + b.y1 * s.stride;
    FillPixels(row + b.x1, b.x2 - b.x1, pen);
    for (i64 y = b.y1 + 1; y < b.y2 - 1; ++y) {
      row += s.stride;
      row[b.x1] = pen;
      if (b.x2 - 1 > b.x1 + 1) FillPixels(row + b.x1 + 1, b.x2 - b.x1 - 2, brush);
      row[b.x2 - 1] = pen;
    }
    if (b.y2 - 1 > b.y1) {
      row = s.bits + (b.y2 - 1) * s.stride;
      FillPixels(row + b.x1, b.x2 - b.x1, pen);
    }
    return;
  }
  s.Box(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, brush);
  s.Span(b.y1, b.x1, b.x2, pen);
  s.Span(b.y2 - 1, b.x1, b.x2, pen);
  s.Box(b.x1, b.y1, b.x1 + 1, b.y2, pen);
  s.Box(b.x2 - 1, b.y1, b.x2, b.y2, pen);
}

// Rows [top, bottom) of an ellipse, each to visit(y, row). A pixel is on the rim when a
// 4-neighbour is outside: the interior of a row is its span less its end pixels, intersected
// with the spans of the rows above and below.
template <typename Visit>
void ForEachEllipseRow(const EllipseRows& rows, i64 top, i64 bottom, Visit&& visit) {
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
    visit(y, row);
    al = l, ar = r, l = bl, r = br;
  }
}

// The rows [top, bottom) of the ellipse in `b` with a rim `band` pixels wide: the interior is
// that of the ellipse in the box shrunk by band - 1 on every side, by the same rim rule.
void EllipseRowsOf(const Box& b, i64 band, i64 top, i64 bottom, std::vector<EllipseRow>& out) {
  out.clear();
  ForEachEllipseRow(EllipseRows(b), top, bottom,
                    [&](i64, const EllipseRow& row) { out.push_back(row); });
  if (band <= 1) return;
  for (EllipseRow& row : out) row.b = row.c = row.d;
  const i64 k = band - 1;
  const Box in{b.x1 + k, b.y1 + k, b.x2 - k, b.y2 - k};
  if (in.x1 >= in.x2 || in.y1 >= in.y2) return;
  ForEachEllipseRow(EllipseRows(in), top, bottom, [&](i64 y, const EllipseRow& inner) {
    EllipseRow& row = out[std::size_t(y - top)];
    if (row.a < row.d && inner.b < inner.c) {
      row.b = inner.b;
      row.c = inner.c;
    }
  });
}

}  // namespace

// Shapes that cover the bitmap at most this many times over are drawn in order, as they come;
// beyond it, front to back, each pixel once.
constexpr double kInOrderCover = 16;

// The largest dot drawn from a list of its pixels.
constexpr i64 kListedStamp = 8;

const Stamp& painter::Batch::StampFor(i64 w, i64 h, i64 band) {
  for (const Stamp& s : stamps)
    if (s.w == w && s.h == h && s.band == band) return s;
  if (stamps.size() >= 8) stamps.erase(stamps.begin());
  Stamp s;
  s.w = w;
  s.h = h;
  s.band = band;
  EllipseRowsOf(Box{0, 0, w, h}, band, 0, h, s.rows);
  stamps.push_back(std::move(s));
  return stamps.back();
}

namespace {

// Adds a shape inside or across the bitmap to the batch; true when the batch is full and must be
// drawn. A box over the whole bitmap hides everything collected before it.
bool Collect(Batch& batch, const Box& b, std::uint32_t pen, std::uint32_t brush, Batch::Kind kind,
             i64 width, i64 height, std::int32_t band = 1) {
  if (Outside(b, width, height)) return false;
  if (kind != Batch::Kind::kEllipse && b.x1 <= 0 && b.y1 <= 0 && b.x2 >= width && b.y2 >= height) {
    batch.Clear();
    batch.anew = true;
  }
  batch.items.push_back({b, pen, brush, kind, band});
  batch.area += ClippedArea(b, width, height);
  return batch.items.size() >= kMaxBatchItems;
}

// An ellipse from its stamp: rows of three spans at the box's corner.
void StampEllipse(const Surface& s, const Stamp& st, i64 x1, i64 y1, std::uint32_t pen,
                  std::uint32_t brush) {
  const i64 top = std::max<i64>(0, -y1), bottom = std::min(st.h, s.height - y1);
  if (x1 >= 0 && x1 + st.w <= s.width) {
    for (i64 dy = top; dy < bottom; ++dy) {
      const EllipseRow& r = st.rows[dy];
      std::uint32_t* p = s.bits + (y1 + dy) * s.stride + x1;
      FillPixels(p + r.a, r.b - r.a, pen);
      FillPixels(p + r.b, r.c - r.b, brush);
      FillPixels(p + r.c, r.d - r.c, pen);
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
                     std::uint32_t brush, i64 band = 1) {
  const i64 w = b.x2 - b.x1, h = b.y2 - b.y1;
  if (w <= kMaxStamp && h <= kMaxStamp) {
    StampEllipse(s, batch.StampFor(w, h, band), b.x1, b.y1, pen, brush);
    return;
  }
  const i64 top = std::max<i64>(b.y1, 0), bottom = std::min(b.y2, s.height);
  EllipseRowsOf(b, band, top, bottom, batch.rowScratch);
  for (i64 y = top; y < bottom; ++y) {
    const EllipseRow& r = batch.rowScratch[y - top];
    s.Span(y, r.a, r.b, pen);
    s.Span(y, r.b, r.c, brush);
    s.Span(y, r.c, r.d, pen);
  }
}

// The line from (x0, y0) to (x1, y1), its end pixel left out: see LineTo.
// The plain path always cuts the steps to the bitmap; the fast one skips that when both ends lie
// in it. A scaled line (band > 0) steps along the axis `major` says, the one of the logical
// line (`alongX`), and paints `band` pixels across it at each step, from the stepped pixel on.
void WalkLine(const Surface& s, i64 x0, i64 y0, i64 x1, i64 y1, std::uint32_t pen, bool quick,
              i64 band = 0, bool alongX = true) {
  const i64 dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = band > 0 ? alongX : std::abs(dx) >= std::abs(dy);
  const i64 across = std::max<i64>(band, 1) - 1;
  const i64 major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const i64 dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  const i64 majorSize = xMajor ? s.width : s.height, minorSize = xMajor ? s.height : s.width;
  const i64 d = std::abs(dMajor), n = std::abs(dMinor);
  const i64 majorSign = dMajor > 0 ? 1 : -1, minorSign = dMinor >= 0 ? 1 : -1;

  i64 kLo = 0, kHi = d - 1;
  i64 q, rem;
  const bool inside = quick && band == 0 && x0 >= 0 && y0 >= 0 && x0 < s.width && y0 < s.height &&
                      x1 >= 0 && y1 >= 0 && x1 < s.width && y1 < s.height;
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

    // The rounded minor offset q must stay within [qLo, qHi]: the minor coordinate within
    // [-across, minorSize - 1], where its band of across + 1 pixels reaches the bitmap.
    const i64 qLo = minorSign > 0 ? -across - minor0 : minor0 - (minorSize - 1);
    const i64 qHi = minorSign > 0 ? minorSize - 1 - minor0 : minor0 + across;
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
  if (band > 0) {
    // The minor extent may pass the major one by a pixel here, so q may step twice.
    for (i64 k = kLo; k <= kHi; ++k, major += majorSign) {
      const i64 m = minor0 + minorSign * q;
      const i64 from = std::max<i64>(m, 0), to = std::min(m + across + 1, minorSize);
      if (xMajor)
        for (i64 y = from; y < to; ++y) s.bits[y * s.stride + major] = pen;
      else
        FillPixels(s.bits + major * s.stride + from, to - from, pen);
      rem += 2 * n;
      while (rem >= 2 * d) rem -= 2 * d, ++q;
    }
    return;
  }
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

// A logical line drawn on a scaled bitmap: along the major axis from the edge of the start
// pixel that faces the way the line goes to the same edge of the end pixel, across it from the
// scaled coordinate on, `band` pixels wide; a horizontal or vertical line covers exactly the
// scaled pixels of the logical one, as a rectangle's rim does.
void ScaledLine(const Surface& s, const Scaling& sc, i64 x0, i64 y0, i64 x1, i64 y1,
                std::uint32_t pen, i64 band) {
  const i64 dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const auto lead = [&](i64 v, i64 way) { return way >= 0 ? sc(v) : sc(v + 1) - 1; };
  if (xMajor)
    WalkLine(s, lead(x0, dx), sc(y0), lead(x1, dx), sc(y1), pen, false, band, true);
  else
    WalkLine(s, sc(x0), lead(y0, dy), sc(x1), lead(y1, dy), pen, false, band, false);
}

// Columns [from, to) of a row whose pixels are pen left of `b`, brush from `b` to `c` and pen from
// `c` on (pen all through where c <= b), as rims and interiors are: a fill a run, not a choice a
// pixel.
inline void FillRim(std::uint32_t* row, i64 from, i64 to, i64 b, i64 c, std::uint32_t pen,
                    std::uint32_t brush) {
  const i64 m1 = std::clamp(b, from, to), m2 = std::max(m1, std::clamp(c, from, to));
  FillPixels(row + from, m1 - from, pen);
  FillPixels(row + m1, m2 - m1, brush);
  FillPixels(row + m2, to - m2, pen);
}

// The cover of a picture's bitmap, kept in the batch.
FrontCover CoverOf(const Surface& s, Batch& b) {
  return FrontCover(s.bits, s.stride, s.width, s.height, b.cover);
}

// An ellipse drawn front to back: its rows, from its stamp or computed where they show.
void CoverEllipse(FrontCover& c, Batch& b, const Box& x, std::uint32_t pen, std::uint32_t brush,
                  i64 band = 1) {
  const i64 top = std::max<i64>(x.y1, 0), bottom = std::min<i64>(x.y2, c.Height());
  const i64 w = x.x2 - x.x1, h = x.y2 - x.y1;
  // A stamp's rows are relative to the box's corner, the others are the bitmap's own.
  const EllipseRow* rows;
  i64 first, left;
  if (w <= kMaxStamp && h <= kMaxStamp) {
    rows = b.StampFor(w, h, band).rows.data();
    first = x.y1;
    left = x.x1;
  } else {
    EllipseRowsOf(x, band, top, bottom, b.rowScratch);
    rows = b.rowScratch.data();
    first = top;
    left = 0;
  }
  for (i64 y = c.NextRow(top); y < bottom; y = c.NextRow(y + 1)) {
    const EllipseRow& r = rows[y - first];
    if (r.a == r.d) continue;
    const i64 pb = left + r.b, pc = left + r.c;
    c.Runs(y, left + r.a, left + r.d,
           [&](std::uint32_t* px, i64 from, i64 to) { FillRim(px, from, to, pb, pc, pen, brush); });
  }
}

// A text put together from its glyphs, front to back: each pixel not yet written where a glyph
// inks it takes the pen, then each one left in its box the brush. Only the rows that still show
// some of its ink or box are put together, from the glyphs' masks, and written a word of columns
// at a time: a text hidden but for a corner costs little more than looking at its rows.
void DrawComposed(FrontCover& c, Batch& b, const GlyphSet& g, i64 x1, i64 y1, std::string_view text,
                  i64 cellHeight, i64 height, std::uint32_t pen, std::uint32_t brush) {
  std::vector<i64>& pens = b.pens;
  std::vector<const GlyphSet::Image*>& images = b.penImages;
  pens.clear();
  images.clear();
  // The ink's box, relative to the text's top for the rows.
  i64 inkLeft = x1, inkRight = x1, inkTop = 0, inkBottom = 0;
  i64 at = 64 * x1;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const GlyphSet::Image& im = g.ImageAt(byte, at);
    const i64 px = at >> 6;
    at += g.advance[byte];
    if (im.w == 0) continue;
    if (images.empty()) {
      inkLeft = px + im.left, inkRight = inkLeft + im.w;
      inkTop = im.top, inkBottom = im.top + im.h;
    }
    inkLeft = std::min(inkLeft, px + im.left);
    inkRight = std::max(inkRight, px + im.left + im.w);
    inkTop = std::min<i64>(inkTop, im.top);
    inkBottom = std::max<i64>(inkBottom, im.top + im.h);
    pens.push_back(px);
    images.push_back(&im);
  }
  const i64 boxRight = x1 + ((at - 64 * x1 + 32) >> 6);
  // The plain path draws nothing of a text whose box ends left of the bitmap.
  if (boxRight <= 0) return;
  const i64 left = std::min(x1, inkLeft), right = std::max(boxRight, inkRight);
  const i64 top = std::clamp<i64>(y1 + std::min<i64>(inkTop, 0), 0, height);
  const i64 bottom = std::clamp<i64>(y1 + std::max(inkBottom, cellHeight), 0, height);
  std::vector<i64>& open = b.openRows;
  open.clear();
  for (i64 y = c.NextRow(top); y < bottom; y = c.NextRow(y + 1))
    if (c.AnyFree(y, left, right)) open.push_back(y);
  if (open.empty()) return;  // hidden whole
  const i64 inkRows = inkBottom - inkTop;
  // One more word than the ink spans, for the glyphs' words shifted across the last one.
  const i64 words = (inkRight - inkLeft + 63) / 64 + 1;
  std::vector<std::uint64_t>& rows = b.textRows;
  std::vector<std::uint8_t>& shown = b.textRowShown;
  if (!images.empty()) {
    rows.assign(std::size_t(inkRows * words), 0);
    shown.assign(std::size_t(inkRows), 0);
    for (const i64 y : open)
      if (y - y1 - inkTop >= 0 && y - y1 - inkTop < inkRows)
        shown[std::size_t(y - y1 - inkTop)] = 1;
    for (std::size_t k = 0; k < images.size(); ++k) {
      const GlyphSet::Image& im = *images[k];
      const i64 offset = pens[k] + im.left - inkLeft;
      const int shift = int(offset % 64);
      for (i64 row = 0; row < im.h; ++row) {
        if (!shown[std::size_t(im.top - inkTop + row)]) continue;
        std::uint64_t* to = rows.data() + (im.top - inkTop + row) * words + offset / 64;
        const std::uint64_t* from = im.mask.data() + row * im.words;
        for (i64 w = 0; w < im.words; ++w) {
          to[w] |= from[w] << shift;
          if (shift != 0) to[w + 1] |= from[w] >> (64 - shift);
        }
      }
    }
  }
  for (const i64 y : open) {
    const i64 row = y - y1 - inkTop;
    if (!images.empty() && row >= 0 && row < inkRows)
      c.Bits(y, inkLeft, rows.data() + row * words, words, pen);
    if (y >= y1 && y < y1 + cellHeight) c.Fill(y, x1, boxRight, brush);
  }
}

}  // namespace

PainterCanvas::PainterCanvas(int width, int height)
    : image_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32),
      width_(image_.width()),
      height_(image_.height()),
      devW_(width_),
      devH_(height_),
      batch_(std::make_unique<Batch>()) {
  image_.setDotsPerMeterX(kDotsPerMeter);
  image_.setDotsPerMeterY(kDotsPerMeter);
  image_.fill(Argb(colours::kWhite));
  UpdateFontKey();
}

PainterCanvas::~PainterCanvas() = default;
PainterCanvas::PainterCanvas(PainterCanvas&&) noexcept = default;
PainterCanvas& PainterCanvas::operator=(PainterCanvas&&) noexcept = default;

void PainterCanvas::SetScale(double scale) {
  if (!(scale > 0) || scale == scale_) return;
  scale_ = scale;
  const Scaling sc{scale_, scale_ != 1};
  image_ = QImage(int(sc(width_)), int(sc(height_)), QImage::Format_RGB32);
  image_.setDotsPerMeterX(kDotsPerMeter);
  image_.setDotsPerMeterY(kDotsPerMeter);
  image_.fill(Argb(colours::kWhite));
  devW_ = image_.width();
  devH_ = image_.height();
  // Stamps, texts' pixels, fonts and covers were for the old bitmap.
  batch_ = std::make_unique<Batch>();
  textFace_.clear();
  textSize_ = 0;
  UpdateFontKey();
  advancesKnown_ = false;
  ink_ = nullptr;
  glyphs_ = nullptr;
  twoColour_ = nullptr;
  ReleaseUnusedGlyphs();
  ++changes_;
}

std::int32_t PainterCanvas::Band() const {
  if (scale_ == 1) return 1;
  return std::max<std::int32_t>(1, Round(double(pen_.width) * scale_));
}

void PainterCanvas::SetFastPaths(bool on) {
  Flush();
  fastPaths_ = on;
}

void PainterCanvas::SetFrontToBackAlways(bool on) {
  Flush();
  frontToBackAlways_ = on;
}

bool PainterCanvas::Deferring() const {
  return fastPaths_ && devW_ > 0 && devH_ > 0;
}

void PainterCanvas::Flush() const {
  if (batch_ && (!batch_->items.empty() || !batch_->runs.empty()))
    const_cast<PainterCanvas*>(this)->DrawBatch();
}

void PainterCanvas::FillRect(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Scaling{scale_, scale_ != 1}.Of(Normalised(x1, y1, x2, y2));
  if (b.Empty()) return;
  if (!Deferring()) {
    Surface(image_).Box(b.x1, b.y1, b.x2, b.y2, Argb(brush_));
    return;
  }
  if (Collect(*batch_, b, 0, Argb(brush_), Batch::Kind::kFill, devW_, devH_)) DrawBatch();
}

void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Scaling{scale_, scale_ != 1}.Of(Normalised(x1, y1, x2, y2));
  if (b.Empty()) return;
  const std::int32_t band = Band();
  if (!Deferring()) {
    DrawRectangle(Surface(image_), b, Argb(pen_.colour), Argb(brush_), band);
    return;
  }
  if (Collect(*batch_, b, Argb(pen_.colour), Argb(brush_), Batch::Kind::kRect, devW_, devH_, band))
    DrawBatch();
}

void PainterCanvas::Rectangles(std::span<const PixelRect> boxes) {
  ClearUpperVectorState();
  if (!Deferring()) {
    Canvas::Rectangles(boxes);
    return;
  }
  // A run that, with what is collected before it, covers the bitmap a few times at most is kept
  // as a run and drawn in order; one that covers it more is collected box by box and drawn front
  // to back.
  // Kept, as dots are, with only the boxes that reach the bitmap. Scaled, a side far beyond the
  // bitmap is brought to just beyond it, its rim still outside, so that it fits in 32 bits. Each
  // box is scaled once, for the cover it adds and for the run.
  const Scaling sc{scale_, scale_ != 1};
  const std::int32_t band = Band();
  const i64 lo = -i64(band) - 1, hiX = devW_ + i64(band) + 1, hiY = devH_ + i64(band) + 1;
  std::vector<PixelRect>& kept = batch_->reachingBoxes;
  kept.clear();
  double area = batch_->area;
  for (const PixelRect& r : boxes) {
    const Box b = sc.Of(Normalised(r.x1, r.y1, r.x2, r.y2));
    area += ClippedArea(b, devW_, devH_);
    if (!b.Empty() && !Outside(b, devW_, devH_))
      kept.push_back(
          {std::int32_t(std::clamp(b.x1, lo, hiX)), std::int32_t(std::clamp(b.y1, lo, hiY)),
           std::int32_t(std::clamp(b.x2, lo, hiX)), std::int32_t(std::clamp(b.y2, lo, hiY))});
  }
  if (frontToBackAlways_ || area > kInOrderCover * double(devW_) * double(devH_)) {
    for (const PixelRect& r : boxes) Rectangle(r.x1, r.y1, r.x2, r.y2);
    return;
  }
  changes_ += boxes.size();
  Batch::Run& run = batch_->AddRun(Batch::Run::Kind::kRects, Argb(pen_.colour), Argb(brush_));
  run.band = band;
  run.boxes.swap(kept);
  if (batch_->RunAdded()) DrawBatch();
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  ++changes_;
  // Empty before scaling is empty after it: the dots of a net's pins at a radius of 0.
  if (x1 == x2 || y1 == y2) return;
  const Box b = Ellipse32(Scaling{scale_, scale_ != 1}.Of(Normalised(x1, y1, x2, y2)));
  if (b.Empty()) return;
  const std::int32_t band = Band();
  if (!Deferring()) {
    const Surface s(image_);
    const i64 top = std::max<i64>(b.y1, 0), bottom = std::min(b.y2, s.height);
    if (top >= bottom || b.x2 <= 0 || b.x1 >= s.width) return;
    const std::uint32_t pen = Argb(pen_.colour), brush = Argb(brush_);
    const auto lay = [&](i64 y, const EllipseRow& row) {
      s.Span(y, row.a, row.b, pen);
      s.Span(y, row.b, row.c, brush);
      s.Span(y, row.c, row.d, pen);
    };
    if (band <= 1) {
      ForEachEllipseRow(EllipseRows(b), top, bottom, lay);
      return;
    }
    // A wider rim: the rows of the inner ellipse are needed before a row can be laid.
    std::vector<EllipseRow> rows;
    EllipseRowsOf(b, band, top, bottom, rows);
    for (i64 y = top; y < bottom; ++y) lay(y, rows[std::size_t(y - top)]);
    return;
  }
  if (Collect(*batch_, b, Argb(pen_.colour), Argb(brush_), Batch::Kind::kEllipse, devW_, devH_,
              band))
    DrawBatch();
}

namespace {

// The box Ellipse is given for a dot of radius r, the sums saturating.
Box DotBox(const PixelPoint& p, i64 r) {
  return Normalised(Sat(p.x - r), Sat(p.y - r), Sat(p.x + r), Sat(p.y + r));
}

// A run of dots of radius r, r != 0, each reaching the bitmap, stamped one after the other as
// Ellipse draws each.
void StampDots(const Surface& s, Batch& batch, std::span<const PixelPoint> centres, i64 r,
               std::uint32_t pen, std::uint32_t brush) {
  const i64 size = 2 * std::abs(r), half = size / 2;
  const Stamp* stamp = size <= kMaxStamp ? &batch.StampFor(size, size) : nullptr;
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
  InReportedBlocks(centres.size(), [&](std::size_t from, std::size_t to) {
    for (const PixelPoint& p : centres.subspan(from, to - from)) {
      const i64 left = i64(p.x) - half, top = i64(p.y) - half;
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
      const Box b = DotBox(p, r);
      if (stamp && b.x2 - b.x1 == size && b.y2 - b.y1 == size)
        StampEllipse(s, *stamp, b.x1, b.y1, pen, brush);
      else
        DrawEllipseFast(s, batch, b, pen, brush);
    }
  });
}

// A run of dots on a scaled bitmap: each dot's box scaled, so that its size varies by a pixel
// with its place; the stamps of the sizes that occur are kept.
void StampScaledDots(const Surface& s, Batch& batch, const Scaling& sc,
                     std::span<const PixelPoint> centres, i64 r, std::uint32_t pen,
                     std::uint32_t brush, i64 band) {
  InReportedBlocks(centres.size(), [&](std::size_t from, std::size_t to) {
    for (const PixelPoint& p : centres.subspan(from, to - from))
      DrawEllipseFast(s, batch, Ellipse32(sc.Of(DotBox(p, r))), pen, brush, band);
  });
}

// A kept run, drawn as it would have been when it came.
void DrawRun(const Surface& s, Batch& batch, const Batch::Run& run, const Scaling& sc) {
  switch (run.kind) {
    case Batch::Run::Kind::kLines: {
      i64 x0 = run.x0, y0 = run.y0;
      const std::span<const PixelPoint> points(run.points);
      if (sc.on) {
        InReportedBlocks(points.size(), [&](std::size_t from, std::size_t to) {
          for (const PixelPoint& p : points.subspan(from, to - from)) {
            // The scaled pixels of the segment's logical box, and its band beyond them.
            const Box l = Normalised(int(x0), int(y0), p.x, p.y);
            const bool beyond = sc(l.x2 + 1) + run.band <= 0 || sc(l.y2 + 1) + run.band <= 0 ||
                                sc(l.x1) >= s.width || sc(l.y1) >= s.height;
            if (!beyond) ScaledLine(s, sc, x0, y0, p.x, p.y, run.pen, run.band);
            x0 = p.x;
            y0 = p.y;
          }
        });
        break;
      }
      InReportedBlocks(points.size(), [&](std::size_t from, std::size_t to) {
        for (const PixelPoint& p : points.subspan(from, to - from)) {
          // A segment wholly beyond one edge paints nothing.
          const bool beyond = (x0 < 0 && p.x < 0) || (y0 < 0 && p.y < 0) ||
                              (x0 >= s.width && p.x >= s.width) ||
                              (y0 >= s.height && p.y >= s.height);
          if (!beyond) WalkLine(s, x0, y0, p.x, p.y, run.pen, true);
          x0 = p.x;
          y0 = p.y;
        }
      });
      break;
    }
    case Batch::Run::Kind::kRects: {
      const std::span<const PixelRect> boxes(run.boxes);
      InReportedBlocks(boxes.size(), [&](std::size_t from, std::size_t to) {
        for (const PixelRect& r : boxes.subspan(from, to - from))
          DrawRectangle(s, Box{r.x1, r.y1, r.x2, r.y2}, run.pen, run.brush, run.band);
      });
      break;
    }
    case Batch::Run::Kind::kLater:
      break;  // drawn by the canvas itself
    case Batch::Run::Kind::kDots:
      if (!run.frontToBack) {
        if (sc.on)
          StampScaledDots(s, batch, sc, run.points, run.r, run.pen, run.brush, run.band);
        else
          StampDots(s, batch, run.points, run.r, run.pen, run.brush);
        break;
      }
      {
        FrontCover c = CoverOf(s, batch);
        const i64 r = run.r;
        const std::size_t n = run.points.size();
        InReportedBlocks(n, [&](std::size_t from, std::size_t to) {
          for (std::size_t k = n - from; k-- > n - to;)
            CoverEllipse(c, batch, Ellipse32(sc.Of(DotBox(run.points[k], r))), run.pen, run.brush,
                         run.band);
        });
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
  const double side = std::min(double(size) * scale_, double(std::max(devW_, devH_)));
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
  changes_ += centres.size();
  if (size == 0) return;
  std::size_t reaching = 0;
  for (const PixelPoint& p : centres) reaching += reaches(p);
  // Kept to be drawn when the pixels are asked for: a picture drawn again before then, as the
  // one not on view is at every key, costs only the copy of the dots that reach it. Drawn
  // front to back among themselves when they cover the bitmap many times over, as a zoomed
  // board's large pads do; else stamped one by one.
  Batch::Run& run = batch_->AddRun(Batch::Run::Kind::kDots, Argb(pen_.colour), Argb(brush_));
  run.r = r;
  run.band = Band();
  run.frontToBack =
      frontToBackAlways_ || double(reaching) * side * side > kStampedCover * double(devW_) * devH_;
  if (reaching == centres.size()) {
    run.points.assign(centres.begin(), centres.end());
  } else {
    // Room for the dots that reach and one more, where each one that does not is written and
    // then written over: a zoomed board's dots lie mostly beyond the bitmap, and a list of all of
    // them would first be cleared whole.
    run.points.resize(reaching + 1);
    std::size_t k = 0;
    for (const PixelPoint& p : centres) {
      run.points[k] = p;
      k += reaches(p);
    }
    run.points.resize(reaching);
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
  if (scale_ != 1) {
    ScaledLine(Surface(image_), Scaling{scale_, true}, x0, y0, x, y, Argb(pen_.colour), Band());
    return;
  }
  WalkLine(Surface(image_), x0, y0, x, y, Argb(pen_.colour), fastPaths_);
}

void PainterCanvas::LinesTo(std::span<const PixelPoint> points) {
  if (!fastPaths_) {
    Canvas::LinesTo(points);
    return;
  }
  changes_ += points.size();
  if (points.empty()) return;
  Batch::Run& run = batch_->AddRun(Batch::Run::Kind::kLines, Argb(pen_.colour), 0);
  run.band = Band();
  run.x0 = penX_;
  run.y0 = penY_;
  run.points.assign(points.begin(), points.end());
  penX_ = points.back().x;
  penY_ = points.back().y;
  if (batch_->RunAdded()) DrawBatch();
}

void PainterCanvas::DrawLater(std::shared_ptr<const LaterDrawing> later) {
  if (!Deferring()) {
    Canvas::DrawLater(std::move(later));
    return;
  }
  ++changes_;
  Batch::Run& run = batch_->AddRun(Batch::Run::Kind::kLater, 0, 0);
  run.later = std::move(later);
  run.laterPen = pen_;
  run.laterBrush = brush_;
  run.laterFont = font_;
}

void PainterCanvas::DrawLaterNow(const LaterDrawing& later, const Pen& pen, Rgb brush,
                                 const Font& font) {
  const Pen nowPen = pen_;
  const Rgb nowBrush = brush_;
  const Font nowFont = font_;
  const int x = penX_, y = penY_;
  pen_ = pen;
  brush_ = brush;
  font_ = font;
  later.Draw(*this);
  DrawBatch();
  pen_ = nowPen;
  brush_ = nowBrush;
  font_ = nowFont;
  penX_ = x;
  penY_ = y;
}

void PainterCanvas::DrawBatch() {
  ClearUpperVectorState();
  // Drawn from the shapes taken out: a drawing handed over among them collects its own anew.
  Shapes shapes = batch_->TakeShapes();
  DrawShapes(shapes);
  // Their room is kept for the next batch, which is about as large.
  batch_->Recycle(shapes);
  if (batch_->items.empty() && batch_->runs.empty())
    static_cast<Shapes&>(*batch_) = std::move(shapes);
}

bool PainterCanvas::DrawsAnew() const {
  return batch_ && batch_->anew;
}

void PainterCanvas::DrawOnto(std::uint32_t* bits, qsizetype bytesPerLine) {
  ClearUpperVectorState();
  QImage onto(reinterpret_cast<uchar*>(bits), devW_, devH_, bytesPerLine, QImage::Format_RGB32);
  onto.setDotsPerMeterX(kDotsPerMeter);
  onto.setDotsPerMeterY(kDotsPerMeter);
  Shapes shapes = batch_->TakeShapes();
  // Everything draws on image_: it stands for the other bitmap meanwhile.
  struct Swapped {
    QImage& a;
    QImage& b;
    Swapped(QImage& a, QImage& b) : a(a), b(b) { a.swap(b); }
    ~Swapped() { a.swap(b); }
  };
  {
    const Swapped swapped(image_, onto);
    DrawShapes(shapes);
  }
  // Kept for the bitmap itself; what the drawings handed over collected was drawn and let go.
  static_cast<Shapes&>(*batch_) = std::move(shapes);
}

void PainterCanvas::DrawShapes(const Shapes& shapes) {
  std::size_t first = 0;
  for (const Batch::Run& run : shapes.runs) {
    DrawItems(shapes, first, run.end, run.area);
    if (run.kind == Batch::Run::Kind::kLater)
      DrawLaterNow(*run.later, run.laterPen, run.laterBrush, run.laterFont);
    else
      DrawRun(Surface(image_), *batch_, run, Scaling{scale_, scale_ != 1});
    first = run.end;
  }
  DrawItems(shapes, first, shapes.items.size(), shapes.area);
}

void PainterCanvas::DrawItems(const Shapes& shapes, std::size_t first, std::size_t last,
                              double area) {
  if (first == last) return;
  Batch& b = *batch_;
  const Surface s(image_);
  using Kind = Batch::Kind;
  const auto itemText = [&](const Batch::Item& it) -> const TextPixels* {
    const Font& f = shapes.fonts[it.font];
    SelectTextFont(f.face, f.size);
    const TextPixels* t =
        Text(it.box.x1, it.box.y1, std::string_view(shapes.bytes).substr(it.offset, it.length));
    // The plain path draws nothing of a text whose box ends left of the bitmap.
    return t && it.box.x1 + t->wx > 0 ? t : nullptr;
  };

  const auto begin = shapes.items.begin() + std::ptrdiff_t(first);
  const auto end = shapes.items.begin() + std::ptrdiff_t(last);
  if (!frontToBackAlways_ && area <= kInOrderCover * double(devW_) * double(devH_)) {
    // Little overlap: in order, each shape as it comes.
    ShapeReports report;
    for (auto i = begin; i != end; ++i) {
      report();
      const Batch::Item& it = *i;
      const Box& x = it.box;
      switch (it.kind) {
        case Kind::kFill:
          s.Box(x.x1, x.y1, x.x2, x.y2, it.brush);
          break;
        case Kind::kRect:
          DrawRectangle(s, x, it.pen, it.brush, it.band);
          break;
        case Kind::kEllipse:
          DrawEllipseFast(s, b, x, it.pen, it.brush, it.band);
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
  ShapeReports report;
  for (auto i = std::make_reverse_iterator(end); i != std::make_reverse_iterator(begin); ++i) {
    report();
    const Batch::Item& it = *i;
    const Box& x = it.box;
    const std::uint32_t pen = it.pen, brush = it.brush;
    const i64 top = std::max<i64>(x.y1, 0), bottom = std::min<i64>(x.y2, devH_);
    const i64 band = it.band;
    switch (it.kind) {
      case Kind::kFill:
        for (i64 y = c.NextRow(top); y < bottom; y = c.NextRow(y + 1))
          c.Runs(y, x.x1, x.x2, [&](std::uint32_t* px, i64 from, i64 to) {
            FillPixels(px + from, to - from, brush);
          });
        break;
      case Kind::kRect:
        for (i64 y = c.NextRow(top); y < bottom; y = c.NextRow(y + 1)) {
          // A rim row is pen across.
          const bool rim = y < x.y1 + band || y >= x.y2 - band;
          const i64 b = rim ? x.x2 : x.x1 + band, e = rim ? x.x2 : x.x2 - band;
          c.Runs(y, x.x1, x.x2, [&](std::uint32_t* px, i64 from, i64 to) {
            FillRim(px, from, to, b, e, pen, brush);
          });
        }
        break;
      case Kind::kEllipse:
        CoverEllipse(c, b, x, pen, brush, band);
        break;
      case Kind::kText: {
        const Font& f = shapes.fonts[it.font];
        SelectTextFont(f.face, f.size);
        const std::string_view text = std::string_view(shapes.bytes).substr(it.offset, it.length);
        if (const GlyphSet& g = Glyphs(); g.usable && g.Composable(text)) {
          DrawComposed(c, b, g, x.x1, x.y1, text, textHeight_, devH_, pen, brush);
          break;
        }
        MeasureAdvances();
        MeasureInk();
        // Hidden whole: not laid out at all. Its rows are known from its bytes' ink; its
        // columns reckon with glyphs that reach well beyond their advances.
        int above = 0, below = 0;
        for (const char ch : text) {
          above = std::max(above, ink_->above[static_cast<unsigned char>(ch)]);
          below = std::max(below, ink_->below[static_cast<unsigned char>(ch)]);
        }
        const i64 mx = i64(textHeight_) + textMaxWidth_;
        const double reach = double(it.length) * (maxAdvance_ + 1) + double(mx);
        const i64 right = i64(std::min(double(x.x1) + reach, double(devW_)));
        if (c.Covered(x.x1 - mx, x.y1 - above, right, x.y1 + textHeight_ + below)) break;
        const TextPixels* t = itemText(it);
        if (!t) break;
        for (const TextPixels::Run& r : t->ink)
          c.Span(x.y1 + r.y, x.x1 + r.x1, x.x1 + r.x2, [&](i64) { return pen; });
        const i64 boxBottom = std::min<i64>(x.y1 + t->wy, devH_);
        for (i64 y = c.NextRow(std::max<i64>(x.y1, 0)); y < boxBottom; y = c.NextRow(y + 1))
          c.Span(y, x.x1, x.x1 + t->wx, [&](i64) { return brush; });
        break;
      }
    }
  }
}

}  // namespace zelmora
