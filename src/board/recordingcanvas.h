#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/canvas.h"

namespace zelmora {

// A picture that draws nothing and writes one line per drawing operation, in the form the
// scripted sessions' trace prints: "NAME op args...".
class RecordingCanvas : public Canvas {
 public:
  using Sink = std::function<void(const std::string&)>;
  // Without a sink the lines are kept in lines().
  RecordingCanvas(std::string name, int width, int height, Sink sink = {});

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;

  const std::vector<std::string>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  void Emit(std::string line);
  std::string name_;
  int width_, height_;
  Sink sink_;
  std::vector<std::string> lines_;
};

// Hands every operation to two pictures, each with this one's pen, brush and font: the painted
// picture and its trace see the same calls.
class TeeCanvas : public Canvas {
 public:
  TeeCanvas(Canvas& first, Canvas& second);
  int Width() const override { return first_.Width(); }
  int Height() const override { return first_.Height(); }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  // Runs go to both pictures as runs, so that each draws them its own fastest way.
  void Dots(std::span<const PixelPoint> centres, std::int32_t r) override;
  void Rectangles(std::span<const PixelRect> boxes) override;
  void LinesTo(std::span<const PixelPoint> points) override;

 private:
  void Sync();
  Canvas& first_;
  Canvas& second_;
};

// Copies pen, brush and font from one picture to another.
void CopyCanvasState(const Canvas& from, Canvas& to);

// "#rrggbb".
std::string ColourHex(Rgb c);
// A JSON string literal in which every byte stands for the code point of the same value;
// ASCII only, so nothing is lost on the way out.
std::string JsonString(std::string_view bytes);

}  // namespace zelmora
