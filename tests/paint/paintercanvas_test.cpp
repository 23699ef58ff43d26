#include "paint/paintercanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/guiapp.h"

namespace zelmora {
namespace {

using i64 = std::int64_t;
using i128 = __int128;
using u128 = unsigned __int128;

constexpr Rgb kPen = colours::kRed;
constexpr Rgb kBrush = colours::kTeal;

Rgb At(const PainterCanvas& c, int x, int y) {
  return c.image().pixel(x, y) & 0xffffff;
}

// Compares every pixel with the expected colour and reports the first few that differ.
void ExpectPicture(const PainterCanvas& c, const std::function<Rgb(int, int)>& expected,
                   const std::string& what) {
  int wrong = 0;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const Rgb want = expected(x, y), got = At(c, x, y);
      if (want != got && ++wrong <= 5) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                      << ", expected " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

void ExpectBlank(const PainterCanvas& c, const std::string& what) {
  ExpectPicture(
      c, [](int, int) { return colours::kWhite; }, what);
}

// The pen-coloured pixels reached from (x, y) through 8-neighbours: all of a connected rim or
// polyline.
int ReachablePenPixels(const PainterCanvas& c, int x0, int y0) {
  const int w = c.Width(), h = c.Height();
  std::vector<bool> seen(static_cast<std::size_t>(w) * h);
  std::vector<std::pair<int, int>> stack{{x0, y0}};
  seen[y0 * w + x0] = true;
  int reached = 0;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    ++reached;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx]) continue;
        if (At(c, nx, ny) != kPen) continue;
        seen[ny * w + nx] = true;
        stack.push_back({nx, ny});
      }
    }
  }
  return reached;
}

PainterCanvas MakeCanvas(int w, int h) {
  PainterCanvas c(w, h);
  c.SetPen(kPen);
  c.SetBrush(kBrush);
  return c;
}

struct Box {
  int x1, y1, x2, y2;
};

std::string Describe(const Box& b) {
  return "box (" + std::to_string(b.x1) + ", " + std::to_string(b.y1) + ", " +
         std::to_string(b.x2) + ", " + std::to_string(b.y2) + ")";
}

enum class Shape { kFillRect, kRectangle, kEllipse };

const char* Name(Shape s) {
  switch (s) {
    case Shape::kFillRect:
      return "FillRect";
    case Shape::kRectangle:
      return "Rectangle";
    case Shape::kEllipse:
      return "Ellipse";
  }
  return "";
}

void Draw(PainterCanvas& c, Shape s, const Box& b) {
  switch (s) {
    case Shape::kFillRect:
      c.FillRect(b.x1, b.y1, b.x2, b.y2);
      break;
    case Shape::kRectangle:
      c.Rectangle(b.x1, b.y1, b.x2, b.y2);
      break;
    case Shape::kEllipse:
      c.Ellipse(b.x1, b.y1, b.x2, b.y2);
      break;
  }
}

constexpr Shape kShapes[] = {Shape::kFillRect, Shape::kRectangle, Shape::kEllipse};

// Reference pictures, straight from the definitions, one pixel at a time.

