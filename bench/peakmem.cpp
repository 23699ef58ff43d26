// Peak memory of opening a board: VmHWM before and after FitAndDraw (or the reference's open),
// after a net search that parses every pin and indexes them by net, after the Fixture window's
// lists, and after opening a second board (--then), with the
// two files' sizes; with --pdf instead, after the open and after the script's `pdf` at its
// defaults (both sides at true scale; the bytes counted, not written). The
// pair is generated in a child process, so that the generator's
// own memory does not count. With --short-lines, the pair is one of very short lines instead
// (a nail section of empty lines, or minimal pin records on GND), MB megabytes a file, and a
// part, nail and pin search and a point query follow the net search. With --ipc the board is the
// same one as an IPC-D-356 netlist (boardgen --format ipc356), one file.
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/fixtures.h"
#include "board/viewstate.h"
#include "formats/formats.h"
#include "print/boardpages.h"
#include "search/fixturelists.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace {

// A board whose bulk is lines of a few bytes: `kind` "empty-nails" or "minimal-pins".
bool WriteShortLines(const std::string& kind, std::int64_t mb, const std::string& dir) {
  const std::string head = "H\n0 0\n10 0\n10 8\n1 1 1 1\nU1\n2 4 3 5\n2 2 2 2\n3 3 3 3\n";
  const std::uint64_t size = static_cast<std::uint64_t>(mb) * 1000000;
  std::string block;
  std::string text = head;
  if (kind == "empty-nails") {
    text += " U1.1\n5 4\nGND\nX\n4 4 4 4\n";
    block.assign(1 << 20, '\n');
  } else if (kind == "minimal-pins") {
    while (block.size() < (1u << 20)) block += "\n0 0\nGND\n\n";
  } else {
    return false;
  }
  for (const char* name : {"board.brd", "jet.CON"}) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << text;
    for (std::uint64_t n = text.size(); n < size; n += block.size()) out << block;
    if (kind == "minimal-pins") out << "4 4 4 4\n5 5 5 5\n";
    if (!out) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelmora;
  std::int64_t pins = 100000, mb = 300;
  bool reference = false, pdf = false, ipc = false;
  std::string board, then, shortLines;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pins" && i + 1 < argc) {
      const char* v = argv[++i];
      if (std::from_chars(v, v + std::strlen(v), pins).ec != std::errc() || pins < 1) {
        std::fprintf(stderr, "zelmora_peakmem: bad --pins %s\n", v);
        return 1;
      }
    } else if (a == "--short-lines" && i + 1 < argc) {
      shortLines = argv[++i];
    } else if (a == "--mb" && i + 1 < argc) {
      const char* v = argv[++i];
      if (std::from_chars(v, v + std::strlen(v), mb).ec != std::errc() || mb < 1) {
        std::fprintf(stderr, "zelmora_peakmem: bad --mb %s\n", v);
        return 1;
      }
    } else if (a == "--then" && i + 1 < argc) {
      then = argv[++i];
    } else if (a == "--reference") {
      reference = true;
    } else if (a == "--pdf") {
      pdf = true;
    } else if (a == "--ipc") {
      ipc = true;
    } else if (!a.empty() && a[0] != '-' && board.empty()) {
      board = a;
    } else {
      std::fprintf(
          stderr,
          "usage: zelmora_peakmem [--pins N [--ipc] | --short-lines empty-nails|minimal-pins\n"
          "                       [--mb MB]] [--reference | --pdf] [--then BOARD2.brd] [BOARD]\n");
      return 1;
    }
  }

  std::string scratch;
  if (board.empty()) {
    scratch = (std::filesystem::temp_directory_path() / "zelmora-peakmem-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        if (ipc) {
          boardgen::Board b = boardgen::GenerateBoard(bench::PairOptions(pins));
          boardgen::FitRefsToIpc356(b);
          boardgen::WriteFileBytes(scratch + "/board.ipc", boardgen::RenderIpc356(b));
        } else if (shortLines.empty()) {
          bench::WriteBenchPair(pins, scratch);
        } else if (!WriteShortLines(shortLines, mb, scratch)) {
          std::fprintf(stderr, "zelmora_peakmem: cannot write %s\n", shortLines.c_str());
          ::_exit(1);
        }
        ::_exit(0);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "zelmora_peakmem: %s\n", e.what());
        ::_exit(1);
      }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0) return 1;
    board = scratch + (ipc ? "/board.ipc" : "/board.brd");
  }
  // The pair's second file, as the board finds it.
  const std::string bottom = OpenBoard(board)->Files().back();

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::printf("%s: %ju bytes\n%s: %ju bytes\n", board.c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(board)), bottom.c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(bottom)));
  const long before = bench::PeakMemoryKb();
  const auto report = [&](const char* what) {
    const long now = bench::PeakMemoryKb();
    std::printf("%s: VmHWM %ld kB before, %ld kB after (+%ld kB)\n", what, before, now,
                now - before);
  };
  int rc = 0;
  try {
    if (reference) {
      bench::RefViewer v;
      v.BoardFile = board;
      v.BottomFile = bottom;
      bench::RefFitAndDraw(v);
      report("reference open");
    } else {
      PainterCanvas i1(view::kWidth, view::kHeight), i2(view::kWidth, view::kHeight),
          i3(view::kWidth, view::kStripHeight);
      Viewer v;
      v.board = OpenBoard(board);
      v.pictures.Image1 = &i1;
      v.pictures.Image2 = &i2;
      v.pictures.Image3 = &i3;
      // The part search's magnifier draws too.
      PainterCanvas m1(287, 215), m2(287, 215);
      v.pictures.Form8Image1 = &m1;
      v.pictures.Form8Image2 = &m2;
      FitAndDraw(v);
      report("viewer open");
      if (pdf) {
        const long open = bench::PeakMemoryKb();
        std::uint64_t bytes = 0;
        WriteBoardPdf(v, {}, [&](std::string_view piece) { bytes += piece.size(); });
        report("then pdf, both sides at true scale");
        std::printf("the PDF: %ju bytes; +%ld kB over the open board\n", std::uintmax_t(bytes),
                    bench::PeakMemoryKb() - open);
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        return 0;
      }
      // A net search reads every pin record of both files: the whole parsed board is held.
      v.texts.net = "GND";
      NetSearch(v);
      report("viewer open and net search");
      if (!shortLines.empty()) {
        v.texts.parts = {"U1", "", ""};
        PartSearch(v);
        report("then a part search");
        v.texts.nail = {"12", "", ""};
        NailSearch(v);
        report("then a nail search");
        v.texts.pin = "U1.1";
        PinSearch(v);
        report("then a pin search");
        QueryPoint(v, SideKind::Top, TopMapping(v.vs).RoundedX(0), TopMapping(v.vs).RoundedY(0));
        report("then a point query");
      }
      // What the index of the pins by net (built by that search) and the Fixture window's lists
      // add, a pin record of both files.
      std::size_t records = 0, indexBytes = 0;
      for (const Side& side : {v.TopSide(), v.BottomSide()}) {
        const PinGroups groups = side.Now()->PinNets();
        records += groups.pins;
        indexBytes += groups.index->MemoryBytes();
      }
      const long beforeLists = bench::PeakMemoryKb();
      FixtureLists lists;
      lists.Follow(v);
      report("viewer open, net search and the Fixture window's lists");
      if (records > 0)
        std::printf("pin records %zu: index %.1f bytes a record, lists %.1f bytes a record\n",
                    records, double(indexBytes) / double(records),
                    double(bench::PeakMemoryKb() - beforeLists) * 1024.0 / double(records));
      if (!then.empty()) {
        // Another board in the same viewer: the first one's files go before it is read.
        v.board = OpenBoard(then);
        FitAndDraw(v);
        NetSearch(v);
        report("then the second board, open and net search");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelmora_peakmem: %s\n", e.what());
    rc = 1;
  }
  if (!scratch.empty()) std::filesystem::remove_all(scratch);
  return rc;
}
