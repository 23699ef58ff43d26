// The canvas of paper: the pictures' operations at the page's dots, in the paper's colours, cut
// to the part of the picture the page shows, and drawn in runs.

#include "print/pagecanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <climits>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "print/pdfpages.h"
#include "support/guiapp.h"

namespace zelmora {
namespace {

// At 254 dots an inch a pen's unit is one dot.
constexpr int kDpi = 254;
constexpr QRgb kUntouched = 0xffff00ff;

class PageCanvasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::StartGuiApplication(); }

  // Draws with `draw` the part (100, 100) to (200, 180) of a picture, placed at (10, 20) of a
  // 300 x 300 page.
  QImage Page(const std::function<void(Canvas&)>& draw) {
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(kUntouched);
    QPainter painter(&image);
    {
      PageCanvas c(painter, kDpi, {100, 100, 200, 180}, {10, 20});
      draw(c);
    }
    painter.end();
    return image;
  }
  static Rgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xffffff; }
  // Whether any pixel outside the part's place was drawn.
  static bool Outside(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((x < 10 || x >= 110 || y < 20 || y >= 100) && image.pixel(x, y) != kUntouched)
          return true;
    return false;
  }
};

TEST_F(PageCanvasTest, ThePicturesColoursStandOnPaper) {
  const struct {
    Rgb screen, paper;
  } cases[] = {{colours::kBlack, colours::kWhite},
               {colours::kWhite, colours::kBlack},
               {colours::kYellow, 0xb08800},
               {colours::kRed, colours::kRed},
               {colours::kOlive, colours::kOlive},
               {colours::kActiveCaption, 0x0054e3},
               {0xff000000u | colours::kWhite, colours::kBlack}};
  for (const auto& c : cases) EXPECT_EQ(PaperColour(c.screen), c.paper) << std::hex << c.screen;
}

TEST_F(PageCanvasTest, ShapesLandAtThePagesDotsInPaperColoursAndNoFurther) {
  const QImage page = Page([](Canvas& c) {
    c.SetBrush(colours::kBlack);
    c.FillRect(0, 0, c.Width(), c.Height());
    c.SetPen(colours::kOlive, 1);
    c.Rectangle(120, 130, 141, 151);
    // Across the part's right edge: cut there.
    c.Rectangle(190, 110, 260, 120);
    c.SetPen(colours::kRed, 1);
    c.MoveTo(150, 90);
    c.LineTo(150, 170);
  });
  EXPECT_FALSE(Outside(page));
  // The ground is the paper's white over the whole part.
  EXPECT_EQ(At(page, 10, 20), colours::kWhite);
  EXPECT_EQ(At(page, 109, 99), colours::kWhite);
  // The box's rim at picture (120, 130): page (30, 50); its inside stays white.
  EXPECT_EQ(At(page, 30, 55), colours::kOlive);
  EXPECT_EQ(At(page, 50, 55), colours::kOlive);
  EXPECT_EQ(At(page, 40, 50), colours::kOlive);
  EXPECT_EQ(At(page, 40, 60), colours::kWhite);
  EXPECT_EQ(At(page, 105, 30), colours::kOlive);
  // The line at picture x 150 runs over the whole height of the part, no further.
  EXPECT_EQ(At(page, 60, 20), colours::kRed);
  EXPECT_EQ(At(page, 60, 60), colours::kRed);
  EXPECT_EQ(At(page, 60, 89), colours::kRed);
  EXPECT_EQ(At(page, 60, 90), colours::kWhite);
}

TEST_F(PageCanvasTest, ADotIsARimInThePensColourRoundTheBrushs) {
  const QImage page = Page([](Canvas& c) {
    c.SetPen(colours::kActiveCaption, 1);
    c.SetBrush(colours::kBlack);
    c.Dots(std::vector<PixelPoint>{{130, 140}, {170, 140}}, 10);
    c.SetPen(colours::kWhite, 1);
    c.Ellipse(140, 160, 160, 180);  // a circle, as the marks draw them
  });
  for (const int x : {40, 80}) {
    EXPECT_EQ(At(page, x, 60), colours::kWhite) << x;  // the centre: the brush on paper
    EXPECT_EQ(At(page, x, 50), 0x0054e3u) << x;        // the rim, just inside the box
    EXPECT_EQ(At(page, x + 9, 60), 0x0054e3u) << x;
    EXPECT_EQ(At(page, x, 51), colours::kWhite) << x;
    EXPECT_EQ(At(page, x, 48), kUntouched & 0xffffff) << x;  // outside the box
  }
  EXPECT_EQ(At(page, 60, 80), colours::kBlack);
  EXPECT_EQ(At(page, 60, 85), colours::kWhite);
}

