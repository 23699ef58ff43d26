#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/canvas.h"
#include "print/pagegrid.h"

namespace zelmora {

// Takes a side's whole drawing once, in the grid's pixels, and keeps for each page the
// operations that reach its rectangle, in their order, each with its pen, brush and font: a
// board over many pages is read and drawn once, not once a page. A shape is kept for every page
// its box, widened by `reach` (how far ink goes past a box: a pen's half width), touches; a text
// for every page its box at most can (its bytes as wide as the font's size).
class PageBins : public Canvas {
 public:
  PageBins(const PageGrid& grid, std::int32_t reach);

  int Width() const override { return grid_.Width(); }
  int Height() const override { return grid_.Height(); }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  void Dots(std::span<const PixelPoint> centres, std::int32_t r) override;
  void Rectangles(std::span<const PixelRect> boxes) override;
  void LinesTo(std::span<const PixelPoint> points) override;

  // Draws what reaches page `page` (as PageGrid::Page counts) on `to`, in the grid's pixels.
  void Replay(std::int64_t page, Canvas& to) const;
  std::size_t Bytes() const;

 private:
  enum class Kind : std::uint8_t { kFill, kLine, kRect, kEllipse, kText, kDots, kRects };
  struct Op {
    Kind kind;
    std::uint32_t state;
    std::int32_t a, b, c, d;
    std::uint32_t first, count;  // of the bin's points, boxes or text bytes
  };
  struct Bin {
    std::vector<Op> ops;
    std::vector<PixelPoint> points;
    std::vector<PixelRect> boxes;
    std::string bytes;
  };
  struct State {
    Pen pen;
    Rgb brush;
    Font font;
  };
  // The state the next operation is drawn with, added when it changed.
  std::uint32_t Current();
  // Calls `f(bin)` for each page that the box [x1, x2] x [y1, y2] (corners included), widened
  // by the reach, touches.
  template <typename F>
  void ForPages(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, F&& f);
  void Keep(Kind kind, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
            std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

  PageGrid grid_;
  std::int32_t reach_;
  std::vector<Bin> bins_;
  std::vector<State> states_;
  std::int32_t penX_ = 0, penY_ = 0;
};

}  // namespace zelmora
