// A format of the test's own, a board held in memory, registered and opened through the
// registry: every base pass, search, replay, point query and list of the Fixture window draws and
// says the same as the same board written as a board pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "board/boardformat.h"
#include "board/compare.h"
#include "formats/formats.h"
#include "search/fixturelists.h"
#include "support/testboard.h"
#include "support/transcript.h"

namespace zelmora {
namespace {

// The coordinates stay text, so the board file and the NailRecord of MemorySide get the same
// characters with no number formatted in between.
struct NailText {
  std::string nail, x, y, net, label;
};

struct NetEntry {
  std::string key, head;
  std::vector<std::string> list;
};

// One side of the board, as both formats hold it.
struct SideText {
  // Must hold at least one point, since ForEachOutlineRun takes front() without a check.
  std::vector<BoardPoint> outline;
  std::vector<std::pair<std::string, BoardBox>> parts;
  std::vector<BoardPoint> pads;
  struct Pin {
    std::string name;
    double x, y;
    // PinRecord is filled without the fourth line, so in memory it reaches a caller only through
    // FindPin.
    std::string net, fourth;
  };
  std::vector<Pin> pins;
  std::vector<NailText> nails;
  std::vector<NetEntry> entries;
};

// std::to_string gives six decimals, and the zeros at the end are cut: 2.5 becomes "2.500000" and
// then "2.5". Cutting stops at the point, so 10 goes through "10." to "10" and keeps its own zero.
std::string Number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// The side as a board file.
std::string AsBoardFile(const SideText& side) {
  // TinyFormat claims content that starts with TINY as well, so a file written here is a board
  // pair by its name, not by its first bytes.
  std::vector<std::string> lines{"TINY BOARD"};
  for (const BoardPoint& p : side.outline) lines.push_back(Number(p.x) + " " + Number(p.y));
  // A line of one number four times divides the sections, from 1 before the parts to 5 before the
  // net entries, so the order of the loops is part of the file's form.
  lines.push_back("1 1 1 1");
  for (const auto& [name, b] : side.parts) {
    lines.push_back(name);
    // Both x values come before both y values, not corner by corner.
    lines.push_back(Number(b.x1) + " " + Number(b.x2) + " " + Number(b.y1) + " " + Number(b.y2));
  }
  lines.push_back("2 2 2 2");
  for (const BoardPoint& p : side.pads) lines.push_back(Number(p.x) + " " + Number(p.y));
  lines.push_back("3 3 3 3");
  for (const SideText::Pin& p : side.pins)
    lines.insert(lines.end(), {p.name, Number(p.x) + " " + Number(p.y), p.net, p.fourth});
  lines.push_back("4 4 4 4");
  for (const NailText& n : side.nails)
    lines.insert(lines.end(), {n.nail, n.x + " " + n.y, n.net, n.label});
  lines.push_back("5 5 5 5");
  for (const NetEntry& e : side.entries) {
    lines.insert(lines.end(), {e.key, e.head});
    lines.insert(lines.end(), e.list.begin(), e.list.end());
    // The empty line closes the entry's list, whose length is written nowhere: VCC gives VCC,
    // POWER, L1, L2, L3 and then this line. A list can therefore hold no empty string.
    lines.push_back("");
  }
  return test::Lines(lines);
}

// The side held in memory: the records as given, the rest of the questions answered by the
// source's own rules over them.
class MemorySide final : public SideVersion {
 public:
  explicit MemorySide(const SideText& text) : text_(text) {
    for (const auto& [name, box] : text_.parts) parts_.push_back({name, box});
    for (const SideText::Pin& p : text_.pins) pins_.push_back({p.name, p.x, p.y, p.net});
    // A nail's place is its index in the list. NailAt takes that index back, and NailEnd gives the
    // index of the nail after it.
    for (std::size_t i = 0; i < text_.nails.size(); ++i) {
      const NailText& n = text_.nails[i];
      nails_.push_back({i, {n.nail, n.x, n.y, n.net, n.label}});
    }
  }
  TextHome Home() const override { return {}; }
  // Identity is enough, because a MemorySource hands out one and the same side at every call of
  // Now.
  bool SameAs(const SideVersion& other) const override { return &other == this; }
  void ForEachOutlineRun(FunctionRef<void(const BoardPoint&)> first,
                         RunOf<BoardPoint> run) const override {
    // The first point goes to its own callback and the rest to the run, so the five points of the
    // top side arrive as one and four.
    first(text_.outline.front());
    run(std::span(text_.outline).subspan(1));
  }
  void ForEachPartRun(RunOf<PartRecord> run) const override { run(parts_); }
  void ForEachPadRun(RunOf<BoardPoint> run) const override { run(text_.pads); }
  void ForEachPinRun(RunOf<PinRecord> run) const override { run(pins_); }
  void ForEachNailRun(RunOf<PlacedNail> run) const override { run(nails_); }
  // The place is not checked against the list; it has to be one that ForEachNailRun gave out.
  NailRecord NailAt(std::uint64_t place) const override { return nails_[place].record; }
  std::uint64_t NailEnd(std::uint64_t place) const override { return place + 1; }
  FoundPin FindPin(std::string_view typed) const override {
    // The base class does the search, and only the fourth line is added here. The pin is matched
    // by the name line that was found, leading blank included, not by what was typed. The loop
    // does not stop at a match, so names have to be unique on a side, as they are in Tiny().
    FoundPin pin = SideVersion::FindPin(typed);
    for (const SideText::Pin& p : text_.pins)
      if (pin.found && p.name == pin.nameLine) pin.fourth = p.fourth;
    return pin;
  }
  bool ForNetEntry(std::string_view key, FunctionRef<void(std::string_view)> head,
                   FunctionRef<void(std::string_view)> line) const override {
    // The first entry with the key answers: its head, then its list in order. With no such entry
    // neither callback runs and the result is false.
    for (const NetEntry& e : text_.entries) {
      if (!EqualsExact(e.key, key)) continue;
      head(e.head);
      for (const std::string& l : e.list) line(l);
      return true;
    }
    return false;
  }