TEST_F(PageCanvasTest, ATextIsItsLettersOnABoxOfTheBrush) {
  const QImage page = Page([](Canvas& c) {
    c.SetBrush(colours::kBlack);
    c.SetFont("Arial", 20, colours::kRed);
    c.TextOut(105, 105, "HH");
  });
  int red = 0, white = 0, other = 0;
  for (int y = 25; y < 55; ++y)
    for (int x = 15; x < 45; ++x) {
      const Rgb p = At(page, x, y);
      (p == colours::kRed ? red : p == colours::kWhite ? white : other) += 1;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(white, 100);
  // The box begins where the text does.
  EXPECT_EQ(At(page, 14, 30), kUntouched & 0xffffff);
  EXPECT_EQ(At(page, 15, 26), colours::kWhite);
}

// Coordinates at the ends of the 32-bit range, and a text of a megabyte: cut to the part the
// page shows before any work.
TEST_F(PageCanvasTest, ShapesFarOffThePageCostNothingAndDrawOnlyWhatShows) {
  const std::string longText(std::size_t{1} << 20, 'W');
  const QImage page = Page([&](Canvas& c) {
    c.SetPen(colours::kRed, 1);
    c.MoveTo(INT_MIN, 140);
    c.LineTo(INT_MAX, 140);
    c.SetBrush(colours::kWhite);
    c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    c.Dots(std::vector<PixelPoint>(100000, PixelPoint{INT_MAX, INT_MIN}), 5);
    c.SetFont("Arial", 10, colours::kRed);
    c.TextOut(INT_MIN / 2, 150, longText);
  });
  EXPECT_FALSE(Outside(page));
  EXPECT_EQ(At(page, 50, 30), colours::kBlack);  // the box's inside: the white brush on paper
}

// Runs of dots of one pen and brush: overlapping in chains, on one another, in more than a
// group, beside runs of other colours over them.
struct DotRun {
  Rgb pen, brush;
  std::int32_t r;
  std::vector<PixelPoint> centres;
};

std::vector<DotRun> OverlappingRuns() {
  std::vector<DotRun> runs;
  DotRun apart{colours::kActiveCaption, colours::kBlack, 12, {}};
  for (int i = 0; i < 400; ++i) apart.centres.push_back({20 + 30 * (i % 16), 20 + 30 * (i / 16)});
  runs.push_back(apart);
  // A chain of discs each overlapping the next, longer than a group, running back over the
  // discs apart.
  DotRun chain{colours::kActiveCaption, colours::kBlack, 14, {}};
  for (int i = 0; i < 600; ++i) chain.centres.push_back({30 + (i * 7) % 420, 40 + (i / 60) * 30});
  runs.push_back(chain);
  runs.push_back({colours::kRed, colours::kYellow, 16, {{100, 100}, {110, 104}, {100, 100}}});
  runs.push_back({colours::kActiveCaption, colours::kBlack, 16, {{104, 96}, {300, 200}}});
  runs.push_back({colours::kRed, colours::kBlack, 20, {{112, 100}, {310, 205}, {40, 300}}});
  return runs;
}

// The pixels of each page with none of the same colour at most a pixel away on the other: the
// edges of the discs may fall a pixel apart, and where three meet a pixel may take either
// side's colour.
int Unmatched(const QImage& a, const QImage& b) {
  int unmatched = 0;
  for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}})
    for (int y = 0; y < from->height(); ++y)
      for (int x = 0; x < from->width(); ++x) {
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx)
            found = to->valid(x + dx, y + dy) && to->pixel(x + dx, y + dy) == from->pixel(x, y);
        unmatched += !found;
      }
  return unmatched;
}

