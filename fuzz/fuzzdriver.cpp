#include "fuzz/fuzzdriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/basepasses.h"
#include "board/boarderror.h"
#include "board/recordingcanvas.h"
#include "board/viewstate.h"
#include "formats/formats.h"
#include "paint/paintercanvas.h"
#include "search/baseboard.h"
#include "search/magnifier.h"
#include "search/marks.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "search/redraw.h"
#include "search/viewer.h"

namespace zelmora {

namespace {

// Every mode that draws, in the order of their numbers.
constexpr DisplayMode kEveryMode[] = {DisplayMode::PlainBoard, DisplayMode::NailOverlay,
                                      DisplayMode::PinOverlay, DisplayMode::PartOverlay,
                                      DisplayMode::NetOverlay, DisplayMode::PointQuery};

using i64 = std::int64_t;

const std::string& WorkDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/zelmora-fuzz-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    if (!d) std::abort();
    return std::string(d);
  }();
  return dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <typename F>
void Try(F&& f) {
  try {
    f();
  } catch (const BoardError&) {
  }
}

// The plain rasterizer writes every pixel of every shape, so a few thousand boxes over the whole
// picture cost seconds a redraw. The bitmaps of one input share this many pixel writes (a text
// counts as kTextCost); past it only the recordings go on, which keeps an input well inside the
// fuzzer's time limit.
constexpr i64 kPixelBudget = 150'000'000;
constexpr i64 kTextCost = 20'000;
constexpr i64 kBitmaps = 3;

struct Budget {
  i64 left = kPixelBudget;
  bool paused = false;
  // Whether a call of this cost on both bitmaps is drawn; the first one that is not affordable
  // ends the bitmaps' drawing for the input.
  bool Spend(i64 cost) {
    if (paused) return false;
    if (kBitmaps * cost > left) left = 0;
    if (left == 0) return false;
    left -= kBitmaps * cost;
    return true;
  }
};

i64 ClippedArea(i64 w, i64 h, i64 x1, i64 y1, i64 x2, i64 y2) {
  const i64 l = std::clamp(std::min(x1, x2), i64{0}, w),
            r = std::clamp(std::max(x1, x2), i64{0}, w);
  const i64 t = std::clamp(std::min(y1, y2), i64{0}, h),
            b = std::clamp(std::max(y1, y2), i64{0}, h);
  return (r - l) * (b - t) + 1;
}

// One picture drawn four ways: recorded, on a bitmap with the fast paths, on one with the fast
// paths always front to back (which a small input would otherwise never reach) and on one drawn
// shape by shape. Runs are handed on as runs, so that the fast bitmaps may take their fast paths.
class Picture : public Canvas {
 public:
  Picture(const char* name, int width, int height, Budget& budget)
      : name_(name),
        recording_(name, width, height, [](const std::string&) {}),
        fast_(width, height),
        frontToBack_(width, height),
        plain_(width, height),
        budget_(budget) {
    frontToBack_.SetFrontToBackAlways(true);
    plain_.SetFastPaths(false);
  }

  int Width() const override { return recording_.Width(); }
  int Height() const override { return recording_.Height(); }

