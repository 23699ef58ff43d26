// The fast paths against the plain rasterizer, pixel for pixel: random and extreme shapes, runs,
// texts of every byte, and whole boards drawn through the passes in every mode and view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/keptdrawing.h"
#include "board/recordingcanvas.h"
#include "board/viewstate.h"
#include "formats/formats.h"
#include "paint/paintercanvas.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "search/redraw.h"
#include "search/viewer.h"
#include "support/guiapp.h"
#include "tools/boardgen_lib.h"

namespace zelmora {
namespace {

using i64 = std::int64_t;

class FastPaths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::StartGuiApplication(); }
};

// Reports the first few pixels that differ.
void ExpectSame(const PainterCanvas& fast, const PainterCanvas& plain, const std::string& what) {
  const QImage& a = fast.image();
  const QImage& b = plain.image();
  ASSERT_EQ(a.size(), b.size()) << what;
  int wrong = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (p != q && ++wrong <= 5) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << p
                      << ", plain " << q;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

// Both pictures see the same calls; the second draws everything one by one.
struct Pair {
  PainterCanvas fast, plain;
  TeeCanvas both;
  Pair(int w, int h) : fast(w, h), plain(w, h), both(fast, plain) { plain.SetFastPaths(false); }
};

// Coordinates near the picture, far from it and at the ends of the range.
class Coordinates {
 public:
  explicit Coordinates(std::uint64_t seed) : random_(seed) {}
  int Pick(int size) {
    switch (Below(8)) {
      case 0:
        return Extreme();
      case 1:
        return int(Between(-2000000000, 2000000000));
      case 2:
        return int(Between(-3 * i64(size), 4 * i64(size)));
      default:
        return int(Between(-20, size + 20));
    }
  }
  int Extreme() {
    const int v[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, -1, 0, 1};
    return v[Below(7)];
  }
  i64 Between(i64 lo, i64 hi) { return std::uniform_int_distribution<i64>(lo, hi)(random_); }
  int Below(int n) { return int(Between(0, n - 1)); }
  std::mt19937_64& random() { return random_; }

 private:
  std::mt19937_64 random_;
};

std::string RandomText(Coordinates& c, std::size_t maxLength) {
  std::string s(std::size_t(c.Between(1, i64(maxLength))), ' ');
  for (char& ch : s) ch = char(c.Between(1, 255));
  return s;
}

const char* const kFaces[] = {"Times New Roman", "MS Sans Serif"};

// The mark sizes: each up to 20, then every 7th. Under the sanitizers, whose full stacks make a
// font's glyph checks cost seconds, every third below 20; the plain build takes them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSmallSizeStep = 3;
#else
constexpr int kSmallSizeStep = 1;
#endif
int NextMarkSize(int size) {
  return size + (size < 20 ? kSmallSizeStep : 7);
}
const Rgb kColours[] = {colours::kRed,   colours::kOlive, colours::kActiveCaption,
                        colours::kBlack, colours::kWhite, colours::kYellow};

// Random calls: single shapes, runs with shapes inside, across edges and outside, texts, and
// heaps of shapes covering the picture many times over; with `movesPen` off, none that moves the
// pen, as a drawing handed over to be drawn later makes.
void RandomCalls(Canvas& c, Coordinates& k, int calls, bool movesPen = true) {
  const int w = c.Width(), h = c.Height();
  for (int i = 0; i < calls; ++i) {
    int op = k.Below(14);
    while (!movesPen && (op == 5 || op == 6 || op == 11)) op = k.Below(14);
    switch (op) {
      case 0:
        c.SetPen(kColours[k.Below(6)]);
        c.SetBrush(kColours[k.Below(6)]);
        break;
      case 1:
        c.SetFont(kFaces[k.Below(2)], int(k.Between(-2, 30)), kColours[k.Below(6)]);
        break;
      case 2:
        c.FillRect(k.Pick(w), k.Pick(h), k.Pick(w), k.Pick(h));
        break;
      case 3:
        c.Rectangle(k.Pick(w), k.Pick(h), k.Pick(w), k.Pick(h));
        break;
      case 4:
        c.Ellipse(k.Pick(w), k.Pick(h), k.Pick(w), k.Pick(h));
        break;
      case 5:
        c.MoveTo(k.Pick(w), k.Pick(h));
        break;
      case 6:
        c.LineTo(k.Pick(w), k.Pick(h));
        break;
      case 7:
      case 8:
        c.TextOut(k.Pick(w), k.Pick(h), RandomText(k, k.Below(4) ? 40 : 700));
        break;
      case 9: {
        std::vector<PixelPoint> dots(std::size_t(k.Between(0, 300)));
        for (PixelPoint& p : dots) p = {k.Pick(w), k.Pick(h)};
        const std::int32_t radii[] = {0, 1, 2, 3, 7, -4, 40, 5000, INT_MAX, INT_MIN};
        c.Dots(dots, k.Below(3) ? std::int32_t(k.Between(0, 12)) : radii[k.Below(10)]);
        break;
      }
      case 10: {
        std::vector<PixelRect> boxes(std::size_t(k.Between(0, 200)));
        for (PixelRect& b : boxes) b = {k.Pick(w), k.Pick(h), k.Pick(w), k.Pick(h)};
        c.Rectangles(boxes);
        break;
      }
      case 11: {
        std::vector<PixelPoint> points(std::size_t(k.Between(0, 50)));
        for (PixelPoint& p : points) p = {k.Pick(w), k.Pick(h)};
        c.LinesTo(points);
        break;
      }
      case 12:
        // Many boxes over the whole picture, each a little different, one call at a time.
        for (int j = 0, n = int(k.Between(10, 300)); j < n; ++j)
          c.Rectangle(int(k.Between(-30, 10)), int(k.Between(-30, 10)), w + int(k.Between(-10, 30)),
                      h + int(k.Between(-10, 30)));
        break;
      case 13:
        // Labels over circles, as a net's pins are marked.
        for (int j = 0, n = int(k.Between(50, 600)); j < n; ++j) {
          const int x = int(k.Between(-60, w)), y = int(k.Between(-20, h));
          c.SetPen(kColours[j % 6]);
          c.Ellipse(x - 3, y - 3, x + 3, y + 3);
          c.SetFont("Times New Roman", 8 + j % 3, colours::kYellow);
          c.TextOut(x + 5, y - 4, RandomText(k, 60));
        }
        break;
    }
  }
}

TEST_F(FastPaths, RandomCallsMatchThePlainPath) {
  const struct { int w, h; } sizes[] = {{view::kWidth, view::kHeight}, {287, 215}};
  for (const auto& s : sizes) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      Pair p(s.w, s.h);
      Coordinates k(seed * 7919 + std::uint64_t(s.w));
      RandomCalls(p.both, k, 60);
      ExpectSame(p.fast, p.plain,
                 std::to_string(s.w) + "x" + std::to_string(s.h) + " seed " + std::to_string(seed));
      if (HasFailure()) return;
    }
  }
}

