#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zelmora {

// 0xRRGGBB.
using Rgb = std::uint32_t;

namespace colours {
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xffffff;
inline constexpr Rgb kRed = 0xff0000;
inline constexpr Rgb kYellow = 0xffff00;
inline constexpr Rgb kOlive = 0x808000;
inline constexpr Rgb kGreen = 0x008000;
inline constexpr Rgb kAqua = 0x00ffff;
inline constexpr Rgb kMaroon = 0x800000;
inline constexpr Rgb kTeal = 0x008080;
// The title-bar colour of an active window in the classic desktop theme the pads were drawn
// with.
inline constexpr Rgb kActiveCaption = 0x0054e3;
inline constexpr Rgb kMoneyGreen = 0xc0dcc0;
}  // namespace colours

struct Pen {
  Rgb colour = colours::kBlack;
  int width = 1;
  bool operator==(const Pen&) const = default;
};

// A point and a box in a picture's pixels.
struct PixelPoint {
  std::int32_t x = 0, y = 0;
};
struct PixelRect {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Font {
  std::string face = "MS Sans Serif";
  int size = 8;  // points, at 96 dots per inch
  Rgb colour = colours::kBlack;
  bool operator==(const Font&) const = default;
};

class Canvas;

// Drawing that a picture may make when its pixels are needed, rather than when it is handed over:
// Draw(c) makes on c, from the pen, brush and font c had then, the calls the caller was to make
// then. It never moves the pen, and reads nothing that may change meanwhile (what it draws it
// holds itself).
class LaterDrawing {
 public:
  virtual ~LaterDrawing() = default;
  virtual void Draw(Canvas& c) const = 0;
};

// A drawing surface with the desktop's conventions: integer pixels, a rectangle's or ellipse's
// box includes its left and top edges and excludes its right and bottom ones, and line_to does
// not paint its end pixel. Pen, brush and font are the surface's own and keep their settings
// from one call to the next. Texts are single-byte, drawn with the brush behind them.
class Canvas {
 public:
  virtual ~Canvas() = default;

  void SetPen(Rgb colour, int width = 1) { pen_ = {colour, width}; }
  void SetPenColour(Rgb colour) { pen_.colour = colour; }
  void SetBrush(Rgb colour) { brush_ = colour; }
  void SetFont(std::string_view face, int size, Rgb colour) {
    font_.face.assign(face);
    font_.size = size;
    font_.colour = colour;
  }
  const Pen& pen() const { return pen_; }
  Rgb brush() const { return brush_; }
  const Font& font() const { return font_; }

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  virtual void TextOut(int x, int y, std::string_view text) = 0;

  // Runs of shapes, for passes that draw many of one kind. A run is exactly the calls it stands
  // for, in order, with the current pen and brush; a picture may draw it faster than shape by
  // shape, and a recording sees every call.
  // Ellipse(x - r, y - r, x + r, y + r) for each centre, the sums saturating.
  virtual void Dots(std::span<const PixelPoint> centres, std::int32_t r);
  // Rectangle(x1, y1, x2, y2) for each box.
  virtual void Rectangles(std::span<const PixelRect> boxes);
  // LineTo(x, y) for each point.
  virtual void LinesTo(std::span<const PixelPoint> points);
  // `later` drawn after what was drawn before it and before what is drawn after it. A picture
  // whose pixels are set only when they are asked for may draw it then, or never where it is
  // covered whole before; by default, and on a recording, which sees every call when it is made,
  // it is drawn now. Pen, brush and font are left as they were either way: the caller sets what
  // the drawing would have left them at.
  virtual void DrawLater(std::shared_ptr<const LaterDrawing> later);

 protected:
  Pen pen_;
  Rgb brush_ = colours::kWhite;
  Font font_;
};

}  // namespace zelmora