Box Sorted(const Box& b) {
  return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

bool InBox(const Box& b, i64 x, i64 y) {
  return x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2;
}

Rgb ExpectedRectangle(const Box& b, int x, int y) {
  if (!InBox(b, x, y)) return colours::kWhite;
  const bool rim = x == b.x1 || x == i64(b.x2) - 1 || y == b.y1 || y == i64(b.y2) - 1;
  return rim ? kPen : kBrush;
}

// ((x + 0.5 - cx) / (w / 2))^2 + ((y + 0.5 - cy) / (h / 2))^2 <= 1, in doubled coordinates.
// Exact for box sides up to 2^31.
bool InEllipse(const Box& b, i64 x, i64 y) {
  if (!InBox(b, x, y)) return false;
  const u128 w = u128(i64(b.x2) - b.x1), h = u128(i64(b.y2) - b.y1);
  const i64 ux = 2 * x + 1 - b.x1 - i64(b.x2), uy = 2 * y + 1 - b.y1 - i64(b.y2);
  return u128(ux * ux) * h * h + u128(uy * uy) * w * w <= w * w * h * h;
}

Rgb ExpectedEllipse(const Box& b, int x, int y) {
  if (!InEllipse(b, x, y)) return colours::kWhite;
  const bool rim = !InEllipse(b, x - 1, y) || !InEllipse(b, x + 1, y) || !InEllipse(b, x, y - 1) ||
                   !InEllipse(b, x, y + 1);
  return rim ? kPen : kBrush;
}

Rgb Expected(Shape s, const Box& b, int x, int y) {
  switch (s) {
    case Shape::kFillRect:
      return InBox(b, x, y) ? kBrush : colours::kWhite;
    case Shape::kRectangle:
      return ExpectedRectangle(b, x, y);
    case Shape::kEllipse:
      return ExpectedEllipse(b, x, y);
  }
  return colours::kWhite;
}

// The pixels the line from (x0, y0) to (x1, y1) paints in columns/rows [0, size) of the major
// axis: for each major step, the minor coordinate start + round_half_away(t * dMinor / dMajor).
struct LinePixel {
  i64 x, y;
};
std::vector<LinePixel> ReferenceLine(i64 x0, i64 y0, i64 x1, i64 y1, i64 width, i64 height) {
  std::vector<LinePixel> out;
  const i64 dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return out;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const i64 s = xMajor ? x0 : y0, e = xMajor ? x1 : y1, minor0 = xMajor ? y0 : x0;
  const i64 dMajor = e - s, dMinor = xMajor ? dy : dx;
  for (i64 m = 0; m < (xMajor ? width : height); ++m) {
    if (dMajor > 0 ? (m < s || m >= e) : (m > s || m <= e)) continue;
    i128 num = i128(m - s) * dMinor, den = dMajor;
    if (den < 0) num = -num, den = -den;
    const i128 q = (2 * (num < 0 ? -num : num) + den) / (2 * den);
    const i64 minor = i64(minor0 + (num < 0 ? -q : q));
    out.push_back(xMajor ? LinePixel{m, minor} : LinePixel{minor, m});
  }
  return out;
}

// Reference line pixels that fall in a width x height picture, as a grid.
std::vector<bool> LineGrid(const std::vector<std::vector<int>>& polyline, int width, int height) {
  std::vector<bool> grid(std::size_t(width) * height);
  for (const auto& seg : polyline) {
    for (const LinePixel& p : ReferenceLine(seg[0], seg[1], seg[2], seg[3], width, height)) {
      if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) grid[p.y * width + p.x] = true;
    }
  }
  return grid;
}

TEST(PainterCanvas, StartsWhiteAt96Dpi) {
  const PainterCanvas c(7, 5);
  EXPECT_EQ(c.image().format(), QImage::Format_RGB32);
  EXPECT_EQ(c.image().dotsPerMeterX(), 3780);
  EXPECT_EQ(c.image().dotsPerMeterY(), 3780);
  ExpectBlank(c, "new canvas");
}

// Each shape against its reference over the whole picture: edges, rims, interiors, clipping.
TEST(PainterCanvas, ShapesMatchTheirDefinitions) {
  const Box boxes[] = {
      {2, 3, 9, 8},   {9, 8, 2, 3},     {2, 8, 9, 3},   {9, 3, 2, 8},  // corners in any order
      {0, 0, 1, 1},   {5, 2, 6, 9},     {3, 4, 11, 5},  {4, 4, 6, 6},  // thin and tiny
      {-4, -3, 5, 6}, {8, 9, 20, 30},   {-5, 2, 25, 9},                // clipped at the edges
      {0, 0, 12, 12}, {-1, -1, 13, 13}, {1, 1, 11, 10},
  };
  for (Shape s : kShapes) {
    for (const Box& b : boxes) {
      PainterCanvas c = MakeCanvas(12, 12);
      Draw(c, s, b);
      const Box sorted = Sorted(b);
      ExpectPicture(
          c, [&](int x, int y) { return Expected(s, sorted, x, y); },
          std::string(Name(s)) + " " + Describe(b));
    }
  }
}