  void FillRect(int x1, int y1, int x2, int y2) override {
    Each(Area(x1, y1, x2, y2), [&](Canvas& c) { c.FillRect(x1, y1, x2, y2); });
  }
  void MoveTo(int x, int y) override {
    Each(1, [&](Canvas& c) { c.MoveTo(x, y); });
  }
  void LineTo(int x, int y) override {
    Each(LineCost(), [&](Canvas& c) { c.LineTo(x, y); });
  }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    Each(Area(x1, y1, x2, y2), [&](Canvas& c) { c.Rectangle(x1, y1, x2, y2); });
  }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    Each(Area(x1, y1, x2, y2), [&](Canvas& c) { c.Ellipse(x1, y1, x2, y2); });
  }
  void TextOut(int x, int y, std::string_view text) override {
    const i64 shown = std::min<i64>(i64(text.size()), i64{4} * Width());
    Each(kTextCost + shown * 64, [&](Canvas& c) { c.TextOut(x, y, text); });
  }
  void Dots(std::span<const PixelPoint> centres, std::int32_t r) override {
    i64 cost = 1;
    for (const PixelPoint& p : centres)
      cost += Area(i64(p.x) - r, i64(p.y) - r, i64(p.x) + r, i64(p.y) + r);
    Each(cost, [&](Canvas& c) { c.Dots(centres, r); });
  }
  void Rectangles(std::span<const PixelRect> boxes) override {
    i64 cost = 1;
    for (const PixelRect& b : boxes) cost += Area(b.x1, b.y1, b.x2, b.y2);
    Each(cost, [&](Canvas& c) { c.Rectangles(boxes); });
  }
  void LinesTo(std::span<const PixelPoint> points) override {
    Each(i64(points.size()) * LineCost() + 1, [&](Canvas& c) { c.LinesTo(points); });
  }

  // The bitmaps must agree after every step that drew on them.
  void Check(const char* step) {
    if (fast_.changes() == checked_) return;
    checked_ = fast_.changes();
    const QImage& b = plain_.image();
    const std::size_t row = std::size_t(b.width()) * 4;
    for (const auto& [fast, how] : {std::pair{&fast_, "the fast paths"},
                                    std::pair{&frontToBack_, "the fast paths front to back"}}) {
      const QImage& a = fast->image();
      for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) == 0) continue;
        int x = 0;
        while (a.pixel(x, y) == b.pixel(x, y)) ++x;
        std::fprintf(stderr, "%s after %s: %s drew pixel (%d, %d) %06x, shape by shape %06x\n",
                     name_, step, how, x, y, a.pixel(x, y) & 0xffffffu, b.pixel(x, y) & 0xffffffu);
        std::abort();
      }
    }
  }

 private:
  i64 Area(i64 x1, i64 y1, i64 x2, i64 y2) const {
    return ClippedArea(Width(), Height(), x1, y1, x2, y2);
  }
  i64 LineCost() const { return i64(Width()) + Height(); }

  // Once over budget the bitmaps stay as they are, all alike.
  template <typename F>
  void Each(i64 cost, F&& draw) {
    const bool painting = budget_.Spend(cost);
    for (Canvas* c : {static_cast<Canvas*>(&recording_), static_cast<Canvas*>(&fast_),
                      static_cast<Canvas*>(&frontToBack_), static_cast<Canvas*>(&plain_)}) {
      if (c != &recording_ && !painting) break;
      CopyCanvasState(*this, *c);
      draw(*c);
    }
  }

  const char* name_;
  RecordingCanvas recording_;
  PainterCanvas fast_, frontToBack_, plain_;
  Budget& budget_;
  std::uint64_t checked_ = 0;
};

// Texts that hit the odd corners: markers, blanks, long texts, numbers and names of the
// fixtures the corpus grew from.
const char* const kTexts[] = {"1",       "12",      "GND",     "U1",      "U1.1",    "u1.1",
                              "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4", "5 5 5 5", " ",
                              "   ",     "0 0",     "R7",      "J1.2",    "VCC",     ""};

// The moves of the view, one byte each: the low three bits the move, the rest its argument.
enum Move : std::uint8_t {
  kZoomInAll,    // + until refused
  kZoomOutAll,   // - until refused
  kDoubleClick,  // at a corner (arg & 7: four of the view, four of the magnifier), once or
                 // until refused (arg & 8), on the bottom view (arg & 16)
  kPan,          // 16^(arg >> 2) steps in direction arg & 3: left, right, up, down
  kMode,         // the display mode and the side shown
  kHome,         // "/" or, with arg & 1, a right click (the home view, keeping the overlay)
  kMagnifier,    // the magnifier's pictures at extreme offsets
  kSearch,       // one of the searches again, at the view as it is
};

constexpr std::uint8_t With(Move m, unsigned arg) {
  return static_cast<std::uint8_t>(m | arg << 3);
}
constexpr std::uint8_t PanBy(unsigned direction, unsigned power) {
  return With(kPan, direction | power << 2);
}

// A tour of the extremes for inputs without moves of their own.
constexpr std::uint8_t kTour[] = {
    kZoomInAll,
    PanBy(0, 0),
    PanBy(0, 4),
    PanBy(2, 7),
    kZoomOutAll,
    PanBy(1, 2),
    PanBy(3, 7),
    kHome,
    With(kDoubleClick, 8 | 0),
    With(kMagnifier, 0),
    With(kHome, 1),
    With(kDoubleClick, 8 | 16 | 3),
    With(kMagnifier, 31),
    kZoomOutAll,
    With(kDoubleClick, 1),
    With(kDoubleClick, 6),
    With(kSearch, 2),
};
constexpr std::size_t kMaxMoves = 48;

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// A viewer of its own on recordings, with what its fit and base drawing showed.
std::vector<std::string> FitShown(const std::string& path) {
  std::vector<RecordingCanvas> pictures;
  for (const char* name : {"Image1", "Image2", "Image3", "Form8.Image1", "Form8.Image2"})
    pictures.emplace_back(name, view::kWidth, view::kHeight);
  Viewer v;
  v.board = OpenBoard(path);
  v.pictures = {&pictures[0], &pictures[1], &pictures[2], &pictures[3], &pictures[4]};
  v.Image1Visible = true;
  std::vector<std::string> shown;
  try {
    FitAndDraw(v);
  } catch (const BoardError& e) {
    shown.push_back(std::string("error ") + e.what());
  }
  for (const RecordingCanvas& c : pictures)
    shown.insert(shown.end(), c.lines().begin(), c.lines().end());
  const ViewState& s = v.vs;
  for (const double n :
       {double(s.Scale), double(s.TopOffsetX), double(s.TopOffsetY), double(s.BottomOffsetX),
        double(s.BottomOffsetY), s.BoardMinX, s.BoardMaxX, s.BoardMinY, s.BoardMaxY})
    shown.push_back(std::to_string(n));
  return shown;
}