// A drawing handed over to be drawn later: random calls that move no pen, some setting the pen,
// brush and font they draw with, others drawing with what they were handed over with.
class RandomLater final : public LaterDrawing {
 public:
  explicit RandomLater(std::uint64_t seed) : seed_(seed) {}
  void Draw(Canvas& c) const override {
    Coordinates k(seed_);
    RandomCalls(c, k, 12, false);
  }

 private:
  std::uint64_t seed_;
};

// Drawings handed over among other calls draw, when the pixels are needed, as the plain path
// draws them at once: in their place, with the pen, brush and font of their handing over, and
// leaving the picture's own as they were; also where the picture is read in between, where
// they are covered whole before, and scaled.
TEST_F(FastPaths, DrawingsHandedOverMatchThePlainPath) {
  for (const double scale : {1.0, 2.4}) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      PainterCanvas fast(287, 215), plain(287, 215);
      plain.SetFastPaths(false);
      fast.SetScale(scale);
      plain.SetScale(scale);
      Coordinates a(seed * 31), b(seed * 31);
      for (int round = 0; round < 8; ++round) {
        RandomCalls(fast, a, 4);
        RandomCalls(plain, b, 4);
        const auto later = std::make_shared<RandomLater>(seed * 1000 + std::uint64_t(round));
        for (Canvas* c : {static_cast<Canvas*>(&fast), static_cast<Canvas*>(&plain)}) {
          c->DrawLater(later);
          // What is drawn after it, and when it is drawn, with other pens than it was handed.
          c->SetPen(kColours[round % 6], 1 + round % 3);
          c->SetBrush(kColours[(round + 2) % 6]);
          c->SetFont(kFaces[round % 2], 6 + round, kColours[(round + 4) % 6]);
        }
        if (a.Below(4) == 0) ExpectSame(fast, plain, "read between, seed " + std::to_string(seed));
        b.Below(4);
      }
      ExpectSame(fast, plain, "at " + std::to_string(scale) + " seed " + std::to_string(seed));
      if (HasFailure()) return;
    }
  }
}