// Drawn for a bitmap `scale` times the logical size, a rectangle covers its scaled corners'
// box, its rim as wide as the scaled pen: whole rows of pen at the top and bottom, the rims and
// the brush between them in the rows between, with and without the fast paths.
TEST(PainterCanvas, ScaledRectanglesMatchTheirDefinition) {
  const Box boxes[] = {{2, 3, 9, 8},   {0, 0, 1, 1},   {5, 2, 6, 9},     {3, 4, 11, 5},
                       {-4, -3, 5, 6}, {8, 9, 20, 30}, {-1, -1, 13, 13}, {4, 4, 6, 6},
                       {1, 7, 12, 7},  {2, 2, 4, 11}};
  for (const double scale : {2.0, 2.4, 3.6}) {
    for (const int width : {1, 2}) {
      for (const bool fast : {true, false}) {
        for (const Box& b : boxes) {
          PainterCanvas c = MakeCanvas(12, 12);
          c.SetFastPaths(fast);
          c.SetScale(scale);
          c.SetPen(kPen, width);
          c.Rectangle(int(b.x1), int(b.y1), int(b.x2), int(b.y2));
          const auto sc = [scale](i64 v) { return i64(std::floor(double(v) * scale + 0.5)); };
          const i64 x1 = sc(b.x1), y1 = sc(b.y1), x2 = sc(b.x2), y2 = sc(b.y2);
          const i64 band = std::max<i64>(1, std::lrint(width * scale));
          const QImage& img = c.image();
          int wrong = 0;
          for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
              Rgb want = colours::kWhite;
              if (x >= x1 && x < x2 && y >= y1 && y < y2)
                want = x < x1 + band || x >= x2 - band || y < y1 + band || y >= y2 - band ? kPen
                                                                                          : kBrush;
              const Rgb got = img.pixel(x, y) & 0xffffff;
              if (got != want && ++wrong <= 3)
                ADD_FAILURE() << Describe(b) << " at " << scale << " width " << width
                              << (fast ? "" : " plain") << ": pixel (" << x << ", " << y << ") is "
                              << std::hex << got << ", expected " << want;
            }
          }
        }
      }
    }
  }
}

// The right and bottom edges lie outside, the left and top inside, for every shape.
TEST(PainterCanvas, BoxesCoverLeftTopButNotRightBottom) {
  const Box boxes[] = {{2, 3, 9, 8}, {1, 1, 5, 5}, {3, 2, 4, 7}, {6, 6, 7, 7}, {8, 1, 1, 9}};
  for (Shape s : kShapes) {
    for (const Box& b : boxes) {
      PainterCanvas c = MakeCanvas(12, 12);
      Draw(c, s, b);
      const Box r = Sorted(b);
      int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
          if (At(c, x, y) == colours::kWhite) continue;
          left = std::min(left, x), right = std::max(right, x + 1);
          top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
      }
      const std::string what = std::string(Name(s)) + " " + Describe(b);
      EXPECT_EQ(left, r.x1) << what;
      EXPECT_EQ(top, r.y1) << what;
      EXPECT_EQ(right, r.x2) << what;
      EXPECT_EQ(bottom, r.y2) << what;
    }
  }
}

TEST(PainterCanvas, EmptyBoxesDrawNothing) {
  const Box boxes[] = {{5, 5, 5, 9},
                       {5, 5, 9, 5},
                       {5, 5, 5, 5},
                       {9, 3, 9, 1},
                       {INT_MIN, 3, INT_MIN, 9},
                       {INT_MIN, 0, INT_MAX, 0},
                       {0, INT_MIN, 0, INT_MAX},
                       {20, 20, 30, 30},
                       {-30, -30, -20, -20},
                       {12, 0, 40, 12}};
  for (Shape s : kShapes) {
    for (const Box& b : boxes) {
      PainterCanvas c = MakeCanvas(12, 12);
      Draw(c, s, b);
      ExpectBlank(c, std::string(Name(s)) + " " + Describe(b));
    }
  }
}

TEST(PainterCanvas, SmallCircleHasItsShape) {
  // The 4x4 box: a 2x2 interior with a rim touching each edge at its middle two pixels.
  const char* const kExpected[] = {
      "......",  //
      "..PP..",  //
      ".PBBP.",  //
      ".PBBP.",  //
      "..PP..",  //
      "......",
  };
  PainterCanvas c = MakeCanvas(6, 6);
  c.Ellipse(1, 1, 5, 5);
  ExpectPicture(
      c,
      [&](int x, int y) {
        const char k = kExpected[y][x];
        return k == 'P' ? kPen : k == 'B' ? kBrush : colours::kWhite;
      },
      "circle of radius 2");
}

