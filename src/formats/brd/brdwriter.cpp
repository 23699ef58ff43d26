#include "formats/brd/brdwriter.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "formats/brd/boardreader.h"

namespace zelmora {

namespace {

// Written a piece at a time, so that a board of a million pins is never held whole as text.
class Out {
 public:
  explicit Out(const std::function<void(std::string_view)>& put) : put_(put) {}
  void Flush() {
    if (!text_.empty()) put_(text_);
    text_.clear();
  }
  void Number(double v) {
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // Far beyond any board, the exponent form reads back as well.
    text_.append(buf, ec == std::errc() ? end : std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
  void Point(double x, double y) {
    Number(x);
    text_.push_back(' ');
    Number(y);
    End();
  }
  void Box(const BoardBox& b) {
    for (const double v : {b.x1, b.x2, b.y1}) {
      Number(v);
      text_.push_back(' ');
    }
    Number(b.y2);
    End();
  }
  // A text as one line that reads back as it is, where the format can say it so.
  void Text(std::string_view text) {
    const std::size_t start = text_.size();
    for (const char c : text) {
      if (c == '\n') {
        text_.append("^J");
      } else if (c == '\r') {
        text_.append("^M");
      } else if (c == kBoardFileEnd) {
        text_.append("^Z");
      } else {
        text_.push_back(c);
      }
    }
    const std::string_view line = std::string_view(text_).substr(start);
    for (const std::string_view marker : {markers::kOutlineEnd, markers::kPartsEnd,
                                          markers::kPadsEnd, markers::kPinsEnd, markers::kNailsEnd})
      if (line == marker) text_.push_back(' ');
    End();
  }
  // Two number tokens as written, on one line.
  void Tokens(std::string_view x, std::string_view y) {
    text_.append(x).append(" ").append(y);
    End();
  }
  void Marker(std::string_view marker) {
    text_.append(marker);
    End();
  }

 private:
  void End() {
    text_.push_back('\n');
    if (text_.size() >= kPiece) Flush();
  }
  static constexpr std::size_t kPiece = std::size_t(1) << 16;
  const std::function<void(std::string_view)>& put_;
  std::string text_;
};

bool IsOneOne(const BoardPoint& p) {
  return p.x == 1 && p.y == 1;
}

// The outline, so that the pair's fit reads the same box and its drawing draws the same
// polyline: the drawing ends at the first point after the first whose x is 1, the fit at
// (1, 1).
void WriteOutline(const SideVersion& side, Out& out) {
  std::vector<BoardPoint> points;
  side.ForEachOutlineRun([&](const BoardPoint& p) { points.push_back(p); },
                         [&](std::span<const BoardPoint> run) {
                           points.insert(points.end(), run.begin(), run.end());
                           return true;
                         });
  BoardBox box{points[0].x, points[0].x, points[0].y, points[0].y};
  for (const BoardPoint& p : points)
    box = {std::min(box.x1, p.x), std::max(box.x2, p.x), std::min(box.y1, p.y),
           std::max(box.y2, p.y)};
  out.Point(points[0].x, points[0].y);
  bool drawingEnded = false, leftOut = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const BoardPoint& p = points[i];
    if (IsOneOne(p)) {
      leftOut = true;
      // The drawing still ends here: at a point of x = 1 that the fit goes on past.
      const double y = box.y1 != 1 ? box.y1 : box.y2;
      if (!drawingEnded && y != 1) out.Point(1, y);
      drawingEnded = true;
      continue;
    }
    drawingEnded = drawingEnded || p.x == 1;
    out.Point(p.x, p.y);
  }
  if (leftOut)
    for (const BoardPoint& corner : {BoardPoint{box.x1, box.y1}, BoardPoint{box.x2, box.y2},
                                     BoardPoint{box.x1, box.y2}, BoardPoint{box.x2, box.y1}})
      if (!IsOneOne(corner)) out.Point(corner.x, corner.y);
  out.Marker(markers::kOutlineEnd);
}

}  // namespace

void WritePairFile(const SideVersion& side, SideKind kind, std::string_view header,
                   const std::function<void(std::string_view)>& put) {
  Out out(put);
  out.Text(header);
  WriteOutline(side, out);
  side.ForEachPartRun([&](std::span<const PartRecord> parts) {
    for (const PartRecord& p : parts) {
      out.Text(p.name);
      out.Box(p.box);
    }
    return true;
  });
  out.Marker(markers::kPartsEnd);
  // The pad list's end, (3, 3), is said by the next double above 3 in x.
  constexpr double kAboveThree = 3.0000000000000004;
  side.ForEachPadRun([&](std::span<const BoardPoint> pads) {
    for (const BoardPoint& p : pads) out.Point(p.x == 3 && p.y == 3 ? kAboveThree : p.x, p.y);
    return true;
  });
  out.Marker(markers::kPadsEnd);
  side.ForEachPinAndFourthRun(
      [&](std::span<const PinRecord> pins, std::span<const std::string_view> fourths) {
        for (std::size_t i = 0; i < pins.size(); ++i) {
          out.Text(pins[i].name);
          out.Point(pins[i].x, pins[i].y);
          out.Text(pins[i].net);
          out.Text(fourths[i]);
        }
        return true;
      });
  out.Marker(markers::kPinsEnd);
  side.ForEachNailRun([&](std::span<const PlacedNail> nails) {
    for (const PlacedNail& n : nails) {
      out.Text(n.record.nail);
      out.Tokens(n.record.x, n.record.y);
      out.Text(n.record.net);
      out.Text(n.record.label);
    }
    return true;
  });
  // The bottom file's nails run on to its end.
  if (kind == SideKind::Top) out.Marker(markers::kNailsEnd);
  out.Flush();
}

}  // namespace zelmora
