#pragma once

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "board/canvas.h"

namespace zelmora {

// The pictures' colours as they stand on paper: the black ground is the paper's white and the
// white marks are black; yellow, which white paper would hide, is a dark yellow.
Rgb PaperColour(Rgb screen);

// A picture drawn on paper with vectors, through a QPainter on a page (a PDF, a printer): the
// same operations as on the screen, a pixel being one dot of the page's device. Pen widths are a
// tenth of a millimetre a unit, font sizes points at 96 pixels an inch as on the pictures, and
// colours the paper's. Only the part `visible` of the picture (in its own pixels) is drawn, with
// its top-left corner at dot `at` of the device and nothing past its edges.
//
// Shapes come in their thousands (a million pads), and the page's device costs per call and per
// byte it writes, so runs of one kind with one pen, brush and font are drawn as one call: the
// fills of a run of boxes before their rims, and the backgrounds of a run of texts before their
// letters. The rims of a run of dots go before their insides, which on a PDF follow in groups
// that each hold whole the sets of discs that overlap: a group's insides are its rims' path
// again, which the PDF's compression finds for next to nothing.
class PageCanvas : public Canvas {
 public:
  PageCanvas(QPainter& painter, int resolution, PixelRect visible, QPoint at);
  ~PageCanvas() override;
  PageCanvas(const PageCanvas&) = delete;
  PageCanvas& operator=(const PageCanvas&) = delete;

  int Width() const override { return visible_.x2; }
  int Height() const override { return visible_.y2; }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  void Dots(std::span<const PixelPoint> centres, std::int32_t r) override;
  void Rectangles(std::span<const PixelRect> boxes) override;
  void LinesTo(std::span<const PixelPoint> points) override;

  // Draws what is held back; the destructor does too.
  void Flush();

  // The dots a pen `width` units wide takes on paper of `resolution` dots an inch.
  static double PenDots(int width, int resolution);

 private:
  enum class Batch { kNone, kLines, kDots, kRects, kTexts };
  // A font as the page draws it: its glyphs for each byte and their advances, in dots.
  struct PageFont {
    QRawFont raw;
    std::array<quint32, 256> glyph{};
    std::array<double, 256> advance{};
    double ascent = 0, height = 0;
  };
  // Starts a batch of `kind` in the current state, drawing the one held until now unless it is
  // of the same kind and state; `radius` belongs to a batch of dots.
  void Begin(Batch kind, double radius = 0);
  const PageFont& FontOf(const Font& f);
  // Whether the box [x1, x2] x [y1, y2] of the picture's pixels, widened by the pen, reaches the
  // visible part.
  bool Reaches(double x1, double y1, double x2, double y2) const;
  QPointF Dot(double x, double y) const { return {x - dx_, y - dy_}; }
  double PenWidth() const { return PenDots(pen_.width, resolution_); }
  void AddRect(double x1, double y1, double x2, double y2);
  // The held lines as one stroke of `pen`.
  void StrokeLines(const QPen& pen);
  // The held dots, rims then insides, pens `rim` and `inside` (none where the rim fills the dot).
  void DrawDots(const QPen& rim, const QPen* inside);
  // Puts the held dots in an order in which each set of dots whose discs overlap, one to the
  // next, comes together, and returns where its groups for a PDF end.
  std::vector<std::size_t> DotGroups();

  QPainter& painter_;
  int resolution_;
  PixelRect visible_;
  double dx_, dy_;  // a picture pixel's coordinates less these are the device's dots
  std::int32_t penX_ = 0, penY_ = 0;

  Batch batch_ = Batch::kNone;
  Pen batchPen_;
  Rgb batchBrush_ = 0;
  Font batchFont_;
  double batchRadius_ = 0;
  std::size_t batchSize_ = 0;
  std::vector<QLineF> lines_;
  bool linesJoin_ = false;  // some line of lines_ begins where the one before it ends
  std::vector<QPointF> points_;
  std::vector<QPointF> sorted_;
  std::vector<std::uint32_t> cellDots_, nextDot_, joined_, setOf_;
  std::vector<QRectF> rects_;
  QList<quint32> glyphs_;
  QList<QPointF> glyphPlaces_;
  const PageFont* batchPageFont_ = nullptr;
  std::map<std::pair<std::string, int>, PageFont> fonts_;
};

}  // namespace zelmora