// Scaled, the plain rasterizer draws each scaled shape with its wider rims and pens; the fast
// paths must do the same, the dots whose size varies with their place among them, also with every
// shape and run drawn front to back, the rims and interiors filled a run of free pixels at a time.
TEST_F(FastPaths, RandomCallsMatchThePlainPathWhenScaled) {
  const struct {
    int w, h;
    double scale;
    bool frontToBack;
  } cases[] = {{287, 215, 2.4, false}, {287, 215, 0.7, false}, {287, 215, 3.6, false},
               {784, 490, 2, false},   {287, 215, 3.6, true},  {287, 215, 2.4, true}};
  for (const auto& c : cases) {
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      Pair p(c.w, c.h);
      p.fast.SetScale(c.scale);
      p.plain.SetScale(c.scale);
      p.fast.SetFrontToBackAlways(c.frontToBack);
      Coordinates k(seed * 104729 + std::uint64_t(c.w));
      RandomCalls(p.both, k, 60);
      ExpectSame(p.fast, p.plain,
                 std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                     std::to_string(c.scale) + (c.frontToBack ? " front to back" : "") + " seed " +
                     std::to_string(seed));
      if (HasFailure()) return;
    }
  }
}

// Every byte 1..255 in both faces at the mark sizes, alone in a row and heaped so that the texts
// are drawn front to back.
TEST_F(FastPaths, TextsOfEveryByteMatchThePlainPath) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  for (const char* face : kFaces) {
    for (int size = 4; size <= 48; size = NextMarkSize(size)) {
      for (int heap = 0; heap < 2; ++heap) {
        Pair p(view::kWidth, view::kHeight);
        p.both.SetBrush(colours::kBlack);
        p.both.SetFont(face, size, colours::kRed);
        const int rows = heap ? 40 : 1;
        for (int r = 0; r < rows; ++r) {
          for (std::size_t i = 0; i < all.size(); i += 50) {
            const int x = int(i % 200) - 30 + r * 7, y = -10 + r * 13 + int(i / 10);
            p.both.TextOut(x, y, std::string_view(all).substr(i, 50 + r));
            p.both.TextOut(view::kWidth - x, y + 1, std::string_view(all).substr(i));
          }
        }
        ExpectSame(p.fast, p.plain,
                   std::string(face) + " " + std::to_string(size) + (heap ? " heaped" : ""));
        if (HasFailure()) return;
      }
    }
  }
}

// Texts that glyphs put together one by one would get wrong: ligatures, also through a soft
// hyphen, accented capitals reaching above the cell, glyphs overhanging their neighbours, each
// byte between two f's, short and long. Heaped front to back (boxes under them cover the picture
// many times over), each later copy a little lower and further right so that only the corners of
// the earlier ones show, and cut at every edge.
TEST_F(FastPaths, TextsThatJoinOrOverhangMatchThePlainPath) {
  std::vector<std::string> texts = {
      "ff",
      "fi",
      "fl",
      "ffi",
      "ffl",
      "office affluent fjord",
      "f\xad"
      "f",
      "f\xad\xad"
      "f",
      "f\xad\xad\xad"
      "l",
      "f\tf",
      "\xc0\xc1\xc2\xc3\xc4\xc5\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd1\xd2\xd3\xd4\xd5\xd6\xd9\xda"
      "\xdb\xdc\xdd",
      "Wj\xc5y\xffgQ_|",
      "f",
      std::string(300, 'f'),
      std::string(205, 'W')};
  for (int from = 1; from < 256; from += 50) {
    std::string between;
    for (int c = from; c < std::min(from + 50, 256); ++c) between += {'f', char(c), 'f', 'i'};
    texts.push_back(between);
  }
  const int n = int(texts.size());
  for (const char* face : kFaces) {
    for (int size = 4; size <= 48; size = NextMarkSize(size)) {
      // A row of each text's own, with two bands of all of them cut at the top and bottom.
      const int pitch = 2 * size + 8, w = 240, h = pitch * (n + 2);
      Pair p(w, h);
      for (int i = 0; i < 20; ++i) {
        p.both.SetBrush(kColours[i % 6]);
        p.both.Rectangle(1, 1, w - 1, h - 1);
      }
      const auto draw = [&](int k, int x, int y, const std::string& t) {
        p.both.SetBrush(kColours[k % 6]);
        p.both.SetFont(face, size, kColours[(k + 3) % 6]);
        p.both.TextOut(x, y, t);
      };
      for (int i = 0; i < n; ++i) {
        draw(i, -40 + 11 * i, -pitch / 2 + i % 3, texts[i]);
        draw(i + 1, -40 + 11 * i, h - pitch / 3 - i % 3, texts[i]);
        for (const int x : {-40, -3, 2, 100, w - 12, w - 1})
          for (int r = 0; r < 3; ++r)
            draw(i + r + x + 40, x + r, pitch * (i + 1) + r * (size / 4 + 1), texts[i]);
      }
      ExpectSame(p.fast, p.plain, std::string(face) + " " + std::to_string(size));
      if (HasFailure()) return;
    }
  }
}

