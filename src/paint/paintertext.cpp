#include <QColor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "paint/fontfamily.h"
#include "paint/paintercanvas.h"
#include "paint/painterparts.h"

namespace zelmora {

using namespace painter;

void PainterCanvas::SelectTextFont(const std::string& face, int size) {
  if (textSize_ == size && textFace_ == face) return;
  textFace_ = face;
  textSize_ = size;
  textFont_ = FaceFont(QString::fromLatin1(face.data(), qsizetype(face.size())).toStdString());
  if (scale_ == 1)
    textFont_.setPointSize(size);
  else
    textFont_.setPointSizeF(double(size) * scale_);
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
  twoColour_ = nullptr;
  UpdateFontKey();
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

namespace {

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
  QImage scratch = TextScratch(block * 255, textHeight_ + 2 * margin);
  for (const bool between : {false, true}) {
    scratch.fill(0xffffffffu);
    QPainter painter(&scratch);
    BlackPen(painter, textFont_);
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
    for (std::int32_t row = 0; row < im.h; ++row) {
      for (std::int32_t col = 0; col < im.w;) {
        if (!im.bits[std::size_t(row * im.w + col)]) {
          ++col;
          continue;
        }
        const std::int32_t start = col;
        while (col < im.w && im.bits[std::size_t(row * im.w + col)]) ++col;
        im.runs.push_back({im.top + row, im.left + start, im.left + col});
      }
    }
    im.words = (im.w + 63) / 64;
    im.mask.assign(std::size_t(im.h * im.words), 0);
    for (std::int32_t row = 0; row < im.h; ++row)
      for (std::int32_t col = 0; col < im.w; ++col)
        if (im.bits[std::size_t(row * im.w + col)])
          im.mask[std::size_t(row * im.words + col / 64)] |= std::uint64_t(1) << (col % 64);
    std::size_t k = first;
    while (k < g.images.size() &&
           !(g.images[k].left == im.left && g.images[k].top == im.top && g.images[k].w == im.w &&
             g.images[k].h == im.h && g.images[k].bits == im.bits))
      ++k;
    if (k == g.images.size()) {
      g.bytes += sizeof(im) + im.bits.size() + im.runs.size() * sizeof(TextPixels::Run) +
                 im.mask.size() * sizeof(std::uint64_t);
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
  std::unordered_map<std::string, std::shared_ptr<GlyphSet>> sets;
  std::size_t bytes = 0;
};

SharedGlyphs& GlyphCache() {
  static SharedGlyphs cache;
  return cache;
}

}  // namespace

const GlyphSet& PainterCanvas::Glyphs() {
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

void PainterCanvas::ReleaseUnusedGlyphs() {
  SharedGlyphs& cache = GlyphCache();
  for (auto it = cache.sets.begin(); it != cache.sets.end();) {
    if (it->second.use_count() > 1) {
      ++it;
      continue;
    }
    cache.bytes -= std::min(cache.bytes, it->second->bytes);
    it = cache.sets.erase(it);
  }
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
  const Scaling sc{scale_, scale_ != 1};
  TextAt(sc(x), sc(y), text);
}

void PainterCanvas::TextAt(i64 x, i64 y, std::string_view text) {
  ++changes_;
  if (!Deferring()) {
    PlainTextOut(x, y, text);
    return;
  }
  if (text.empty() || font_.size <= 0 || x >= devW_ || y >= devH_) return;
  SelectTextFont(font_.face, font_.size);
  if (i64(y) + textHeight_ <= 0) return;
  Batch& batch = *batch_;
  // Fonts drawn in more than two colours (antialiased despite the request) blend with what lies
  // beneath, so they are drawn at once.
  // Asked once per font of the batch, and remembered while the font stays: labels come by the
  // thousand in one font.
  if (!twoColour_) {
    const std::string& fontKey = FontKey();
    auto two = batch.twoColour.find(fontKey);
    if (two == batch.twoColour.end()) {
      std::string probe;
      for (int c = 1; c < 256; ++c) probe += char(c);
      batch.twoColour[fontKey] = true;
      const bool ok = Text(0, 0, probe) != nullptr;
      two = batch.twoColour.find(fontKey);
      two->second = ok;
    }
    twoColour_ = &two->second;
  }
  if (!*twoColour_) {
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
  const double reach = std::min<double>(double(kept.size()) * (maxAdvance_ + 1), devW_);
  batch.area += reach * textHeight_;
  batch.items.push_back(item);
  if (batch.items.size() >= kMaxBatchItems || batch.bytes.size() >= kMaxBatchTextBytes) DrawBatch();
}

void PainterCanvas::UpdateFontKey() {
  fontKey_ = textFace_ + '\0' + std::to_string(textSize_);
  if (scale_ != 1) fontKey_ += '@' + std::to_string(scale_);
}

// The plain text path: laid out and drawn with QPainter on the bitmap itself.
void PainterCanvas::PlainTextOut(i64 x, i64 y, std::string_view text) {
  if (image_.isNull() || text.empty() || font_.size <= 0) return;
  const i64 width = devW_, height = devH_;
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

void PainterCanvas::DrawStretched(const QImage& picture) {
  ++changes_;
  batch_->Clear();
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(QPoint(0, 0), image_.size()), picture);
}

// Drawn as the plain path would, on a white scratch picture in black, and read back as runs of
// ink. Drawing at a whole-pixel offset gives the same pixels, so a short text's pixels are kept
// for the next time its font and text repeat; one too large for that is drawn only where the
// bitmap is.
const TextPixels* PainterCanvas::Text(i64 x, i64 y, std::string_view text) {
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
  const bool keep = left >= -x && top >= -y && right <= i64(devW_) - x &&
                    bottom <= i64(devH_) - y && (right - left) * (bottom - top) <= kMaxTextScratch;
  if (!keep) {
    left = std::max(left, -x);
    right = std::min(right, i64(devW_) - x);
    top = std::max(top, -y);
    bottom = std::min(bottom, i64(devH_) - y);
  }
  TextPixels out;
  out.wx = wx;
  out.wy = textHeight_;
  if (left < right && top < bottom) {
    QImage scratch = TextScratch(right - left, bottom - top);
    QPainter painter(&scratch);
    BlackPen(painter, textFont_);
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

}  // namespace zelmora
