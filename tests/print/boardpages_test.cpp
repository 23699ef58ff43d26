// The nail map as a PDF, read back with poppler's tools as a user would: distances on the page at
// a known resolution, the scale bars, the text of each page, and a large board tiled over pages.

#include "print/boardpages.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "board/naillist.h"
#include "board/recordingcanvas.h"
#include "formats/formats.h"
#include "print/nailmarks.h"
#include "print/pdfpages.h"
#include "search/redraw.h"
#include "support/guiapp.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

using test::FileNail;

const std::string kExample = std::string(ZELMORA_EXAMPLES) + "/fixture-demo/demo.brd";
const std::string kRealBoard =
    std::string(ZELMORA_SHARED) + "/realboards/kria-k26-devboard/kria-k26-devboard.brd";

std::string BottomOf(const std::string& board) {
  return std::filesystem::path(board).replace_filename("jet.CON").string();
}

// A board open in a viewer whose pictures nobody looks at.
struct PrintedBoard {
  explicit PrintedBoard(const std::string& path) {
    v.pictures = {&image1, &image2, &image3, &form8Image1, &form8Image2};
    v.board = OpenBoard(path);
    v.Image1Visible = true;
    FitAndDraw(v);
  }
  // The PDF of `request` in the scratch folder.
  std::string Pdf(const PageRequest& request, const std::optional<QPageLayout>& paper = {}) {
    const std::string path = (dir.path() / "pages.pdf").string();
    std::ofstream out(path, std::ios::binary);
    WriteBoardPdf(
        v, request, [&](std::string_view piece) { out.write(piece.data(), piece.size()); }, paper);
    return path;
  }
  static void Drop(const std::string&) {}
  RecordingCanvas image1{"Image1", 784, 490, Drop}, image2{"Image2", 784, 490, Drop},
      image3{"Image3", 784, 50, Drop}, form8Image1{"Form8.Image1", 287, 215, Drop},
      form8Image2{"Form8.Image2", 287, 215, Drop};
  Viewer v;
  test::TempDir dir;
};

class BoardPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::StartGuiApplication(); }
};

constexpr int kDpi = 300;
// A nail's cross at true scale spans 1.5 dot radii each way, a radius being a 40th of an inch.
constexpr double kCross = 2 * 1.5 / 40 * kDpi;

// On each side's page, the nails found by their crosses stand apart as far as they do on the
// board, times the resolution, to half a pixel each way: y upwards on the top side, downwards on
// the bottom side, which is seen from below.
void ExpectTrueDistances(const std::string& board) {
  PrintedBoard b(board);
  const std::string pdf = b.Pdf({PageSides::Both, false});
  ASSERT_EQ(test::PdfPages(pdf), 2);
  for (const bool bottom : {false, true}) {
    SCOPED_TRACE(bottom ? "bottom side" : "top side");
    const std::vector<FileNail> nails = test::NailsOf(bottom ? BottomOf(board) : board, bottom);
    const std::vector<QPointF> crosses =
        test::Crosses(test::RenderPage(pdf, bottom ? 2 : 1, kDpi, test::Renderer::kCairo),
                      0xff000000u | kNailColour, kCross);
    const test::NailsOnPage placed = test::PlaceNails(nails, crosses, kDpi, bottom);
    // Enough nails stand alone, where no other cross touches theirs.
    ASSERT_GE(placed.pairs.size(), 4u);
    double dxMost = 0, dyMost = 0;
    for (const auto& a : placed.pairs)
      for (const auto& b : placed.pairs) {
        const double boardDx = (b.nail->x - a.nail->x) * kDpi;
        const double boardDy = (b.nail->y - a.nail->y) * kDpi * (bottom ? 1 : -1);
        EXPECT_NEAR(b.cross.x() - a.cross.x(), boardDx, 0.5)
            << a.nail->number << " " << b.nail->number;
        EXPECT_NEAR(b.cross.y() - a.cross.y(), boardDy, 0.5)
            << a.nail->number << " " << b.nail->number;
        dxMost = std::max(dxMost, std::abs(boardDx));
        dyMost = std::max(dyMost, std::abs(boardDy));
      }
    // Pairs far apart both ways were among them.
    EXPECT_GT(dxMost, kDpi);
    EXPECT_GT(dyMost, kDpi / 2);
  }
}

