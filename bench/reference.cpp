/*
 * Draws a two-sided board from its two text files onto QImages and marks search results over it. A
 * pass opens its own TextFile, skips to a marker line such as "3 3 3 3" and reads records up to
 * the next marker, so passes meet only in the RefViewer: its view numbers, its search texts and
 * the names one pass leaves for a later one. SideOf copies the view numbers into a RefSide, so it
 * has to be called after they change. Base drawing comes before marks because Outline blackens the
 * picture. RefFitAndDraw must run first, as it sets the scale, and DisplayMode then tells
 * RefRedrawView which overlay to replay.
 */
#include "bench/reference.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "board/viewstate.h"

namespace zelmora::bench {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// Folds only ASCII letters, so other bytes must match exactly whatever the locale.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i], d = b[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    if (c != d) return false;
  }
  return true;
}

// The run-time library's text file: read a line, read a number (skipping blanks and line
// ends), skip the rest of the line; the end of the file reads as empty lines and zeros.
class TextFile {
 public:
  // Binary mode leaves the carriage returns in the data on every platform; Fetch strips them.
  explicit TextFile(const std::string& path) : in_(path, std::ios::binary) {
    if (!in_) throw std::runtime_error("File not found");
  }

  bool Eof() {
    // Blanks left on a half-read line still count as data, so a loop on Eof may run once more and
    // read only zeros or an empty rest.
    if (has_ && pos_ < line_.size()) return false;
    return in_.peek() == std::ifstream::traits_type::eof();
  }

  // After ReadNumber this returns what is left of the same line: with two numbers read from "10 20
  // abc" it gives " abc". That is why record loops call SkipRestOfLine before reading the next
  // name.
  std::string ReadLine() {
    if (!has_ && !Fetch()) return {};
    has_ = false;
    return line_.substr(pos_);
  }

  // Goes on over line ends until it finds a token, so a record's numbers may be spread over
  // several lines.
  double ReadNumber() {
    for (;;) {
      if (!has_ && !Fetch()) return 0;
      while (pos_ < line_.size() && static_cast<unsigned char>(line_[pos_]) <= ' ') ++pos_;
      if (pos_ < line_.size()) break;
      has_ = false;
    }
    std::size_t end = pos_;
    // A token is cut at 64 characters; the remainder stays on the line and is read as the next
    // number.
    while (end < line_.size() && static_cast<unsigned char>(line_[end]) > ' ' && end - pos_ < 64)
      ++end;
    const std::string token = line_.substr(pos_, end - pos_);
    pos_ = end;
    char* stop = nullptr;
    const double v = std::strtod(token.c_str(), &stop);
    // The whole token has to be a number: "12" passes, "12a" throws.
    if (stop != token.c_str() + token.size()) throw std::runtime_error("Invalid numeric input");
    return v;
  }

  void SkipRestOfLine() {
    if (!has_) Fetch();
    has_ = false;
  }

  // Consumes the marker, so the next read is the section's first record. Without the marker it
  // stops at the end of the file, and the caller's loop on Eof then does nothing.
  void SkipTo(const char* marker) {
    while (!Eof())
      if (ReadLine() == marker) return;
  }

 private:
  // Overwrites the held line, so it is called only when has_ is false.
  bool Fetch() {
    if (!std::getline(in_, line_)) return false;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    pos_ = 0;
    has_ = true;
    return true;
  }

  std::ifstream in_;
  std::string line_;
  std::size_t pos_ = 0;
  // True while line_ holds a line not yet given up; pos_ has a meaning only then.
  bool has_ = false;
};

const QColor kRed(255, 0, 0), kOlive(128, 128, 0), kWhite(255, 255, 255), kYellow(255, 255, 0),
    kCaption(0x00, 0x54, 0xe3);

// One side's file, target pictures and view numbers, copied at the time of the call. The image
// pointers lead into the RefViewer, which must outlive it.
struct RefSide {
  bool top;
  std::string path;
  QImage* image;
  QImage* strip;
  int scale, ox, oy, margin, dot;

