// The viewer against a straightforward reference port, on generated pairs of 10,000 and
// 100,000 pins a side (--pins=N,... for others). Each benchmark first checks that both report the
// same status lines, mode and view, and stops with an error when they do not.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_find.h"
#include "bench/bench_ipc.h"
#include "bench/bench_print.h"
#include "bench/fixtures.h"
#include "board/viewstate.h"
#include "formats/formats.h"
#include "search/changes.h"
#include "search/fixturelists.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace zelmora::bench {
namespace {

enum class Op { Open, Redraw, NailOk, PinOk, PartOk, NetOk, QueryOk };

void Step(ImplHarness& h, Op op) {
  switch (op) {
    case Op::Open:
      FitAndDraw(h.v);
      break;
    case Op::Redraw:
      RedrawView(h.v);
      break;
    case Op::NailOk:
      NailSearch(h.v);
      break;
    case Op::PinOk:
      PinSearch(h.v);
      break;
    case Op::PartOk:
      PartSearch(h.v);
      break;
    case Op::NetOk:
      NetSearch(h.v);
      break;
    case Op::QueryOk:
      QueryPoint(h.v, SideKind::Top, h.ClickX(), h.ClickY());
      break;
  }
  // Then the pictures on view are read, as the window's repaint reads them: the main picture
  // shown and the status strip. A picture drawn with its pixels left to be set until they are
  // asked for costs its full drawing here, as it does on screen.
  PainterCanvas& shown = h.v.Image1Visible ? h.image1 : h.image2;
  benchmark::DoNotOptimize(shown.image().constBits());
  benchmark::DoNotOptimize(h.image3.image().constBits());
}

void Step(RefHarness& h, Op op) {
  switch (op) {
    case Op::Open:
      RefFitAndDraw(h.v);
      break;
    case Op::Redraw:
      RefRedrawView(h.v);
      break;
    case Op::NailOk:
      RefNailSearch(h.v);
      break;
    case Op::PinOk:
      RefPinSearch(h.v);
      break;
    case Op::PartOk:
      RefPartSearch(h.v);
      break;
    case Op::NetOk:
      RefNetSearch(h.v);
      break;
    case Op::QueryOk:
      RefQueryPoint(h.v, true, h.ClickX(), h.ClickY());
      break;
  }
}

void Counters(benchmark::State& s, const BenchPair& p) {
  s.counters["file_MB"] = static_cast<double>(p.boardBytes + p.bottomBytes) / 1e6;
}

// Both sides are set up and checked against each other; then one of them is timed.
template <bool kReference>
void Run(benchmark::State& s, int mode, Op op) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness impl(p);
    RefHarness ref(p);
    Enter(impl, mode);
    Enter(ref, mode);
    std::string d = Disagreement(impl, ref);
    Step(impl, op);
    Step(ref, op);
    d += Disagreement(impl, ref);
    if (!d.empty()) {
      s.SkipWithError(("the reference disagrees: " + d).c_str());
      return;
    }
    if constexpr (kReference) {
      for (auto _ : s) Step(ref, op);
    } else if (op == Op::Open) {
      for (auto _ : s) {
        // A cold open, as a user's first one in a fresh process: both files read again, and
        // into memory the system gives afresh rather than into what the last open freed.
        s.PauseTiming();
        impl.v.board->Forget();
        ::malloc_trim(0);
        s.ResumeTiming();
        Step(impl, op);
      }
    } else {
      for (auto _ : s) Step(impl, op);
    }
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

void Impl(benchmark::State& s, int mode, Op op) {
  Run<false>(s, mode, op);
}

// The viewer's redraw with its pictures drawn `scale` times their logical size, as on a screen
// that large: the same passes, more pixels.
void Scaled(benchmark::State& s, int mode, double scale) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness impl(p);
    for (PainterCanvas* c :
         {&impl.image1, &impl.image2, &impl.image3, &impl.form8Image1, &impl.form8Image2})
      c->SetScale(scale);
    Enter(impl, mode);
    for (auto _ : s) Step(impl, Op::Redraw);
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}
void Ref(benchmark::State& s, int mode, Op op) {
  Run<true>(s, mode, op);
}