// The rim closes the ellipse off: no interior pixel touches the outside along an edge, each rim
// pixel does, and the rim is one ring. The shape is symmetric about both centre lines, and a
// square box gives a shape symmetric about its diagonal.
TEST(PainterCanvas, EllipseRimsAreClosedAndSymmetric) {
  for (int w = 1; w <= 13; ++w) {
    for (int h = 1; h <= 13; ++h) {
      const int n = 16, x1 = 1, y1 = 2;
      PainterCanvas c = MakeCanvas(n, n);
      c.Ellipse(x1, y1, x1 + w, y1 + h);
      const std::string what = "ellipse " + std::to_string(w) + "x" + std::to_string(h);
      const auto colour = [&](int x, int y) {
        return x < 0 || y < 0 || x >= n || y >= n ? colours::kWhite : At(c, x, y);
      };
      int rim = 0, firstX = -1, firstY = -1;
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          const Rgb k = colour(x, y);
          const int outside =
              (colour(x - 1, y) == colours::kWhite) + (colour(x + 1, y) == colours::kWhite) +
              (colour(x, y - 1) == colours::kWhite) + (colour(x, y + 1) == colours::kWhite);
          if (k == kBrush) {
            EXPECT_EQ(outside, 0) << what << " at " << x << "," << y;
          }
          if (k == kPen) {
            EXPECT_GT(outside, 0) << what << " at " << x << "," << y;
            ++rim, firstX = x, firstY = y;
          }
          const int mx = 2 * x1 + w - 1 - x, my = 2 * y1 + h - 1 - y;
          if (mx >= 0 && mx < n) {
            EXPECT_EQ(k, colour(mx, y)) << what << " mirrored at " << x;
          }
          if (my >= 0 && my < n) {
            EXPECT_EQ(k, colour(x, my)) << what << " mirrored at " << y;
          }
          if (w == h) {
            EXPECT_EQ(k, colour(y - y1 + x1, x - x1 + y1)) << what << " transposed";
          }
        }
      }
      // Flood the rim through 8-neighbours from one of its pixels: all of it is reached.
      ASSERT_GT(rim, 0) << what;
      EXPECT_EQ(ReachablePenPixels(c, firstX, firstY), rim) << what;
    }
  }
}

