#include "print/pagecanvas.h"

#include <QGlyphRun>
#include <algorithm>
#include <cmath>
#include <utility>

#include "paint/fontfamily.h"

namespace zelmora {

namespace {

// Draws what has been held back before it grows past this many shapes or letters.
constexpr std::size_t kMaxBatch = 1 << 16;

QColor PaperQColour(Rgb screen) {
  return QColor::fromRgb(0xff000000u | PaperColour(screen));
}

// Cuts the segment (x0, y0)-(x1, y1) to the box [left, right] x [top, bottom]; false when
// nothing of it lies inside (Liang and Barsky's clipping).
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top,
                 double right, double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

}  // namespace

Rgb PaperColour(Rgb screen) {
  switch (screen & 0xffffff) {
    case colours::kBlack:
      return colours::kWhite;
    case colours::kWhite:
      return colours::kBlack;
    case colours::kYellow:
      return 0xb08800;
    default:
      return screen & 0xffffff;
  }
}

double PageCanvas::PenDots(int width, int resolution) {
  return std::max(1, width) * resolution / 254.0;
}

PageCanvas::PageCanvas(QPainter& painter, int resolution, PixelRect visible, QPoint at)
    : painter_(painter),
      resolution_(resolution),
      visible_(visible),
      dx_(double(visible.x1) - at.x()),
      dy_(double(visible.y1) - at.y()) {
  painter_.save();
  painter_.setClipRect(
      QRectF(at, QSizeF(double(visible.x2) - visible.x1, double(visible.y2) - visible.y1)));
}

PageCanvas::~PageCanvas() {
  Flush();
  painter_.restore();
}

bool PageCanvas::Reaches(double x1, double y1, double x2, double y2) const {
  const double m = PenWidth() / 2 + 1;
  return std::max(x1, x2) >= visible_.x1 - m && std::min(x1, x2) <= visible_.x2 + m &&
         std::max(y1, y2) >= visible_.y1 - m && std::min(y1, y2) <= visible_.y2 + m;
}

void PageCanvas::Begin(Batch kind, double radius) {
  // Each kind draws with only part of the state: the rest may change within a batch.
  bool same = batch_ == kind && batchSize_ < kMaxBatch;
  if (same && (kind == Batch::kLines || kind == Batch::kDots || kind == Batch::kRects))
    same = batchPen_ == pen_;
  if (same && (kind == Batch::kDots || kind == Batch::kRects || kind == Batch::kTexts))
    same = batchBrush_ == brush_;
  if (same && kind == Batch::kDots) same = batchRadius_ == radius;
  if (same && kind == Batch::kTexts) same = batchFont_ == font_;
  if (same) return;
  Flush();
  batch_ = kind;
  batchPen_ = pen_;
  batchBrush_ = brush_;
  batchRadius_ = radius;
  if (kind == Batch::kTexts) {
    batchFont_ = font_;
    batchPageFont_ = &FontOf(font_);
  }
}

void PageCanvas::Flush() {
  const Batch batch = std::exchange(batch_, Batch::kNone);
  batchSize_ = 0;
  const double pen = PenDots(batchPen_.width, resolution_);
  switch (batch) {
    case Batch::kNone:
      return;
    case Batch::kLines:
      painter_.strokePath(path_, QPen(PaperQColour(batchPen_.colour), pen, Qt::SolidLine,
                                      Qt::FlatCap, Qt::RoundJoin));
      path_.clear();
      return;
    case Batch::kDots: {
      // A disc in the pen's colour, then the brush's inside it but for the rim.
      const double outer = 2 * batchRadius_, inner = outer - 2 * std::min(pen, batchRadius_);
      QPen disc(PaperQColour(batchPen_.colour), outer, Qt::SolidLine, Qt::RoundCap);
      painter_.setPen(disc);
      painter_.drawPoints(points_.data(), int(points_.size()));
      if (inner > 0) {
        disc.setColor(PaperQColour(batchBrush_));
        disc.setWidthF(inner);
        painter_.setPen(disc);
        painter_.drawPoints(points_.data(), int(points_.size()));
      }
      points_.clear();
      return;
    }
    case Batch::kRects:
      painter_.setPen(
          QPen(PaperQColour(batchPen_.colour), pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter_.setBrush(PaperQColour(batchBrush_));
      painter_.drawRects(rects_.data(), int(rects_.size()));
      rects_.clear();
      return;
    case Batch::kTexts: {
      painter_.setPen(Qt::NoPen);
      painter_.setBrush(PaperQColour(batchBrush_));
      painter_.drawRects(rects_.data(), int(rects_.size()));
      QGlyphRun run;
      run.setRawFont(batchPageFont_->raw);
      run.setGlyphIndexes(glyphs_);
      run.setPositions(glyphPlaces_);
      painter_.setPen(PaperQColour(batchFont_.colour));
      painter_.drawGlyphRun(QPointF(0, 0), run);
      rects_.clear();
      glyphs_.clear();
      glyphPlaces_.clear();
      return;
    }
  }
}

const PageCanvas::PageFont& PageCanvas::FontOf(const Font& f) {
  auto [it, added] = fonts_.try_emplace({f.face, f.size});
  PageFont& font = it->second;
  if (!added) return font;
  const QString face = QString::fromLatin1(f.face.data(), qsizetype(f.face.size()));
  QFont qfont = FaceFont(face.toStdString());
  // Desktop text output places each character at its own advance, with no kerning pairs.
  qfont.setKerning(false);
  font.raw = QRawFont::fromFont(qfont);
  // Points at 96 pixels an inch, a pixel being a dot.
  font.raw.setPixelSize(f.size * 96.0 / 72.0);
  QList<quint32> all(256);
  for (int c = 0; c < 256; ++c) {
    const QList<quint32> one = font.raw.glyphIndexesForString(QString(QChar(char16_t(c))));
    font.glyph[c] = all[c] = one.isEmpty() ? 0 : one.front();
  }
  const QList<QPointF> advances = font.raw.advancesForGlyphIndexes(all);
  for (int c = 0; c < 256 && c < advances.size(); ++c) font.advance[c] = advances[c].x();
  font.ascent = font.raw.ascent();
  font.height = font.raw.ascent() + font.raw.descent();
  return font;
}

void PageCanvas::FillRect(int x1, int y1, int x2, int y2) {
  Flush();
  const double left = std::max(std::min(x1, x2), visible_.x1);
  const double right = std::min(std::max(x1, x2), visible_.x2);
  const double top = std::max(std::min(y1, y2), visible_.y1);
  const double bottom = std::min(std::max(y1, y2), visible_.y2);
  if (left >= right || top >= bottom) return;
  painter_.fillRect(QRectF(Dot(left, top), Dot(right, bottom)), PaperQColour(brush_));
}

void PageCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void PageCanvas::LineTo(int x, int y) {
  double x0 = std::exchange(penX_, x), y0 = std::exchange(penY_, y), x1 = x, y1 = y;
  const double m = PenWidth() + 1;
  if (!ClipSegment(x0, y0, x1, y1, visible_.x1 - m, visible_.y1 - m, visible_.x2 + m,
                   visible_.y2 + m))
    return;
  Begin(Batch::kLines);
  const QPointF from = Dot(x0, y0), to = Dot(x1, y1);
  if (path_.isEmpty() || from != pathEnd_) path_.moveTo(from);
  path_.lineTo(to);
  pathEnd_ = to;
  ++batchSize_;
}

void PageCanvas::LinesTo(std::span<const PixelPoint> points) {
  for (const PixelPoint& p : points) LineTo(p.x, p.y);
}

void PageCanvas::AddRect(double x1, double y1, double x2, double y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // An empty box draws nothing; a box past the visible part is cut to what can show.
  if (x1 == x2 || y1 == y2 || !Reaches(x1, y1, x2, y2)) return;
  const double m = PenWidth() + 1;
  x1 = std::max(x1, visible_.x1 - m);
  y1 = std::max(y1, visible_.y1 - m);
  x2 = std::min(x2, visible_.x2 + m);
  y2 = std::min(y2, visible_.y2 + m);
  // The rim inside the box, as the pictures draw it.
  const double half = std::min({PenWidth() / 2, (x2 - x1) / 2, (y2 - y1) / 2});
  rects_.emplace_back(Dot(x1 + half, y1 + half), Dot(x2 - half, y2 - half));
  ++batchSize_;
}

void PageCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Begin(Batch::kRects);
  AddRect(x1, y1, x2, y2);
}

void PageCanvas::Rectangles(std::span<const PixelRect> boxes) {
  for (const PixelRect& b : boxes) {
    Begin(Batch::kRects);
    AddRect(b.x1, b.y1, b.x2, b.y2);
  }
}

void PageCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const double w = std::abs(double(x2) - x1), h = std::abs(double(y2) - y1);
  if (w == 0 || h == 0) return;
  const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
  if (!Reaches(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)) return;
  if (w == h) {
    Begin(Batch::kDots, w / 2);
    points_.push_back(Dot(cx, cy));
    ++batchSize_;
    return;
  }
  Flush();
  const double half = std::min({PenWidth() / 2, w / 2, h / 2});
  painter_.setPen(QPen(PaperQColour(pen_.colour), PenWidth()));
  painter_.setBrush(PaperQColour(brush_));
  painter_.drawEllipse(
      QRectF(Dot(cx - w / 2 + half, cy - h / 2 + half), Dot(cx + w / 2 - half, cy + h / 2 - half)));
}

void PageCanvas::Dots(std::span<const PixelPoint> centres, std::int32_t r) {
  if (r <= 0) return;
  for (const PixelPoint& p : centres) {
    const double x = p.x, y = p.y;
    if (!Reaches(x - r, y - r, x + r, y + r)) continue;
    Begin(Batch::kDots, r);
    points_.push_back(Dot(x, y));
    ++batchSize_;
  }
}

void PageCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty() || font_.size <= 0) return;
  Begin(Batch::kTexts);
  const PageFont& f = *batchPageFont_;
  if (!f.raw.isValid() || double(y) + f.height < visible_.y1 || y > visible_.y2) return;
  const auto advance = [&](std::size_t i) {
    return f.advance[static_cast<unsigned char>(text[i])];
  };
  // Only the letters that can show: those wholly left of the visible part are passed over, and
  // the text ends past its right edge.
  std::size_t i = 0;
  double at = x;
  while (i < text.size() && at + advance(i) < visible_.x1) at += advance(i++);
  const double start = at;
  // Each letter at a whole dot (a 1200th of an inch on a PDF): the page's device writes the
  // places as they are, and fractions of a dot would take most of their bytes.
  const double baseline = std::round(y + f.ascent);
  for (; i < text.size() && at <= visible_.x2; at += advance(i++)) {
    glyphs_.push_back(f.glyph[static_cast<unsigned char>(text[i])]);
    glyphPlaces_.push_back(Dot(std::round(at), baseline));
    ++batchSize_;
  }
  if (at > start) rects_.emplace_back(Dot(start, y), Dot(at, y + f.height));
}

}  // namespace zelmora
