// A board pair written from the sides of a board of another format: opened, it shows what the
// board shows, on the real IPC-D-356 files and on small made ones for what the pair cannot say
// as the board has it.
#include "formats/brd/brdwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <random>

#include "formats/brd/brdversion.h"
#include "formats/formats.h"
#include "support/testboard.h"
#include "support/transcript.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

struct Pair {
  std::string top, bottom;
};

Pair WritePair(OpenedBoard& board) {
  Pair p;
  for (const SideKind side : {SideKind::Top, SideKind::Bottom})
    WritePairSide(board, *board.Source(side).Now(), side, [&](std::string_view piece) {
      (side == SideKind::Top ? p.top : p.bottom).append(piece);
    });
  return p;
}

// What a session searches for on a board: the first top pin and its net, clicked; the first part
// of each side and one that is not there; a nail the board has not.
test::SessionTexts TextsOf(OpenedBoard& board) {
  test::SessionTexts texts;
  texts.nails = {"1", "", ""};
  texts.parts = {"", "", "NO SUCH PART"};
  board.Source(SideKind::Top).Now()->ForEachPinRun([&](std::span<const PinRecord> pins) {
    texts.pin = std::string(pins[0].name.substr(1));
    texts.net = std::string(pins[0].net);
    texts.clickX = pins[0].x, texts.clickY = pins[0].y;
    return false;
  });
  for (int s = 0; s < 2; ++s)
    board.Source(s == 0 ? SideKind::Top : SideKind::Bottom)
        .Now()
        ->ForEachPartRun([&](std::span<const PartRecord> parts) {
          texts.parts[s] = std::string(parts[0].name);
          return false;
        });
  return texts;
}

// The session of the board of `path`, and of the pair written from it: the same but for the
// Nets tab's access columns, of which a pair says nothing.
void ExpectThePairShowsTheBoard(const std::string& path, const std::string& what) {
  test::TestViewer board("", "");
  board.Choose(path);
  const Pair pair = WritePair(*board.v.board);
  const test::SessionTexts texts = TextsOf(*board.v.board);
  test::TestViewer fromPair(pair.top, pair.bottom);
  const std::vector<std::string> access{"top_access", "bottom_access"};
  const std::vector<std::string> shown = test::Session(board, texts, access);
  EXPECT_GT(shown.size(), 100u) << what;
  EXPECT_EQ(test::Session(fromPair, texts, access), shown) << what;
}

std::vector<std::string> RealFiles() {
  const fs::path dir = fs::path(ZELMORA_SHARED) / "ipc356";
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& e : fs::recursive_directory_iterator(dir, error))
    if (e.path().extension() == ".ipc") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PairWriter, ThePairOfEachRealNetlistShowsWhatTheNetlistShows) {
  const std::vector<std::string> files = RealFiles();
  if (files.empty()) GTEST_SKIP() << ZELMORA_SHARED "/ipc356 is absent";
  for (const std::string& f : files) ExpectThePairShowsTheBoard(f, f);
}

std::string IpcLines(const std::vector<std::string>& lines) {
  return test::Lines(lines);
}

// A pad of R1 at (x, y) in counts of 0.0001 in, written as its columns want it.
std::string PadAt(const std::string& x, const std::string& y, const std::string& pin = "1",
                  const std::string& net = "A") {
  std::string l = "327" + net;
  l.resize(20, ' ');
  l += "R1    -" + pin;
  l.resize(38, ' ');
  return l + "A01X" + x + "Y" + y + "X0100";
}

// Made netlists of what the pair cannot say as the netlist has it: the fit and the pictures stay.
TEST(PairWriter, WhatThePairCannotSayItSaysSoThatTheViewsStay) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"an outline closed at (1, 1)",
       {"389BOARD_EDGE         X10000Y10000 X30000 Y20000 X10000 Y10000",
        PadAt("+020000", "+015000")}},
      {"(1, 1) the first vertex of x = 1",
       {"389BOARD_EDGE         X0Y0 X10000Y10000 X30000 Y20000 X0", PadAt("+020000", "+015000")}},
      {"(1, 1) after the first vertex of x = 1",
       {"389BOARD_EDGE         X0Y0 X10000Y5000 Y10000 X30000 Y20000",
        PadAt("+020000", "+015000")}},
      {"(1, 1) the only vertex that reaches x = 1 and y = 1",
       {"389BOARD_EDGE         X0Y0 X5000 Y5000 X10000Y10000 X5000Y0",
        PadAt("+002000", "+002000")}},
      {"a pad at (3, 3)", {PadAt("+030000", "+030000"), PadAt("+010000", "+010000", "2")}},
      {"many vertices of x = 1",
       {"389BOARD_EDGE         X10000Y0 X10000Y10000 X20000Y10000 X10000Y10000 X10000Y30000",
        PadAt("+020000", "+015000")}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    ExpectThePairShowsTheBoard(dir.Write("made.ipc", IpcLines(c.lines)), c.name);
  }
}

