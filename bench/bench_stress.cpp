// Boards whose shapes are few bytes but many pixels, and the redraws of the benchmark's pairs
// with the pictures read back as a repaint reads them. Each runs with the fast paths and with
// the plain rasterizer ("Plain/"), which draws as the viewer drew before them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/fixtures.h"
#include "board/viewstate.h"
#include "formats/formats.h"
#include "search/nailsearch.h"

namespace zelmora::bench {
namespace {

std::string ScratchDir() {
  static const std::string dir = [] {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("zelmora-stress-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return p.string();
  }();
  return dir;
}

// A file of the board format: an outline 10 x 6 inches, then the given sections' bodies.
void WriteBoard(const std::string& path, const std::string& parts, const std::string& pads,
                const std::string& pins, const std::string& nails) {
  std::ofstream f(path, std::ios::binary);
  f << "BOARD stress\n2 -2\n12 -2\n12 -8\n2 -8\n2 -2\n1 1 1 1\n"
    << parts << "2 2 2 2\n"
    << pads << "3 3 3 3\n"
    << pins << "4 4 4 4\n"
    << nails << "5 5 5 5\n";
  if (!f) throw std::runtime_error("cannot write " + path);
}

// 20,000 part boxes, each over the whole picture at the fit: about 420 kB.
const std::string& BoxesBoard() {
  static const std::string path = [] {
    const std::string dir = ScratchDir() + "/boxes";
    std::filesystem::create_directories(dir);
    std::string parts;
    for (int i = 0; i < 20000; ++i) {
      parts += 'P';
      parts += std::to_string(i);
      parts += "\n-90 100 -100 ";
      parts += std::to_string(90 + i % 7);
      parts += '\n';
    }
    WriteBoard(dir + "/boxes.brd", parts, "", "", "");
    WriteBoard(dir + "/jet.CON", parts, "", "", "");
    return dir + "/boxes.brd";
  }();
  return path;
}

// One nail on a net of 1,000,000 pins whose names are 205 characters long.
const std::string& NailNetBoard() {
  static const std::string path = [] {
    const std::string dir = ScratchDir() + "/nailnet";
    std::filesystem::create_directories(dir);
    const std::string board = dir + "/nailnet.brd";
    std::ofstream f(board, std::ios::binary);
    f << "BOARD stress\n2 -2\n12 -2\n12 -8\n2 -8\n2 -2\n1 1 1 1\n2 2 2 2\n3 3 3 3\n";
    std::string name(205, 'x');
    char xy[64];
    for (int i = 0; i < 1000000; ++i) {
      const std::string n = std::to_string(i);
      for (std::size_t k = 0; k < name.size(); ++k) name[k] = char('A' + (k * 7 + i) % 26);
      name.replace(0, n.size(), n);
      std::snprintf(xy, sizeof xy, "%.4f %.4f", 2 + (i % 1000) * 0.01, -2 - (i / 1000) * 0.006);
      f << ' ' << name << '\n' << xy << "\nBIG\nsmd rect\n";
    }
    f << "4 4 4 4\n1\n7 -5\nBIG\nNAIL ONE\n5 5 5 5\n";
    if (!f) throw std::runtime_error("cannot write " + board);
    f.close();
    WriteBoard(dir + "/jet.CON", "", "", "", "");
    return board;
  }();
  return path;
}

struct Pictures5 {
  static constexpr int kW = view::kWidth, kH = view::kHeight, kStrip = view::kStripHeight;
  PainterCanvas p[5] = {{kW, kH}, {kW, kH}, {kW, kStrip}, {287, 215}, {287, 215}};
  explicit Pictures5(bool fast) {
    for (PainterCanvas& c : p) c.SetFastPaths(fast);
  }
  // What a repaint reads: every picture's pixels.
  void Read() {
    for (PainterCanvas& c : p) benchmark::DoNotOptimize(c.image().constBits());
  }
};

void SetUp(Viewer& v, Pictures5& pics, const std::string& board) {
  v.board = OpenBoard(board);
  v.pictures = {&pics.p[0], &pics.p[1], &pics.p[2], &pics.p[3], &pics.p[4]};
  v.Image1Visible = true;
}

void Peak(benchmark::State& s) {
  s.counters["peak_MB"] = double(PeakMemoryKb()) / 1024;
}

// Open: the fit and the six base passes, read fresh.
void BoxesOpen(benchmark::State& s, bool fast) {
  try {
    Pictures5 pics(fast);
    Viewer v;
    SetUp(v, pics, BoxesBoard());
    for (auto _ : s) {
      v.board->Forget();
      FitAndDraw(v);
      pics.Read();
    }
    Peak(s);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}
void BoxesRedraw(benchmark::State& s, bool fast) {
  try {
    Pictures5 pics(fast);
    Viewer v;
    SetUp(v, pics, BoxesBoard());
    FitAndDraw(v);
    for (auto _ : s) {
      RedrawView(v);
      pics.Read();
    }
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// The nail's OK: both sides drawn, the nail and its million pins marked and named.
void NailNet(benchmark::State& s, bool fast) {
  try {
    Pictures5 pics(fast);
    Viewer v;
    SetUp(v, pics, NailNetBoard());
    FitAndDraw(v);
    v.texts.nail = {"1", "", ""};
    for (auto _ : s) {
      NailSearch(v);
      pics.Read();
    }
    if (v.status[0].rfind("$1", 0) != 0) s.SkipWithError("the nail was not found");
    Peak(s);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// The pairs' redraws with the pictures read back, as the program repaints after each key.

void PaintedRedraw(benchmark::State& s, int mode, bool fast) {
  try {
    ImplHarness h(Pair(s.range(0)));
    PainterCanvas* all[] = {&h.image1, &h.image2, &h.image3, &h.form8Image1, &h.form8Image2};
    for (PainterCanvas* c : all) c->SetFastPaths(fast);
    Enter(h, mode);
    for (auto _ : s) {
      RedrawView(h.v);
      for (PainterCanvas* c : all) benchmark::DoNotOptimize(c->image().constBits());
    }
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

// Registered under names of the benchmark's own form: Stress/<case>, Painted/<op>/<pins>, each
// also with the prefix Plain/.
const bool kRegistered = [] {
  for (const bool fast : {true, false}) {
    const std::string pre = fast ? "" : "Plain/";
    benchmark::RegisterBenchmark((pre + "Stress/BoxesOpen").c_str(), BoxesOpen, fast)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((pre + "Stress/BoxesRedraw").c_str(), BoxesRedraw, fast)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((pre + "Stress/NailNet1M").c_str(), NailNet, fast)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    for (const auto& [name, mode] : kRedrawCases)
      benchmark::RegisterBenchmark((pre + "Painted/" + name).c_str(), PaintedRedraw, mode, fast)
          ->Arg(10000)
          ->Arg(100000)
          ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace zelmora::bench
