/*
 * Draws one side of the board for the pages by borrowing the viewer. Its state is set aside, its
 * view and pictures are pointed at the page, the passes of the current display mode run, and the
 * state is put back when the function is left. The state must therefore be kept before the first
 * change and given back after the last pass. What the passes draw for the other side, or for the
 * remaining pictures, goes to a canvas that drops it.
 */
#include "print/printedside.h"

#include <array>
#include <utility>

#include "board/basepasses.h"
#include "print/nailmarks.h"
#include "search/baseboard.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace zelmora {

namespace {

// A picture no one sees: the other side's passes, which the marks of some modes need for what
// they find there, draw into it.
class Unseen : public Canvas {
 public:
  // Takes the page canvas's size, so that a pass asking either side's picture for its size gets
  // the same answer.
  Unseen(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void Rectangle(int, int, int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void TextOut(int, int, std::string_view) override {}
  void Dots(std::span<const PixelPoint>, std::int32_t) override {}
  void Rectangles(std::span<const PixelRect>) override {}
  void LinesTo(std::span<const PixelPoint>) override {}

 private:
  int width_, height_;
};

// What drawing for the pages changes in the viewer, put back however the drawing ends.
class KeptViewer {
 public:
  explicit KeptViewer(Viewer& v)
      : v_(v),
        vs_(v.vs),
        shown_(v.Image1Visible),
        status_(v.status),
        answer_(v.answer),
        finds_(v.finds),
        nailNet_(v.nail.NailNet),
        nailLabel_(v.nail.NailLabel),
        pin_(v.pin),
        query_(v.query),
        magnifier_(v.magnifier),
        pictures_(v.pictures) {
    // The passes empty the lists before they fill them: the kept ones wait aside.
    std::swap(nailPins_, v.nail.NailPinList);
  }
  // Runs when a pass throws as well. The swap hands the kept pin lists back and takes those the
  // passes filled, which go with this object.
  ~KeptViewer() {
    v_.vs = vs_;
    v_.Image1Visible = shown_;
    v_.status = std::move(status_);
    v_.answer = std::move(answer_);
    v_.finds = finds_;
    v_.nail.NailNet = std::move(nailNet_);
    v_.nail.NailLabel = std::move(nailLabel_);
    std::swap(nailPins_, v_.nail.NailPinList);
    v_.pin = std::move(pin_);
    v_.query = std::move(query_);
    v_.magnifier = magnifier_;
    v_.pictures = pictures_;
  }
  KeptViewer(const KeptViewer&) = delete;
  KeptViewer& operator=(const KeptViewer&) = delete;

 private:
  // A reference, not a copy: the viewer must outlive this object.
  Viewer& v_;
  ViewState vs_;
  bool shown_;
  std::array<std::string, 3> status_;
  std::string answer_;
  SearchFinds finds_;
  std::array<std::string, 3> nailNet_, nailLabel_;
  std::array<TextList, 3> nailPins_;
  PinState pin_;
  QueryState query_;
  MagnifierWindow magnifier_;
  Pictures pictures_;
};

}  // namespace

void DrawPrintedSide(Viewer& v, SideKind kind, Canvas& canvas, const PrintedMarks& marks) {
  // Checked before anything is kept or changed, so a refusal leaves nothing to put back.
  RequireBoard(v);
  KeptViewer kept(v);
  const bool top = kind == SideKind::Top;
  Unseen unseen(canvas.Width(), canvas.Height());
  // The first two places are the top and bottom pictures: printing the bottom gives {&unseen,
  // &canvas, ...}.
  v.pictures = {top ? &canvas : &unseen, top ? &unseen : &canvas, &unseen, &unseen, &unseen};
  ViewState& vs = v.vs;
  // The scale serves both sides, but only the printed side gets new offsets. The other keeps those
  // of the screen, and its drawing is dropped anyway.
  vs.Scale = marks.map.scale;
  (top ? vs.TopOffsetX : vs.BottomOffsetX) = marks.map.offsetX;
  (top ? vs.TopOffsetY : vs.BottomOffsetY) = marks.map.offsetY;
  vs.DotRadius = marks.dotRadius;
  vs.BoxMargin = marks.boxMargin;
  // The part marks are drawn on the side on screen only.
  v.Image1Visible = top;
  // Taken after the view and the pictures are set, so that it is made from the page's values, not
  // the screen's.
  const Side side = v.SideOf(kind);
  switch (v.DisplayMode) {
    case DisplayMode::NailOverlay:
      DrawBase(side);
      ReplayNailOverlay(v);
      break;
    case DisplayMode::PinOverlay:
      DrawBase(side);
      MarkPin(v, kind, false);
      break;
    case DisplayMode::PartOverlay:
      ReplayPartOverlay(v);
      break;
    case DisplayMode::NetOverlay:
      DrawBase(side);
      MarkNet(v, kind);
      break;
    case DisplayMode::PointQuery:
      ReplayPointQuery(v);
      break;
    default:
      DrawBase(side);
      break;
  }
  // Last and outside the switch: the nails come in every mode and lie over its marks.
  DrawNailMarks(side, marks.nailArm, marks.nailSize);
}

}  // namespace zelmora