  int X(double x) const { return Round(x * scale + ox); }
  // The top side is mirrored, with larger y higher on the picture. With scale 40 and offset 245, y
  // = 2 lands on 165 for the top and on 325 for the bottom.
  int Y(double y) const { return Round((top ? -y : y) * scale + oy); }
  // The unrounded positions serve the hit test in RefQueryPoint, which compares before rounding.
  double SX(double x) const { return x * scale + ox; }
  double SY(double y) const { return (top ? -y : y) * scale + oy; }
};

// Both sides share Image3 as their strip, so drawing either outline clears it.
RefSide SideOf(RefViewer& v, bool top) {
  return top ? RefSide{true,          v.BoardFile,     &v.Image1,       &v.Image3,
                       v.vs.Scale,    v.vs.TopOffsetX, v.vs.TopOffsetY, v.vs.BoxMargin,
                       v.vs.DotRadius}
             : RefSide{false,         v.BottomFile,       &v.Image2,          &v.Image3,
                       v.vs.Scale,    v.vs.BottomOffsetX, v.vs.BottomOffsetY, v.vs.BoxMargin,
                       v.vs.DotRadius};
}

// The caller sets the magnifier offsets first, since they are copied here. Marks grow with the
// larger scale.
RefSide MagnifierOf(RefViewer& v, bool top) {
  RefSide s = SideOf(v, top);
  s.image = top ? &v.Form8Image1 : &v.Form8Image2;
  // Tells Outline to leave the main view's strip alone.
  s.strip = nullptr;
  s.scale = v.vs.Scale + 100;
  s.ox = v.vs.MagnifierOffsetX;
  s.oy = v.vs.MagnifierOffsetY;
  s.margin = v.vs.BoxMargin + 4;
  s.dot = v.vs.DotRadius + 2;
  return s;
}

// The desktop's boxes leave out their right and bottom edges; Qt's stroked boxes include them.
void Rect(QPainter& p, int x1, int y1, int x2, int y2) {
  // A one-pixel pen covers one pixel more than the width given: x1 = 10 and x2 = 20 pass a width
  // of 9 and paint columns 10 to 19. Empty or reversed boxes draw nothing.
  if (x2 > x1 && y2 > y1) p.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}
void Circle(QPainter& p, int x, int y, int r) {
  // Radius 3 at x = 10 paints columns 7 to 12. Radius 0, which a small scale can give, draws
  // nothing.
  if (r > 0) p.drawEllipse(x - r, y - r, 2 * r - 1, 2 * r - 1);
}
void Pen(QPainter& p, const QColor& c) {
  p.setPen(QPen(c, 1));
  // Shapes are filled black and so hide what was drawn beneath them, which makes the order of the
  // passes visible.
  p.setBrush(Qt::black);
}
// Takes the upper left corner, while drawText wants the baseline, hence the ascent. It changes the
// painter's pen, so callers set Pen again before the next shape.
void Text(QPainter& p, int x, int y, const std::string& s, int size, const QColor& c) {
  QFont f("Times New Roman");
  f.setPointSize(size > 0 ? size : 1);
  p.setFont(f);
  p.setPen(c);
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(Qt::black);
  p.drawText(x, y + p.fontMetrics().ascent(),
             QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())));
}
// Four plain lines without a fill, so the pads and marks inside the frame stay visible, unlike
// with Rect.
void Frame(QPainter& p, int left, int upper, int right, int lower) {
  p.setPen(QPen(kWhite, 1));
  p.drawLine(left, upper, right, upper);
  p.drawLine(right, upper, right, lower);
  p.drawLine(right, lower, left, lower);
  p.drawLine(left, lower, left, upper);
}

// ---- base passes

void Outline(const RefSide& s) {
  QPainter p(s.image);
  // Wipes all earlier marks too, so this pass has to come before the others on the same picture.
  p.fillRect(s.image->rect(), Qt::black);
  if (s.strip) {
    QPainter q(s.strip);
    q.fillRect(s.strip->rect(), Qt::black);
  }
  TextFile f(s.path);
  f.ReadLine();
  // The first point only starts the path; each later one is joined to the point before it.
  double x = f.ReadNumber(), y = f.ReadNumber();
  f.SkipRestOfLine();
  Pen(p, kRed);
  int cx = s.X(x), cy = s.Y(y);
  while (!f.Eof()) {
    x = f.ReadNumber();
    y = f.ReadNumber();
    f.SkipRestOfLine();
    if (x == 1) break;
    const int nx = s.X(x), ny = s.Y(y);
    p.drawLine(cx, cy, nx, ny);
    cx = nx;
    cy = ny;
  }
}