// Boxes far beyond the picture are clipped before any work and show exactly their visible part.
TEST(PainterCanvas, HugeBoxesShowTheirVisiblePart) {
  struct Case {
    Shape shape;
    Box box;
  };
  const Case cases[] = {
      {Shape::kFillRect, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {Shape::kRectangle, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {Shape::kRectangle, {-1000000000, 10, 1000000000, 20}},
      {Shape::kRectangle, {INT_MAX, INT_MAX, INT_MIN, 30}},
      {Shape::kEllipse, {-1000000000, 10, 1000000000, 90}},
      {Shape::kEllipse, {10, -1000000000, 2000000010, 1000000000}},
      {Shape::kEllipse, {-2000000000, -1000000000, 80, 1000000000}},
      // The arc crosses the picture near its diagonal.
      {Shape::kEllipse, {-1689949564, -1689949564, 289949564, 289949564}},
      {Shape::kEllipse, {-1073741824, 50, 1073741824, 2147483647}},
  };
  for (const Case& k : cases) {
    PainterCanvas c = MakeCanvas(100, 100);
    Draw(c, k.shape, k.box);
    const Box sorted = Sorted(k.box);
    ExpectPicture(
        c, [&](int x, int y) { return Expected(k.shape, sorted, x, y); },
        std::string(Name(k.shape)) + " " + Describe(k.box));
  }
  // Beyond what the reference handles exactly: the visible part is deep inside.
  const Box whole[] = {{-2000000000, -2000000000, 2000000000, 2000000000},
                       {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
  for (const Box& b : whole) {
    PainterCanvas c = MakeCanvas(100, 100);
    c.Ellipse(b.x1, b.y1, b.x2, b.y2);
    ExpectPicture(
        c, [](int, int) { return kBrush; }, "ellipse " + Describe(b));
  }
}

// Drawing far outside costs only what lands in the picture: thousands of calls that would each
// walk billions of rows or steps unclipped take well under a second.
TEST(PainterCanvas, HugeCoordinatesCostOnlyTheVisiblePart) {
  PainterCanvas c = MakeCanvas(64, 48);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2000; ++i) {
    c.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    c.Ellipse(INT_MIN, 5, INT_MAX, INT_MAX - i);
    c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    c.MoveTo(-2000000000, 5);
    c.LineTo(2000000000, 300);
    c.MoveTo(INT_MIN, INT_MIN);
    c.LineTo(INT_MAX, INT_MAX - i);
    c.LineTo(INT_MIN + i, INT_MAX);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(PainterCanvas, LinesLeaveTheirEndPixelUnpainted) {
  const int segments[][4] = {
      {2, 5, 12, 5},  {12, 5, 2, 5},  {5, 1, 5, 13},  {5, 13, 5, 1},  // axis-aligned
      {1, 1, 11, 11}, {11, 1, 1, 11}, {1, 11, 11, 1},                 // diagonals
      {1, 2, 14, 7},  {14, 7, 1, 2},  {3, 1, 6, 14},  {6, 14, 3, 1},  // shallow and steep
      {4, 4, 5, 4},   {4, 4, 4, 3},   {4, 4, 5, 5},                   // single steps
  };
  for (const auto& s : segments) {
    PainterCanvas c = MakeCanvas(16, 16);
    c.MoveTo(s[0], s[1]);
    c.LineTo(s[2], s[3]);
    const std::string what = "line " + std::to_string(s[0]) + "," + std::to_string(s[1]) + " -> " +
                             std::to_string(s[2]) + "," + std::to_string(s[3]);
    EXPECT_EQ(At(c, s[0], s[1]), kPen) << what;
    EXPECT_EQ(At(c, s[2], s[3]), colours::kWhite) << what;
    const std::vector<bool> want = LineGrid({{s[0], s[1], s[2], s[3]}}, 16, 16);
    ExpectPicture(
        c, [&](int x, int y) { return want[y * 16 + x] ? kPen : colours::kWhite; }, what);
  }
}

TEST(PainterCanvas, ZeroLengthLinesPaintNothing) {
  const int points[][2] = {{3, 3}, {0, 0}, {INT_MIN, INT_MIN}, {INT_MAX, 5}};
  for (const auto& p : points) {
    PainterCanvas c = MakeCanvas(8, 8);
    c.MoveTo(p[0], p[1]);
    c.LineTo(p[0], p[1]);
    ExpectBlank(c, "zero-length line at " + std::to_string(p[0]) + "," + std::to_string(p[1]));
  }
}

// A polyline continues from where each segment stopped: every vertex is painted, as the start of
// the next segment, and the path is one 8-connected run.
TEST(PainterCanvas, PolylinesJoinWithoutGaps) {
  const std::vector<std::vector<int>> polylines[] = {
      {{2, 2}, {20, 3}, {17, 19}, {3, 14}, {2, 2}},
      {{10, 1}, {13, 20}, {1, 7}, {20, 7}, {7, 20}, {10, 1}},
      {{5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}},
  };
  const int n = 22;
  for (const auto& points : polylines) {
    PainterCanvas c = MakeCanvas(n, n);
    std::vector<std::vector<int>> segments;
    c.MoveTo(points[0][0], points[0][1]);
    for (std::size_t i = 1; i < points.size(); ++i) {
      c.LineTo(points[i][0], points[i][1]);
      segments.push_back({points[i - 1][0], points[i - 1][1], points[i][0], points[i][1]});
    }
    const std::string what = "polyline from " + std::to_string(points[1][0]);
    const std::vector<bool> want = LineGrid(segments, n, n);
    ExpectPicture(
        c, [&](int x, int y) { return want[y * n + x] ? kPen : colours::kWhite; }, what);
    for (const auto& p : points) EXPECT_EQ(At(c, p[0], p[1]), kPen) << what;

    int painted = 0;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) painted += At(c, x, y) == kPen;
    }
    EXPECT_EQ(ReachablePenPixels(c, points[0][0], points[0][1]), painted) << what;
  }
}

// Lines reaching far outside show exactly the pixels of the whole line within the picture.
TEST(PainterCanvas, ClippedLinesMatchTheWholeLine) {
  const std::vector<int> lines[] = {
      {-2000000000, 5, 2000000000, 300},
      {2000000000, 300, -2000000000, 5},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
      {INT_MIN, 20, INT_MAX, 21},
      {31, INT_MIN, 32, INT_MAX},
      {-7, -1000000000, 50, 1000000000},
      {-1000000000, -999999990, 1000000000, 1000000030},
      {-300, -200, 400, 300},
      {400, -50, -100, 60},
      {-5, 10, 70, 10},
      {10, 60, 10, -5},
      {63, 47, 64, 48},
      {-1, -1, 0, 0},
      {100, 10, 200, 20},
  };
  const int w = 64, h = 48;
  for (const auto& l : lines) {
    PainterCanvas c = MakeCanvas(w, h);
    c.MoveTo(l[0], l[1]);
    c.LineTo(l[2], l[3]);
    const std::vector<bool> want = LineGrid({l}, w, h);
    ExpectPicture(
        c, [&](int x, int y) { return want[y * w + x] ? kPen : colours::kWhite; },
        "line " + std::to_string(l[0]) + "," + std::to_string(l[1]) + " -> " +
            std::to_string(l[2]) + "," + std::to_string(l[3]));
  }
}

// The same lines drawn whole on a large picture and clipped on a small one agree where the two
// overlap: clipping shifts no pixel.
TEST(PainterCanvas, ClippedLinesMatchLinesDrawnOnALargerPicture) {
  const int lines[][4] = {
      {-300, -200, 400, 300}, {400, -50, -100, 60}, {-90, 700, 50, -800},   {33, -900, 34, 900},
      {-999, 1, 999, 46},     {20, 30, -1000, 29},  {-500, 523, 560, -537},
  };
  const int w = 64, h = 48, offset = 1000, big = 2200;
  for (const auto& l : lines) {
    PainterCanvas small = MakeCanvas(w, h), large = MakeCanvas(big, big);
    small.MoveTo(l[0], l[1]);
    small.LineTo(l[2], l[3]);
    large.MoveTo(l[0] + offset, l[1] + offset);
    large.LineTo(l[2] + offset, l[3] + offset);
    ExpectPicture(
        small, [&](int x, int y) { return At(large, x + offset, y + offset); },
        "line " + std::to_string(l[0]) + "," + std::to_string(l[1]) + " -> " +
            std::to_string(l[2]) + "," + std::to_string(l[3]));
  }
}

// Random lines and ellipses at every scale, from a few pixels to the whole int range, against the
// references.
TEST(PainterCanvas, RandomShapesMatchTheirDefinitions) {
  const i64 spans[] = {20, 200, 100000, 1000000000, i64(INT_MAX)};
  std::mt19937_64 random(20240611);
  const int w = 40, h = 30;
  for (const i64 span : spans) {
    std::uniform_int_distribution<i64> coordinate(std::max<i64>(INT_MIN, -span),
                                                  std::min<i64>(INT_MAX, span + 40));
    std::uniform_int_distribution<int> near(-5, 45);
    for (int i = 0; i < 300; ++i) {
      const int x0 = int(coordinate(random)), y0 = int(coordinate(random));
      // Half the shapes are centred on a point near the picture, half have a corner there, so
      // that most of them cross it.
      const i64 px = near(random), py = near(random);
      const auto reflect = [](i64 p, i64 q) {
        return int(std::clamp<i64>(2 * p - q, INT_MIN, INT_MAX));
      };
      const int x1 = i % 2 ? reflect(px, x0) : int(px), y1 = i % 2 ? reflect(py, y0) : int(py);
      const std::string what = "line " + std::to_string(x0) + "," + std::to_string(y0) + " -> " +
                               std::to_string(x1) + "," + std::to_string(y1);
      PainterCanvas line = MakeCanvas(w, h);
      line.MoveTo(x0, y0);
      line.LineTo(x1, y1);
      const std::vector<bool> want = LineGrid({{x0, y0, x1, y1}}, w, h);
      ExpectPicture(
          line, [&](int x, int y) { return want[y * w + x] ? kPen : colours::kWhite; }, what);

      // The reference is exact for box sides up to 2^31.
      const Box box = Sorted({x0, y0, x1, y1});
      if (i64(box.x2) - box.x1 > (i64(1) << 31) || i64(box.y2) - box.y1 > (i64(1) << 31)) continue;
      PainterCanvas ellipse = MakeCanvas(w, h);
      ellipse.Ellipse(x0, y0, x1, y1);
      ExpectPicture(
          ellipse, [&](int x, int y) { return ExpectedEllipse(box, x, y); },
          "ellipse " + Describe(box));
    }
  }
}

TEST(PainterCanvas, CopiesOfTheImageKeepTheirPixels) {
  PainterCanvas c = MakeCanvas(8, 8);
  const QImage before = c.image();
  c.FillRect(0, 0, 8, 8);
  c.MoveTo(0, 0);
  c.LineTo(7, 7);
  c.Ellipse(0, 0, 8, 8);
  EXPECT_EQ(before.pixel(3, 3) & 0xffffff, colours::kWhite);
  EXPECT_EQ(At(c, 3, 3), kBrush);
}

// Texts need the fonts of a running application.
class PainterCanvasText : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200, kHeight = 60;
  static constexpr Rgb kInk = colours::kMaroon, kPaper = colours::kYellow;
  static constexpr const char* kFace = "DejaVu Sans";
  static constexpr int kSize = 12;

  static void SetUpTestSuite() { test::StartGuiApplication(); }

  static PainterCanvas MakeTextCanvas() {
    PainterCanvas c(kWidth, kHeight);
    c.SetBrush(kPaper);
    c.SetFont(kFace, kSize, kInk);
    return c;
  }

  // The font as the desktop draws it: no antialiasing, no kerning pairs.
  static QFont DesktopFont() {
    QFont f(kFace);
    f.setPointSize(kSize);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setKerning(false);
    return f;
  }
};

TEST_F(PainterCanvasText, DrawsInkOnPaperWithinItsBox) {
  const struct {
    int x, y;
    const char* text;
  } cases[] = {{10, 8, "Hg"}, {0, 0, "Zelmora"}, {150, 30, "R1 \xe9t\xe9"}, {-6, -4, "WW"}};
  for (const auto& k : cases) {
    PainterCanvas c = MakeTextCanvas();
    c.TextOut(k.x, k.y, k.text);
    const QFontMetrics m(DesktopFont(), &c.image());
    const QString s = QString::fromLatin1(k.text);
    const Box box{k.x, k.y, k.x + m.horizontalAdvance(s), k.y + m.height()};
    int ink = 0, paper = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rgb p = At(c, x, y);
        if (!InBox(box, x, y)) {
          EXPECT_EQ(p, colours::kWhite) << k.text << " at " << x << "," << y;
          continue;
        }
        // Without antialiasing there are no blended colours.
        EXPECT_TRUE(p == kInk || p == kPaper) << k.text << " at " << x << "," << y;
        ink += p == kInk, paper += p == kPaper;
      }
    }
    EXPECT_GT(ink, 0) << k.text;
    EXPECT_GT(paper, ink) << k.text;
  }
}