// A net's pins named at the fit, closer than a pixel apart: each later label starts a little
// lower or further right, so that of most only a corner shows, or a corner and an end.
TEST_F(FastPaths, LabelsShowingOnlyTheirCornersMatchThePlainPath) {
  for (const char* face : kFaces) {
    for (const int size : {5, 8, 13}) {
      Pair p(200, 120);
      for (int i = 0; i < 6000; ++i) {
        std::string name(std::size_t(8 + i * 37 % 40), 'x');
        for (std::size_t k = 0; k < name.size(); ++k) name[k] = char('A' + (k * 7 + i) % 26);
        name.replace(0, std::to_string(i).size(), std::to_string(i));
        if (i % 7 == 0) name[5] = 'f', name[6] = 'f', name[7] = 'i';
        const int x = 10 + (i % 100) * 78 / 100, y = 5 + (i / 100) * 47 / 100;
        p.both.SetPen(colours::kRed);
        p.both.Ellipse(x - 2, y - 2, x + 2, y + 2);
        p.both.SetFont(face, size, kColours[i % 6]);
        p.both.TextOut(x + 3, y - 1, name);
      }
      ExpectSame(p.fast, p.plain, std::string(face) + " " + std::to_string(size));
      if (HasFailure()) return;
    }
  }
}

// Labels heaped so that they are drawn front to back, at the scales of large screens, where the
// glyphs' rows span several words of columns: the same texts in two faces and two sizes one
// after the other, empty ones, a byte 0, every byte, and between two reads of the picture a
// change of every label's font and colours.
TEST_F(FastPaths, HeapedLabelsMatchThePlainPathAtEveryScale) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += char(c);
  const std::string texts[] = {"U12.3",
                               "",
                               "GND",
                               every.substr(0, 90),
                               every.substr(90, 90),
                               "W@MW",
                               every.substr(180),
                               " ",
                               std::string("a\0b", 3)};
  const int n = int(std::size(texts));
  for (const double scale : {1.0, 2.4, 3.6}) {
    Pair p(287, 215);
    p.fast.SetScale(scale);
    p.plain.SetScale(scale);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 2000; ++i) {
        p.both.SetBrush(kColours[(i + round) % 6]);
        p.both.SetFont(kFaces[(i / n + round) % 2], 5 + 3 * ((i / 2 + round) % 2),
                       kColours[(i + 3 + round) % 6]);
        p.both.TextOut(-30 + (i * 37) % 300, -10 + (i * 53) % 230, texts[i % n]);
      }
      ExpectSame(p.fast, p.plain,
                 "at " + std::to_string(scale) + " round " + std::to_string(round));
      if (HasFailure()) return;
    }
  }
}

// Pictures taken between calls see every call before them, however the calls are collected.
TEST_F(FastPaths, PicturesShowEveryCallBeforeThem) {
  Pair p(287, 215);
  for (int i = 0; i < 400; ++i) {
    p.both.SetBrush(kColours[i % 6]);
    p.both.Rectangle(-5 - i % 7, -3, 290 + i % 5, 220);
  }
  const QImage copy = p.fast.image();
  ExpectSame(p.fast, p.plain, "boxes");
  p.both.SetFont("Times New Roman", 12, colours::kRed);
  p.both.TextOut(10, 10, "later");
  p.both.FillRect(0, 0, 287, 215);
  ExpectSame(p.fast, p.plain, "text and fill");
  EXPECT_EQ(copy.pixel(20, 20), QColor::fromRgb(0xff000000u | kColours[399 % 6]).rgb());
}