 private:
  // Only a reference, so the SideText has to outlive the side. The static board in Tiny() does.
  const SideText& text_;
  std::vector<PartRecord> parts_;
  std::vector<PinRecord> pins_;
  std::vector<PlacedNail> nails_;
};

struct TinyBoardText {
  SideText top, bottom;
};

// Built once, at the first call. AsBoardFile and MemorySide both read this one board, so a
// difference between the two viewers comes from the formats and not from the data.
const TinyBoardText& Tiny() {
  static const TinyBoardText board = [] {
    TinyBoardText b;
    // The outline ends at the point where it starts, which closes it.
    b.top.outline = {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}};
    b.top.parts = {{"U1", {2, 4, 3, 5}}, {"R7", {10, 12, 6, 7}}};
    b.top.pads = {{2.5, 3.5}, {3.5, 4.5}, {11, 6.5}, {11.5, 6.5}};
    b.top.pins = {{" U1.1", 2.5, 3.5, "GND", "X1"},
                  {" U1.2", 3.5, 4.5, "VCC", "X2"},
                  {" R7.1", 11, 6.5, "gnd", "X3"},
                  {" R7.2", 11.5, 6.5, "N3", "X4"}};
    // Nail 12 is on both sides with different labels, 13 only on the top and 14 only on the
    // bottom, so a search for the three meets each case.
    b.top.nails = {{"12", "6", "4", "GND", "J5"},
                   {"13", "8", "8", "VCC", "A LABEL LONGER THAN 20"}};
    // N3 and N7 have no entry, and the bottom side has none at all, so ForNetEntry is also asked
    // for nets it does not know.
    b.top.entries = {{"VCC", "POWER", {"L1", "L2", "L3"}}, {"GND", "GROUND", {"G1"}}};
    b.bottom.outline = b.top.outline;
    b.bottom.parts = {{"C3", {5, 6, 1, 2}}, {"U1", {14, 16, 2, 4}}};
    b.bottom.pads = {{5.5, 1.5}, {15, 3}};
    b.bottom.pins = {{" C3.1", 5.5, 1.5, "GND", "Y1"}, {" U1.9", 15, 3, "N7", "Y2"}};
    b.bottom.nails = {{"12", "15", "3", "GND", "J5 BOTTOM"}, {"14", "15.5", "3", "N7", "ONLY"}};
    return b;
  }();
  return board;
}

// The path is only remembered and nothing is read from it: the sides come from Tiny(), whatever
// file is named.
class TinyBoard final : public OpenedBoard {
 public:
  TinyBoard(const BoardFormat& format, std::string path)
      : format_(format), path_(std::move(path)) {}
  const BoardFormat& format() const override { return format_; }
  const std::string& file() const override { return path_; }
  BoardSource& Source(SideKind side) override { return side == SideKind::Top ? top_ : bottom_; }
  std::vector<std::string> Files() const override { return {path_}; }
  // No file is read, so there is nothing to forget and the count of kept files stays 0.
  void Forget() override {}
  std::size_t KeptFiles() const override { return 0; }