TEST_F(PainterCanvasText, SitsOnTheBaselineBelowItsTopLeftCorner) {
  PainterCanvas c = MakeTextCanvas();
  const int x = 20, y = 10;
  c.TextOut(x, y, "H");
  const QFontMetrics m(DesktopFont(), &c.image());
  int top = INT_MAX, bottom = INT_MIN, left = INT_MAX;
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      if (At(c, px, py) != kInk) continue;
      top = std::min(top, py), bottom = std::max(bottom, py), left = std::min(left, px);
    }
  }
  EXPECT_EQ(bottom, y + m.ascent() - 1);
  EXPECT_EQ(bottom - top + 1, m.tightBoundingRect("H").height());
  EXPECT_GE(left, x);
  EXPECT_LT(left, x + m.horizontalAdvance("H") / 2);
}

TEST_F(PainterCanvasText, DrawsNothingOutsideThePicture) {
  const struct {
    int x, y, size;
    std::string text;
  } cases[] = {
      {kWidth, 0, kSize, "Zelmora"},
      {0, kHeight, kSize, "Zelmora"},
      {-1000, 10, kSize, "Zelmora"},
      {10, -1000, kSize, "Zelmora"},
      {INT_MAX, 10, kSize, "Zelmora"},
      {10, INT_MAX, kSize, "Zelmora"},
      {INT_MIN, 10, kSize, "Zelmora"},
      {10, INT_MIN, kSize, "Zelmora"},
      {INT_MIN, INT_MIN, kSize, "Zelmora"},
      {INT_MAX, INT_MAX, kSize, "Zelmora"},
      {INT_MIN, 10, kSize, std::string(2000, 'W')},
      {-1000000, 10, kSize, std::string(5000, 'i')},
      {10, 10, 0, "Zelmora"},
      {10, 10, -4, "Zelmora"},
      {10, 10, kSize, ""},
  };
  for (const auto& k : cases) {
    PainterCanvas c = MakeTextCanvas();
    c.SetFont(kFace, k.size, kInk);
    c.TextOut(k.x, k.y, k.text);
    ExpectBlank(c, "text at " + std::to_string(k.x) + "," + std::to_string(k.y) + " size " +
                       std::to_string(k.size) + " length " + std::to_string(k.text.size()));
  }
}