void Boxes(const RefSide& s) {
  QPainter p(s.image);
  Pen(p, kOlive);
  TextFile f(s.path);
  f.SkipTo("1 1 1 1");
  while (!f.Eof()) {
    // The name line is needed here only to recognise the end marker.
    if (f.ReadLine() == "2 2 2 2") break;
    // The file gives both x values before both y values, and the declarators read them in that
    // order.
    const double x1 = f.ReadNumber(), x2 = f.ReadNumber(), y1 = f.ReadNumber(), y2 = f.ReadNumber();
    f.SkipRestOfLine();
    const int m = s.margin;
    // Rect needs the smaller pixel row first. The top side negates y, so y2, the larger value, is
    // its upper edge; the bottom side takes y1.
    if (s.top)
      Rect(p, s.X(x1) - m, s.Y(y2) - m, s.X(x2) + m, s.Y(y1) + m);
    else
      Rect(p, s.X(x1) - m, s.Y(y1) - m, s.X(x2) + m, s.Y(y2) + m);
  }
}

void Pads(const RefSide& s) {
  QPainter p(s.image);
  Pen(p, kCaption);
  TextFile f(s.path);
  f.SkipTo("2 2 2 2");
  while (!f.Eof()) {
    const double x = f.ReadNumber(), y = f.ReadNumber();
    f.SkipRestOfLine();
    // Pads have no name line, so the end marker "3 3 3 3" turns up as a pair of numbers.
    if (x == 3 && y == 3) break;
    Circle(p, s.X(x), s.Y(y), s.dot);
  }
}

void Base(const RefSide& s) {
  Outline(s);
  Boxes(s);
  Pads(s);
}

// Interleaves the sides, but each picture still gets outline, boxes and pads in that order, as
// Base does.
void BothSides(RefViewer& v) {
  const RefSide top = SideOf(v, true), bottom = SideOf(v, false);
  Outline(top);
  Outline(bottom);
  Boxes(top);
  Boxes(bottom);
  Pads(top);
  Pads(bottom);
}

// ---- nails

constexpr const char* kNailsEnd = "5 5 5 5";

// Finds each nail text after "4 4 4 4" by exact match, then reads its position, net and label from
// the lines that follow. The net it leaves in NailNet is what MarkNailNetPins looks for.
void MarkNails(RefViewer& v, bool top, bool search) {
  v.status = {};
  for (int k = 0; k < 3; ++k) {
    const std::string& text = v.nailTexts[k];
    if (text.empty()) continue;
    const RefSide s = SideOf(v, top);
    TextFile f(s.path);
    f.SkipTo("4 4 4 4");
    v.NailLabel[k].clear();
    // Only the top pass clears the net, so the bottom pass can still mark the pins of a net found
    // on top.
    if (top) v.NailNet[k].clear();
    bool found = false;
    while (!f.Eof()) {
      const std::string line = f.ReadLine();
      if (line == text) {
        found = true;
        break;
      }
      if (top && line == kNailsEnd) break;
    }
    if (!found) continue;
    const double x = f.ReadNumber(), y = f.ReadNumber();
    f.SkipRestOfLine();
    const std::string net = f.ReadLine();
    QPainter p(s.image);
    const int rx = s.X(x), ry = s.Y(y);
    Pen(p, kWhite);
    Circle(p, rx, ry, s.dot);
    v.NailNet[k] = net;
    const std::string label = f.ReadLine().substr(0, 20);
    Text(p, rx - s.dot + s.margin, ry - s.dot - s.margin, label, s.margin + 4, kRed);
    v.NailLabel[k] = label + " ";
    // The side with a hit is brought to the front; the bottom pass runs later and wins if both
    // have one.
    if (search) v.Image1Visible = top;
  }
}