TEST_F(BoardPagesTest, TheExampleBoardsNailsStandAtTheirTrueDistances) {
  ExpectTrueDistances(kExample);
}

TEST_F(BoardPagesTest, ARealBoardsNailsStandAtTheirTrueDistances) {
  if (!std::filesystem::exists(kRealBoard)) GTEST_SKIP() << kRealBoard << " is absent";
  ExpectTrueDistances(kRealBoard);
}

// The bars are the only long black runs of a plain board's page.
TEST_F(BoardPagesTest, TheScaleBarsMeasureOneInchAnd25Millimetres) {
  PrintedBoard b(kExample);
  const QImage page = test::RenderPage(b.Pdf({PageSides::Top, false}), 1, kDpi);
  std::vector<int> bars;  // the longest run of each bar, top first
  bool inBar = false;
  for (int y = 0; y < page.height(); ++y) {
    int longest = 0;
    for (int x = 0, run = 0; x < page.width(); ++x) {
      run = (page.pixel(x, y) & 0xffffff) == 0 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    const bool bar = longest > kDpi / 2;
    if (bar && !inBar) bars.push_back(0);
    if (bar) bars.back() = std::max(bars.back(), longest);
    inBar = bar;
  }
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(bars[0], kDpi, 1);
  EXPECT_NEAR(bars[1], 25 / 25.4 * kDpi, 1);
}

std::string Sha256Head(const std::string& path) {
  QFile f(QString::fromStdString(path));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
      .toHex()
      .left(12)
      .toStdString();
}

bool HasWord(const std::vector<std::string>& words, const std::string& w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

TEST_F(BoardPagesTest, APageNamesTheFilesTheirVersionsTheDayTheScaleAndEveryNail) {
  PrintedBoard b(kExample);
  const std::string pdf = b.Pdf({PageSides::Both, false});
  for (const bool bottom : {false, true}) {
    SCOPED_TRACE(bottom ? "bottom side" : "top side");
    const std::string text = test::PageText(pdf, bottom ? 2 : 1);
    const std::vector<std::string> words = test::Words(text);
    EXPECT_NE(text.find(bottom ? "demo.brd, bottom side (jet.CON), seen from below: mirrored"
                               : "demo.brd, top side"),
              std::string::npos)
        << text;
    EXPECT_TRUE(HasWord(words, "demo.brd"));
    EXPECT_TRUE(HasWord(words, "jet.CON"));
    EXPECT_TRUE(HasWord(words, Sha256Head(kExample)));
    EXPECT_TRUE(HasWord(words, Sha256Head(BottomOf(kExample))));
    EXPECT_TRUE(HasWord(words, Today()));
    EXPECT_NE(text.find("Scale 1:1"), std::string::npos);
    const std::vector<FileNail> nails =
        test::NailsOf(bottom ? BottomOf(kExample) : kExample, bottom);
    ASSERT_FALSE(nails.empty());
    for (const FileNail& n : nails) EXPECT_TRUE(HasWord(words, n.number)) << n.number;
  }
}

// A board of one file, an IPC-D-356 netlist, names it once a page; a nail list given to it is
// named with its version too, and its nails are those on the pages.
TEST_F(BoardPagesTest, AOneFileBoardAndItsNailListAreNamedEachOnce) {
  test::TempDir dir;
  const std::string netlist =
      dir.Write("board.ipc",
                "327GND              U1    -1          A01X+010000Y+010000X0100Y0100R000 S0\n"
                "317VCC              J1    -1    D0400PA00X+020000Y+010000X0600Y0600R000 S0\n");
  const std::string list =
      dir.Write("nails.csv", "nail,side,x,y,net\n41,top,1,1,GND\n42,bottom,2,1,VCC\n");
  PrintedBoard b(netlist);
  b.v.board = std::make_shared<NailListBoard>(b.v.board, list);
  const std::string pdf = b.Pdf({PageSides::Both, true});
  for (const bool bottom : {false, true}) {
    SCOPED_TRACE(bottom ? "bottom side" : "top side");
    const std::string text = test::PageText(pdf, bottom ? 2 : 1);
    EXPECT_NE(text.find(bottom ? "board.ipc, bottom side, seen from below: mirrored"
                               : "board.ipc, top side"),
              std::string::npos)
        << text;
    const std::vector<std::string> words = test::Words(text);
    // Once in the line of the files and their versions (the title's word is "board.ipc,").
    EXPECT_EQ(std::count(words.begin(), words.end(), "board.ipc"), 1) << text;
    EXPECT_TRUE(HasWord(words, Sha256Head(netlist)));
    EXPECT_TRUE(HasWord(words, "nails.csv"));
    EXPECT_TRUE(HasWord(words, Sha256Head(list)));
    EXPECT_TRUE(HasWord(words, bottom ? "42" : "41"));
    EXPECT_FALSE(HasWord(words, bottom ? "41" : "42"));
  }
}

// 25 x 10 inches, on A4 turned sideways three pages by two, with nails about 1.5 inches apart,
// a little further each time, so that no shift of a page puts one where another is.
std::string LargeBoard(const test::TempDir& dir) {
  std::vector<std::string> top = {"LARGE", "0 0",     "25 0",    "25 10",   "0 10",
                                  "0 0",   "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4"};
  int number = 100;
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 6; ++j) {
      top.push_back(std::to_string(number++));
      top.push_back(std::to_string(0.3 + 1.5 * i + 0.012 * i * i) + " " +
                    std::to_string(0.3 + 1.5 * j + 0.03 * j * j + 0.01 * i));
      top.push_back("N" + std::to_string(number));
      top.push_back("L");
    }
  top.push_back("5 5 5 5");
  dir.Write("jet.CON", test::Lines({"LARGE", "0 0", "25 0", "25 10", "0 10", "0 0", "1 1 1 1",
                                    "2 2 2 2", "3 3 3 3", "4 4 4 4"}));
  return dir.Write("large.brd", test::Lines(top));
}

QPageLayout A4(QPageLayout::Orientation o) {
  return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter);
}