// A board of another format saved as a board pair: the pair's fit and base drawing are the
// board's, or the pair writer said something the pair's readers read otherwise.
void ExpectThePairDrawsAlike(const std::string& path) {
  const std::unique_ptr<OpenedBoard> board = OpenBoard(path);
  std::string files[2];
  try {
    for (int s = 0; s < 2; ++s) {
      const SideKind side = s == 0 ? SideKind::Top : SideKind::Bottom;
      WritePairSide(*board, *board->Source(side).Now(), side,
                    [&](std::string_view piece) { files[s].append(piece); });
    }
  } catch (const BoardError&) {
    return;  // a file that fails to read has no pair
  }
  const std::string dir = WorkDir() + "/pair";
  ::mkdir(dir.c_str(), 0700);
  WriteFile(dir + "/board.brd", files[0]);
  WriteFile(dir + "/jet.CON", files[1]);
  const std::vector<std::string> shown = FitShown(path), fromPair = FitShown(dir + "/board.brd");
  if (shown == fromPair) return;
  std::size_t i = 0;
  while (i < shown.size() && i < fromPair.size() && shown[i] == fromPair[i]) ++i;
  std::fprintf(stderr, "the saved pair draws otherwise at line %zu: %s / %s\n", i,
               i < shown.size() ? shown[i].c_str() : "(end)",
               i < fromPair.size() ? fromPair[i].c_str() : "(end)");
  std::abort();
}

}  // namespace

void StartPictureFonts() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "zelmora-fuzz";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: fonts and Qt's own globals rely on it.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  // One text, so that the font database and its configuration are read here, once.
  PainterCanvas warm(8, 8);
  warm.SetFont(kMarkFace, 8, colours::kBlack);
  warm.TextOut(0, 0, "0");
}