// The drawing calls made on a picture, each with the pen, brush and font it was made with, to
// be made again on another.
class CallLog : public Canvas {
 public:
  int Width() const override { return view::kWidth; }
  int Height() const override { return view::kHeight; }
  void FillRect(int x1, int y1, int x2, int y2) override {
    Add([=](Canvas& c) { c.FillRect(x1, y1, x2, y2); });
  }
  void MoveTo(int x, int y) override {
    Add([=](Canvas& c) { c.MoveTo(x, y); });
  }
  void LineTo(int x, int y) override {
    Add([=](Canvas& c) { c.LineTo(x, y); });
  }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    Add([=](Canvas& c) { c.Rectangle(x1, y1, x2, y2); });
  }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    Add([=](Canvas& c) { c.Ellipse(x1, y1, x2, y2); });
  }
  void TextOut(int x, int y, std::string_view text) override {
    Add([=, t = std::string(text)](Canvas& c) { c.TextOut(x, y, t); });
  }
  void Dots(std::span<const PixelPoint> centres, std::int32_t r) override {
    Add([=, p = std::vector<PixelPoint>(centres.begin(), centres.end())](Canvas& c) {
      c.Dots(p, r);
    });
  }
  void Rectangles(std::span<const PixelRect> boxes) override {
    Add([b = std::vector<PixelRect>(boxes.begin(), boxes.end())](Canvas& c) { c.Rectangles(b); });
  }
  void LinesTo(std::span<const PixelPoint> points) override {
    Add([p = std::vector<PixelPoint>(points.begin(), points.end())](Canvas& c) { c.LinesTo(p); });
  }
  void ReplayTo(Canvas& c) const {
    for (const Call& call : calls_) {
      c.SetPen(call.pen.colour, call.pen.width);
      c.SetBrush(call.brush);
      c.SetFont(call.font.face, call.font.size, call.font.colour);
      call.draw(c);
    }
  }

 private:
  struct Call {
    Pen pen;
    Rgb brush;
    Font font;
    std::function<void(Canvas&)> draw;
  };
  void Add(std::function<void(Canvas&)> draw) {
    calls_.push_back({pen(), brush(), font(), std::move(draw)});
  }
  std::vector<Call> calls_;
};

// The marks alone that a redraw in nail mode draws on the two board pictures (the nails, their
// labels, their nets' pins and names), recorded once and drawn again each step with no board
// under them: what the nail mode's redraw adds to the plain one's at the least.
void NailMarks(benchmark::State& s) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness h(p);
    Enter(h, 2);
    RedrawView(h.v);
    CallLog top, bottom;
    const Pictures shown = h.v.pictures;
    h.v.pictures.Image1 = &top;
    h.v.pictures.Image2 = &bottom;
    ReplayNailOverlay(h.v);
    h.v.pictures = shown;
    PainterCanvas& front = h.v.Image1Visible ? h.image1 : h.image2;
    PainterCanvas& back = h.v.Image1Visible ? h.image2 : h.image1;
    for (auto _ : s) {
      top.ReplayTo(h.image1);
      bottom.ReplayTo(h.image2);
      benchmark::DoNotOptimize(front.image().constBits());
      // The picture not shown is drawn only when it is shown; here it is drawn untimed, so that
      // what it collects does not pile up.
      s.PauseTiming();
      benchmark::DoNotOptimize(back.image().constBits());
      s.ResumeTiming();
    }
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// What the file version's first use builds, timed from a board drawn with fresh bytes: the
// Fixture window's lists, or a search's first OK with the index of the pins by net.
enum class First { Lists, NailOk, NetOk, QueryOk };

