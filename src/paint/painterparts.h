#pragma once

// What the bitmap canvas's shapes and texts share: the bitmap's pixels, boxes, the limits of
// what is kept, and the canvas's own kept state (its batch, stamps, glyphs and kept texts). For
// paintercanvas.cpp and paintertext.cpp only; the canvas itself knows these types by name.

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/canvas.h"
#include "paint/frontcover.h"

namespace zelmora {
namespace painter {

using i64 = std::int64_t;

// 96 dots per inch, so that point sizes give the pixel sizes the pictures were designed with.
constexpr int kDotsPerMeter = 3780;

// Texts up to this length are laid out whole; longer ones only around the bitmap.
constexpr std::size_t kLongText = 512;
// Characters kept beyond each visible end of a long text, for glyphs overhanging their advance.
constexpr std::size_t kTextSlack = 4;

// Texts whose scratch picture would exceed this are drawn only where the bitmap is, and not kept.
constexpr i64 kMaxTextScratch = i64(1) << 22;
// Kept text pixels and collected text bytes are let go beyond these.
constexpr std::size_t kMaxKeptTextBytes = std::size_t(32) << 20;
constexpr std::size_t kMaxBatchTextBytes = std::size_t(32) << 20;
constexpr std::size_t kMaxBatchItems = std::size_t(1) << 18;
// Runs kept for drawing later are drawn at once beyond this.
constexpr std::size_t kMaxRunBytes = std::size_t(64) << 20;

// The tallest font whose glyphs are drawn one by one to learn their ink and how they compose;
// taller ones (marks far into a zoom) keep the whole-text path and the widest margins.
constexpr int kMaxMeasuredTextHeight = 64;

// Single-byte text as Qt lays it out. Qt expands tabs to tab stops and cuts measurements at
// U+009C, the separator of its length variants; the desktop draws both as plain characters, so
// they are given the glyph of an ordinary control character, which also keeps each character's
// advance independent of what precedes it.
inline QString LatinText(const char* text, std::size_t size) {
  QString s = QString::fromLatin1(text, qsizetype(size));
  for (QChar& c : s) {
    if (c == u'\t' || c == u'\x9c') c = u'\x01';
  }
  return s;
}

constexpr std::uint32_t Argb(Rgb c) {
  return 0xff000000u | (c & 0xffffffu);
}

// n pixels of colour c from p. A loop of 32-bit stores is no vector loop at -O2: short runs are
// stored four pixels at a time, long ones (rows of boxes and fills) by the C library's fill of
// wide characters, which are 32 bits here and filled by the widest stores the processor has.
inline void FillPixels(std::uint32_t* p, i64 n, std::uint32_t c) {
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
  if (n >= 128) {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(c), std::size_t(n));
    return;
  }
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(c));
  for (; n >= 4; n -= 4, p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
  for (; n > 0; --n) *p++ = c;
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
    if (x1 < x2) FillPixels(bits + y * stride + x1, x2 - x1, c);
  }

  // [x1, x2) x [y1, y2), clipped.
  void Box(i64 x1, i64 y1, i64 x2, i64 y2, std::uint32_t c) const {
    x1 = std::max<i64>(x1, 0);
    x2 = std::min(x2, width);
    if (x1 >= x2) return;
    const i64 top = std::max<i64>(y1, 0), bottom = std::min(y2, height);
    for (i64 y = top; y < bottom; ++y) FillPixels(bits + y * stride + x1, x2 - x1, c);
  }
};

struct Box {
  i64 x1, y1, x2, y2;
  bool Empty() const { return x1 == x2 || y1 == y2; }
};

// From a picture's logical pixels to its bitmap's: each coordinate times the scale, rounded to
// the nearest (halves up), so that boxes that touch still touch. Identity at scale 1.
struct Scaling {
  double s = 1;
  bool on = false;
  i64 operator()(i64 v) const { return on ? Floor(double(v) * s + 0.5) : v; }
  // std::floor for the values a scaled coordinate takes (far below 2^63), without a call.
  static i64 Floor(double v) {
    const i64 t = i64(v);
    return t - (double(t) > v);
  }
  Box Of(const Box& b) const {
    return on ? Box{(*this)(b.x1), (*this)(b.y1), (*this)(b.x2), (*this)(b.y2)} : b;
  }
};

// Row y of an ellipse as columns [a, b) pen, [b, c) brush, [c, d) pen; all equal when the row is
// empty. The rim rule: a pixel is on the rim when a 4-neighbour is outside.
struct EllipseRow {
  i64 a = 0, b = 0, c = 0, d = 0;
};

struct InkReach {
  std::array<int, 256> above{}, below{};
};

struct Stamp {
  i64 w = 0, h = 0, band = 1;
  std::vector<EllipseRow> rows;
};