void DriveBoardBytes(const std::uint8_t* data, std::size_t size) {
  StartPictureFonts();
  const BoardInput in = SplitBoardInput({reinterpret_cast<const char*>(data), size});
  const std::string_view top = in.board, bottom = in.bottom;
  const std::string_view moves =
      in.hasMoves ? in.moves.substr(0, kMaxMoves)
                  : std::string_view(reinterpret_cast<const char*>(kTour), sizeof kTour);
  // A name no format claims: its first line makes the file a board file or an IPC-D-356
  // netlist, as the viewer opens it.
  const std::string boardPath = WorkDir() + "/board";
  WriteFile(boardPath, top);
  WriteFile(WorkDir() + "/jet.CON", bottom);

  Budget budget;
  Picture i1("Image1", view::kWidth, view::kHeight, budget),
      i2("Image2", view::kWidth, view::kHeight, budget),
      i3("Image3", view::kWidth, view::kStripHeight, budget), m1("Form8.Image1", 287, 215, budget),
      m2("Form8.Image2", 287, 215, budget);
  Viewer v;  // a store of its own: files rewritten within one clock tick are still read anew
  v.board = OpenBoard(boardPath);
  v.pictures = {&i1, &i2, &i3, &m1, &m2};
  v.Image1Visible = true;

  const auto step = [&](const char* what, auto&& f) {
    Try(f);
    for (Picture* p : {&i1, &i2, &i3, &m1, &m2}) p->Check(what);
  };

  step("the fit", [&] { FitAndDraw(v); });
  if (SavesAsPair(*v.board)) ExpectThePairDrawsAlike(boardPath);
  v.DisplayMode = DisplayMode::PlainBoard;
  step("both sides", [&] { DrawBothSides(v); });

  const std::string longText(200, 'A');
  std::size_t t = size;  // vary the texts with the input
  const auto pick = [&]() -> std::string {
    t = t * 31 + 7;
    if (t % 19 == 18) return longText;
    return kTexts[t % (sizeof kTexts / sizeof *kTexts)];
  };
  const auto search = [&](unsigned which) {
    switch (which % 4) {
      case 0:
        step("the nail search", [&] { NailSearch(v); });
        break;
      case 1:
        step("the pin search", [&] { PinSearch(v); });
        break;
      case 2:
        step("the part search", [&] { PartSearch(v); });
        break;
      default:
        step("the net search", [&] { NetSearch(v); });
        break;
    }
  };
  for (int round = 0; round < 2; ++round) {
    // Every whole redraw on the bitmaps costs a few milliseconds in this build: the second round,
    // with other texts, is for what the searches keep between events, which the recordings show.
    budget.paused = round == 1;
    v.texts.nail = {pick(), pick(), pick()};
    v.texts.pin = pick();
    v.texts.parts = {pick(), pick(), pick()};
    v.texts.net = pick();
    for (unsigned which = 0; which < 4; ++which) search(which);
    for (DisplayMode mode : kEveryMode) {
      v.DisplayMode = mode;
      step("a redraw", [&] { RedrawView(v); });
      v.Image1Visible = !v.Image1Visible;
    }
    v.DisplayMode = DisplayMode::PlainBoard;
    for (const auto& p : {std::pair{view::kCentreX, view::kCentreY},
                          {0, 0},
                          {view::kWidth - 1, view::kHeight - 1},
                          {-5, 1000}}) {
      step("a click", [&] { QueryPoint(v, SideKind::Top, p.first, p.second); });
      step("a click", [&] { QueryPoint(v, SideKind::Bottom, p.first, p.second); });
    }
    step("a redraw", [&] { RedrawView(v); });
    step("a zoom in", [&] { ZoomIn(v.vs) && (RedrawView(v), true); });
    step("a double click", [&] { DoubleClickZoom(v.vs, SideKind::Top) && (RedrawView(v), true); });
    step("the home view", [&] { ResetToPlainBoard(v); });
  }

  budget.paused = false;

  // The view driven to its extremes, so that shapes reach every edge and lie far beyond it.
  constexpr std::pair<int, int> kCorners[] = {{0, 0},   {783, 0},   {0, 489},   {783, 489},
                                              {-1, -1}, {286, 214}, {287, 215}, {143, 107}};
  constexpr std::int32_t kOffsets[] = {kMin32, -100000, -1000, 0, 143, 1000, 100000, kMax32};
  for (const char c : moves) {
    const unsigned byte = static_cast<std::uint8_t>(c), arg = byte >> 3;
    switch (byte & 7) {
      case kZoomInAll:
        step("zooming in all the way", [&] {
          while (ZoomIn(v.vs)) {
          }
          RedrawView(v);
        });
        break;
      case kZoomOutAll:
        step("zooming out all the way", [&] {
          while (ZoomOut(v.vs)) {
          }
          RedrawView(v);
        });
        break;
      case kDoubleClick: {
        const int x = kCorners[arg & 7].first, y = kCorners[arg & 7].second;
        const SideKind side = arg & 16 ? SideKind::Bottom : SideKind::Top;
        step("double clicks", [&] {
          v.vs.MouseX = x;
          v.vs.MouseY = y;
          bool zoomed = DoubleClickZoom(v.vs, side);
          if (arg & 8)
            while (zoomed && DoubleClickZoom(v.vs, side)) {
            }
          if (zoomed) RedrawView(v);
        });
        break;
      }
      case kPan: {
        const i64 steps = i64{1} << (4 * (arg >> 2));
        const i64 by = i64{PanStep(v.vs)} * steps;
        const std::int32_t forward = SatAdd(by, 0), back = SatAdd(-by, 0);
        const std::int32_t dx = (arg & 3) == 0 ? forward : (arg & 3) == 1 ? back : 0;
        const std::int32_t dy = (arg & 3) == 2 ? forward : (arg & 3) == 3 ? back : 0;
        step("panning", [&] {
          Pan(v.vs, dx, dy);
          RedrawView(v);
        });
        break;
      }
      case kMode:
        v.DisplayMode = kEveryMode[arg % 6];
        v.Image1Visible = (arg / 6) % 2 == 0;
        step("a redraw", [&] { RedrawView(v); });
        break;
      case kHome:
        if (arg & 1) {
          step("a right click", [&] {
            GoHome(v.vs);
            RedrawView(v);
          });
        } else {
          step("the home view", [&] { ResetToPlainBoard(v); });
        }
        break;
      case kMagnifier:
        v.vs.MagnifierOffsetX = kOffsets[arg & 7];
        v.vs.MagnifierOffsetY = kOffsets[(arg >> 2) & 7];
        step("the magnifier", [&] { DrawMagnifierBoard(v, SideKind::Top); });
        step("the magnifier", [&] { DrawMagnifierBoard(v, SideKind::Bottom); });
        break;
      default:
        search(arg);
        break;
    }
  }
}

}  // namespace zelmora