void FirstUse(benchmark::State& s, First what) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness h(p);
    Enter(h, 1);
    // Where the pads have a radius, so that the click hits a pin.
    while (what == First::QueryOk && h.v.vs.DotRadius < 1 && ZoomIn(h.v.vs)) RedrawView(h.v);
    std::size_t rows = 0;
    for (auto _ : s) {
      s.PauseTiming();
      h.v.board->Forget();
      RedrawView(h.v);
      FixtureLists lists;
      s.ResumeTiming();
      switch (what) {
        case First::Lists:
          lists.Follow(h.v);
          rows = lists.nails.rows() + lists.nets.rows() + lists.parts.rows();
          break;
        case First::NailOk:
          NailSearch(h.v);
          break;
        case First::NetOk:
          NetSearch(h.v);
          break;
        case First::QueryOk:
          if (!QueryPoint(h.v, SideKind::Top, h.ClickX(), h.ClickY()))
            throw std::runtime_error("the click hits no pin");
          break;
      }
      s.PauseTiming();
      h.v.DisplayMode = DisplayMode::PlainBoard;
      s.ResumeTiming();
    }
    if (what == First::Lists) s.counters["rows"] = static_cast<double>(rows);
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// Another revision compared with the board on screen: its files read afresh, both revisions' pins
// and nails matched, the changes listed.
void Compare(benchmark::State& s) {
  try {
    const BenchPair& p = Pair(s.range(0));
    const std::string& revised = RevisedPair(s.range(0));
    ImplHarness h(p);
    Enter(h, 1);
    const RevisionSides now{h.v.board->Source(SideKind::Top).Now(),
                            h.v.board->Source(SideKind::Bottom).Now()};
    std::size_t changes = 0;
    for (auto _ : s) {
      const std::unique_ptr<OpenedBoard> old = OpenBoard(revised);
      const RevisionSides before{old->Source(SideKind::Top).Now(),
                                 old->Source(SideKind::Bottom).Now()};
      changes = CompareRevisions(now, before).changes.size();
    }
    s.counters["changes"] = static_cast<double>(changes);
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// One key typed into the Changes tab's filter, over the changes of the revised pair.
void ChangesFilterKey(benchmark::State& s) {
  static constexpr const char* kKeys[] = {"m", "mo", "mov", "mo", "n", "ne", "net", "ne"};
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness h(p);
    Enter(h, 1);
    const std::unique_ptr<OpenedBoard> old = OpenBoard(RevisedPair(s.range(0)));
    const RevisionChanges changes = CompareRevisions(
        {h.v.board->Source(SideKind::Top).Now(), h.v.board->Source(SideKind::Bottom).Now()},
        {old->Source(SideKind::Top).Now(), old->Source(SideKind::Bottom).Now()});
    FixtureTable table{fixturecolumns::kChanges};
    ListChanges(table, changes);
    std::size_t k = 0, seen = 0;
    for (auto _ : s) {
      table.SetFilter(kKeys[k++ % std::size(kKeys)]);
      seen += table.shown().size();
    }
    benchmark::DoNotOptimize(seen);
    s.counters["rows"] = static_cast<double>(table.rows());
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// A step on the Fixture window's largest list (the nails), read from a drawn board: `step(nails)`
// is timed and returns a number that the step's result gives, kept from being optimised away.
template <typename Step>
void OnNailsList(benchmark::State& s, Step&& step) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness h(p);
    Enter(h, 1);
    FixtureLists lists;
    lists.Follow(h.v);
    std::size_t seen = 0;
    for (auto _ : s) seen += step(lists.nails);
    benchmark::DoNotOptimize(seen);
    s.counters["rows"] = static_cast<double>(lists.nails.rows());
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// One key typed into the filter: each step types the next of a word's letters or takes one back.
void FilterKey(benchmark::State& s) {
  static constexpr const char* kKeys[] = {"1", "12", "123", "12", "g", "gn", "gnd", "gn"};
  std::size_t k = 0;
  OnNailsList(s, [&](FixtureTable& nails) {
    nails.SetFilter(kKeys[k++ % std::size(kKeys)]);
    return nails.shown().size();
  });
}

// One click on a header, all rows shown: each step sorts by the next of the net (text), x
// (number) and nail (by number) columns, or back.
void SortClick(benchmark::State& s) {
  static constexpr std::pair<int, bool> kClicks[] = {{4, false}, {2, false}, {0, true}, {4, true}};
  std::size_t k = 0;
  OnNailsList(s, [&](FixtureTable& nails) {
    const auto [column, descending] = kClicks[k++ % std::size(kClicks)];
    nails.SortBy(column, descending);
    return static_cast<std::size_t>(nails.shown().front());
  });
}

// The floor of a plain redraw: the six passes' file checks and a minimal loop that stamps the
// same shapes, from a board parsed beforehand, straight into an image's bytes (outline lines,
// boxes with their border and black inside, dots from one stamp per radius).
struct FloorSide {
  std::vector<std::pair<double, double>> outline, pads;
  std::vector<std::array<double, 4>> boxes;
};

FloorSide ParseFloorSide(BoardSource& source) {
  FloorSide f;
  const std::shared_ptr<const SideVersion> side = source.Now();
  bool open = true;
  side->ForEachOutlineRun(
      [&](const BoardPoint& p) {
        f.outline.push_back({p.x, p.y});
      },
      [&](std::span<const BoardPoint> run) {
        for (const BoardPoint& p : run) {
          if (p.x == 1) return open = false;
          f.outline.push_back({p.x, p.y});
        }
        return true;
      });
  side->ForEachPartBoxRun([&](std::span<const BoardBox> run) {
    for (const BoardBox& b : run) f.boxes.push_back({b.x1, b.x2, b.y1, b.y2});
    return true;
  });
  side->ForEachPadRun([&](std::span<const BoardPoint> run) {
    for (const BoardPoint& p : run) f.pads.push_back({p.x, p.y});
    return true;
  });
  return f;
}

// A logical coordinate on a picture `scale` times as large, as the canvas scales it.
int Scale(double scale, int v) {
  return scale == 1 ? v : static_cast<int>(std::floor(v * scale + 0.5));
}

class FloorImage {
 public:
  FloorImage(int w, int h, int band = 1)
      : w_(w), h_(h), band_(band), px_(static_cast<std::size_t>(w) * h) {}
  void Clear() { std::fill(px_.begin(), px_.end(), 0u); }
  void Put(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y) * w_ + x] = c;
  }
  void Line(int x0, int y0, int x1, int y1, std::uint32_t c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const bool across = dx < -dy;  // steps mostly along y: the band runs along x
    for (int n = 0; n < 4 * 4096 && (x0 != x1 || y0 != y1); ++n) {
      for (int k = 0; k < band_; ++k) Put(across ? x0 + k : x0, across ? y0 : y0 + k, c);
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  void Box(int x1, int y1, int x2, int y2, std::uint32_t rim) {
    const int l = std::max(x1, 0), r = std::min(x2, w_), t = std::max(y1, 0), b = std::min(y2, h_);
    const int n = band_;
    for (int y = t; y < b; ++y) {
      std::uint32_t* row = &px_[static_cast<std::size_t>(y) * w_];
      const bool edge = y < y1 + n || y >= y2 - n;
      for (int x = l; x < r; ++x) row[x] = edge || x < x1 + n || x >= x2 - n ? rim : 0u;
    }
  }
  // A dot's pixels as offsets from its centre: rim (true) or inside.
  struct Stamp {
    std::vector<std::pair<int, int>> at;
    std::vector<bool> rim;
    int r = -1;
  };
  void Dot(const Stamp& s, int cx, int cy, std::uint32_t rim) {
    if (cx - s.r >= 0 && cy - s.r >= 0 && cx + s.r < w_ && cy + s.r < h_) {
      std::uint32_t* centre = &px_[static_cast<std::size_t>(cy) * w_ + cx];
      for (std::size_t i = 0; i < s.at.size(); ++i)
        centre[s.at[i].second * w_ + s.at[i].first] = s.rim[i] ? rim : 0u;
      return;
    }
    if (cx + s.r < 0 || cy + s.r < 0 || cx - s.r >= w_ || cy - s.r >= h_) return;
    for (std::size_t i = 0; i < s.at.size(); ++i)
      Put(cx + s.at[i].first, cy + s.at[i].second, s.rim[i] ? rim : 0u);
  }
  static Stamp MakeStamp(int r, int band = 1) {
    Stamp s;
    s.r = r;
    for (int dy = -r; dy < r; ++dy)
      for (int dx = -r; dx < r; ++dx) {
        const double fx = dx + 0.5, fy = dy + 0.5;
        const double d = fx * fx + fy * fy, rr = static_cast<double>(r) * r;
        if (d > rr) continue;
        s.at.push_back({dx, dy});
        s.rim.push_back(d > (r - double(band)) * (r - double(band)));
      }
    return s;
  }
  std::uint32_t Sum() const { return px_[px_.size() / 2]; }

 private:
  int w_, h_, band_;
  std::vector<std::uint32_t> px_;
};

// At `scale`, the same loop on pictures that large: each coordinate scaled, rims and lines as
// wide as the canvas draws them, a dot's stamp of the scaled radius.
void Floor(benchmark::State& s, double scale) {
  try {
    const BenchPair& p = Pair(s.range(0));
    ImplHarness impl(p);
    Enter(impl, 1);
    Viewer& v = impl.v;
    BoardSource* sources[2] = {&v.board->Source(SideKind::Top), &v.board->Source(SideKind::Bottom)};
    const FloorSide sides[2] = {ParseFloorSide(*sources[0]), ParseFloorSide(*sources[1])};
    const int band = std::max(1, static_cast<int>(std::lround(scale)));
    const auto sc = [scale](int v) { return Scale(scale, v); };
    FloorImage images[2] = {FloorImage(sc(view::kWidth), sc(view::kHeight), band),
                            FloorImage(sc(view::kWidth), sc(view::kHeight), band)};
    FloorImage strip(sc(view::kWidth), sc(view::kStripHeight));
    FloorImage::Stamp stamp;
    for (auto _ : s) {
      for (int k = 0; k < 2; ++k) {
        const Mapping map = k == 0 ? TopMapping(v.vs) : BottomMapping(v.vs);
        const FloorSide& f = sides[k];
        FloorImage& img = images[k];
        for (int pass = 0; pass < 3; ++pass) benchmark::DoNotOptimize(sources[k]->Now());
        img.Clear();
        strip.Clear();
        int px = sc(map.RoundedX(f.outline[0].first)), py = sc(map.RoundedY(f.outline[0].second));
        for (std::size_t i = 1; i < f.outline.size(); ++i) {
          const int nx = sc(map.RoundedX(f.outline[i].first)),
                    ny = sc(map.RoundedY(f.outline[i].second));
          img.Line(px, py, nx, ny, colours::kRed);
          px = nx, py = ny;
        }
        const std::int32_t m = v.vs.BoxMargin;
        for (const auto& b : f.boxes) {
          const PixelBox pb = MapBox(map, b[0], b[1], b[2], b[3], m);
          img.Box(sc(pb.left), sc(pb.upper), sc(pb.right), sc(pb.lower), colours::kOlive);
        }
        const int r = static_cast<int>(std::lround(v.vs.DotRadius * scale));
        if (stamp.r != r) stamp = FloorImage::MakeStamp(r, band);
        for (const auto& d : f.pads)
          img.Dot(stamp, sc(map.RoundedX(d.first)), sc(map.RoundedY(d.second)),
                  colours::kActiveCaption);
        benchmark::DoNotOptimize(img.Sum());
      }
    }
    Counters(s, p);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// The pair sizes: --pins=N[,N...] (before Google Benchmark's own flags), 10,000 and 100,000
// unless given.
std::vector<std::int64_t> Sizes(int& argc, char** argv) {
  std::vector<std::int64_t> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string_view a(argv[i]);
    if (a.rfind("--pins=", 0) != 0) continue;
    for (std::string_view rest = a.substr(7); !rest.empty();) {
      const std::size_t comma = rest.find(',');
      const std::string_view n = rest.substr(0, comma);
      std::int64_t pins = 0;
      if (std::from_chars(n.data(), n.data() + n.size(), pins).ec != std::errc() || pins < 1)
        throw std::invalid_argument("bad --pins " + std::string(a));
      sizes.push_back(pins);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    --i;
  }
  if (sizes.empty()) sizes = {10000, 100000};
  return sizes;
}

void Register(const std::vector<std::int64_t>& sizes) {
  struct Case {
    const char* name;
    int mode;
    Op op;
  };
  std::vector<Case> cases = {{"Open", 0, Op::Open}};  // fit and the six base passes
  for (const RedrawCase& r : kRedrawCases) cases.push_back({r.name, r.mode, Op::Redraw});
  // One OK of each search, from the plain board.
  cases.insert(cases.end(), {{"NailSearch", 1, Op::NailOk},
                             {"PinSearch", 1, Op::PinOk},
                             {"PartSearch", 1, Op::PartOk},
                             {"NetSearch", 1, Op::NetOk},
                             {"QueryPoint", 1, Op::QueryOk}});
  const auto sized = [&](benchmark::internal::Benchmark* b) {
    for (std::int64_t n : sizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
  };
  for (const Case& c : cases) {
    sized(
        benchmark::RegisterBenchmark((std::string("Impl/") + c.name).c_str(), Impl, c.mode, c.op));
    sized(benchmark::RegisterBenchmark((std::string("Ref/") + c.name).c_str(), Ref, c.mode, c.op));
    if (c.op == Op::Redraw && c.mode == 1)
      sized(benchmark::RegisterBenchmark("Floor/Redraw1", Floor, 1.0));
  }
  // The redraws that draw the most, on pictures drawn for larger screens, with the floor at
  // each scale.
  for (const char* scale : {"1", "2.4", "3.6"}) {
    const double factor = std::strtod(scale, nullptr);
    for (const RedrawCase& r : kRedrawCases) {
      if (r.mode != 1 && r.mode != 2 && r.mode != 6) continue;
      sized(benchmark::RegisterBenchmark((std::string("Scaled/") + r.name + "/x" + scale).c_str(),
                                         Scaled, r.mode, factor));
    }
    sized(benchmark::RegisterBenchmark((std::string("Floor/Redraw1/x") + scale).c_str(), Floor,
                                       factor));
  }
  for (const auto& [name, what] : {std::pair{"Impl/FixtureLists", First::Lists},
                                   {"Impl/NailSearchFirst", First::NailOk},
                                   {"Impl/NetSearchFirst", First::NetOk},
                                   {"Impl/QueryPointFirst", First::QueryOk}})
    sized(benchmark::RegisterBenchmark(name, FirstUse, what));
  sized(benchmark::RegisterBenchmark("Impl/FixtureFilterKey", FilterKey));
  sized(benchmark::RegisterBenchmark("Impl/FixtureSortClick", SortClick));
  sized(benchmark::RegisterBenchmark("Marks/Redraw2Nails", NailMarks));
  sized(benchmark::RegisterBenchmark("Impl/Compare", Compare));
  sized(benchmark::RegisterBenchmark("Impl/ChangesFilterKey", ChangesFilterKey));
  RegisterPdf(sized);
  RegisterFind(sized);
  RegisterIpc(sized);
}

}  // namespace
}  // namespace zelmora::bench

int main(int argc, char** argv) {
  // The marks' texts need fonts; no display is needed for pictures in memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    zelmora::bench::Register(zelmora::bench::Sizes(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelmora_bench: %s\n", e.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