// As on the desktop, each character advances by its own width, with no kerning between pairs:
// the same letters in any order take the same room.
TEST_F(PainterCanvasText, CharactersAreNotKerned) {
  const auto extent = [](const char* text) {
    PainterCanvas c = MakeTextCanvas();
    c.TextOut(0, 0, text);
    int right = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (At(c, x, y) != colours::kWhite) right = std::max(right, x + 1);
      }
    }
    return right;
  };
  const char* const pairs[][2] = {{"AVAVAVAV", "AAAAVVVV"}, {"ToToTo", "TTTooo"}, {"LTLT", "LLTT"}};
  for (const auto& p : pairs) EXPECT_EQ(extent(p[0]), extent(p[1])) << p[0];
}

// Tabs and U+009C, which Qt would lay out specially, are drawn like any other control character:
// they neither jump to a tab stop nor hide what follows them.
TEST_F(PainterCanvasText, ControlCharactersAreOrdinaryCharacters) {
  const char* const texts[] = {"A\tBC",
                               "A\x9c"
                               "BC"};
  for (const char* text : texts) {
    PainterCanvas c = MakeTextCanvas(), plain = MakeTextCanvas();
    c.TextOut(5, 5, text);
    plain.TextOut(5, 5,
                  "A\x01"
                  "BC");
    ExpectPicture(
        c, [&](int x, int y) { return At(plain, x, y); }, text);
  }
}