// Runs of dots, boxes and lines left to be drawn later show in their place among single shapes,
// and a picture covered whole before a read shows only what came after.
TEST_F(FastPaths, RunsShowInTheirPlaceAmongShapes) {
  Pair p(287, 215);
  // Each shape overlaps those before it but is not hidden by those after it.
  const std::vector<PixelPoint> dots = {{20, 20}, {40, 30}, {286, 214}, {-1, 5}, {150, 100}};
  const std::vector<PixelRect> boxes = {{38, 26, 70, 60}, {-5, 100, 30, 300}, {140, 90, 160, 95}};
  const std::vector<PixelPoint> line = {{200, 10}, {10, 200}, {-40, -40}};
  const std::vector<PixelPoint> later = {{60, 58}, {150, 95}, {-2, 150}};
  const auto runs = [&](int radius) {
    p.both.SetPen(colours::kRed);
    p.both.SetBrush(colours::kYellow);
    p.both.Dots(dots, radius);
    p.both.Ellipse(15, 15, 45, 45);
    p.both.Rectangles(boxes);
    p.both.MoveTo(0, 0);
    p.both.LinesTo(line);
    p.both.SetPen(colours::kActiveCaption);
    p.both.Dots(later, radius + 3);
    p.both.LineTo(100, 0);
  };
  runs(3);
  ExpectSame(p.fast, p.plain, "runs among shapes");
  runs(1);
  p.both.SetBrush(colours::kBlack);
  p.both.FillRect(-1, -1, 300, 300);
  p.both.Rectangles(boxes);
  p.both.Dots(dots, 2);
  ExpectSame(p.fast, p.plain, "covered whole, then runs");
}

// A recording of runs through a tee lists every shape of the run, as single calls would.
TEST_F(FastPaths, TeeHandsRunsToBothPicturesAsTheirCalls) {
  PainterCanvas picture(64, 48);
  RecordingCanvas runs("R", 64, 48), singles("R", 64, 48);
  TeeCanvas tee(picture, runs);
  const std::vector<PixelPoint> dots{{1, 2}, {INT_MAX, 5}, {-3, INT_MIN}};
  const std::vector<PixelRect> boxes{{0, 0, 5, 5}, {INT_MIN, 1, INT_MAX, 2}};
  tee.SetPen(colours::kRed);
  tee.Dots(dots, 4);
  tee.Rectangles(boxes);
  tee.MoveTo(3, 3);
  tee.LinesTo(dots);
  singles.SetPen(colours::kRed);
  singles.Canvas::Dots(dots, 4);
  singles.Canvas::Rectangles(boxes);
  singles.MoveTo(3, 3);
  singles.Canvas::LinesTo(dots);
  EXPECT_EQ(runs.lines(), singles.lines());
  EXPECT_EQ(runs.lines().size(), 3u + 2u + 1u + 3u);
}

// The same viewer three times: with the fast paths, drawn shape by shape, and with the fast
// paths always front to back (which the boards' own overlaps seldom call for).
struct Viewers {
  static constexpr int kFast = 0, kPlain = 1, kFrontToBack = 2;
  static constexpr int kW = view::kWidth, kH = view::kHeight, kStrip = view::kStripHeight;
  PainterCanvas pictures[3][5] = {
      {{kW, kH}, {kW, kH}, {kW, kStrip}, {287, 215}, {287, 215}},
      {{kW, kH}, {kW, kH}, {kW, kStrip}, {287, 215}, {287, 215}},
      {{kW, kH}, {kW, kH}, {kW, kStrip}, {287, 215}, {287, 215}},
  };
  Viewer v[3];
  explicit Viewers(const std::string& board) {
    for (int k = 0; k < 3; ++k) {
      PainterCanvas* p = pictures[k];
      for (int i = 0; i < 5; ++i) {
        p[i].SetFastPaths(k != kPlain);
        p[i].SetFrontToBackAlways(k == kFrontToBack);
      }
      v[k].board = OpenBoard(board);
      v[k].pictures = {&p[0], &p[1], &p[2], &p[3], &p[4]};
      v[k].Image1Visible = true;
    }
  }
  void Each(const std::function<void(Viewer&)>& f) {
    for (Viewer& x : v) f(x);
  }
  void Expect(const std::string& what) {
    const char* const names[] = {"Image1", "Image2", "Image3", "Form8Image1", "Form8Image2"};
    for (const int k : {kFast, kFrontToBack}) {
      const std::string how = k == kFast ? " " : " front to back ";
      for (int i = 0; i < 5; ++i)
        ExpectSame(pictures[k][i], pictures[kPlain][i], what + how + names[i]);
      EXPECT_EQ(v[k].status, v[kPlain].status) << what << how;
    }
  }
};