// The grey frame round the board's part of a page: the two columns that grey runs down longest.
std::pair<int, int> FrameColumns(const QImage& page) {
  std::vector<int> longest(std::size_t(page.width()), 0);
  for (int x = 0; x < page.width(); ++x)
    for (int y = 0, run = 0; y < page.height(); ++y) {
      run = (page.pixel(x, y) & 0xffffff) == 0x808080 ? run + 1 : 0;
      longest[std::size_t(x)] = std::max(longest[std::size_t(x)], run);
    }
  const int most = *std::max_element(longest.begin(), longest.end());
  int left = -1, right = -1;
  for (int x = 0; x < page.width(); ++x)
    if (longest[std::size_t(x)] > most * 9 / 10) {
      if (left < 0) left = x;
      right = x;
    }
  return {left, right};
}

TEST_F(BoardPagesTest, ALargeBoardIsTiledThreeByTwoOverlappingAsThePagesSay) {
  constexpr int kTileDpi = 200;
  test::TempDir dir;
  const std::string board = LargeBoard(dir);
  PrintedBoard b(board);
  const std::string pdf = b.Pdf({PageSides::Top, false}, A4(QPageLayout::Landscape));
  ASSERT_EQ(test::PdfPages(pdf), 6);
  const std::vector<FileNail> nails = test::NailsOf(board, false);
  std::set<std::string> seen;
  std::vector<QPointF> shifts;
  double stated = 0;
  std::pair<int, int> frame;
  for (int page = 1; page <= 6; ++page) {
    SCOPED_TRACE(page);
    const std::string text = test::PageText(pdf, page);
    const int row = (page - 1) / 3 + 1, column = (page - 1) % 3 + 1;
    EXPECT_NE(text.find("row " + std::to_string(row) + " of 2 and column " +
                        std::to_string(column) + " of 3"),
              std::string::npos)
        << text;
    const std::size_t by = text.find("neighbours by ");
    ASSERT_NE(by, std::string::npos) << text;
    stated = std::stod(text.substr(by + 14));
    EXPECT_NE(text.find(" in ("), std::string::npos);
    for (const std::string& w : test::Words(text)) seen.insert(w);
    const QImage image = test::RenderPage(pdf, page, kTileDpi);
    frame = FrameColumns(image);
    const test::NailsOnPage placed = test::PlaceNails(
        nails, test::Crosses(image, 0xff000000u | kNailColour, 2 * 1.5 / 40 * kTileDpi), kTileDpi,
        false);
    ASSERT_GE(placed.pairs.size(), 6u);
    shifts.push_back(placed.shift);
  }
  EXPECT_EQ(stated, kOverlapInches);
  // Every nail is on some page.
  for (const FileNail& n : nails) EXPECT_EQ(seen.count(n.number), 1u) << n.number;
  // A page's neighbours show the board from where it ends less the overlap: the board's part of a
  // page, its frame, less the step from one page to the next.
  const double width = frame.second - frame.first;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      const double step = shifts[row * 3 + column].x() - shifts[row * 3 + column + 1].x();
      EXPECT_NEAR(width - step, kOverlapInches * kTileDpi, 1.5) << row << " " << column;
    }
  for (int column = 0; column < 3; ++column)
    EXPECT_NEAR(shifts[column].x(), shifts[3 + column].x(), 0.5);
  // The pages together cover the board: its left edge on the first column, its right edge on
  // the last, its top edge on the first row and its bottom edge on the last.
  EXPECT_LE(frame.first - shifts[0].x(), 0);
  EXPECT_GE(frame.second - shifts[2].x(), 25 * kTileDpi);
  EXPECT_GT(shifts[0].y(), shifts[3].y());
}

