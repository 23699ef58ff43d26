/*
 * Runs poppler's command line tools on a finished PDF and turns their output into page counts,
 * words and pixels a test can compare. Crosses are then found in a rendered page by flood fill and
 * measured to a fraction of a pixel, while the expected nails are read from the board's text file.
 * The last step matches the two: it tries shifts between board and page and keeps the one that
 * pairs the most nails with crosses. Pages must be rendered at the same dots an inch that the
 * matching is given.
 */
#include "print/pdfpages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace zelmora::test {

namespace {

// The tool's standard output; a tool that is missing or fails fails the test, naming it.
QByteArray Run(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForStarted()) {
    // This failure doesn't stop the test: the callers go on with empty output, which reads as no
    // pages or no text.
    ADD_FAILURE() << tool.toStdString()
                  << " is not installed (scripts/setup.sh installs poppler-utils)";
    return {};
  }
  // While it waits, QProcess takes in what the tool writes, so a long text can't stall the tool on
  // a full pipe.
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << " " << args.join(' ').toStdString() << ": "
                             << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// Image y grows downwards, so the top side's y is negated. At 100 dots a unit a nail at (2, 3)
// gives (200, -300) on the top side and (200, 300) on the bottom; the page's own offset is left to
// the shift.
QPointF BoardPixel(const FileNail& n, double dpi, bool bottom) {
  return {n.x * dpi, (bottom ? n.y : -n.y) * dpi};
}

}  // namespace

int PdfPages(const std::string& pdf) {
  const QString info = QString::fromUtf8(Run("pdfinfo", {QString::fromStdString(pdf)}));
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return 0;
}

QImage RenderPage(const std::string& pdf, int page, int dpi, Renderer renderer) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath("page");
  const QString n = QString::number(page);
  // With -singlefile the tools add only ".png" to the prefix and no page number, so the name to
  // load is known beforehand.
  const QStringList pages = {"-r", QString::number(dpi), "-f", n, "-l", n, "-png", "-singlefile"};
  if (renderer == Renderer::kSplash)
    Run("pdftoppm",
        pages + QStringList{"-aa", "no", "-aaVector", "no", QString::fromStdString(pdf), prefix});
  else
    Run("pdftocairo", pages + QStringList{QString::fromStdString(pdf), prefix});
  // The image is loaded before the temporary directory and its file go at the return. One fixed
  // format lets pixels be compared by value.
  return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