// Pin records are a name, a line with x and y, a net and one more line that is skipped. MarkNails
// must have filled NailNet before.
void MarkNailNetPins(RefViewer& v, bool top, bool search) {
  static const QColor kRims[3] = {kRed, kYellow, kWhite};
  for (int k = 0; k < 3; ++k) {
    if (v.nailTexts[k].empty()) continue;
    const RefSide s = SideOf(v, top);
    // The bottom pass adds to the list the top pass began, so the top has to run first.
    if (top) v.NailPinList[k].clear();
    TextFile f(s.path);
    f.SkipTo("3 3 3 3");
    QPainter p(s.image);
    const QColor rim = search && top ? kRims[k] : kWhite;
    while (!f.Eof()) {
      const std::string name = f.ReadLine();
      if (name == "4 4 4 4") break;
      const double x = f.ReadNumber(), y = f.ReadNumber();
      f.SkipRestOfLine();
      const std::string net = f.ReadLine();
      f.ReadLine();
      if (!SameNoCase(net, v.NailNet[k])) continue;
      const int rx = s.X(x), ry = s.Y(y);
      // Set anew for each pin, because Text below leaves its own pen behind.
      Pen(p, rim);
      Circle(p, rx, ry, s.dot);
      v.NailPinList[k] += " " + name;
      Text(p, rx - s.dot + s.margin + 3, ry - s.dot - s.margin, name, s.margin + 4, kYellow);
    }
    const std::string gap1 = search ? " " : "   ", gap2 = search ? "  " : " ";
    v.status[k] = "$" + v.nailTexts[k] + gap1 + v.NailLabel[k] + gap2 + v.NailNet[k] + gap2 +
                  v.NailPinList[k];
  }
}

// Both MarkNails passes run before the pins, so a net found on the bottom alone is marked on the
// top as well, unlike in RefNailSearch.
void ReplayNails(RefViewer& v) {
  MarkNails(v, true, false);
  MarkNails(v, false, false);
  MarkNailNetPins(v, true, false);
  MarkNailNetPins(v, false, false);
}

// ---- component pin

bool FindPin(TextFile& f, const std::string& text, std::string& nameLine, double& x, double& y) {
  f.SkipTo("3 3 3 3");
  // Pin name lines begin with a blank that the typed text lacks: "u1.1" finds " U1.1".
  const std::string key = " " + text;
  while (!f.Eof()) {
    const std::string line = f.ReadLine();
    if (SameNoCase(line, key)) {
      nameLine = line;
      x = f.ReadNumber();
      y = f.ReadNumber();
      // Leaves the reader on the net line, which MarkPin reads next from the same TextFile. When
      // nothing is found, x and y stay unset.
      f.SkipRestOfLine();
      return true;
    }
    if (line == "4 4 4 4") return false;
  }
  return false;
}

// Chooses the offset that puts the pin on the search centre: with x = 2, scale 100 and a centre of
// 392 it is 192, and 2 * 100 + 192 is 392 again. MarkPin has to follow, since it copies the
// offsets. A pin not on this side leaves them as they were.
void CentreOnPin(RefViewer& v, bool top) {
  if (v.pinText.empty()) return;
  TextFile f(top ? v.BoardFile : v.BottomFile);
  std::string name;
  double x, y;
  if (!FindPin(f, v.pinText, name, x, y)) return;
  const double s = v.vs.Scale;
  if (top) {
    v.vs.TopOffsetX = Round(view::kCentreX - x * s);
    v.vs.TopOffsetY = Round(view::kPinSearchCentreY + y * s);
  } else {
    v.vs.BottomOffsetX = Round(view::kCentreX - x * s);
    v.vs.BottomOffsetY = Round(view::kPinSearchCentreY - y * s);
  }
}

// Searches on from where the reader stands, so the caller skips to "1 1 1 1" first and may call
// again to find a further part of the same name.
bool FindPartIn(TextFile& f, const std::string& name, std::string& nameLine, double& x1, double& x2,
                double& y1, double& y2) {
  while (!f.Eof()) {
    const std::string line = f.ReadLine();
    if (SameNoCase(line, name)) {
      nameLine = line;
      x1 = f.ReadNumber();
      x2 = f.ReadNumber();
      y1 = f.ReadNumber();
      y2 = f.ReadNumber();
      f.SkipRestOfLine();
      return true;
    }
    if (line == "2 2 2 2") return false;
  }
  return false;
}

