#include "print/pagebins.h"

#include <algorithm>

#include "board/progress.h"

namespace zelmora {

namespace {

using i64 = std::int64_t;

i64 FloorDiv(i64 a, i64 b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The pages of one row or column of the grid that [lo, hi] touches.
std::pair<i64, i64> Span(i64 lo, i64 hi, i64 page, i64 step, i64 count) {
  return {std::max<i64>(0, FloorDiv(lo - page, step) + 1),
          std::min<i64>(count - 1, FloorDiv(hi, step))};
}

// How far a text can reach, in the pictures' pixels: a line of the font is within twice its size
// in points (a point is 4/3 of a pixel), and no byte is wider than that.
i64 TextHeight(const Font& f) {
  return i64(std::max(f.size, 0)) * 2 + 1;
}

// The bytes of a text that are kept: as many run for tens of metres at the smallest size a mark's
// text takes (4 points).
constexpr std::size_t kMaxTextBytes = std::size_t{1} << 16;

}  // namespace

PageBins::PageBins(const PageGrid& grid, std::int32_t reach)
    : grid_(grid), reach_(reach), bins_(std::size_t(grid.Pages())) {}

std::uint32_t PageBins::Current() {
  if (states_.empty() || states_.back().pen != pen_ || states_.back().brush != brush_ ||
      states_.back().font != font_)
    states_.push_back({pen_, brush_, font_});
  return std::uint32_t(states_.size() - 1);
}

template <typename F>
void PageBins::ForPages(i64 x1, i64 y1, i64 x2, i64 y2, F&& f) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const auto [c1, c2] = Span(x1 - reach_, x2 + reach_, grid_.width, grid_.StepX(), grid_.columns);
  const auto [r1, r2] = Span(y1 - reach_, y2 + reach_, grid_.height, grid_.StepY(), grid_.rows);
  for (i64 r = r1; r <= r2; ++r)
    for (i64 c = c1; c <= c2; ++c) f(bins_[std::size_t(r * grid_.columns + c)]);
}

void PageBins::Keep(Kind kind, i64 x1, i64 y1, i64 x2, i64 y2, std::int32_t a, std::int32_t b,
                    std::int32_t c, std::int32_t d) {
  const std::uint32_t state = Current();
  ForPages(x1, y1, x2, y2, [&](Bin& bin) { bin.ops.push_back({kind, state, a, b, c, d, 0, 0}); });
}

void PageBins::FillRect(int x1, int y1, int x2, int y2) {
  // Covered whole: nothing drawn before shows any more (a side's base is drawn again under a
  // found pin's marks).
  if (std::min(x1, x2) <= 0 && std::min(y1, y2) <= 0 && std::max(x1, x2) >= Width() &&
      std::max(y1, y2) >= Height())
    for (Bin& bin : bins_) {
      bin.ops.clear();
      bin.points.clear();
      bin.boxes.clear();
      bin.bytes.clear();
    }
  Keep(Kind::kFill, x1, y1, x2, y2, x1, y1, x2, y2);
}

void PageBins::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void PageBins::LineTo(int x, int y) {
  Keep(Kind::kLine, penX_, penY_, x, y, penX_, penY_, x, y);
  penX_ = x;
  penY_ = y;
}

void PageBins::Rectangle(int x1, int y1, int x2, int y2) {
  Keep(Kind::kRect, x1, y1, x2, y2, x1, y1, x2, y2);
}

void PageBins::Ellipse(int x1, int y1, int x2, int y2) {
  Keep(Kind::kEllipse, x1, y1, x2, y2, x1, y1, x2, y2);
}

void PageBins::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  text = text.substr(0, kMaxTextBytes);
  const std::uint32_t state = Current();
  const i64 height = TextHeight(font_);
  const i64 width = i64(text.size()) * height;
  ForPages(x, y, x + width, y + height, [&](Bin& bin) {
    bin.ops.push_back({Kind::kText, state, x, y, 0, 0, std::uint32_t(bin.bytes.size()),
                       std::uint32_t(text.size())});
    bin.bytes.append(text);
  });
}

void PageBins::Dots(std::span<const PixelPoint> centres, std::int32_t r) {
  const std::uint32_t state = Current();
  const i64 rad = std::max(r, 0);
  for (const PixelPoint& p : centres)
    ForPages(p.x - rad, p.y - rad, p.x + rad, p.y + rad, [&](Bin& bin) {
      // Continues the bin's last run where it is one of the same dots.
      if (bin.ops.empty() || bin.ops.back().kind != Kind::kDots || bin.ops.back().state != state ||
          bin.ops.back().a != r)
        bin.ops.push_back({Kind::kDots, state, r, 0, 0, 0, std::uint32_t(bin.points.size()), 0});
      bin.points.push_back(p);
      ++bin.ops.back().count;
    });
}

void PageBins::Rectangles(std::span<const PixelRect> boxes) {
  const std::uint32_t state = Current();
  for (const PixelRect& b : boxes)
    ForPages(b.x1, b.y1, b.x2, b.y2, [&](Bin& bin) {
      if (bin.ops.empty() || bin.ops.back().kind != Kind::kRects || bin.ops.back().state != state)
        bin.ops.push_back({Kind::kRects, state, 0, 0, 0, 0, std::uint32_t(bin.boxes.size()), 0});
      bin.boxes.push_back(b);
      ++bin.ops.back().count;
    });
}

void PageBins::LinesTo(std::span<const PixelPoint> points) {
  for (const PixelPoint& p : points) LineTo(p.x, p.y);
}

void PageBins::Replay(std::int64_t page, Canvas& to) const {
  const Bin& bin = bins_[std::size_t(page)];
  std::uint32_t state = UINT32_MAX;
  // Where the pen of `to` stands after the last line; a line that goes on from there needs no
  // move, as when it was drawn.
  bool penKnown = false;
  std::int32_t penX = 0, penY = 0;
  ShapeReports report;
  for (const Op& op : bin.ops) {
    report();
    if (op.state != state) {
      state = op.state;
      const State& s = states_[state];
      to.SetPen(s.pen.colour, s.pen.width);
      to.SetBrush(s.brush);
      if (to.font() != s.font) to.SetFont(s.font.face, s.font.size, s.font.colour);
    }
    switch (op.kind) {
      case Kind::kFill:
        to.FillRect(op.a, op.b, op.c, op.d);
        break;
      case Kind::kLine:
        if (!penKnown || penX != op.a || penY != op.b) to.MoveTo(op.a, op.b);
        to.LineTo(op.c, op.d);
        penKnown = true;
        penX = op.c;
        penY = op.d;
        break;
      case Kind::kRect:
        to.Rectangle(op.a, op.b, op.c, op.d);
        break;
      case Kind::kEllipse:
        to.Ellipse(op.a, op.b, op.c, op.d);
        break;
      case Kind::kText:
        to.TextOut(op.a, op.b, std::string_view(bin.bytes).substr(op.first, op.count));
        break;
      case Kind::kDots:
        to.Dots(std::span(bin.points).subspan(op.first, op.count), op.a);
        break;
      case Kind::kRects:
        to.Rectangles(std::span(bin.boxes).subspan(op.first, op.count));
        break;
    }
  }
}

std::size_t PageBins::Bytes() const {
  std::size_t n = bins_.capacity() * sizeof(Bin) + states_.capacity() * sizeof(State);
  for (const Bin& b : bins_)
    n += b.ops.capacity() * sizeof(Op) + b.points.capacity() * sizeof(PixelPoint) +
         b.boxes.capacity() * sizeof(PixelRect) + b.bytes.capacity();
  return n;
}

}  // namespace zelmora
