#pragma once

// A PDF read back as a user's tools see it: its pages rendered to pixels by poppler's pdftoppm,
// its text by pdftotext, and the nails' crosses found in the pixels.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <string>
#include <vector>

namespace zelmora::test {

int PdfPages(const std::string& pdf);
// Page `page` (from 1) at `dpi`, by poppler's own rasterizer (pdftoppm) without smoothing, every
// pixel in one of the page's colours; or smoothed by cairo (pdftocairo), each pixel blending
// what covers it by how much. pdftoppm moves the edges of thin shapes to whole pixels, by up
// to a quarter of one each; cairo puts them where they are, to a fiftieth of a pixel.
enum class Renderer { kSplash, kCairo };
QImage RenderPage(const std::string& pdf, int page, int dpi, Renderer renderer = Renderer::kSplash);

// The words of page `page` in the order the page draws them (pdftotext -raw).
std::string PageText(const std::string& pdf, int page);
std::vector<std::string> Words(const std::string& text);

// The crosses drawn in `colour` (a green) that stand alone: groups of touching pixels mostly of
// it whose box is about `extent` pixels each way. Their centres come from the ends of their arms,
// away from what a nail stands on; on a page smoothed by cairo to a small fraction of a pixel.
std::vector<QPointF> Crosses(const QImage& page, QRgb colour, double extent);

// The nails of a board file's section: the board file's up to "5 5 5 5", the bottom file's to
// its end.
struct FileNail {
  std::string number;
  double x = 0, y = 0;
};
std::vector<FileNail> NailsOf(const std::string& path, bool bottom);

// How a side's nails stand on a page: the shift that puts the most of them, at `dpi` pixels a
// board unit (y upwards on the top side, downwards on the bottom side), onto found crosses, and
// the pairs it puts there.
struct NailsOnPage {
  QPointF shift;
  struct Pair {
    const FileNail* nail;
    QPointF cross;
  };
  std::vector<Pair> pairs;
};
NailsOnPage PlaceNails(const std::vector<FileNail>& nails, const std::vector<QPointF>& crosses,
                       double dpi, bool bottom);

}  // namespace zelmora::test