struct Terms {
  SearchTexts texts;
  double clickX = 0, clickY = 0;
};

// Search terms from the generated records: the first nails, parts and pin, the biggest net.
Terms TermsOf(const boardgen::GeneratedPair& g) {
  Terms t;
  for (std::size_t i = 0; i < 3 && i < g.nails.size(); ++i)
    t.texts.nail[i] = std::to_string(g.nails[i * (g.nails.size() / 3)].number);
  const auto& parts = g.board.parts;
  for (std::size_t i = 0; i < 3 && i < parts.size(); ++i)
    t.texts.parts[i] = parts[i * (parts.size() / 3)].ref;
  for (const boardgen::Part& part : parts) {
    if (part.pads.empty()) continue;
    t.texts.pin = part.ref + "." + part.pads.front().number;
    t.clickX = double(part.pads.front().at.x) / boardgen::kInch;
    t.clickY = double(part.pads.front().at.y) / boardgen::kInch;
    break;
  }
  t.texts.net = g.board.nets.empty() ? "GND" : g.board.nets.front();
  return t;
}

void CheckBoard(const std::string& board, const Terms& terms) {
  Viewers w(board);
  w.Each([](Viewer& v) { FitAndDraw(v); });
  w.Expect("fit");
  w.Each([&](Viewer& v) { v.texts = terms.texts; });
  const auto modes = [&](const std::string& view) {
    w.Each([](Viewer& v) { RedrawView(v); });
    w.Expect(view + " mode 1");
    const std::pair<const char*, std::function<void(Viewer&)>> searches[] = {
        {"nails", [](Viewer& v) { NailSearch(v); }},
        {"pin", [](Viewer& v) { PinSearch(v); }},
        {"parts", [](Viewer& v) { PartSearch(v); }},
        {"net", [](Viewer& v) { NetSearch(v); }},
        {"query",
         [&](Viewer& v) {
           const Mapping m = TopMapping(v.vs);
           QueryPoint(v, SideKind::Top, m.RoundedX(terms.clickX), m.RoundedY(terms.clickY));
         }},
    };
    for (const auto& entry : searches) {
      // Named, not bound: clang 14 cannot capture a structured binding.
      const char* const name = entry.first;
      const auto& search = entry.second;
      w.Each([&](Viewer& v) {
        const ViewState before = v.vs;
        try {
          search(v);
        } catch (const std::exception&) {
        }
        v.vs = before;  // the pin search centres on its pin
        RedrawView(v);
      });
      w.Expect(view + " " + name);
    }
  };
  modes("fit view");
  w.Each([](Viewer& v) {
    for (int i = 0; i < 4; ++i) ZoomIn(v.vs);
  });
  modes("zoomed in");
  w.Each([](Viewer& v) {
    for (int i = 0; i < 9; ++i) ZoomOut(v.vs);
  });
  modes("zoomed out");
  w.Each([](Viewer& v) {
    RestoreHome(v.vs);
    Pan(v.vs, 700, -400);
  });
  modes("panned past the edges");
  w.Each([](Viewer& v) {
    Pan(v.vs, -1500, 900);
    v.Image1Visible = false;
  });
  modes("panned the other way, bottom side shown");
}