// A PDF of two pages of 2 x 1.5 inches at 254 dots an inch: `draw` on a page canvas of the
// whole first, `expected` with the painter on the second; their pages from pdftoppm.
std::pair<QImage, QImage> PdfPages(const std::function<void(Canvas&)>& draw,
                                   const std::function<void(QPainter&)>& expected) {
  QTemporaryDir dir;
  const std::string pdf = dir.filePath("page.pdf").toStdString();
  {
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QSizeF(2, 1.5), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    {
      PageCanvas c(painter, kDpi, {0, 0, 508, 381}, {0, 0});
      draw(c);
    }
    writer.newPage();
    expected(painter);
  }
  return {test::RenderPage(pdf, 1, kDpi), test::RenderPage(pdf, 2, kDpi)};
}

QColor OnPaper(Rgb screen) {
  return QColor::fromRgb(PaperColour(screen));
}

TEST_F(PageCanvasTest, DotsOnAPdfLookAsEachRunsRimsThenItsInsides) {
  const int pen = 4;  // a rim of 4 dots
  const auto [drawn, expected] = PdfPages(
      [&](Canvas& c) {
        for (const DotRun& run : OverlappingRuns()) {
          c.SetPen(run.pen, pen);
          c.SetBrush(run.brush);
          c.Dots(run.centres, run.r);
        }
      },
      // As the device draws a run's rims, then its insides, by points of round pens.
      [&](QPainter& painter) {
        for (const DotRun& run : OverlappingRuns()) {
          std::vector<QPointF> points;
          for (const PixelPoint& p : run.centres) points.emplace_back(p.x, p.y);
          painter.setPen(QPen(OnPaper(run.pen), 2 * run.r, Qt::SolidLine, Qt::RoundCap));
          painter.drawPoints(points.data(), int(points.size()));
          painter.setPen(QPen(OnPaper(run.brush), 2 * (run.r - pen), Qt::SolidLine, Qt::RoundCap));
          painter.drawPoints(points.data(), int(points.size()));
        }
      });
  ASSERT_EQ(drawn.size(), QSize(508, 381));
  ASSERT_EQ(expected.size(), drawn.size());
  // A rim drawn out of its order shows along an arc of many pixels.
  EXPECT_LT(Unmatched(drawn, expected), 40);
  // The red rim over the blue disc at (104, 96) shows between them, the yellow inside of the
  // disc under it does not.
  EXPECT_EQ(At(drawn, 112 - 18, 100), colours::kRed);
  EXPECT_NE(At(drawn, 104, 100), PaperColour(colours::kYellow));
}

// Crosses, lines aslant and a line that turns, in two colours over one another: a run of lines
// apart may be stroked in any order, one that goes on from the last keeps its join.
TEST_F(PageCanvasTest, LinesOnAPdfLookAsDrawnInTheirOrder) {
  struct Line {
    Rgb colour;
    std::vector<PixelPoint> points;  // from the first, on to each of the others
  };
  std::vector<Line> lines;
  for (int i = 0; i < 60; ++i) {
    const int x = 30 + (i * 37) % 440, y = 30 + (i * 53) % 320;
    lines.push_back({colours::kGreen, {{x - 20, y}, {x + 20, y}}});
    lines.push_back({colours::kGreen, {{x, y - 20}, {x, y + 20}}});
    lines.push_back({colours::kGreen, {{x - 15, y - 10}, {x + 15, y + 12}}});
  }
  lines.push_back({colours::kRed, {{20, 20}, {200, 40}, {60, 200}, {400, 220}, {420, 40}}});
  lines.push_back({colours::kGreen, {{100, 10}, {100, 370}, {300, 370}, {300, 60}}});
  const int pen = 16;  // wide, for the joins to show
  const auto [drawn, expected] = PdfPages(
      [&](Canvas& c) {
        for (const Line& l : lines) {
          c.SetPen(l.colour, pen);
          c.MoveTo(l.points[0].x, l.points[0].y);
          c.LinesTo(std::span(l.points).subspan(1));
        }
      },
      [&](QPainter& painter) {
        for (const Line& l : lines) {
          QPainterPath path(QPointF(l.points[0].x, l.points[0].y));
          for (const PixelPoint& p : std::span(l.points).subspan(1)) path.lineTo(p.x, p.y);
          painter.strokePath(
              path, QPen(OnPaper(l.colour), pen, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        }
      });
  ASSERT_EQ(drawn.size(), QSize(508, 381));
  ASSERT_EQ(expected.size(), drawn.size());
  EXPECT_LT(Unmatched(drawn, expected), 40);
  EXPECT_EQ(At(drawn, 100, 29), colours::kGreen);  // the green line that turns over the red one
}

}  // namespace
}  // namespace zelmora