 private:
  struct MemorySource final : BoardSource {
    explicit MemorySource(const SideText& text) : version(std::make_shared<MemorySide>(text)) {}
    // Each call returns the same version, so a caller that compares two of them with SameAs finds
    // the board unchanged.
    std::shared_ptr<const SideVersion> Now() override { return version; }
    std::shared_ptr<const SideVersion> version;
  };
  // Refers to the format that opened the board, which therefore has to live longer than the board.
  const BoardFormat& format_;
  std::string path_;
  MemorySource top_{Tiny().top}, bottom_{Tiny().bottom};
};

class TinyFormat final : public BoardFormat {
 public:
  std::string_view DialogFilter() const override { return "Tiny (*.tiny)"; }
  std::vector<std::string> Patterns() const override { return {"*.tiny"}; }
  std::string_view MimeType() const override { return "application/x-tiny-board"; }
  // Ends with a line break because the registry's help text joins the formats' texts with nothing
  // between them.
  std::string_view HelpText() const override { return "A .tiny FILE is held in memory.\n"; }
  bool ClaimsName(std::string_view path) const override { return path.ends_with(".tiny"); }
  bool ClaimsContent(std::string_view head) const override { return head.starts_with("TINY"); }
  std::unique_ptr<OpenedBoard> Open(const std::string& path, OpenedBoard*) const override {
    return std::make_unique<TinyBoard>(*this, path);
  }
};

// The format registered for one test.
class Registered {
 public:
  Registered() { RegisterFormat(format); }
  // Runs also when an ASSERT leaves the test early. Otherwise the registry would keep a format
  // that no longer exists, and later tests would meet it.
  ~Registered() { UnregisterFormat(format); }
  TinyFormat format;
};

// The searches of a session of the tiny board: its nails, a pin in lower case, parts on both
// sides, a net in lower case and a click on R7.1.
const test::SessionTexts kTinySession = {.nails = {"12", "13", "14"},
                                         .parts = {"u1", "C3", "R7"},
                                         .pin = "u1.2",
                                         .net = "gnd",
                                         .clickX = 11,
                                         .clickY = 6.5};

TEST(Formats, AFormatOfItsOwnShowsWhatTheSameBoardAsAPairShows) {
  // Declared before the viewers so that it is destroyed after them: the board opened in memory
  // refers to this format.
  Registered tiny;
  test::TestViewer pair(AsBoardFile(Tiny().top), AsBoardFile(Tiny().bottom));
  test::TestViewer memory(AsBoardFile(Tiny().top), AsBoardFile(Tiny().bottom));
  // Both viewers start with the same pair, and this one then changes to the tiny board. The test
  // writes no board.tiny, as the name alone picks the format.
  memory.Choose((memory.dir.path() / "board.tiny").string());
  // Without these two checks the test could compare the pair with itself and still pass.
  ASSERT_EQ(&memory.v.board->format(), &tiny.format);
  ASSERT_EQ(&pair.v.board->format(), &BoardPairFormat());
  const std::vector<std::string> fromPair = test::Session(pair, kTinySession),
                                 fromMemory = test::Session(memory, kTinySession);
  // Every step drew and said something.
  EXPECT_GT(fromPair.size(), 200u);
  EXPECT_EQ(fromMemory, fromPair);
}

// The registry lists the formats for the desktop and picks a file's format by its name, then
// by its first bytes, and else reads it as the first format's.
TEST(Formats, ARegisteredFormatIsListedAndChosenByNameOrContent) {
  test::TempDir dir;
  // No format claims the name board.txt, so the first bytes have to decide.
  const std::string byContent = dir.Write("board.txt", "TINY BOARD\n");
  const std::string other = dir.Write("other.txt", "A BOARD\n");
  const std::string programs = "ZELMORA (*.brd);;IPC-D-356 netlist (*.ipc *.d356 *.356 *.net)";
  EXPECT_EQ(DialogFilters(), programs);
  {
    Registered tiny;
    EXPECT_EQ(DialogFilters(), programs + ";;Tiny (*.tiny)");
    EXPECT_EQ(HelpText(), std::string(BoardPairFormat().HelpText()) +
                              std::string(Formats()[1]->HelpText()) +
                              "A .tiny FILE is held in memory.\n");
    // No file x.tiny is written; the name is enough.
    EXPECT_EQ(&FormatOf("x.tiny"), &tiny.format);
    EXPECT_TRUE(NamedAsBoard("x.tiny"));
    EXPECT_EQ(&FormatOf("x.brd"), &BoardPairFormat());
    EXPECT_EQ(&FormatOf(byContent), &tiny.format);
    EXPECT_EQ(&FormatOf(other), &BoardPairFormat());
    // A file that is not there has no first bytes to claim, so it falls to the first format.
    EXPECT_EQ(&FormatOf(dir.path() / "missing.txt"), &BoardPairFormat());
  }
  // The inner block has ended and the format is gone again: the same file with TINY in it now
  // counts as a board pair.
  EXPECT_FALSE(NamedAsBoard("x.tiny"));
  EXPECT_EQ(&FormatOf(byContent), &BoardPairFormat());
}

std::string FileText(const std::string& path) {
  // A file that cannot be opened gives an empty string, which the test below checks for before it
  // searches the text.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The desktop learns of the formats from the MIME file (each type with its name patterns) and
// the desktop entry (the types the viewer opens): both name what the registry holds.
TEST(Formats, TheDesktopFilesDeclareEveryFormatsFiles) {
  const std::string mime = FileText(ZELMORA_SOURCE_DIR "/desktop/zelmora.xml");
  const std::string entry = FileText(ZELMORA_SOURCE_DIR "/desktop/org.zelmora.Zelmora.desktop");
  ASSERT_FALSE(mime.empty());
  ASSERT_FALSE(entry.empty());
  const std::regex opens("\nMimeType=([^\n]*)\n"), type("<mime-type type=\"([^\"]+)\">"),
      glob("<glob pattern=\"([^\"]+)\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(entry, m, opens));
  // Copied out now, because m is used again for the types below.
  const std::string opened = m[1];
  // Each type's globs, in the order the file declares them.
  std::vector<std::pair<std::string, std::vector<std::string>>> declared;
  // The step by one moves past the tag just found; without it find would return the same place for
  // ever.
  for (std::size_t at = 0; (at = mime.find("<mime-type ", at)) != std::string::npos; ++at) {
    const std::size_t end = mime.find("</mime-type>", at);
    // Kept in a variable because the matches point into this string and are read after the search.
    const std::string block = mime.substr(at, end - at);
    ASSERT_TRUE(std::regex_search(block, m, type)) << block;
    declared.push_back({m[1], {}});
    for (auto g = std::sregex_iterator(block.begin(), block.end(), glob);
         g != std::sregex_iterator(); ++g)
      declared.back().second.push_back((*g)[1]);
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> registered;
  for (const BoardFormat* f : Formats()) {
    registered.push_back({std::string(f->MimeType()), f->Patterns()});
    // The semicolon is part of the search, so a type that is only the beginning of a longer one
    // does not count.
    EXPECT_NE(opened.find(std::string(f->MimeType()) + ";"), std::string::npos) << f->MimeType();
  }
  // The order counts too: the types as the registry lists them, and the patterns as each format
  // gives them.
  EXPECT_EQ(declared, registered);
}

}  // namespace
}  // namespace zelmora