// The drawing handed over to be drawn later, where the pictures are not read after every step:
// the side not on view is drawn at last, after some redraws were covered whole unseen; and the
// pictures kept to be drawn again at another size, as a window resized draws them, replay what
// they were handed over.
void CheckUnreadAndReplayed(const std::string& board, const Terms& terms) {
  Viewers w(board);
  constexpr int kFast = Viewers::kFast, kPlain = Viewers::kPlain;
  // The fast viewer's board pictures through kept drawings, as the window's pictures are; the
  // plain viewer's through a recording too, which draws what it is handed over at once, so that
  // theirs keep the calls themselves.
  PainterCanvas* const fast = w.pictures[kFast];
  PainterCanvas* const plainPictures = w.pictures[kPlain];
  KeptDrawing kept[2] = {{fast[0], view::kWidth, view::kHeight},
                         {fast[1], view::kWidth, view::kHeight}};
  KeptDrawing calls[2] = {{plainPictures[0], view::kWidth, view::kHeight},
                          {plainPictures[1], view::kWidth, view::kHeight}};
  RecordingCanvas unread[2] = {{"", view::kWidth, view::kHeight},
                               {"", view::kWidth, view::kHeight}};
  TeeCanvas eager[2] = {{calls[0], unread[0]}, {calls[1], unread[1]}};
  w.v[kFast].pictures.Image1 = &kept[0];
  w.v[kFast].pictures.Image2 = &kept[1];
  w.v[kPlain].pictures.Image1 = &eager[0];
  w.v[kPlain].pictures.Image2 = &eager[1];
  w.Each([&](Viewer& v) {
    FitAndDraw(v);
    v.texts = terms.texts;
  });
  const std::function<void(Viewer&)> steps[] = {
      [](Viewer& v) { RedrawView(v); },
      [](Viewer& v) { Pan(v.vs, 40, -25), RedrawView(v); },
      [](Viewer& v) { NailSearch(v); },
      [](Viewer& v) { ZoomIn(v.vs) && (RedrawView(v), true); },
      [](Viewer& v) { SwitchSides(v); },
      [](Viewer& v) { PartSearch(v); },
      [](Viewer& v) { Pan(v.vs, -90, 60), RedrawView(v); },
      [](Viewer& v) { NetSearch(v); },
      [](Viewer& v) { ResetToPlainBoard(v); },
      [](Viewer& v) { ZoomIn(v.vs) && (RedrawView(v), true); },
  };
  int step = 0;
  for (int round = 0; round < 3; ++round) {
    for (const auto& f : steps) {
      w.Each([&](Viewer& v) {
        try {
          f(v);
        } catch (const std::exception&) {
        }
      });
      const std::string what = "step " + std::to_string(step);
      // Only the picture on view is read, as the window reads it; every few steps all of them.
      const int shown = w.v[kFast].Image1Visible ? 0 : 1;
      ExpectSame(fast[shown], w.pictures[kPlain][shown], what + " on view");
      if (++step % 4 == 0) w.Expect(what);
    }
  }
  // Drawn again at another size from what they keep, as against the calls drawn at that size.
  for (const double scale : {2.4, 1.0, 3.6}) {
    for (int i = 0; i < 2; ++i) {
      fast[i].SetScale(scale);
      kept[i].Replay(fast[i]);
      PainterCanvas plain(view::kWidth, view::kHeight);
      plain.SetScale(scale);
      plain.SetFastPaths(false);
      calls[i].Replay(plain);
      ExpectSame(fast[i], plain, "replayed at " + std::to_string(scale));
    }
  }
}

TEST_F(FastPaths, ExampleBoardMatchesThePlainPathInEveryModeAndView) {
  const std::string board = std::string(ZELMORA_EXAMPLES) + "/fixture-demo/demo.brd";
  ASSERT_TRUE(std::filesystem::exists(board)) << board;
  CheckBoard(board, TermsOf(boardgen::Render(boardgen::DemoBoard())));
  CheckUnreadAndReplayed(board, TermsOf(boardgen::Render(boardgen::DemoBoard())));
}

TEST_F(FastPaths, GeneratedBoardMatchesThePlainPathInEveryModeAndView) {
  boardgen::Options o;
  o.pins = 3000;
  o.seed = 5;
  o.nets = {{"GND", 400}};
  const boardgen::GeneratedPair g = boardgen::Generate(o);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zelmora-fast-" + std::to_string(::getpid()));
  boardgen::WritePair(g, dir.string(), "gen");
  CheckBoard((dir / "gen.brd").string(), TermsOf(g));
  CheckUnreadAndReplayed((dir / "gen.brd").string(), TermsOf(g));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelmora
