/*
 * Passes drawing calls straight on to a target canvas and logs them, so that the log can be played
 * back on another canvas. An operation goes to the target first and is then stored as an Op with
 * its pen, its brush and an index into the fonts. Texts, points, boxes and later drawings lie in
 * arrays of their own, which the Op refers to by offset and count. A fill of the whole picture
 * empties the log and starts it anew; running past the byte budget stops it until such a fill.
 */
#include "board/keptdrawing.h"

#include <algorithm>

#include "board/progress.h"
#include "board/recordingcanvas.h"

namespace zelmora {

namespace {
// What a picture may keep of its drawing: a board of a million pins takes about 25 MB for its
// base passes; a drawing beyond this (a label at each of a million pins) is not kept.
constexpr std::size_t kMaxKeptBytes = std::size_t(64) << 20;
}  // namespace

KeptDrawing::KeptDrawing(Canvas& target, int width, int height)
    : target_(target), width_(width), height_(height) {
  // Begins with the target's own state: Sync copies the other way before drawing, and would
  // otherwise put this canvas's defaults over what the target had set.
  CopyCanvasState(target, *this);
}

void KeptDrawing::Sync() {
  // The class overrides no setter of pen, brush or font, so the target gets them here, just before
  // an operation that draws.
  CopyCanvasState(*this, target_);
}

std::size_t KeptDrawing::Bytes() const {
  // Capacities, not sizes: room that Forget leaves reserved counts as well.
  return ops_.capacity() * sizeof(Op) + fonts_.capacity() * sizeof(Font) + bytes_.capacity() +
         points_.capacity() * sizeof(PixelPoint) + boxes_.capacity() * sizeof(PixelRect) +
         laters_.capacity() * sizeof(laters_[0]);
}

// Kept for the next drawing, which is about as large as the last.
void KeptDrawing::Forget() {
  ops_.clear();
  fonts_.clear();
  bytes_.clear();
  points_.clear();
  boxes_.clear();
  laters_.clear();
  // The pen's place outlives the operations that moved it: after MoveTo(10, 20) and a whole fill,
  // a LineTo still begins at (10, 20), so a replay must start there.
  startX_ = penX_;
  startY_ = penY_;
}

bool KeptDrawing::Room(std::size_t more) {
  if (!complete_) return false;
  // An Op and a Font are counted besides `more`, since Keep may add one of both.
  if (Bytes() + more + sizeof(Op) + sizeof(Font) <= kMaxKeptBytes) return true;
  // Let go of it all, the room it had too.
  ops_ = {};
  fonts_ = {};
  bytes_ = {};
  points_ = {};
  boxes_ = {};
  laters_ = {};
  complete_ = false;
  return false;
}

void KeptDrawing::Keep(Kind kind, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                       std::size_t first, std::size_t count) {
  // A caller that stored a text or points has asked for room already, but storing them may have
  // grown a capacity, so the sum is tested again.
  if (!Room(0)) return;
  // Compared with the last font alone: fonts A, A, B, A are stored as A, B, A, with the indexes 0,
  // 0, 1, 2.
  if (fonts_.empty() || fonts_.back() != font_) fonts_.push_back(font_);
  ops_.push_back({kind, pen_, brush_, std::uint32_t(fonts_.size() - 1), a, b, c, d, first, count});
}

void KeptDrawing::FillRect(int x1, int y1, int x2, int y2) {
  Sync();
  target_.FillRect(x1, y1, x2, y2);
  // Covered whole: nothing drawn before shows any more.
  if (std::min(x1, x2) <= 0 && std::min(y1, y2) <= 0 && std::max(x1, x2) >= width_ &&
      std::max(y1, y2) >= height_) {
    // The log is emptied before the Keep below, so the fill itself becomes its first operation. On
    // a picture of 800 by 600, corners (800, 600) and (0, 0) count as whole, while (0, 0) and
    // (799, 600) do not.
    Forget();
    complete_ = true;
  }
  Keep(Kind::kFill, x1, y1, x2, y2);
}

void KeptDrawing::MoveTo(int x, int y) {
  // Nothing is drawn, so no Sync is needed. The place is noted even while keeping is stopped, as
  // the next whole fill needs it.
  target_.MoveTo(x, y);
  penX_ = x;
  penY_ = y;
  Keep(Kind::kMove, x, y);
}

void KeptDrawing::LineTo(int x, int y) {
  Sync();
  target_.LineTo(x, y);
  penX_ = x;
  penY_ = y;
  Keep(Kind::kLine, x, y);
}

void KeptDrawing::Rectangle(int x1, int y1, int x2, int y2) {
  Sync();
  target_.Rectangle(x1, y1, x2, y2);
  Keep(Kind::kRect, x1, y1, x2, y2);
}

void KeptDrawing::Ellipse(int x1, int y1, int x2, int y2) {
  Sync();
  target_.Ellipse(x1, y1, x2, y2);
  Keep(Kind::kEllipse, x1, y1, x2, y2);
}

void KeptDrawing::TextOut(int x, int y, std::string_view text) {
  Sync();
  target_.TextOut(x, y, text);
  if (!Room(text.size())) return;
  const std::size_t first = bytes_.size();
  bytes_.append(text);
  Keep(Kind::kText, x, y, 0, 0, first, text.size());
}

void KeptDrawing::Dots(std::span<const PixelPoint> centres, std::int32_t r) {
  Sync();
  target_.Dots(centres, r);
  if (!Room(centres.size_bytes())) return;
  const std::size_t first = points_.size();
  points_.insert(points_.end(), centres.begin(), centres.end());
  Keep(Kind::kDots, r, 0, 0, 0, first, centres.size());
}

void KeptDrawing::Rectangles(std::span<const PixelRect> boxes) {
  Sync();
  target_.Rectangles(boxes);
  if (!Room(boxes.size_bytes())) return;
  const std::size_t first = boxes_.size();
  boxes_.insert(boxes_.end(), boxes.begin(), boxes.end());
  Keep(Kind::kRects, 0, 0, 0, 0, first, boxes.size());
}

void KeptDrawing::LinesTo(std::span<const PixelPoint> points) {
  Sync();
  target_.LinesTo(points);
  // An empty run has no last point and leaves the pen where it was.
  if (!points.empty()) {
    penX_ = points.back().x;
    penY_ = points.back().y;
  }
  if (!Room(points.size_bytes())) return;
  const std::size_t first = points_.size();
  points_.insert(points_.end(), points.begin(), points.end());
  Keep(Kind::kLines, 0, 0, 0, 0, first, points.size());
}

void KeptDrawing::DrawLater(std::shared_ptr<const LaterDrawing> later) {
  Sync();
  // Handed on as a copy, so that `later` still holds the drawing when it is moved into the log
  // below.
  target_.DrawLater(later);
  if (!Room(sizeof later)) return;
  laters_.push_back(std::move(later));
  Keep(Kind::kLater, 0, 0, 0, 0, laters_.size() - 1, 1);
}

void KeptDrawing::Replay(Canvas& to) const {
  to.MoveTo(startX_, startY_);
  ShapeReports report;
  for (const Op& op : ops_) {
    report();
    // State changes are not logged as operations of their own, so each Op sets all of its state
    // again.
    to.SetPen(op.pen.colour, op.pen.width);
    to.SetBrush(op.brush);
    const Font& f = fonts_[op.font];
    to.SetFont(f.face, f.size, f.colour);
    const std::span<const PixelPoint> points(
        points_.data() + op.first,
        op.kind == Kind::kDots || op.kind == Kind::kLines ? op.count : 0);
    switch (op.kind) {
      case Kind::kFill:
        to.FillRect(op.a, op.b, op.c, op.d);
        break;
      case Kind::kMove:
        to.MoveTo(op.a, op.b);
        break;
      case Kind::kLine:
        to.LineTo(op.a, op.b);
        break;
      case Kind::kRect:
        to.Rectangle(op.a, op.b, op.c, op.d);
        break;
      case Kind::kEllipse:
        to.Ellipse(op.a, op.b, op.c, op.d);
        break;
      case Kind::kText:
        to.TextOut(op.a, op.b, std::string_view(bytes_).substr(op.first, op.count));
        break;
      case Kind::kDots:
        to.Dots(points, op.a);
        break;
      case Kind::kRects:
        to.Rectangles(std::span<const PixelRect>(boxes_.data() + op.first, op.count));
        break;
      case Kind::kLines:
        to.LinesTo(points);
        break;
      case Kind::kLater:
        to.DrawLater(laters_[op.first]);
        break;
    }
  }
  // Leaves `to` with the state this canvas has now, which may have been set after the last kept
  // operation.
  to.SetPen(pen_.colour, pen_.width);
  to.SetBrush(brush_);
  to.SetFont(font_.face, font_.size, font_.colour);
}

}  // namespace zelmora
