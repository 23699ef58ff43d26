/*
 * Turns drawing calls into lines of text, and lets one stream of calls drive two pictures at once.
 * The recording canvas formats each operation with the pen, brush or font in force at that moment
 * and passes the line to its sink or its own list. The tee keeps its own drawing state and brings
 * both targets up to it before it forwards a call, so a colour or font set on the tee reaches them
 * only with the next operation.
 */
#include "board/recordingcanvas.h"

#include <cstdio>

namespace zelmora {

// The mask keeps the text at seven characters, which with the terminator just fill the buffer:
// 0x00ff80 gives "#00ff80".
std::string ColourHex(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(c & 0xffffff));
  return buf;
}

std::string JsonString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out.push_back('"');
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

RecordingCanvas::RecordingCanvas(std::string name, int width, int height, Sink sink)
    : name_(std::move(name)), width_(width), height_(height), sink_(std::move(sink)) {}

// With a sink set nothing is stored, so lines() stays empty.
void RecordingCanvas::Emit(std::string line) {
  if (sink_)
    sink_(line);
  else
    lines_.push_back(std::move(line));
}

namespace {
// Each number brings its own leading blank, so callers add none after the operation's name: {3,
// -4} gives " 3 -4".
std::string Ints(std::initializer_list<int> v) {
  std::string s;
  for (int i : v) {
    s.push_back(' ');
    s += std::to_string(i);
  }
  return s;
}
}  // namespace

void RecordingCanvas::FillRect(int x1, int y1, int x2, int y2) {
  Emit(name_ + " fill" + Ints({x1, y1, x2, y2}) + " " + ColourHex(brush_));
}
void RecordingCanvas::MoveTo(int x, int y) {
  Emit(name_ + " moveto" + Ints({x, y}));
}
void RecordingCanvas::LineTo(int x, int y) {
  Emit(name_ + " lineto" + Ints({x, y}) + " " + ColourHex(pen_.colour) + " " +
       std::to_string(pen_.width));
}
void RecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Emit(name_ + " rect" + Ints({x1, y1, x2, y2}) + " " + ColourHex(pen_.colour) + " " +
       std::to_string(pen_.width) + " " + ColourHex(brush_));
}
void RecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Emit(name_ + " ellipse" + Ints({x1, y1, x2, y2}) + " " + ColourHex(pen_.colour) + " " +
       std::to_string(pen_.width) + " " + ColourHex(brush_));
}
// Face and text are quoted because they may hold blanks or line breaks, which would otherwise
// split the fields or the line.
void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
  Emit(name_ + " text" + Ints({x, y}) + " " + ColourHex(font_.colour) + " " +
       std::to_string(font_.size) + " " + ColourHex(brush_) + " " + JsonString(font_.face) + " " +
       JsonString(text));
}

void CopyCanvasState(const Canvas& from, Canvas& to) {
  if (to.pen() != from.pen()) to.SetPen(from.pen().colour, from.pen().width);
  if (to.brush() != from.brush()) to.SetBrush(from.brush());
  // Only a change is copied: the face is a string, and the pictures copy before every operation.
  const Font& f = from.font();
  if (to.font() != f) to.SetFont(f.face, f.size, f.colour);
}

// Starting from the first picture's state keeps the first Sync from overwriting it with defaults;
// the second picture takes that state over at the same moment.
TeeCanvas::TeeCanvas(Canvas& first, Canvas& second) : first_(first), second_(second) {
  CopyCanvasState(first, *this);
}

void TeeCanvas::Sync() {
  CopyCanvasState(*this, first_);
  CopyCanvasState(*this, second_);
}

void TeeCanvas::FillRect(int x1, int y1, int x2, int y2) {
  Sync();
  first_.FillRect(x1, y1, x2, y2);
  second_.FillRect(x1, y1, x2, y2);
}
// The current point is no part of what Sync copies, so both pictures must get every move for later
// lines to start at the same place.
void TeeCanvas::MoveTo(int x, int y) {
  Sync();
  first_.MoveTo(x, y);
  second_.MoveTo(x, y);
}
void TeeCanvas::LineTo(int x, int y) {
  Sync();
  first_.LineTo(x, y);
  second_.LineTo(x, y);
}
void TeeCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Sync();
  first_.Rectangle(x1, y1, x2, y2);
  second_.Rectangle(x1, y1, x2, y2);
}
void TeeCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Sync();
  first_.Ellipse(x1, y1, x2, y2);
  second_.Ellipse(x1, y1, x2, y2);
}
void TeeCanvas::TextOut(int x, int y, std::string_view text) {
  Sync();
  first_.TextOut(x, y, text);
  second_.TextOut(x, y, text);
}

void TeeCanvas::Dots(std::span<const PixelPoint> centres, std::int32_t r) {
  Sync();
  first_.Dots(centres, r);
  second_.Dots(centres, r);
}
void TeeCanvas::Rectangles(std::span<const PixelRect> boxes) {
  Sync();
  first_.Rectangles(boxes);
  second_.Rectangles(boxes);
}
void TeeCanvas::LinesTo(std::span<const PixelPoint> points) {
  Sync();
  first_.LinesTo(points);
  second_.LinesTo(points);
}

}  // namespace zelmora
