/*
 * Lays a board's sides out on pages, fitted or at true scale over several sheets, and writes them
 * as a PDF through the caller's function. BoardPages gathers the sides, the outline box and the
 * file names once. Draw then works out a grid from the device's own size and resolution, draws
 * each wanted side once into bins, and replays the bins page by page with a header, edges and a
 * footer. The resolution and layout must therefore be set before painting begins. An error of the
 * receiving function is held in the device and raised after the painter has ended.
 */
#include "print/boardpages.h"

#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QIODevice>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "board/boarderror.h"
#include "paint/fontfamily.h"
#include "print/filehash.h"
#include "print/nailmarks.h"
#include "print/pagebins.h"
#include "print/pagecanvas.h"
#include "print/printedside.h"
#include "search/baseboard.h"

namespace zelmora {

namespace {

// Dots per inch. The writer and the choice of orientation must use the same value, or the
// orientation would be chosen for another grid than the one Draw computes.
constexpr int kPdfResolution = 1200;
constexpr double kMarginMm = 10;
// The page's own texts and marks, in points.
constexpr double kHeaderPt = 36, kFooterPt = 40, kGapPt = 6;
// These sizes go with the baselines at 11, 22 and 32 points in DrawHeader and with the header's 36
// points; a larger text needs those changed too.
constexpr double kTitlePt = 11, kTextPt = 7.5;
// The nails' numbers, in points on paper whatever the scale.
constexpr double kNailNumberPt = 6;
// A scale bar no longer than this many inches of paper: a tenth of the unit where it would be.
constexpr double kLongestBarInches = 2.5;
constexpr const char* kPageFace = "Arial";
constexpr Rgb kPageGrey = 0x808080;

// The part after the last slash, or the whole path when it has none: "/a/b.brd" gives "b.brd".
QString FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  QString name = QFile::decodeName(
      QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
  // On one line, whatever the name holds.
  for (QChar& c : name)
    if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
  return name;
}

QString Hex12(const std::string& hash) {
  return QString::fromLatin1(hash.substr(0, 12));
}

// Callers name colours as the screen shows them and PaperColour turns them into the paper's, so a
// colour already converted must not be passed in again.
QColor Paper(Rgb screen) {
  return QColor::fromRgb(0xff000000u | PaperColour(screen));
}

QFont PageFont(double points, bool bold = false) {
  QFont f = FaceFont(kPageFace);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Text on one line from `at` (its baseline's left end), cut short with an ellipsis where it
// would run past `width`.
void Say(QPainter& p, const QFont& font, QPointF at, const QString& text, double width,
         Rgb colour = colours::kWhite) {
  // The metrics are taken for the painter's device. Measured for the screen instead, the text
  // would be cut at the wrong place, as the page has far more dots to the inch. The cut is made in
  // the middle, so both the start and the end of a long line stay readable.
  p.setFont(font);
  p.setPen(Paper(colour));
  const QFontMetricsF metrics(font, p.device());
  p.drawText(at, metrics.elidedText(text, Qt::ElideMiddle, width));
}

// What a legend entry's sample looks like.
enum class Sample { kLine, kBox, kRing, kCross, kFrame, kLetters };
struct LegendEntry {
  Sample sample;
  Rgb colour;  // as on the pictures
  QString text;
};

// Empty texts leave no stray comma: "a", "" and "b" give "a, b", and three empty ones give an
// empty string.
QString Joined(const std::array<std::string, 3>& texts) {
  QStringList names;
  for (const std::string& t : texts)
    if (!t.empty()) names << QString::fromLatin1(t);
  return names.join(QStringLiteral(", "));
}

// The colours on the page: the board's, the nails', and those of the display mode's marks.
std::vector<LegendEntry> Legend(const Viewer& v) {
  // The order is also the order of importance: DrawFooter stops at the first entry that finds no
  // room, so what is added last is lost first. These four are listed in every display mode.
  std::vector<LegendEntry> l = {{Sample::kLine, colours::kRed, QStringLiteral("outline")},
                                {Sample::kBox, colours::kOlive, QStringLiteral("part box")},
                                {Sample::kRing, colours::kActiveCaption, QStringLiteral("pad")},
                                {Sample::kCross, kNailColour, QStringLiteral("nail, its number")}};
  const auto add = [&](Sample s, Rgb c, const QString& text) { l.push_back({s, c, text}); };
  const QString pin = QString::fromLatin1(v.texts.pin);
  switch (v.DisplayMode) {
    case DisplayMode::NailOverlay:
      add(Sample::kRing, colours::kWhite, QStringLiteral("nail found: ") + Joined(v.texts.nail));
      add(Sample::kLetters, colours::kRed, QStringLiteral("its label"));
      add(Sample::kRing, colours::kWhite, QStringLiteral("pin on its net"));
      add(Sample::kLetters, colours::kYellow, QStringLiteral("the pin's name"));
      break;
    case DisplayMode::PinOverlay:
      add(Sample::kRing, colours::kWhite, QStringLiteral("pin found: ") + pin);
      add(Sample::kLetters, colours::kRed, QStringLiteral("its name"));
      add(Sample::kFrame, colours::kWhite, QStringLiteral("its part"));
      break;
    case DisplayMode::PartOverlay:
      add(Sample::kFrame, colours::kWhite, QStringLiteral("part found: ") + Joined(v.texts.parts));
      add(Sample::kLetters, colours::kRed, QStringLiteral("its name"));
      break;
    case DisplayMode::NetOverlay:
      add(Sample::kRing, colours::kYellow,
          QStringLiteral("pin on the net ") + QString::fromLatin1(v.texts.net));
      break;
    case DisplayMode::PointQuery:
      add(Sample::kRing, colours::kWhite,
          QStringLiteral("pin asked about: ") +
              QString::fromLatin1(v.query.QueryPinName).trimmed());
      add(Sample::kLetters, colours::kRed, QStringLiteral("its name"));
      add(Sample::kRing, colours::kYellow, QStringLiteral("pin on its net"));
      break;
    default:
      break;
  }
  return l;
}

// Draws one sample inside `box`, with `pen` in dots. It leaves its own pen, brush and perhaps font
// on the painter, so whatever is drawn next must set those it needs.
void DrawSample(QPainter& p, Sample s, Rgb colour, QRectF box, double pen) {
  p.setBrush(Paper(colours::kBlack));
  p.setPen(QPen(Paper(colour), pen));
  const QPointF c = box.center();
  const double r = box.height() / 2;
  switch (s) {
    case Sample::kLine:
      p.drawLine(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
      break;
    case Sample::kBox:
    case Sample::kFrame:
      // Drawn in from the box by a pen's width on each side, so that the stroke, which lies half
      // outside its rectangle, stays within the sample.
      p.drawRect(box.adjusted(pen, pen, -pen, -pen));
      break;
    case Sample::kRing:
      p.drawEllipse(c, r * 0.7, r * 0.7);
      break;
    case Sample::kCross:
      p.setPen(QPen(Paper(colour), 2 * pen));
      p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
      p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
      break;
    case Sample::kLetters: {
      QFont f = FaceFont("Times New Roman");
      // The size is in device dots, unlike PageFont's points: a box of 8 points at 1200 dpi is
      // 133.3 dots high and gives 133. Qt takes no pixel size of zero, hence the lower limit of 1.
      f.setPixelSize(std::max(1, int(box.height())));
      p.setFont(f);
      p.drawText(box, Qt::AlignCenter, QStringLiteral("Ab"));
      break;
    }
  }
}

// A bar of `dots` with its length's name, shortened a tenth at a time while it is too long.
struct Bar {
  double dots;
  QString name;
};
// Each name must stand for a tenth of the one before it. With 6000 dots to the inch and a longest
// bar of 3000, "1 in" becomes 600 dots named "0.1 in". The last name is kept even if its bar is
// still too long, and the list must not be empty.
Bar ScaleBar(double dots, double longest, std::initializer_list<const char*> names) {
  const char* const* name = names.begin();
  while (dots > longest && name + 1 != names.end()) {
    dots /= 10;
    ++name;
  }
  return {dots, QString::fromLatin1(*name)};
}

QString InchesAndMm(double inches) {
  return QStringLiteral("%1 in (%2 mm)").arg(inches).arg(inches * 25.4);
}

// The pages' bytes handed on as Qt's PDF engine writes them. A failure to take them is kept to
// be raised once the engine is done: it cannot be raised through the engine.
class PutDevice : public QIODevice {
 public:
  // Keeps only a reference to `put`, so the function must outlive the device, including the writes
  // made while the writer is being destroyed.
  explicit PutDevice(const PdfPut& put) : put_(put) { open(QIODevice::WriteOnly); }
  bool failed() const { return failure_ != nullptr; }
  // Nothing more goes out: what the engine still writes after an error in the pages is dropped.
  void Discard() { discarded_ = true; }
  void RaiseFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // Reports the full size even for bytes that were dropped or refused, so the engine carries on to
  // its end and sees no error. After the first failure `put_` is not called again, which keeps
  // that first exception as the one raised.
  qint64 writeData(const char* data, qint64 size) override {
    if (discarded_ || failure_) return size;
    try {
      // The view covers the engine's own buffer and holds only during the call; a receiver that
      // wants the bytes later must copy them.
      put_(std::string_view(data, std::size_t(size)));
    } catch (...) {
      failure_ = std::current_exception();
    }
    return size;
  }

 private:
  const PdfPut& put_;
  std::exception_ptr failure_;
  bool discarded_ = false;
};

}  // namespace

// Splits the printable area, in dots, into header, board area and footer with a gap on either side
// of the board. At 1200 dpi the header is 600 dots, the footer 667 and each gap 100, so a height
// of 13000 leaves 11533 for the board, starting at 700. On very small paper that height can fall
// to zero or below; Draw checks the grid's steps before it uses them.
PageFrame FrameOf(QSize printable, int resolution) {
  const double pt = resolution / 72.0;
  const int header = int(std::lround(kHeaderPt * pt)), footer = int(std::lround(kFooterPt * pt));
  const int gap = int(std::lround(kGapPt * pt));
  const int w = printable.width(), h = printable.height();
  return {QRect(0, 0, w, header), QRect(0, header + gap, w, h - header - footer - 2 * gap),
          QRect(0, h - footer, w, footer)};
}

std::string Today() {
  return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

BoardPages::BoardPages(Viewer& v, const PageRequest& request, std::string date)
    : v_(v), request_(request), date_(QString::fromStdString(date)) {
  // Comes before the first use of v.board below.
  RequireBoard(v);
  switch (request.sides) {
    case PageSides::OnScreen:
      sides_ = {v.Image1Visible ? SideKind::Top : SideKind::Bottom};
      break;
    case PageSides::Top:
      sides_ = {SideKind::Top};
      break;
    case PageSides::Bottom:
      sides_ = {SideKind::Bottom};
      break;
    case PageSides::Both:
      // The order here is the order of the pages: the top side's come first and the bottom side's
      // numbers follow on.
      sides_ = {SideKind::Top, SideKind::Bottom};
      break;
  }
  // One box, read from the top side's source, serves both sides, so they share one grid and have
  // the same number of pages.
  box_ = ReadOutlineBox(*v.board->Source(SideKind::Top).Now());
  files_ = v.board->Files();
  const std::string top = v.board->SideFile(SideKind::Top);
  const std::string bottom = v.board->SideFile(SideKind::Bottom);
  boardName_ = FileName(top);
  bottomName_ = FileName(bottom);
  oneFile_ = top == bottom;
}

// Used both for choosing the orientation and for drawing, so that the two agree for the same paper
// and resolution.
PageGrid BoardPages::GridFor(QSize printable, int resolution) const {
  const QRect area = FrameOf(printable, resolution).area;
  if (request_.fit) return FittedGrid(box_, resolution, area.width(), area.height());
  return TrueScaleGrid(box_, resolution, area.width(), area.height(),
                       Round(kOverlapInches * resolution));
}

// Tries both orientations with the real grid. A fitted board takes the one with the larger scale,
// a true-scale board the one with fewer pages: 4 pages upright against 6 lying gives portrait. A
// tie goes by the board's own shape, and a square board then gets portrait.
QPageLayout::Orientation BoardPages::BestOrientation(const QPageLayout& layout,
                                                     int resolution) const {
  const auto grid = [&](QPageLayout::Orientation o) {
    QPageLayout turned = layout;
    turned.setOrientation(o);
    return GridFor(turned.paintRectPixels(resolution).size(), resolution);
  };
  const PageGrid portrait = grid(QPageLayout::Portrait);
  const PageGrid landscape = grid(QPageLayout::Landscape);
  const bool wide = box_.maxX - box_.minX > box_.maxY - box_.minY;
  const QPageLayout::Orientation asTheBoard = wide ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (request_.fit) {
    if (portrait.scale == landscape.scale) return asTheBoard;
    return portrait.scale > landscape.scale ? QPageLayout::Portrait : QPageLayout::Landscape;
  }
  if (portrait.Pages() == landscape.Pages()) return asTheBoard;
  return portrait.Pages() < landscape.Pages() ? QPageLayout::Portrait : QPageLayout::Landscape;
}

void BoardPages::Draw(QPagedPaintDevice& device, QPainter& painter,
                      const std::function<bool()>& going) {
  const int resolution = device.logicalDpiX();
  const QSize printable(device.width(), device.height());
  const PageFrame frame = FrameOf(printable, resolution);
  const PageGrid grid = GridFor(printable, resolution);
  // A step is the distance from one page's part to the next. At zero or below, further pages would
  // get no further across the board.
  if (grid.StepX() <= 0 || grid.StepY() <= 0)
    throw std::runtime_error("The paper is too small for the board map");
  if (grid.Pages() > kMaxPagesASide)
    throw std::runtime_error("At true scale the board takes more than " +
                             std::to_string(kMaxPagesASide) +
                             " pages a side: print it fitted to the page");
  PrintedMarks marks;
  marks.dotRadius = grid.DotRadius();
  marks.boxMargin = grid.BoxMargin();
  // One and a half dot radii, but at least a hundredth of an inch, so the cross stays visible at
  // small scales. At 1200 dpi the floor is 12 dots: a radius of 6 would give 9 and gets 12, a
  // radius of 20 gives 30.
  marks.nailArm = std::max(Round(1.5 * marks.dotRadius), Round(resolution / 100.0));
  marks.nailSize = Round(kNailNumberPt * resolution / 96.0);
  const std::int32_t reach = std::int32_t(std::ceil(PageCanvas::PenDots(2, resolution))) + 1;
  // The files as the pages show them.
  hashes_.clear();
  for (const std::string& file : files_) hashes_.push_back(FileSha256(file));
  // Counts all pages of the chosen sides, not just the requested range, so a page printed alone
  // still carries its number within the whole set.
  const std::int64_t pages = grid.Pages() * std::int64_t(sides_.size());
  std::int64_t page = 0;
  for (const SideKind side : sides_) {
    // A side none of whose pages is wanted is not drawn at all.
    if (page + grid.Pages() < request_.first || page >= request_.last) {
      // The skipped pages still count. With 6 pages a side and a request from page 7, the top side
      // is passed over and the bottom side begins at 7.
      page += grid.Pages();
      continue;
    }
    PageBins bins(grid, reach);
    // The mapping differs by side, so it must be set before the side is drawn into the bins.
    marks.map = grid.MappingOf(side);
    DrawPrintedSide(v_, side, bins, marks);
    for (std::int64_t tile = 0; tile < grid.Pages(); ++tile) {
      // The count goes up for every tile, wanted or not, so `page` is the page's number from 1
      // while `tile` starts at 0 on each side.
      if (++page < request_.first || page > request_.last) continue;
      // Asked before a new page is begun. A false answer ends the drawing without an exception, so
      // the caller has to know for itself why it stopped; with no function given, drawing goes on
      // to the end.
      if (going && !going()) return;
      // The painter's start has already opened the first sheet, so the first page drawn must not
      // ask for another or a blank one would come out. For a request from page 3, page 3 uses the
      // open sheet and page 4 calls newPage. The 1 covers a request that starts below the first
      // page.
      if (page > std::max<std::int64_t>(request_.first, 1) && !device.newPage())
        throw std::runtime_error("No next page could be begun");
      DrawHeader(painter, frame, grid, resolution, side, tile, page, pages);
      {
        // Lives only for the replay: the canvas is gone before the edges and the footer are drawn
        // with the same painter.
        PageCanvas canvas(painter, resolution, grid.Page(tile), frame.area.topLeft());
        bins.Replay(tile, canvas);
      }
      DrawEdges(painter, frame, grid, resolution, tile);
      DrawFooter(painter, frame, grid, resolution);
    }
  }
}

void BoardPages::DrawHeader(QPainter& p, const PageFrame& frame, const PageGrid& grid,
                            int resolution, SideKind side, std::int64_t tile, std::int64_t page,
                            std::int64_t pages) const {
  const double pt = resolution / 72.0;
  const QRect h = frame.header;
  // A board of one file names it once.
  const QString title =
      side == SideKind::Top ? boardName_ + QStringLiteral(", top side")
      : oneFile_ ? boardName_ + QStringLiteral(", bottom side, seen from below: mirrored")
                 : boardName_ + QStringLiteral(", bottom side (") + bottomName_ +
                       QStringLiteral("), seen from below: mirrored");
  Say(p, PageFont(kTitlePt, true), QPointF(h.left(), h.top() + 11 * pt), title, h.width());
  // Every file the pages show, a nail list's too, with its version.
  QString files;
  // Both texts go into one arg call, which fills the places in a single pass, so a file name that
  // itself holds "%2" is printed as it is.
  for (std::size_t i = 0; i < files_.size(); ++i)
    files += QStringLiteral("%1 SHA-256 %2      ").arg(FileName(files_[i]), Hex12(hashes_[i]));
  files += QStringLiteral("%1      Scale %2")
               .arg(date_, QString::fromStdString(ScaleText(resolution, grid.scale)));
  // With many files the line is cut in its middle, which keeps the first file's name and, at the
  // end, the date and scale.
  Say(p, PageFont(kTextPt), QPointF(h.left(), h.top() + 22 * pt), files, h.width());
  QString where = QStringLiteral("Page %1 of %2").arg(page).arg(pages);
  if (grid.Pages() > 1) {
    // Tiles run along the rows: with 3 columns, tile 7 is in column 1 and row 2, printed as row 3
    // and column 2.
    const std::int64_t column = tile % grid.columns, row = tile / grid.columns;
    // Turns tile numbers into page numbers: page 8 as tile 1 of the bottom side gives 7 as the
    // side's first page, so the neighbour at tile 2 is page 9.
    const std::int64_t first = page - tile;  // the side's first page
    where += QStringLiteral(
                 ", row %1 of %2 and column %3 of %4 of this side; it overlaps its "
                 "neighbours by %5 up to the dashed lines:")
                 .arg(row + 1)
                 .arg(grid.rows)
                 .arg(column + 1)
                 .arg(grid.columns)
                 .arg(InchesAndMm(kOverlapInches));
    // Names a neighbour only where the grid has one, whether or not it lies in the requested
    // range.
    const auto neighbour = [&](const char* name, bool there, std::int64_t at) {
      if (there) where += QStringLiteral(" %1 page %2").arg(QLatin1String(name)).arg(first + at);
    };
    neighbour("left", column > 0, tile - 1);
    neighbour("right", column + 1 < grid.columns, tile + 1);
    neighbour("above", row > 0, tile - grid.columns);
    neighbour("below", row + 1 < grid.rows, tile + grid.columns);
  }
  Say(p, PageFont(kTextPt), QPointF(h.left(), h.top() + 32 * pt), where, h.width());
}

// The frame of the board's part and, on a page among others, the dashed lines where its
// neighbours' parts begin.
void BoardPages::DrawEdges(QPainter& p, const PageFrame& frame, const PageGrid& grid,
                           int resolution, std::int64_t tile) const {
  const QRect a = frame.area;
  const double thin = PageCanvas::PenDots(1, resolution) * 1.5;
  // The frame is drawn over the finished board, so a brush left on the painter, such as
  // DrawSample's from the page before, would paint the board over.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Paper(kPageGrey), thin));
  p.drawRect(QRectF(a.left(), a.top(), grid.width, grid.height));
  if (grid.Pages() == 1) return;
  const std::int64_t column = tile % grid.columns, row = tile / grid.columns;
  QPen dashed(Paper(kPageGrey), thin, Qt::DashLine);
  p.setPen(dashed);
  const double left = a.left(), top = a.top(), right = left + grid.width,
               bottom = top + grid.height;
  const auto across = [&](double x) { p.drawLine(QPointF(x, top), QPointF(x, bottom)); };
  const auto down = [&](double y) { p.drawLine(QPointF(left, y), QPointF(right, y)); };
  // With a width of 1000, an overlap of 100 and a step of 900, the lines fall at 100 and 900: the
  // left neighbour's part ends at the first and the right neighbour's begins at the second.
  if (column > 0) across(left + grid.overlap);
  if (column + 1 < grid.columns) across(left + grid.StepX());
  if (row > 0) down(top + grid.overlap);
  if (row + 1 < grid.rows) down(top + grid.StepY());
}

void BoardPages::DrawFooter(QPainter& p, const PageFrame& frame, const PageGrid& grid,
                            int resolution) const {
  const double pt = resolution / 72.0;
  const QRect f = frame.footer;
  const QFont text = PageFont(kTextPt);
  const QFontMetricsF metrics(text, p.device());
  // The bars measure the board at the page's scale: on a page at true scale, the paper too.
  const double longest = kLongestBarInches * resolution;
  const Bar inch = ScaleBar(grid.scale, longest, {"1 in", "0.1 in", "0.01 in"});
  // The scale is in dots per inch of board, so 25 mm is 25/25.4 of it. Each bar is shortened on
  // its own, and the two may end up at different tenths.
  const Bar mm = ScaleBar(grid.scale * 25 / 25.4, longest, {"25 mm", "2.5 mm", "0.25 mm"});
  const double left = f.left(), barHeight = 4 * pt;
  double widest = 0;
  int k = 0;
  for (const Bar& bar : {inch, mm}) {
    // The bars' tops lie 4 and 18 points below the footer's top.
    const double top = f.top() + 4 * pt + k++ * 14 * pt;
    p.fillRect(QRectF(left, top, bar.dots, barHeight), Paper(colours::kWhite));
    Say(p, text, QPointF(left + bar.dots + 4 * pt, top + barHeight), bar.name, f.width());
    // The legend has to clear the longer of the two bars together with its name.
    widest = std::max(widest, bar.dots + 4 * pt + metrics.horizontalAdvance(bar.name));
  }
  // The legend beside them, in rows.
  const double start = left + widest + 24 * pt, rowHeight = 11 * pt, sample = 8 * pt;
  double x = start, y = f.top() + 2 * pt;
  const double pen = PageCanvas::PenDots(2, resolution);
  for (const LegendEntry& e : Legend(v_)) {
    const double width = sample + 4 * pt + metrics.horizontalAdvance(e.text) + 12 * pt;
    // An entry goes to the next row only if something already stands in this one. An entry wider
    // than a whole row is thus placed at the row's start and shortened, where otherwise it would
    // leave an empty row behind.
    if (x > start && x + width > f.right()) {
      x = start;
      y += rowHeight;
    }
    // QRect's bottom() is the last dot inside, hence the 1. Rows of 11 points starting at 2 fit
    // three times into the footer's 40; the fourth would end at 46, and the entries from there on
    // are left out.
    if (y + rowHeight > f.bottom() + 1) break;
    DrawSample(p, e.sample, e.colour, QRectF(x, y, sample, sample), pen);
    Say(p, text, QPointF(x + sample + 4 * pt, y + sample * 0.85), e.text, f.right() - x);
    x += width;
  }
}

void WriteBoardPdf(Viewer& v, const PageRequest& request, const PdfPut& put,
                   const std::optional<QPageLayout>& layout) {
  // Built before the writer, so if the board's data cannot be gathered, `put` has received
  // nothing.
  BoardPages pages(v, request, Today());
  PutDevice device(put);
  QPdfWriter writer(&device);
  writer.setResolution(kPdfResolution);
  writer.setCreator(QStringLiteral("Zelmora"));
  writer.setTitle(pages.boardName());
  QPageLayout paper = layout.value_or(
      QPageLayout(QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                                ? QPageSize::Letter
                                : QPageSize::A4),
                  QPageLayout::Portrait, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                  QPageLayout::Millimeter));
  // A layout handed in keeps its own orientation; only the default paper is turned to suit the
  // board.
  if (!layout) paper.setOrientation(pages.BestOrientation(paper, kPdfResolution));
  writer.setPageLayout(paper);
  // Declared after the writer and the device so that it is destroyed before them: on an exception
  // the painter still ends on a living writer, and the writer on a living device.
  QPainter painter;
  if (!painter.begin(&writer)) throw std::runtime_error("The PDF could not be begun");
  try {
    // Once `put` has failed, the remaining pages are not drawn. Draw then returns normally, and
    // the error is raised further down.
    pages.Draw(writer, painter, [&] { return !device.failed(); });
  } catch (...) {
    // Must come before the exception leaves: as the painter and writer are destroyed they still
    // finish the document, and its tail would otherwise reach the receiver as if the file were
    // whole.
    device.Discard();
    throw;
  }
  // Ending the painter makes the engine write out the rest of the document, and `put` can fail
  // there too, so the kept failure is looked at only afterwards.
  painter.end();
  device.RaiseFailure();
}

}  // namespace zelmora