// The margin is added in pixels after scaling, so it does not grow with the box.
void FrameBox(QPainter& p, const RefSide& s, double x1, double x2, double y1, double y2, int m) {
  const int upper = s.Y(s.top ? y2 : y1), lower = s.Y(s.top ? y1 : y2);
  Frame(p, s.X(x1) - m, upper - m, s.X(x2) + m, lower + m);
}

void MarkPin(RefViewer& v, bool top, bool switchSide) {
  if (v.pinText.empty()) return;
  const RefSide s = SideOf(v, top);
  TextFile f(s.path);
  std::string name;
  double x, y;
  // Returns before Base, so a side without the pin keeps its picture.
  if (!FindPin(f, v.pinText, name, x, y)) return;
  std::string part = v.pinText.substr(0, 20);
  // "U1.12" becomes "U1". Without a dot, find returns npos and the whole text is kept.
  part = part.substr(0, part.find('.'));
  const int px = s.X(x), py = s.Y(y);
  Base(s);
  {
    // The inner block ends this painter before another opens below, as Qt allows one active
    // painter on an image.
    QPainter p(s.image);
    Pen(p, kWhite);
    Circle(p, px, py, s.dot);
    Text(p, px - s.dot + s.margin + 3, py - s.dot - s.margin, name, s.margin + 4, kRed);
  }
  v.PinNetName = f.ReadLine().substr(0, 20);
  v.PinLine4 = f.ReadLine().substr(0, 20);
  if (switchSide) v.Image1Visible = top;

  // A second reader is needed because the parts come before the pins in the file and TextFile only
  // moves forward.
  TextFile g(s.path);
  g.SkipTo("1 1 1 1");
  std::string line;
  double x1, x2, y1, y2;
  if (FindPartIn(g, part, line, x1, x2, y1, y2)) {
    QPainter p(s.image);
    FrameBox(p, s, x1, x2, y1, y2, s.margin);
  }
}

void ShowPinStatus(RefViewer& v) {
  v.status = {};
  TextFile f(v.BoardFile);
  f.SkipTo(kNailsEnd);
  bool found = false;
  while (!f.Eof() && !found) found = f.ReadLine() == v.PinNetName;
  if (!found) return;
  const std::string head = f.ReadLine().substr(0, 20);
  std::string list;
  // An empty line ends the list, and so does the end of the file, which reads as one.
  for (std::string line = f.ReadLine(); !line.empty(); line = f.ReadLine())
    list = (list + line + " ").substr(0, 20);
  v.status[0] = v.pinText + " " + head + " " + v.PinNetName + " $" + v.PinLine4 + " " + list;
}

// Centres each side again, so redrawing this overlay brings a found pin back to the search centre
// at the current scale.
void ReplayPin(RefViewer& v) {
  CentreOnPin(v, true);
  MarkPin(v, true, false);
  CentreOnPin(v, false);
  MarkPin(v, false, false);
}

// ---- parts

void HighlightParts(RefViewer& v, bool top, bool switchSide) {
  for (int k = 0; k < 3; ++k) {
    const std::string& name = v.partTexts[k];
    if (name.empty()) continue;
    const RefSide s = SideOf(v, top);
    TextFile f(s.path);
    f.SkipTo("1 1 1 1");
    std::string line;
    double x1, x2, y1, y2;
    // Takes the first part of that name on this side and leaves the slot's status alone when there
    // is none.
    if (!FindPartIn(f, name, line, x1, x2, y1, y2)) continue;
    QPainter p(s.image);
    FrameBox(p, s, x1, x2, y1, y2, s.margin);
    const int right = s.X(x2) + s.margin, upper = s.Y(top ? y2 : y1) - s.margin;
    Text(p, right - s.dot + 3, upper - s.dot, line, s.margin + 4, kRed);
    v.status[k] = line;
    if (switchSide) v.Image1Visible = top;
  }
}

