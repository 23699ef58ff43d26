// Peak memory of opening a board: VmHWM before and after FitAndDraw (or the reference's open),
// with --compare, after a revision of the generated pair (bench fixtures' RevisedPair) is opened
// and read whole too, and after the two are compared;
// after a net search that parses every pin and indexes them by net, after the Fixture window's
// lists and Find's names over them, and after opening a second board (--then), with the
// two files' sizes; with --pdf instead, after the open and after the script's `pdf` at its
// defaults (both sides at true scale; the bytes counted, not written). The
// pair is generated in a child process, so that the generator's
// own memory does not count. With --short-lines, the pair is one of very short lines instead
// (a nail section of empty lines, or minimal pin records on GND), MB megabytes a file, and a
// part, nail and pin search and a point query follow the net search; with --one-pin-nets, a
// board of N pins each on a net of its own and an empty bottom side. --export writes both
// exports of the lists after them (the bytes counted). With --ipc the board is the same one as
// an IPC-D-356 netlist (boardgen --format ipc356), one file.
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
#include "search/changes.h"
#include "search/find.h"
#include "search/fixturelists.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "search/tabletext.h"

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

// A board whose `nets` pin records are each on a net of its own, the bottom side empty.
bool WriteOnePinNets(std::int64_t nets, const std::string& dir) {
  const std::string head = "H\n0 0\n10 0\n10 8\n1 1 1 1\nU1\n2 4 3 5\n2 2 2 2\n3 3 3 3\n";
  std::ofstream top(dir + "/board.brd", std::ios::binary);
  top << head;
  std::string block;
  for (std::int64_t i = 0; i < nets; ++i) {
    block += " U" + std::to_string(i) + ".1\n" + std::to_string(i % 10) + " " +
             std::to_string(i % 8) + "\nN" + std::to_string(i) + "\n\n";
    if (block.size() >= (1u << 20)) top << block, block.clear();
  }
  top << block << "4 4 4 4\n5 5 5 5\n";
  std::ofstream(dir + "/jet.CON", std::ios::binary) << head << "4 4 4 4\n5 5 5 5\n";
  return bool(top);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelmora;
  std::int64_t pins = 100000, mb = 300, onePinNets = 0;
  bool reference = false, pdf = false, exports = false, compare = false, ipc = false;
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
    } else if (a == "--one-pin-nets" && i + 1 < argc) {
      const char* v = argv[++i];
      if (std::from_chars(v, v + std::strlen(v), onePinNets).ec != std::errc() || onePinNets < 1) {
        std::fprintf(stderr, "zelmora_peakmem: bad --one-pin-nets %s\n", v);
        return 1;
      }
    } else if (a == "--export") {
      exports = true;
    } else if (a == "--then" && i + 1 < argc) {
      then = argv[++i];
    } else if (a == "--reference") {
      reference = true;
    } else if (a == "--pdf") {
      pdf = true;
    } else if (a == "--compare") {
      compare = true;
    } else if (a == "--ipc") {
      ipc = true;
    } else if (!a.empty() && a[0] != '-' && board.empty()) {
      board = a;
    } else {
      std::fprintf(
          stderr,
          "usage: zelmora_peakmem [--pins N [--ipc] | --short-lines empty-nails|minimal-pins\n"
          "                        [--mb MB] | --one-pin-nets N]\n"
          "                       [--reference | --pdf | --export | --compare]\n"
          "                       [--then BOARD2.brd] [BOARD]\n");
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
        if (onePinNets > 0) {
          if (!WriteOnePinNets(onePinNets, scratch)) ::_exit(1);
        } else if (ipc) {
          boardgen::Board b = boardgen::GenerateBoard(bench::PairOptions(pins));
          boardgen::FitRefsToIpc356(b);
          boardgen::WriteFileBytes(scratch + "/board.ipc", boardgen::RenderIpc356(b));
        } else if (shortLines.empty()) {
          bench::WriteBenchPair(pins, scratch);
          if (compare) bench::WriteRevisedPair(pins, scratch + "/old");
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
      if (compare) {
        if (scratch.empty()) throw std::invalid_argument("--compare compares a generated pair");
        // The old revision read whole as the board on screen is, then the two compared.
        const std::unique_ptr<OpenedBoard> old = OpenBoard(scratch + "/old/board.brd");
        std::size_t records = 0;
        RevisionSides now, before;
        for (SideKind kind : {SideKind::Top, SideKind::Bottom}) {
          records += old->Source(kind).Now()->PinNets().pins;
          now[kind == SideKind::Top ? 0 : 1] = v.board->Source(kind).Now();
          before[kind == SideKind::Top ? 0 : 1] = old->Source(kind).Now();
        }
        report("then the old revision, read whole");
        const long both = bench::PeakMemoryKb();
        const RevisionChanges changes = CompareRevisions(now, before);
        report("then the two compared");
        std::printf("%zu changes; the compare's peak %.1f bytes a pin of a revision (%zu)\n",
                    changes.changes.size(),
                    double(bench::PeakMemoryKb() - both) * 1024.0 / double(records), records);
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        return 0;
      }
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
      const long beforeLists = bench::PeakMemoryKb();
      FixtureLists lists;
      lists.Follow(v);
      report("viewer open, net search and the Fixture window's lists");
      const long afterLists = bench::PeakMemoryKb();
      if (exports) {
        // As the export commands write them, the bytes counted.
        std::uint64_t bytes = 0;
        const auto count = [&bytes](std::string_view piece) { bytes += piece.size(); };
        WriteTableCsv(lists.nails, lists.nails.Header(), {0, 1, 2, 3, 4, 5, 6}, count);
        WriteTableCsv(lists.uncovered, lists.uncovered.Header(), {0, 1, 2}, count);
        report("then both exports");
        std::printf("the exports: %ju bytes of %zu nails and %zu nets without a nail\n",
                    std::uintmax_t(bytes), lists.nails.shown().size(),
                    lists.uncovered.shown().size());
      }
      // What the index of the pins by net (built by that search, or by the lists) and the lists
      // add, a pin record of both files. Asked for after the lists: where no parsed form keeps
      // the index, it is made again here, and its making is no part of the lists' peak.
      std::size_t records = 0, indexBytes = 0;
      for (const Side& side : {v.TopSide(), v.BottomSide()}) {
        const PinGroups groups = side.Now()->PinNets();
        records += groups.pins;
        indexBytes += groups.index->MemoryBytes();
      }
      if (records > 0)
        std::printf("pin records %zu: index %.1f bytes a record, lists %.1f bytes a record\n",
                    records, double(indexBytes) / double(records),
                    double(afterLists - beforeLists) * 1024.0 / double(records));
      // What Find adds to the lists: its names, and a key that finds nearly every pin with the
      // marks of the side shown.
      const long beforeFind = bench::PeakMemoryKb();
      Finder finder;
      finder.Follow(lists);
      finder.Find("1", FindMode::Substring);
      const FindMarks marks = finder.Marks(lists, SideKind::Top);
      finder.Find("U1.Z9", FindMode::Substring);
      report("then Find's names, a key that finds nearly all, and one that finds none");
      if (records > 0)
        std::printf(
            "Find: %zu marks; names %.1f bytes a record, the peak %.1f bytes a record more\n",
            marks.size(), double(finder.MemoryBytes()) / double(records),
            double(bench::PeakMemoryKb() - beforeFind) * 1024.0 / double(records));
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