std::string PageText(const std::string& pdf, int page) {
  const QString n = QString::number(page);
  // The final "-" sends the text to standard output instead of a file.
  return Run("pdftotext", {"-raw", "-f", n, "-l", n, QString::fromStdString(pdf), "-"})
      .toStdString();
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// How much of a pixel the cross's green covers, from its excess of green: 1 for the green
// itself, 0 for white, black, blue or olive, the share for green blended over white or black.
double Green(QRgb p, QRgb colour) {
  // For a green of #008000, a pixel half covered on white is about (128, 192, 128): an excess of
  // 64 over 128, so 0.5.
  const double excess = qGreen(p) - std::max(qRed(p), qBlue(p));
  return std::clamp(excess / std::max(1, qGreen(colour)), 0.0, 1.0);
}

std::vector<QPointF> Crosses(const QImage& page, QRgb colour, double extent) {
  const int w = page.width(), h = page.height();
  // Holds the number of the group each pixel belongs to, or -1 while it has none; this also keeps
  // the fill from visiting a pixel twice.
  std::vector<int> group(std::size_t(w) * h, -1);
  const auto at = [&](int x, int y) -> int& { return group[std::size_t(y) * w + x]; };
  const auto inked = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && Green(page.pixel(x, y), colour) > 0.5;
  };
  std::vector<QPointF> found;
  std::vector<QPoint> stack;
  int groups = 0;
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (at(x0, y0) >= 0 || !inked(x0, y0)) continue;
      const int id = groups++;
      QRect box(x0, y0, 1, 1);
      stack = {{x0, y0}};
      at(x0, y0) = id;
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        box |= QRect(p, QSize(1, 1));
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint q = p + d;
          if (!inked(q.x(), q.y()) || at(q.x(), q.y()) >= 0) continue;
          at(q.x(), q.y()) = id;
          stack.push_back(q);
        }
      }
      // A cross that touches another or is cut by the page's edge has a box of another size and is
      // dropped here.
      if (std::abs(box.width() - extent) > 2 || std::abs(box.height() - extent) > 2) continue;
      // Each arm's ends, past the pad a nail stands on, give the other arm's line: the mean of
      // their green, weighted by how much of each pixel it covers. No other cross's pixels count.
      const QPointF middle(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
      // For an extent of 30, an arm's end is what lies 10 to 17 pixels from the middle along the
      // arm and at most 4 to either side of it.
      const double near = extent / 3, far = extent / 2 + 2, across = 4;
      double sx = 0, wx = 0, sy = 0, wy = 0;
      // Two pixels more each way take in the faint edges that fell below the threshold; clipping
      // to the page keeps every read inside the image.
      const QRect around = box.adjusted(-2, -2, 2, 2).intersected(page.rect());
      for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) {
          if (at(x, y) >= 0 && at(x, y) != id) continue;
          const double g = Green(page.pixel(x, y), colour);
          const double dx = std::abs(x + 0.5 - middle.x()), dy = std::abs(y + 0.5 - middle.y());
          // The upright arm's ends give the cross's x, and the level arm's ends below give its y.
          if (dy >= near && dy <= far && dx <= across) {
            sx += g * (x + 0.5);
            wx += g;
          }
          if (dx >= near && dx <= far && dy <= across) {
            sy += g * (y + 0.5);
            wy += g;
          }
        }
      if (wx > 0 && wy > 0) found.emplace_back(sx / wx, sy / wy);
    }
  return found;
}

std::vector<FileNail> NailsOf(const std::string& path, bool bottom) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The file is read as binary, so the carriage return of a CRLF line end is still there and
    // would spoil the comparisons with the marker lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<FileNail> nails;
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != "4 4 4 4") ++i;
  // Steps past the marker. Without one, the index is already at the end and the result is empty.
  for (++i; i + 1 < lines.size();) {
    if (lines[i] == "5 5 5 5") {
      if (!bottom) break;
      ++i;
      continue;
    }
    FileNail n;
    n.number = lines[i];
    std::istringstream(lines[i + 1]) >> n.x >> n.y;
    nails.push_back(n);
    // A nail takes four lines, of which the first two, its number and its position, are used.
    i += 4;
  }
  return nails;
}

// The pairs point into `nails`, which must outlive the result. If a nail drawn at (200, -300) is
// tried on a cross at (250, 700), the shift is (50, 1000), and every other nail is then looked for
// at its own pixel plus that. Only the first four crosses are tried, so one that is no nail
// doesn't decide the outcome.
NailsOnPage PlaceNails(const std::vector<FileNail>& nails, const std::vector<QPointF>& crosses,
                       double dpi, bool bottom) {
  NailsOnPage best;
  const auto near = [](QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) <= 1.5 && std::abs(a.y() - b.y()) <= 1.5;
  };
  // A shift that puts some nail on the first cross is the one, if the others agree.
  for (std::size_t c = 0; c < crosses.size() && c < 4; ++c)
    for (const FileNail& candidate : nails) {
      NailsOnPage tried;
      tried.shift = crosses[c] - BoardPixel(candidate, dpi, bottom);
      for (const FileNail& n : nails) {
        const QPointF at = BoardPixel(n, dpi, bottom) + tried.shift;
        for (const QPointF& cross : crosses)
          if (near(at, cross)) tried.pairs.push_back({&n, cross});
      }
      // On a tie the shift found first stays.
      if (tried.pairs.size() > best.pairs.size()) best = tried;
    }
  return best;
}

}  // namespace zelmora::test