// Every count of the coordinates' range in both units reads back from the pair as the same
// double: the shortest decimal of each is exact.
TEST(PairWriter, EveryCoordinateReadsBackAsTheSameDouble) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> count(-999999, 999999);
  for (const char* unit : {"CUST 0", "CUST 1"}) {
    std::vector<std::string> lines{std::string("P  UNITS ") + unit};
    for (int i = 0; i < 2000; ++i) {
      char x[16], y[16];
      std::snprintf(x, sizeof x, "%+07d", count(random));
      std::snprintf(y, sizeof y, "%+07d", count(random));
      lines.push_back(PadAt(x, y, std::to_string(i)));
    }
    test::TempDir dir;
    std::unique_ptr<OpenedBoard> board = OpenBoard(dir.Write("many.ipc", IpcLines(lines)));
    const Pair pair = WritePair(*board);
    const std::shared_ptr<const SideVersion> read = BoardVersionOf(pair.top, SideKind::Top);
    std::vector<PinRecord> written, back;
    std::deque<std::string> names;
    const auto collect = [&](std::vector<PinRecord>& into) {
      return [&](std::span<const PinRecord> run) {
        for (const PinRecord& p : run) into.push_back({names.emplace_back(p.name), p.x, p.y, {}});
        return true;
      };
    };
    board->Source(SideKind::Top).Now()->ForEachPinRun(collect(written));
    read->ForEachPinRun(collect(back));
    ASSERT_EQ(back.size(), written.size()) << unit;
    for (std::size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(back[i].name, written[i].name);
      EXPECT_EQ(back[i].x, written[i].x) << unit << " " << written[i].name;
      EXPECT_EQ(back[i].y, written[i].y) << unit << " " << written[i].name;
    }
  }
}

// A name with a CR or a Ctrl-Z (which a board file drops, or ends at) is said in caret
// notation; a net that reads as a marker line gets a blank after it.
TEST(PairWriter, TextsThePairCannotHoldAreSaidSo) {
  test::TempDir dir;
  const std::string path =
      dir.Write("names.ipc", IpcLines({PadAt("+010000", "+010000", "1", "A\rB"),
                                       PadAt("+020000", "+010000", "2",
                                             "C\x1a"
                                             "D"),
                                       PadAt("+030000", "+010000", "3", "4 4 4 4"),
                                       PadAt("+040000", "+010000", "4", "GND")}));
  std::unique_ptr<OpenedBoard> board = OpenBoard(path);
  const Pair pair = WritePair(*board);
  std::vector<std::string> nets;
  BoardVersionOf(pair.top, SideKind::Top)->ForEachPinRun([&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) nets.emplace_back(p.net);
    return true;
  });
  EXPECT_EQ(nets, (std::vector<std::string>{"A^MB", "C^ZD", "4 4 4 4 ", "GND"}));
  // The pin search past the marker-like net still finds the pins after it.
  EXPECT_TRUE(BoardVersionOf(pair.top, SideKind::Top)->FindPin("R1.4").found);
  EXPECT_EQ(pair.top.substr(0, pair.top.find('\n')), "Zelmora board pair of names.ipc, top side");
  EXPECT_EQ(pair.bottom.substr(0, pair.bottom.find('\n')),
            "Zelmora board pair of names.ipc, bottom side");
  // The board file ends with its net-info marker; the bottom's nails run on to its end.
  EXPECT_TRUE(pair.top.ends_with("4 4 4 4\n5 5 5 5\n"));
  EXPECT_TRUE(pair.bottom.ends_with("3 3 3 3\n4 4 4 4\n"));
}

TEST(PairWriter, ThePairsNamesAreTheNetlistsWithoutItsExtension) {
  const struct {
    const char* file;
    const char* pair;
  } cases[] = {{"/d/MinnowMax.ipc", "MinnowMax.brd"},
               {"/d/board.tar.356", "board.tar.brd"},
               {"/d/netlist", "netlist.brd"},
               {"/d/.ipc", ".ipc.brd"},
               {"relative.d356", "relative.brd"}};
  for (const auto& c : cases) {
    // Named by its path alone: nothing is read.
    const std::unique_ptr<OpenedBoard> board = OpenBoard(c.file);
    EXPECT_EQ(PairBoardFileName(*board), c.pair) << c.file;
  }
  EXPECT_EQ(PairBottomFileName(), "jet.CON");
}

}  // namespace
}  // namespace zelmora