void ShowPartMagnifier(RefViewer& v, bool top) {
  const std::string& name = v.partTexts[0];
  if (name.empty()) return;
  TextFile f(top ? v.BoardFile : v.BottomFile);
  f.SkipTo("1 1 1 1");
  bool matched = false;
  std::string line;
  double x1, x2, y1, y2;
  // Each further part of the same name redraws the magnifier from the base, so the last one found
  // stays on show.
  while (FindPartIn(f, name, line, x1, x2, y1, y2)) {
    matched = true;
    const double z = v.vs.Scale + 100;
    const double a = z * x1, b = z * x2, c = top ? -z * y1 : z * y1, d = top ? -z * y2 : z * y2;
    // Puts the middle of the box on (143, 107), the middle of the 287 by 215 picture. With z = 200
    // and x from 1 to 2, a = 200 and b = 400 give -157, and 1.5 * 200 - 157 = 143.
    v.vs.MagnifierOffsetX = Round(143 - a - (b - a) / 2);
    v.vs.MagnifierOffsetY = top ? Round(107 - d - (c - d) / 2) : Round(107 - c - (d - c) / 2);
    const RefSide s = MagnifierOf(v, top);
    Base(s);
    QPainter p(s.image);
    FrameBox(p, s, x1, x2, y1, y2, s.margin);
    const int bm = v.vs.BoxMargin, dr = v.vs.DotRadius;
    Text(p, s.X(x2) + bm - dr + 6, s.Y(top ? y2 : y1) - bm - dr + 3, line, bm + 8, kRed);
    // A search for the marker text itself matches the marker line; without this stop the next call
    // would read on beyond the parts.
    if (line == "2 2 2 2") break;
  }
  if (matched) v.MagnifierShown = true;
}

// Redraws only the side being shown.
void ReplayParts(RefViewer& v) {
  const bool top = v.Image1Visible;
  Base(SideOf(v, top));
  HighlightParts(v, top, false);
}

// ---- net

void MarkNet(RefViewer& v, bool top) {
  if (v.netText.empty()) return;
  const RefSide s = SideOf(v, top);
  std::string &netName = v.NetName, &list = v.NetPinList;
  // The bottom pass continues the top's name and list, so the top must come first.
  if (top) netName.clear(), list.clear();
  TextFile f(s.path);
  f.SkipTo("3 3 3 3");
  QPainter p(s.image);
  Pen(p, kYellow);
  while (!f.Eof()) {
    const std::string name = f.ReadLine();
    if (name == "4 4 4 4") break;
    const double x = f.ReadNumber(), y = f.ReadNumber();
    f.SkipRestOfLine();
    const std::string net = f.ReadLine();
    f.ReadLine();
    if (!SameNoCase(net, v.netText)) continue;
    netName = net;
    Circle(p, s.X(x), s.Y(y), s.dot);
    list += " " + name;
  }
  // Written after each side, so the line left at the end covers both.
  v.status[0] = netName + "  " + list;
}

void ReplayNet(RefViewer& v) {
  Base(SideOf(v, true));
  MarkNet(v, true);
  Base(SideOf(v, false));
  MarkNet(v, false);
}

// ---- point query

std::string MarkQueryNet(RefViewer& v, const RefSide& s, bool label) {
  std::string list;
  TextFile f(s.path);
  f.SkipTo("3 3 3 3");
  QPainter p(s.image);
  while (!f.Eof()) {
    const std::string name = f.ReadLine();
    if (name == "4 4 4 4") break;
    const double x = f.ReadNumber(), y = f.ReadNumber();
    f.SkipRestOfLine();
    const std::string net = f.ReadLine();
    f.ReadLine();
    if (!SameNoCase(net, v.QueryNetName)) continue;
    const int px = s.X(x), py = s.Y(y);
    // The queried pin gets a white mark and a label instead, and is left out of the returned list.
    if (name != v.QueryPinName) {
      Pen(p, kYellow);
      Circle(p, px, py, s.dot);
      list += name + " ";
    } else if (label) {
      Pen(p, kWhite);
      Circle(p, px, py, s.dot);
      Text(p, px - s.dot + s.margin + 3, py - s.dot - s.margin, v.QueryPinName, s.margin + 4, kRed);
    }
  }
  return list;
}

// Marks the net on both sides, while the click itself marks only the side clicked. The returned
// lists are dropped, so the status line stays.
void ReplayQuery(RefViewer& v) {
  const RefSide top = SideOf(v, true), bottom = SideOf(v, false);
  Base(top);
  MarkQueryNet(v, top, true);
  Base(bottom);
  MarkQueryNet(v, bottom, true);
}

}  // namespace

