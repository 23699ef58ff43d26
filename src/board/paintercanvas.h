#pragma once

#include <QFont>
#include <QImage>
#include <array>
#include <cstdint>
#include <string>

#include "board/canvas.h"

namespace zelmora {

// A picture kept as a bitmap. Rectangles, ellipses and lines are set pixel by pixel without
// antialiasing, clipped to the bitmap before any work, so that coordinates far outside it cost
// nothing; texts are drawn with QPainter at 96 dots per inch on the brush colour.
class PainterCanvas : public Canvas {
 public:
  PainterCanvas(int width, int height);

  const QImage& image() const { return image_; }
  // Counts the drawing calls, so that a control repaints only a picture that may have changed.
  std::uint64_t changes() const { return changes_; }
  // Off, every run and every shape is drawn one by one by the plain rasterizer: the pictures
  // that the fast paths are held against, pixel for pixel.
  void SetFastPaths(bool on) { fastPaths_ = on; }
  bool fastPaths() const { return fastPaths_; }

  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;

 private:
  // Rebuilds the QFont and its metrics only when the face or size change, as texts come in runs.
  void SelectTextFont();
  void MeasureAdvances();

  QImage image_;
  std::uint64_t changes_ = 0;
  bool fastPaths_ = true;
  int penX_ = 0, penY_ = 0;

  std::string textFace_;
  int textSize_ = 0;
  QFont textFont_;
  int textAscent_ = 0, textHeight_ = 0;
  // Per-byte advances, for finding the part of a long text that can reach the bitmap without
  // laying out the rest.
  bool advancesKnown_ = false;
  std::array<double, 256> advances_{};
  double maxAdvance_ = 0;
};

}  // namespace zelmora
