#pragma once

#include <QFont>
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/canvas.h"

namespace zelmora {

// The canvas's kept state (paint/painterparts.h).
namespace painter {
struct Batch;
struct Shapes;
struct GlyphSet;
struct InkReach;
struct TextPixels;
}  // namespace painter

// A picture kept as a bitmap. Rectangles, ellipses and lines are set pixel by pixel without
// antialiasing, clipped to the bitmap before any work, so that coordinates far outside it cost
// nothing; texts are drawn with QPainter at 96 dots per inch on the brush colour.
//
// With the fast paths on, boxes, ellipses, texts and runs of shapes are collected and drawn when
// something needs the pixels (image(), a single line, a change of the fast paths); a picture
// covered whole again before that drops what it had collected. A batch whose shapes cover the
// bitmap many times over is drawn front to back: each pixel is written once, by the last shape
// that covers it, and a shape already hidden whole costs no more than the test that says so.
class PainterCanvas : public Canvas {
 public:
  PainterCanvas(int width, int height);
  ~PainterCanvas() override;
  PainterCanvas(PainterCanvas&&) noexcept;
  PainterCanvas& operator=(PainterCanvas&&) noexcept;

  const QImage& image() const {
    Flush();
    return image_;
  }
  // Counts the drawing calls, so that a control repaints only a picture that may have changed.
  std::uint64_t changes() const { return changes_; }
  // Off, every run and every shape is drawn one by one by the plain rasterizer: the pictures
  // that the fast paths are held against, pixel for pixel.
  void SetFastPaths(bool on);
  bool fastPaths() const { return fastPaths_; }
  // For the fuzzers and tests: every run collected and every batch drawn front to back, however
  // little it covers, so that small pictures reach the paths that only big ones take.
  void SetFrontToBackAlways(bool on);

  // Draws for a bitmap `scale` times the logical size (rounded), every coordinate, pen width
  // (at least a pixel) and font size scaled; starts the bitmap white, and lets go of all that
  // was kept for the previous scale. At scale 1 the bitmap is the logical picture itself.
  void SetScale(double scale);
  double scale() const { return scale_; }
  // Covers the bitmap with `picture` stretched over it, smoothly.
  void DrawStretched(const QImage& picture);

  // The bitmap's size, nothing collected drawn for it.
  QSize BitmapSize() const { return image_.size(); }
  // Whether what is collected draws every pixel of the bitmap, whatever it held.
  bool DrawsAnew() const;
  // Where DrawsAnew(): draws what is collected onto another bitmap of this one's size, 32 bits a
  // pixel from `bits`, and keeps it collected, so that a picture drawn where it is shown draws
  // its own bitmap only when that is asked for.
  void DrawOnto(std::uint32_t* bits, qsizetype bytesPerLine);

  // The logical size; image() is the bitmap's.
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
  // Kept among the collected shapes, and drawn in their order when the pixels are needed.
  void DrawLater(std::shared_ptr<const LaterDrawing> later) override;

 private:
  // Rebuilds the QFont and its metrics only when the face or size change, as texts come in runs.
  void SelectTextFont(const std::string& face, int size);
  // The face, size and scale of the text font, as the kept measures and pixels are keyed by.
  const std::string& FontKey() const { return fontKey_; }
  void UpdateFontKey();
  void MeasureAdvances();
  void MeasureInk();
  // Draws what has been collected; const so that image() can be asked for at any time.
  void Flush() const;
  // Draws the kept runs and the items, in order, and lets them go.
  void DrawBatch();
  void DrawShapes(const painter::Shapes& shapes);
  // Items [first, last) of `shapes`, which cover `area`: in order, or front to back when they
  // overlap much.
  void DrawItems(const painter::Shapes& shapes, std::size_t first, std::size_t last, double area);
  // A drawing handed over, drawn now with the pen, brush and font it was handed over with, its
  // shapes collected and drawn on their own.
  void DrawLaterNow(const LaterDrawing& later, const Pen& pen, Rgb brush, const Font& font);
  // The pixels of a text drawn at (x, y), from the kept ones when the font and text repeat;
  // null when this font cannot be drawn that way.
  const painter::TextPixels* Text(std::int64_t x, std::int64_t y, std::string_view text);
  // The font's glyphs, each drawn once per 64th of a pixel, and whether texts may be put
  // together from them; built on first use.
  const painter::GlyphSet& Glyphs();
  bool CheckGlyphs(painter::GlyphSet& g);
  bool RenderGlyphs(painter::GlyphSet& g, int byte);
  bool ComposesAsDrawn(const painter::GlyphSet& g, std::string_view text);
  // Lets go of the shared glyphs of fonts no picture draws with any more.
  static void ReleaseUnusedGlyphs();
  bool Deferring() const;
  // The pen's width in the bitmap's pixels.
  std::int32_t Band() const;
  void TextAt(std::int64_t x, std::int64_t y, std::string_view text);
  void PlainTextOut(std::int64_t x, std::int64_t y, std::string_view text);

  QImage image_;
  int width_ = 0, height_ = 0;  // logical
  int devW_ = 0, devH_ = 0;     // the bitmap's
  double scale_ = 1;
  std::uint64_t changes_ = 0;
  bool fastPaths_ = true;
  bool frontToBackAlways_ = false;
  int penX_ = 0, penY_ = 0;

  std::string textFace_;
  int textSize_ = 0;
  std::string fontKey_;
  QFont textFont_;
  int textAscent_ = 0, textHeight_ = 0, textMaxWidth_ = 0;
  // Per-byte advances, for finding the part of a long text that can reach the bitmap without
  // laying out the rest.
  bool advancesKnown_ = false;
  std::array<double, 256> advances_{};
  double maxAdvance_ = 0;
  // How far each byte's ink reaches above and below the cell, as drawn: see MeasureInk.
  const painter::InkReach* ink_ = nullptr;
  std::shared_ptr<painter::GlyphSet> glyphs_;
  // Whether the text font is drawn in two colours, as the batch keeps it.
  const bool* twoColour_ = nullptr;

  std::unique_ptr<painter::Batch> batch_;
};

}  // namespace zelmora
