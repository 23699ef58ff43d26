#include "print/pagecanvas.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "paint/fontfamily.h"

namespace zelmora {

namespace {

// Draws what has been held back before it grows past this many shapes or letters.
constexpr std::size_t kMaxBatch = 1 << 16;
// A group of dots no longer than this but for one part of overlapping discs: its rims' path
// stays within the reach of the PDF's compression (32 KB back) when its insides' path, the same
// bytes, follows.
constexpr std::size_t kMaxDotGroup = 256;
// The end of a dot's line on a PDF, which a round cap makes a disc: so near its start that the
// device writes the two alike (to nine digits), a line of no length, yet not so near that the
// path takes them for one point and drops the line (it compares them to a part in 10^12). Away
// from 0, not towards it, for the device writes -19.9999999 for a little over -20.
QPointF NoLengthEnd(QPointF p) {
  return {p.x(), p.y() == 0 ? 1e-10 : p.y() * (1 + 1e-10)};
}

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
      StrokeLines(
          QPen(PaperQColour(batchPen_.colour), pen, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
      return;
    case Batch::kDots: {
      // A disc in the pen's colour, then the brush's inside it but for the rim.
      const double outer = 2 * batchRadius_, inner = outer - 2 * std::min(pen, batchRadius_);
      const QPen rim(PaperQColour(batchPen_.colour), outer, Qt::SolidLine, Qt::RoundCap);
      const QPen inside(PaperQColour(batchBrush_), inner, Qt::SolidLine, Qt::RoundCap);
      DrawDots(rim, inner > 0 ? &inside : nullptr);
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

std::vector<std::size_t> PageCanvas::DotGroups() {
  // The rims and then the insides of a run of dots look the same whatever the order of the
  // dots, and so do those of a part of the run whose discs overlap none of the others'. The
  // dots are put by such parts, made by joining each dot to every earlier one nearer than a
  // diameter, found by the cells of that side round it.
  const std::size_t n = points_.size();
  std::size_t cells = 16;
  while (cells < 2 * n) cells *= 2;
  constexpr std::uint32_t kNone = UINT32_MAX;
  cellDots_.assign(cells, kNone);  // each cell's last dot, the others by nextDot_
  nextDot_.assign(n, kNone);
  joined_.resize(n);
  for (std::size_t i = 0; i < n; ++i) joined_[i] = std::uint32_t(i);
  const auto root = [&](std::uint32_t i) {
    while (joined_[i] != i) i = joined_[i] = joined_[joined_[i]];
    return i;
  };
  const double side = 2 * batchRadius_, apart = side * side;
  // A cell's dots by its key's slot; dots of other cells on that slot make the search longer,
  // not wrong.
  const auto slot = [&](std::int64_t cx, std::int64_t cy) {
    const std::uint64_t key = std::uint64_t(cx) * 0x9e3779b97f4a7c15u ^ std::uint64_t(cy);
    return std::size_t((key * 0xbf58476d1ce4e5b9u) >> 32) & (cells - 1);
  };
  // Past this many dots a cell is taken to overlap: joining more than needs be makes groups
  // larger, never different to see.
  constexpr int kLook = 16;
  for (std::size_t i = 0; i < n; ++i) {
    const QPointF p = points_[i];
    const std::int64_t cx = std::int64_t(std::floor(p.x() / side));
    const std::int64_t cy = std::int64_t(std::floor(p.y() / side));
    for (std::int64_t y = cy - 1; y <= cy + 1; ++y)
      for (std::int64_t x = cx - 1; x <= cx + 1; ++x) {
        int looked = 0;
        for (std::uint32_t d = cellDots_[slot(x, y)]; d != kNone; d = nextDot_[d]) {
          const QPointF q = points_[d];
          const double dx = p.x() - q.x(), dy = p.y() - q.y();
          if (++looked > kLook || dx * dx + dy * dy < apart)
            joined_[root(std::uint32_t(i))] = root(d);
          if (looked > kLook) break;
        }
      }
    std::uint32_t& last = cellDots_[slot(cx, cy)];
    nextDot_[i] = last;
    last = std::uint32_t(i);
  }
  // The parts in the order of their first dots, each whole, packed into groups.
  setOf_.assign(n, kNone);
  std::vector<std::uint32_t> sizes;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t& set = setOf_[root(std::uint32_t(i))];
    if (set == kNone) {
      set = std::uint32_t(sizes.size());
      sizes.push_back(0);
    }
    ++sizes[set];
  }
  std::vector<std::uint32_t> starts(sizes.size());
  std::vector<std::size_t> ends;
  std::size_t at = 0, group = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    starts[k] = std::uint32_t(at);
    if (at > group && at + sizes[k] > group + kMaxDotGroup) ends.push_back(group = at);
    at += sizes[k];
  }
  ends.push_back(n);
  sorted_.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    sorted_[starts[setOf_[root(std::uint32_t(i))]]++] = points_[i];
  points_.swap(sorted_);
  return ends;
}

void PageCanvas::DrawDots(const QPen& rim, const QPen* inside) {
  const QPaintEngine* engine = painter_.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Pdf) {
    painter_.setPen(rim);
    painter_.drawPoints(points_.data(), int(points_.size()));
    if (inside) {
      painter_.setPen(*inside);
      painter_.drawPoints(points_.data(), int(points_.size()));
    }
    return;
  }
  const QTransform kept = painter_.worldTransform();
  QPainterPath path;
  std::size_t begin = 0;
  for (const std::size_t end : DotGroups()) {
    // Each disc a line of no length from the group's first centre, whose place the device
    // writes once: the numbers are short, and those of the insides' path are the rims' again.
    const QPointF origin = points_[begin];
    path.clear();
    for (std::size_t i = begin; i < end; ++i) {
      const QPointF p = points_[i] - origin;
      path.moveTo(p);
      path.lineTo(NoLengthEnd(p));
    }
    painter_.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * kept);
    painter_.strokePath(path, rim);
    if (inside) painter_.strokePath(path, *inside);
    begin = end;
  }
  painter_.setWorldTransform(kept);
}

void PageCanvas::StrokeLines(const QPen& pen) {
  QPainterPath path;
  if (linesJoin_) {
    // A line from where the last ended goes on from it, joined.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (i == 0 || lines_[i].p1() != lines_[i - 1].p2()) path.moveTo(lines_[i].p1());
      path.lineTo(lines_[i].p2());
    }
  } else {
    // Lines apart are one stroke whatever their order: the level ones by row, then the upright
    // ones by column (a nail's cross is one of each), whose numbers then repeat for the PDF's
    // compression to find.
    const auto key = [](const QLineF& l) {
      const bool level = l.y1() == l.y2(), upright = l.x1() == l.x2();
      return std::tuple(level     ? 0
                        : upright ? 1
                                  : 2,
                        level ? l.y1() : l.x1(), level ? l.x1() : l.y1());
    };
    std::stable_sort(lines_.begin(), lines_.end(),
                     [&](const QLineF& a, const QLineF& b) { return key(a) < key(b); });
    for (const QLineF& l : lines_) {
      path.moveTo(l.p1());
      path.lineTo(l.p2());
    }
  }
  painter_.strokePath(path, pen);
  lines_.clear();
  linesJoin_ = false;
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
  linesJoin_ = linesJoin_ || (!lines_.empty() && from == lines_.back().p2());
  lines_.emplace_back(from, to);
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