TEST_F(BoardPagesTest, ThePaperIsTurnedToShowTheBoardOnTheFewestPagesOrTheLargest) {
  test::TempDir dir;
  const auto board = [&](const char* name, double w, double h) {
    return dir.Write(
        name, test::Lines({"B", "0 0", std::to_string(w) + " 0",
                           std::to_string(w) + " " + std::to_string(h), "0 " + std::to_string(h),
                           "0 0", "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4", "5 5 5 5"}));
  };
  dir.Write("jet.CON", test::Lines({"B", "0 0", "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4"}));
  const struct {
    const char* what;
    double w, h;
    bool fit;
    QPageLayout::Orientation o;
  } cases[] = {
      {"wide, fewer pages sideways", 25, 10, false, QPageLayout::Landscape},
      {"tall, on one page upright", 6, 9, false, QPageLayout::Portrait},
      {"small, as the board is turned", 3, 2, false, QPageLayout::Landscape},
      {"small and tall, as the board is turned", 2, 3, false, QPageLayout::Portrait},
      {"wide, larger sideways", 25, 10, true, QPageLayout::Landscape},
      {"tall, larger upright", 10, 25, true, QPageLayout::Portrait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrintedBoard b(board("b.brd", c.w, c.h));
    EXPECT_EQ(BoardPages(b.v, {PageSides::Both, c.fit}, "")
                  .BestOrientation(A4(QPageLayout::Portrait), 1200),
              c.o);
  }
}

// What no paper can show is refused before any page, saying why.
TEST_F(BoardPagesTest, PagesThatCannotBeAreRefusedSayingWhy) {
  test::TempDir dir;
  dir.Write("jet.CON", test::Lines({"B", "0 0", "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4"}));
  const auto board = [&](double w) {
    return dir.Write("b.brd", test::Lines({"B", "0 0", std::to_string(w) + " 0",
                                           std::to_string(w) + " " + std::to_string(w), "0 0",
                                           "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4"}));
  };
  const QPageLayout stamp(QPageSize(QSizeF(40, 30), QPageSize::Millimeter), QPageLayout::Portrait,
                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  const struct {
    const char* what;
    double width;
    bool fit;
    std::optional<QPageLayout> paper;
    const char* error;
  } cases[] = {
      {"a board of a thousand inches at true scale", 1000, false, std::nullopt,
       "At true scale the board takes more than 500 pages a side: print it fitted to the page"},
      {"paper the size of a stamp", 2, false, stamp, "The paper is too small for the board map"},
      {"fitted on it", 2, true, stamp, "The paper is too small for the board map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrintedBoard b(board(c.width));
    std::string error;
    std::size_t bytes = 0;
    try {
      WriteBoardPdf(
          b.v, {PageSides::Both, c.fit}, [&](std::string_view piece) { bytes += piece.size(); },
          c.paper);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace zelmora