// Long texts are laid out only around the picture, and show what the whole text would.
TEST_F(PainterCanvasText, LongTextsShowWhatTheWholeTextWould) {
  std::string pattern;
  for (int c = 32; c < 256; ++c) {
    if (c < 0x7f || c >= 0xa0) pattern += char(c);
  }
  std::string text;
  while (text.size() < 3000) text += pattern;
  const struct { int x, y; } cases[] = {{0, 10}, {-40, 20}, {-20000, 5}, {150, -8}, {-5000, 40}};
  for (const auto& k : cases) {
    PainterCanvas c = MakeTextCanvas();
    c.TextOut(k.x, k.y, text);

    QImage want(kWidth, kHeight, QImage::Format_RGB32);
    want.setDotsPerMeterX(3780);
    want.setDotsPerMeterY(3780);
    want.fill(Qt::white);
    const QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
    const QFontMetrics m(DesktopFont(), &want);
    QPainter p(&want);
    p.fillRect(QRect(k.x, k.y, m.horizontalAdvance(s), m.height()), QColor::fromRgb(kPaper));
    p.setFont(DesktopFont());
    p.setPen(QColor::fromRgb(kInk));
    p.drawText(QPoint(k.x, k.y + m.ascent()), s);
    p.end();
    ExpectPicture(
        c, [&](int x, int y) { return want.pixel(x, y) & 0xffffff; },
        "long text at " + std::to_string(k.x) + "," + std::to_string(k.y));
  }
}

TEST_F(PainterCanvasText, HugeTextsAreCutAtTheRightEdge) {
  std::string huge(100 << 20, ' ');
  for (std::size_t i = 0; i < huge.size(); i += 7) huge[i] = char('A' + i % 26);
  const struct { int x, y; } cases[] = {{3, 20}, {-100, 30}, {199, 0}};
  for (const auto& k : cases) {
    PainterCanvas whole = MakeTextCanvas(), prefix = MakeTextCanvas();
    const auto start = std::chrono::steady_clock::now();
    whole.TextOut(k.x, k.y, huge);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // A prefix reaching well past the right edge looks the same.
    prefix.TextOut(k.x, k.y, std::string_view(huge).substr(0, 400));
    ExpectPicture(
        whole, [&](int x, int y) { return At(prefix, x, y); },
        "huge text at " + std::to_string(k.x) + "," + std::to_string(k.y));
  }
}

}  // namespace
}  // namespace zelmora
