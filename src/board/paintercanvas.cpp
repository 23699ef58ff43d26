#include "board/paintercanvas.h"

#include <QColor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

}  // namespace

PainterCanvas::PainterCanvas(int width, int height)
    : image_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32) {
  image_.setDotsPerMeterX(kDotsPerMeter);
  image_.setDotsPerMeterY(kDotsPerMeter);
  image_.fill(Argb(colours::kWhite));
}

void PainterCanvas::FillRect(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Normalised(x1, y1, x2, y2);
  if (b.Empty()) return;
  Surface(image_).Box(b.x1, b.y1, b.x2, b.y2, Argb(brush_));
}

void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Normalised(x1, y1, x2, y2);
  if (b.Empty()) return;
  const Surface s(image_);
  const std::uint32_t pen = Argb(pen_.colour);
  s.Box(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, Argb(brush_));
  s.Span(b.y1, b.x1, b.x2, pen);
  s.Span(b.y2 - 1, b.x1, b.x2, pen);
  s.Box(b.x1, b.y1, b.x1 + 1, b.y2, pen);
  s.Box(b.x2 - 1, b.y1, b.x2, b.y2, pen);
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  ++changes_;
  const Box b = Normalised(x1, y1, x2, y2);
  if (b.Empty()) return;
  const Surface s(image_);
  const i64 top = std::max<i64>(b.y1, 0), bottom = std::min(b.y2, s.height);
  if (top >= bottom || b.x2 <= 0 || b.x1 >= s.width) return;
  const std::uint32_t pen = Argb(pen_.colour), brush = Argb(brush_);
  const EllipseRows rows(b);
  // A pixel is on the rim when a 4-neighbour is outside: the interior of a row is its span less
  // its end pixels, intersected with the spans of the rows above and below.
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
  const i64 x0 = penX_, y0 = penY_;
  penX_ = x;
  penY_ = y;
  const i64 dx = i64(x) - x0, dy = i64(y) - y0;
  if (dx == 0 && dy == 0) return;
  const Surface s(image_);
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const i64 major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const i64 dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  const i64 majorSize = xMajor ? s.width : s.height, minorSize = xMajor ? s.height : s.width;
  const i64 d = std::abs(dMajor), n = std::abs(dMinor);
  const i64 majorSign = dMajor > 0 ? 1 : -1, minorSign = dMinor >= 0 ? 1 : -1;

  i64 kLo = 0, kHi = d - 1;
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
  i64 q = i64(num / (2 * d)), rem = i64(num % (2 * d));
  const std::uint32_t pen = Argb(pen_.colour);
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

void PainterCanvas::SelectTextFont() {
  if (textSize_ == font_.size && textFace_ == font_.face) return;
  textFace_ = font_.face;
  textSize_ = font_.size;
  textFont_ = QFont(QString::fromLatin1(font_.face.data(), qsizetype(font_.face.size())));
  textFont_.setPointSize(font_.size);
  textFont_.setStyleStrategy(QFont::NoAntialias);
  // Desktop text output places each character at its own advance, with no kerning pairs.
  textFont_.setKerning(false);
  const QFontMetrics metrics(textFont_, &image_);
  textAscent_ = metrics.ascent();
  textHeight_ = metrics.height();
  advancesKnown_ = false;
}

void PainterCanvas::MeasureAdvances() {
  if (advancesKnown_) return;
  const QFontMetricsF metrics(textFont_, &image_);
  maxAdvance_ = 0;
  for (int c = 0; c < 256; ++c) {
    const char byte = char(c);
    advances_[c] = metrics.horizontalAdvance(LatinText(&byte, 1));
    maxAdvance_ = std::max(maxAdvance_, advances_[c]);
  }
  advancesKnown_ = true;
}

void PainterCanvas::TextOut(int x, int y, std::string_view text) {
  ++changes_;
  if (image_.isNull() || text.empty() || font_.size <= 0) return;
  const i64 width = Width(), height = Height();
  if (x >= width || y >= height) return;
  SelectTextFont();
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

}  // namespace zelmora
