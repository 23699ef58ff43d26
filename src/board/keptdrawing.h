#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/canvas.h"

namespace zelmora {

// Hands every operation on to a picture and keeps those since the picture was last filled
// whole, so that the same drawing can be made again on a picture of another size: a window
// resized shows what it showed, without a file read. Past a budget it stops keeping until the
// next whole fill, and says so.
class KeptDrawing : public Canvas {
 public:
  KeptDrawing(Canvas& target, int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  void Dots(std::span<const PixelPoint> centres, std::int32_t r) override;
  void Rectangles(std::span<const PixelRect> boxes) override;
  void LinesTo(std::span<const PixelPoint> points) override;
  // Kept as it is handed on, and handed on so again when replayed: no copy of what it draws.
  void DrawLater(std::shared_ptr<const LaterDrawing> later) override;

  // Whether every operation since the last whole fill (or since the start) is kept.
  bool complete() const { return complete_; }
  // Draws the kept operations on `to` in their order, each with its pen, brush and font, from
  // the pen's place where they start.
  void Replay(Canvas& to) const;
  std::size_t Bytes() const;

 private:
  enum class Kind : std::uint8_t {
    kFill,
    kMove,
    kLine,
    kRect,
    kEllipse,
    kText,
    kDots,
    kRects,
    kLines,
    kLater
  };
  struct Op {
    Kind kind;
    Pen pen;
    Rgb brush;
    std::uint32_t font;
    std::int32_t a, b, c, d;
    std::size_t first, count;  // of the texts' bytes, the points or the boxes
  };
  void Keep(Kind kind, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0,
            std::int32_t d = 0, std::size_t first = 0, std::size_t count = 0);
  void Forget();
  // Whether `more` bytes may be kept besides; when not, nothing is kept any more.
  bool Room(std::size_t more);
  void Sync();

  Canvas& target_;
  int width_, height_;
  bool complete_ = true;
  std::int32_t penX_ = 0, penY_ = 0;
  std::int32_t startX_ = 0, startY_ = 0;  // the pen where the kept drawing starts
  std::vector<Op> ops_;
  std::vector<Font> fonts_;
  std::string bytes_;
  std::vector<PixelPoint> points_;
  std::vector<PixelRect> boxes_;
  std::vector<std::shared_ptr<const LaterDrawing>> laters_;
};

}  // namespace zelmora