RefViewer::RefViewer()
    : Image1(view::kWidth, view::kHeight, QImage::Format_RGB32),
      Image2(view::kWidth, view::kHeight, QImage::Format_RGB32),
      Image3(view::kWidth, view::kStripHeight, QImage::Format_RGB32),
      Form8Image1(287, 215, QImage::Format_RGB32),
      Form8Image2(287, 215, QImage::Format_RGB32) {
  // A QImage made from a size starts with undefined pixels.
  for (QImage* i : {&Image1, &Image2, &Image3, &Form8Image1, &Form8Image2}) i->fill(Qt::white);
}

void RefFitAndDraw(RefViewer& v) {
  double minX, maxX, minY, maxY;
  {
    TextFile f(v.BoardFile);
    f.ReadLine();
    // The bounds start from the first point, not from zero, so a board far from the origin is
    // measured correctly.
    minX = maxX = f.ReadNumber();
    minY = maxY = f.ReadNumber();
    f.SkipRestOfLine();
    while (!f.Eof()) {
      const double x = f.ReadNumber(), y = f.ReadNumber();
      f.SkipRestOfLine();
      if (x == 1 && y == 1) break;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  const double w = maxX - minX, h = maxY - minY;
  // A flat outline is refused before any view number changes.
  if (w == 0 || h == 0) throw std::runtime_error("Floating point division by zero");
  RefView& s = v.vs;
  // The shorter side sets the scale: width 10 and height 5 give 500 / 5 = 100, width 4 and height
  // 8 give 400 / 4 = 100. A square goes by its width.
  s.Scale = h < w ? Round(500 / h) : Round(400 / w);
  s.TopOffsetX = Round(view::kCentreX - (minX + maxX) * s.Scale / 2);
  // The sign is opposite to the bottom's because the top side negates y; both put the board's
  // middle on the same row.
  s.TopOffsetY = Round((minY + maxY) * s.Scale / 2 + view::kFitCentreY);
  s.BottomOffsetX = s.TopOffsetX;
  s.BottomOffsetY = Round(view::kFitCentreY - (minY + maxY) * s.Scale / 2);
  // Scale 100 gives 2.5, which rounds to the even 2, and so a margin of 4.
  s.DotRadius = Round(s.Scale / 40.0);
  s.BoxMargin = 2 * s.DotRadius;
  // The home copy is what RefPartSearch returns to.
  s.HomeScale = s.Scale;
  s.HomeTopOffsetX = s.TopOffsetX;
  s.HomeTopOffsetY = s.TopOffsetY;
  s.HomeBottomOffsetX = s.BottomOffsetX;
  s.HomeBottomOffsetY = s.BottomOffsetY;
  s.HomeBoxMargin = s.BoxMargin;
  s.HomeDotRadius = s.DotRadius;
  s.ZoomLevel = 0;
  s.BoardMinX = minX, s.BoardMaxX = maxX, s.BoardMinY = minY, s.BoardMaxY = maxY;
  BothSides(v);
  v.DisplayMode = 1;
}

// Forty units a step up to 1000; the marks grow at every step but the one that reaches level 1,
// and the board is centred on (392, 245).
bool RefZoomIn(RefViewer& v) {
  RefView& s = v.vs;
  // Checked before the step, so a scale of 990 still grows to 1030. A refusal changes nothing.
  if (s.Scale >= 1000) return false;
  ++s.ZoomLevel;
  s.Scale += 40;
  if (s.ZoomLevel != 1) {
    s.BoxMargin += 2;
    ++s.DotRadius;
  }
  // Worked out from the stored bounds, not from the old offsets, so an earlier centring on a pin
  // is lost. Nothing is drawn here; RefRedrawView does that.
  s.TopOffsetX = s.BottomOffsetX =
      Round(view::kCentreX - (s.BoardMinX + s.BoardMaxX) * s.Scale / 2);
  s.TopOffsetY = Round((s.BoardMinY + s.BoardMaxY) * s.Scale / 2 + view::kCentreY);
  s.BottomOffsetY = Round(view::kCentreY - (s.BoardMinY + s.BoardMaxY) * s.Scale / 2);
  return true;
}

void RefRedrawView(RefViewer& v) {
  switch (v.DisplayMode) {
    case 1:
      Base(SideOf(v, true));
      Base(SideOf(v, false));
      break;
    case 2:
      Base(SideOf(v, true));
      Base(SideOf(v, false));
      ReplayNails(v);
      break;
    case 3:
      // Needed although MarkPin draws the base itself, since MarkPin leaves a side without the pin
      // untouched.
      Base(SideOf(v, true));
      Base(SideOf(v, false));
      ReplayPin(v);
      break;
    case 5:
      ReplayParts(v);
      break;
    case 6:
      ReplayNet(v);
      break;
    case 7:
      ReplayQuery(v);
      break;
    // Mode 0, before a board has been drawn, leaves the pictures alone.
    default:
      break;
  }
}

void RefNailSearch(RefViewer& v) {
  v.status = {};
  BothSides(v);
  MarkNails(v, true, true);
  MarkNailNetPins(v, true, true);
  // MarkNails empties the status lines the top pass wrote, and the pin pass after it writes them
  // again with the pins of both sides.
  MarkNails(v, false, true);
  MarkNailNetPins(v, false, true);
  v.DisplayMode = 2;
}

void RefPinSearch(RefViewer& v) {
  CentreOnPin(v, true);
  MarkPin(v, true, true);
  CentreOnPin(v, false);
  MarkPin(v, false, true);
  // Comes last because it looks up PinNetName, which MarkPin stores.
  ShowPinStatus(v);
  v.DisplayMode = 3;
}

void RefPartSearch(RefViewer& v) {
  RefView& s = v.vs;
  // Back to the fitted view before any SideOf call, so that both sides are drawn with the home
  // numbers.
  s.Scale = s.HomeScale;
  s.TopOffsetX = s.HomeTopOffsetX;
  s.TopOffsetY = s.HomeTopOffsetY;
  s.BottomOffsetX = s.HomeBottomOffsetX;
  s.BottomOffsetY = s.HomeBottomOffsetY;
  s.BoxMargin = s.HomeBoxMargin;
  s.DotRadius = s.HomeDotRadius;
  v.status = {};
  Base(SideOf(v, true));
  HighlightParts(v, true, true);
  Base(SideOf(v, false));
  HighlightParts(v, false, true);
  // The highlights above have by now settled which side is shown.
  ShowPartMagnifier(v, v.Image1Visible);
  v.DisplayMode = 5;
}

void RefNetSearch(RefViewer& v) {
  BothSides(v);
  MarkNet(v, true);
  MarkNet(v, false);
  v.DisplayMode = 6;
}

// Takes the first pin in file order whose mark lies under the point; without a hit the pictures,
// names and mode stay as they were.
bool RefQueryPoint(RefViewer& v, bool top, int x, int y) {
  if (v.DisplayMode == 0) return false;
  const RefSide s = SideOf(v, top);
  const int r = s.dot;
  bool hit = false;
  {
    TextFile f(s.path);
    f.SkipTo("3 3 3 3");
    while (!f.Eof() && !hit) {
      const std::string name = f.ReadLine();
      if (name == "4 4 4 4") break;
      const double px = f.ReadNumber(), py = f.ReadNumber();
      f.SkipRestOfLine();
      const std::string net = f.ReadLine();
      f.ReadLine();
      const double sx = s.SX(px), sy = s.SY(py);
      // The edges do not count: with radius 2 and a centre at 100, x from 99 to 101 hits, while 98
      // and 102 miss.
      if (!(sx - r < x && x < sx + r && sy - r < y && y < sy + r)) continue;
      Base(s);
      // Emptied so that later nail passes skip all three slots.
      v.nailTexts = {};
      QPainter p(s.image);
      Pen(p, kWhite);
      Circle(p, Round(sx), Round(sy), r);
      v.QueryPinName = name;
      v.QueryNetName = net;
      Text(p, x - r + s.margin + 3, y - r - s.margin, v.QueryPinName, s.margin + 4, kRed);
      v.DisplayMode = 7;
      hit = true;
    }
  }
  if (!hit) return false;
  // The queried pin is already marked and labelled at the click point, so this pass adds only the
  // rest of its net. The painter above has ended by now, leaving the image free for a new one.
  const std::string list = MarkQueryNet(v, s, false);
  v.status[0] = v.QueryPinName + "  " + v.QueryNetName + "  " + list;
  return true;
}

}  // namespace zelmora::bench