// What a text leaves on the bitmap: its background box and its ink, both relative to the text's
// top-left corner.
struct TextPixels {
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
struct GlyphSet {
  struct Image {
    // The ink's box, relative to the pen's whole pixel and the text's top, and its pixels.
    std::int32_t left = 0, top = 0, w = 0, h = 0;
    std::vector<std::uint8_t> bits;
    // The same pixels as runs along its rows, relative to the pen's whole pixel and the text's
    // top: a text is drawn a run at a time, not a pixel at a time.
    std::vector<TextPixels::Run> runs;
    // And as a mask a row: bit i of a row's `words` words is column left + i.
    std::int32_t words = 0;
    std::vector<std::uint64_t> mask;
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

// The shapes collected to be drawn: what a batch holds until it is drawn.
struct Shapes {
  enum class Kind : std::uint8_t { kFill, kRect, kEllipse, kText };
  struct Item {
    Box box;  // a text's corner is (x1, y1)
    std::uint32_t pen, brush;
    Kind kind;
    std::int32_t band = 1;  // the rim's width in the bitmap's pixels
    std::uint32_t font = 0, length = 0;
    std::size_t offset = 0;
  };
  std::vector<Item> items;
  std::string bytes;
  std::vector<Font> fonts;
  double area = 0;  // of the items since the last run

  // Runs of lines, boxes and stamped dots, and drawings handed over to be drawn later, kept to
  // be drawn in their place among the items: a run stands after the first `end` items, and those
  // since the run before it are drawn as a batch of their own, of `area`, as they would have been
  // had the run been drawn at once.
  struct Run {
    enum class Kind : std::uint8_t { kLines, kRects, kDots, kLater } kind;
    std::uint32_t pen = 0, brush = 0;
    std::int32_t r = 0;
    std::int32_t band = 1;
    bool frontToBack = false;  // dots that cover the bitmap many times over
    i64 x0 = 0, y0 = 0;        // the pen where a run of lines starts
    std::size_t end = 0;
    double area = 0;
    std::vector<PixelPoint> points;
    std::vector<PixelRect> boxes;
    // A drawing handed over, with the pen, brush and font it was handed over with.
    std::shared_ptr<const LaterDrawing> later;
    Pen laterPen;
    Rgb laterBrush = 0;
    Font laterFont;
  };
  std::vector<Run> runs;
  std::size_t runBytes = 0;
  // The first shape covers the bitmap: drawn, they leave the same pixels whatever it held.
  bool anew = false;

  void Clear() {
    items.clear();
    bytes.clear();
    fonts.clear();
    area = 0;
    runs.clear();
    runBytes = 0;
    anew = false;
  }
};

struct Batch : Shapes {
  // Takes the shapes out, leaving none.
  Shapes TakeShapes() {
    Shapes taken = std::move(static_cast<Shapes&>(*this));
    static_cast<Shapes&>(*this) = Shapes();
    return taken;
  }
  // The runs' lists of shapes drawn or dropped are kept for the next runs, which are about as
  // large: a redraw at each key would otherwise free megabytes and fault them in afresh.
  void Recycle(Shapes& s) {
    constexpr std::size_t kKept = 4;
    for (Run& run : s.runs) {
      if (run.points.capacity() > 0 && sparePoints.size() < kKept)
        sparePoints.push_back(std::move(run.points));
      if (run.boxes.capacity() > 0 && spareBoxes.size() < kKept)
        spareBoxes.push_back(std::move(run.boxes));
    }
    s.Clear();
  }
  void Clear() { Recycle(*this); }
  std::vector<std::vector<PixelPoint>> sparePoints;
  std::vector<std::vector<PixelRect>> spareBoxes;
  // A run of boxes' boxes that reach the bitmap, scaled, before the run is known to be kept.
  std::vector<PixelRect> reachingBoxes;

  Run& AddRun(Run::Kind kind, std::uint32_t pen, std::uint32_t brush) {
    Run& run = runs.emplace_back();
    if (kind == Run::Kind::kDots || kind == Run::Kind::kLines) {
      if (!sparePoints.empty()) {
        run.points = std::move(sparePoints.back());
        run.points.clear();
        sparePoints.pop_back();
      }
    } else if (kind == Run::Kind::kRects && !spareBoxes.empty()) {
      run.boxes = std::move(spareBoxes.back());
      run.boxes.clear();
      spareBoxes.pop_back();
    }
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
    return runBytes >= painter::kMaxRunBytes;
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
  // The rows of the bitmap that still show some of it, and its rows of ink that they hold, put
  // together from the glyphs' masks.
  std::vector<i64> openRows;
  std::vector<std::uint64_t> textRows;
  std::vector<std::uint8_t> textRowShown;

  const Stamp& StampFor(i64 w, i64 h, i64 band = 1);
};

}  // namespace painter

using painter::Batch;
using painter::Box;
using painter::EllipseRow;
using painter::GlyphSet;
using painter::i64;
using painter::Stamp;
using painter::TextPixels;

}  // namespace zelmora
