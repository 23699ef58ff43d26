/*
 * Times how long a board takes to open from a netlist, from the generated pair and from the pair
 * saved from that netlist, and how long the saving takes. The files for a pin count are made on
 * first use and kept for later benchmarks, so their making stays outside the timed loops. A viewer
 * drawing into in-memory pictures then opens them repeatedly. Exceptions thrown in a benchmark
 * become its skip message, so the remaining ones still run.
 */
#include "bench/bench_ipc.h"

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/fixtures.h"
#include "board/viewstate.h"
#include "formats/formats.h"
#include "paint/paintercanvas.h"
#include "search/redraw.h"
#include "tools/boardgen_lib.h"

namespace zelmora::bench {

namespace {

namespace fs = std::filesystem;

// One board as a netlist, as the generator's pair (with its nails and net entries) and as the
// pair saved from the netlist, in a scratch folder removed at exit.
struct Boards {
  std::string netlist, pair, saved;
  std::uintmax_t netlistBytes = 0, pairBytes = 0, savedBytes = 0;
  std::size_t features = 0;
};

class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "zelmora-bench-ipc-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, and the final path is
    // known only after the call.
    if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = t;
  }
  ~Scratch() {
    // The error_code overload reports failure without throwing a filesystem error, which must not
    // escape a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Returned references stay valid as more sizes are added, because a std::map does not move its
// elements. The scratch folder is constructed before the map and so outlives it.
const Boards& BoardsOf(std::int64_t pins) {
  static Scratch scratch;
  static std::map<std::int64_t, Boards> made;
  if (const auto it = made.find(pins); it != made.end()) return it->second;
  boardgen::Board board = boardgen::GenerateBoard(PairOptions(pins));
  boardgen::FitRefsToIpc356(board);
  const std::string dir = scratch.path() + "/" + std::to_string(pins);
  Boards b;
  b.netlist = dir + "/board.ipc";
  const std::string text = boardgen::RenderIpc356(board);
  boardgen::WriteFileBytes(b.netlist, text);
  // Its feature records (317, 327, 307, 367), not its parameter lines of long net names.
  for (std::size_t at = 0; at + 3 <= text.size();) {
    // Adds 1 for a line starting "317" and 0 for one starting "999"; the loop's bound keeps the
    // third character readable.
    b.features += text[at] == '3' && text[at + 2] == '7';
    at = text.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  // The board is moved from here, so the netlist text has to be rendered earlier.
  boardgen::WritePair(boardgen::Render(std::move(board)), dir, "board");
  b.pair = dir + "/board.brd";
  b.netlistBytes = fs::file_size(b.netlist);
  b.pairBytes = fs::file_size(b.pair) + fs::file_size(dir + "/jet.CON");
  const std::unique_ptr<OpenedBoard> opened = OpenBoard(b.netlist);
  // Both pairs name their second file jet.CON, so the saved one needs its own folder to avoid
  // overwriting the generated one.
  fs::create_directories(dir + "/saved");
  b.saved = dir + "/saved/board.brd";
  for (const SideKind side : {SideKind::Top, SideKind::Bottom}) {
    const std::string path = side == SideKind::Top ? b.saved : dir + "/saved/jet.CON";
    std::string bytes;
    WritePairSide(*opened, *opened->Source(side).Now(), side,
                  [&](std::string_view piece) { bytes.append(piece); });
    boardgen::WriteFileBytes(path, bytes);
    b.savedBytes += bytes.size();
  }
  // Stored only once every file is written: if a step throws, no half-made entry remains and the
  // next call starts over.
  return made.emplace(pins, std::move(b)).first->second;
}

// The viewer holds pointers to this object's own canvases, so a copied or moved harness would
// still point at the old ones.
struct Harness {
  explicit Harness(const std::string& path) {
    v.pictures = {&image1, &image2, &image3, &form8Image1, &form8Image2};
    v.board = OpenBoard(path);
    v.Image1Visible = true;
  }
  // A first open of the file version: read, fitted and drawn, the pictures on view read.
  void Open() {
    v.board->Forget();
    FitAndDraw(v);
    benchmark::DoNotOptimize(image1.image().constBits());
    benchmark::DoNotOptimize(image3.image().constBits());
  }
  PainterCanvas image1{view::kWidth, view::kHeight}, image2{view::kWidth, view::kHeight},
      image3{view::kWidth, view::kStripHeight}, form8Image1{287, 215}, form8Image2{287, 215};
  Viewer v;
};

void OpenOf(benchmark::State& s, const std::string& path, double fileBytes) {
  Harness h(path);
  // One untimed open comes first, so one-time setup does not count in the loop.
  h.Open();
  for (auto _ : s) h.Open();
  s.counters["file_MB"] = fileBytes / 1e6;
}

enum class As { Netlist, Pair, Saved };

void OpenNetlist(benchmark::State& s, As as) {
  try {
    const Boards& b = BoardsOf(s.range(0));
    if (as == As::Netlist) OpenOf(s, b.netlist, double(b.netlistBytes));
    if (as == As::Pair) OpenOf(s, b.pair, double(b.pairBytes));
    if (as == As::Saved) OpenOf(s, b.saved, double(b.savedBytes));
    s.counters["features"] = double(b.features);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

void SavePair(benchmark::State& s) {
  try {
    const Boards& b = BoardsOf(s.range(0));
    Harness h(b.netlist);
    h.Open();
    double bytes = 0;
    for (auto _ : s) {
      // Reset each round, so the counter gives one pair's size and not the sum over all rounds.
      bytes = 0;
      for (const SideKind side : {SideKind::Top, SideKind::Bottom})
        WritePairSide(*h.v.board, *h.v.board->Source(side).Now(), side,
                      [&](std::string_view piece) { bytes += double(piece.size()); });
    }
    s.counters["pair_MB"] = bytes / 1e6;
    s.counters["features"] = double(b.features);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

void OpenMinnowMax(benchmark::State& s) {
  const std::string path =
      std::string(ZELMORA_SHARED) + "/ipc356/minnowboard-max-a1/MinnowMax_RevA1_IPC356A.ipc";
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    s.SkipWithError((path + " is absent").c_str());
    // SkipWithError does not leave the function, so the return is needed.
    return;
  }
  try {
    OpenOf(s, path, double(fs::file_size(path)));
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  }
}

}  // namespace

void RegisterIpc(const std::function<void(benchmark::internal::Benchmark*)>& sized) {
  sized(benchmark::RegisterBenchmark("Ipc/Open", OpenNetlist, As::Netlist));
  sized(benchmark::RegisterBenchmark("IpcPair/Open", OpenNetlist, As::Pair));
  sized(benchmark::RegisterBenchmark("IpcSaved/Open", OpenNetlist, As::Saved));
  sized(benchmark::RegisterBenchmark("Ipc/SavePair", SavePair));
  // Takes no pin count, so it bypasses the size helper and sets its own unit.
  benchmark::RegisterBenchmark("Ipc/OpenMinnowMax", OpenMinnowMax)->Unit(benchmark::kMillisecond);
}

}  // namespace zelmora::bench
