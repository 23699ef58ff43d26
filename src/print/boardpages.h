#pragma once

#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/basepasses.h"
#include "print/pagegrid.h"
#include "search/viewer.h"

class QPagedPaintDevice;
class QPainter;

namespace zelmora {

// Which sides the pages show, and how large.
enum class PageSides { OnScreen, Top, Bottom, Both };
struct PageRequest {
  PageSides sides = PageSides::Both;
  bool fit = false;  // the board as large as a page holds it; else at true scale
  // The pages wanted, counted from 1 over all sides, as a print dialog's range gives them; the
  // others are passed over.
  std::int64_t first = 1, last = INT64_MAX;
};

// The parts of a page, in dots of its device from the top-left of its printable area: what the
// page says of the board above, the board's part, the scale bars and the legend below.
struct PageFrame {
  QRect header, area, footer;
};
PageFrame FrameOf(QSize printable, int resolution);

// Neighbouring pages of a side at true scale share this much of the board.
inline constexpr double kOverlapInches = 0.5;

// The nail map on paper: one side of the board, or both one after the other, at true scale (one
// board unit an inch, on as many pages as it takes, which overlap) or fitted to a page, drawn
// with the marks of the display mode and every nail numbered. Each page names the board file and
// its side, the date, the first 12 hex digits of the SHA-256 of each of the board's files and the
// scale, and has scale bars of 1 inch and 25 mm and a legend of its colours.
class BoardPages {
 public:
  // Reads the board's outline box as it is now. Raises "No board is open" while none is shown,
  // and the errors of reading the file.
  BoardPages(Viewer& v, const PageRequest& request, std::string date);

  // The orientation of `layout` that shows the board on the fewest pages, or, fitted, the
  // largest; on a tie the one that turns the page as the board is turned.
  QPageLayout::Orientation BestOrientation(const QPageLayout& layout, int resolution) const;
  // The pages on `device`, begun by `painter`: the files' hashes, then each side drawn once and
  // shown page after page.
  // `going` is asked before each page drawn; false ends the pages there. Raises std::runtime_error
  // where the paper is too small or the board takes more than kMaxPagesASide pages a side.
  void Draw(QPagedPaintDevice& device, QPainter& painter, const std::function<bool()>& going = {});

  const std::vector<SideKind>& sides() const { return sides_; }
  // The board file's name, for the document's title.
  const QString& boardName() const { return boardName_; }

 private:
  PageGrid GridFor(QSize printable, int resolution) const;
  void DrawEdges(QPainter& painter, const PageFrame& frame, const PageGrid& grid, int resolution,
                 std::int64_t tile) const;
  void DrawHeader(QPainter& painter, const PageFrame& frame, const PageGrid& grid, int resolution,
                  SideKind side, std::int64_t tile, std::int64_t page, std::int64_t pages) const;
  void DrawFooter(QPainter& painter, const PageFrame& frame, const PageGrid& grid,
                  int resolution) const;

  Viewer& v_;
  PageRequest request_;
  std::vector<SideKind> sides_;
  OutlineBox box_{};
  std::vector<std::string> files_;  // the board's, the top side's first
  QString boardName_, bottomName_;
  bool oneFile_ = false;             // both sides read from one file
  std::vector<std::string> hashes_;  // files_'s
  QString date_;
};

// Where the PDF's bytes go, piece by piece as they are made.
using PdfPut = std::function<void(std::string_view piece)>;

// The pages as a PDF at 1200 dots an inch, on `layout` or else on A4 (Letter where the system's
// locale measures in inches) with margins of 10 mm, turned as BestOrientation says. A failure
// of `put` ends the pages and is raised again once the PDF is closed.
void WriteBoardPdf(Viewer& v, const PageRequest& request, const PdfPut& put,
                   const std::optional<QPageLayout>& layout = std::nullopt);

// The day of the pages, as they print it.
std::string Today();

}  // namespace zelmora
